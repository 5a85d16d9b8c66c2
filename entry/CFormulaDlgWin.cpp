#include "entry/CFormulaDlgWin.h"

#include "entry/CFormulaDlg.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CFormulaDlgWin::CFormulaDlgWin(CDataFile* dataFile, CAppSettings* settings, int fieldIndex, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    m_pFormulaDlg = new CFormulaDlg(dataFile, settings, fieldIndex, this);
}

void CFormulaDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
