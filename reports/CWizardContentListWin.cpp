/*
 * Calls ASCreateWindow on the new window before creating the wizard content, which gets the same
 * window as parent.
 */
#include "reports/CWizardContentListWin.h"

#include "reports/CWizardContentList.h"
#include "settings/StyleHooks.h"

CWizardContentListWin::CWizardContentListWin(CDataFile* dataFile, CAppSettings* settings, int mode, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_content = new CWizardContentList(dataFile, settings, mode, this);
}
