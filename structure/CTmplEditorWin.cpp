/*
 * Wraps the template editor in a dialog and hands it the dialog's new size at every resize.
 */
#include "structure/CTmplEditorWin.h"

#include "settings/StyleHooks.h"
#include "structure/CTmplEditor.h"

#include <QResizeEvent>

CTmplEditorWin::CTmplEditorWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    m_pTmplEditor = new CTmplEditor(dataFile, settings, this);
}

void CTmplEditorWin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Still null while the editor's own constructor runs.
    if (m_pTmplEditor) {
        m_pTmplEditor->resize(event->size());
    }
}
