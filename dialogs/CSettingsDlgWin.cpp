/*
 * Builds the Preferences frame; the dialog is its child, so the dialog's closeFrame() closes this
 * window.
 */
#include "dialogs/CSettingsDlgWin.h"

#include "dialogs/CSettingsDlg.h"
#include "settings/StyleHooks.h"

CSettingsDlgWin::CSettingsDlgWin(CAppSettings* settings, CDataFile* database, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    content = new CSettingsDlg(settings, database, this);
}
