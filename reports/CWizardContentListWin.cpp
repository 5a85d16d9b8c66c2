#include "reports/CWizardContentListWin.h"

#include "reports/CWizardContentList.h"
#include "settings/StyleHooks.h"
#include "widgets/DialogFrame.h"

#include <QKeyEvent>

CWizardContentListWin::CWizardContentListWin(CDataFile* dataFile, CAppSettings* settings, int mode, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    m_content = new CWizardContentList(dataFile, settings, mode, this);
}

void CWizardContentListWin::keyPressEvent(QKeyEvent* event) {
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
