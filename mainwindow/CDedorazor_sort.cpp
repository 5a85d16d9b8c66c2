// Sorting the grid by header clicks and the ribbon's sort boxes, the
// sub-sort kept in the database, and the grid columns: order, widths,
// alignment and visibility through the header and its menu.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CTab.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/GridRoles.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomePopupMenuColumnar.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include "settings/ProgramText.h"

namespace {

// The sub-sort is kept as a field id and not as a column number, so it still finds its field after
// columns move. The second key holds "true" for ascending and anything else for descending; an
// empty id means no sub-sort.
const QString kSubSortingId = QStringLiteral("subSortingId");
const QString kSubSortingAZ = QStringLiteral("subSortingIdAZ");

} // namespace

void CDedorazor::setupSorting() {
    // Used by OnGridMouseClick to keep the column menu from running past the right edge of the
    // screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        startScreenWidth = screen->geometry().width();
    }
    // The column entries are independent check boxes: a click toggles only
    // the entry clicked.
    if (fieldListMenu) {
        fieldListMenu->setAtLeastOneActionGroup(false);
    }
    // Both boxes are needed, because connectSortBoxes uses them without a check of its own.
    if (pTab && pTab->m_pSortingBox && pTab->m_pSubSortingBox) {
        connectSortBoxes(true);
    }
}

// Switched off while slotSubSortingList refills the boxes, since each change of index would
// otherwise sort the grid. Both boxes lead to the same slot, and Qt::UniqueConnection keeps a
// second "on" from making the slot run twice.
void CDedorazor::connectSortBoxes(bool on) {
    for (AweasomeDropDownComboBox* box : {pTab->m_pSortingBox, pTab->m_pSubSortingBox}) {
        if (on) {
            connect(box, &AweasomeDropDownComboBox::currentIndexChanged, this, &CDedorazor::slotSubSorting,
                    Qt::UniqueConnection);
        } else {
            disconnect(box, &AweasomeDropDownComboBox::currentIndexChanged, this, &CDedorazor::slotSubSorting);
        }
    }
}

// genLocalData builds the column list anew, so the current item and the remembered positions of
// hidden columns are carried across by hand. They are matched by field id, because the order may
// have changed. References into gridColumns must not be kept over this call.
void CDedorazor::rebuildColumnList() {
    QHash<QString, int> previous;
    for (const CDataFile::snames& column : qAsConst(datafile->localData.gridColumns)) {
        previous.insert(column.fieldId, column.prevListPos);
    }
    const int current = datafile->localData.curItem;
    datafile->genLocalData();
    datafile->localData.curItem = current;
    for (CDataFile::snames& column : datafile->localData.gridColumns) {
        // 0 for a column that was not in the old list, which OnGridRowListChange reads as having
        // no earlier position.
        column.prevListPos = previous.value(column.fieldId, 0);
    }
}

// Translates a grid section into an index in docHeader, using the number the model keeps under its
// own header role. The result is -1 without a model, for a section out of range, or when the
// number is missing or names no field, so callers must test it before indexing.
int CDedorazor::fieldIndexOfSection(int section) const {
    if (!listWidget || !listWidget->gridView->model()) {
        return -1;
    }
    const QAbstractItemModel* model = listWidget->gridView->model();
    if (section < 0 || section >= model->columnCount()) {
        return -1;
    }
    bool ok = false;
    const int field = model->headerData(section, Qt::Horizontal, g_nColnamesfIdxRole).toInt(&ok);
    return ok && field >= 0 && field < datafile->doc.docHeader.size() ? field : -1;
}

void CDedorazor::takeStoredSort() {
    if (!listWidget || !datafile) {
        return;
    }
    // Only the indicator: the grid is sorted once it shows the new columns.
    CCustomHeaderView* header = listWidget->gridView->header;
    // Setting the indicator emits sortIndicatorChanged, which OnGridMouseClicked treats as a
    // click; the blocker keeps that from happening for the rest of this method.
    const QSignalBlocker blocked(header);
    // The low 16 bits are the section and the next bit marks descending: 0x10003 is section 3
    // descending, 0x00002 is section 2 ascending.
    header->setSortIndicator(datafile->doc.sortState & 0xFFFF,
                             (datafile->doc.sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Sorts by the stored sub-sort first and by the main column last, so that the main column decides
// and the sub-sort orders rows that are equal in it.
void CDedorazor::sortGridWithSubSort(int column, Qt::SortOrder order) {
    CDataGridView* grid = listWidget->gridView;
    const QString subId = datafile->doc.docProperties.value(kSubSortingId);
    const QVector<CDataFile::snames>& columns = datafile->localData.gridColumns;
    // An empty id skips the loop. Both limits are needed, as the grid may show fewer columns than
    // the list holds.
    for (int c = 0; !subId.isEmpty() && c < columns.size() && c < grid->columnCount(); ++c) {
        if (columns.at(c).fieldId == subId) {
            // A sub-sort on the main column itself would be undone by the sort below, so it is
            // skipped.
            if (c != column) {
                const bool ascending = datafile->doc.docProperties.value(kSubSortingAZ) == QLatin1String("true");
                grid->sortByColumn(c, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            }
            break;
        }
    }
    grid->sortByColumn(column, order);
}

// Refills both boxes from the grid columns and selects the entries that match the header's
// indicator and the stored sub-sort. It reads the sort state but does not sort.
void CDedorazor::slotSubSortingList() {
    if (!pTab || !pTab->m_pSortingBox || !pTab->m_pSubSortingBox) {
        return;
    }
    AweasomeDropDownComboBox* sortBox = pTab->m_pSortingBox;
    AweasomeDropDownComboBox* subBox = pTab->m_pSubSortingBox;
    const QString subId = datafile->doc.docProperties.value(kSubSortingId);
    const QString subAZ = datafile->doc.docProperties.value(kSubSortingAZ);
    connectSortBoxes(false);
    pTab->clearSorting();
    // This leading entry has no column number, so its data reads as 0, which OnGridMouseClicked
    // takes as no sub-sort. It also shifts the entries of this box by one against the sort box.
    subBox->addAction(t("sub sorting"));

    const CCustomHeaderView* header = listWidget ? listWidget->gridView->header : nullptr;
    const QString az = t("(A-Z)");
    const QString za = t("(Z-A)");
    int sortEntry = 0;
    int subEntry = 0;
    const QVector<CDataFile::snames>& columns = datafile->localData.gridColumns;
    for (int c = 0; c < columns.size(); ++c) {
        const QString title = columns.at(c).caption + QLatin1Char(' ');
        for (AweasomeDropDownComboBox* box : {sortBox, subBox}) {
            // The data is the column counted from 1, negative for descending. Counting from 0
            // would leave the first column without a sign: its entries are 1 and -1.
            box->addAction(title, az, c + 1);
            box->addAction(title, za, -(c + 1));
        }
        if (header && header->count() > c && header->sortIndicatorSection() == c) {
            // Two entries per column, ascending first: column 2 descending is entry 2 * 2 + 1 = 5.
            // In the sub-sort box the same choice is entry 6, because of the leading entry.
            sortEntry = 2 * c + (header->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0);
        }
        if (!subId.isEmpty() && columns.at(c).fieldId == subId) {
            subEntry = subAZ == QLatin1String("true") ? 2 * c + 1 : 2 * c + 2;
        }
    }
    sortBox->setCurrentIndex(sortEntry);
    subBox->setCurrentIndex(subEntry);
    connectSortBoxes(true);
    datafile->localData.modified = true;
}

// Runs for a change in either box. It takes the main column from the sort box and leaves the
// sub-sort box to OnGridMouseClicked, so a new sub-sort also sorts the whole grid again.
void CDedorazor::slotSubSorting() {
    if (!pTab || !pTab->m_pSortingBox || !pTab->m_pSubSortingBox || !listWidget) {
        return;
    }
    AweasomeDropDownComboBox* sortBox = pTab->m_pSortingBox;
    if (sortBox->getCurrentIndex() < 0 || sortBox->getCurrentIndex() >= sortBox->count()) {
        return;
    }
    // Undoes the coding of slotSubSortingList: -3 is column 2 descending. 0 means the entry
    // carries no column.
    const int a = sortBox->itemData(sortBox->getCurrentIndex()).toInt();
    if (a == 0) {
        return;
    }
    QScrollBar* cardsBar = listWidget->cardList->verticalScrollBar();
    // Sorting can place the cards again and move their scroll bar, so the position is put back
    // afterwards.
    const int scrolled = cardsBar->value();
    OnGridMouseClicked(qAbs(a) - 1, a > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    cardsBar->setValue(scrolled);
}

// Sorts the grid for a click in the header and for a choice in the sort boxes alike. It brings the
// sort box in line, stores the sub-sort, and sorts by the sub column before the main one.
void CDedorazor::OnGridMouseClicked(int column, Qt::SortOrder sortOrder) {
    if (!listWidget || !pTab || !pTab->m_pSortingBox || !pTab->m_pSubSortingBox) {
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    AweasomeDropDownComboBox* sortBox = pTab->m_pSortingBox;
    AweasomeDropDownComboBox* subBox = pTab->m_pSubSortingBox;
    // The sorts below set the header's indicator; they are not clicks.
    disconnect(grid->header, &QHeaderView::sortIndicatorChanged, this, &CDedorazor::OnGridMouseClicked);

    // Same coding as the data of the sort box, so the matching entry is found by comparing
    // numbers: column 0 descending looks for -1.
    const int wanted = sortOrder == Qt::DescendingOrder ? -(column + 1) : column + 1;
    for (int i = 0; i < sortBox->count(); ++i) {
        if (sortBox->itemData(i).toInt() == wanted) {
            // Selecting the entry from code must not start slotSubSorting, which would call this
            // method again.
            disconnect(sortBox, &AweasomeDropDownComboBox::currentIndexChanged, this, &CDedorazor::slotSubSorting);
            sortBox->setCurrentIndex(i);
            connect(sortBox, &AweasomeDropDownComboBox::currentIndexChanged, this, &CDedorazor::slotSubSorting,
                    Qt::UniqueConnection);
            break;
        }
    }

    QMap<QString, QString>& properties = datafile->doc.docProperties;
    const int e = subBox->itemData(subBox->getCurrentIndex()).toInt();
    if (e != 0) {
        const int subColumn = qAbs(e) - 1;
        grid->sortByColumn(subColumn, e > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        properties.insert(kSubSortingAZ, e > 0 ? QStringLiteral("true") : QString());
        // The id is stored only for a column the grid has. The section is turned into a field
        // index first and then looked up in gridColumns, so the stored id belongs to the column
        // just sorted.
        if (qAbs(e) <= grid->columnCount()) {
            const int field = fieldIndexOfSection(subColumn);
            for (const CDataFile::snames& entry : qAsConst(datafile->localData.gridColumns)) {
                if (field >= 0 && entry.index == field) {
                    properties.insert(kSubSortingId, entry.fieldId);
                    break;
                }
            }
        }
    } else {
        // Emptied when no sub-sort is chosen; otherwise sortGridWithSubSort would go on using the
        // previous one.
        properties.insert(kSubSortingId, QString());
        properties.insert(kSubSortingAZ, QString());
    }
    // The grid's sort is stable: rows equal in `column` keep the sub-sort order.
    grid->sortByColumn(column, sortOrder);
    grid->layOutPendingRows();

    connect(grid->header, &QHeaderView::sortIndicatorChanged, this, &CDedorazor::OnGridMouseClicked,
            Qt::UniqueConnection);
    // The cards keep their layout file and size: the sorted rows are only
    // placed again.
    if (listWidget->cardList->isVisible()) {
        // Left out while the cards are not visible.
        listWidget->relayoutCards();
    }
    datafile->localData.modified = true;
}

void CDedorazor::OnSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex) {
    Q_UNUSED(logicalIndex);
    Q_UNUSED(oldVisualIndex);
    Q_UNUSED(newVisualIndex);
    if (!listWidget) {
        return;
    }
    const CCustomHeaderView* header = listWidget->gridView->header;
    // Moving one column shifts others, so the positions of all sections are taken afresh: with C
    // dragged before A and B, C gets 1, A gets 2 and B gets 3. 0 is reserved for hidden columns,
    // hence the + 1.
    for (int i = 0; i < header->count(); ++i) {
        const int field = fieldIndexOfSection(i);
        if (field < 0) {
            continue;
        }
        datafile->doc.docHeader[field].listPos = header->isSectionHidden(i) ? 0 : header->visualIndex(i) + 1;
    }
    rebuildColumnList();
    datafile->localData.modified = true;
}

void CDedorazor::OnSectionResized(int logicalIndex, int oldSize, int newSize) {
    Q_UNUSED(oldSize);
    // Hiding a section also reports a resize to 0. Storing that would lose the width the column
    // should have when it is shown again.
    if (newSize == 0 || !listWidget || listWidget->gridView->isColumnHidden(logicalIndex)) {
        return;
    }
    const int field = fieldIndexOfSection(logicalIndex);
    if (field < 0) {
        return;
    }
    // The size on screen is converted to the stored unit; OnGridRowListChange converts it back
    // with shownColumnWidth. The lower limit of 8 keeps a column from being saved too narrow to
    // find.
    datafile->doc.docHeader[field].colWidth = qMax(8, listWidget->gridView->storedColumnWidth(newSize));
    rebuildColumnList();
    datafile->localData.modified = true;
}

void CDedorazor::OnGridMouseClick(QMouseEvent* event) {
    // Other buttons only update the controls. A right click builds the menu afresh, as its
    // alignment entries belong to the column under the pointer.
    if (!event || event->button() != Qt::RightButton || !listWidget || !fieldListMenu) {
        updateControlStatus(false, false);
        return;
    }
    const QVector<CDataFile::snames>& columns = datafile->localData.gridColumns;
    const int c = listWidget->gridView->columnAt(qRound(event->localPos().x()));
    if (c < 0 || c >= columns.size()) {
        return;
    }
    const int field = datafile->indexByFieldID(columns.at(c).fieldId);
    if (field < 0) {
        return;
    }
    const int alignment = datafile->doc.docHeader.at(field).colAlign;

    // The old entries are cut off before the menu is cleared, so none of them can start
    // OnGridRowListChange while the list it relies on is being rebuilt.
    for (AweasomeAction* action : qAsConst(columnActions)) {
        disconnect(action, &QAction::triggered, this, &CDedorazor::OnGridRowListChange);
    }
    columnActions.clear();
    delete pAlignGroup;
    pAlignGroup = nullptr;
    fieldListMenu->clear();
    if (!pSpareColumnGroup) {
        pSpareColumnGroup = new QActionGroup(this);
    }
    pAlignGroup = new QActionGroup(this);
    pAlignGroup->setExclusive(true);

    // The position in this array is the value kept in colAlign, 0 to 2, so the order must not
    // change.
    const char* alignTexts[3] = {"Left", "Center", "Right"};
    QList<AweasomeAction*> alignActions;
    for (int position = 0; position < 3; ++position) {
        AweasomeAction* action = fieldListMenu->addAction(fa::check, t(alignTexts[position]));
        action->setFontItem(fieldListMenu->getFontItem());
        action->setCheckable(true);
        action->setChecked(position == alignment);
        // The field index travels with the entry, as OnClickColumnAlign does not know which column
        // was clicked.
        action->setData(field);
        pAlignGroup->addAction(action);
        alignActions.append(action);
        // The rows keep their own check state: the entry picked becomes the
        // only checked one before the group is read.
        connect(action, &QAction::triggered, this, [this, alignActions, position] {
            for (int i = 0; i < alignActions.size(); ++i) {
                alignActions.at(i)->setChecked(i == position);
            }
            OnClickColumnAlign();
        });
    }
    fieldListMenu->addSeparator();

    // Hidden columns get an entry too, so that entry k stands for column k; OnGridRowListChange
    // pairs the two lists by this index.
    for (int k = 0; k < columns.size(); ++k) {
        AweasomeAction* action = fieldListMenu->addAction(fa::check, columns.at(k).caption.trimmed());
        action->setFontItem(fieldListMenu->getFontItem());
        action->setCheckable(true);
        action->setChecked(columns.at(k).listPos >= 1);
        // The first column always stays.
        action->setEnabled(k != 0);
        columnActions.append(action);
        connect(action, &QAction::triggered, this, &CDedorazor::OnGridRowListChange);
    }

    placeFieldListMenu(event->globalPos());
    // Worked example for a window at x 0 and a screen 1920 wide: a menu at 1800 with width 300
    // ends at 2100, so it moves left by 180 and a further 10, to 1610.
    const int right = fieldListMenu->x() + fieldListMenu->width() + x();
    if (right > startScreenWidth) {
        fieldListMenu->move(fieldListMenu->x() - (right - startScreenWidth) - 10, fieldListMenu->y());
    }
    // Comes after the shift to the left, which can push a wide menu past the left edge.
    if (fieldListMenu->x() < 0) {
        fieldListMenu->move(0, fieldListMenu->y());
    }
    fieldListMenu->setGlobalPos(fieldListMenu->pos());
    fieldListMenu->show(false);
    updateControlStatus(false, false);
}

void CDedorazor::placeFieldListMenu(const QPoint& press) {
    // The menu lays out its columns for the room below its anchor, so the
    // anchor is the press, set before the layout: the previous opening's
    // place, or none at the first, would size it for other room.
    AweasomePopupMenuColumnar* menu = fieldListMenu;
    menu->setGlobalPos(press);
    menu->move(press);
    menu->preShow();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect room = screen->geometry();
    // Too little room below the press for a row, or so little that the
    // columns run wider than the screen: laid out for the screen's whole
    // height instead, and lifted so that its bottom stays on the screen.
    const bool fits = menu->height() >= menu->getItemHeight() && menu->width() <= room.width() - 10 &&
                      press.y() + menu->height() <= room.bottom() + 1;
    // The layout for the room below the press is good enough, and the menu stays where it was
    // pressed.
    if (fits) {
        return;
    }
    // The anchor at the top of the screen serves the layout alone; the move below decides where
    // the menu appears, once its new height is known.
    menu->setGlobalPos(QPoint(press.x(), room.top()));
    menu->preShow();
    // bottom() is the last row inside the screen, hence the + 1. On a screen from 0 to 1079, a
    // menu 400 high pressed at 900 is lifted to 1080 - 400 = 680; pressed at 300 it stays there.
    menu->move(press.x(), qBound(room.top(), press.y(), room.bottom() + 1 - menu->height()));
}

void CDedorazor::OnClickColumnAlign() {
    if (!pAlignGroup) {
        return;
    }
    // The group returns its actions in the order they were added, so the position found here is
    // the alignment value. The caller has left just the picked entry checked, and the loop stops
    // at the first one.
    const QList<QAction*> entries = pAlignGroup->actions();
    for (int position = 0; position < entries.size(); ++position) {
        auto* entry = qobject_cast<AweasomeAction*>(entries.at(position));
        if (!entry || !entry->isChecked()) {
            continue;
        }
        const int field = entry->data().toInt();
        if (field >= 0 && field < datafile->doc.docHeader.size()) {
            datafile->doc.docHeader[field].colAlign = static_cast<signed char>(position);
            // Kept for the next save, including the one offered at exit.
            datafile->localData.modified = true;
        }
        UpdateList(true, false, QString());
        return;
    }
}

void CDedorazor::OnGridRowListChange() {
    if (!listWidget) {
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    QVector<CDataFile::snames>& columns = datafile->localData.gridColumns;
    // One past the highest position in use, for columns without a remembered one: positions 1, 2,
    // 0 and 3 give 4.
    int next = 1;
    for (const CDataFile::snames& column : qAsConst(columns)) {
        next = qMax(next, column.listPos + 1);
    }
    bool changed = false;
    // Showing and hiding resize sections: the column list must not be
    // rebuilt under this loop.
    connectGridHeader(false);
    // Compares each entry with its column and acts only where they differ, so one pass handles any
    // number of changes. The second limit covers a column list shorter than the menu.
    for (int k = 0; k < columnActions.size() && k < columns.size(); ++k) {
        CDataFile::snames& column = columns[k];
        const bool checked = columnActions.at(k)->isChecked();
        if (column.index < 0 || column.index >= datafile->doc.docHeader.size()) {
            continue;
        }
        CDataFile::sdtype& def = datafile->doc.docHeader[column.index];
        // The position is remembered before it is set to 0, so showing the column later puts it
        // back: 3 becomes 0 here and 3 again below.
        if (!checked && column.listPos != 0) {
            def.listPos = 0;
            column.prevListPos = column.listPos;
            column.listPos = 0;
            grid->setColumnHidden(k, true);
            changed = true;
        } else if (checked && column.listPos == 0) {
            const int position = column.prevListPos != 0 ? column.prevListPos : next++;
            // Written to the field and to the column entry, because the column list is not rebuilt
            // here and the two must agree.
            def.listPos = position;
            column.listPos = position;
            grid->setColumnHidden(k, false);
            wait(1);
            // The width is set again after showing, from the stored value, since a hidden column
            // has no size on screen.
            grid->setColumnWidth(k, grid->shownColumnWidth(column.width));
            wait(1);
            changed = true;
        }
    }
    // Reconnected after the last change to the grid in this method, so that the user's own moves
    // and resizes are recorded again.
    connectGridHeader(true);
    if (changed) {
        // Kept for the next save, including the one offered at exit.
        datafile->localData.modified = true;
    }
    updateControlStatus(false, false);
    UpdateList(true, false, QString());
}
