#pragma once
// The field dialog's frame: keeps the content at its size; Escape, Return
// and Enter neither close nor accept it, the close button cancels.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CTEFieldDlg;

class CTEFieldDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CTEFieldDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    CTEFieldDlg* m_pFieldDlg = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
