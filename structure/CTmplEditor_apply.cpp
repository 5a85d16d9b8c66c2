// Ok and Cancel of the template editor.

#include "structure/CTmplEditor.h"

#include "settings/StaticTranslate.h"
#include "structure/TemplateApply.h"

// Packs the shown page first, since its latest moves exist only in the items. Any answer but 0
// (Yes) leaves the editor open with nothing applied; an empty database is not asked about.
void CTmplEditor::OnOk() {
    applyItems();
    if (m_pDataFile && !m_pDataFile->isDocEmpty() &&
        ask(StaticTranslate::t(QStringLiteral("Do You want to APPLY template changes?"))) != 0) {
        return;
    }
    if (m_pDataFile) {
        TemplateApply::apply(m_pDataFile, m_fields, m_pages);
    }
    m_nResult = 0;
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CTmplEditor::OnCancel() {
    m_nResult = -1;
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}
