#include "statistics/CScriptDlgWin.h"

#include "settings/StyleHooks.h"
#include "statistics/CScriptDlg.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CScriptDlgWin::CScriptDlgWin(CDataFile* file, CAppSettings* settings, CSDLItem* item, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CScriptDlg(file, settings, item, this);
}

void CScriptDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
