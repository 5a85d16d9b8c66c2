/*
 * Turns the grid's current arrangement into plain lists of column and row numbers, and follows a
 * view row to its record. Row lists pass through inVisualOrder, so they come out in the order
 * shown. A record is found in two steps: rowKey reads the key held in the column-0 cell, then
 * rowPosition asks the database for that key's index and checks it.
 */
#include "reports/ReportGrid.h"

#include "database/CDataFile.h"
#include "views/CDataGridView.h"
#include "views/GridRoles.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

namespace hxreports {

GridColumns visibleColumns(const CDataGridView* grid, const CDataFile* db) {
    GridColumns columns;
    const QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    QList<QPair<int, int>> byVisual;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c)) {
            continue;
        }
        // The visual index comes first in the pair so that the plain sort below orders by it:
        // logical columns 0, 1, 2 shown at places 2, 0, 1 give 1, 2, 0.
        byVisual.append({header->visualIndex(c), c});
        bool ok = false;
        const int field = model ? model->headerData(c, Qt::Horizontal, g_nColnamesfIdxRole).toInt(&ok) : -1;
        if (ok && db && field >= 0 && field < db->doc.docHeader.size() &&
            db->doc.docHeader.at(field).fieldId == QLatin1String("thumb")) {
            // A later match overwrites an earlier one, so the last is meant by logical index, not
            // by place on screen.
            columns.thumbColumn = c;
            columns.thumbIsIcon = db->doc.docHeader.at(field).type == CDataFile::etIcon;
        }
    }
    std::sort(byVisual.begin(), byVisual.end());
    for (const auto& entry : byVisual) {
        columns.logical.append(entry.second);
    }
    return columns;
}

QString headerText(const CDataGridView* grid, int column) {
    const QAbstractItemModel* model = grid->model();
    return model ? model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

QString cellText(const CDataGridView* grid, int row, int column, bool* valid) {
    const QAbstractItemModel* model = grid->model();
    // The model test must stay first, as the row and column counts are read through it.
    const bool ok = model && row >= 0 && column >= 0 && row < model->rowCount() && column < model->columnCount();
    if (valid) {
        *valid = ok;
    }
    return ok ? model->index(row, column).data(Qt::DisplayRole).toString() : QString();
}

bool isRowSelected(const CDataGridView* grid, int row) {
    const QAbstractItemModel* model = grid->model();
    const QItemSelectionModel* selection = grid->selectionModel();
    return model && selection && selection->isSelected(model->index(row, 0));
}

QList<int> shownRows(const CDataGridView* grid, bool selectedOnly) {
    QList<int> rows;
    const int count = grid->rowCount();
    for (int r = 0; r < count; ++r) {
        if (!grid->isRowHidden(r) && (!selectedOnly || isRowSelected(grid, r))) {
            rows.append(r);
        }
    }
    return inVisualOrder(grid, rows);
}

QList<int> inVisualOrder(const CDataGridView* grid, const QList<int>& rows) {
    QList<QPair<int, int>> byVisual;
    byVisual.reserve(rows.size());
    for (const int r : rows) {
        byVisual.append({grid->visualRow(r), r});
    }
    // Being stable, the sort keeps rows with the same visual row in the order they were given.
    std::stable_sort(byVisual.begin(), byVisual.end(),
                     [](const QPair<int, int>& a, const QPair<int, int>& b) { return a.first < b.first; });
    QList<int> ordered;
    ordered.reserve(rows.size());
    for (const auto& entry : byVisual) {
        ordered.append(entry.second);
    }
    return ordered;
}

bool rowKey(const CDataGridView* grid, int row, int* key) {
    const QAbstractItemModel* model = grid->model();
    if (!model || row < 0 || row >= model->rowCount()) {
        return false;
    }
    // The key is written even when the conversion fails, so callers must test the result before
    // using it.
    bool ok = false;
    *key = model->index(row, 0).data(g_nDocLineIDDataRole).toInt(&ok);
    return ok;
}

int rowPosition(const CDataGridView* grid, CDataFile* db, int row) {
    int key = 0;
    if (!db || !rowKey(grid, row, &key)) {
        return -1;
    }
    const int position = db->getIndex(key);
    // The index is checked against the record list, so a result of 0 or more can be used on
    // doc.records directly.
    return position >= 0 && position < db->doc.records.size() ? position : -1;
}

// positions must not be null, nor be the same list as rows, because it is emptied before rows is
// read.
bool rowPositions(const CDataGridView* grid, CDataFile* db, const QList<int>& rows, QList<int>* positions) {
    positions->clear();
    for (const int r : rows) {
        const int position = rowPosition(grid, db, r);
        if (position < 0) {
            positions->clear();
            return false;
        }
        positions->append(position);
    }
    return true;
}

QString starsToEntity(QString html) {
    return html.replace(QChar(0x2605), QLatin1String("&#9734;"));
}

} // namespace hxreports
