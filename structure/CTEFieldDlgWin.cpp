#include "structure/CTEFieldDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CTEFieldDlg.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>
#include <QResizeEvent>

CTEFieldDlgWin::CTEFieldDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_pFieldDlg = new CTEFieldDlg(dataFile, settings, this);
}

void CTEFieldDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}

void CTEFieldDlgWin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_pFieldDlg) {
        m_pFieldDlg->resize(event->size());
    }
}
