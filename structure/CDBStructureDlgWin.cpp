/*
 * Builds the frame around the database settings content and reads the chosen title field back from
 * it for the caller.
 */
#include "structure/CDBStructureDlgWin.h"

#include "settings/StyleHooks.h"
#include "structure/CDBStructureDlg.h"
#include "widgets/AweasomeComboBox.h"

CDBStructureDlgWin::CDBStructureDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_pDBStructureDlg = new CDBStructureDlg(file, settings, this);
}

CDBStructureDlgWin::~CDBStructureDlgWin() = default;

int CDBStructureDlgWin::getTitleFieldName() const {
    if (!m_pDBStructureDlg || !m_pDBStructureDlg->m_pTitleFieldCombo) {
        return 0;
    }
    const AweasomeComboBox* list = m_pDBStructureDlg->m_pTitleFieldCombo;
    // Data that is not a number also converts to 0.
    return list->currentIndex() < 0 ? 0 : list->currentData().toInt();
}
