#include "reports/CCustomReportWin.h"

#include "reports/CCustomReport.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CCustomReportWin::CCustomReportWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_content = new CCustomReport(dataFile, settings, this);
}

void CCustomReportWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
