// Item commands: adding an item (plain, through the look-up, or several at
// once as a mass edit), the keyboard shortcuts that lead to them, editing
// the selection, duplicating and deleting items, and selecting an item or a
// category so that the views follow.
#include "mainwindow/CDedorazor.h"

#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/EditItemCommand.h"
#include "images/CStorage.h"
#include "mainwindow/CStatusWidget.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CTableWidgetItem.h"
#include "views/DataGridModel.h"
#include "views/GridRoles.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"

#include <QAbstractProxyModel>
#include <QDebug>
#include <QHash>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <memory>
#include "settings/ProgramText.h"

namespace {

// The formula results of every record, to find the records whose results a
// recount changed. Empty for a database without formula fields.
class FormulaResults {
public:
    // Notes the positions of the formula fields first, because resultsOf walks that list, then
    // takes down the results of each record. Build it before the change that triggers a recount;
    // afterwards changedRecords compares the snapshot with the database.
    explicit FormulaResults(CDataFile* db) {
        for (int f = 0; f < db->doc.docHeader.size(); ++f) {
            if (db->doc.docHeader.at(f).type == CDataFile::etFormula) {
                m_fields.append(f);
            }
        }
        if (m_fields.isEmpty()) {
            return;
        }
        // The vector keeps the record pointers only to recognise records later. They are compared
        // and not followed once it is filled, so records deleted in between can stay in it.
        m_records = db->doc.records;
        m_results.reserve(m_records.size());
        for (CDataFile::slinedata* record : qAsConst(m_records)) {
            m_results.append(resultsOf(db, record));
        }
    }

    // Positions now of the records still there whose results differ.
    QVector<int> changedRecords(CDataFile* db) const {
        QVector<int> changed;
        if (m_fields.isEmpty()) {
            return changed;
        }
        // Removal keeps the order of the records that stay.
        int before = 0;
        const QVector<CDataFile::slinedata*>& records = db->doc.records;
        for (int i = 0; i < records.size(); ++i) {
            // Steps over the records that were removed. With A, B, C, D before and A, C, D now, A
            // matches at 0, then B is passed over and C is compared with its own old result at 2.
            // One walk through both lists is enough.
            while (before < m_records.size() && m_records.at(before) != records.at(i)) {
                ++before;
            }
            // Once the old list is used up, the records after this one are reported as changed
            // too.
            if (before == m_records.size()) {
                changed.append(i); // not known before: taken as changed
                continue;
            }
            if (m_results.at(before) != resultsOf(db, records.at(i))) {
                changed.append(i);
            }
            ++before;
        }
        return changed;
    }

private:
    QString resultsOf(CDataFile* db, CDataFile::slinedata* record) const {
        QString out;
        for (const int f : m_fields) {
            // A null or absent formula field adds just its closing separator, so the fields keep
            // their places in the text and a result that appears or disappears shows as a
            // difference.
            if (f < record->fieldsSize() && !record->isFieldNull(f)) {
                const QString id = db->doc.getFieldName(f);
                // Seventeen significant digits tell two different doubles apart. The comparison as
                // text also finds NaN equal to NaN, which a comparison of the numbers would not.
                out += record->getFormulaStringValue(f, id) + QChar(0x1e) +
                       QString::number(record->getSdtFormula(f, id).value, 'g', 17);
            }
            out += QChar(0x1f);
        }
        return out;
    }

    QVector<int> m_fields;
    // Parallel to m_results: the result at position i belongs to the record at position i.
    QVector<CDataFile::slinedata*> m_records;
    QVector<QString> m_results;
};

using C = CDataFile;

constexpr int kBooks = 100;

bool ignoresDiaeresis(const CDataFile* db) {
    return !db->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty();
}

// Types a mass edit neither fills nor writes: pictures and the two codes
// without an editor.
bool massEditSkips(const CDataFile* db, int type) {
    switch (type) {
    case C::etImageList:
    case C::etIcon:
    case C::etNone:
    case C::etType12:
        return true;
    case C::etAuthors:
        return db->doc.docType != kBooks;
    default:
        return false;
    }
}

// The search copy a String or Text value gets: its folded form when the
// database ignores accents, else the value itself.
void setSearchCopy(CDataFile* db, C::slinedata* record, int n, int type, const QString& fieldId,
                   const QString& value, const QString* keptCopy) {
    // keptCopy is a search copy that already exists and is taken over as it is; with null the copy
    // is made from the value.
    if (!ignoresDiaeresis(db)) {
        record->setStringValueNoModified(n, value, C::EntryTypes(type), fieldId);
    } else if (keptCopy) {
        record->setStringValueNoModified(n, *keptCopy, C::EntryTypes(type), fieldId);
    } else {
        record->setTextValueNoModified(n, value, C::EntryTypes(type), fieldId);
    }
}

// Copies the value of `from` into `to` (same type); the first mass-edit entry.
void copyValue(CDataFile* db, C::slinedata* work, int n, const C::SDT_ClassName* from, C::SDT_ClassName* to) {
    const QString& id = to->fieldName;
    // Both values must have the type named by to->type, since the casts rely on it, and work must
    // be the record that owns to, because the search copy is written through the record and the
    // field number.
    switch (to->type) {
    case C::etNumber:
        static_cast<C::SDTNumber*>(to)->value = static_cast<const C::SDTNumber*>(from)->value;
        break;
    case C::etInteger:
    case C::etDate:
    case C::etRating:
    case C::etTime:
        static_cast<C::SDTInteger*>(to)->value = static_cast<const C::SDTInteger*>(from)->value;
        break;
    case C::etString: {
        const auto* s = static_cast<const C::SDTString*>(from);
        static_cast<C::SDTString*>(to)->value = s->value;
        setSearchCopy(db, work, n, to->type, id, s->value, &s->valueNoModified);
        break;
    }
    case C::etText: {
        const auto* s = static_cast<const C::SDTText*>(from);
        static_cast<C::SDTText*>(to)->value = s->value;
        setSearchCopy(db, work, n, to->type, id, s->value, nullptr);
        break;
    }
    case C::etCategory:
    case C::etFixedCategory:
        static_cast<C::SDTStringBase*>(to)->value = static_cast<const C::SDTStringBase*>(from)->value;
        break;
    case C::etTags:
        static_cast<C::SDTCategorySet*>(to)->listInt = static_cast<const C::SDTCategorySet*>(from)->listInt;
        break;
    case C::etAuthors:
        static_cast<C::SDTAuthors*>(to)->listString = static_cast<const C::SDTAuthors*>(from)->listString;
        break;
    case C::etFormula:
        // Only the formula is copied here; the results follow from recalcFormulas after a mass
        // edit.
        static_cast<C::SDTFormula*>(to)->formula = static_cast<const C::SDTFormula*>(from)->formula;
        break;
    case C::etLocation: {
        const auto* l = static_cast<const C::SDTLocation*>(from);
        static_cast<C::SDTLocation*>(to)->latitude = l->latitude;
        static_cast<C::SDTLocation*>(to)->longitude = l->longitude;
        break;
    }
    default:
        break;
    }
}

// Compares a later entry's value with the working record's and resets the
// working record's field where they differ.
void mergeValue(C::SDT_ClassName* work, const C::SDT_ClassName* item) {
    // A reset field stays reset: ratings 4, 4, 2, 4 copy the first 4, keep it at the second, fall
    // to 1 at the 2, and the last 4 differs from 1 and sets 1 again. An item that holds the reset
    // value itself changes nothing.
    switch (work->type) {
    case C::etNumber: {
        auto* w = static_cast<C::SDTNumber*>(work);
        if (w->value != static_cast<const C::SDTNumber*>(item)->value) {
            w->value = 0.0;
        }
        break;
    }
    case C::etInteger:
    case C::etDate:
    case C::etRating:
    case C::etTime: {
        auto* w = static_cast<C::SDTInteger*>(work);
        if (w->value != static_cast<const C::SDTInteger*>(item)->value) {
            // The reset value depends on the type: dates have a constant of their own, ratings go
            // back to 1, integers and times to 0.
            w->value = work->type == C::etDate ? 131072257 : work->type == C::etRating ? 1 : 0;
        }
        break;
    }
    case C::etString:
    case C::etText: {
        auto* w = static_cast<C::SDTString*>(work);
        if (w->value != static_cast<const C::SDTString*>(item)->value) {
            w->value.clear();
            w->valueNoModified.clear();
        }
        break;
    }
    case C::etCategory:
    case C::etFixedCategory: {
        auto* w = static_cast<C::SDTStringBase*>(work);
        if (w->value != static_cast<const C::SDTStringBase*>(item)->value) {
            w->value.clear();
        }
        break;
    }
    case C::etTags: {
        auto* w = static_cast<C::SDTCategorySet*>(work);
        if (w->listInt != static_cast<const C::SDTCategorySet*>(item)->listInt) {
            w->listInt.clear();
        }
        break;
    }
    case C::etAuthors: {
        auto* w = static_cast<C::SDTAuthors*>(work);
        if (w->listString != static_cast<const C::SDTAuthors*>(item)->listString) {
            w->listString.clear();
        }
        break;
    }
    case C::etFormula: {
        auto* w = static_cast<C::SDTFormula*>(work);
        if (w->formula != static_cast<const C::SDTFormula*>(item)->formula) {
            w->formula.clear();
        }
        break;
    }
    case C::etLocation: {
        // A position that is not the same for all items shows (0, 0): one
        // shared coordinate alone would show a place some items are not at.
        auto* w = static_cast<C::SDTLocation*>(work);
        const auto* l = static_cast<const C::SDTLocation*>(item);
        if (w->latitude != l->latitude || w->longitude != l->longitude) {
            w->latitude = 0.0;
            w->longitude = 0.0;
        }
        break;
    }
    default:
        break;
    }
}

// Writes one edited working-record value into an item.
void applyValue(CDataFile* db, C::slinedata* item, int n, const C::SDT_ClassName* work, C::SDT_ClassName* to) {
    switch (to->type) {
    case C::etString:
    case C::etText: {
        const auto* w = static_cast<const C::SDTString*>(work);
        auto* t = static_cast<C::SDTString*>(to);
        t->value = w->value;
        // The working record's folded copy is reused when accents are ignored; otherwise the
        // search copy equals the value.
        t->valueNoModified = ignoresDiaeresis(db) ? w->valueNoModified : w->value;
        break;
    }
    case C::etLocation: {
        // A coordinate the user did not change is NaN in the working record.
        const auto* w = static_cast<const C::SDTLocation*>(work);
        auto* t = static_cast<C::SDTLocation*>(to);
        // Each coordinate is tested on its own: a new latitude with a NaN longitude moves the item
        // and leaves its longitude alone.
        if (!std::isnan(w->latitude)) {
            t->latitude = w->latitude;
        }
        if (!std::isnan(w->longitude)) {
            t->longitude = w->longitude;
        }
        break;
    }
    default:
        copyValue(db, item, n, work, to);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Mass edit

void CDedorazor::massEditPrefill(CDataFile* db, CDataFile::slinedata* work, const QList<int>& indexes) {
    // Fills the working record with what the chosen items have in common: the first entry is
    // copied, each later one is compared and resets what differs. The working record must have
    // been laid out for this database already, as OnAddItem does with construcDataLine.
    if (!db || !work) {
        return;
    }
    const int fields = db->doc.docHeader.size();
    for (int k = 0; k < indexes.size(); ++k) {
        const int index = indexes.at(k);
        if (index < 0 || index >= db->doc.records.size()) {
            qDebug() << "CDedorazor::massEditPrefill: no record at" << index;
            continue;
        }
        const C::slinedata* item = db->doc.records.at(index);
        for (int f = 0; f < fields; ++f) {
            const C::sdtype& def = db->doc.docHeader.at(f);
            if (massEditSkips(db, def.type)) {
                continue;
            }
            const C::EntryTypes type = C::EntryTypes(def.type);
            // Both sides are asked for with the type and id from the header, which is what makes
            // the casts in copyValue and mergeValue fit.
            C::SDT_ClassName* to = work->getFieldExt(f, type, def.fieldId);
            const C::SDT_ClassName* from = item->getFieldExt(f, type, def.fieldId);
            if (!to || !from) {
                continue;
            }
            if (k == 0) {
                copyValue(db, work, f, from, to);
            } else {
                mergeValue(to, from);
            }
        }
    }
}

// Carries the working record over to each listed item once the form was accepted. The skip test
// matches the one of the prefill, so a field that was left out there is not written back either.
void CDedorazor::massEditApply(CDataFile* db, CDataFile::slinedata* work, const QList<int>& indexes) {
    if (!db || !work) {
        return;
    }
    const int fields = db->doc.docHeader.size();
    for (const int index : indexes) {
        if (index < 0 || index >= db->doc.records.size()) {
            continue;
        }
        C::slinedata* item = db->doc.records.at(index);
        for (int f = 0; f < fields; ++f) {
            const C::sdtype& def = db->doc.docHeader.at(f);
            if (massEditSkips(db, def.type)) {
                continue;
            }
            const C::EntryTypes type = C::EntryTypes(def.type);
            const C::SDT_ClassName* from = work->getFieldExt(f, type, def.fieldId);
            C::SDT_ClassName* to = item->getFieldExt(f, type, def.fieldId);
            // A null on either side leaves the item's field as it was.
            if (from && to) {
                applyValue(db, item, f, from, to);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Keys

void CDedorazor::keyPressEvent(QKeyEvent* event) {
    // The key states are set before the tests below, so that Alt and A work in either order: the
    // second press finds both flags set.
    if (event->key() == Qt::Key_A) {
        aKeyDown = true;
    } else if (event->key() == Qt::Key_Alt) {
        altKeyDown = true;
    }
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_N) {
        // With Ctrl+N, Shift asks for the look-up and Alt duplicates the selection; Shift is
        // tested first and wins when both are held.
        if (event->modifiers() & Qt::ShiftModifier) {
            OnAddItem(false, nullptr, true, true);
        } else if (altKeyDown || (event->modifiers() & Qt::AltModifier)) {
            OnCopyItem();
        } else {
            OnAddItem(false, nullptr, false, true);
        }
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        OnDelItem();
    } else if (altKeyDown && aKeyDown) {
        OnAddItem(false, nullptr, false, true);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CDedorazor::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_A) {
        aKeyDown = false;
    } else if (event->key() == Qt::Key_Alt) {
        altKeyDown = false;
    }
}

// ---------------------------------------------------------------------------
// Adding

void CDedorazor::OnAddItemNoWeb() {
    OnAddItem(false, nullptr, false, true);
}

void CDedorazor::OnAddItemWeb() {
    OnAddItem(false, nullptr, true, true);
}

void CDedorazor::runForm() {
    edlg->updateSizeToNotSeeScroll();
    if (m_formRunner) {
        m_formRunner(edlg);
    } else {
        edlg->execWrapper();
    }
    edlg->updateWasMaximized();
}

// Adds one record or edits several. A working record is built here or comes from the look-up, goes
// through the form, and is then either appended to the database or, for a mass edit, written into
// the listed items and freed. From stopTmr on, each way out calls startTmr again; keep that
// pairing when adding a return.
void CDedorazor::OnAddItem(bool isMassEdit, QList<int>* listId, bool isWeb, bool doOnOkNoExit) {
    ensureForm();
    if (datafile->isDocEmpty() || !edlg || !edlg->m_pEntryDlg) {
        qDebug() << "ERR 5665454124 no database or edlg == NULL";
        return;
    }
    CEntryDlg* form = edlg->m_pEntryDlg;
    const int countBefore = datafile->doc.records.size();
    edlg->setDoOnOkNotExit(doOnOkNoExit && !isMassEdit);
    // The form takes the keyboard, so the releases of Alt and A may not reach this window; flags
    // left set would make a later, unrelated key press add another item.
    altKeyDown = false;
    aKeyDown = false;
    stopTmr();

    C::slinedata* record = nullptr;
    int lookupCode = 0;
    if (isWeb && !isMassEdit) {
        if (!m_lookupRunner) {
            pStatusWidget->addStatus(t("Look-ups are not available yet"));
            startTmr();
            return;
        }
        const LookupResult found = m_lookupRunner(datafile, settings, this);
        record = found.record;
        lookupCode = found.code;
    } else {
        record = new C::slinedata;
        datafile->construcDataLine(record);
        if (isMassEdit && listId) {
            massEditPrefill(datafile, record, *listId);
        }
    }

    // The look-up dialog appended this record itself: it belongs to the
    // database now, so it is neither appended again nor freed.
    const bool alreadyStored = record && lookupCode == 300 && datafile->doc.records.contains(record);
    int result = -1;
    int selectIndex = -1;
    // A negative code or a missing record ends the command. A record that the look-up had not
    // stored belongs to nobody and is freed here: freeDataLine first, then delete, as in the other
    // places of this function.
    if (lookupCode < 0 || !record) {
        if (record && !datafile->doc.records.contains(record)) {
            datafile->freeDataLine(record);
            delete record;
        }
        startTmr();
        return;
    }
    if (alreadyStored) {
        result = 0;
        // The look-up did the appending, so the position is found by key instead of being taken as
        // the last one.
        selectIndex = datafile->getIndex(record->key);
    } else {
        const bool newLD = !isWeb && !isMassEdit;
        form->updateLayout(datafile, record, newLD, datafile->doc.records.size(), isMassEdit, true, true);
        runForm();
        result = form->m_nResult;
        // Result 10 leaves for the template editor. The form lets go of the record before it is
        // freed, since it would otherwise keep a pointer to deleted memory.
        if (result == 10) {
            form->m_pLineData = nullptr;
            datafile->freeDataLine(record);
            delete record;
            OnEditTemplate();
            startTmr();
            return;
        }
        if (result != 0 || isMassEdit) {
            if (isMassEdit && listId && result == 0) {
                massEditApply(datafile, record, *listId);
                datafile->localData.modified = true;
            }
            form->m_pLineData = nullptr;
            datafile->freeDataLine(record);
            delete record;
        } else {
            // The database owns the record from the append on, though the form goes on pointing to
            // it; deleteRecordsByKey clears that pointer when the record is removed.
            record->staticID = 0;
            datafile->doc.records.append(record);
            datafile->localData.modified = true;
            selectIndex = datafile->doc.records.size() - 1;
            pStatusWidget->addStatus(t("New item added"));
            rebuildThumbs(selectIndex, false);
            // Later edits in the form reach the stored record; formulas count
            // items by their position.
            form->updateLayout(datafile, record, false, selectIndex, false, true, true);
            datafile->OnChectDBToUStaticID();
        }
    }

    refreshStatistics();
    if (result >= 0) {
        if (isMassEdit) {
            datafile->recalcFormulas();
        }
        // One new record, its formulas counted for it alone: its row comes
        // in alone. A mass edit changes many records.
        const int added = datafile->doc.records.size() - countBefore;
        const bool recounted = datafile->fullRefresh && datafile->indexByFieldType(C::etFormula) >= 0;
        // Formulas recounted for the database can change other rows, so such an addition goes to
        // the full update. So does a look-up that appended two records: 10 before and 12 after
        // give 2.
        if (!isMassEdit && added == 1 && !recounted) {
            UpdateListRecordsAdded(countBefore, 1);
            if (!catList->recordsAdded(countBefore, 1)) {
                catList->updateMenu(datafile);
            }
        } else {
            UpdateList(true, false, QString());
            catList->updateMenu(datafile);
        }
        if (listWidget->cardList->isVisible()) {
            OnThumb();
        }
        updateControlStatus(false, false);
        onSelectItem(isMassEdit ? -1 : selectIndex);
        // A mass edit selects nothing; the page still shown is drawn again
        // so that it does not show the values from before the edit.
        if (isMassEdit && itemPreview && itemPreview->currentRecord &&
            datafile->doc.records.contains(itemPreview->currentRecord)) {
            itemPreview->setCurrentItem(datafile, itemPreview->currentRecord);
        }
        if (itemPreview && itemPreview->isFastEditActive() && !edlg->isVisible()) {
            OnFastEdit(false);
        }
    }
    startTmr();
}

void CDedorazor::OnEditItems() {
    if (!listWidget || !listWidget->gridView) {
        qDebug() << "ERR 5665454125 listWidget == NULL";
        return;
    }
    QList<int> indexes;
    for (const int key : selectedRowKeys()) {
        const int index = datafile->getIndex(key);
        if (index >= 0) {
            indexes.append(index);
        }
    }
    // A single item opens the way a double click does; several go through the mass edit with one
    // shared working record.
    if (indexes.size() == 1) {
        OnThumbItemDoubleClicked();
    } else {
        OnAddItem(true, &indexes, false, true);
    }
}

// ---------------------------------------------------------------------------
// Shared helpers

void CDedorazor::rebuildThumbs(int index, bool dropCached) {
    rebuildThumbnails(datafile, m_pStorage, index, dropCached);
}

void CDedorazor::refreshStatistics() {
    // The diagram settings are read again first: an edit may have changed
    // the fields they group or sum by.
    if (itemPreview && itemPreview->statsFace()) {
        IStatsFace* stats = itemPreview->statsFace();
        stats->loadItemsDiagram();
        stats->clearCache(false);
        stats->updateStat();
    }
}

// Returns the record position behind a grid row, or -1 when the row has no cell or its data is no
// number.
int CDedorazor::rowRecordIndex(int row) {
    CDataGridView* grid = listWidget->gridView;
    CTableWidgetItem* cell = grid->item(row, 0);
    if (!cell) {
        return -1;
    }
    bool ok = false;
    const int key = cell->data(g_nDocLineIDDataRole).toInt(&ok);
    return ok ? datafile->getIndex(key) : -1;
}

QList<int> CDedorazor::selectedRowKeys() {
    // Read from the selection itself: a cell item per row would be made, and
    // kept, for every row of the grid.
    QList<int> keys;
    CDataGridView* grid = listWidget->gridView;
    for (const int row : selectedGridRows()) {
        bool ok = false;
        const int key = grid->model()->index(row, 0).data(g_nDocLineIDDataRole).toInt(&ok);
        if (ok) {
            keys.append(key);
        }
    }
    return keys;
}

QVector<int> CDedorazor::selectedGridRows() const {
    QVector<int> rows;
    const CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !grid->selectionModel()) {
        return rows;
    }
    for (const QModelIndex& index : grid->selectionModel()->selectedRows(0)) {
        rows.append(index.row());
    }
    // The selection model need not list the rows from top to bottom. OnDelItem relies on the
    // sorting when it takes the last entry as the lowest selected row on the screen.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CDedorazor::gridRowOfKey(int key) {
    // Grid source row r is record r, so the record's view row comes from the
    // proxy's mapping instead of a walk over every row.
    CDataGridView* grid = listWidget->gridView;
    auto* proxy = qobject_cast<QAbstractProxyModel*>(grid->model());
    const int index = datafile->getIndex(key);
    if (!proxy || !grid->getGridModel() || index < 0) {
        return -1;
    }
    // A record hidden by the filter has no view row: the mapping gives an invalid index, whose row
    // is -1, the same as for an unknown key.
    return proxy->mapFromSource(grid->getGridModel()->index(index, 0)).row();
}

// ---------------------------------------------------------------------------
// Duplicating

void CDedorazor::OnCopyItem() {
    CDataGridView* grid = listWidget->gridView;
    // pCopyProgress doubles as the mark of a running copy, so a second call does nothing until the
    // first has finished.
    if (grid->rowCount() == 0 || selectedRowKeys().isEmpty() || pCopyProgress) {
        return;
    }
    pCopyProgress = new CProgressDialog(t("Copy Item"), t("Cancel"), 0, 100, this);
    // The copying starts from the dialog's signal and not here, so that the dialog is on the
    // screen first.
    connect(pCopyProgress, &CProgressDialog::showEventFinished, this, &CDedorazor::OnCopyItemContinue);
    pCopyProgress->setStyleSheet(pCopyProgress->styleSheet() + settings->style->progressBarSheet);
    pCopyProgress->hideCancelButton();
    pCopyProgress->setWindowModality(Qt::WindowModal);
    pCopyProgress->setFixedSize(250, 110);
    pCopyProgress->show();
    pCopyProgress->setValue(0);
}

void CDedorazor::OnCopyItemContinue() {
    if (!pCopyProgress) {
        return;
    }
    // Copies go to the end, so they fill the positions from oldCount on: with 10 records and 3
    // selected they land at 10, 11 and 12, which is the range given to the views, and 10 is the
    // one selected.
    const int oldCount = datafile->doc.records.size();
    // A further show event must not start a second round of copying.
    disconnect(pCopyProgress, &CProgressDialog::showEventFinished, this, &CDedorazor::OnCopyItemContinue);
    const int stringField = datafile->indexByFieldType(C::etString);
    const QString suffix = QLatin1Char(' ') + t("(Copy)");
    for (const int key : selectedRowKeys()) {
        const int index = datafile->getIndex(key);
        if (index < 0) {
            continue;
        }
        auto* copy = new C::slinedata;
        datafile->construcDataLine(copy);
        datafile->copyDataLine(datafile->doc.records.at(index), copy, pCopyProgress);
        if (stringField >= 0) {
            const QString id = datafile->doc.getFieldName(stringField);
            const QString value = copy->getStringValue(stringField, C::etString, id) + suffix;
            // The suffix is added to the search copy as well, so that it goes on matching the
            // visible text.
            const QString search = copy->getStringValueNoModified(stringField, C::etString, id) + suffix;
            copy->setStringValue(stringField, value, C::etString, id);
            if (ignoresDiaeresis(datafile)) {
                copy->setTextValueNoModified(stringField, search, C::etString, id);
            } else {
                copy->setStringValueNoModified(stringField, search, C::etString, id);
            }
        }
        copy->time = QDateTime::currentDateTimeUtc();
        copy->staticID = 0;
        datafile->doc.records.append(copy);
        datafile->localData.modified = true;
        rebuildThumbs(datafile->doc.records.size() - 1, false);
    }
    datafile->OnChectDBToUStaticID();
    UpdateListRecordsAdded(oldCount, datafile->doc.records.size() - oldCount);
    if (!catList->recordsAdded(oldCount, datafile->doc.records.size() - oldCount)) {
        catList->updateMenu(datafile);
    }
    listWidget->updateThumbs(datafile);
    updateControlStatus(false, false);
    pStatusWidget->addStatus(t("Item copied"));
    if (oldCount < datafile->doc.records.size()) {
        onSelectItem(oldCount);
    }
    pCopyProgress->setValue(100);
    if (itemPreview && itemPreview->statsFace()) {
        itemPreview->slotStatsRefresh();
    }
    pCopyProgress->close();
    // This function runs from the dialog's own signal, so the dialog is deleted from the event
    // loop after that signal has returned.
    pCopyProgress->deleteLater();
    pCopyProgress = nullptr;
}

// ---------------------------------------------------------------------------
// Deleting

int CDedorazor::removeRecordsByKey(CDataFile* db, CStorage* storage, const QList<int>& keys,
                                   const std::function<void(CDataFile::slinedata*)>& forget) {
    // Removes the records with the given keys in a fixed order: collect positions, tell the image
    // store, free the records, close the gaps, recount the formulas. The order matters, because
    // the store needs the old positions and the formulas the final ones. Returns how many records
    // went; with none found the database stays untouched.
    QVector<C::slinedata*>& records = db->doc.records;
    QHash<int, int> indexOfKey;
    indexOfKey.reserve(records.size());
    for (int i = 0; i < records.size(); ++i) {
        indexOfKey.insert(records.at(i)->key, i);
    }
    QVector<int> doomed;
    doomed.reserve(keys.size());
    for (const int key : keys) {
        const auto found = indexOfKey.constFind(key);
        if (found != indexOfKey.constEnd()) {
            doomed.append(found.value());
        }
    }
    std::sort(doomed.begin(), doomed.end());
    // A key given twice must not free its record twice: positions 5, 2, 5 become 2, 5.
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    if (doomed.isEmpty()) {
        return 0;
    }
    // The image store drops and renumbers the thumbnails of all of them in
    // one pass, from the indexes as they are before any removal.
    if (storage) {
        storage->delImageIds(doomed);
    }
    for (const int index : qAsConst(doomed)) {
        C::slinedata* record = records.at(index);
        if (forget) {
            forget(record);
        }
        db->freeDataLine(record);
        delete record;
        // Emptied slots keep the other positions valid during the loop. With A, B, C, D and
        // positions 1 and 3, the vector becomes A, null, C, null and is closed up to A, C in one
        // step below.
        records[index] = nullptr;
    }
    records.erase(std::remove(records.begin(), records.end(), nullptr), records.end());
    // The current index named a record that may be gone or have moved.
    db->localData.curItem = -1;
    db->recalcFormulas();
    return doomed.size();
}

int CDedorazor::deleteRecordsByKey(const QList<int>& keys) {
    // Records of a thumbnail task still running must not move under it.
    awaitThumbTasks();
    CEntryDlg* form = edlg ? edlg->m_pEntryDlg : nullptr;
    return removeRecordsByKey(datafile, m_pStorage, keys, [this, form](C::slinedata* record) {
        // The form and the preview may both point at a record that is about to be freed; each is
        // cleared only if it holds this one.
        if (form && form->m_pLineData == record) {
            form->m_pLineData = nullptr;
        }
        if (itemPreview && itemPreview->currentRecord == record) {
            itemPreview->currentRecord = nullptr;
        }
    });
}

void CDedorazor::OnDelItem() {
    CDataGridView* grid = listWidget->gridView;
    if (grid->selectedItemsCount() == 0) {
        return;
    }
    const QString skipKey = QStringLiteral("askDeleteItemDB");
    // The wish not to be asked again is stored in the document properties, so it belongs to this
    // database and not to the program.
    if (datafile->doc.docProperties.value(skipKey) != QLatin1String("skip_ask")) {
        bool dontAsk = false;
        const QString title = t("Question");
        const QString text = t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to delete selected item?");
        AutoSaveSuspension suspended(this);
        const int answer = m_deleteAsk ? m_deleteAsk(title, text, &dontAsk)
                                       : CInfoDlgWin::showAskMessageBox(title, text, settings, this, &dontAsk, false);
        if (answer != 0) {
            if (itemPreview) {
                itemPreview->currentRecord = nullptr;
            }
            return;
        }
        datafile->doc.docProperties.insert(skipKey, dontAsk ? QStringLiteral("skip_ask") : QString());
    }

    // Rows, keys and positions are gathered while the records are still there: the list and the
    // tree are told the positions from before the removal, and the last row is needed to choose
    // the next selection.
    const QVector<int> selectedRows = selectedGridRows();
    const int lastRow = selectedRows.isEmpty() ? -1 : selectedRows.last();
    const QList<int> keys = selectedRowKeys();
    QVector<int> doomed;
    for (const int key : keys) {
        const int index = datafile->getIndex(key);
        if (index >= 0) {
            doomed.append(index);
        }
    }
    // The removal counts the formulas of every record again (they may count
    // items by position): the records whose results it changed move too.
    const FormulaResults before(datafile);
    deleteRecordsByKey(keys);

    UpdateListRecordsRemoved(doomed);
    // These positions count in the shortened record list, so the grid must have processed the
    // removal first.
    const QVector<int> recounted = before.changedRecords(datafile);
    if (!recounted.isEmpty()) {
        UpdateListRecordsChanged(recounted);
    }
    if (itemPreview && itemPreview->isFastEditActive() && !(edlg && edlg->isVisible())) {
        OnFastEdit(false);
    }
    // The tree follows the same records, or counts afresh when it cannot.
    if (!catList->recordsRemoved(doomed) || (!recounted.isEmpty() && !catList->recordsChanged(recounted))) {
        catList->updateMenu(datafile);
    }
    listWidget->updateThumbs(datafile);
    pStatusWidget->addStatus(QStringLiteral("Item deleted"));
    datafile->localData.modified = true;
    if (itemPreview) {
        if (!datafile->doc.records.isEmpty()) {
            itemPreview->setPreviewHTML(QString(), QUrl());
        } else {
            itemPreview->setDefaulText();
        }
    }
    refreshStatistics();
    updateControlStatus(false, false);
    if (grid->rowCount() > 0) {
        // The selection stays near the deleted place. With 10 rows and rows 7 and 9 deleted, 8
        // rows remain and the smaller of 9 and 7 selects row 7, the last one. If no row was noted,
        // the -1 becomes 0 below.
        const int row = qMin(lastRow, grid->rowCount() - 1);
        const int index = rowRecordIndex(qMax(0, row));
        if (index >= 0) {
            onSelectItem(index);
        }
    }
    if (itemPreview) {
        itemPreview->currentRecord = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Selecting

void CDedorazor::onSelectItem(int index) {
    // Selects a record by its position in the database and acts as if its row had been clicked.
    // Positions out of range, records with key -1 and records the filter hides are ignored.
    if (!listWidget || !listWidget->gridView || !listWidget->cardList || !datafile || index < 0 ||
        index >= datafile->doc.records.size()) {
        return;
    }
    const int key = datafile->doc.records.at(index)->key;
    if (key == -1) {
        return;
    }
    const int row = gridRowOfKey(key);
    if (row < 0) {
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    grid->setCurrentCell(row, 0);
    CTableWidgetItem* cell = grid->item(row, 0);
    // The click signal is sent by hand, since setting the current cell is not a click and the
    // slots that listen for clicks would not run.
    emit grid->itemClicked(cell);
    grid->scrollToItem(cell);
}

void CDedorazor::OnCatItemSelected(int id) {
    // The filter is compared with the one shown last, so picking another item under the same
    // category does not filter the rows again.
    const bool refiltered =
        catList->filterValue != shownCategoryName || catList->filterFieldIndex != shownCategoryField;
    if (refiltered) {
        shownCategoryName = catList->filterValue;
        shownCategoryField = catList->filterFieldIndex;
        UpdateListRows();
        // Hidden cards are rebuilt when they are shown (OnThumb).
        if (!listWidget->cardList->isHidden()) {
            listWidget->updateThumbs(datafile);
        }
        updateControlStatus(false, false);
    }
    CDataGridView* grid = listWidget->gridView;
    // The id is a record key, with -1 for an entry that stands for no single item; a record that
    // the filter hides gives -1 as well.
    const int row = id == -1 || grid->rowCount() == 0 ? -1 : gridRowOfKey(id);
    if (row >= 0) {
        grid->setCurrentCell(row, 0);
        emit grid->itemClicked(grid->item(row, 0));
        return;
    }
    // A value or "All": the item page keeps its item while the grid lists it.
    if (refiltered) {
        showListedItem();
    }
}

// True means that the record is to be hidden. The filter of the database is asked first, then the
// value chosen in the tree.
bool CDedorazor::checkItemFilter(CDataFile::slinedata* record) {
    if (!datafile->checkFilter(record)) {
        return true;
    }
    const int field = catList->filterFieldIndex;
    // Without a valid category field the tree restricts nothing.
    if (field < 0 || field >= datafile->doc.docHeader.size()) {
        return false;
    }
    const QString chosen = catList->filterValue;
    const QString text = datafile->fieldToText(record, field, false, false);
    if (chosen.isEmpty()) {
        return !text.isEmpty(); // "Uncategorized": only records without a value
    }
    const C::sdtype& def = datafile->doc.docHeader.at(field);
    if (def.type == C::etTags) {
        // A whole tag of the record, compared by its id as the grid does.
        for (const int tag : record->getListIntValue(field, C::etTags, def.fieldId)) {
            if (tag >= 0 && tag < def.values.size() && def.values.at(tag) == chosen) {
                return false;
            }
        }
        return true;
    }
    return text != chosen;
}

void CDedorazor::UpdateListRow(int row, int column) {
    Q_UNUSED(column);
    // The grid refreshes by row alone, so the column makes no difference.
    listWidget->gridView->updateTableRow(row);
}
