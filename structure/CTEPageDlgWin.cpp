/*
 * Builds the page dialog's frame and, as its parent, owns the content placed in it.
 */
#include "structure/CTEPageDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CTEPageDlg.h"

CTEPageDlgWin::CTEPageDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_pPageDlg = new CTEPageDlg(dataFile, settings, this);
}
