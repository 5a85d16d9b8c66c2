#pragma once
// Cell data of the main item grid, read live from the open database: row r
// is record r in stored order, column c is grid column c of the database.
// Nothing is cached; every request is answered afresh from the records.

#include "views/IGridDataProviderBase.h"

class CDataFile;
class ICategoryChoice;

class DataFileGridDataProvider : public IGridDataProviderBase {
public:
    // Neither the database nor the category choice is owned; either may be
    // null (no database: no rows; no choice: no category filter).
    explicit DataFileGridDataProvider(CDataFile* file, const ICategoryChoice* categories = nullptr);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    int columnWidth(int column) const override;
    bool columnHidden(int column) const override;
    bool rowHidden(int row) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    // `model_ptr` is a CDataFile*; a null pointer or the current database
    // changes nothing and gives false.
    bool internalModelChange(void* model_ptr) override;

    // Display text and typed sort value of a cell (source positions). The
    // sort value stays invalid for fields that have none; both stay empty
    // for a cell outside the grid.
    void prepareItemData(int row, int column, QString& text, QVariant& sortValue) const;

    void setCategoryChoice(const ICategoryChoice* categories) { m_categories = categories; }
    CDataFile* dataFile() const { return m_file; }

private:
    // The field index of a valid cell, or -1 when the request is out of range.
    int cellField(int row, int column) const;

    CDataFile* m_file = nullptr;
    const ICategoryChoice* m_categories = nullptr;
};
