#pragma once
// The table of records in the main window: a table view over the grid's
// sort-filter proxy with the interface of a table widget (rows, columns,
// current cell, selection, cell items), while every value stays in the
// database. "View" rows and columns are those the user sees (sorted and
// filtered); "source" rows are record positions. Items store source cells.

#include "widgets/AweasomeTableWidget.h"

#include <QItemSelection>
#include <QList>

class CAppSettings;
class CCustomHeaderView;
class CDataFile;
class CTableWidgetItem;
class DataGridModel;
class SortFilterDataGridModel;

class CDataGridView : public AweasomeTableView {
    Q_OBJECT
public:
    CDataGridView(CDataFile* file, CAppSettings* settings, QString styleName, QWidget* parent = nullptr);
    // Deletes the handed-out items, and the grid model when ownsModel is set.
    ~CDataGridView() override;

    // Rebinds every handed-out item to gridModel, then shows `model`.
    void setModel(QAbstractItemModel* model) override;
    // Binds the view and its items to another database; the grid model
    // resets when its provider switched. The current database changes nothing.
    void setDataFile(CDataFile* file);
    CDataFile* getDataFile() const { return dataFile; }
    void setGridModel(DataGridModel* model) { gridModel = model; }
    DataGridModel* getGridModel() const { return gridModel; }
    void setMapThroughProxy(bool on) { mapThroughProxy = on; }
    void setOwnsModel(bool on) { ownsModel = on; }

    // The style sheet that sizes the header's captions for a text scale. It
    // sets the header's own font, so that a caption too wide for its column
    // is cut to fit the font it is drawn in.
    static QString headerStyleSheet(double scale);

    // Column widths are kept in the database at text scale 1 and shown
    // multiplied by the text scale, so a bigger text gets wider columns.
    int shownColumnWidth(int stored) const;
    int storedColumnWidth(int shown) const;

    // The row height the cell painters size rows with; gives every row, and
    // every row a later reset makes, the height it has by its contents.
    void setRowsHeight(int height);
    int getRowsHeight() const { return rowsHeight; }

    // Lays the rows out now if a model change left that for later, so the
    // repaint it asked for and the one the later layout would ask for are
    // one paint.
    void layOutPendingRows() { executeDelayedItemsLayout(); }

    // Puts the visible columns in the order of their order positions
    // (header role 258); hidden columns follow the visible ones.
    void reorderColumns();
    // Deletes every handed-out cell and header item.
    void clearWidgetItems();

    // The item of a view cell, owned by the view until the next
    // clearWidgetItems(); null for negative positions or without a model.
    // Repeated calls for the same cell return the same item.
    CTableWidgetItem* item(int row, int column);
    // A by-value item of a view cell, for short reads; not cached.
    CTableWidgetItem itemValue(int row, int column);
    CTableWidgetItem* currentItem();
    int currentRow() const;
    void setCurrentCell(int row, int column);
    void setCurrentCell(int row, int column, QItemSelectionModel::SelectionFlags flags);
    // View row or column of the item's source cell; -1 without a model.
    int row(const CTableWidgetItem* item) const;
    int column(const CTableWidgetItem* item) const;
    // View positions to source positions (unchanged without mapping).
    void mapToSourceIndices(int& row, int& column) const;
    // The header item of a view column; null while the filter hides every row.
    CTableWidgetItem* horizontalHeaderItem(int column);
    int visualRow(int row) const;
    int rowCount() const;
    int columnCount() const;
    // Selected cells in columns that are not hidden.
    int selectedItemsCount() const;
    CTableWidgetItem* firstSelectedItem();
    CTableWidgetItem* lastSelectedItem();
    bool isItemSelected(const CTableWidgetItem* item) const;
    void scrollToItem(const CTableWidgetItem* item, QAbstractItemView::ScrollHint hint = EnsureVisible);

    // The view's own press and key handling, for the container that
    // forwards its events to the grid.
    void mousePressEventWrapper(QMouseEvent* event) { mousePressEvent(event); }
    void keyPressEventWrapper(QKeyEvent* event) { keyPressEvent(event); }

    CCustomHeaderView* header = nullptr;

signals:
    void mousePressEventSignal(QMouseEvent* event);
    void signalSelectAllStart();
    void signalSelectAllEnd();
    // Emitted by the owner whenever it makes a cell the one the program works on.
    void itemClicked(CTableWidgetItem* item);
    void itemDoubleClicked(CTableWidgetItem* item);
    void itemSelectionChanged();

public slots:
    void selectAll() override;
    // Rebuilds the grid: header, items, selection, model, widths, order.
    void updateGridView();
    // Repaints a row whose record changed; the next refilterRows() sorts again.
    void updateTableRow(int nRow);
    // Shows the rows the filters pass now, in the order the rows have (no
    // model reset, no sort unless a record changed), with no current cell
    // or selection. False, with nothing done, when the grid shows no proxy
    // of its grid model; the caller then rebuilds the grid.
    bool refilterRows();
    void resetModel();
    // The records at source rows `rows` changed in place, were added (rows
    // first .. first + count - 1) or were removed (`rows`, their positions
    // before): the grid moves, shows or hides those rows alone and keeps the
    // rest, the selection and the handed-out items of other rows. False,
    // with nothing done, when the grid shows no proxy of its grid model; the
    // caller then rebuilds the grid.
    bool recordsChanged(const QVector<int>& rows);
    bool recordsInserted(int first, int count);
    bool recordsRemoved(const QVector<int>& rows);
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The grid's own proxy over gridModel, or null.
    SortFilterDataGridModel* ownProxy() const;
    // The source index of a view cell; invalid when it does not map.
    QModelIndex sourceIndex(int row, int column) const;
    // The view index of an item's source cell.
    QModelIndex viewIndex(const CTableWidgetItem* item) const;

    DataGridModel* gridModel = nullptr;
    int rowsHeight = 0;
    CDataFile* dataFile = nullptr;
    bool mapThroughProxy = false;
    bool ownsModel = false;
    QList<CTableWidgetItem*> cellItems;
    QList<CTableWidgetItem*> headerItems;
};
