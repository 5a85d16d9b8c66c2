#pragma once
// The frame of the script editor. Escape, Return and Enter neither close nor
// confirm it.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CScriptDlg;
class CSDLItem;

class CScriptDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CScriptDlgWin(CDataFile* file, CAppSettings* settings, CSDLItem* item, QWidget* parent);

    CScriptDlg* getContent() const { return content; }

private:
    CScriptDlg* content = nullptr;
};
