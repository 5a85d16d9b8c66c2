#pragma once
// The page dialog's frame: Escape, Return and Enter neither close nor
// accept it; it ends through "Ok", "Cancel" or its close button.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CTEPageDlg;

class CTEPageDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CTEPageDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    CTEPageDlg* m_pPageDlg = nullptr;
};
