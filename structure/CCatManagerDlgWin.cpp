/*
 * Creates the frame window and places the category manager's content in it as a child, deleted
 * with the frame.
 */
#include "structure/CCatManagerDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CCatManagerDlg.h"

CCatManagerDlgWin::CCatManagerDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_pCatManagerDlg = new CCatManagerDlg(file, settings, this);
}

CCatManagerDlgWin::~CCatManagerDlgWin() = default;
