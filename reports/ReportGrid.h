#pragma once
// How the report commands read the main window's grid: the visible columns
// in the order the user arranged them, the rows in the order the grid shows
// them, and the record behind a row. Everything is read from the grid's view
// model (view rows and columns), so no cell items are made.

#include <QList>
#include <QString>

class CDataFile;
class CDataGridView;

namespace hxreports {

struct GridColumns {
    QList<int> logical;   // logical indexes of the visible columns, in visual order
    int thumbColumn = -1; // the visible column of the "thumb" field (the last such); -1 for none
    bool thumbIsIcon = false; // that field is an Icon field
};

GridColumns visibleColumns(const CDataGridView* grid, const CDataFile* db);
// The header's display text of a logical column.
QString headerText(const CDataGridView* grid, int column);
// The display text of a view cell; `valid` receives whether the grid can
// address the cell at all (a model, row and column in range).
QString cellText(const CDataGridView* grid, int row, int column, bool* valid = nullptr);
// Whether the row's column-0 cell is selected.
bool isRowSelected(const CDataGridView* grid, int row);
// The rows 0 .. rowCount-1 that the grid does not hide; with selectedOnly
// only those whose column-0 cell is selected. Ordered by visual row.
QList<int> shownRows(const CDataGridView* grid, bool selectedOnly);
// The same rows sorted by the grid's visual order.
QList<int> inVisualOrder(const CDataGridView* grid, const QList<int>& rows);
// The run-time key in the row's column-0 cell; false when it is no number.
bool rowKey(const CDataGridView* grid, int row, int* key);
// The record position of the row, or -1 when the row names no record.
int rowPosition(const CDataGridView* grid, CDataFile* db, int row);
// The record positions of the rows in their order; false (and an empty
// list) as soon as one row names no record.
bool rowPositions(const CDataGridView* grid, CDataFile* db, const QList<int>& rows, QList<int>* positions);

// Black stars (U+2605, the grid's rating) as the white-star entity.
QString starsToEntity(QString html);

} // namespace hxreports
