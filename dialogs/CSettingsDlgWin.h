#pragma once
// The window of the Preferences dialog. Escape, Return and Enter do nothing.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CSettingsDlg;

class CSettingsDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CSettingsDlgWin(CAppSettings* settings, CDataFile* database, QWidget* parent);

    CSettingsDlg* getContent() const { return content; }

private:
    CSettingsDlg* content = nullptr;
};
