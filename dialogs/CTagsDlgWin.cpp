#include "dialogs/CTagsDlgWin.h"

#include "dialogs/CTagsDlg.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CTagsDlgWin::CTagsDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    content = new CTagsDlg(file, settings, this);
}

void CTagsDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
