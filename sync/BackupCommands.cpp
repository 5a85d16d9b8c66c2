/*
 * Each command is a free function that keeps no state between calls: folders come from and are
 * remembered in the settings, CDataFile does the writing, and the outcome goes back as a bool. A
 * null database or null settings end the two writing commands before a dialog opens, as success
 * for the automatic backup and as failure for the manual one.
 */
#include "sync/BackupCommands.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "sync/CBackupManagerDlg.h"
#include "sync/CBackupManagerDlgWin.h"
#include "widgets/CInfoDlgWin.h"

#include <QFileDialog>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

bool backupAfterOpening(CDataFile* database, CAppSettings* settings, QWidget* parent) {
    if (!database || !settings || !database->checkForBackup()) {
        return true;
    }
    while (!database->doBackup()) {
        // Only a 0 from the prompt leads to another doBackup; there is no limit on the number of
        // tries.
        if (CInfoDlgWin::showAskBokupFolder(t("Backup folder"), settings, parent) != 0) {
            return false;
        }
    }
    return true;
}

bool backupNow(CDataFile* database, CAppSettings* settings, QWidget* parent, const BackupStatusLine& status) {
    if (!database || !settings) {
        return false;
    }
    const QString folder = duCheckDir(
        hxchooser::existingFolder(parent, t("Backup"), settings->backupStartFolder(), QFileDialog::ShowDirsOnly));
    if (folder.isEmpty()) {
        return false;
    }
    if (status.add) {
        status.add(t("Backing up database..."));
    }
    const bool written = database->manualBackup(folder);
    if (written) {
        settings->rememberBackupFolder(folder);
    }
    if (status.updateLast) {
        status.updateLast(t("Backing up database...") + (written ? t("done") : t("Can't create Backup!")));
    }
    return written;
}

bool runBackupManager(CDataFile* database, CAppSettings* settings, QWidget* parent, QString* restoredFile) {
    auto* frame = new CBackupManagerDlgWin(database, settings, parent);
    frame->getContent()->checkDir(QString());
    frame->exec();
    // The content is read before the frame is deleted, since it is the frame's child and goes with
    // it.
    const bool restored = frame->getContent()->restored == 1;
    if (restoredFile) {
        *restoredFile = restored ? frame->getContent()->restoredFile : QString();
    }
    delete frame;
    return restored;
}
