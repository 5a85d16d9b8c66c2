#pragma once
// The frame of the backup manager. Callers create it, call the content's
// checkDir (an empty folder means the settings' backup folder), run it
// modally and read the content's `restored`.

#include <QDialog>

class CAppSettings;
class CBackupManagerDlg;
class CDataFile;

class CBackupManagerDlgWin : public QDialog {
    Q_OBJECT
public:
    CBackupManagerDlgWin(CDataFile* database, CAppSettings* settings, QWidget* parent);
    ~CBackupManagerDlgWin() override;

    CBackupManagerDlg* getContent() const { return content; }

private:
    CBackupManagerDlg* content = nullptr;
};
