/*
 * Builds the Authors Manager frame and parents its dialog to it, so the dialog lives inside the
 * frame.
 */
#include "dialogs/CPersonsDlgWin.h"

#include "dialogs/CPersonsDlg.h"
#include "settings/StyleHooks.h"

CPersonsDlgWin::CPersonsDlgWin(QWidget* parent, CStorage* storage, CAppSettings* settings, CDataFile* database)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    content = new CPersonsDlg(this, storage, settings, database);
}
