#include "structure/CCatManagerDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CCatManagerDlg.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CCatManagerDlgWin::CCatManagerDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_pCatManagerDlg = new CCatManagerDlg(file, settings, this);
}

CCatManagerDlgWin::~CCatManagerDlgWin() = default;

void CCatManagerDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
