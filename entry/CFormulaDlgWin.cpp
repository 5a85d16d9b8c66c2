#include "entry/CFormulaDlgWin.h"

#include "entry/CFormulaDlg.h"
#include "settings/StyleHooks.h"

#include <QKeyEvent>

CFormulaDlgWin::CFormulaDlgWin(CDataFile* dataFile, CAppSettings* settings, int fieldIndex, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    m_pFormulaDlg = new CFormulaDlg(dataFile, settings, fieldIndex, this);
}

void CFormulaDlgWin::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
