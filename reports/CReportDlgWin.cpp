#include "reports/CReportDlgWin.h"

#include "reports/CReportDlg.h"
#include "settings/StyleHooks.h"

#include <QKeyEvent>

CReportDlgWin::CReportDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_content = new CReportDlg(dataFile, settings, this);
}

void CReportDlgWin::keyPressEvent(QKeyEvent* event) {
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
