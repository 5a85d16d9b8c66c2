#pragma once
// The item grid's table model and its sort-filter proxies. The model forwards
// every question to an IGridDataProviderBase and answers with fixed defaults
// while it has none.

#include <QAbstractProxyModel>
#include <QAbstractTableModel>

#include <functional>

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
    // Records changed after the fact, told to the proxies without a reset.
    // `rows` are source rows whose values changed in place.
    void recordsChanged(const QVector<int>& rows);
    // Records [first, first + count) are new (already in the database).
    void recordsInserted(int first, int count);
    // The records at `rows` (positions before the removal, any order) are
    // already gone from the database.
    void recordsRemoved(QVector<int> rows);
    void beginSort(int column);
    void endSort();
    // The provider's sortRows; false without a provider.
    bool sortRows(int column, bool descending, QVector<int>& rows) const;
    bool checkDataProvider() const { return provider != nullptr; }

signals:
    // The values of these source rows changed in place (recordsChanged).
    void recordValuesChanged(const QVector<int>& rows);

private:
    IGridDataProviderBase* provider = nullptr;
    bool ownsProvider = false;
    int m_toldRows = -1; // the row count told to views while records come or go; -1: the provider's
};

// The proxy the grid shows: every row of one DataGridModel in one sorted
// order, of which those the provider does not hide are shown. A sort orders
// all rows, stably from the order before, by the provider's comparison; a
// filter change (refilter) picks the shown rows from that order again and
// sorts nothing. A reset of the model takes its rows in stored order and
// sorts them again by the sort column.
//
// The proxy remembers what its order is made of: the columns sorted since
// the last reset, the latest first, and for each row its place in the order
// those sorts started from (its tie rank). The kept order is the order of
// rows by those columns in turn, then by tie rank: what the same stable
// sorts give when run afresh. So a record that changed, was added or was
// removed moves alone: the proxy finds its place by a binary search in that
// order, asks the filter about that row only, and tells its views of that
// row only (a move, an insertion, a removal, or just dataChanged when the
// row keeps its place).
class SortFilterDataGridModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    // With `ownsModel` the proxy detaches and deletes the model with itself.
    SortFilterDataGridModel(DataGridModel* model, bool ownsModel, QObject* parent);
    ~SortFilterDataGridModel() override;

    DataGridModel* dataModel() const { return model; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Orders every row by `column` (a negative column: the stored order).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Shows the rows the provider does not hide now, in the order they have;
    // after recordsChanged() the rows are sorted again first, and a changed
    // row count rebuilds the proxy as a reset does.
    void refilter();
    // Marks the kept order out of date: a record's values changed in place.
    void recordsChanged() { m_orderStale = true; }
    // Takes the rows afresh, as a reset of the model does.
    void invalidate();

protected:
    virtual bool filterAcceptsRow(int sourceRow) const;

private:
    // The order of the stored rows sorted by the sort column, and the shown rows.
    void rebuild();
    void sortAll();
    // Stable sort of every row by one column (a negative column: nothing).
    void sortBy(int column, Qt::SortOrder order);
    // The order as it is becomes the one the next sorts start from: each
    // row's tie rank is its place now, and no column counts yet.
    void restartTies();
    void pickShown();
    // Whether source row `a` comes before `b` in the kept order, by the
    // columns sorted (values read now) and then by tie rank.
    bool orderLess(int a, int b) const;
    // Where `row` goes among `rows` (kept order), the entry `skip` left out.
    int placeIn(const QVector<int>& rows, int row, int skip) const;
    // Puts `row` at its place in m_order.
    void placeInOrder(int row);
    void onValuesChanged(const QVector<int>& rows);
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    // Renumbers the proxy rows of m_shown from `from` on.
    void renumberShown(int from, int to);
    // Runs `change` inside a layout change, moving the persistent indexes
    // along with their source rows (rows no longer shown lose theirs).
    void changeLayout(const std::function<void()>& change, QAbstractItemModel::LayoutChangeHint hint);
    void connectModel();

    DataGridModel* model = nullptr;
    bool ownsModel = false;
    QVector<int> m_order;    // every source row, in the sorted order
    QVector<int> m_shown;    // proxy row -> source row
    QVector<int> m_proxyRow; // source row -> proxy row, -1 when not shown
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // The columns sorted since the order was last taken afresh, latest first.
    QVector<QPair<int, Qt::SortOrder>> m_keys;
    QVector<int> m_tie; // source row -> tie rank
    int m_nextTie = 0;  // tie rank of the next added row
    bool m_orderStale = false;
    int m_resetDepth = 0; // source changes announced and not yet done
};
