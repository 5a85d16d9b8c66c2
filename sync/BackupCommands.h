#pragma once
// The main window's backup commands, apart from the window itself: the
// automatic backup after a database was opened, "Backup now" and the backup
// manager. The window supplies its status line; saving unsaved changes and
// reopening a restored database stay with the window.

#include <QString>
#include <functional>

class CAppSettings;
class CDataFile;
class QWidget;

// The status line of the window: add a line, replace the last one.
struct BackupStatusLine {
    std::function<void(const QString&)> add;
    std::function<void(const QString&)> updateLast;
};

// When a backup of the open database is due, writes it; while that fails,
// offers the "Backup folder" prompt and tries again after Yes. True when no
// backup was due or one was written; false when the user gave up.
bool backupAfterOpening(CDataFile* database, CAppSettings* settings, QWidget* parent);

// Asks for a folder and writes a manual backup of the open database into
// it, with status lines around it. False when cancelled or failed.
bool backupNow(CDataFile* database, CAppSettings* settings, QWidget* parent, const BackupStatusLine& status);

// Runs the backup manager over the settings' backup folder; true when a
// backup was restored (the caller then opens the database it wrote, whose
// file `restoredFile` receives when given).
bool runBackupManager(CDataFile* database, CAppSettings* settings, QWidget* parent, QString* restoredFile = nullptr);
