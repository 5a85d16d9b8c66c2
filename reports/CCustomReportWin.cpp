/*
 * Runs ASCreateWindow on the frame, then creates the report manager with this frame as its parent.
 */
#include "reports/CCustomReportWin.h"

#include "reports/CCustomReport.h"
#include "settings/StyleHooks.h"

CCustomReportWin::CCustomReportWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_content = new CCustomReport(dataFile, settings, this);
}
