/*
 * Sets up the frame window first, then creates the script editor for one tile as its content.
 */
#include "statistics/CScriptDlgWin.h"

#include "settings/StyleHooks.h"
#include "statistics/CScriptDlg.h"

CScriptDlgWin::CScriptDlgWin(CDataFile* file, CAppSettings* settings, CSDLItem* item, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    content = new CScriptDlg(file, settings, item, this);
}
