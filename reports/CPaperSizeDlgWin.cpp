/*
 * Makes the dialog modal and creates the paper size controls as a child of it.
 */
#include "reports/CPaperSizeDlgWin.h"

#include "reports/CPaperSizeDlg.h"
#include "settings/StyleHooks.h"

CPaperSizeDlgWin::CPaperSizeDlgWin(CAppSettings* settings, QWidget* parent, bool block, int type)
    : QDialog(parent) {
    setModal(true);
    ASCreateWindow(this);
    content = new CPaperSizeDlg(settings, this, block, type);
}
