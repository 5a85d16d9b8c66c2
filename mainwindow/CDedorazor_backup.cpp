// The main window's backup commands; the backups themselves are written by
// the database and the backup services.
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "sync/BackupCommands.h"

void CDedorazor::manualBackupNow() {
    const BackupStatusLine status{[this](const QString& text) { pStatusWidget->addStatus(text); },
                                  [this](const QString& text) { pStatusWidget->updateLastStatus(text); }};
    backupNow(datafile, settings, this, status);
}
