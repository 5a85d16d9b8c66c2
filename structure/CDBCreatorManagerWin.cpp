/*
 * Frames the chooser and turns a close without a choice into a return to the database manager.
 */
#include "structure/CDBCreatorManagerWin.h"

#include "structure/CDBCreatorManager.h"
#include "structure/IDatabaseCreator.h"

#include <QCloseEvent>

CDBCreatorManagerWin::CDBCreatorManagerWin(CDataFile* file, CAppSettings* settings, IDatabaseCreator* creator,
                                           QWidget* parent)
    : DialogFrameWindow(parent) {
    m_pContent = new CDBCreatorManager(file, settings, creator, this);
}

void CDBCreatorManagerWin::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // The content clears m_bReopen before closing for a hand-over, so OnOpenDoc is then skipped.
    if (m_pContent->m_bReopen && m_pContent->m_pCreator) {
        m_pContent->m_pCreator->OnOpenDoc(false);
    }
}
