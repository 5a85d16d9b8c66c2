/*
 * Prepares the frame window, then creates the report manager inside it as its child.
 */
#include "reports/CReportDlgWin.h"

#include "reports/CReportDlg.h"
#include "settings/StyleHooks.h"

CReportDlgWin::CReportDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_content = new CReportDlg(dataFile, settings, this);
}
