#pragma once
// The window of the Filter Editor. Escape, Return and Enter do nothing.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CDataFilterDlg;

class CDataFilterDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CDataFilterDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent);

    CDataFilterDlg* getContent() const { return content; }

private:
    CDataFilterDlg* content = nullptr;
};
