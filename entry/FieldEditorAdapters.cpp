/*
 * Puts the different editor widgets behind one interface, so that a form can fill, read and style
 * them alike through FieldValue. Each adapter creates its widget in the constructor call to the
 * base class and keeps a typed pointer to it. setValue spreads the parts of a FieldValue that
 * concern the widget over it, and value() gathers them into a fresh one, leaving the other parts
 * at their defaults. Where an adapter has ready(), it belongs after setValue, since filling can
 * look like an edit.
 */
#include "entry/FieldEditorAdapters.h"

#include "entry/CCategoryManager.h"
#include "entry/CDateEdit.h"
#include "entry/CFormulaWidget.h"
#include "entry/CLocationWidget.h"
#include "entry/CRatingWidget.h"
#include "entry/CSLManager.h"
#include "entry/CTextEdit.h"
#include "entry/EditorStyle.h"
#include "images/CImageManager.h"
#include "settings/CAppSettings.h"
#include "widgets/CComboBox.h"
#include "widgets/CEListWidget.h"
#include "widgets/CLineEdit.h"
#include "widgets/CheckBoxCEListWidget.h"

#include <QDate>

namespace {

constexpr int kMaxImages = 36;
// The largest number of authors, given to the list editor as its limit.
constexpr int kMaxAuthors = 16;

QString resourcesOf(const FieldEditorContext& ctx) {
    return ctx.settings ? ctx.settings->resourcesPath : QString();
}

} // namespace

// ---- date --------------------------------------------------------------

CDateFieldEditor::CDateFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new CDateEdit(resourcesOf(ctx), ctx.keyFlag, ctx.page, nullptr)) {
    // The cast holds because the base class was given exactly this widget type; change both
    // together. The other adapters do the same.
    m_pEdit = static_cast<CDateEdit*>(widget());
    // Without a data file the widget keeps its own display format.
    if (ctx.dataFile) {
        m_pEdit->setDisplayFormat(ctx.dataFile->doc.curSettings.dateFormat);
    }
    connect(m_pEdit, &CDateEdit::focusOut, this, &CFieldEditor::left);
}

// A chosen current date counts only if it is also offered; value() applies the same rule on the
// way back.
void CDateFieldEditor::setValue(const FieldValue& value) {
    m_pEdit->m_bShowCurrentDate = value.currentDateOffered;
    m_pEdit->m_bUseCurrentDate = value.currentDateOffered && value.currentDateChosen;
    m_pEdit->m_currentDateText = value.currentDateText;
    // A packed value of -1 stands for no date yet and shows today. Otherwise the year sits above
    // bit 16, the month in bits 8 to 15 and the day in the low 8 bits: 132645647 gives 2024, 3 and
    // 15.
    if (value.packed == -1) {
        m_pEdit->setDate(QDate::currentDate(), true, true, true);
    } else {
        m_pEdit->setDate(value.packed >> 16, (value.packed >> 8) & 255, value.packed & 255);
    }
}

FieldValue CDateFieldEditor::value() const {
    FieldValue v;
    const QDate date = m_pEdit->date();
    // Unknown parts are packed as 0, whatever the widget's date holds there. May 2020 without a
    // day becomes 2020 * 65536 + 5 * 256 + 0 = 132384000, and setValue hands that 0 back as the
    // day.
    const int year = m_pEdit->m_bYearUnknown ? 0 : date.year();
    const int month = m_pEdit->m_bMonthUnknown ? 0 : date.month();
    const int day = m_pEdit->m_bDayUnknown ? 0 : date.day();
    v.packed = year * 65536 + month * 256 + day;
    v.currentDateOffered = m_pEdit->m_bShowCurrentDate;
    v.currentDateChosen = m_pEdit->m_bShowCurrentDate && m_pEdit->m_bUseCurrentDate;
    v.currentDateText = m_pEdit->m_currentDateText;
    return v;
}

void CDateFieldEditor::setEditAlignment(Qt::Alignment alignment) {
    m_pEdit->setAlignment(alignment);
}

// ---- text --------------------------------------------------------------

CTextFieldEditor::CTextFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new CTextEdit(ctx.keyFlag, QStringLiteral("QWidget"), ctx.page, ctx.dataFile)) {
    m_pEdit = static_cast<CTextEdit*>(widget());
    connect(m_pEdit, &CTextEdit::focusOut, this, &CFieldEditor::left);
}

// Replaces the whole text and its undo history. In a mass edit the caret move can leave an edited
// mark, which ready() takes away again.
void CTextFieldEditor::setValue(const FieldValue& value) {
    m_pEdit->setPlainText(value.text);
}

FieldValue CTextFieldEditor::value() const {
    FieldValue v;
    v.text = m_pEdit->toPlainText();
    return v;
}

void CTextFieldEditor::ready() {
    m_pEdit->ready();
}

// ---- image list and icon ----------------------------------------------

CImagesFieldEditor::CImagesFieldEditor(CDataFile::EntryTypes type, const FieldEditorContext& ctx)
    : CFieldEditor(new CImageManager(nullptr, ctx.page, type == CDataFile::etIcon ? 1 : kMaxImages, ctx.storage,
                                     ctx.settings, ctx.form, ctx.scale)),
      m_pSettings(ctx.settings) {
    m_pEditor = static_cast<CImageManager*>(widget());
    m_pEditor->setProperty("isCImageManager", true);
    m_pEditor->m_pDataFile = ctx.dataFile;
    // An icon uses the same widget as an image list, but holds one image and has scaling on adding
    // switched on, with a size of 64 by 64.
    if (type == CDataFile::etIcon) {
        m_pEditor->m_bScaleOnAdd = true;
        m_pEditor->m_scaleOnAddSize = QSize(64, 64);
    }
}

void CImagesFieldEditor::setValue(const FieldValue& value) {
    // The editor can be filled repeatedly, so the images of the previous record go first.
    m_pEditor->clearAll();
    for (const idNameImg& entry : value.images) {
        // Entries with id 0 are not passed to the editor.
        if (entry.id != 0) {
            m_pEditor->addImage(entry, false);
        }
    }
    // The first image is selected for an existing item; a new item gets no selection from here.
    if (!value.newItem && m_pEditor->m_pImgList->count() > 0) {
        m_pEditor->m_pImgList->setCurrentRow(0);
    }
    m_pEditor->updateStates();
}

FieldValue CImagesFieldEditor::value() const {
    FieldValue v;
    v.images = m_pEditor->m_images;
    return v;
}

// The theme comes first, so that restyleImgList works on the themed list.
void CImagesFieldEditor::finishStyle(const QMap<QString, QString>&, double) {
    EditorStyle::apply(m_pSettings, m_pEditor->m_pImgList, DLG_EDITOR, WT_LIST_VIEW);
    m_pEditor->restyleImgList();
}

// ---- tags --------------------------------------------------------------

CTagsFieldEditor::CTagsFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new CCategoryManager(ctx.keyFlag, ctx.dataFile, ctx.settings, ctx.fieldIndex, ctx.page,
                                        ctx.scale)),
      m_pSettings(ctx.settings) {
    m_pEditor = static_cast<CCategoryManager*>(widget());
    // A changed tag counts as leaving the field, so listeners hear of it at once and not at
    // focus-out.
    connect(m_pEditor->m_pListWidget, &CheckBoxCEListWidget::valuesCustomChanged, this, &CFieldEditor::left);
}

void CTagsFieldEditor::setValue(const FieldValue& value) {
    // The record is set first, so the widget already points at the new one while its list is
    // cleared and filled.
    m_pEditor->m_pLineData = value.record;
    m_pEditor->clearAll();
    m_pEditor->setCategories(value.choices, value.ids, value.newItem);
}

FieldValue CTagsFieldEditor::value() const {
    // m_catList is brought up to date before it is read. The method is const, yet it changes the
    // widget through its pointer.
    m_pEditor->updateCatList();
    FieldValue v;
    v.ids = m_pEditor->m_catList;
    return v;
}

void CTagsFieldEditor::ready() {
    m_pEditor->ready();
}

void CTagsFieldEditor::finishStyle(const QMap<QString, QString>&, double) {
    EditorStyle::apply(m_pSettings, m_pEditor->m_pListWidget, DLG_EDITOR, WT_CHECK_LIST);
    m_pEditor->m_pListWidget->addDefaultStylesheet();
}

// ---- rating ------------------------------------------------------------

CRatingFieldEditor::CRatingFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new CRatingWidget(ctx.keyFlag, ctx.page)) {
    m_pEditor = static_cast<CRatingWidget*>(widget());
    m_pEditor->m_bEditable = true;
    connect(m_pEditor, &CRatingWidget::focusOut, this, &CFieldEditor::left);
}

// Here packed is the plain rating, not a date. Writing the member does not repaint the widget,
// hence the update().
void CRatingFieldEditor::setValue(const FieldValue& value) {
    m_pEditor->m_nRating = value.packed;
    m_pEditor->update();
}

FieldValue CRatingFieldEditor::value() const {
    FieldValue v;
    v.packed = m_pEditor->m_nRating;
    return v;
}

void CRatingFieldEditor::finishStyle(const QMap<QString, QString>& style, double) {
    m_pEditor->setStyleSheet(m_pEditor->getDefaultStyle());
    // A field without a colour of its own keeps the built-in green.
    const QString color = style.value(QStringLiteral("Edit/Color"));
    if (!color.isEmpty()) {
        m_pEditor->m_starColor = QColor(color);
        m_pEditor->m_bDefaultColor = false;
    }
}

// ---- authors -----------------------------------------------------------

CAuthorsFieldEditor::CAuthorsFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new CSLManager(ctx.keyFlag, ctx.page, kMaxAuthors, ctx.storage, ctx.settings, ctx.form,
                                  ctx.scale)),
      m_pSettings(ctx.settings) {
    // No signal is connected to left here, so leaving this editor is not reported; the image and
    // formula adapters do not report it either.
    m_pEditor = static_cast<CSLManager*>(widget());
}

void CAuthorsFieldEditor::setValue(const FieldValue& value) {
    m_pEditor->m_pCombo->clear();
    m_pEditor->clearAll();
    m_pEditor->m_pCombo->addItems(value.choices);
    // Adding items to an empty combo selects the first one, and its text would stand in the input
    // as if typed. This blanks the input again.
    m_pEditor->m_pCombo->setEditText(QString());
    // The stored names go straight into the list, not through OnAdd, so their order is kept.
    m_pEditor->m_pList->addItems(value.names);
    if (m_pEditor->m_pList->count() > 0) {
        m_pEditor->m_pList->setCurrentRow(0);
    }
    // The buttons depend on the list's state, so this has to come after the fill and the
    // selection.
    m_pEditor->updateStates();
}

FieldValue CAuthorsFieldEditor::value() const {
    FieldValue v;
    // The names come from the list; text still in the combo and not yet added is not part of the
    // value.
    v.names = m_pEditor->strings();
    return v;
}

void CAuthorsFieldEditor::finishStyle(const QMap<QString, QString>&, double) {
    EditorStyle::apply(m_pSettings, m_pEditor->m_pList, DLG_EDITOR, WT_LIST_VIEW);
}

// ---- formula -----------------------------------------------------------

CFormulaFieldEditor::CFormulaFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new CFormulaWidget(ctx.keyFlag, ctx.dataFile, ctx.settings, ctx.page, ctx.fieldIndex)) {
    m_pEditor = static_cast<CFormulaWidget*>(widget());
    connect(m_pEditor, &CFormulaWidget::formulaUpdated, this, &CFieldEditor::formulaUpdated);
}

// The formula and its shown result are stored separately, and nothing is calculated here. With the
// cursor at 0 a long result shows its beginning.
void CFormulaFieldEditor::setValue(const FieldValue& value) {
    m_pEditor->m_formula = value.formula;
    m_pEditor->m_pValueEdit->setText(value.text);
    m_pEditor->m_pValueEdit->setCursorPosition(0);
}

FieldValue CFormulaFieldEditor::value() const {
    FieldValue v;
    v.formula = m_pEditor->m_formula;
    v.text = m_pEditor->m_pValueEdit->text();
    return v;
}

void CFormulaFieldEditor::setEditAlignment(Qt::Alignment alignment) {
    m_pEditor->m_pValueEdit->setAlignment(alignment);
}

// Replaces the shown result and leaves the formula alone, so value() then returns the new text
// with the same formula.
void CFormulaFieldEditor::showFormulaResult(const QString& text) {
    m_pEditor->m_pValueEdit->setText(text);
    m_pEditor->m_pValueEdit->setCursorPosition(0);
}

// ---- location ----------------------------------------------------------

CLocationFieldEditor::CLocationFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new CLocationWidget(ctx.keyFlag, ctx.settings, ctx.page)) {
    m_pEditor = static_cast<CLocationWidget*>(widget());
    connect(m_pEditor, &CLocationWidget::focusOut, this, &CFieldEditor::left);
}

// Coordinates travel as text in both directions; this adapter neither parses nor checks them.
void CLocationFieldEditor::setValue(const FieldValue& value) {
    m_pEditor->pLatEdit()->setText(value.latitude);
    m_pEditor->pLonEdit()->setText(value.longitude);
}

FieldValue CLocationFieldEditor::value() const {
    FieldValue v;
    v.latitude = m_pEditor->pLatEdit()->text();
    v.longitude = m_pEditor->pLonEdit()->text();
    return v;
}

void CLocationFieldEditor::ready() {
    m_pEditor->ready();
}

// Both coordinate boxes get the same alignment, as they form one field.
void CLocationFieldEditor::setEditAlignment(Qt::Alignment alignment) {
    m_pEditor->pLatEdit()->setAlignment(alignment);
    m_pEditor->pLonEdit()->setAlignment(alignment);
}
