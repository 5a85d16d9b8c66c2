#include "images/CImgAdjWin.h"

#include "images/CImgAdj.h"
#include "settings/StyleHooks.h"

#include <QKeyEvent>

CImgAdjWin::CImgAdjWin(QWidget* parent, CStorage* storage, CAppSettings* settings) : QDialog(parent) {
    ASCreateWindow(this);
    m_pImgAdj = new CImgAdj(this, storage, settings);
}

void CImgAdjWin::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
