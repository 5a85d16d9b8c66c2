#pragma once
// The window of the Authors Manager. Escape, Return and Enter do nothing.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CPersonsDlg;
class CStorage;

class CPersonsDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CPersonsDlgWin(QWidget* parent, CStorage* storage, CAppSettings* settings, CDataFile* database);

    CPersonsDlg* getContent() const { return content; }

private:
    CPersonsDlg* content = nullptr;
};
