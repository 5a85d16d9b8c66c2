#include "structure/CDBCreatorManagerWin.h"

#include "structure/CDBCreatorManager.h"
#include "structure/IDatabaseCreator.h"
#include "widgets/DialogFrame.h"

#include <QCloseEvent>
#include <QKeyEvent>

CDBCreatorManagerWin::CDBCreatorManagerWin(CDataFile* file, CAppSettings* settings, IDatabaseCreator* creator,
                                           QWidget* parent)
    : QDialog(parent) {
    m_pContent = new CDBCreatorManager(file, settings, creator, this);
}

void CDBCreatorManagerWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}

void CDBCreatorManagerWin::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (m_pContent->m_bReopen && m_pContent->m_pCreator) {
        m_pContent->m_pCreator->OnOpenDoc(false);
    }
}
