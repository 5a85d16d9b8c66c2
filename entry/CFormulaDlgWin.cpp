/*
 * Creates the dialog's frame window and places the formula builder inside it as a child widget.
 */
#include "entry/CFormulaDlgWin.h"

#include "entry/CFormulaDlg.h"
#include "settings/StyleHooks.h"

CFormulaDlgWin::CFormulaDlgWin(CDataFile* dataFile, CAppSettings* settings, int fieldIndex, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_pFormulaDlg = new CFormulaDlg(dataFile, settings, fieldIndex, this);
}
