// The main window's backup commands; the backups themselves are written by
// the database and the backup services.
#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/StaticTranslate.h"
#include "sync/BackupCommands.h"

#include <QFileInfo>
#include "settings/ProgramText.h"

void CDedorazor::manualBackupNow() {
    const BackupStatusLine status{[this](const QString& text) { pStatusWidget->addStatus(text); },
                                  [this](const QString& text) { pStatusWidget->updateLastStatus(text); }};
    backupNow(datafile, settings, this, status);
}

void CDedorazor::OnBackupManager() {
    AutoSaveSuspension suspended(this);
    if (!datafile->isDocEmpty() && datafile->localData.modified &&
        ask(t("All unsaved data will be lost!") + QStringLiteral("\r\n") + t("Would you like to save changes?"),
            t("Warning")) == 0) {
        OnSaveDoc();
    }
    QString restoredFile;
    if (!runBackupManager(datafile, settings, this, &restoredFile)) {
        return;
    }
    // The restore wrote over a database file; the copy in memory is stale
    // (saving it would undo the restore), so the restored file is loaded,
    // also when it is another known database or a new folder.
    if (!restoredFile.isEmpty()) {
        const QFileInfo file(restoredFile);
        datafile->setCFilePath(file.absolutePath());
        datafile->setCFileName(file.fileName());
    }
    OnOpenDoc(true);
    pStatusWidget->addStatus(t("Backup database restored!"));
}
