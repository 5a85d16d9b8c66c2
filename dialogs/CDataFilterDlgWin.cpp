#include "dialogs/CDataFilterDlgWin.h"

#include "dialogs/CDataFilterDlg.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CDataFilterDlgWin::CDataFilterDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    content = new CDataFilterDlg(file, settings, this);
}

void CDataFilterDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
