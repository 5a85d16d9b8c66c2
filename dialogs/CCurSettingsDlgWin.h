#pragma once
// The window of the currency and date settings. Escape, Return and Enter do
// nothing.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CCurSettingsDlg;
class CDataFile;

class CCurSettingsDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CCurSettingsDlgWin(CDataFile* database, CAppSettings* settings, QWidget* parent);

    CCurSettingsDlg* getContent() const { return content; }

private:
    CCurSettingsDlg* content = nullptr;
};
