#pragma once
// A cell or header item of the main grid: a handle on one source cell of the
// grid model, with the text and search copy of CTableItemBase. Row and column
// are source positions, so the item keeps addressing its record when the grid
// is sorted again.

#include "views/CDataGridItem.h"
#include "views/CTableItemBase.h"

class CDataGridView;

class CTableWidgetItem : public CDataGridItem, public CTableItemBase {
    Q_OBJECT
public:
    explicit CTableWidgetItem(CDataFile* file);
    CTableWidgetItem(CDataFile* file, const QString& text);
    CTableWidgetItem(CDataFile* file, DataGridModel* model, int row, int column);
    CTableWidgetItem(CDataFile* file, const QString& text, DataGridModel* model, int row, int column);
    // Copies model, row, column, database, search text and view.
    CTableWidgetItem(const CTableWidgetItem& other);
    ~CTableWidgetItem() override;

    // Whether the view that handed the item out has its cell selected.
    bool isSelected() const;
    // Passes the pointer on to the item's grid model, which switches the
    // whole grid when it names another database.
    void internalModelChange(void* model_ptr) override;
    bool isEqualFields(CDataFile* file, DataGridModel* model, int row, int column) const;

    CDataGridView* view = nullptr;
};
