/*
 * Lets the user edit the formula of one field as plain text, with lists of fields and functions
 * whose rows are inserted at the cursor by a double click. The constructor builds the controls,
 * fills the lists, then styles and sizes the form before placing the controls. The field is looked
 * up afresh through its index whenever its default formula is read or replaced. The default is the
 * first entry of the field's values. The form sits inside a parent window, which it sets up and
 * closes; m_nResult tells OK (1) from Cancel (0).
 */
#include "entry/CFormulaDlg.h"

#include "entry/EditorStyle.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/CInfoDlgWin.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include "settings/ProgramText.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 380;

void setUpList(AweasomeListWidget* list) {
    // Static movement keeps the user from dragging rows, so the lists stay in the order in which
    // they were filled.
    list->setMovement(QListView::Static);
    list->setFlow(QListView::TopToBottom);
    list->setViewMode(QListView::ListMode);
}

} // namespace

// The rows are inserted into the formula exactly as written here, so each has to be valid formula
// text once its arguments are filled in. Empty strings are blank rows that separate the groups.
QStringList CFormulaDlg::functionRows() {
    return {QStringLiteral("+"),           QStringLiteral("-"),           QStringLiteral("*"),
            QStringLiteral("/"),           QStringLiteral("%"),           QString(),
            QStringLiteral("("),           QStringLiteral(")"),           QString(),
            QStringLiteral("Math.abs()"),  QStringLiteral("Math.ceil()"), QStringLiteral("Math.floor()"),
            QStringLiteral("Math.round()"), QStringLiteral("Math.sqrt()"), QStringLiteral("Math.max(,)"),
            QStringLiteral("Math.min(,)"), QStringLiteral("Math.pow(,)"), QStringLiteral("Math.log()"),
            QStringLiteral("Math.exp()"),  QStringLiteral("Math.cos()"),  QStringLiteral("Math.sin()"),
            QStringLiteral("Math.tan()"),  QString(),                     QStringLiteral("Math.E"),
            QStringLiteral("Math.PI"),     QStringLiteral("Math.SQRT2")};
}

CFormulaDlg::CFormulaDlg(CDataFile* dataFile, CAppSettings* settings, int fieldIndex, QWidget* parent)
    : QWidget(parent), m_pSettings(settings), m_pDataFile(dataFile), m_nFieldIndex(fieldIndex) {
    const QString style = QStringLiteral("CFormulaDlg");
    m_pHintLabel = new QLabel(t("Type formula (double click on lists to insert fields/functions):"), this);
    m_pFieldsLabel = new QLabel(t("Fields"), this);
    m_pFunctionsLabel = new QLabel(t("Functions"), this);
    m_pFormulaEdit = new AweasomePlainTextEdit(settings, style, this);
    m_pFormulaEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pFieldsList = new AweasomeListWidget(settings, style, this);
    m_pOtherFieldsList = new AweasomeListWidget(settings, style, this);
    m_pOtherFieldsList->hide();
    m_pFunctionsList = new AweasomeListWidget(settings, style, this);
    for (AweasomeListWidget* list : {m_pFieldsList, m_pOtherFieldsList, m_pFunctionsList}) {
        setUpList(list);
    }
    m_pFunctionsList->addItems(functionRows());

    m_pClearButton = new QPushButton(t("Clear"), this);
    m_pDefaultButton = new QPushButton(t("Default"), this);
    m_pDefaultButton->setToolTip(t("Use default DB formula"));
    m_pSetDefaultButton = new QPushButton(t("Set Default"), this);
    m_pSetDefaultButton->setToolTip(t("Set current formula as Default for this DB field"));
    m_pOkButton = new QPushButton(t("Ok"), this);
    m_pCancelButton = new QPushButton(t("Cancel"), this);

    connect(m_pOkButton, &QPushButton::clicked, this, &CFormulaDlg::OnOk);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CFormulaDlg::OnExit);
    connect(m_pClearButton, &QPushButton::clicked, this, &CFormulaDlg::OnClear);
    connect(m_pDefaultButton, &QPushButton::clicked, this, &CFormulaDlg::OnDefaultBut);
    connect(m_pSetDefaultButton, &QPushButton::clicked, this, &CFormulaDlg::OnApplyToDB);
    connect(m_pFieldsList, &QListWidget::itemDoubleClicked, this, &CFormulaDlg::OnItemDoubleClicked);
    connect(m_pOtherFieldsList, &QListWidget::itemDoubleClicked, this, &CFormulaDlg::OnItemDoubleClicked);
    connect(m_pFunctionsList, &QListWidget::itemDoubleClicked, this, &CFormulaDlg::OnOpsDoubleClicked);

    // Without a data file the field list stays empty, including its "Item ID" row; formulas can
    // still be typed by hand.
    if (m_pDataFile) {
        updateFieldsList(m_pDataFile->doc.docHeader);
    }
    initStyle();
    // Must follow initStyle(), which sets the size that layoutControls() reads.
    layoutControls();
}

// Refills both lists, sorting the fields by type. Types not named in the switch appear in neither
// list; formula fields are among them, so a formula is not offered another formula as input.
void CFormulaDlg::updateFieldsList(QVector<CDataFile::sdtype>& fields) {
    m_pFieldsList->clear();
    m_pOtherFieldsList->clear();
    for (const CDataFile::sdtype& field : fields) {
        AweasomeListWidget* target = nullptr;
        switch (field.type) {
        case CDataFile::etNumber:
        case CDataFile::etInteger:
        case CDataFile::etDate:
        case CDataFile::etString:
        case CDataFile::etCategory:
        case CDataFile::etRating:
            target = m_pFieldsList;
            break;
        case CDataFile::etText:
        case CDataFile::etFixedCategory:
        case CDataFile::etTags:
        case CDataFile::etAuthors:
        case CDataFile::etLocation:
        case CDataFile::etTime:
            target = m_pOtherFieldsList;
            break;
        default:
            break;
        }
        if (!target) {
            continue;
        }
        // The row shows the translated caption but carries the identifier for the formula in its
        // user data: a field with the id 7 gives f_7. Formulas thus do not depend on the language.
        // Passing the list as parent appends the row and makes the list its owner.
        auto* item = new QListWidgetItem(StaticTranslate::t(field.caption), target);
        item->setData(Qt::UserRole, QStringLiteral("f_") + field.fieldId);
    }
    // A blank separator before "Item ID". It has no identifier, and OnItemDoubleClicked() ignores
    // it because its text is empty.
    new QListWidgetItem(QString(), m_pFieldsList);
    auto* itemId = new QListWidgetItem(t("Item ID"), m_pFieldsList);
    itemId->setData(Qt::UserRole, QStringLiteral("item_id"));
}

void CFormulaDlg::initStyle() {
    EditorStyle::apply(m_pSettings, this, DLG_TOOL, WT_DIALOG);
    EditorStyle::apply(m_pSettings, m_pOkButton, DLG_TOOL, WT_OK_BUTTON);
    EditorStyle::apply(m_pSettings, m_pCancelButton, DLG_TOOL, WT_CANCEL_BUTTON);
    for (QWidget* list : {static_cast<QWidget*>(m_pFieldsList), static_cast<QWidget*>(m_pOtherFieldsList),
                          static_cast<QWidget*>(m_pFunctionsList)}) {
        EditorStyle::apply(m_pSettings, list, DLG_TOOL, WT_LIST);
    }
    for (QLabel* label : {m_pHintLabel, m_pFieldsLabel, m_pFunctionsLabel}) {
        EditorStyle::apply(m_pSettings, label, DLG_TOOL, WT_LABEL);
    }
    for (QPushButton* button : {m_pClearButton, m_pDefaultButton, m_pSetDefaultButton}) {
        EditorStyle::apply(m_pSettings, button, DLG_TOOL, WT_BUTTON);
    }

    resize(kWidth, kHeight);
    QWidget* window = parentWidget();
    // Everything below concerns the surrounding window. Without a parent the form is only styled
    // and sized.
    if (!window) {
        return;
    }
    window->setWindowTitle(t("Edit Formula"));
    // CustomizeWindowHint turns off the default title bar buttons, leaving the title and Close.
    // Changing the flags hides a visible window, so this belongs before it is shown.
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(kWidth, kHeight);
    // Callers pass a content widget: its parent is the calling dialog's window.
    QWidget* caller = window->parentWidget() ? window->parentWidget()->parentWidget() : nullptr;
    QRect area;
    if (caller) {
        // The window is centred over the caller's window, or on the primary screen if there is no
        // caller. With neither, the area stays empty and the clamping below puts the window at (0,
        // 0).
        area = caller->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // For a caller at (100, 50) measuring 900 by 700, x is 100 + 400 / 2 = 300 and y is 50 + 320 /
    // 2 = 210.
    const int x = area.x() + (area.width() - kWidth) / 2;
    const int y = area.y() + (area.height() - kHeight) / 2;
    // A caller smaller than this window and near the screen's edge would give negative
    // coordinates; the clamp keeps the top left corner reachable.
    window->move(qMax(0, x), qMax(0, y));
}

void CFormulaDlg::layoutControls() {
    const int w = width();
    const int h = height();
    m_pHintLabel->setGeometry(10, 10, 480, 20);
    m_pFormulaEdit->setGeometry(10, 30, w - 20, 80);
    m_pClearButton->setGeometry(10, 115, 100, 25);
    m_pDefaultButton->setGeometry(120, 115, 100, 25);
    m_pSetDefaultButton->setGeometry(w - 160, 115, 150, 25);
    m_pFieldsLabel->setGeometry(10, 150, 200, 20);
    m_pFieldsList->setGeometry(10, 170, 230, 170);
    // Takes the same rectangle as the first field list. The two would cover each other, which is
    // why the constructor hides this one.
    m_pOtherFieldsList->setGeometry(10, 170, 230, 170);
    m_pFunctionsLabel->setGeometry(260, 150, 200, 20);
    m_pFunctionsList->setGeometry(260, 170, 230, 170);
    // Cancel and OK stand on either side of the middle, 10 pixels from it: at a width of 500 they
    // cover 160 to 240 and 260 to 340.
    m_pCancelButton->setGeometry(w / 2 - 90, h - 30, 80, 20);
    m_pOkButton->setGeometry(w / 2 + 10, h - 30, 80, 20);
}

// Returns null when there is no data file, the index is out of range or the field is not a formula
// field. The pointer leads into the header vector, so it should be fetched anew for each use;
// resizing the vector would invalidate it.
CDataFile::sdtype* CFormulaDlg::formulaField() const {
    if (!m_pDataFile || m_nFieldIndex < 0 || m_nFieldIndex >= m_pDataFile->doc.docHeader.size()) {
        return nullptr;
    }
    CDataFile::sdtype& field = m_pDataFile->doc.docHeader[m_nFieldIndex];
    return field.type == CDataFile::etFormula ? &field : nullptr;
}

void CFormulaDlg::OnItemDoubleClicked(QListWidgetItem* item) {
    if (!item || item->text().isEmpty()) {
        return;
    }
    // Inserts the identifier from the user data and not the visible caption. Selected text in the
    // edit is replaced.
    m_pFormulaEdit->insertPlainText(item->data(Qt::UserRole).toString());
}

void CFormulaDlg::OnOpsDoubleClicked(QListWidgetItem* item) {
    if (!item) {
        return;
    }
    m_pFormulaEdit->insertPlainText(item->text());
}

void CFormulaDlg::OnDefaultBut() {
    if (m_nFieldIndex < 0) {
        qDebug() << "void CFormulaDlg::OnDefaultBut()  fidx < 0";
        return;
    }
    if (CDataFile::sdtype* field = formulaField()) {
        // A field without a default empties the edit.
        m_pFormulaEdit->setPlainText(field->values.isEmpty() ? QString() : field->values.first());
    }
}

void CFormulaDlg::OnApplyToDB() {
    // An answer other than 0 leaves the default as it was.
    if (CInfoDlgWin::showAskMessageBox(t("Warning"), t("Set this formula as Default?"), m_pSettings, this,
                                       nullptr, false) != 0) {
        return;
    }
    if (m_nFieldIndex < 0) {
        qDebug() << "void CFormulaDlg::OnApplyToDB()  fidx < 0";
        return;
    }
    CDataFile::sdtype* field = formulaField();
    if (!field) {
        return;
    }
    // Trimmed because OnOk() compares the default with trimmed text. An empty edit leaves a list
    // holding one empty string, not an empty list.
    field->values = QStringList{m_pFormulaEdit->toPlainText().trimmed()};
    m_pDataFile->fullRefresh = true;
}

void CFormulaDlg::OnOk() {
    // A negative index is only logged; the form still closes with result 1 and the text as typed.
    if (m_nFieldIndex < 0) {
        qDebug() << "void CFormulaDlg::OnOk()  fidx < 0";
    } else if (CDataFile::sdtype* field = formulaField()) {
        // A formula equal to the default is handed back empty, so the record
        // keeps following the default.
        if (!field->values.isEmpty() && field->values.first() == m_pFormulaEdit->toPlainText().trimmed()) {
            // With the default f_3*2 and the text " f_3*2 ", the trimmed text matches and the edit
            // is emptied. Text that differs is kept as typed, outer spaces included.
            m_pFormulaEdit->clear();
        }
    }
    // Set before close(), so the result is already right when the window reacts to closing.
    m_nResult = 1;
    if (QWidget* window = parentWidget()) {
        window->close();
    }
}

void CFormulaDlg::OnExit() {
    m_nResult = 0;
    if (QWidget* window = parentWidget()) {
        window->close();
    }
}

void CFormulaDlg::OnClear() {
    m_pFormulaEdit->clear();
}

void CFormulaDlg::paintEvent(QPaintEvent*) {
    if (m_pSettings && m_pSettings->style) {
        QPainter painter(this);
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

// Nothing is laid out again here, since the window has a fixed size and the constructor has placed
// the controls.
void CFormulaDlg::resizeEvent(QResizeEvent*) {}
