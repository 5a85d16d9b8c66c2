#include "statistics/CStatsDlgWin.h"

#include "settings/StyleHooks.h"
#include "statistics/CStatsDlg.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CStatsDlgWin::CStatsDlgWin(CDataFile* file, CAppSettings* settings, CStats* stats, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CStatsDlg(file, settings, stats, this);
}

CStatsDlgWin::~CStatsDlgWin() = default;

void CStatsDlgWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
