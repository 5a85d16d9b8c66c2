/*
 * Ties a grid cell's position in the model to the searchable text of its base. Selection is asked
 * of the view and a change of database is handed to the model, so the item itself keeps neither
 * state.
 */
#include "views/CTableWidgetItem.h"

#include "views/CDataGridView.h"
#include "views/DataGridModel.h"

CTableWidgetItem::CTableWidgetItem(CDataFile* file) : CTableItemBase(file) {}

CTableWidgetItem::CTableWidgetItem(CDataFile* file, const QString& text) : CTableItemBase(file, text) {}

CTableWidgetItem::CTableWidgetItem(CDataFile* file, DataGridModel* model, int row, int column)
    : CDataGridItem(model, row, column, nullptr), CTableItemBase(file) {}

CTableWidgetItem::CTableWidgetItem(CDataFile* file, const QString& text, DataGridModel* model, int row,
                                   int column)
    : CDataGridItem(model, row, column, nullptr), CTableItemBase(file, text) {}

CTableWidgetItem::CTableWidgetItem(const CTableWidgetItem& other)
    : CDataGridItem(other.model(), other.row(), other.column(), nullptr), CTableItemBase(other.dataFile),
      view(other.view) {
    // Set separately because the base constructor receives just model, row and column.
    setItemDataLocation(other.location());
    // Text and flag travel together: a folded copy with a cleared flag would be folded a second
    // time, and an unfolded one with a set flag would be skipped.
    searchText = other.searchText;
    folded = other.folded;
}

CTableWidgetItem::~CTableWidgetItem() = default;

bool CTableWidgetItem::isSelected() const {
    // An item without a view counts as not selected.
    return view && view->isItemSelected(this);
}

// Reached from setDataFile() after the new database is stored; an item without a model ignores it.
void CTableWidgetItem::internalModelChange(void* model_ptr) {
    if (DataGridModel* m = model()) {
        m->internalModelChange(model_ptr);
    }
}

bool CTableWidgetItem::isEqualFields(CDataFile* file, DataGridModel* gridModel, int r, int c) const {
    // Compares database and position, not the text.
    return dataFile == file && model() == gridModel && row() == r && column() == c;
}
