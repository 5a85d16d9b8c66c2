#include "structure/CTEPageDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CTEPageDlg.h"

#include <QKeyEvent>

CTEPageDlgWin::CTEPageDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_pPageDlg = new CTEPageDlg(dataFile, settings, this);
}

void CTEPageDlgWin::keyPressEvent(QKeyEvent* event) {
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
