/*
 * Serves a grid's cells to Qt views through two layers: a table model that forwards requests to
 * its data provider, and a proxy that sorts and filters rows without touching the records. Record
 * changes arrive after the fact: the model tells the provider first, then signals the proxy, which
 * corrects its kept order. That order lives in m_order (source rows as sorted), m_shown (those of
 * them that pass the filter), m_proxyRow (source row to shown row, -1 when hidden) and m_tie (rank
 * among equals), which must change together. While a reset of the source is open, the proxy
 * ignores sort, filter and change calls, since the end of the reset rebuilds everything.
 */
#include "views/DataGridModel.h"

#include "views/IGridDataProviderBase.h"

#include <algorithm>
#include <numeric>

DataGridModel::DataGridModel(IGridDataProviderBase* provider, bool ownsProvider)
    : QAbstractTableModel(nullptr), provider(provider), ownsProvider(ownsProvider) {}

DataGridModel::~DataGridModel() {
    // The provider is deleted here only when ownership was handed over at construction; otherwise
    // it belongs to the caller.
    if (ownsProvider) {
        delete provider;
    }
}

QModelIndex DataGridModel::index(int row, int column, const QModelIndex& parent) const {
    // The row limit comes from this model's rowCount, not the provider's, so that it agrees with
    // the count announced while an insertion or removal is being told.
    if (!provider || row < 0 || column < 0 || row >= rowCount(parent) ||
        column >= provider->columnCount(parent)) {
        return {};
    }
    return createIndex(row, column);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.row() >= 0 && index.column() >= 0 && index.model()) {
        result |= Qt::ItemIsSelectable;
    }
    return result;
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
    // m_toldRows is -1 except while recordsInserted or recordsRemoved is telling a change. In
    // between it stands in for the provider's count, which is already the new one.
    if (m_toldRows >= 0 && !parent.isValid()) {
        return m_toldRows;
    }
    return provider ? provider->rowCount(parent) : 0;
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return provider ? provider->columnCount(parent) : 0;
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    return provider ? provider->data(index, role) : QVariant();
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!provider) {
        return {};
    }
    const QVariant value = provider->headerData(section, orientation, role);
    if (value.isValid()) {
        return value;
    }
    // The base class would fill an empty display header with the section number plus one, so a
    // column without a title would show a digit. An empty string prevents that; other roles still
    // take the base default.
    if (role == Qt::DisplayRole) {
        return QString();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int DataGridModel::columnWidth(int nColumn) const {
    return provider ? provider->columnWidth(nColumn) : 100;
}

bool DataGridModel::columnHidden(int nColumn) const {
    return provider ? provider->columnHidden(nColumn) : true;
}

bool DataGridModel::rowHidden(int nRow) const {
    // Without a provider a row counts as hidden, which fits the row count of 0.
    return provider ? provider->rowHidden(nRow) : true;
}

bool DataGridModel::lessThan(QModelIndex left, QModelIndex right) const {
    return provider ? provider->lessThan(left, right) : true;
}

void DataGridModel::internalModelChange(void* model_ptr) {
    // The provider decides whether anything changed; when it reports false, the views keep their
    // selection and scroll position because no reset is sent.
    if (provider && provider->internalModelChange(model_ptr)) {
        resetModel();
    }
}

void DataGridModel::beginSort(int column) {
    if (provider) {
        provider->beginSort(column);
    }
}

void DataGridModel::endSort() {
    if (provider) {
        provider->endSort();
    }
}

bool DataGridModel::sortRows(int column, bool descending, QVector<int>& rows) const {
    return provider && provider->sortRows(column, descending, rows);
}

void DataGridModel::recordsChanged(const QVector<int>& rows) {
    if (!rows.isEmpty()) {
        // The provider hears of the change before the signal goes out, because the proxy compares
        // rows again while handling it and the provider's kept sort keys must follow first.
        if (provider) {
            provider->recordsChanged(rows);
        }
        emit recordValuesChanged(rows);
    }
}

void DataGridModel::recordsInserted(int first, int count) {
    if (!provider || count <= 0) {
        return;
    }
    // The records are in already: the rows before them are announced as the
    // count until the insertion is told.
    provider->recordsInserted(first, count);
    // With 10 records and 2 more put in at 4, the provider already says 12, so 10 is announced
    // during beginInsertRows for rows 4 to 5. The override ends before endInsertRows, whose
    // listeners must see 12.
    m_toldRows = provider->rowCount(QModelIndex()) - count;
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_toldRows = -1;
    endInsertRows();
}

void DataGridModel::recordsRemoved(QVector<int> rows) {
    if (!provider || rows.isEmpty()) {
        return;
    }
    // The runs below need ascending row numbers, and a row named twice would make the announced
    // count too high.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    provider->recordsRemoved(rows);
    // The records are gone already: the count before is announced until each
    // run of rows is told, the highest run first so that lower rows keep
    // their numbers.
    m_toldRows = provider->rowCount(QModelIndex()) + rows.size();
    int end = rows.size();
    // Rows 2, 3 and 7 removed from 10 records: the provider says 7, so the count starts at 10. The
    // run 7 to 7 is told first and leaves 9, then 2 to 3 leaves 7, which is the provider's count
    // again.
    while (end > 0) {
        int begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1) {
            --begin;
        }
        const int first = rows.at(begin);
        const int last = rows.at(end - 1);
        beginRemoveRows(QModelIndex(), first, last);
        // The count drops between begin and end, where Qt expects the model to change, so that
        // listeners to the end of this run see it gone while lower runs still count.
        m_toldRows -= last - first + 1;
        endRemoveRows();
        end = begin;
    }
    m_toldRows = -1;
}

void DataGridModel::resetModel() {
    // The proxies filter and sort again while the reset ends (their views
    // ask for the rows at once): one sort bracket covers it.
    beginResetModel();
    // The proxies open brackets of their own inside this one when they sort, so beginSort and
    // endSort have to nest.
    beginSort(-1);
    endResetModel();
    endSort();
}

SortFilterDataGridModel::SortFilterDataGridModel(DataGridModel* model, bool ownsModel, QObject* parent)
    : QAbstractProxyModel(parent), model(model), ownsModel(ownsModel) {
    QAbstractProxyModel::setSourceModel(model);
    connectModel();
    rebuild();
}

SortFilterDataGridModel::~SortFilterDataGridModel() {
    if (ownsModel) {
        // The base class lets go of the model before the delete, so it is not left with a pointer
        // to a destroyed source.
        QAbstractProxyModel::setSourceModel(nullptr);
        delete model;
    }
}

void SortFilterDataGridModel::connectModel() {
    if (!model) {
        return;
    }
    // Any change of the model's columns or layout is taken as a reset.
    const auto begin = [this] {
        // Depth counts open begin signals, so a layout change told inside a reset gives the views
        // one reset, opened by the outermost begin.
        if (m_resetDepth++ == 0) {
            beginResetModel();
        }
    };
    const auto end = [this] {
        // An end without a begin is ignored. The depth is back at 0 before endResetModel, because
        // columnCount gives 0 while it is raised and the views ask for it at once.
        if (m_resetDepth > 0 && --m_resetDepth == 0) {
            rebuild();
            endResetModel();
        }
    };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(model, &QAbstractItemModel::modelReset, this, end);
    // Rows come and go only after the fact (recordsInserted, recordsRemoved):
    // each is put in or taken out of the kept order alone.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { onRowsRemoved(first, last); });
    connect(model, &DataGridModel::recordValuesChanged, this, &SortFilterDataGridModel::onValuesChanged);
    connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
    connect(model, &QAbstractItemModel::columnsInserted, this, end);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
    connect(model, &QAbstractItemModel::columnsRemoved, this, end);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
    connect(model, &QAbstractItemModel::layoutChanged, this, end);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) {
                // Neighbouring source rows may lie far apart in the proxy, so each shown row gets
                // a signal of its own. Neither order nor filter is looked at here; that is left to
                // recordValuesChanged.
                for (int row = topLeft.row(); row <= bottomRight.row() && row >= 0; ++row) {
                    const int shown = m_proxyRow.value(row, -1);
                    if (shown >= 0) {
                        emit dataChanged(index(shown, topLeft.column()), index(shown, bottomRight.column()), roles);
                    }
                }
            });
    connect(model, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal) {
                    emit headerDataChanged(orientation, first, last);
                }
            });
}

QModelIndex SortFilterDataGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= m_shown.size() || column >= columnCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex SortFilterDataGridModel::parent(const QModelIndex&) const {
    return {};
}

QModelIndex SortFilterDataGridModel::sibling(int row, int column, const QModelIndex&) const {
    return index(row, column);
}

int SortFilterDataGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shown.size();
}

int SortFilterDataGridModel::columnCount(const QModelIndex& parent) const {
    // No columns are given while a source reset is open, which also makes index() refuse every
    // cell until the kept rows match the source again.
    return parent.isValid() || !model || m_resetDepth > 0 ? 0 : model->columnCount();
}

bool SortFilterDataGridModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex SortFilterDataGridModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!model || !proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= m_shown.size()) {
        return {};
    }
    // During onRowsRemoved an entry of m_shown may be -1, a record already gone. The model's
    // index() refuses negative rows, so such a cell maps to an invalid index.
    return model->index(m_shown.at(proxyIndex.row()), proxyIndex.column());
}

QModelIndex SortFilterDataGridModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != model) {
        return {};
    }
    // Both a filtered row and a source row outside the map give -1 here, and so an invalid index.
    const int row = m_proxyRow.value(sourceIndex.row(), -1);
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant SortFilterDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!model) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return model->headerData(section, orientation, role);
    }
    if (section < 0 || section >= m_shown.size()) {
        return {};
    }
    return model->headerData(m_shown.at(section), orientation, role);
}

bool SortFilterDataGridModel::filterAcceptsRow(int sourceRow) const {
    return model && !model->rowHidden(sourceRow);
}

// Starts over from stored order, with ties equal to the row numbers. Only the current sort column
// survives as a key, so the effect of columns sorted earlier is lost. Callers wrap this in a model
// reset, because it sends no signals itself.
void SortFilterDataGridModel::rebuild() {
    const int rows = model ? model->rowCount() : 0;
    m_order.resize(rows);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_tie = m_order;
    m_nextTie = rows;
    m_keys.clear();
    if (model && m_sortColumn >= 0 && m_sortColumn < model->columnCount()) {
        m_keys.append({m_sortColumn, m_sortOrder});
    }
    m_orderStale = false;
    sortAll();
    pickShown();
}

void SortFilterDataGridModel::sortAll() {
    sortBy(m_sortColumn, m_sortOrder);
}

// Freezes the present order as the new tie ranks. For an m_order of 2, 0, 1 the ranks become 1, 2,
// 0 for rows 0, 1, 2. The keys are cleared because the order they produced is now held by the
// ties.
void SortFilterDataGridModel::restartTies() {
    m_tie.resize(m_order.size());
    for (int i = 0; i < m_order.size(); ++i) {
        m_tie[m_order.at(i)] = i;
    }
    m_nextTie = m_order.size();
    m_keys.clear();
}

// Sorts m_order in place and stably from the order it already has, so equal rows keep the result
// of earlier sorts. A column outside the model, or fewer than two rows, leaves the order alone.
void SortFilterDataGridModel::sortBy(int sortColumn, Qt::SortOrder sortOrder) {
    if (!model || sortColumn < 0 || sortColumn >= model->columnCount() || m_order.size() < 2) {
        return;
    }
    // The keys are dropped again even if the sort throws.
    struct SortKeys {
        DataGridModel* model;
        ~SortKeys() { model->endSort(); }
    } keys{model};
    model->beginSort(sortColumn);
    const int column = sortColumn;
    // The provider may sort the whole list by its own means; only when it declines are rows
    // compared one pair at a time.
    if (model->sortRows(column, sortOrder == Qt::DescendingOrder, m_order)) {
        return;
    }
    DataGridModel* m = model;
    if (sortOrder == Qt::AscendingOrder) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [m, column](int a, int b) { return m->lessThan(m->index(a, column), m->index(b, column)); });
    } else {
        // Descending swaps the operands instead of reversing an ascending result, which would turn
        // equal rows around. Values 5, 5, 3 in rows 0, 1, 2 give 0, 1, 2 this way; reversing would
        // give 1, 0, 2.
        std::stable_sort(m_order.begin(), m_order.end(),
                         [m, column](int a, int b) { return m->lessThan(m->index(b, column), m->index(a, column)); });
    }
}

void SortFilterDataGridModel::pickShown() {
    const int rows = m_order.size();
    // The filter walks the records in stored order, as they lie in memory;
    // in the sorted order each would be a jump.
    QVector<char> pass(rows);
    for (int row = 0; row < rows; ++row) {
        pass[row] = filterAcceptsRow(row) ? 1 : 0;
    }
    m_shown.clear();
    m_shown.reserve(rows);
    // The fill also resizes the map to the current number of records, and rows that fail the
    // filter simply keep the -1.
    m_proxyRow.fill(-1, rows);
    for (int row : qAsConst(m_order)) {
        if (pass.at(row)) {
            m_proxyRow[row] = m_shown.size();
            m_shown.append(row);
        }
    }
}

// Runs a change of the shown rows while keeping persistent indexes, such as selections, on their
// records. Each is noted as a source row before the change, since m_shown is rewritten by it, and
// looked up again afterwards.
void SortFilterDataGridModel::changeLayout(const std::function<void()>& change,
                                           QAbstractItemModel::LayoutChangeHint hint) {
    emit layoutAboutToBeChanged({}, hint);
    // The list is read after the signal, because views may create persistent indexes in answer to
    // it.
    const QModelIndexList before = persistentIndexList();
    QVector<QPair<int, int>> cells; // source row, column of each
    cells.reserve(before.size());
    for (const QModelIndex& index : before) {
        cells.append({m_shown.value(index.row(), -1), index.column()});
    }
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& cell : qAsConst(cells)) {
        const int row = cell.first < 0 ? -1 : m_proxyRow.value(cell.first, -1);
        // A record the filter now hides has no proxy row, so its persistent indexes become
        // invalid.
        after.append(row < 0 ? QModelIndex() : index(row, cell.second));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, hint);
}

void SortFilterDataGridModel::sort(int column, Qt::SortOrder order) {
    if (!model || m_resetDepth > 0) {
        return;
    }
    changeLayout(
        [this, column, order] {
            m_sortColumn = column;
            m_sortOrder = order;
            // A negative column means stored order: the keys go, and sortAll below finds nothing
            // to sort by.
            if (column < 0) {
                std::iota(m_order.begin(), m_order.end(), 0);
                restartTies();
            } else if (m_orderStale) {
                // Records changed in place sort from the order they show.
                restartTies();
            }
            if (column >= 0 && column < model->columnCount()) {
                // Rows equal in this column keep the order they had, which
                // the columns sorted before and the tie ranks give.
                m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(),
                                            [column](const QPair<int, Qt::SortOrder>& key) {
                                                return key.first == column;
                                            }),
                             m_keys.end());
                // The newest column leads and the older ones settle its equal rows. Sorting by 2,
                // then 5, gives the keys 5, 2; sorting by 2 again gives 2, 5.
                m_keys.prepend({column, order});
            }
            m_orderStale = false;
            sortAll();
            pickShown();
        },
        QAbstractItemModel::VerticalSortHint);
}

void SortFilterDataGridModel::refilter() {
    if (!model || m_resetDepth > 0) {
        return;
    }
    // A different number of records means the kept rows no longer match the source, so all is
    // rebuilt rather than filtered.
    if (model->rowCount() != m_order.size()) {
        invalidate();
        return;
    }
    changeLayout(
        [this] {
            if (m_orderStale) {
                // Records changed in place sort stably from the order they
                // show, which the ties take.
                m_orderStale = false;
                // This empties m_keys, so the current sort column has to be added again below or
                // later placements would go by ties alone.
                restartTies();
                if (m_sortColumn >= 0 && m_sortColumn < model->columnCount()) {
                    m_keys.append({m_sortColumn, m_sortOrder});
                }
                sortAll();
            }
            // The filter is asked about every row afresh; unless the order was stale, m_order
            // stays as it is.
            pickShown();
        },
        QAbstractItemModel::NoLayoutChangeHint);
}

void SortFilterDataGridModel::invalidate() {
    // An open source reset will rebuild at its end, so nothing is done twice.
    if (m_resetDepth > 0) {
        return;
    }
    beginResetModel();
    rebuild();
    endResetModel();
}

// Compares two source rows the way the chain of stable sorts ordered them: newest key first, then
// older ones, then the tie rank. It must agree with sortBy, because single rows are placed by it
// into lists that sortBy ordered.
bool SortFilterDataGridModel::orderLess(int a, int b) const {
    const int columns = model->columnCount();
    for (const auto& key : m_keys) {
        if (key.first >= columns) {
            continue;
        }
        const QModelIndex left = model->index(a, key.first);
        const QModelIndex right = model->index(b, key.first);
        const bool ascending = key.second == Qt::AscendingOrder;
        if (model->lessThan(ascending ? left : right, ascending ? right : left)) {
            return true;
        }
        // lessThan giving false may mean greater or equal, so the reverse is asked too; only equal
        // rows go on to the next key.
        if (model->lessThan(ascending ? right : left, ascending ? left : right)) {
            return false;
        }
    }
    return m_tie.at(a) < m_tie.at(b);
}

// Binary search for the place of `row` in a list already ordered by orderLess. With `skip` at 0 or
// above, the entry there is treated as absent and the result counts positions without it.
int SortFilterDataGridModel::placeIn(const QVector<int>& rows, int row, int skip) const {
    // The tie ranks make the order total: the first entry after `row`.
    int low = 0;
    int high = rows.size() - (skip >= 0 ? 1 : 0);
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // With rows 4, 7, 9 and skip 1 the search runs over two entries, and mid 1 reads 9 instead
        // of 7.
        const int at = rows.at(skip >= 0 && mid >= skip ? mid + 1 : mid);
        if (orderLess(at, row)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

void SortFilterDataGridModel::placeInOrder(int row) {
    m_order.insert(placeIn(m_order, row, -1), row);
}

// Brings m_proxyRow in line with m_shown for positions from `from` up to, not including, `to`. The
// entries there must be real source rows, not -1.
void SortFilterDataGridModel::renumberShown(int from, int to) {
    for (int i = qMax(0, from); i < to && i < m_shown.size(); ++i) {
        m_proxyRow[m_shown.at(i)] = i;
    }
}

void SortFilterDataGridModel::onValuesChanged(const QVector<int>& changedRows) {
    if (!model || m_resetDepth > 0) {
        return;
    }
    if (model->rowCount() != m_order.size()) {
        invalidate();
        return;
    }
    if (m_orderStale) {
        // Other records changed unannounced: every row sorts again.
        refilter();
        return;
    }
    const int count = m_order.size();
    // The flags drop repeated and out-of-range rows, so each row is taken out and put back exactly
    // once.
    QVector<char> changed(count, 0);
    QVector<int> rows;
    for (int row : changedRows) {
        if (row >= 0 && row < count && !changed.at(row)) {
            changed[row] = 1;
            rows.append(row);
        }
    }
    if (rows.isEmpty()) {
        return;
    }
    // Every changed row out of the order first, so that each finds its
    // place among rows whose values are those they were sorted by.
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [&changed](int row) { return changed.at(row); }),
                  m_order.end());
    for (int row : qAsConst(rows)) {
        placeInOrder(row);
    }
    const int lastColumn = columnCount() - 1;
    if (rows.size() == 1) {
        const int row = rows.first();
        const int was = m_proxyRow.at(row);
        const bool passes = filterAcceptsRow(row);
        if (was >= 0 && passes) {
            // The row still stands in m_shown at its old place with a changed value, which would
            // mislead the search, so that entry is skipped.
            const int to = placeIn(m_shown, row, was);
            // `to` is the final position. A move from 1 to 3 is told to Qt as destination 4, one
            // from 3 to 1 as destination 1. A move onto its own place is one Qt refuses, so it is
            // left out.
            if (to != was) {
                // Qt counts the destination among the rows before the move.
                beginMoveRows(QModelIndex(), was, was, QModelIndex(), to > was ? to + 1 : to);
                m_shown.remove(was);
                m_shown.insert(to, row);
                renumberShown(qMin(was, to), qMax(was, to) + 1);
                endMoveRows();
            }
            // Sent even when the row stays put, as its cells may show new text.
            if (lastColumn >= 0) {
                emit dataChanged(index(to, 0), index(to, lastColumn));
            }
        } else if (was >= 0) {
            beginRemoveRows(QModelIndex(), was, was);
            m_shown.remove(was);
            // The row has left m_shown, so renumbering cannot reach its entry and it is cleared by
            // hand.
            m_proxyRow[row] = -1;
            renumberShown(was, m_shown.size());
            endRemoveRows();
        } else if (passes) {
            const int to = placeIn(m_shown, row, -1);
            beginInsertRows(QModelIndex(), to, to);
            m_shown.insert(to, row);
            renumberShown(to, m_shown.size());
            endInsertRows();
        }
        return;
    }
    // Several rows: the shown rows picked again from the order, the filter
    // asked about the changed rows only.
    QVector<int> shown;
    shown.reserve(m_shown.size() + rows.size());
    for (int row : qAsConst(m_order)) {
        // m_proxyRow still holds the old positions here, so for unchanged rows it gives the last
        // answer of the filter.
        if (changed.at(row) ? filterAcceptsRow(row) : m_proxyRow.at(row) >= 0) {
            shown.append(row);
        }
    }
    // Same rows in the same order: only the cells need repainting, and the layout is left alone.
    if (shown == m_shown) {
        for (int row : qAsConst(rows)) {
            const int at = m_proxyRow.at(row);
            if (at >= 0 && lastColumn >= 0) {
                emit dataChanged(index(at, 0), index(at, lastColumn));
            }
        }
        return;
    }
    changeLayout(
        [this, &shown] {
            // By now changeLayout has noted the source rows of the persistent indexes from the old
            // list, so it can be replaced.
            m_shown = std::move(shown);
            m_proxyRow.fill(-1, m_order.size());
            renumberShown(0, m_shown.size());
        },
        QAbstractItemModel::NoLayoutChangeHint);
}

void SortFilterDataGridModel::onRowsInserted(int first, int last) {
    if (!model || m_resetDepth > 0) {
        return;
    }
    const int count = last - first + 1;
    // m_order holds every source row, so its size is the count before the insertion. If the
    // numbers do not add up, a change was missed and the order is rebuilt.
    if (first < 0 || count <= 0 || first > m_order.size() || model->rowCount() != m_order.size() + count) {
        invalidate();
        return;
    }
    if (first < m_order.size()) {
        // Rows from `first` on move up by `count`.
        for (int& row : m_order) {
            // With 3 rows inserted at 2, source row 1 stays and row 2 becomes 5. Both lists keep
            // their sequence, since only the numbers change.
            row += row >= first ? count : 0;
        }
        for (int& row : m_shown) {
            row += row >= first ? count : 0;
        }
    }
    // This map and m_tie are indexed by source row, so they open a gap at the same place. The 0
    // ranks are placeholders, each replaced before its row is first compared.
    m_proxyRow.insert(first, count, -1);
    m_tie.insert(first, count, 0);
    for (int row = first; row <= last; ++row) {
        // A new row follows every row in the order the sorts started from,
        // as it follows them in stored order.
        m_tie[row] = m_nextTie++;
        placeInOrder(row);
        if (!filterAcceptsRow(row)) {
            continue;
        }
        // New rows can land anywhere in the sorted view, so each shown one is told as an insertion
        // of its own.
        const int to = placeIn(m_shown, row, -1);
        beginInsertRows(QModelIndex(), to, to);
        m_shown.insert(to, row);
        renumberShown(to, m_shown.size());
        endInsertRows();
    }
}

void SortFilterDataGridModel::onRowsRemoved(int first, int last) {
    if (!model || m_resetDepth > 0) {
        return;
    }
    const int count = last - first + 1;
    // Checked against the count before the removal, as for insertions; a mismatch rebuilds
    // everything.
    if (first < 0 || count <= 0 || last >= m_order.size() || model->rowCount() != m_order.size() - count) {
        invalidate();
        return;
    }
    // The source numbers first: removed rows stay as proxy rows of no
    // record (-1) until their removal is told.
    QVector<int> gone;
    for (int row = first; row <= last; ++row) {
        // The proxy positions are collected before m_proxyRow is cut, as they cannot be looked up
        // afterwards.
        if (m_proxyRow.at(row) >= 0) {
            gone.append(m_proxyRow.at(row));
        }
    }
    // With rows 3 to 4 removed, row 2 stays 2, row 4 becomes -1 and row 7 becomes 5.
    const auto renumber = [first, last, count](int row) {
        return row < first ? row : (row > last ? row - count : -1);
    };
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                 [first, last](int row) { return row >= first && row <= last; }),
                  m_order.end());
    for (int& row : m_order) {
        row = renumber(row);
    }
    for (int& row : m_shown) {
        row = renumber(row);
    }
    m_proxyRow.remove(first, count);
    // The remaining ranks keep their gaps, which does no harm since they are only compared.
    // m_nextTie is not lowered, so later rows still rank after all of these.
    m_tie.remove(first, count);
    std::sort(gone.begin(), gone.end());
    // Runs of removed proxy rows, the highest first; many runs (rows picked
    // all over the grid) are told as one reset.
    QVector<QPair<int, int>> runs;
    for (int i = gone.size() - 1; i >= 0;) {
        int j = i;
        while (j > 0 && gone.at(j - 1) == gone.at(j) - 1) {
            --j;
        }
        // Removed proxy rows 1, 2 and 5 give the runs 5 to 5, then 1 to 2.
        runs.append({gone.at(j), gone.at(i)});
        i = j - 1;
    }
    if (runs.size() > 8) {
        beginResetModel();
        // The -1 entries must go before renumbering, which uses each entry as an index into
        // m_proxyRow.
        m_shown.removeAll(-1);
        renumberShown(0, m_shown.size());
        endResetModel();
        return;
    }
    // Going from the highest run down keeps the positions of lower runs valid, and leaves no -1
    // entry behind run.first when the rows from there on are renumbered.
    for (const auto& run : qAsConst(runs)) {
        beginRemoveRows(QModelIndex(), run.first, run.second);
        m_shown.remove(run.first, run.second - run.first + 1);
        renumberShown(run.first, m_shown.size());
        endRemoveRows();
    }
}
