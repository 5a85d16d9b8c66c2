// The entry form of the open database and the edit command: a grid
// double-click, the item menu's Edit, the cards and the category tree all
// open the form on one item, and the views follow what the form stored.
#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/EditItemCommand.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "preview/CWebPage.h"
#include "settings/FileFunctions.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/GridRoles.h"
#include "widgets/AweasomeTreeWidget.h"

#include <QDebug>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTreeWidgetItem>

// Does nothing when there is no form, so createEdlg can call it for the first form as well as for
// a replacement.
void CDedorazor::deleteEdlg() {
    if (!edlg) {
        return;
    }
    // The page of the form's web search survives the form: initWview hands
    // it to the next one, so a loaded shop page is still there.
    if (edlg->m_pEntryDlg) {
        if (MyQWebEnginePage* page = edlg->m_pEntryDlg->takeWebPage()) {
            // The form may hand back the very page already held here. Deleting it then would leave
            // pEntryWebPage pointing at a destroyed page, so only a different, older page is
            // deleted.
            if (pEntryWebPage != page) {
                delete pEntryWebPage;
            }
            pEntryWebPage = page;
        }
    }
    // This has to come before the delete below: the form's address is read through edlg, which is
    // gone afterwards.
    if (itemPreview && edlg->m_pEntryDlg && itemPreview->hostedEditor == edlg->m_pEntryDlg) {
        itemPreview->hostedEditor = nullptr;
    }
    delete edlg;
    edlg = nullptr;
}

// Clears formPending first, so ensureForm builds the form once and not again on the next edit. The
// old form goes before initWview runs, because deleteEdlg is what puts its web page into
// pEntryWebPage.
void CDedorazor::createEdlg() {
    formPending = false;
    deleteEdlg();
    edlg = new CEntryDlgWin(this, m_pStorage, settings, false);
    initWview();
    if (datafile && !datafile->isDocEmpty()) {
        edlg->m_pEntryDlg->updateLayout(datafile, true);
    }
}

void CDedorazor::OnEditItem() {
    if (!listWidget) {
        qDebug() << "ERR 5665454124 listWidget == NULL ";
        return;
    }
    OnGridItemDoubleClicked(listWidget->gridView->currentItem());
}

void CDedorazor::OnThumbItemDoubleClicked() {
    qDebug() << "CDedorazor::OnThumbItemDoubleClicked()";
    if (!listWidget) {
        qDebug() << "ERR 56465454123 listWidget == NULL ";
        return;
    }
    if (!listWidget->gridView) {
        qDebug() << "ERR 56465454123 listWidget->dataGrid == NULL ";
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    OnGridItemDoubleClicked(grid->item(grid->currentRow(), 0));
}

void CDedorazor::OnThumbItemDoubleClickedCheck() {
    // A tree entry with children is a branch: double-clicking it folds it.
    if (catList && catList->tree) {
        const QList<QTreeWidgetItem*> selected = catList->tree->selectedItems();
        // Only a single selected branch stops here; a leaf, or a selection of several entries,
        // goes on to the edit.
        if (selected.size() == 1 && selected.first()->childCount() > 0) {
            return;
        }
    }
    OnThumbItemDoubleClicked();
}

void CDedorazor::ensureForm() {
    if (formPending) {
        createEdlg();
    }
}

// Turns the clicked cell into a record key and hands that key to editItem, together with hooks
// that let the command call back into the window. Each pointer is tested after ensureForm, since
// that call may just have created the form.
void CDedorazor::OnGridItemDoubleClicked(CTableWidgetItem* item) {
    ensureForm();
    // No record has index -1, so the next item click during a fast edit counts as a new item in
    // OnGridItemChanged and reloads the form, even for the same record.
    lastShownItemIndex = -1;
    wait(10);
    if (!item) {
        return;
    }
    if (!listWidget) {
        qDebug() << "ERR 5665454123 listWidget == NULL ";
        return;
    }
    if (!datafile) {
        qDebug() << "ERR 5665454123 datafile == NULL ";
        return;
    }
    if (!doc) {
        qDebug() << "ERR 5665454123 doc == NULL ";
        return;
    }
    if (!edlg) {
        qDebug() << "ERR 5665454123 edlg == NULL ";
        return;
    }
    if (!edlg->m_pEntryDlg) {
        qDebug() << "ERR 5665454123 edlg->mainWidget == NULL ";
        return;
    }
    if (!listWidget->gridView) {
        qDebug() << "ERR 5645454123 listWidget->dataGrid == NULL ";
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    const int horizontal = grid->horizontalScrollBar()->value();
    // The key is read now: the short wait inside the command may rebuild the grid.
    CTableWidgetItem* first = grid->item(grid->row(item), 0);
    bool ok = false;
    // Column 0 carries the key whichever column was clicked. Without a cell there, ok stays false
    // and the check below ends the edit.
    const int key = first ? first->data(g_nDocLineIDDataRole).toInt(&ok) : -1;
    // Kept in a member because OnMoveLeft overwrites it while the form is open: opened on key 7
    // and moved by arrow to key 9, the finished hook selects 9.
    editedItemKey = key;
    if (!ok || datafile->getIndex(key) < 0) {
        return;
    }

    EditItemHooks hooks;
    hooks.suspendAutosave = [this] { stopTmr(); };
    hooks.resumeAutosave = [this] { startTmr(); };
    hooks.fastEditActive = [this] { return itemPreview && itemPreview->isFastEditActive(); };
    hooks.run = m_formRunner;
    hooks.saved = [this](int index) { showStoredItem(index); };
    hooks.editTemplate = [this] { OnEditTemplate(); };
    hooks.moveLeft = [this] { OnMoveLeft(false); };
    hooks.moveRight = [this] { OnMoveRight(); };
    hooks.finished = [this, horizontal](int) {
        updateControlStatus(false, false);
        // With the fast edit active and the form's window hidden, the form is loaded with the
        // current row and placed in the preview again.
        if (itemPreview && itemPreview->isFastEditActive() && edlg && !edlg->isVisible()) {
            OnFastEdit(false);
        }
        // The form's arrows may have moved on: the item shown last is selected.
        OnCatItemSelected(editedItemKey);
        if (listWidget) {
            listWidget->gridView->horizontalScrollBar()->setValue(horizontal);
        }
    };
    editItem(edlg, datafile, m_pStorage, key, this, hooks);
}

// Both scroll positions are read before the rows, tree and cards are refreshed, and put back only
// after all of these, as each refresh may scroll the views.
void CDedorazor::showStoredItem(int index) {
    CDataGridView* grid = listWidget->gridView;
    CListView* cards = listWidget->cardList;
    const int gridScroll = grid->verticalScrollBar()->value();
    const int cardScroll = cards->verticalScrollBar()->value();
    const bool recounted = showStoredRow(index);
    // After a recount the tree is rebuilt without asking recordsChanged, which is told of this one
    // record only. Otherwise the rebuild is the fallback for when recordsChanged returns false.
    if (catList && (recounted || !catList->recordsChanged({index}))) {
        catList->updateMenu(datafile);
    }
    if (cards->isVisible()) {
        OnThumb();
    }
    updateControlStatus(false, false);
    grid->verticalScrollBar()->setValue(gridScroll);
    cards->verticalScrollBar()->setValue(cardScroll);
    refreshStatistics();
    if (itemPreview) {
        if (index >= 0 && index < datafile->doc.records.size()) {
            itemPreview->setCurrentItem(datafile, datafile->doc.records.at(index));
        }
    }
    datafile->localData.modified = true;
    // The title shows the change at once.
    update();
}

// Returns true when the whole list was rebuilt. showStoredItem then rebuilds the tree too, and
// showFastEditRow puts the current row back.
bool CDedorazor::showStoredRow(int index) {
    // Formulas recounted over every record (after the form's arrows) may
    // have changed any row; otherwise the stored record alone changed.
    const bool recounted = datafile->fullRefresh && datafile->indexByFieldType(CDataFile::etFormula) >= 0;
    if (recounted) {
        UpdateList(true, false, QString());
    } else {
        UpdateListRecordsChanged({index});
    }
    return recounted;
}

// Steps one row in the grid's displayed order, not in record order: up by default, down when
// isReverse is true. The scope guard restores the horizontal scroll on every return path.
void CDedorazor::OnMoveLeft(bool isReverse) {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    const int horizontal = grid ? grid->horizontalScrollBar()->value() : 0;
    const auto restoreScroll = qScopeGuard([grid, horizontal] {
        if (grid) {
            grid->horizontalScrollBar()->setValue(horizontal);
        }
    });
    if (!datafile) {
        qDebug() << "ERR 1594895  datafile == NULL";
        return;
    }
    OnUpdateCellData(nullptr);
    // Set before the bounds check, so it holds even when there is no row to move to; showStoredRow
    // reads it to choose between one row and the whole list.
    datafile->fullRefresh = true;
    if (!grid) {
        return;
    }
    // Read after OnUpdateCellData, which may re-sort the grid. In a grid of 5 rows, moving up from
    // row 0 gives -1 and moving down from row 4 gives 5; both end the move.
    const int target = grid->currentRow() + (isReverse ? 1 : -1);
    if (target < 0 || target >= grid->rowCount()) {
        return;
    }
    CTableWidgetItem* cell = grid->item(target, 0);
    bool ok = false;
    const int key = cell ? cell->data(g_nDocLineIDDataRole).toInt(&ok) : 0;
    editedItemKey = key;
    if (ok) {
        // Must be set before the selection: OnGridItemChanged passes it to OnFastEdit, which then
        // shows the form's buttons again, and clears it for the next click.
        fastEditKeepButtons = true;
        onSelectItem(datafile->getIndex(key));
        datafile->localData.modified = true;
        return;
    }
    qDebug() << "CDedorazor::OnMoveLeft(bool isReverse)  ok == false";
    if (edlg) {
        const QSize size = edlg->size();
        edlg->resize(size.width() - 1, size.height());
        wait(10);
        edlg->resize(size);
    }
    OnCatItemSelected(key);
}

void CDedorazor::OnMoveRight() {
    OnMoveLeft(true);
}

// Redraws the grid's current row; the record passed in is ignored.
void CDedorazor::OnUpdateCellData(CDataFile::slinedata*) {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !datafile || grid->currentRow() < 0) {
        return;
    }
    const int row = grid->currentRow();
    CTableWidgetItem* cell = grid->item(row, 0);
    bool ok = false;
    const int key = cell ? cell->data(g_nDocLineIDDataRole).toInt(&ok) : -1;
    if (!ok || datafile->getIndex(key) < 0) {
        return;
    }
    // With sorting on, a changed value could move the row while its cells are still being written,
    // and row would then point at another record.
    grid->setSortingEnabled(false);
    grid->updateTableRow(row);
    grid->setSortingEnabled(true);
}
