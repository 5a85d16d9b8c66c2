/*
 * Builds a modal dialog whose child content sets the frame's title, size and window flags.
 */
#include "reports/CListReportDlgWin.h"

#include "reports/CListReportDlg.h"
#include "settings/StyleHooks.h"

CListReportDlgWin::CListReportDlgWin(CDataFile* data, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    setModal(true);
    ASCreateWindow(this);
    content = new CListReportDlg(data, settings, this);
}
