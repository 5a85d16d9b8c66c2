/*
 * Turns rows of a filter list and a condition tree into edits of the filters held in the open
 * database. Choosing a filter row rebuilds the tree; choosing a tree row loads its condition into
 * the controls below, and Add or Apply turns those controls back into a condition. Position links
 * the widgets to the data: filter rows are offset by two, and each tree item carries its
 * condition's index. After a change to the data the affected widget is therefore rebuilt rather
 * than patched, which also refreshes the buttons' enabled state. Questions and name prompts go
 * through CInfoDlgWin, where only the result 0 lets the change go ahead.
 */
#include "dialogs/CDataFilterDlg.h"

#include "dialogs/DialogFrame.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "settings/ProgramText.h"

namespace {

// The field types a condition can compare: all but Image List, Icon and 12.
bool comparable(int type) {
    // Types 5 and 12 are refused like the two image types, and the default branch also refuses
    // numbers outside 0 to 16, so a field of an unknown type is not offered.
    switch (type) {
    case CDataFile::etImageList:
    case CDataFile::etIcon:
    case 5:
    case 12:
        return false;
    default:
        return type >= 0 && type <= 16;
    }
}

} // namespace

// Row numbers follow the order in which the constructor fills comparisonBox. Code 4 gives row 3,
// "Not Contains", and code 10 gives row 9, "Ends with"; code 1 and anything out of range fall back
// to row 0, "Equal".
int CDataFilterDlg::opToID(int code) {
    return code >= 2 && code <= 10 ? code - 1 : 0;
}

// Reverses opToID: row 9 gives 10 again. An index of -1, which a combo box reports when nothing is
// chosen, gives 1, the same code as row 0.
int CDataFilterDlg::idToOp(int index) {
    return index >= 1 && index <= 9 ? index + 1 : 1;
}

// Same scheme for the four logical words: code 3 gives row 2, "AND". The order of the items in
// logicalBox must stay in step with these codes.
int CDataFilterDlg::flopToID(int code) {
    return code >= 2 && code <= 4 ? code - 1 : 0;
}

int CDataFilterDlg::idToFlop(int index) {
    return index >= 1 && index <= 3 ? index + 1 : 1;
}

// The boxes are filled before anything is listed, because elementText takes its words from their
// items. The signals are connected before updateList, so that its choice of row 0 already passes
// through OnFilterItemChanged.
CDataFilterDlg::CDataFilterDlg(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings), df(file) {
    tree = new AweasomeTreeWidget(settings, QStringLiteral("CDataFilterDlg"), this);
    tree->setGeometry(10, 10, 550, 460);
    tree->setHeaderHidden(true);
    filterList = new AweasomeListWidget(settings, QStringLiteral("CDataFilterDlg"), this);
    filterList->setGeometry(590, 10, 200, 460);
    filterList->setMovement(QListView::Static);
    filterList->setFlow(QListView::TopToBottom);
    filterList->setViewMode(QListView::ListMode);
    filterList->setSelectionMode(QAbstractItemView::SingleSelection);

    newButton = makeButton("New", QRect(590, 475, 65, 22), &CDataFilterDlg::OnNew);
    deleteFilterButton = makeButton("Delete", QRect(658, 475, 65, 22), &CDataFilterDlg::OnDelete);
    renameButton = makeButton("Rename", QRect(726, 475, 65, 22), &CDataFilterDlg::OnRenameFolter);
    deleteElemButton = makeButton("Delete", QRect(10, 475, 100, 22), &CDataFilterDlg::OnDelElem);
    applyButton = makeButton("Apply", QRect(690, 510, 100, 22), &CDataFilterDlg::OnUpdateElem);
    addButton = makeButton("Add", QRect(690, 540, 100, 22), &CDataFilterDlg::OnAddElem);
    doneButton = makeButton("Done", QRect(0, 0, 80, 22), &CDataFilterDlg::OnExit);

    logicalBox = makeBox({t("OR"), t("OR NOT"), t("AND"), t("AND NOT")}, QRect(10, 510, 100, 22));
    fieldBox = makeBox({}, QRect(120, 510, 150, 22));
    comparisonBox = makeBox({t("Equal"), t("Not Equal"), t("Contains"), t("Not Contains"), ">", ">=", "<", "<=",
                             t("Starts with"), t("Ends with")},
                            QRect(280, 510, 150, 22));
    valueEdit = new QLineEdit(this);
    valueEdit->setGeometry(440, 510, 240, 22);
    caseBox = new AweasomeCheckBox(t("Case Sensitive"), this);
    caseBox->setGeometry(440, 535, 150, 22);
    fillFields();
    comparisonBox->setCurrentIndex(2); // "Contains"

    connect(filterList, &QListWidget::itemSelectionChanged, this, &CDataFilterDlg::OnFilterItemChanged);
    connect(tree, &QTreeWidget::currentItemChanged, this, &CDataFilterDlg::OnItemChanged);
    initStyle();
    // Centres the button once initStyle has given the dialog its size: at 800 by 600 it lands at x
    // 360, y 570.
    doneButton->move((width() - doneButton->width()) / 2, height() - 30);
    updateList();
}

// The slots take no argument, so connect drops the checked flag that clicked carries.
QPushButton* CDataFilterDlg::makeButton(const char* text, QRect place, void (CDataFilterDlg::*slot)()) {
    auto* button = new QPushButton(t(text), this);
    button->setGeometry(place);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

AweasomeComboBox* CDataFilterDlg::makeBox(const QStringList& items, QRect place) {
    auto* box = new AweasomeComboBox(false, QStringLiteral("CDataFilterDlg"), settings, this);
    box->addItems(items);
    box->setGeometry(place);
    return box;
}

// The box row and the field index differ as soon as one field is left out, so the index is stored
// as item data. With an image list as field 1 and a text as field 2, the text sits in row 1 with
// data 2.
void CDataFilterDlg::fillFields() {
    if (!df) {
        return;
    }
    for (int i = 0; i < df->doc.docHeader.size(); ++i) {
        const CDataFile::sdtype& def = df->doc.docHeader.at(i);
        if (comparable(def.type)) {
            fieldBox->addItem(def.caption, i);
        }
    }
}

void CDataFilterDlg::initStyle() {
    DialogFrame::style(settings, this, DLG_EDITOR, WT_DIALOG);
    DialogFrame::style(settings, doneButton, DLG_EDITOR, WT_OK_BUTTON);
    for (QPushButton* button :
         {newButton, deleteFilterButton, renameButton, deleteElemButton, applyButton, addButton}) {
        DialogFrame::style(settings, button, DLG_EDITOR, WT_BUTTON);
    }
    DialogFrame::style(settings, tree, DLG_EDITOR, WT_ITEM_LIST);
    DialogFrame::style(settings, filterList, DLG_EDITOR, WT_ITEM_LIST);
    DialogFrame::style(settings, valueEdit, DLG_EDITOR, WT_EDIT);
    DialogFrame::style(settings, caseBox, DLG_EDITOR, WT_CHECK_BOX);
    const struct {
        AweasomeComboBox* box;
        int option;
    } boxes[] = {{logicalBox, 3}, {fieldBox, 6}, {comparisonBox, 6}};
    for (const auto& entry : boxes) {
        DialogFrame::style(settings, entry.box, DLG_EDITOR, WT_COMBO);
        entry.box->setEnablePopupFix(true);
        entry.box->setPopupFixOption(entry.option);
        entry.box->updateStyle();
    }
    DialogFrame::place(this, t("Filter Editor"), QSize(dialogWidth, dialogHeight));
}

// Ends on "None" whatever was chosen before; a caller that wants another row must set it
// afterwards, as OnRenameFolter does.
void CDataFilterDlg::updateList() {
    filterList->clear();
    filterList->addItem(t("None"));
    filterList->addItem(t("Search"));
    if (df) {
        for (const CDataFile::sFilter& filter : qAsConst(df->doc.filters)) {
            filterList->addItem(filter.name);
        }
    }
    filterList->setCurrentRow(0);
    updateState();
}

CDataFile::sFilter* CDataFilterDlg::currentFilter() {
    const int row = filterList->currentRow();
    // Two fixed rows come before the named filters, so row 2 is filter 0. The result points into
    // the database's own list, so edits through it take effect at once, but adding or removing a
    // filter can leave it dangling.
    if (!df || row < 2 || row - 2 >= df->doc.filters.size()) {
        return nullptr;
    }
    return &df->doc.filters[row - 2];
}

// Finds the condition by the index stored in the tree item. The range check matters while the tree
// and the chosen filter are out of step, as between a change of filter row and the rebuild of the
// tree.
CDataFile::sFormulaElement* CDataFilterDlg::currentElement() {
    CDataFile::sFilter* filter = currentFilter();
    QTreeWidgetItem* item = tree->currentItem();
    if (!filter || !item) {
        return nullptr;
    }
    const int i = item->data(0, dataRole).toInt();
    return i >= 0 && i < filter->elements.size() ? &filter->elements[i] : nullptr;
}

// The first condition has nothing before it to join to, so its logical word is left out although
// it is stored. A later one with flop 3 and op 3 on a field "Title" reads AND "Title" Contains
// "abc". A field index outside the header shows as an empty caption.
QString CDataFilterDlg::elementText(const CDataFile::sFormulaElement& element, bool first) const {
    QString text;
    if (!first) {
        text += logicalBox->itemText(flopToID(element.flop)) + QLatin1Char(' ');
    }
    const bool known = df && element.fieldIndex >= 0 && element.fieldIndex < df->doc.docHeader.size();
    const QString caption = known ? df->doc.docHeader.at(element.fieldIndex).caption : QString();
    text += QLatin1Char('"') + caption + QStringLiteral("\" ");
    text += comparisonBox->itemText(opToID(element.op)) + QLatin1Char(' ');
    text += QLatin1Char('"') + element.value + QLatin1Char('"');
    return text;
}

// Rebuilds every row, because an insertion or removal shifts the indexes stored in the rows behind
// it. The tree loses its current row, so Apply and the condition's Delete stay off until one is
// chosen again.
void CDataFilterDlg::updateTree() {
    tree->clear();
    const CDataFile::sFilter* filter = currentFilter();
    if (filter) {
        for (int i = 0; i < filter->elements.size(); ++i) {
            auto* item = new QTreeWidgetItem(QStringList{elementText(filter->elements.at(i), i == 0)});
            item->setData(0, dataRole, i);
            tree->addTopLevelItem(item);
        }
    }
    updateState();
}

void CDataFilterDlg::updateState() {
    const bool named = currentFilter() != nullptr;
    const bool row = named && tree->currentItem() != nullptr;
    deleteFilterButton->setEnabled(named);
    renameButton->setEnabled(named);
    addButton->setEnabled(named);
    applyButton->setEnabled(row);
    deleteElemButton->setEnabled(row);
}

void CDataFilterDlg::OnFilterItemChanged() {
    updateTree();
}

// Works from the tree's current row instead of the signal's arguments. With no current condition
// the controls keep their values, so they can serve as the start of the next one.
void CDataFilterDlg::OnItemChanged(QTreeWidgetItem*, QTreeWidgetItem*) {
    if (const CDataFile::sFormulaElement* element = currentElement()) {
        const int field = fieldBox->findData(element->fieldIndex);
        if (field >= 0) {
            fieldBox->setCurrentIndex(field);
        }
        comparisonBox->setCurrentIndex(opToID(element->op));
        logicalBox->setCurrentIndex(flopToID(element->flop));
        valueEdit->setText(element->value);
        caseBox->setChecked(element->caseSensitive);
    }
    updateState();
}

// The field comes from the item data, not the row, since fillFields may have skipped fields; an
// empty box gives field 0.
CDataFile::sFormulaElement CDataFilterDlg::elementFromControls() const {
    CDataFile::sFormulaElement element;
    element.fieldIndex = fieldBox->currentIndex() >= 0 ? fieldBox->currentData().toInt() : 0;
    element.op = CDataFile::FILTERS_OP(idToOp(comparisonBox->currentIndex()));
    element.flop = idToFlop(logicalBox->currentIndex());
    element.value = valueEdit->text();
    element.caseSensitive = caseBox->isChecked();
    const QMap<QString, QString> properties = df ? df->doc.docProperties : QMap<QString, QString>();
    // A missing property reads as an empty string, so both must be present and non-empty before
    // setFilterPlainValue is used. Otherwise valueNoModified is just the typed text.
    if (!properties.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
        !properties.value(QStringLiteral("searchedString")).isEmpty()) {
        CDataFile::setFilterPlainValue(element, element.value);
    } else {
        element.valueNoModified = element.value;
    }
    return element;
}

void CDataFilterDlg::OnAddElem() {
    CDataFile::sFilter* filter = currentFilter();
    if (!filter) {
        return;
    }
    const CDataFile::sFormulaElement element = elementFromControls();
    QTreeWidgetItem* item = tree->currentItem();
    // Inserts right behind the chosen condition, or at the end when none is chosen: with three
    // conditions and the first one current, the new one gets index 1. The bound keeps a stale
    // index inside the list.
    const int at = item ? item->data(0, dataRole).toInt() + 1 : filter->elements.size();
    filter->elements.insert(qBound(0, at, filter->elements.size()), element);
    updateTree();
}

// Overwrites the condition in place, so its position in the filter stays the same. The target
// pointer must not be used after a change to the element list; here nothing is inserted or removed
// before the last assignment.
void CDataFilterDlg::OnUpdateElem() {
    CDataFile::sFormulaElement* target = currentElement();
    if (!target) {
        return;
    }
    const CDataFile::sFormulaElement element = elementFromControls();
    target->fieldIndex = element.fieldIndex;
    target->op = element.op;
    target->flop = element.flop;
    target->caseSensitive = element.caseSensitive;
    target->value = element.value;
    target->valueNoModified = element.valueNoModified;
    updateTree();
}

void CDataFilterDlg::OnDelElem() {
    CDataFile::sFilter* filter = currentFilter();
    // A non-null element implies both a filter and a current tree item, which is why neither is
    // tested again below.
    if (!currentElement()) {
        return;
    }
    const int i = tree->currentItem()->data(0, dataRole).toInt();
    if (CInfoDlgWin::showAskMessageBox(t("Question"), t("Do you want to delete selected Equation?"), settings, this) !=
        0) {
        return;
    }
    filter->elements.remove(i);
    updateTree();
}

// A cancelled prompt or an empty name adds nothing. The new filter goes to the end without
// conditions, and the list returns to "None", so it must be chosen before conditions can be added.
void CDataFilterDlg::OnNew() {
    if (!df) {
        return;
    }
    QString name;
    if (CInfoDlgWin::showReqFilterNameDlg(settings, name, this) != 0 || name.isEmpty()) {
        return;
    }
    CDataFile::sFilter filter;
    filter.name = name;
    df->doc.filters.append(filter);
    updateList();
}

void CDataFilterDlg::OnRenameFolter() {
    CDataFile::sFilter* filter = currentFilter();
    if (!filter) {
        return;
    }
    const int row = filterList->currentRow();
    // The prompt works on a copy, so cancelling leaves the stored name alone. The row is
    // remembered because updateList jumps back to row 0; renaming does not move the filter, so the
    // same row still fits.
    QString name = filter->name;
    if (CInfoDlgWin::showEnterNameDlg(settings, name, this) != 0 || name.isEmpty()) {
        return;
    }
    filter->name = name;
    updateList();
    filterList->setCurrentRow(row);
}

void CDataFilterDlg::OnDelete() {
    if (!currentFilter()) {
        return;
    }
    // The index is taken while the row still exists, since clearing the list drops it: row 3 means
    // filter 1. The list is emptied before the removal so that no row refers to a filter that is
    // gone.
    const int i = filterList->currentRow() - 2;
    if (CInfoDlgWin::showAskMessageBox(t("Question"), t("Do you want to delete selected Filter?"), settings, this) !=
        0) {
        return;
    }
    filterList->clear();
    df->doc.filters.remove(i);
    updateList();
}

// The dialog normally sits inside a frame window, so closing only itself would leave an empty
// frame. Nothing needs saving here, as each edit has already reached the database.
void CDataFilterDlg::OnExit() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    } else {
        close();
    }
}

void CDataFilterDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

// Only the Done button follows the size; the other controls keep the places set in the
// constructor.
void CDataFilterDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    doneButton->move((width() - doneButton->width()) / 2, height() - 30);
}
