#include "structure/CTEPageDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CTEPageDlg.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CTEPageDlgWin::CTEPageDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_pPageDlg = new CTEPageDlg(dataFile, settings, this);
}

void CTEPageDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
