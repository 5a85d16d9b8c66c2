#include "entry/FieldEditorFactory.h"

#include "entry/ToolkitFieldEditors.h"
#include "widgets/MassEdit.h"

#include <QWidget>

bool FieldValue::sameValue(const FieldValue& other) const {
    return text == other.text && names == other.names && ids == other.ids && images == other.images &&
           packed == other.packed && currentDateChosen == other.currentDateChosen && formula == other.formula &&
           latitude == other.latitude && longitude == other.longitude;
}

CFieldEditor::CFieldEditor(QWidget* editor) : QObject(editor), m_editor(editor) {}

CFieldEditor::~CFieldEditor() = default;

void CFieldEditor::ready() {
    if (MassEdit::inMassEdit(m_editor)) {
        MassEdit::markUntouched(m_editor);
    }
}

void CFieldEditor::setEditorGeometry(const QRect& rect) {
    if (m_editor) {
        m_editor->move(rect.topLeft());
        m_editor->resize(rect.size());
    }
}

void CFieldEditor::setEditAlignment(Qt::Alignment) {}

void CFieldEditor::finishStyle(const QMap<QString, QString>&, double) {}

void CFieldEditor::showFormulaResult(const QString&) {}

namespace FieldEditorFactory {

CFieldEditor* create(CDataFile::EntryTypes type, const FieldEditorContext& ctx) {
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etString:
        return new CLineFieldEditor(type, ctx);
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
        return new CComboFieldEditor(type, ctx);
    case CDataFile::etTime:
        return new CTimeFieldEditor(ctx);
    // The field editors of their own: each branch is replaced by the real
    // editor's adapter as it is built.
    case CDataFile::etDate:      // CDateEdit
    case CDataFile::etText:      // CTextEdit
    case CDataFile::etImageList: // CImageManager, at most 36 images
    case CDataFile::etTags:      // CCategoryManager
    case CDataFile::etRating:    // CRatingWidget
    case CDataFile::etIcon:      // CImageManager, one image scaled to 64 x 64
    case CDataFile::etAuthors:   // CSLManager, at most 16 names
    case CDataFile::etFormula:   // CFormulaWidget
    case CDataFile::etLocation:  // CLocationWidget
        return createPlaceholder(type, ctx);
    default:
        return nullptr;
    }
}

CFieldEditor* createPlaceholder(CDataFile::EntryTypes type, const FieldEditorContext& ctx) {
    return new CPlaceholderFieldEditor(type, ctx);
}

} // namespace FieldEditorFactory
