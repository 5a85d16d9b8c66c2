#pragma once

// The frame of the category manager: fixed at 250 x 510, only a close
// button in its title bar; Escape, Return and Enter do nothing, so it closes
// only through "Ok" or the close button. Its result is not used.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CCatManagerDlg;
class CDataFile;

class CCatManagerDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CCatManagerDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent);
    ~CCatManagerDlgWin() override;

    // The content, owned by this frame.
    CCatManagerDlg* getContent() const { return m_pCatManagerDlg; }

    CCatManagerDlg* m_pCatManagerDlg = nullptr;
};
