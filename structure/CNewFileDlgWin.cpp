/*
 * Puts the wizard's content into a dialog frame and, for a cloud package, runs it modally in mode
 * 2 and hands the folder and file name back.
 */
#include "structure/CNewFileDlgWin.h"

#include "settings/CAppSettings.h"
#include "structure/CNewFileDlg.h"

#include <QLineEdit>

CNewFileDlgWin::CNewFileDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode,
                               QByteArray* templateBytes)
    : DialogFrameWindow(parent) {
    m_pNewFileDlg = new CNewFileDlg(file, settings, this, mode, templateBytes);
}

bool CNewFileDlgWin::choosePackagePlace(CDataFile* file, CAppSettings* settings, QWidget* parent,
                                        const QString& dbName, QString& folder, QString& name) {
    CNewFileDlgWin frame(file, settings, parent, 2, nullptr);
    CNewFileDlg* dlg = frame.m_pNewFileDlg;
    dlg->m_pFolderEdit->setText(CAppSettings::getDefaultDocFolder(QString()));
    dlg->m_pFileNameEdit->setText(name);
    dlg->m_pCollectionNameEdit->setText(dbName);
    dlg->m_pCollectionNameEdit->setEnabled(false);
    // Must follow the two setText calls: in mode 2 it looks in the folder field's folder and
    // numbers the name already in the file-name field.
    dlg->initDBName();
    frame.exec();
    if (dlg->m_nResult != 0) {
        return false;
    }
    folder = dlg->m_pFolderEdit->text();
    name = dlg->m_pFileNameEdit->text();
    return true;
}
