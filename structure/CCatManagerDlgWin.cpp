#include "structure/CCatManagerDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CCatManagerDlg.h"

#include <QKeyEvent>

CCatManagerDlgWin::CCatManagerDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_pCatManagerDlg = new CCatManagerDlg(file, settings, this);
}

CCatManagerDlgWin::~CCatManagerDlgWin() = default;

void CCatManagerDlgWin::keyPressEvent(QKeyEvent* event) {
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
