/*
 * Sets up the window first, then creates its content with the window as parent, handing on the
 * database and settings.
 */
#include "dialogs/CCurSettingsDlgWin.h"

#include "dialogs/CCurSettingsDlg.h"
#include "settings/StyleHooks.h"

CCurSettingsDlgWin::CCurSettingsDlgWin(CDataFile* database, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    content = new CCurSettingsDlg(database, settings, this);
}
