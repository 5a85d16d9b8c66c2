// The current item: one change per click in the grid or the cards, the
// select-all bracket around it, the item menu of grid, cards and tree, and
// the fast edit (the entry form shown inside the preview area).
#include "mainwindow/CDedorazor.h"

#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/FileFunctions.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CTableWidgetItem.h"
#include "views/GridRoles.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CFastEdit.h"

#include <QCursor>
#include <QDataStream>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

void CDedorazor::connectCurrentItemSignals(bool on) {
    CDataGridView* grid = listWidget->gridView;
    CListView* cards = listWidget->cardList;
    const auto gridSlot = qOverload<CTableWidgetItem*>(&CDedorazor::OnGridItemChanged);
    const auto cardSlot = qOverload<>(&CDedorazor::OnThumbItemChanged);
    if (on) {
        connect(grid, &CDataGridView::itemClicked, this, gridSlot, Qt::UniqueConnection);
        if (cards->selectionModel()) {
            connect(cards->selectionModel(), &QItemSelectionModel::selectionChanged, this, cardSlot,
                    Qt::UniqueConnection);
        }
    } else {
        disconnect(grid, &CDataGridView::itemClicked, this, gridSlot);
        if (cards->selectionModel()) {
            disconnect(cards->selectionModel(), &QItemSelectionModel::selectionChanged, this, cardSlot);
        }
    }
}

void CDedorazor::OnGridItemChanged(CTableWidgetItem* item) {
    qDebug() << "void CDedorazor::OnGridItemChanged(CTableWidgetItem *clitem)";
    if (!item || !listWidget) {
        return;
    }
    bool ok = false;
    const int key = item->data(g_nDocLineIDDataRole).toInt(&ok);
    const int index = ok ? datafile->getIndex(key) : -1;
    if (index < 0) {
        return;
    }
    CDataFile::slinedata* record = datafile->doc.records.at(index);
    if (index != pDocFilter->curItem) {
        pDocFilter->curItem = index;
        if (itemPreview) {
            itemPreview->setCurrentItem(datafile, record);
        }
    }
    updateControlStatus(true, false);
    if (itemPreview && itemPreview->isFastEditActive()) {
        if (index != lastShownItemIndex) {
            OnFastEdit(fastEditKeepButtons);
        }
        fastEditKeepButtons = false;
        if (listWidget->gridView->isVisible()) {
            listWidget->gridView->setFocus(Qt::OtherFocusReason);
        }
    } else if (edlg && edlg->m_pEntryDlg && edlg->isVisible()) {
        // The user moves through the items with the form open; the command
        // that opened the form resumes autosave when it closes.
        stopTmr();
        edlg->m_pEntryDlg->m_nLineIndex = index;
        edlg->m_pEntryDlg->updateLayout(datafile, record, false, index, false, false, true);
    }
    lastShownItemIndex = index;
    if (itemPreview) {
        itemPreview->updateHtmlPreivewSize();
    }
}

void CDedorazor::OnGridItemChanged(CTableWidgetItem* item, CTableWidgetItem* prev) {
    Q_UNUSED(prev);
    OnGridItemChanged(item);
}

void CDedorazor::OnThumbItemChanged(bool isNotUpdateSelection) {
    Q_UNUSED(isNotUpdateSelection);
    CDataGridView* grid = listWidget->gridView;
    const int row = listWidget->cardList->currentIndex().row();
    if (CTableWidgetItem* cell = grid->item(row, 0)) {
        emit grid->itemClicked(cell);
    }
}

void CDedorazor::OnThumbItemChanged() {
    OnThumbItemChanged(false);
}

void CDedorazor::selectAllStart() {
    connectCurrentItemSignals(false);
}

void CDedorazor::selectAllEnd() {
    CListView* cards = listWidget->cardList;
    if (cards->isVisible()) {
        CDataGridView* grid = listWidget->gridView;
        if (CTableWidgetItem* cell = grid->item(cards->currentIndex().row(), 0)) {
            // Straight to the slot: the grid's signal is still disconnected.
            OnGridItemChanged(cell);
        }
    }
    connectCurrentItemSignals(true);
}

// ---------------------------------------------------------------------------
// Item menu

void CDedorazor::OnGridListMouseClick(QMouseEvent* event) {
    pItemMenu->setStyleSheet(QStringLiteral("font-size: ") + QString::number(settings->uiScale * 12, 'g', 6) +
                             QStringLiteral("px;"));
    CDataGridView* grid = listWidget->gridView;
    if (!event || event->button() != Qt::RightButton || grid->selectedItemsCount() == 0) {
        return;
    }
    if (rowRecordIndex(grid->currentRow()) >= 0) {
        pItemMenu->popup(event->globalPos());
    }
    updateControlStatus(false, false);
}

void CDedorazor::OnThumbMouseContext(QPoint point) {
    // A press event made here takes the cursor's screen position, so the
    // menu opens at the cursor.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    OnGridListMouseClick(&press);
}

void CDedorazor::OnThreeMouseContext(QPoint point) {
    OnThumbMouseContext(point);
}

// ---------------------------------------------------------------------------
// Fast edit

void CDedorazor::OnFastEdit() {
    OnFastEdit(false);
}

void CDedorazor::OnFastEdit(bool showHiddenButtons) {
    qDebug() << "CDedorazor::OnFastEdit()";
    ensureForm();
    if (!itemPreview) {
        qDebug() << "ERR 132412315453 itemPreview == NULL";
        return;
    }
    if (!listWidget) {
        qDebug() << "ERR 132412315453 listWidget == NULL";
        return;
    }
    if (!datafile) {
        qDebug() << "ERR 132412315453 datafile == NULL";
        return;
    }
    if (pTab) {
        if (pTab->m_pDetailsButton) {
            pTab->m_pDetailsButton->setChecked(false);
        }
        if (pTab->m_pStatButton) {
            pTab->m_pStatButton->setChecked(false);
        }
        if (pTab->m_pEditButton) {
            pTab->m_pEditButton->setChecked(true);
        }
    }
    // Showing an item for editing changes nothing: the collection is marked
    // changed by the stores that change a value (onFastEditStored).
    if (!catList) {
        qDebug() << "ERR 132412315453 catList == NULL";
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    if (grid->currentRow() < 0 || !edlg || !edlg->m_pEntryDlg) {
        return;
    }
    CEntryDlg* form = edlg->m_pEntryDlg;

    // The item the form still shows is saved as with Apply first. While the
    // fast edit shows, that store has reached the grid already
    // (onFastEditStored).
    if (CDataFile::slinedata* previous = form->m_pLineData) {
        const bool shownByStore = itemPreview->isFastEditActive();
        fastEditStoreChanged = true;
        form->OnOk(true);
        // A store that changed nothing leaves the row, the tree and the
        // statistics as they are.
        if (fastEditStoreChanged && datafile->doc.records.contains(previous)) {
            if (!shownByStore) {
                showFastEditRow(previous);
            }
            if (gridRowOfKey(previous->key) >= 0) {
                if (!catList->recordsChanged({int(datafile->doc.records.indexOf(previous))})) {
                    catList->updateMenu(datafile);
                }
                if (listWidget->cardList->isVisible()) {
                    OnThumb();
                }
                refreshStatistics();
            }
        }
    }

    const int index = rowRecordIndex(grid->currentRow());
    if (index < 0) {
        return;
    }
    stopTmr();
    CDataFile::slinedata* record = datafile->doc.records.at(index);
    form->m_nLineIndex = index;
    form->updateLayout(datafile, record, false, index, false, false, true);
    rememberFastEditRecord(record);

    if (!showHiddenButtons) {
        form->setParent(this);
    }
    for (QPushButton* b : {form->m_pOkButton, form->m_pCancelButton, form->m_pApplyButton, form->m_pPrevButton,
                           form->m_pNextButton, form->m_pEditTemplateButton}) {
        if (b) {
            b->hide();
        }
    }
    // The record keeps its id: opening an item changes nothing about it.
    rebuildThumbs(index, false);

    connect(form, &CEntryDlg::itemUpdated, this, &CDedorazor::onFastEditStored, Qt::UniqueConnection);
    itemPreview->OnFastEdit(form, !showHiddenButtons);
    if (showHiddenButtons) {
        for (QPushButton* b : {form->m_pOkButton, form->m_pCancelButton, form->m_pApplyButton, form->m_pPrevButton,
                               form->m_pNextButton}) {
            if (b) {
                b->show();
            }
        }
    }

    const int w = width();
    const int h = height();
    edlg->updateSizeToNotSeeScroll();
    if (itemPreview->fastEditLabel) {
        itemPreview->fastEditLabel->setMinimumSize(edlg->size());
        itemPreview->fastEditLabel->resize(edlg->size());
        itemPreview->fastEditLabel->setAllowSetMinimumSize(false);
    }
    wait(1);
    resize(w + 10, h);
    resize(w, h);
    wait(10);
}

void CDedorazor::onFastEditStored(CDataFile::slinedata* record) {
    // The form also stores for its own window and for mass edits; only the
    // fast edit's stores of a record of the database are shown here.
    if (!record || !itemPreview || !itemPreview->isFastEditActive() || !listWidget || !datafile ||
        !datafile->doc.records.contains(record)) {
        return;
    }
    // The form stores on every editor it leaves; a store that left every
    // value as it was keeps the record's time and the collection unchanged.
    if (record->key == fastEditShownKey) {
        const QByteArray values = recordValues(record);
        if (values == fastEditShownValues) {
            record->time = fastEditShownTime;
            for (auto it = fastEditShownIconUids.cbegin(); it != fastEditShownIconUids.cend(); ++it) {
                record->setIconUid(it.key(), it.value(), datafile->doc.docHeader.at(it.key()).fieldId);
            }
            fastEditStoreChanged = false;
            return;
        }
        fastEditShownValues = values;
        fastEditShownTime = record->time;
        fastEditShownIconUids = iconUids(record);
    }
    datafile->localData.modified = true;
    // The title shows the change at once.
    update();
    showFastEditRow(record);
    if (itemPreview->currentRecord == record) {
        itemPreview->setCurrentItem(datafile, record);
    }
}

void CDedorazor::showFastEditRow(CDataFile::slinedata* record) {
    CDataGridView* grid = listWidget->gridView;
    const int current = rowRecordIndex(grid->currentRow());
    const int currentKey = current >= 0 ? datafile->doc.records.at(current)->key : -1;
    const int scroll = grid->verticalScrollBar()->value();
    if (showStoredRow(int(datafile->doc.records.indexOf(record))) && currentKey != -1) {
        // Built afresh: the row the user is on comes back, without a new
        // current-item change (the fast edit shows its item already, and
        // another change would store it again).
        const int row = gridRowOfKey(currentKey);
        if (row >= 0) {
            connectCurrentItemSignals(false);
            grid->setCurrentCell(row, 0);
            connectCurrentItemSignals(true);
        }
        grid->verticalScrollBar()->setValue(scroll);
    }
}

QByteArray CDedorazor::recordValues(CDataFile::slinedata* record) {
    // Without its time and its icons' uids: every store of the pictures gives
    // the icon a new uid, which names no value the user sees.
    const QDateTime time = record->time;
    record->time = QDateTime();
    const QMap<int, qint64> uids = iconUids(record);
    for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
        record->setIconUid(it.key(), 0, datafile->doc.docHeader.at(it.key()).fieldId);
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    datafile->saveDataLine(out, record);
    record->time = time;
    for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
        record->setIconUid(it.key(), it.value(), datafile->doc.docHeader.at(it.key()).fieldId);
    }
    return bytes;
}

QMap<int, qint64> CDedorazor::iconUids(CDataFile::slinedata* record) {
    QMap<int, qint64> uids;
    const QVector<CDataFile::sdtype>& defs = datafile->doc.docHeader;
    for (int n = 0; n < defs.size(); ++n) {
        if (defs.at(n).type == CDataFile::etIcon && record->getFieldExt(n, CDataFile::etIcon, defs.at(n).fieldId)) {
            uids.insert(n, record->getSdtIcon(n, defs.at(n).fieldId).uid);
        }
    }
    return uids;
}

void CDedorazor::rememberFastEditRecord(CDataFile::slinedata* record) {
    fastEditShownKey = record->key;
    fastEditShownValues = recordValues(record);
    fastEditShownTime = record->time;
    fastEditShownIconUids = iconUids(record);
}
