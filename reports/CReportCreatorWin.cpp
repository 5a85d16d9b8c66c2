/*
 * Hosts the designer in a modal frame, keeps it at the frame's full size, and lets it veto a
 * close.
 */
#include "reports/CReportCreatorWin.h"

#include "reports/CReportCreator.h"
#include "settings/StyleHooks.h"

#include <QCloseEvent>

CReportCreatorWin::CReportCreatorWin(CDataFile* dataFile, CAppSettings* settings, QWidget* owner, int mode)
    : DialogFrameWindow(owner) {
    ASCreateWindow(this);
    creator = new CReportCreator(dataFile, settings, this, mode);
}

CReportCreatorWin::~CReportCreatorWin() = default;

void CReportCreatorWin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    creator->resize(size());
}

// The title bar's close asks like Close; a close that Close already asked
// for goes through.
void CReportCreatorWin::closeEvent(QCloseEvent* event) {
    // A hidden window closes without the question. The flag is cleared here, so it excuses a
    // single close and a later one asks again.
    if (property("hxClosingAsked").toBool() || !isVisible()) {
        setProperty("hxClosingAsked", false);
        QDialog::closeEvent(event);
        return;
    }
    if (!creator->confirmClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
