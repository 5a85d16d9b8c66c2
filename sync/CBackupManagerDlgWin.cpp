/*
 * A dialog shell that creates the backup manager's content as its child, so Qt deletes the content
 * with it.
 */
#include "sync/CBackupManagerDlgWin.h"

#include "settings/StyleHooks.h"
#include "sync/CBackupManagerDlg.h"

CBackupManagerDlgWin::CBackupManagerDlgWin(CDataFile* database, CAppSettings* settings, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CBackupManagerDlg(database, settings, this);
}

CBackupManagerDlgWin::~CBackupManagerDlgWin() = default;
