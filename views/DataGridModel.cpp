#include "views/DataGridModel.h"

#include "views/IGridDataProviderBase.h"

#include <algorithm>
#include <numeric>

DataGridModel::DataGridModel(IGridDataProviderBase* provider, bool ownsProvider)
    : QAbstractTableModel(nullptr), provider(provider), ownsProvider(ownsProvider) {}

DataGridModel::~DataGridModel() {
    if (ownsProvider) {
        delete provider;
    }
}

QModelIndex DataGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (!provider || row < 0 || column < 0 || row >= provider->rowCount(parent) ||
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
    return provider ? provider->rowHidden(nRow) : true;
}

bool DataGridModel::lessThan(QModelIndex left, QModelIndex right) const {
    return provider ? provider->lessThan(left, right) : true;
}

void DataGridModel::internalModelChange(void* model_ptr) {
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

void DataGridModel::resetModel() {
    // The proxies filter and sort again while the reset ends (their views
    // ask for the rows at once): one sort bracket covers it.
    beginResetModel();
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
        QAbstractProxyModel::setSourceModel(nullptr);
        delete model;
    }
}

void SortFilterDataGridModel::connectModel() {
    if (!model) {
        return;
    }
    // The grid's model only resets; any other change of its rows or columns
    // is taken as one.
    const auto begin = [this] {
        if (m_resetDepth++ == 0) {
            beginResetModel();
        }
    };
    const auto end = [this] {
        if (m_resetDepth > 0 && --m_resetDepth == 0) {
            rebuild();
            endResetModel();
        }
    };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(model, &QAbstractItemModel::modelReset, this, end);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(model, &QAbstractItemModel::rowsInserted, this, end);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(model, &QAbstractItemModel::rowsRemoved, this, end);
    connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
    connect(model, &QAbstractItemModel::columnsInserted, this, end);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
    connect(model, &QAbstractItemModel::columnsRemoved, this, end);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
    connect(model, &QAbstractItemModel::layoutChanged, this, end);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) {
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
    return parent.isValid() || !model || m_resetDepth > 0 ? 0 : model->columnCount();
}

bool SortFilterDataGridModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex SortFilterDataGridModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!model || !proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= m_shown.size()) {
        return {};
    }
    return model->index(m_shown.at(proxyIndex.row()), proxyIndex.column());
}

QModelIndex SortFilterDataGridModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != model) {
        return {};
    }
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

void SortFilterDataGridModel::rebuild() {
    const int rows = model ? model->rowCount() : 0;
    m_order.resize(rows);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_orderStale = false;
    sortAll();
    pickShown();
}

void SortFilterDataGridModel::sortAll() {
    if (!model || m_sortColumn < 0 || m_sortColumn >= model->columnCount() || m_order.size() < 2) {
        return;
    }
    // The keys are dropped again even if the sort throws.
    struct SortKeys {
        DataGridModel* model;
        ~SortKeys() { model->endSort(); }
    } keys{model};
    model->beginSort(m_sortColumn);
    const int column = m_sortColumn;
    if (model->sortRows(column, m_sortOrder == Qt::DescendingOrder, m_order)) {
        return;
    }
    DataGridModel* m = model;
    if (m_sortOrder == Qt::AscendingOrder) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [m, column](int a, int b) { return m->lessThan(m->index(a, column), m->index(b, column)); });
    } else {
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
    m_proxyRow.fill(-1, rows);
    for (int row : qAsConst(m_order)) {
        if (pass.at(row)) {
            m_proxyRow[row] = m_shown.size();
            m_shown.append(row);
        }
    }
}

void SortFilterDataGridModel::changeLayout(const std::function<void()>& change,
                                           QAbstractItemModel::LayoutChangeHint hint) {
    emit layoutAboutToBeChanged({}, hint);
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
            if (column < 0) {
                std::iota(m_order.begin(), m_order.end(), 0);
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
    if (model->rowCount() != m_order.size()) {
        invalidate();
        return;
    }
    changeLayout(
        [this] {
            if (m_orderStale) {
                m_orderStale = false;
                sortAll();
            }
            pickShown();
        },
        QAbstractItemModel::NoLayoutChangeHint);
}

void SortFilterDataGridModel::invalidate() {
    if (m_resetDepth > 0) {
        return;
    }
    beginResetModel();
    rebuild();
    endResetModel();
}
