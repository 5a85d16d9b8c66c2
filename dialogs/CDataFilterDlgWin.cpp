/*
 * Sets up the window, then creates the filter editor as its child, so Qt deletes it with the
 * window.
 */
#include "dialogs/CDataFilterDlgWin.h"

#include "dialogs/CDataFilterDlg.h"
#include "settings/StyleHooks.h"

CDataFilterDlgWin::CDataFilterDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    content = new CDataFilterDlg(file, settings, this);
}
