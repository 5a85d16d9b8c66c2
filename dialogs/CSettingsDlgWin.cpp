#include "dialogs/CSettingsDlgWin.h"

#include "dialogs/CSettingsDlg.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CSettingsDlgWin::CSettingsDlgWin(CAppSettings* settings, CDataFile* database, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    content = new CSettingsDlg(settings, database, this);
}

void CSettingsDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
