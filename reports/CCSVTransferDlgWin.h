#pragma once
// The frame of the CSV options dialog. Escape, Return and Enter do nothing:
// it closes through its buttons or its window's close button only.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CCSVTransferDlg;
class CDataFile;

class CCSVTransferDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    // mode 0 export, 1 import.
    CCSVTransferDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int mode);

    CCSVTransferDlg* content() const { return m_content; }

private:
    CCSVTransferDlg* m_content = nullptr;
};
