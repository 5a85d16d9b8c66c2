/*
 * Builds the editor for one tile's script and, in script mode, test-runs it. The tile's kind
 * decides the mode, and with it the widgets created, the rows offered and the window size. Double
 * clicks on the two lists insert text into the editor, and Run evaluates that text without
 * touching the tile. Only Ok writes the text back, so the tile must outlive the dialog.
 */
#include "statistics/CScriptDlg.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "statistics/CInterfaceScriptDB.h"
#include "statistics/CSDLItem.h"
#include "statistics/CStats.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/DialogFrame.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTime>
#include "settings/ProgramText.h"

namespace {

const QString kOwner = QStringLiteral("CScriptDlg");
// Item data role under which a row of the fields list keeps its variable name; the visible text is
// the caption.
constexpr int kRole = 256;

// The functions list: rows of both modes, and rows of script mode only.
struct FunctionRow {
    const char* text;
    bool scriptOnly;
};
// Empty rows separate the groups, and a double click on one inserts nothing. The blank row after
// the DB functions is script-only, so formula mode does not show two blanks in a row.
const FunctionRow kFunctions[] = {
    {"+", false},           {"-", false},           {"*", false},           {"/", false},
    {"%", false},           {"", false},            {"DB.getItemNumber(,)", true}, {"DB.getItemString(,)", true},
    {"DB.outRes()", true},  {"", true},             {"(", false},           {")", false},
    {"", false},            {"Math.abs()", false},  {"Math.ceil()", false}, {"Math.floor()", false},
    {"Math.round()", false}, {"Math.sqrt()", false}, {"Math.max(,)", false}, {"Math.min(,)", false},
    {"Math.pow(,)", false}, {"Math.log()", false},  {"Math.exp()", false},  {"Math.cos()", false},
    {"Math.sin()", false},  {"Math.tan()", false},  {"", false},            {"Math.E", false},
    {"Math.PI", false},     {"Math.SQRT2", false},
};

bool listedField(int type, bool scriptMode) {
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etString:
    case CDataFile::etCategory:
    case CDataFile::etRating:
        return true;
    // A fixed category has no total. When there are records, its variable holds the field id,
    // which a script can pass to DB.getItemString; formula mode has no such function.
    case CDataFile::etFixedCategory:
        return scriptMode;
    default:
        return false;
    }
}

void makeList(QListWidget* list) {
    list->setMovement(QListView::Static);
    list->setFlow(QListView::TopToBottom);
    list->setViewMode(QListView::ListMode);
}

} // namespace

// The mode is read from the item, which the initializer list has already set. A null item gives an
// empty editor in formula mode.
CScriptDlg::CScriptDlg(CDataFile* file, CAppSettings* settings, CSDLItem* item, QWidget* parent)
    : QWidget(parent), settings(settings), database(file), item(item) {
    setAttribute(Qt::WA_MouseTracking);
    title = scriptMode() ? t("Edit Script") : t("Edit Formula");
    okButton = new QPushButton(t("Ok"), this);
    cancelButton = new QPushButton(t("Cancel"), this);
    for (QPushButton* button : {okButton, cancelButton}) {
        button->resize(80, 20);
        button->setProperty("theUpperCase", true);
    }
    connect(okButton, &QPushButton::clicked, this, &CScriptDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CScriptDlg::OnExit);

    scriptEdit = new AweasomePlainTextEdit(settings, kOwner, this);
    scriptEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    scriptEdit->setPlainText(item ? item->script : QString());

    fieldsList = new AweasomeListWidget(settings, kOwner, this);
    functionsList = new AweasomeListWidget(settings, kOwner, this);
    makeList(fieldsList);
    makeList(functionsList);
    fillFunctions();
    connect(fieldsList, &QListWidget::itemDoubleClicked, this, &CScriptDlg::OnItemDoubleClicked);
    connect(functionsList, &QListWidget::itemDoubleClicked, this, &CScriptDlg::OnOpsDoubleClicked);

    // In formula mode console, runButton and consoleLabel stay null, so code shared by both modes
    // must test them before use.
    if (scriptMode()) {
        console = new AweasomePlainTextEdit(settings, kOwner, this);
        console->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        runButton = new QPushButton(QStringLiteral("Run"), this);
        connect(runButton, &QPushButton::clicked, this, &CScriptDlg::slotRunScript);
        consoleLabel = new QLabel(QStringLiteral("Console out"), this);
    }
    hintLabel = new QLabel(t("Type formula (double click on lists to insert fields/functions):"), this);
    fieldsLabel = new QLabel(t("Fields"), this);
    functionsLabel = new QLabel(t("Functions"), this);
    clearButton = new QPushButton(t("Clear"), this);
    connect(clearButton, &QPushButton::clicked, this, &CScriptDlg::OnClear);

    // initStyle sets the dialog's size and layOut places widgets by width() and height(), so this
    // order matters.
    initStyle();
    layOut();
    // window() returns the dialog itself when it stands alone; only a surrounding frame gets the
    // flags. setWindowFlags hides a visible window, so the frame has to be shown after this.
    if (QWidget* frame = window(); frame != this) {
        frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                              Qt::WindowCloseButtonHint);
    }
    updateFieldsList();
}

bool CScriptDlg::scriptMode() const {
    return item && item->kind == CStats::Script;
}

void CScriptDlg::fillFunctions() {
    for (const FunctionRow& row : kFunctions) {
        if (!row.scriptOnly || scriptMode()) {
            functionsList->addItem(QString::fromLatin1(row.text));
        }
    }
}

void CScriptDlg::updateFieldsList() {
    fieldsList->clear();
    if (database) {
        for (const CDataFile::sdtype& def : qAsConst(database->doc.docHeader)) {
            if (listedField(def.type, scriptMode())) {
                // Passing the list to the constructor adds the row to it.
                auto* row = new QListWidgetItem(def.caption, fieldsList);
                // This must match the name the script bridge binds: field id "ab" becomes "f_ab".
                row->setData(kRole, QStringLiteral("f_") + def.fieldId);
            }
        }
    }
    // A spacer row without a variable name; the double-click handler skips it because its text is
    // empty.
    fieldsList->addItem(QString());
    auto* total = new QListWidgetItem(t("Total"), fieldsList);
    total->setData(kRole, QStringLiteral("db_total"));
    // The script bridge binds no "item_id", so the row is offered for formulas only.
    if (!scriptMode()) {
        auto* id = new QListWidgetItem(t("Item ID"), fieldsList);
        id->setData(kRole, QStringLiteral("item_id"));
    }
}

void CScriptDlg::initStyle() {
    if (CAppStyle* style = settings ? settings->style.get() : nullptr) {
        style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        style->setWidgetStyle(okButton, DLG_TOOL, WT_OK_BUTTON);
        style->setWidgetStyle(cancelButton, DLG_TOOL, WT_CANCEL_BUTTON);
        style->setWidgetStyle(fieldsList, DLG_TOOL, WT_LIST);
        style->setWidgetStyle(functionsList, DLG_TOOL, WT_LIST);
        // The console label is null in formula mode.
        for (QLabel* label : {hintLabel, fieldsLabel, functionsLabel, consoleLabel}) {
            if (label) {
                style->setWidgetStyle(label, DLG_TOOL, WT_LABEL);
            }
        }
        if (runButton) {
            style->setWidgetStyle(runButton, DLG_TOOL, WT_BUTTON);
        }
        style->setWidgetStyle(clearButton, DLG_TOOL, WT_BUTTON);
    }
    const QSize size = scriptMode() ? QSize(500, 580) : QSize(500, 380);
    resize(size);
    QWidget* frame = window();
    // Without a frame the dialog only takes its own size; title, fixed size and centring belong to
    // the frame.
    if (frame == this) {
        return;
    }
    frame->setWindowTitle(title);
    frame->setStyleSheet(QStringLiteral("color: black"));
    frame->setFixedSize(size);
    dialogframe::centre(frame, size, dialogframe::ScreenArea::Whole);
}

void CScriptDlg::layOut() {
    const int w = width();
    const int h = height();
    hintLabel->setGeometry(10, 5, 480, 20);
    if (scriptMode()) {
        scriptEdit->setGeometry(10, 25, w - 20, 200);
        scriptEdit->setStyleSheet(QStringLiteral("color: black"));
        runButton->setGeometry(10, 250, 50, 25);
        // The console starts right of the Run button and ends level with the editor: at width 500
        // it spans 70 to 490, as the editor ends at 10 + 480.
        console->setGeometry(70, 250, w - 80, 90);
        consoleLabel->move(240, 230);
        clearButton->setGeometry(10, 285, 50, 25);
        fieldsLabel->setGeometry(10, 340, 200, 20);
        fieldsList->setGeometry(10, 360, 230, 150);
        functionsLabel->setGeometry(260, 340, 200, 20);
        functionsList->setGeometry(260, 360, 230, 150);
    } else {
        scriptEdit->setGeometry(10, 25, w - 20, 80);
        clearButton->setGeometry(10, 110, 100, 25);
        fieldsLabel->setGeometry(10, 145, 200, 20);
        fieldsList->setGeometry(10, 165, 230, 150);
        functionsLabel->setGeometry(260, 145, 200, 20);
        functionsList->setGeometry(260, 165, 230, 150);
    }
    // The buttons, created 80 wide, stand evenly about the middle. At width 500 Cancel covers 160
    // to 240 and Ok 260 to 340.
    okButton->move(w / 2 + 10, h - 30);
    cancelButton->move(w / 2 - 90, h - 30);
}

void CScriptDlg::OnItemDoubleClicked(QListWidgetItem* row) {
    if (!row || row->text().isEmpty()) {
        return;
    }
    // Inserts the variable name and not the caption, at the cursor; selected text is replaced.
    scriptEdit->insertPlainText(row->data(kRole).toString());
}

void CScriptDlg::OnOpsDoubleClicked(QListWidgetItem* row) {
    if (row) {
        // The row's text goes in as it stands, so "Math.max(,)" leaves the cursor behind the
        // closing bracket and the arguments still to be typed.
        scriptEdit->insertPlainText(row->text());
    }
}

void CScriptDlg::OnClear() {
    scriptEdit->setPlainText(QString());
}

// Runs the text as it is in the editor, saved or not. The bridge lives for this call only, so
// variables defined by one Run are gone at the next. The call returns when the script ends or the
// time limit stops it.
void CScriptDlg::slotRunScript() {
    CInterfaceScriptDB bridge(database);
    bridge.setTimeLimit(CInterfaceScriptDB::timeLimitSetting(settings));
    bool error = false;
    QString text;
    const double output = bridge.runScript(scriptEdit->toPlainText(), error, &text);
    // An error message or a text the script ended with takes precedence over the output number.
    // Numbers show up to 11 significant digits: 2/3 appears as 0.66666666667.
    const QString shown = text.isEmpty() ? QString::number(output, 'g', 11) : text;
    console->appendPlainText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                             QStringLiteral(" -> out value: ") + shown);
}

void CScriptDlg::closeFrame() {
    QWidget* frame = window();
    // A dialog without a frame stays open; Ok then only stores the text.
    if (frame != this) {
        frame->close();
    }
}

void CScriptDlg::OnOk() {
    // The text is stored before the frame closes. Cancel skips this step, which is all that sets
    // the two apart.
    if (item) {
        item->script = scriptEdit->toPlainText();
    }
    closeFrame();
}

void CScriptDlg::OnExit() {
    closeFrame();
}

void CScriptDlg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    // Needs no style object, so it also runs when there are no settings.
    CAppStyle::setTitleStyle(painter, DLG_EDITOR);
}

// Starts moving the window from any point of the dialog that no child widget covers. Grabbing the
// mouse keeps the moves coming when the pointer leaves the dialog, and the release handler must
// undo it.
void CScriptDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->localPos().toPoint();
    pressX = at.x();
    pressY = at.y();
    dragging = true;
    grabMouse();
}

void CScriptDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->localPos().toPoint();
    // Positions are relative to the dialog, which moves with its frame, so the press point stays
    // valid and is not updated. Pressed at x 100 and now at 104, the frame moves 4 to the right
    // and the pointer is at 100 again; an event without an offset moves nothing.
    if (dragging && (at.x() != pressX || at.y() != pressY)) {
        QWidget* frame = window();
        frame->move(frame->pos() + QPoint(at.x() - pressX, at.y() - pressY));
    }
}

void CScriptDlg::mouseReleaseEvent(QMouseEvent* event) {
    Q_UNUSED(event)
    dragging = false;
    // Ends the grab from the press; without this the dialog would go on receiving the mouse events
    // meant for other widgets.
    releaseMouse();
}

void CScriptDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
