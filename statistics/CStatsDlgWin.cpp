#include "statistics/CStatsDlgWin.h"

#include "settings/StyleHooks.h"
#include "statistics/CStatsDlg.h"

#include <QKeyEvent>

CStatsDlgWin::CStatsDlgWin(CDataFile* file, CAppSettings* settings, CStats* stats, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CStatsDlg(file, settings, stats, this);
}

CStatsDlgWin::~CStatsDlgWin() = default;

void CStatsDlgWin::keyPressEvent(QKeyEvent* event) {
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
