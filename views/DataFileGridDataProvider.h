#pragma once
// Cell data of the main item grid, read live from the open database: row r
// is record r in stored order, column c is grid column c of the database.
// Nothing is cached; every request is answered afresh from the records.

#include "views/IGridDataProviderBase.h"

#include "views/itemView.h"

class CDataFile;
class CListWidget;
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
    void beginSort(int column) override;
    void endSort() override;

    // Display text and typed sort value of a cell (source positions). The
    // sort value stays invalid for fields that have none; both stay empty
    // for a cell outside the grid.
    void prepareItemData(int row, int column, QString& text, QVariant& sortValue) const;

    void setCategoryChoice(const ICategoryChoice* categories) { m_categories = categories; }
    // The container whose card state the card descriptors point at; null
    // gives descriptors without card state.
    void setCardOwner(const CListWidget* owner) { m_cards = owner; }
    // The card descriptor of record `row` (role 260).
    itemView listItemView(int row) const;
    CDataFile* dataFile() const { return m_file; }

private:
    // One row's sort value, taken once for a sort.
    struct SortKey {
        int type = QMetaType::UnknownType; // of the sort value; Unknown: compare the display texts
        int textAt = 0;      // String, first entry of a list: its characters in m_keyChars
        int textLength = 0;
        double number = 0;   // Double
        qint64 integer = 0;  // Int; Julian day of a Date
    };
    QStringView keyText(const SortKey& key) const {
        return QStringView(m_keyChars.constData() + key.textAt, key.textLength);
    }
    // Both rows compare by their cached keys.
    bool cachedLess(int left, int right) const;
    // Takes the keys of every row of `column` afresh from the records.
    void takeSortKeys(int column) const;
    void dropSortKeys() const;
    // prepareItemData; a null `display` skips the texts only shown.
    void fillItemData(int row, int column, QString* display, QVariant& sortValue) const;

    // The keys live inside a sort bracket only (beginSort .. endSort) and
    // are taken at the first comparison of a column, so a bracket costs
    // nothing when the proxy finds nothing to sort.
    int m_sortDepth = 0;
    mutable int m_sortColumn = -1; // the column of the cached keys; -1: none
    mutable QVector<SortKey> m_sortKeys;
    mutable QVector<QString> m_displays; // display texts of rows keyed by them
    // The key texts side by side: a sort reads them over and over, and the
    // records' own strings lie scattered over the heap.
    mutable QString m_keyChars;

    // The field index of a valid cell, or -1 when the request is out of range.
    int cellField(int row, int column) const;

    CDataFile* m_file = nullptr;
    const ICategoryChoice* m_categories = nullptr;
    const CListWidget* m_cards = nullptr;
};
