#include "reports/CCSVTransferDlgWin.h"

#include "reports/CCSVTransferDlg.h"
#include "settings/StyleHooks.h"

#include <QKeyEvent>

CCSVTransferDlgWin::CCSVTransferDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int mode)
    : QDialog(parent) {
    ASCreateWindow(this);
    m_content = new CCSVTransferDlg(dataFile, settings, this, mode);
}

void CCSVTransferDlgWin::keyPressEvent(QKeyEvent* event) {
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
