#include "structure/CNewFileDlgWin.h"

#include "structure/CNewFileDlg.h"

#include <QKeyEvent>

CNewFileDlgWin::CNewFileDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode,
                               QByteArray* templateBytes)
    : QDialog(parent) {
    m_pNewFileDlg = new CNewFileDlg(file, settings, this, mode, templateBytes);
}

void CNewFileDlgWin::keyPressEvent(QKeyEvent* event) {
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
