#pragma once
// A handle on one cell or header section of a DataGridModel, by source row
// and column. Inserting or removing rows, or resetting the model, unbinds it
// for good: from then on data() is invalid and the holder fetches a new one.

#include <QObject>
#include <QPointer>
#include <QVariant>

class DataGridModel;

class CDataGridItem : public QObject {
    Q_OBJECT
public:
    enum DataLocation : int { Cell = 0, VerticalHeader = 1, HorizontalHeader = 2 };
    Q_ENUM(DataLocation)

    CDataGridItem() = default;
    CDataGridItem(DataGridModel* model, int row, int column, QObject* parent);

    // Rebinding does not restore a row and column lost to an invalidation.
    void setSourceModel(DataGridModel* model);
    void setItemDataLocation(DataLocation location) { m_location = location; }

    DataGridModel* model() const;
    int row() const { return m_row; }
    int column() const { return m_column; }
    DataLocation location() const { return m_location; }

    // Cell: the model's data at (row, column); vertical header: section row;
    // horizontal header: section column. Invalid while unbound.
    virtual QVariant data(int role) const;

public slots:
    void invalidate();

private:
    QPointer<DataGridModel> m_model;
    int m_row = -1;
    int m_column = -1;
    DataLocation m_location = Cell;
};
