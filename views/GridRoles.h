#pragma once
// Item-data roles of the item grid, shared by the provider, the model, the
// views and the cell painters. The numbers are fixed.

#include <Qt>

// Cells: the typed sort value.
constexpr int g_nItemStrValueDataRole = 33;
// Cells: the field id of the column's field.
constexpr int g_nDocHeaderIDDataRole = 44;
// Cells of column 0: the record's run-time key.
constexpr int g_nDocLineIDDataRole = Qt::UserRole;      // 256
// Cells: the card descriptor of the cell's row.
constexpr int g_nListItemViewRole = Qt::UserRole + 4;   // 260
// Horizontal header sections: the column's field index.
constexpr int g_nColnamesfIdxRole = Qt::UserRole;       // 256
// Horizontal header sections: the column's order position (0 = hidden).
constexpr int g_nColumnListPriorityRole = Qt::UserRole + 2; // 258
