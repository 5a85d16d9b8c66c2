/*
 * Holds the field dialog's content and keeps it as large as the frame.
 */
#include "structure/CTEFieldDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CTEFieldDlg.h"

#include <QResizeEvent>

CTEFieldDlgWin::CTEFieldDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_pFieldDlg = new CTEFieldDlg(dataFile, settings, this);
}

void CTEFieldDlgWin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The pointer is null until the constructor's last line, so an earlier resize is ignored.
    if (m_pFieldDlg) {
        m_pFieldDlg->resize(event->size());
    }
}
