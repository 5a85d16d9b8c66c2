/*
 * Shows the rows of gridModel, either directly or through a proxy, and gives callers handles on
 * its cells and headers. Handles hold source positions while the view works in its own rows and
 * columns: sourceIndex() and viewIndex() translate between the two, and mapThroughProxy decides
 * whether the proxy takes part. Handles returned as pointers belong to the view and live until
 * clearWidgetItems(), which a rebuild, a refilter and the destructor call. Reports of changed,
 * inserted or removed records are passed on only while the view shows its own proxy over
 * gridModel.
 */
#include "views/CDataGridView.h"

#include "views/CCustomHeaderView.h"
#include "views/CTableWidgetItem.h"
#include "views/CellColors.h"
#include "views/DataGridModel.h"
#include "views/GridRoles.h"
#include "views/iconDelegate.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <map>

CDataGridView::CDataGridView(CDataFile* file, CAppSettings* settings, QString styleName, QWidget* parent)
    : AweasomeTableView(settings, styleName, parent), dataFile(file) {
    header = new CCustomHeaderView(Qt::Horizontal, this);
    setHorizontalHeader(header);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header->setSortIndicatorShown(true);
    // A header created separately starts with sections that can be neither clicked nor moved,
    // unlike the one a table view makes for itself, so both are switched on here.
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    // A caption wider than its column ends in "…" rather than being clipped
    // at both sides without a sign that it is cut.
    header->setTextElideMode(Qt::ElideRight);
    // The index comes from the view's model, so it goes through item(), which turns it into a
    // handle on the source cell.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        emit itemDoubleClicked(item(index.row(), index.column()));
    });
}

// The base size is 12 pixels: a scale of 1.25 gives "15px" and 1.1 gives "13.2px".
QString CDataGridView::headerStyleSheet(double scale) {
    return QStringLiteral("QHeaderView { font-size: ") + QString::number(12 * scale, 'g', 6) + QStringLiteral("px; }");
}

CDataGridView::~CDataGridView() {
    clearWidgetItems();
    if (ownsModel) {
        // The proxy keeps a pointer to the source model: detach it first.
        if (auto* proxy = qobject_cast<QAbstractProxyModel*>(model())) {
            proxy->setSourceModel(nullptr);
        }
        delete gridModel;
    }
}

// Existing handles are bound to gridModel, not to newModel, which may be a proxy in front of it.
// Set gridModel before calling this.
void CDataGridView::setModel(QAbstractItemModel* newModel) {
    for (CTableWidgetItem* it : qAsConst(cellItems)) {
        it->setSourceModel(gridModel);
    }
    for (CTableWidgetItem* it : qAsConst(headerItems)) {
        it->setSourceModel(gridModel);
    }
    AweasomeTableView::setModel(newModel);
}

void CDataGridView::setDataFile(CDataFile* file) {
    if (file == dataFile) {
        return;
    }
    // The view and its handles take the new file before the model is told, so anything that reacts
    // to the model's change already finds the new file here.
    dataFile = file;
    for (CTableWidgetItem* it : qAsConst(cellItems)) {
        if (it->getDataFile() != file) {
            it->CTableItemBase::setDataFile(file);
        }
    }
    for (CTableWidgetItem* it : qAsConst(headerItems)) {
        if (it->getDataFile() != file) {
            it->CTableItemBase::setDataFile(file);
        }
    }
    if (gridModel) {
        gridModel->internalModelChange(file);
    }
}

// Widths are stored without the text scale and multiplied by it for display. At a scale of 1.5 a
// stored 33 is shown as 50, and storedColumnWidth() turns 50 back into 33.
int CDataGridView::shownColumnWidth(int stored) const {
    return qRound(stored * CellColors::textScale(dataFile ? dataFile->settings : nullptr));
}

int CDataGridView::storedColumnWidth(int shown) const {
    return qRound(shown / CellColors::textScale(dataFile ? dataFile->settings : nullptr));
}

void CDataGridView::setRowsHeight(int height) {
    rowsHeight = height;
    // Every row has the same contents height (the painters size each cell by
    // rowsHeight alone), so one row is measured as resizing the rows to their
    // contents would measure it, and all rows take that as a fixed size:
    // nothing lays out text per row, and rows made by a later reset follow.
    QHeaderView* rows = verticalHeader();
    int size = height;
    // An empty table has no row to measure, so the requested height itself is used, within the
    // header's limits.
    if (model() && model()->rowCount() > 0) {
        size = qMax(sizeHintForRow(0), rows->sectionSizeHint(0));
    }
    size = qBound(rows->minimumSectionSize(), size, rows->maximumSectionSize());
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(size);
}

void CDataGridView::updateGridView() {
    if (!gridModel) {
        return;
    }
    header->reset();
    // Deletes the handles given out so far: a pointer from item() or horizontalHeaderItem() must
    // not be kept across this call.
    clearWidgetItems();
    clearSelection();
    gridModel->resetModel();
    const int columns = gridModel->columnCount();
    for (int c = 0; c < columns; ++c) {
        setColumnWidth(c, shownColumnWidth(gridModel->columnWidth(c)));
        setColumnHidden(c, gridModel->columnHidden(c));
    }
    // Comes after the loop because hidden columns are left out of the ordering, so the hidden
    // flags must already be set.
    reorderColumns();
}

void CDataGridView::paintEvent(QPaintEvent* event) {
    // The picture cells ask for their thumbnails one row after another; those
    // that must be read from their files are decoded side by side first.
    auto* pictures = qobject_cast<iconDelegate*>(itemDelegateForColumn(1));
    if (pictures && gridModel && !isColumnHidden(1) && rowCount() > 0) {
        const int first = rowAt(event->rect().top());
        int last = rowAt(event->rect().bottom());
        // rowAt() gives -1 below the last row. With five rows in a taller view, the range
        // therefore ends at row 4.
        if (last < 0) {
            last = rowCount() - 1;
        }
        // A negative first row means that the area to paint starts below all rows, so there is
        // nothing to decode.
        if (first >= 0) {
            pictures->predecodeRows(first, last, event->rect().left(), event->rect().right());
        }
    }
    AweasomeTableView::paintEvent(event);
    // The decoded pictures serve this one paint only and are released once the base has drawn the
    // cells.
    if (pictures) {
        pictures->dropPredecoded();
    }
}

void CDataGridView::reorderColumns() {
    QAbstractItemModel* m = model();
    if (!m) {
        return;
    }
    // Key 10 x position, the next free key on a clash: up to ten columns of
    // equal position keep their logical order before spilling over.
    std::map<int, int> sectionByKey;
    const int count = header->count();
    for (int i = 0; i < count; ++i) {
        if (header->isSectionHidden(i)) {
            continue;
        }
        // Positions 2, 2 and 1 for sections 0, 1 and 2 give the keys 20, 21 and 10, so the
        // sections appear in the order 2, 0, 1.
        int key = 10 * m->headerData(i, Qt::Horizontal, g_nColumnListPriorityRole).toInt();
        while (sectionByKey.count(key)) {
            ++key;
        }
        sectionByKey[key] = i;
    }
    bool swapped = true;
    while (swapped) {
        swapped = false;
        int v = 0;
        // The map runs in key order, and each section is swapped into the next visual place from 0
        // on. Hidden sections have no entry and end up behind the visible ones. The loop stops
        // after a pass without a swap.
        for (const auto& entry : sectionByKey) {
            const int section = entry.second;
            if (header->visualIndex(section) != v) {
                header->swapSections(header->visualIndex(section), v);
                swapped = true;
            }
            ++v;
        }
    }
}

// Frees every handle the view has given out by pointer. Copies from itemValue() are not in these
// lists and stay with their holders.
void CDataGridView::clearWidgetItems() {
    qDeleteAll(cellItems);
    cellItems.clear();
    qDeleteAll(headerItems);
    headerItems.clear();
}

void CDataGridView::resetModel() {
    if (gridModel) {
        gridModel->resetModel();
    }
}

// Returns the proxy only if it is the grid's own kind and sits on gridModel. With any other model
// the record methods below return false without having done anything, so the caller can tell that
// the change was not passed on.
SortFilterDataGridModel* CDataGridView::ownProxy() const {
    auto* proxy = qobject_cast<SortFilterDataGridModel*>(model());
    return proxy && gridModel && proxy->dataModel() == gridModel ? proxy : nullptr;
}

bool CDataGridView::recordsChanged(const QVector<int>& rows) {
    if (!ownProxy()) {
        return false;
    }
    gridModel->recordsChanged(rows);
    return true;
}

bool CDataGridView::recordsInserted(int first, int count) {
    if (!ownProxy()) {
        return false;
    }
    gridModel->recordsInserted(first, count);
    return true;
}

bool CDataGridView::recordsRemoved(const QVector<int>& rows) {
    if (!ownProxy()) {
        return false;
    }
    gridModel->recordsRemoved(rows);
    return true;
}

bool CDataGridView::refilterRows() {
    SortFilterDataGridModel* proxy = ownProxy();
    if (!proxy) {
        return false;
    }
    // Runs only once the proxy is known to be usable, so a false result leaves handles and
    // selection untouched. After a true result, handles must be fetched again.
    clearWidgetItems();
    // As after a rebuild: no current cell or selection, and no signals for
    // dropping them.
    if (selectionModel()) {
        selectionModel()->reset();
    }
    proxy->refilter();
    return true;
}

void CDataGridView::updateTableRow(int nRow) {
    // The proxy is told first, and the row number is checked against the row count that results.
    // nRow counts rows of the model on view, not source rows.
    if (auto* proxy = qobject_cast<SortFilterDataGridModel*>(model())) {
        proxy->recordsChanged();
    }
    QAbstractItemModel* m = model();
    if (!m || nRow < 0 || nRow >= m->rowCount() || m->columnCount() == 0) {
        return;
    }
    emit m->dataChanged(m->index(nRow, 0), m->index(nRow, m->columnCount() - 1));
}

// Turns a row and column as callers give them into a gridModel index. Without proxy mapping they
// are taken as source numbers already. With mapping on, a model that is no proxy gives an invalid
// index.
QModelIndex CDataGridView::sourceIndex(int row, int column) const {
    QAbstractItemModel* m = model();
    if (!gridModel || !m) {
        return {};
    }
    if (!mapThroughProxy) {
        return gridModel->index(row, column);
    }
    auto* proxy = qobject_cast<QAbstractProxyModel*>(m);
    if (!proxy) {
        return {};
    }
    return proxy->mapToSource(proxy->index(row, column));
}

// The way back from a handle to the view. A row that the proxy filters out gives an invalid index.
// Without mapping, the source index is returned only if the view shows gridModel itself, since an
// index of another model is of no use to its selection or scrolling.
QModelIndex CDataGridView::viewIndex(const CTableWidgetItem* it) const {
    if (!gridModel || !it) {
        return {};
    }
    const QModelIndex source = gridModel->index(it->row(), it->column());
    if (!mapThroughProxy) {
        return model() == gridModel ? source : QModelIndex();
    }
    auto* proxy = qobject_cast<QAbstractProxyModel*>(model());
    return proxy ? proxy->mapFromSource(source) : QModelIndex();
}

CTableWidgetItem* CDataGridView::item(int row, int column) {
    if (row < 0 || column < 0 || !gridModel) {
        return nullptr;
    }
    const QModelIndex source = sourceIndex(row, column);
    if (!source.isValid()) {
        return nullptr;
    }
    // Only the newest handle is compared, so repeated calls for one cell share a handle, while
    // going back to an earlier cell creates another.
    if (!cellItems.isEmpty() &&
        cellItems.last()->isEqualFields(dataFile, gridModel, source.row(), source.column())) {
        return cellItems.last();
    }
    auto* it = new CTableWidgetItem(dataFile, gridModel, source.row(), source.column());
    it->view = this;
    cellItems.append(it);
    return it;
}

// Unlike item(), this returns a copy that the view does not track. A position that cannot be
// mapped gives one with no model and with row and column -1.
CTableWidgetItem CDataGridView::itemValue(int row, int column) {
    const QModelIndex source = row >= 0 && column >= 0 ? sourceIndex(row, column) : QModelIndex();
    CTableWidgetItem result(dataFile, source.isValid() ? gridModel : nullptr, source.isValid() ? source.row() : -1,
                            source.isValid() ? source.column() : -1);
    result.view = this;
    return result;
}

// Without a current cell the index has row and column -1, for which item() returns null.
CTableWidgetItem* CDataGridView::currentItem() {
    const QModelIndex index = currentIndex();
    return item(index.row(), index.column());
}

int CDataGridView::currentRow() const {
    return currentIndex().row();
}

void CDataGridView::setCurrentCell(int row, int column) {
    if (QAbstractItemModel* m = model()) {
        setCurrentIndex(m->index(row, column));
    }
}

// The flags decide what happens to the selection: NoUpdate, for example, moves the current cell
// and leaves the selection alone.
void CDataGridView::setCurrentCell(int row, int column, QItemSelectionModel::SelectionFlags flags) {
    QAbstractItemModel* m = model();
    if (m && selectionModel()) {
        selectionModel()->setCurrentIndex(m->index(row, column), flags);
    }
}

// With mapping on, this is the row on view, or -1 if the proxy hides it, as an invalid index has
// row -1. Without mapping it is the handle's source row.
int CDataGridView::row(const CTableWidgetItem* it) const {
    if (!gridModel || !it) {
        return -1;
    }
    if (!mapThroughProxy) {
        return it->row();
    }
    return viewIndex(it).row();
}

int CDataGridView::column(const CTableWidgetItem* it) const {
    if (!gridModel || !it) {
        return -1;
    }
    if (!mapThroughProxy) {
        return it->column();
    }
    return viewIndex(it).column();
}

// Overwrites both arguments. They become -1 if the cell has no source, and stay as they are when
// mapping is off.
void CDataGridView::mapToSourceIndices(int& row, int& column) const {
    if (!mapThroughProxy) {
        return;
    }
    const QModelIndex source = sourceIndex(row, column);
    row = source.row();
    column = source.column();
}

CTableWidgetItem* CDataGridView::horizontalHeaderItem(int column) {
    if (column < 0 || !gridModel) {
        return nullptr;
    }
    int sourceColumn = column;
    if (mapThroughProxy) {
        // The proxy maps cells rather than headers, so the column is looked up through its cell in
        // row 0. Without any row on view there is no such cell and the result is null.
        const QModelIndex source = sourceIndex(0, column);
        if (!source.isValid()) {
            return nullptr;
        }
        sourceColumn = source.column();
    }
    // Each call creates a new handle, which stays in headerItems until the next clearing. Row 0 is
    // only a filler, as header data is read by column.
    auto* it = new CTableWidgetItem(dataFile, gridModel, 0, sourceColumn);
    it->setItemDataLocation(CDataGridItem::HorizontalHeader);
    it->view = this;
    headerItems.append(it);
    return it;
}

int CDataGridView::visualRow(int row) const {
    return verticalHeader()->visualIndex(row);
}

int CDataGridView::rowCount() const {
    return gridModel && model() ? model()->rowCount() : 0;
}

int CDataGridView::columnCount() const {
    return gridModel && model() ? model()->columnCount() : 0;
}

// Counts cells, not rows. Selecting whole rows also selects their cells in hidden columns, which
// are left out: two rows of five columns, two of them hidden, count as 6.
int CDataGridView::selectedItemsCount() const {
    if (!selectionModel()) {
        return 0;
    }
    int count = 0;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        if (!isColumnHidden(index.column())) {
            ++count;
        }
    }
    return count;
}

// First means first in the selection model's list, which is not sorted by position. Hidden columns
// are not skipped here.
CTableWidgetItem* CDataGridView::firstSelectedItem() {
    if (!selectionModel()) {
        return nullptr;
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : item(selected.first().row(), selected.first().column());
}

CTableWidgetItem* CDataGridView::lastSelectedItem() {
    if (!selectionModel()) {
        return nullptr;
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : item(selected.last().row(), selected.last().column());
}

bool CDataGridView::isItemSelected(const CTableWidgetItem* it) const {
    if (!selectionModel() || !it) {
        return false;
    }
    const QModelIndex index = viewIndex(it);
    if (!index.isValid()) {
        return false;
    }
    // When selection goes by rows, the handle counts as selected only if its whole row is.
    if (selectionBehavior() == QAbstractItemView::SelectRows) {
        return selectionModel()->isRowSelected(index.row(), QModelIndex());
    }
    return selectionModel()->isSelected(index);
}

void CDataGridView::scrollToItem(const CTableWidgetItem* it, QAbstractItemView::ScrollHint hint) {
    if (!it || !gridModel) {
        return;
    }
    const QModelIndex index = viewIndex(it);
    if (index.isValid()) {
        scrollTo(index, hint);
    }
}

// The base handles the press before the signal goes out, so receivers find the new selection and
// current cell.
void CDataGridView::mousePressEvent(QMouseEvent* event) {
    qDebug() << "CDataGridView mousePressEvent";
    AweasomeTableView::mousePressEvent(event);
    emit mousePressEventSignal(event);
    setFocus();
}

void CDataGridView::keyPressEvent(QKeyEvent* event) {
    qDebug() << "CDataGridView keyPressEvent  ";
    // Left and Right scroll by one step instead of moving the current cell.
    if (event->key() == Qt::Key_Left) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
    } else if (event->key() == Qt::Key_Right) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
    } else {
        AweasomeTableView::keyPressEvent(event);
    }
    setFocus();
}

// Emitted after the base has dealt with the change. During selectAll() it therefore falls between
// the start and end signals.
void CDataGridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    AweasomeTableView::selectionChanged(selected, deselected);
    emit itemSelectionChanged();
}

void CDataGridView::selectAll() {
    emit signalSelectAllStart();
    AweasomeTableView::selectAll();
    emit signalSelectAllEnd();
}
