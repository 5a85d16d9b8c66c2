#include "statistics/CScriptDlgWin.h"

#include "settings/StyleHooks.h"
#include "statistics/CScriptDlg.h"

#include <QKeyEvent>

CScriptDlgWin::CScriptDlgWin(CDataFile* file, CAppSettings* settings, CSDLItem* item, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CScriptDlg(file, settings, item, this);
}

void CScriptDlgWin::keyPressEvent(QKeyEvent* event) {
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
