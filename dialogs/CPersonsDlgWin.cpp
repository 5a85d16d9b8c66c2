#include "dialogs/CPersonsDlgWin.h"

#include "dialogs/CPersonsDlg.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CPersonsDlgWin::CPersonsDlgWin(QWidget* parent, CStorage* storage, CAppSettings* settings, CDataFile* database)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CPersonsDlg(this, storage, settings, database);
}

void CPersonsDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
