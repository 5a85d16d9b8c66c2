#pragma once
// The frame of the text style dialog. Escape, Return and Enter neither close
// nor confirm it; OK and Cancel close it, and the content's `result` tells
// them apart.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CTextDlg;

class CTextDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CTextDlgWin(CDataFile* df, CAppSettings* settings, QWidget* parent);

    CTextDlg* getContent() const { return m_content; }
    // The size box shows its own short popup list (for hosts where the
    // standard popup misplaces itself).
    void enableComboboxPopupFix();

private:
    CTextDlg* m_content = nullptr;
};
