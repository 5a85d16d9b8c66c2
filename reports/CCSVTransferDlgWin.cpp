#include "reports/CCSVTransferDlgWin.h"

#include "reports/CCSVTransferDlg.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CCSVTransferDlgWin::CCSVTransferDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int mode)
    : QDialog(parent) {
    ASCreateWindow(this);
    m_content = new CCSVTransferDlg(dataFile, settings, this, mode);
}

void CCSVTransferDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
