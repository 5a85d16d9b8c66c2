// The template editor's field and page commands. They change the working
// field and page lists and the canvas only; the database changes on Ok.

#include "structure/CTmplEditor.h"

#include "entry/FieldGrid.h"
#include "settings/StaticTranslate.h"
#include "structure/CTEFieldDlg.h"
#include "structure/CTEFieldDlgWin.h"
#include "structure/CTEPageDlg.h"
#include "structure/CTEPageDlgWin.h"
#include "structure/CTEPageItem.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/InertText.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include "settings/ProgramText.h"

namespace {

// Has the value of Qt::UserRole. What a field row stores under it is used as an index into
// m_fields. kMouseIndexRole in the mouse code reads the same list and must keep the same value.
constexpr int kCommandIndexRole = 256;
constexpr int kMaxPages = 10;
constexpr int kMaxFieldRows = 1000;
constexpr int kPageTitleLength = 32;

// Fields that stay on their page whatever the selection says.
bool staysOnPage(const QString& id) {
    return id == QLatin1String("images") || id == QLatin1String("title") || id == QLatin1String("authors");
}

// Takes `page` counted from 1, as the fields store it, not the page box's index from 0. A field
// gives two rectangles, caption then editor, unpacked from its stored places, so free room can be
// sought on a page that is not on the canvas.
QVector<QRect> fieldRects(const QVector<CDataFile::sdtype>& fields, int page) {
    QVector<QRect> rects;
    for (const CDataFile::sdtype& def : fields) {
        if (def.page == page && def.type != CDataFile::etIcon) {
            rects.append(QRect(FieldGrid::unpackPoint(def.captionPos), FieldGrid::unpackSize(def.captionSize)));
            rects.append(QRect(FieldGrid::unpackPoint(def.editPos), FieldGrid::unpackSize(def.editSize)));
        }
    }
    return rects;
}

} // namespace

// Returns what m_askFunction returns; callers go on only when that is 0.
int CTmplEditor::ask(const QString& question) {
    return m_askFunction(t("Question"), t("Are You sure?") + QStringLiteral("\r\n") + question);
}

// Gives -1 when the list has no current row. The stored number is not checked against m_fields
// here, so callers test the range before they use it.
int CTmplEditor::currentFieldIndex() const {
    const QListWidgetItem* item = m_pFieldList->currentItem();
    return item ? item->data(kCommandIndexRole).toInt() : -1;
}

// A field's caption and editor are separate canvas items with one id, so an id is taken once even
// when both are selected. Callers keep ids rather than item numbers because ids still hold after
// the canvas items are rebuilt.
QStringList CTmplEditor::selectedIds() const {
    QStringList ids;
    for (int i : getSelected()) {
        const QString id = m_items.at(i)->fieldId();
        if (!ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

// Brings canvas, buttons and field list in line with the working lists after a command. With
// `resetBuilt` the built-page mark falls to -1 before setPageData() runs; OnEditPage() passes
// false, as it changes no more than a page's name and icon.
void CTmplEditor::refresh(bool resetBuilt) {
    selItem(-1, false);
    if (resetBuilt) {
        m_nBuiltPage = -1;
    }
    const int page = m_pPageBox->currentIndex();
    if (page >= 0 && page < m_pages.size()) {
        setPageData(page);
    }
    updateStates();
    update();
    updateFields();
    updateFieldsSel();
}

void CTmplEditor::selectLastTwo() {
    if (m_items.size() < 2) {
        return;
    }
    selItem(m_items.size() - 1, true);
    // Set directly on the item, so that it joins the one chosen above and the pair is selected
    // together.
    m_items.at(m_items.size() - 2)->setSelected(true);
}

// The dialog edits its own copy in m_field. `def` is overwritten only when the result is 0, so a
// cancelled dialog leaves the caller's definition as it was. The dialog also holds a pointer to
// m_fields while it runs, and its members are filled before init() is called.
bool CTmplEditor::runFieldDialog(CDataFile::sdtype& def, const QList<int>& types, bool adding) {
    auto* frame = new CTEFieldDlgWin(m_pDataFile, m_pSettings, this);
    CTEFieldDlg* dlg = frame->m_pFieldDlg;
    dlg->m_offeredTypes = types;
    dlg->m_field = def;
    dlg->m_pTemplateFields = &m_fields;
    // Ids in use are handed over for new fields only. An edited field is itself in m_fields, so
    // its own id would count as taken.
    if (adding) {
        for (const CDataFile::sdtype& f : qAsConst(m_fields)) {
            dlg->m_usedIds.append(f.fieldId);
        }
    }
    dlg->init();
    if (adding) {
        dlg->m_pIdEdit->setEnabled(true);
        dlg->setFieldsData();
    }
    m_runDialog(frame);
    const bool ok = dlg->m_nResult == 0;
    // The result is copied out before the frame is deleted, because the dialog is reached through
    // that frame.
    if (ok) {
        def = dlg->m_field;
    }
    delete frame;
    return ok;
}

void CTmplEditor::OnAddField() {
    const int page = m_pPageBox->currentIndex();
    if (page < 0) {
        return;
    }
    CDataFile::sdtype def;
    def.type = CDataFile::etString;
    def.fieldId = QStringLiteral("custom");
    // The page box counts from 0 and fields count from 1: box index 2 is stored as page 3.
    def.page = page + 1;
    // Sizes are packed into one number: 16 + 2 * 256 = 528 has 16 in the low byte and 2 in the
    // next. The editor's 784 has 16 and 3. FieldGrid::unpackSize() takes them apart again.
    def.captionSize = 16 + 2 * 256;
    def.editSize = 16 + 3 * 256;
    // freeCell() answers with the caption's place first and the editor's second, both in the
    // packed form the field stores.
    const QPair<int, int> cell = freeCell(itemRects());
    def.captionPos = cell.first;
    def.editPos = cell.second;
    def.listPos = 0;
    def.spareInt1 = 1;
    def.colWidth = 80;
    def.inList = 1;
    def.prevParam = 100;
    def.prevSection = 1000000;
    QList<int> types = m_offeredTypes;
    if (runFieldDialog(def, types, true)) {
        // In the field catalogue this member holds an entry's list name; it is emptied before the
        // field joins the working list.
        def.spareText1.clear();
        m_fields.append(def);
    }
    refresh();
    selectLastTwo();
}

// Copies the list's current field, not the canvas selection. The copy goes through the dialog as a
// new field, with the ids in use passed along, and joins m_fields at the end only when accepted.
void CTmplEditor::OnCopyField() {
    const int index = currentFieldIndex();
    if (index < 0 || index >= m_fields.size()) {
        return;
    }
    CDataFile::sdtype copy = m_fields.at(index);
    // The copy keeps its page, so its free place is sought on that page,
    // shown on the canvas.
    if (copy.page >= 1 && copy.page <= m_pages.size()) {
        // Setting a combo box to the index it already has emits no change signal, so in that case
        // the page is set up by a direct call.
        if (m_pPageBox->currentIndex() != copy.page - 1) {
            m_pPageBox->setCurrentIndex(copy.page - 1);
        } else {
            setPageData(copy.page - 1);
        }
    }
    applyItems();
    const QPair<int, int> cell = freeCell(itemRects());
    copy.captionPos = cell.first;
    copy.editPos = cell.second;
    QList<int> types = m_offeredTypes;
    // The copy's own type has to be among the choices. `types` is a local list, so m_offeredTypes
    // keeps its content for the next command.
    if (copy.type == CDataFile::etImageList || copy.type == CDataFile::etAuthors) {
        types << CDataFile::etImageList << CDataFile::etAuthors;
    }
    if (runFieldDialog(copy, types, true)) {
        copy.spareText1.clear();
        m_fields.append(copy);
    }
    refresh();
    selectLastTwo();
}

void CTmplEditor::OnEditField() {
    const int index = currentFieldIndex();
    if (index < 0 || index >= m_fields.size()) {
        return;
    }
    // Has to come before the field is read: `def` later replaces the whole element, and a copy
    // taken earlier would put back the values from before this call.
    applyItems();
    CDataFile::sdtype def = m_fields.at(index);
    QList<int> types = m_offeredTypes;
    if (def.type == CDataFile::etAuthors) {
        types << CDataFile::etAuthors;
    }
    if (runFieldDialog(def, types, false)) {
        m_fields[index] = def;
    }
    refresh();
}

// Works on the canvas selection, while updateStates() enables the button by the list's current
// row. The ids are collected before the question is asked.
void CTmplEditor::OnDelField() {
    const QStringList ids = selectedIds();
    if (ask(t("Do You want to delete selected items?")) != 0) {
        return;
    }
    applyItems();
    for (const QString& id : ids) {
        if (m_protectedIds.contains(id)) {
            continue;
        }
        // Looked up afresh for each id, because a removal shifts the fields behind it: once index
        // 2 is gone, the field at 5 is at 4. A negative answer means the id is not in the list,
        // and nothing is removed.
        const int at = CDataFile::indexByFieldID(&m_fields, id);
        if (at >= 0) {
            m_fields.remove(at);
        }
    }
    refresh();
}

void CTmplEditor::OnApplyField() {}

void CTmplEditor::OnMoveSelectedTopage() {
    QAction* checked = nullptr;
    for (QAction* action : qAsConst(m_pageActions)) {
        if (action->isChecked()) {
            checked = action;
            break;
        }
    }
    if (!checked) {
        return;
    }
    const int target = checked->data().toInt();
    // Unchecked at once, so that the next call does not find this action ahead of the newly picked
    // one. setChecked() emits toggled() and not triggered(), so this slot is not entered again.
    checked->setChecked(false);
    // Ids are taken while the old page's items still exist. applyItems() then runs before any page
    // number changes, while those items and their fields still agree on the page.
    const QStringList ids = selectedIds();
    applyItems();
    for (CDataFile::sdtype& def : m_fields) {
        if (ids.contains(def.fieldId) && !staysOnPage(def.fieldId)) {
            def.page = target + 1;
        }
    }
    // From here the canvas shows the target page, and m_items are the items of that page. The
    // moved fields are found among them by id and selected again, captions and editors alike.
    if (m_pPageBox->currentIndex() != target) {
        m_pPageBox->setCurrentIndex(target);
    }
    for (CTEPageItem* item : qAsConst(m_items)) {
        if (ids.contains(item->fieldId())) {
            item->setSelected(true);
        }
    }
}

// Builds the menu anew from m_pages, so names and numbers follow the present page order. The old
// actions are deleted first; a destroyed QAction takes itself out of its menu and group. The
// stored number is the page index from 0, which OnMoveSelectedTopage() reads back.
void CTmplEditor::OnLoadPagesMenuList() {
    qDeleteAll(m_pageActions);
    m_pageActions.clear();
    m_pPagesMenu->clear();
    for (int i = 0; i < m_pages.size(); ++i) {
        auto* action = new QAction(m_pages.at(i).name, m_pPagesGroup);
        action->setCheckable(true);
        action->setData(i);
        m_pPagesMenu->addAction(action);
        m_pageActions.append(action);
        connect(action, &QAction::triggered, this, &CTmplEditor::OnMoveSelectedTopage);
    }
}

QString CTmplEditor::pageTitle(const QString& typed) const {
    // Blanks are trimmed and inner runs shortened before the cut, so they do not use up the 32
    // characters: "  My   page " becomes "My page". A title of blanks alone becomes empty.
    return typed.simplified().left(kPageTitleLength);
}

void CTmplEditor::OnAddPage() {
    // Nine pages still let a tenth in; at ten the command does nothing. updateStates() applies the
    // same limit to the button.
    if (m_pPageBox->count() > kMaxPages - 1) {
        return;
    }
    auto* frame = new CTEPageDlgWin(m_pDataFile, m_pSettings, this);
    CTEPageDlg* dlg = frame->m_pPageDlg;
    dlg->m_pTitleEdit->setText(t("Add On"));
    for (int i = 0; i < m_pageIcons.size(); ++i) {
        new QListWidgetItem(m_pageIcons.at(i).second, t("Icon") + QLatin1Char(' ') + QString::number(i + 1),
                            dlg->m_pIconList);
    }
    // Preselects the last icon. With no icons the row is -1, which leaves the list without a
    // current item.
    dlg->m_pIconList->setCurrentRow(dlg->m_pIconList->count() - 1);
    m_runDialog(frame);
    if (dlg->m_nResult != 0) {
        delete frame;
        return;
    }
    CDataFile::sForm page;
    page.name = pageTitle(dlg->m_pTitleEdit->text());
    // Without a current item the first icon is used, and with an empty list the page keeps a
    // default icon. This is read before the frame, and the list with it, is deleted.
    if (QListWidgetItem* item = dlg->m_pIconList->currentItem()) {
        page.icon = item->icon();
    } else if (dlg->m_pIconList->count() > 0) {
        page.icon = dlg->m_pIconList->item(0)->icon();
    }
    delete frame;
    applyItems();
    m_pages.append(page);
    // The page box needs its new entry before the last index can be chosen.
    updatePagesList();
    m_pPageBox->setCurrentIndex(m_pPageBox->count() - 1);
    refresh();
}

void CTmplEditor::OnEditPage() {
    const int index = m_pPageBox->currentIndex();
    if (index < 0 || index >= m_pages.size()) {
        return;
    }
    auto* frame = new CTEPageDlgWin(m_pDataFile, m_pSettings, this);
    CTEPageDlg* dlg = frame->m_pPageDlg;
    dlg->m_pTitleEdit->setText(m_pages.at(index).name);
    // The page's present icon is row 0 and preselected, so accepting the dialog untouched keeps
    // it. The item puts itself into the list, which then owns it.
    new QListWidgetItem(m_pages.at(index).icon, t("Current"), dlg->m_pIconList);
    for (int i = 0; i < m_pageIcons.size(); ++i) {
        new QListWidgetItem(m_pageIcons.at(i).second, t("Icon") + QLatin1Char(' ') + QString::number(i + 1),
                            dlg->m_pIconList);
    }
    dlg->m_pIconList->setCurrentRow(0);
    m_runDialog(frame);
    if (dlg->m_nResult != 0) {
        delete frame;
        return;
    }
    m_pages[index].name = pageTitle(dlg->m_pTitleEdit->text());
    if (QListWidgetItem* item = dlg->m_pIconList->currentItem()) {
        m_pages[index].icon = item->icon();
    }
    delete frame;
    applyItems();
    updatePagesList();
    m_pPageBox->setCurrentIndex(index);
    refresh(false);
}

void CTmplEditor::OnDelPage() {
    const int index = m_pPageBox->currentIndex();
    // The first page cannot be deleted: it takes in the fields that must outlive their page.
    if (index <= 0 || index >= m_pages.size()) {
        return;
    }
    if (ask(InertText::asTyped(t("Do You want to delete selected item?") + QStringLiteral("\r\n") +
                               m_pPageBox->currentText())) != 0) {
        return;
    }
    applyItems();
    // The items on show belong to the page that goes; packing them again
    // would undo the places given below.
    qDeleteAll(m_items);
    m_items.clear();
    m_nBuiltPage = -1;
    // Page number as the fields store it. For index 2, n is 3: fields on page 3 are dropped or
    // moved to page 1, those on page 4 become page 3, and pages 1 and 2 stay untouched.
    const int n = index + 1;
    // Fields that hold every record's title or pictures go to the first
    // page instead of leaving with the page.
    QVector<CDataFile::sdtype> kept;
    QVector<QRect> firstPage = fieldRects(m_fields, 1);
    for (CDataFile::sdtype def : qAsConst(m_fields)) {
        if (def.page == n) {
            if (!m_protectedIds.contains(def.fieldId) && !staysOnPage(def.fieldId)) {
                continue;
            }
            def.page = 1;
            const QPair<int, int> cell = freeCell(firstPage);
            def.captionPos = cell.first;
            def.editPos = cell.second;
            // The places just given count as taken for the next field moved here; otherwise two
            // moved fields could get the same cell.
            firstPage.append(QRect(FieldGrid::unpackPoint(def.captionPos), FieldGrid::unpackSize(def.captionSize)));
            firstPage.append(QRect(FieldGrid::unpackPoint(def.editPos), FieldGrid::unpackSize(def.editSize)));
        } else if (def.page > n) {
            --def.page;
        }
        kept.append(def);
    }
    m_fields = kept;
    m_pages.remove(index);
    updatePagesList();
    refresh();
}

void CTmplEditor::updateStates() {
    const QListWidgetItem* item = m_pFieldList->currentItem();
    const int row = m_pFieldList->currentRow();
    const int index = item ? item->data(kCommandIndexRole).toInt() : -1;
    // Row 0 of the list is not treated as a field, so it enables neither Edit nor Delete.
    const bool fieldRow = item && row > 0;
    const bool deletable = fieldRow && index >= 0 && index < m_fields.size() &&
                           !m_protectedIds.contains(m_fields.at(index).fieldId);
    m_pDelFieldButton->setEnabled(deletable);
    m_pEditFieldButton->setEnabled(fieldRow);
    m_pAddFieldButton->setEnabled(m_pFieldList->count() <= kMaxFieldRows);
    m_pDelPageButton->setEnabled(m_pPageBox->count() >= 2 && m_pPageBox->currentIndex() != 0);
    m_pAddPageButton->setEnabled(m_pPageBox->count() <= kMaxPages - 1);
}

void CTmplEditor::OnFieldChanged() {
    const int index = currentFieldIndex();
    if (!m_pFieldList->currentItem() || index < 0 || index >= m_fields.size()) {
        selItem(-1, false);
    } else {
        const CDataFile::sdtype& def = m_fields.at(index);
        if (def.page != m_pPageBox->currentIndex() + 1 && def.page >= 1 && def.page <= m_pages.size()) {
            setPageData(def.page - 1);
            // The page is already set up above. With signals blocked, the box merely follows and
            // announces no page change in the middle of this one.
            const QSignalBlocker block(m_pPageBox);
            m_pPageBox->setCurrentIndex(def.page - 1);
        }
        bool anySelected = false;
        int editorItem = -1;
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i)->fieldId() != def.fieldId) {
                continue;
            }
            anySelected = anySelected || m_items.at(i)->isSelected();
            if (!m_items.at(i)->isCaption()) {
                editorItem = i;
            }
        }
        // A selection that already includes the field's caption or editor is left alone. Otherwise
        // the editor is selected; editorItem stays -1, which selects nothing, when the field has
        // no editor item on this page.
        if (!anySelected) {
            selItem(editorItem, false);
        }
    }
    updateStates();
    update();
}

// A combo box reports -1 when it has no current entry; then no page counts as built. The page to
// show is read from the box itself, not from `index`.
void CTmplEditor::OnPageChanged(int index) {
    selItem(-1, false);
    if (index < 0) {
        m_nBuiltPage = -1;
    }
    const int current = m_pPageBox->currentIndex();
    if (current >= 0 && current < m_pages.size()) {
        setPageData(current);
    }
    updateStates();
    update();
}

// The row is not used, so the canvas can call this with a null pointer. A canvas selection is
// required, but OnEditField() edits the list's current field.
void CTmplEditor::OnFieldDoubleClicked(QListWidgetItem*) {
    if (!getSelected().isEmpty()) {
        OnEditField();
    }
}
