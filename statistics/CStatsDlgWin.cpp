/*
 * Builds the manager's frame: the window setup runs first, then the content is created as its
 * child.
 */
#include "statistics/CStatsDlgWin.h"

#include "settings/StyleHooks.h"
#include "statistics/CStatsDlg.h"

CStatsDlgWin::CStatsDlgWin(CDataFile* file, CAppSettings* settings, CStats* stats, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    content = new CStatsDlg(file, settings, stats, this);
}

CStatsDlgWin::~CStatsDlgWin() = default;
