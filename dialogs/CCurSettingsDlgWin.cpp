#include "dialogs/CCurSettingsDlgWin.h"

#include "dialogs/CCurSettingsDlg.h"
#include "dialogs/DialogFrame.h"
#include "settings/StyleHooks.h"

#include <QKeyEvent>

CCurSettingsDlgWin::CCurSettingsDlgWin(CDataFile* database, CAppSettings* settings, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CCurSettingsDlg(database, settings, this);
}

void CCurSettingsDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!DialogFrame::swallows(event)) {
        QDialog::keyPressEvent(event);
    }
}
