#include "dialogs/CCurSettingsDlgWin.h"

#include "dialogs/CCurSettingsDlg.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CCurSettingsDlgWin::CCurSettingsDlgWin(CDataFile* database, CAppSettings* settings, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CCurSettingsDlg(database, settings, this);
}

void CCurSettingsDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
