#include "structure/CDBCreatorManagerWin.h"

#include "structure/CDBCreatorManager.h"
#include "structure/IDatabaseCreator.h"

#include <QCloseEvent>
#include <QKeyEvent>

CDBCreatorManagerWin::CDBCreatorManagerWin(CDataFile* file, CAppSettings* settings, IDatabaseCreator* creator,
                                           QWidget* parent)
    : QDialog(parent) {
    m_pContent = new CDBCreatorManager(file, settings, creator, this);
}

void CDBCreatorManagerWin::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDBCreatorManagerWin::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (m_pContent->m_bReopen && m_pContent->m_pCreator) {
        m_pContent->m_pCreator->OnOpenDoc(false);
    }
}
