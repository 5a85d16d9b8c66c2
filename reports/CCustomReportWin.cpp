#include "reports/CCustomReportWin.h"

#include "reports/CCustomReport.h"
#include "settings/StyleHooks.h"

#include <QKeyEvent>

CCustomReportWin::CCustomReportWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_content = new CCustomReport(dataFile, settings, this);
}

void CCustomReportWin::keyPressEvent(QKeyEvent* event) {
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
