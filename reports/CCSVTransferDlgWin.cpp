/*
 * Runs ASCreateWindow on the frame, then creates the CSV dialog as its child, handing mode through
 * unchanged.
 */
#include "reports/CCSVTransferDlgWin.h"

#include "reports/CCSVTransferDlg.h"
#include "settings/StyleHooks.h"

CCSVTransferDlgWin::CCSVTransferDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int mode)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_content = new CCSVTransferDlg(dataFile, settings, this, mode);
}
