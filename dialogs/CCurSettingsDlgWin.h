#pragma once
// The window of the currency and date settings. Escape, Return and Enter do
// nothing.

#include <QDialog>

class CAppSettings;
class CCurSettingsDlg;
class CDataFile;

class CCurSettingsDlgWin : public QDialog {
    Q_OBJECT
public:
    CCurSettingsDlgWin(CDataFile* database, CAppSettings* settings, QWidget* parent);

    CCurSettingsDlg* getContent() const { return content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CCurSettingsDlg* content = nullptr;
};
