/*
 * Turns a field type into the adapter that wraps its editor widget, and holds the behaviour the
 * adapters share. Each adapter's constructor builds its widget and passes it to the base class,
 * which makes the adapter a child of that widget. The virtual defaults here serve the adapters
 * that do not override them.
 */
#include "entry/FieldEditorFactory.h"

#include "entry/FieldEditorAdapters.h"
#include "entry/ToolkitFieldEditors.h"
#include "widgets/MassEdit.h"

#include <QWidget>

bool FieldValue::sameValue(const FieldValue& other) const {
    // Lists compare in order, so ids {1, 2} and {2, 1} count as different values.
    return text == other.text && names == other.names && ids == other.ids && images == other.images &&
           packed == other.packed && currentDateChosen == other.currentDateChosen && formula == other.formula &&
           latitude == other.latitude && longitude == other.longitude;
}

CFieldEditor::CFieldEditor(QWidget* editor) : QObject(editor), m_editor(editor) {}

CFieldEditor::~CFieldEditor() = default;

void CFieldEditor::ready() {
    // Outside mass edit there is no mark to reset, so the step leaves the widget alone.
    if (MassEdit::inMassEdit(m_editor)) {
        MassEdit::markUntouched(m_editor);
    }
}

void CFieldEditor::setEditorGeometry(const QRect& rect) {
    // The QPointer turns null when the widget is destroyed, which this test relies on.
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
    case CDataFile::etDate:
        return new CDateFieldEditor(ctx);
    case CDataFile::etText:
        return new CTextFieldEditor(ctx);
    case CDataFile::etImageList:
    case CDataFile::etIcon:
        return new CImagesFieldEditor(type, ctx);
    case CDataFile::etTags:
        return new CTagsFieldEditor(ctx);
    case CDataFile::etRating:
        return new CRatingFieldEditor(ctx);
    case CDataFile::etAuthors:
        return new CAuthorsFieldEditor(ctx);
    case CDataFile::etFormula:
        return new CFormulaFieldEditor(ctx);
    case CDataFile::etLocation:
        return new CLocationFieldEditor(ctx);
    // Null is a regular answer for a type without an editor, so the caller has to test for it.
    default:
        return nullptr;
    }
}

} // namespace FieldEditorFactory
