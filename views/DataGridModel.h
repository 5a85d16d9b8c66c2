#pragma once
// The item grid's table model and its sort-filter proxies. The model forwards
// every question to an IGridDataProviderBase and answers with fixed defaults
// while it has none.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

class IGridDataProviderBase;

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // With `ownsProvider` the model deletes the provider with itself.
    DataGridModel(IGridDataProviderBase* provider, bool ownsProvider);
    ~DataGridModel() override;

    // As the table model's own; the proxy's sort asks for two per comparison.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE Qt::ItemFlags flags(const QModelIndex& index) const override;
    Q_INVOKABLE int rowCount(const QModelIndex& parent) const override;
    Q_INVOKABLE int rowCount() const { return rowCount(QModelIndex()); }
    Q_INVOKABLE int columnCount(const QModelIndex& parent) const override;
    Q_INVOKABLE int columnCount() const { return columnCount(QModelIndex()); }
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index) const { return data(index, Qt::DisplayRole); }
    // A header the provider gives no text for shows an empty text, never the
    // section number.
    Q_INVOKABLE QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Q_INVOKABLE QVariant headerData(int section, Qt::Orientation orientation) const {
        return headerData(section, orientation, Qt::DisplayRole);
    }
    Q_INVOKABLE int columnWidth(int nColumn) const;
    Q_INVOKABLE bool columnHidden(int nColumn) const;
    Q_INVOKABLE bool rowHidden(int nRow) const;
    Q_INVOKABLE bool lessThan(QModelIndex left, QModelIndex right) const;
    // Repoints the provider; the model resets when the provider switched.
    Q_INVOKABLE void internalModelChange(void* model_ptr);

    void resetModel();
    void beginSort(int column);
    void endSort();
    bool checkDataProvider() const { return provider != nullptr; }

private:
    IGridDataProviderBase* provider = nullptr;
    bool ownsProvider = false;
};

// A sort-filter proxy over one DataGridModel.
class ProxyDataGridModelBase : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // With `ownsModel` the proxy detaches and deletes the model with itself.
    ProxyDataGridModelBase(DataGridModel* model, bool ownsModel, QObject* parent);
    ~ProxyDataGridModelBase() override;

    DataGridModel* dataModel() const { return model; }

protected:
    DataGridModel* model = nullptr;
    bool ownsModel = false;
};

// The proxy the grid shows: the rows the provider does not hide, ordered by
// the provider's comparison.
class SortFilterDataGridModel : public ProxyDataGridModelBase {
    Q_OBJECT
public:
    using ProxyDataGridModelBase::ProxyDataGridModelBase;

    // Sorts with each row's sort key taken once for the whole sort.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
