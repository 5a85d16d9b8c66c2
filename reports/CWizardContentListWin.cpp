#include "reports/CWizardContentListWin.h"

#include "reports/CWizardContentList.h"
#include "settings/StyleHooks.h"

#include <QKeyEvent>

CWizardContentListWin::CWizardContentListWin(CDataFile* dataFile, CAppSettings* settings, int mode, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    m_content = new CWizardContentList(dataFile, settings, mode, this);
}

void CWizardContentListWin::keyPressEvent(QKeyEvent* event) {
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
