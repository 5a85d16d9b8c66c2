#include "views/DataGridModel.h"

#include "views/IGridDataProviderBase.h"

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

void DataGridModel::resetModel() {
    // The proxies filter and sort again while the reset ends (their views
    // ask for the rows at once): one sort bracket covers it.
    beginResetModel();
    beginSort(-1);
    endResetModel();
    endSort();
}

ProxyDataGridModelBase::ProxyDataGridModelBase(DataGridModel* model, bool ownsModel, QObject* parent)
    : QSortFilterProxyModel(parent), model(model), ownsModel(ownsModel) {
    setSourceModel(model);
}

ProxyDataGridModelBase::~ProxyDataGridModelBase() {
    if (ownsModel) {
        setSourceModel(nullptr);
        delete model;
    }
}

bool SortFilterDataGridModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return model && !model->rowHidden(sourceRow);
}

bool SortFilterDataGridModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return model && model->lessThan(left, right);
}

void SortFilterDataGridModel::sort(int column, Qt::SortOrder order) {
    if (!model) {
        ProxyDataGridModelBase::sort(column, order);
        return;
    }
    // The keys are dropped again even if the sort throws.
    struct SortKeys {
        DataGridModel* model;
        ~SortKeys() { model->endSort(); }
    } keys{model};
    model->beginSort(column);
    ProxyDataGridModelBase::sort(column, order);
}
