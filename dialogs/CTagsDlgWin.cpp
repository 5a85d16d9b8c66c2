/*
 * Builds the frame of the tags filter; the dialog is its child and closes it.
 */
#include "dialogs/CTagsDlgWin.h"

#include "dialogs/CTagsDlg.h"
#include "settings/StyleHooks.h"

CTagsDlgWin::CTagsDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent) : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    content = new CTagsDlg(file, settings, this);
}
