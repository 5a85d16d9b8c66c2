#pragma once
// Cell data of the main item grid, read live from the open database: row r
// is record r in stored order, column c is grid column c of the database.
// Every request is answered afresh from the records; only a sort compares
// kept keys, each checked against its record first.

#include "views/IGridDataProviderBase.h"

#include "views/itemView.h"

#include <vector>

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
    bool sortRows(int column, bool descending, QVector<int>& rows) const override;
    // The kept keys follow the records told: a changed key takes its rank
    // among the others by a binary search. Keys that cannot follow (a key
    // of another kind, rows added in the middle) are dropped.
    void recordsChanged(const QVector<int>& rows) override;
    void recordsInserted(int first, int count) override;
    void recordsRemoved(const QVector<int>& rows) override;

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
    // One row's sort value.
    struct SortKey {
        int type = QMetaType::UnknownType; // of the sort value; Unknown: compare the display texts
        int textAt = 0;      // String, first entry of a list: its characters in ColumnKeys::chars
        int textLength = 0;
        double number = 0;   // Double
        qint64 integer = 0;  // Int; Julian day of a Date
    };
    // The sort keys of every row of one column, kept between sorts. A row's
    // key is used in a sort only after it was read again from its record in
    // that sort and found unchanged, so no change of a record, however it
    // was made, can leave a stale key in use; a changed or new row makes
    // the sort take every key afresh.
    struct ColumnKeys {
        int column = -1;
        QVector<SortKey> keys;
        // The key texts side by side: a sort reads them over and over, and
        // the records' own strings lie scattered over the heap.
        QString chars;
        QVector<QString> displays; // display texts of rows keyed by them
        // The position of each row's key among the distinct keys in order:
        // two rows compare as their ranks do. Empty when the keys do not
        // form one order (mixed kinds that compare through the live values).
        QVector<int> ranks;
        QVector<int> byRank; // the rows in the order of their ranks (with ranks)
        QVector<quint32> checkedIn; // the sort in which each row's key was last checked
        quint32 allCheckedIn = 0;   // the sort in which every row's key was
        QStringView text(const SortKey& key) const { return QStringView(chars.constData() + key.textAt, key.textLength); }
    };
    // A row's key of `column` as its record gives it now; `text` takes the
    // key text, `display` the display text of a row keyed by it.
    SortKey readKey(int row, int column, QString& text, QString& display) const;
    static bool sameKey(const ColumnKeys& keys, int row, const SortKey& fresh, const QString& text,
                        const QString& display);
    // The kept keys of `column` with both rows checked in this sort, taken
    // afresh when a row changed or none are kept; null for rows outside the
    // records.
    ColumnKeys* checkedKeys(int column, int left, int right) const;
    bool checkRow(ColumnKeys& keys, int row) const;
    // Checks every row not checked in this sort yet, in stored order.
    bool checkAllRows(ColumnKeys& keys) const;
    // Both rows compare by the keys.
    static bool cachedLess(const ColumnKeys& keys, int left, int right);
    // Takes the keys of every row of `column` afresh from the records.
    void takeSortKeys(ColumnKeys& keys, int column) const;
    static void rankKeys(ColumnKeys& keys);
    // Gives `row`, whose key is new and not in byRank, its rank and place.
    static void placeRank(ColumnKeys& keys, int row);
    // Ranks afresh from byRank, spaced so that later keys fit between.
    static void spaceRanks(ColumnKeys& keys);
    // Takes the key of `row` from its record into the kept keys; false when
    // the keys cannot keep it (another kind of key where ranks are kept).
    bool followRow(ColumnKeys& keys, int row, bool added) const;
    void dropSortKeys() const;
    // prepareItemData; a null `display` skips the texts only shown.
    void fillItemData(int row, int column, QString* display, QVariant& sortValue) const;

    // Keys are used inside a sort bracket only (beginSort .. endSort) and
    // are checked or taken at the first comparison of a column, so a
    // bracket costs nothing when the proxy finds nothing to sort. The keys
    // of the last two columns sorted are kept (a sort and its sub-sort).
    int m_sortDepth = 0;
    quint32 m_sortNumber = 0; // counts the outermost brackets
    mutable std::vector<ColumnKeys> m_keptKeys; // most recently used first
    // Rows the filter was asked about in this sort, and those it showed.
    mutable int m_askedInSort = 0;
    mutable int m_shownInSort = 0;

    // Whether the database's filter or the category choice hides the record.
    bool rowFiltered(CDataFile::slinedata* record) const;

    // The field index of a valid cell, or -1 when the request is out of range.
    int cellField(int row, int column) const;

    CDataFile* m_file = nullptr;
    const ICategoryChoice* m_categories = nullptr;
    const CListWidget* m_cards = nullptr;
};
