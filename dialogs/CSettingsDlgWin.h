#pragma once
// The window of the Preferences dialog. Escape, Return and Enter do nothing.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CSettingsDlg;

class CSettingsDlgWin : public QDialog {
    Q_OBJECT
public:
    CSettingsDlgWin(CAppSettings* settings, CDataFile* database, QWidget* parent);

    CSettingsDlg* getContent() const { return content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CSettingsDlg* content = nullptr;
};
