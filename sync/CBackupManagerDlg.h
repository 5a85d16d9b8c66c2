#pragma once
// The backup manager: lists the backups found in a backup folder, for one
// known database or for all, and restores the one the user picks over its
// database (CDataFile::restoreBackup). Lives in a CBackupManagerDlgWin frame;
// callers run the frame and read `restored` afterwards.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class AweasomeComboBox;
class AweasomeListWidget;
class CAppSettings;
class CDataFile;
class QPushButton;

class CBackupManagerDlg : public QWidget {
    Q_OBJECT
public:
    // One database or backup found: the start of its header.
    struct sDBFile {
        int docType = 0;
        QString docName;
        QString filePath;
        int accessMode = 0;
        int itemCount = 0;
        QString password; // as stored
        QString cfuid;
        QDateTime created; // the file's creation time (its modification time where none is kept)
    };

    // `database` is the open database (it performs the restore); neither
    // pointer is owned.
    CBackupManagerDlg(CDataFile* database, CAppSettings* settings, QWidget* parent);
    ~CBackupManagerDlg() override;

    // Reads the known databases into the combo and lists the backups of
    // `folder` (the settings' backup folder when empty), then selects "All".
    void checkDir(QString folder);
    // Reads a header written with the general magic; false for anything else.
    static bool loadDBInfo(QString path, sDBFile& info);
    // Lists the backups of the database at index `value` of the databases
    // list, or all of them for 1000.
    void setCategories(int value);
    // Selects the first combo entry whose data is `value`.
    void setCurrentCat(int value);
    void initStyle();

    const QList<sDBFile>& knownDatabases() const { return databases; }
    const QList<sDBFile>& foundBackups() const { return backups; }
    AweasomeComboBox* databaseCombo() const { return combo; }
    AweasomeListWidget* backupList() const { return list; }
    QPushButton* restoreButton() const { return restoreDB; }
    QPushButton* restoreFromPathButton() const { return restoreFromPath; }

    static constexpr int allEntry = 1000; // combo data of "All"

    int restored = 0; // 1 after a successful restore
    QString restoredFile; // the database file the restore wrote, after a successful one

public slots:
    void OnCurrentIndexChanged(int index);
    void OnRestore();
    void OnRestoreFromPath();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectCombo();
    // The database file a successful restore of `backupFile` wrote, given
    // the known databases before it (empty when it cannot be told).
    QString restoreTarget(const QString& backupFile, const QStringList& knownBefore) const;
    // Closes the frame the content lives in.
    void closeFrame();

    AweasomeComboBox* combo = nullptr;
    QPushButton* restoreDB = nullptr;
    QPushButton* restoreFromPath = nullptr;
    AweasomeListWidget* list = nullptr;
    CAppSettings* settings = nullptr;
    CDataFile* df = nullptr;
    QList<sDBFile> databases;
    QList<sDBFile> backups;
};
