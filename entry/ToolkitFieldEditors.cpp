/*
 * Wraps line edits, combo boxes and the time editor as field editors. The constructors build and
 * wire the widget, setValue fills it with its signals blocked, and value reads the widget itself,
 * so no copy of the value is kept here. Work that normally hangs on a change signal, such as the
 * mark for an unreadable number, has to be called by hand in setValue.
 */
#include "entry/ToolkitFieldEditors.h"

#include "entry/EntryNumbers.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CComboBox.h"
#include "widgets/CLineEdit.h"

#include <QSignalBlocker>
#include <QTime>

namespace {

// Store limits of the line edits: what a String holds, and a generous bound
// for the text of a number.
constexpr int kEditorStringLimit = 1000;
constexpr int kNumberTextLimit = 2000;
constexpr int kEditorCategoryLimit = 200;

// Qt does not re-evaluate property selectors when a dynamic property changes; setting the same
// sheet again makes it do so.
void refresh(QWidget* widget) {
    widget->setStyleSheet(widget->styleSheet());
}

} // namespace

// ---- line edits --------------------------------------------------------

CLineFieldEditor::CLineFieldEditor(CDataFile::EntryTypes type, const FieldEditorContext& ctx)
    : CFieldEditor(new CLineEdit(ctx.page, ctx.keyFlag)), m_type(type) {
    m_pEdit = static_cast<CLineEdit*>(widget());
    // textEdited fires for the user's typing but not for setText, so loading a value does not run
    // slotEditText.
    connect(m_pEdit, &QLineEdit::textEdited, m_pEdit, &CLineEdit::slotEditText);
    if (type == CDataFile::etString) {
        m_pEdit->setMaxLength(kEditorStringLimit);
    } else {
        m_pEdit->setMaxLength(kNumberTextLimit);
        m_pEdit->setValidator(new EntryNumberValidator(type == CDataFile::etInteger, m_pEdit));
        // textChanged also covers text set by code, so the mark follows each change that is not
        // made under a signal blocker.
        connect(m_pEdit, &QLineEdit::textChanged, this, &CLineFieldEditor::updateInvalidMark);
    }
    connect(m_pEdit, &CLineEdit::focusOut, this, &CFieldEditor::left);
}

void CLineFieldEditor::setValue(const FieldValue& value) {
    const QSignalBlocker block(m_pEdit);
    m_pEdit->setText(value.text);
    // Shows the start of a text that is longer than the editor is wide.
    m_pEdit->setCursorPosition(0);
    // The blocker also holds back textChanged, so without this call the mark of the previous value
    // would stay.
    updateInvalidMark();
}

FieldValue CLineFieldEditor::value() const {
    FieldValue v;
    v.text = m_pEdit->text();
    return v;
}

void CLineFieldEditor::setEditAlignment(Qt::Alignment alignment) {
    m_pEdit->setAlignment(alignment);
}

bool CLineFieldEditor::readable() const {
    const QString text = m_pEdit->text();
    // Blank text, spaces included, counts as readable, so an empty number field is not marked.
    if (m_type == CDataFile::etString || text.trimmed().isEmpty()) {
        return true;
    }
    return m_type == CDataFile::etInteger ? EntryNumbers::readInteger(text, nullptr)
                                          : EntryNumbers::readNumber(text, nullptr);
}

void CLineFieldEditor::updateInvalidMark() {
    const bool invalid = !readable();
    // Restyling is costly and this runs on each text change, so it goes on only when the state
    // flips. A property never set reads as false, so a new editor with readable text gets no extra
    // rule.
    if (m_pEdit->property("invalidNumber").toBool() == invalid) {
        return;
    }
    m_pEdit->setProperty("invalidNumber", invalid);
    // The rule is appended once and later flips only refresh it. If other styling has replaced the
    // sheet since, the search fails and the next flip appends the rule again.
    if (!m_pEdit->styleSheet().contains(QLatin1String("invalidNumber"))) {
        m_pEdit->setStyleSheet(m_pEdit->styleSheet() +
                               QStringLiteral(" QLineEdit[invalidNumber=\"true\"] { background: #FFD6D6; } "));
    } else {
        refresh(m_pEdit);
    }
}

// ---- combo boxes -------------------------------------------------------

CComboFieldEditor::CComboFieldEditor(CDataFile::EntryTypes type, const FieldEditorContext& ctx)
    : CFieldEditor(new CComboBox(true, QStringLiteral("CEntryDlgWin CEntryDlg QWidget "), ctx.settings, ctx.keyFlag,
                                 ctx.page)),
      m_type(type), m_pSettings(ctx.settings) {
    m_pCombo = static_cast<CComboBox*>(widget());
    if (type == CDataFile::etCategory) {
        m_pCombo->innerLineEdit()->setReadOnly(false);
        m_pCombo->innerLineEdit()->setMaxLength(kEditorCategoryLimit);
    }
    // Keeps typed text from being added to the offered list when the user presses Enter.
    m_pCombo->setInsertPolicy(QComboBox::NoInsert);
    connect(m_pCombo, &CComboBox::focusOut, this, &CFieldEditor::left);
}

void CComboFieldEditor::setValue(const FieldValue& value) {
    const QSignalBlocker block(m_pCombo);
    // The inner line edit is an object of its own with its own signals, so blocking the combo box
    // alone would not silence it.
    const QSignalBlocker blockEdit(m_pCombo->innerLineEdit());
    m_pCombo->clear();
    m_pCombo->addItems(value.choices);
    if (m_type == CDataFile::etFixedCategory) {
        const int index = m_pCombo->findText(value.text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Filling an empty combo box can select its first row. An index of -1 undoes that, so an
        // unlisted value is not taken for the first choice.
        m_pCombo->setCurrentIndex(index);
        if (index < 0) {
            // Kept as it is until the user picks a value of the list.
            m_pCombo->setEditText(value.text);
        }
    } else {
        // Has to follow addItems, which may have put the first row's text into the line edit.
        m_pCombo->setEditText(value.text);
    }
    m_pCombo->innerLineEdit()->setCursorPosition(0);
}

FieldValue CComboFieldEditor::value() const {
    FieldValue v;
    v.text = m_pCombo->currentText();
    return v;
}

void CComboFieldEditor::setEditAlignment(Qt::Alignment alignment) {
    m_pCombo->innerLineEdit()->setAlignment(alignment);
}

void CComboFieldEditor::finishStyle(const QMap<QString, QString>&, double) {
    m_pCombo->setEnableComboBoxViewHeightAndPositionFix(true);
    m_pCombo->setPopupViewWidthShift(0);
    m_pCombo->setPopupViewHeightShift(1);
    m_pCombo->setPopupViewLeftShift(-1);
    // The selectors below match on this property, so it is set before the sheet that uses it is
    // added.
    m_pCombo->setProperty("m_pPageSeq", true);
    const QString cls = m_pCombo->getParentClassName();
    // Without settings or a style the border falls back to the fixed grey.
    const QString border = m_pSettings && m_pSettings->style
                               ? m_pSettings->style->generateStyleColor(QStringLiteral("aaaaaa"), 0).name()
                               : QStringLiteral("#aaaaaa");
    m_pCombo->addStyleSheet(cls +
                            "  AweasomeComboBox[m_pPageSeq=true][AweasomeComboBox_=true] "
                            "QAbstractItemView[AweasomeComboBoxView_=true]  { border: 1px solid " +
                            border +
                            "; margin-top: 1px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px;  }"
                            "                    " +
                            cls + " AweasomeComboBox[m_pPageSeq=true]  > QWidget[popup_=true] { border: none; "
                                  "padding-bottom: 10px;  }");
}

// ---- time --------------------------------------------------------------

CTimeFieldEditor::CTimeFieldEditor(const FieldEditorContext& ctx)
    : CFieldEditor(new AweasomeTimeEdit(QStringLiteral("CEntryDlg QWidget "), ctx.keyFlag, ctx.settings, ctx.page)) {
    m_pEdit = static_cast<AweasomeTimeEdit*>(widget());
    m_pEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    connect(m_pEdit, &CTimeEdit::focusOut, this, &CFieldEditor::left);
}

void CTimeFieldEditor::setValue(const FieldValue& value) {
    const QSignalBlocker block(m_pEdit);
    const int v = value.packed;
    // Takes the parts out of their bytes: 925189 is 14 * 65536 + 30 * 256 + 5, so it gives
    // 14:30:05.
    m_pEdit->setTime(QTime((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
}

FieldValue CTimeFieldEditor::value() const {
    FieldValue v;
    const QTime t = m_pEdit->time();
    v.packed = t.hour() * 65536 + t.minute() * 256 + t.second();
    return v;
}

void CTimeFieldEditor::ready() {
    // Replaces the base class step: the time editor does its own.
    m_pEdit->ready();
}

void CTimeFieldEditor::setEditAlignment(Qt::Alignment alignment) {
    m_pEdit->setAlignment(alignment);
}

void CTimeFieldEditor::finishStyle(const QMap<QString, QString>&, double) {
    m_pEdit->setStyleSheet(m_pEdit->getDefaultStyle());
}
