/*
 * Builds the category manager's widgets and fills its list with the values of the field chosen in
 * the combo. Each combo entry carries an index into the document header; a change of entry passes
 * it to setCategories, which clears the list and refills it with one row per value, in value
 * order, so a row number is also a value position. That match matters because deletion takes row
 * numbers as the ids to remove. Above kSerialLimit records the listing goes to
 * setCategoriesParallel instead. The boxes are reached through three replaceable functions, and
 * the buttons follow whether a row is current.
 */
#include "structure/CCatManagerDlg.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/DialogFrame.h"
#include "widgets/InertText.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

// The text goes through t() for translation, and the parent owns the button, so it is not deleted
// by hand.
QPushButton* managerPlainButton(const char* text, QWidget* parent) {
    auto* button = new QPushButton(t(text), parent);
    // Return must not press a button: the dialog ends only through a click.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// The file must not be null and must outlive the dialog, which keeps the bare pointer. Controls
// come first, since the filling, styling and placing below all use their pointers.
CCatManagerDlg::CCatManagerDlg(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_pSettings(settings), m_pDataFile(file) {
    // These defaults read m_pSettings when a box opens, not now. The commands call just the
    // members, so a setter can swap a box without touching them.
    m_messageFunction = [this](const QString& title, const QString& text) {
        CInfoDlgWin::showInfoMessageBox(title, text, m_pSettings, this);
    };
    m_askFunction = [this](const QString& title, const QString& text) {
        return CInfoDlgWin::showAskMessageBox(title, text, m_pSettings, this);
    };
    m_nameFunction = [this](QString& name) { return CInfoDlgWin::showEnterNameDlg(m_pSettings, name, this); };
    resize(kWidth, kHeight);
    createControls();
    const QVector<CDataFile::sdtype>& fields = m_pDataFile->doc.docHeader;
    // The combo skips other field types, so its entry number is not the field number. With fields
    // Text, Tags, Number, Tags the two entries carry 1 and 3 as item data.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).type == CDataFile::etTags) {
            m_pFieldCombo->addItem(fields.at(i).caption, i);
        }
    }
    // Connected after filling, so the first entry is listed exactly once.
    connect(m_pFieldCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CCatManagerDlg::OnCurrentIndexChanged);
    // A combo normally makes its first added item current by itself, so setCurrentIndex(0) may
    // change nothing and emit nothing; the direct call does the first listing. Without a Tags
    // field the list stays empty.
    if (m_pFieldCombo->count() > 0) {
        m_pFieldCombo->setCurrentIndex(0);
        OnCurrentIndexChanged(0);
    }
    initStyle();
    placeControls();
    // No row is current yet, so this starts with Del, Rename, Up and Down disabled.
    slotUpdateButtons();
}

CCatManagerDlg::~CCatManagerDlg() = default;

void CCatManagerDlg::createControls() {
    m_pOkButton = managerPlainButton("Ok", this);
    connect(m_pOkButton, &QPushButton::clicked, this, &CCatManagerDlg::OnOk);
    m_pCancelButton = managerPlainButton("Cancel", this);
    // The button exists and is styled but stays hidden, and placeControls gives it no position.
    m_pCancelButton->hide();
    connect(m_pCancelButton, &QPushButton::clicked, this, &CCatManagerDlg::OnCancel);
    m_pFieldCombo = new AweasomeComboBox(false, QStringLiteral("CCatManagerDlg"), m_pSettings, this);
    m_pNameEdit = new QLineEdit(this);

    // Each entry points to the member that receives the new button. A null slot marks a command
    // that is connected separately after the loop.
    const struct {
        QPushButton** button;
        const char* text;
        void (CCatManagerDlg::*slot)();
    } commands[] = {
        {&m_pAddButton, "Add", &CCatManagerDlg::OnAddCat},
        {&m_pDelButton, "Del", &CCatManagerDlg::OnDelCat},
        {&m_pUpButton, "Up", nullptr},
        {&m_pDownButton, "Down", &CCatManagerDlg::OnDownSelCat},
        {&m_pRenameButton, "Rename Selected", &CCatManagerDlg::OnReplaceSelCat},
        {&m_pAZButton, "A-Z", nullptr},
        {&m_pZAButton, "Z-A", &CCatManagerDlg::OnZASelCat},
    };
    for (const auto& command : commands) {
        *command.button = managerPlainButton(command.text, this);
        if (command.slot) {
            connect(*command.button, &QPushButton::clicked, this, command.slot);
        }
    }
    // Up and A-Z take their direction flag as false, not the click's checked state.
    connect(m_pUpButton, &QPushButton::clicked, this, [this] { OnUpSelCat(false); });
    connect(m_pAZButton, &QPushButton::clicked, this, [this] { OnAZSelCat(false); });

    m_pList = new AweasomeListWidget(m_pSettings, QStringLiteral("CCatManagerDlg"), this);
    InertText::plainItemToolTips(m_pList); // the tool tips are the values
    m_pList->setViewMode(QListView::ListMode);
    m_pList->setFlow(QListView::TopToBottom);
    // Rows must stay in value order: a drag would move a row without moving its value, and Del
    // would then remove the wrong positions.
    m_pList->setDragEnabled(false);
    m_pList->setDragDropMode(QAbstractItemView::NoDragDrop);
    // One row at a time is current for Rename and the moves; several values are picked for Del
    // through the check boxes.
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // This reacts to clicks on a row. A row made current by code does not come through here, so
    // moveCat calls slotUpdateButtons itself.
    connect(m_pList, &QListWidget::itemClicked, this, &CCatManagerDlg::slotUpdateButtons);
}

void CCatManagerDlg::placeControls() {
    m_pFieldCombo->setGeometry(10, 10, 230, 22);
    m_pList->setGeometry(10, 40, 230, 315);
    m_pNameEdit->setGeometry(10, 360, 230, 22);
    m_pAddButton->setGeometry(10, 390, 110, 20);
    m_pDelButton->setGeometry(130, 390, 110, 20);
    m_pUpButton->setGeometry(10, 420, 50, 20);
    m_pDownButton->setGeometry(65, 420, 50, 20);
    m_pRenameButton->setGeometry(120, 420, 120, 20);
    m_pAZButton->setGeometry(10, 450, 50, 20);
    m_pZAButton->setGeometry(65, 450, 50, 20);
    // Centred at the bottom: 250 / 2 - 40 puts the left edge at 85 and the right at 165, with the
    // top at 480.
    m_pOkButton->setGeometry(kWidth / 2 - 40, kHeight - 30, 80, 20);
}

// Needs the controls to exist. Without settings or a style the theming is skipped, but the combo
// refresh and the frame setup still run.
void CCatManagerDlg::initStyle() {
    if (m_pSettings && m_pSettings->style) {
        const CAppStyle& style = *m_pSettings->style;
        style.setWidgetStyle(this, DLG_PROMPT, WT_DIALOG);
        for (QPushButton* b : {m_pOkButton, m_pCancelButton, m_pAddButton, m_pDelButton, m_pRenameButton, m_pUpButton,
                               m_pDownButton, m_pAZButton, m_pZAButton}) {
            style.setWidgetStyle(b, DLG_PROMPT, WT_BUTTON);
        }
        style.setWidgetStyle(m_pFieldCombo, DLG_PROMPT, WT_COMBO);
        style.setWidgetStyle(m_pNameEdit, DLG_PROMPT, WT_EDIT);
        style.setWidgetStyle(m_pList, DLG_PROMPT, WT_LIST_VIEW);
    }
    m_pFieldCombo->updateStyle();
    // Title, size and flags belong to the surrounding window, so there is nothing more to do
    // without a parent.
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    frame->setWindowTitle(t("Category Manager"));
    frame->resize(kWidth, kHeight);
    frame->setFixedSize(kWidth, kHeight);
    // CustomizeWindowHint drops the default title bar buttons, leaving the title and the close
    // button named here. Qt hides a visible window when its flags change, so a frame already on
    // screen must be shown again after this.
    frame->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Without an opener the frame is centred on the desktop; with one Qt places it.
    if (!frame->parentWidget()) {
        dialogframe::centre(frame, QSize(kWidth, kHeight));
    }
}

void CCatManagerDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_PROMPT, false);
    }
}

void CCatManagerDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ASProcessResizeEvent(this, event);
}

// The index in the combo was stored when the dialog was built, so it is checked against the
// present header on each call. Commands take -1 as the sign to stop.
int CCatManagerDlg::tagsField() const {
    if (m_pFieldCombo->currentIndex() < 0) {
        return -1;
    }
    bool ok = false;
    const int index = m_pFieldCombo->currentData().toInt(&ok);
    const QVector<CDataFile::sdtype>& fields = m_pDataFile->doc.docHeader;
    if (!ok || index < 0 || index >= fields.size() || fields.at(index).type != CDataFile::etTags) {
        return -1;
    }
    return index;
}

QString CCatManagerDlg::fieldId(int fieldIndex) const {
    return m_pDataFile->doc.getFieldName(fieldIndex);
}

// The limit itself is still serial: 4000 records run on the calling thread, 4001 on workers. The
// template and working records are not counted.
bool CCatManagerDlg::isParallel() const {
    return m_pDataFile->doc.records.size() > kSerialLimit;
}

// The listing follows from the combo's change signal, so choosing the entry that is already
// current does not refill the list.
void CCatManagerDlg::setCurrentCat(int fieldIndex) {
    const int entry = m_pFieldCombo->findData(fieldIndex);
    if (entry >= 0) {
        m_pFieldCombo->setCurrentIndex(entry);
    }
}

// An entry without a number, such as index -1 of an emptied combo, is passed on as field -1, which
// the serial path answers with an empty list.
void CCatManagerDlg::OnCurrentIndexChanged(int index) {
    bool ok = false;
    const int fieldIndex = m_pFieldCombo->itemData(index).toInt(&ok);
    setCategories(ok ? fieldIndex : -1);
}

// Slot 0 of the result stands for value `first`, so for the range 10 to 20 id 12 is counted in
// slot 2. Ids outside the range are skipped.
QVector<int> CCatManagerDlg::countValues(int fieldIndex, int first, int last) const {
    QVector<int> counts(qMax(0, last - first), 0);
    if (counts.isEmpty()) {
        return counts;
    }
    // One pass over the records; `seen` makes a record count once per value
    // however often the value occurs in it.
    QVector<int> seen(counts.size(), -1);
    const QString id = fieldId(fieldIndex);
    const QVector<CDataFile::slinedata*>& records = m_pDataFile->doc.records;
    for (int r = 0; r < records.size(); ++r) {
        const QList<int> ids = records.at(r)->getListIntValue(fieldIndex, CDataFile::etTags, id);
        for (int p : ids) {
            const int slot = p - first;
            // `seen` holds the last record counted for a slot. If record 5 carries 1, 1, 2, the
            // second 1 finds 5 already there, so values 1 and 2 each gain one.
            if (slot >= 0 && slot < counts.size() && seen.at(slot) != r) {
                seen[slot] = r;
                ++counts[slot];
            }
        }
    }
    return counts;
}

void CCatManagerDlg::appendRows(const QStringList& values, const QVector<int>& counts) {
    for (int p = 0; p < values.size(); ++p) {
        // The row shows the count as well, as in "Name(3)". Positions beyond the end of `counts`
        // show 0.
        auto* item = new QListWidgetItem(values.at(p) + QLatin1Char('(') + QString::number(counts.value(p)) +
                                         QLatin1Char(')'));
        // The bare value is kept here because the visible text includes the count; currentBareText
        // reads it back for the commands.
        item->setData(Qt::ToolTipRole, values.at(p));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Qt draws a check box only once a check state is set; the flag alone is not enough.
        item->setCheckState(Qt::Unchecked);
        m_pList->addItem(item);
    }
}

void CCatManagerDlg::setCategories(int fieldIndex) {
    if (isParallel()) {
        setCategoriesParallel(fieldIndex);
        return;
    }
    // Cleared before the field is checked, so an unsuitable index leaves an empty list. Clearing
    // also drops the current row and the check marks, which callers must restore if they need
    // them.
    m_pList->clear();
    const QVector<CDataFile::sdtype>& fields = m_pDataFile->doc.docHeader;
    if (fieldIndex < 0 || fieldIndex >= fields.size() || fields.at(fieldIndex).type != CDataFile::etTags) {
        return;
    }
    const QStringList& values = fields.at(fieldIndex).values;
    appendRows(values, countValues(fieldIndex, 0, values.size()));
}

QString CCatManagerDlg::currentBareText() const {
    const QListWidgetItem* item = m_pList->currentItem();
    return item ? item->data(Qt::ToolTipRole).toString() : QString();
}

// With no current row the name box keeps its text. Add, A-Z and Z-A are left enabled because they
// need no row.
void CCatManagerDlg::slotUpdateButtons() {
    const bool current = m_pList->currentItem() != nullptr;
    if (current) {
        m_pNameEdit->setText(currentBareText());
    }
    for (QPushButton* b : {m_pDelButton, m_pRenameButton, m_pUpButton, m_pDownButton}) {
        b->setEnabled(current);
    }
}

void CCatManagerDlg::addWorkingRecord(CDataFile::slinedata* record) {
    // A record listed twice would be rewritten twice: deleting position 1 turns id 5 into 4, and a
    // second pass would make it 3. The pointer is kept as it is, so the record must stay alive
    // while commands can run.
    if (!record || record == m_pDataFile->doc.defaultLine || m_pDataFile->doc.records.contains(record) ||
        m_workingRecords.contains(record)) {
        return;
    }
    m_workingRecords.append(record);
}

QList<CDataFile::slinedata*> CCatManagerDlg::extraRecords() const {
    QList<CDataFile::slinedata*> out;
    if (m_pDataFile->doc.defaultLine) {
        out.append(m_pDataFile->doc.defaultLine);
    }
    return out + m_workingRecords;
}

void CCatManagerDlg::closeFrame() {
    // Closes the surrounding window rather than this widget; without a parent nothing happens.
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CCatManagerDlg::OnOk() {
    closeFrame();
}

// Same as OnOk: the commands have already changed the document, so there is nothing to discard.
void CCatManagerDlg::OnCancel() {
    closeFrame();
}
