#pragma once
// The source of cell data behind DataGridModel. Rows and columns are source
// positions; sorting and filtering are left to the proxy.

#include <QModelIndex>
#include <QVariant>
#include <QVector>

class IGridDataProviderBase {
public:
    virtual ~IGridDataProviderBase() = default;
    virtual int rowCount(const QModelIndex& parent) const = 0;
    virtual int columnCount(const QModelIndex& parent) const = 0;
    virtual QVariant data(const QModelIndex& index, int role) const = 0;
    virtual QVariant headerData(int section, Qt::Orientation orientation, int role) const = 0;
    virtual int columnWidth(int column) const = 0;
    virtual bool columnHidden(int column) const = 0;
    // True when the row is hidden by the filters.
    virtual bool rowHidden(int row) const = 0;
    // Orders two cells of the same column (source indexes).
    virtual bool lessThan(const QModelIndex& left, const QModelIndex& right) const = 0;
    // Points the provider at another data source; true when it switched.
    virtual bool internalModelChange(void* model_ptr) = 0;
    // Bracket the sorts of a proxy (brackets may nest): inside, lessThan may
    // answer from keys taken once per row and column when it first compares
    // that column; the order stays the one lessThan gives. `column` is the
    // column about to be sorted, -1 when not known (a model reset).
    virtual void beginSort(int column) {}
    virtual void endSort() {}
    // Inside a sort bracket: orders `rows` (source rows) stably by `column`
    // as lessThan does (descending: as lessThan with the rows swapped), from
    // keys taken once for the sort. False, with `rows` untouched, when the
    // provider cannot; the caller then sorts through lessThan.
    virtual bool sortRows(int column, bool descending, QVector<int>& rows) const { return false; }
    // Told by the model before its views: records at `rows` changed in
    // place, records [first, first + count) were added, records at `rows`
    // (sorted, positions before) were removed. Keys kept for sorts may
    // follow them, so that the next sort need not take every key afresh.
    virtual void recordsChanged(const QVector<int>& rows) {}
    virtual void recordsInserted(int first, int count) {}
    virtual void recordsRemoved(const QVector<int>& rows) {}
};
