/*
 * Answers a grid's questions about an open database: cell texts, sort values, headers, hidden rows
 * and the order of two rows. Cell data goes through cellField, which turns a grid position into a
 * checked field index, and fillItemData, which makes both the shown text and the value to sort by.
 * Sorting between beginSort and endSort works on keys kept per column in m_keptKeys, checked
 * against the records in each sort and ranked where the column holds texts of one kind. The
 * recordsChanged, recordsInserted and recordsRemoved calls carry those keys over an edit, or drop
 * them where they can't follow.
 */
#include "views/DataFileGridDataProvider.h"

#include "database/CDataFile.h"
#include "views/CListWidget.h"
#include "views/GridRoles.h"
#include "views/ICardDesigner.h"
#include "views/ICategoryChoice.h"

#include <QDate>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

using Record = CDataFile::slinedata;

// Authors sort by the first name alone, turned surname first: "A B" sorts as
// "B A", "A B C" as "C A"; a field without names sorts as " ".
QStringList authorsSortValue(const QStringList& names) {
    if (names.isEmpty()) {
        return {QStringLiteral(" ")};
    }
    // Simplifying first makes runs of blanks count as one, so they don't disturb the word count
    // below.
    const QString name = names.first().simplified();
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 2) {
        return {words.at(1) + QLatin1Char(' ') + words.at(0)};
    }
    if (words.size() >= 3) {
        return {words.at(2) + QLatin1Char(' ') + words.at(0)};
    }
    return {name};
}

// The packed int holds three parts: the bits from 16 up, then 8 bits, then the low 8 bits.
// 0x07E8030F unpacks to 2024, 3 and 15. Because the leading part sits highest, comparing the
// packed ints compares the parts in that order, which is why the date cells sort by the int
// itself.
QString packedDateText(int packed, const QString& format) {
    return CDataFile::dateToString(packed >> 16, (packed >> 8) & 0xff, packed & 0xff, format);
}

int alignmentOf(int colAlign) {
    switch (colAlign) {
    case 0:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case 1:
        return int(Qt::AlignCenter);
    case 2:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        // Not an alignment: data() turns a negative result into an invalid QVariant, which leaves
        // the choice to the view.
        return -1;
    }
}

// Whether the record carries the tag of that text. Tags are compared by id,
// as the category tree counts them, so "Art" never matches "Artist".
bool hasTag(const Record* record, int n, const CDataFile::sdtype& def, const QString& value) {
    const QList<int> tags = record->getListIntValue(n, CDataFile::etTags, def.fieldId);
    for (int tag : tags) {
        // A tag id is a position in the field's value list; an id outside the list matches no
        // text.
        if (tag >= 0 && tag < def.values.size() && def.values.at(tag) == value) {
            return true;
        }
    }
    return false;
}

} // namespace

// Either pointer may be null: without a file the grid has no rows or columns, and without a
// category choice rows are filtered by the file's filter alone.
DataFileGridDataProvider::DataFileGridDataProvider(CDataFile* file, const ICategoryChoice* categories)
    : m_file(file), m_categories(categories) {}

int DataFileGridDataProvider::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent index has no children.
    return (m_file && !parent.isValid()) ? m_file->doc.records.size() : 0;
}

int DataFileGridDataProvider::columnCount(const QModelIndex& parent) const {
    return (m_file && !parent.isValid()) ? m_file->localData.gridColumns.size() : 0;
}

// Maps a grid position to a field index, or -1. Callers rely on a result of 0 or more meaning that
// the file, the record, its field and the header entry all exist, and index them without further
// checks.
int DataFileGridDataProvider::cellField(int row, int column) const {
    if (!m_file || row < 0 || column < 0 || row >= m_file->doc.records.size() ||
        column >= m_file->localData.gridColumns.size()) {
        return -1;
    }
    // Grid columns have an order of their own; the column's index member says which field it
    // shows.
    const int field = m_file->localData.gridColumns.at(column).index;
    const Record* record = m_file->doc.records.at(row);
    // The field must lie inside both the record and the header, as a record can hold fewer fields
    // than the header lists.
    if (!record || field < 0 || field >= record->fieldsSize() || field >= m_file->doc.docHeader.size()) {
        return -1;
    }
    return field;
}

QVariant DataFileGridDataProvider::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !index.model()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    // An unresolved cell answers no role at all, not even font or background.
    const int field = cellField(row, column);
    if (field < 0) {
        return {};
    }
    const CDataFile::sdtype& def = m_file->doc.docHeader.at(field);
    switch (role) {
    case Qt::TextAlignmentRole: {
        const int alignment = alignmentOf(def.colAlign);
        return alignment < 0 ? QVariant() : QVariant(alignment);
    }
    case Qt::DisplayRole:
    case g_nItemStrValueDataRole: {
        QString text;
        QVariant sortValue;
        // Text and sort value are made together, so both roles share one path and can't disagree
        // about the cell's type.
        prepareItemData(row, column, text, sortValue);
        return role == Qt::DisplayRole ? QVariant(text) : sortValue;
    }
    case g_nDocHeaderIDDataRole:
        return m_file->doc.getFieldName(field);
    case g_nDocLineIDDataRole:
        // The record key is given out on the first column only; other columns answer with an
        // invalid value.
        return column == 0 ? QVariant(m_file->doc.records.at(row)->key) : QVariant();
    case Qt::FontRole:
        return QGuiApplication::font();
    case Qt::BackgroundRole: {
        const QPalette palette = QGuiApplication::palette();
        return palette.brush(palette.currentColorGroup(), QPalette::Base);
    }
    case g_nListItemViewRole:
        itemView::registerType();
        return QVariant::fromValue(listItemView(row));
    default:
        return {};
    }
}

// Gathers what a card or list item needs to paint one row. A bad row gives a default item, and
// without card settings the item carries just the row, the key and the file.
itemView DataFileGridDataProvider::listItemView(int row) const {
    itemView view;
    if (!m_file || row < 0 || row >= m_file->doc.records.size()) {
        return view;
    }
    CDataFile::slinedata* record = m_file->doc.records.at(row);
    view.row = row;
    view.key = record->key;
    view.dataFile = m_file;
    if (!m_cards) {
        return view;
    }
    const auto texts = [&](const QList<int>& fields) {
        QStringList out;
        for (int f : fields) {
            const bool known = f >= 0 && f < m_file->doc.docHeader.size() && f < record->fieldsSize();
            // An unknown field still adds an empty text, so position i in the texts keeps matching
            // position i in the field list.
            out << (known ? m_file->fieldToText(record, f, true, false) : QString());
        }
        return out;
    };
    view.fieldTexts = texts(m_cards->cardViewParam.fieldsBottom);
    view.fieldTexts2 = texts(m_cards->cardViewParam.fieldsRight);
    view.viewParam = m_cards->cardViewParam.iconSize;
    // The item points at the shared card sizes instead of copying them: a later change of size
    // reaches items already handed out, and an item must not be used after those settings are
    // gone.
    view.cardHeight = &m_cards->cardHeight;
    view.cardWidth = &m_cards->cardWidth;
    view.cardScale = &m_cards->cardScale;
    view.cardDesigner = m_cards->cardDesigner.get();
    view.searchCondition = m_cards->searchCondition;
    return view;
}

void DataFileGridDataProvider::prepareItemData(int row, int column, QString& text, QVariant& sortValue) const {
    fillItemData(row, column, &text, sortValue);
}

// The one place where a cell's type decides its text and sort value. The kind of QVariant chosen
// here matters to readKey and lessThan, which pick their comparison by it: a new type has to yield
// a kind they know or be compared by display text.
void DataFileGridDataProvider::fillItemData(int row, int column, QString* display, QVariant& sortValue) const {
    // Without `display` the texts that are shown only are not made.
    QString scratch;
    QString& text = display ? *display : scratch;
    const bool shown = display != nullptr;
    // Both results are reset first, so a bad cell or a type without a case leaves an empty text
    // and an invalid sort value.
    text.clear();
    sortValue = QVariant();
    const int n = cellField(row, column);
    if (n < 0) {
        return;
    }
    Record* record = m_file->doc.records.at(row);
    const CDataFile::sdtype& def = m_file->doc.docHeader.at(n);
    const QString& id = def.fieldId;
    // The type is taken from the grid column, while the field id comes from the header entry.
    const auto type = CDataFile::EntryTypes(m_file->localData.gridColumns.at(column).type);

    switch (type) {
    case CDataFile::etNumber:
        if (shown) {
            text = m_file->fieldToText(record, n, true, false);
        }
        sortValue = record->getDoubleValue(n, type, id);
        break;
    case CDataFile::etInteger:
        if (shown) {
            text = m_file->fieldToText(record, n, true, false);
        }
        sortValue = record->getIntValue(n, type, id);
        break;
    case CDataFile::etDate: {
        const int packed = record->getIntValue(n, type, id);
        if (shown) {
            text = packedDateText(packed, m_file->doc.curSettings.dateFormat);
        }
        sortValue = packed;
        break;
    }
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
    case CDataFile::etTags:
    case CDataFile::etLocation:
        // The stored text (Tags: each value followed by "; "); it sorts as itself.
        text = m_file->fieldToText(record, n, true, false);
        sortValue = text;
        break;
    case CDataFile::etRating: {
        const int stars = record->getIntValue(n, type, id);
        // Three stars show as three star characters, while zero or less shows nothing but still
        // sorts by its number.
        if (shown && stars > 0) {
            text = QString(stars, QChar(0x2605));
        }
        sortValue = stars;
        break;
    }
    case CDataFile::etIcon:
        sortValue = QStringLiteral("");
        break;
    case CDataFile::etAuthors:
        if (shown) {
            text = m_file->fieldToText(record, n, true, false);
        }
        sortValue = authorsSortValue(record->getStringList(n, id));
        break;
    case CDataFile::etFormula: {
        if (shown) {
            text = m_file->fieldToText(record, n, true, false);
        }
        const QString result = record->getFormulaStringValue(n, id);
        // A formula with a text result sorts as that text, any other by its stored value, so one
        // formula column can mix kinds of key. The ranking and sortRows check for this.
        if (!result.isEmpty()) {
            sortValue = result;
        } else {
            sortValue = record->getSdtFormula(n, id).value;
        }
        break;
    }
    case CDataFile::etTime:
        if (shown) {
            text = m_file->fieldToText(record, n, true, false);
        }
        sortValue = record->getIntValue(n, type, id);
        break;
    default:
        break; // Image List, 5 and 12: nothing to show or sort by
    }
}

QVariant DataFileGridDataProvider::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_file || orientation != Qt::Horizontal || section < 0 ||
        section >= m_file->localData.gridColumns.size()) {
        return {};
    }
    const CDataFile::snames& column = m_file->localData.gridColumns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.caption;
    case g_nColnamesfIdxRole:
        return column.index;
    case g_nColumnListPriorityRole:
        return column.listPos;
    default:
        return {};
    }
}

int DataFileGridDataProvider::columnWidth(int column) const {
    if (!m_file || column < 0 || column >= m_file->localData.gridColumns.size()) {
        qWarning("DataFileGridDataProvider::columnWidth: column %d out of range", column);
        return 0;
    }
    return m_file->localData.gridColumns.at(column).width;
}

bool DataFileGridDataProvider::columnHidden(int column) const {
    if (!m_file || column < 0 || column >= m_file->localData.gridColumns.size()) {
        qWarning("DataFileGridDataProvider::columnHidden: column %d out of range", column);
        // A column that doesn't exist counts as hidden, so a caller asking for it has nothing to
        // show.
        return true;
    }
    // List position 0 marks a column that is not shown.
    return m_file->localData.gridColumns.at(column).listPos == 0;
}

bool DataFileGridDataProvider::rowHidden(int row) const {
    if (!m_file || row < 0 || row >= m_file->doc.records.size()) {
        return true;
    }
    Record* record = m_file->doc.records.at(row);
    const bool hidden = rowFiltered(record);
    // Inside a sort the answers are tallied; checkedKeys reads the two counts to decide between
    // checking a few keys and checking them all.
    if (m_sortDepth > 0) {
        // How many of the rows a sort may meet are shown.
        ++m_askedInSort;
        m_shownInSort += hidden ? 0 : 1;
    }
    return hidden;
}

// A row must pass the file's filter first and then the category choice. The caller has already
// made sure that m_file is set.
bool DataFileGridDataProvider::rowFiltered(Record* record) const {
    if (!m_file->checkFilter(record)) {
        return true;
    }
    const int field = m_categories ? m_categories->filterFieldIndex() : -1;
    // No category field is chosen, so the file's filter alone decides.
    if (field == -1) {
        return false;
    }
    const QString value = m_categories->filterValue();
    const QString text = m_file->fieldToText(record, field, false, false);
    if (value.isEmpty()) {
        return !text.isEmpty(); // "Uncategorized": only records without a value
    }
    const bool isTags = field >= 0 && field < m_file->doc.docHeader.size() &&
                        m_file->doc.docHeader.at(field).type == CDataFile::etTags;
    // One record can carry several tags, so its joined text can't simply be compared with the
    // chosen value.
    if (isTags) {
        return !hasTag(record, field, m_file->doc.docHeader.at(field), value);
    }
    return text != value;
}

// Opens a sort; each call needs its endSort. Brackets may nest, and an inner one changes only the
// depth, so the tallies and checks of the outer sort stay in force.
void DataFileGridDataProvider::beginSort(int column) {
    Q_UNUSED(column);
    // Each outermost bracket checks the kept keys anew: records may have
    // changed since the last sort.
    if (m_sortDepth++ > 0) {
        return;
    }
    m_askedInSort = 0;
    m_shownInSort = 0;
    // The number stamps checked rows: raising it makes the stamps of earlier sorts stale at once,
    // without touching them. Zero is kept free to mean "not checked".
    if (++m_sortNumber == 0) {
        // Wrapped round: no row may pass as checked in this sort.
        dropSortKeys();
        m_sortNumber = 1;
    }
}

void DataFileGridDataProvider::endSort() {
    // An endSort without a matching beginSort is ignored, so the depth doesn't go below zero.
    if (m_sortDepth > 0) {
        --m_sortDepth;
    }
}

void DataFileGridDataProvider::dropSortKeys() const {
    m_keptKeys.clear();
}

// Reduces a cell's sort value to a small plain key. The characters come back through `text`, since
// the key itself only holds a place in a shared block that the caller fills in. `display` is
// filled only for a key of unknown type.
DataFileGridDataProvider::SortKey DataFileGridDataProvider::readKey(int row, int column, QString& text,
                                                                    QString& display) const {
    SortKey key;
    QVariant value;
    fillItemData(row, column, nullptr, value);
    key.type = value.isValid() ? value.userType() : int(QMetaType::UnknownType);
    switch (key.type) {
    case QMetaType::QString:
        text = value.toString();
        // A null string counts as no value and is compared by display text, the same rule lessThan
        // applies to fresh values.
        if (text.isNull()) {
            key.type = QMetaType::UnknownType;
        }
        break;
    case QMetaType::Double:
        key.number = value.toDouble();
        break;
    case QMetaType::Int:
        key.integer = value.toInt();
        break;
    case QMetaType::QDate:
        key.integer = value.toDate().toJulianDay();
        break;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        // A list sorts by its first entry alone, as in lessThan, so that is all the key needs.
        text = list.isEmpty() ? QString() : list.first();
        break;
    }
    default:
        key.type = QMetaType::UnknownType;
    }
    if (key.type == QMetaType::UnknownType) {
        // Compared by the display text, which only these rows need.
        QVariant unused;
        fillItemData(row, column, &display, unused);
    }
    return key;
}

// Tells whether a freshly read key still equals the kept one. The fresh text is passed separately
// because its characters aren't in the column's block yet.
bool DataFileGridDataProvider::sameKey(const ColumnKeys& keys, int row, const SortKey& fresh, const QString& text,
                                       const QString& display) {
    const SortKey& kept = keys.keys.at(row);
    if (kept.type != fresh.type) {
        return false;
    }
    switch (kept.type) {
    case QMetaType::QString:
    case QMetaType::QStringList:
        return keys.text(kept) == QStringView(text);
    case QMetaType::Double:
        // Bit for bit: NaN equals itself, and 0 and -0 stay apart.
        return std::memcmp(&kept.number, &fresh.number, sizeof(double)) == 0;
    case QMetaType::Int:
    case QMetaType::QDate:
        return kept.integer == fresh.integer;
    default:
        // Rows without a usable value are ordered by display text, so a change there counts as a
        // change of key.
        return keys.displays.at(row) == display;
    }
}

// Reads each row's key anew and replaces whatever `keys` held. Afterwards all rows count as
// checked in the current sort, and ranks exist if the column allows them.
void DataFileGridDataProvider::takeSortKeys(ColumnKeys& keys, int column) const {
    const int rows = rowCount(QModelIndex());
    ColumnKeys fresh;
    fresh.column = column;
    fresh.keys = QVector<SortKey>(rows);
    fresh.displays = QVector<QString>(rows);
    // The texts first, so that their characters go into one block at once.
    QVector<QString> texts(rows);
    qsizetype length = 0;
    for (int row = 0; row < rows; ++row) {
        fresh.keys[row] = readKey(row, column, texts[row], fresh.displays[row]);
        length += texts.at(row).size();
    }
    fresh.chars.reserve(int(length));
    for (int row = 0; row < rows; ++row) {
        SortKey& key = fresh.keys[row];
        if (key.type == QMetaType::QString || key.type == QMetaType::QStringList) {
            // A key stores an offset and a length, not a pointer, so it stays valid when followRow
            // appends to the block and the block moves.
            key.textAt = fresh.chars.size();
            key.textLength = texts.at(row).size();
            fresh.chars.append(texts.at(row));
        }
    }
    // The keys were read from the records just now, so they carry the current sort's number and
    // need no second check.
    fresh.checkedIn = QVector<quint32>(rows, m_sortNumber);
    fresh.allCheckedIn = m_sortNumber;
    rankKeys(fresh);
    keys = std::move(fresh);
}

// Compares the kept keys with the records, row by row, and stops at the first difference or at a
// changed row count. After false some rows are stamped and others not, so both callers go on to
// take the keys afresh.
bool DataFileGridDataProvider::checkAllRows(ColumnKeys& keys) const {
    const int rows = keys.keys.size();
    if (rows != rowCount(QModelIndex())) {
        return false;
    }
    for (int row = 0; row < rows; ++row) {
        if (!checkRow(keys, row)) {
            return false;
        }
    }
    // Lets later calls in this sort skip the row stamps altogether.
    keys.allCheckedIn = m_sortNumber;
    return true;
}

// Sorts a text column once and gives each row an integer rank, so that later comparisons are
// between ints. ranks goes from row to rank, byRank from position to row. Both stay empty when the
// column doesn't qualify, and an empty ranks is how other methods recognise that.
void DataFileGridDataProvider::rankKeys(ColumnKeys& keys) {
    keys.ranks.clear();
    keys.byRank.clear();
    const int rows = keys.keys.size();
    // Ranks pay for texts only: other keys compare as cheaply themselves.
    // One order needs keys of one kind; rows without a value (compared by
    // an empty display text) also order as empty texts among text keys.
    int kind = QMetaType::UnknownType;
    // Once two kinds have met, no ranks are made and the remaining rows needn't be looked at.
    bool mixed = false;
    bool valueless = false;
    bool shownValueless = false;
    for (int row = 0; row < rows && !mixed; ++row) {
        const int type = keys.keys.at(row).type;
        if (type == QMetaType::UnknownType) {
            valueless = true;
            shownValueless = shownValueless || !keys.displays.at(row).isEmpty();
        } else if (kind == QMetaType::UnknownType) {
            kind = type;
        } else {
            mixed = type != kind;
        }
    }
    // A column whose rows all lack a value still counts as text if at least one of them shows
    // something, as display texts are then compared.
    const bool texts = kind == QMetaType::QString || kind == QMetaType::QStringList ||
                       (kind == QMetaType::UnknownType && shownValueless);
    // Valueless rows fit in when the whole column is valueless, or among plain strings when they
    // show nothing. Otherwise some pairs would be compared by display text and others by key,
    // which need not give one order.
    const bool oneOrder = !mixed && (!valueless || kind == QMetaType::UnknownType ||
                                     (kind == QMetaType::QString && !shownValueless));
    if (!texts || !oneOrder) {
        return;
    }
    keys.byRank.resize(rows);
    std::iota(keys.byRank.begin(), keys.byRank.end(), 0);
    std::sort(keys.byRank.begin(), keys.byRank.end(), [&keys](int a, int b) { return cachedLess(keys, a, b); });
    // Sized before spaceRanks, which writes the ranks by row number.
    keys.ranks.resize(rows);
    spaceRanks(keys);
}

void DataFileGridDataProvider::spaceRanks(ColumnKeys& keys) {
    // Gaps between distinct keys let a changed key take a rank between two
    // others without renumbering all.
    const QVector<int>& order = keys.byRank;
    const int rows = order.size();
    // Up to 262144 rows the gap is 4096; beyond that it shrinks so that the highest rank still
    // fits an int. With 1000000 rows it is 1073.
    const int gap = int(qBound<qint64>(1, (qint64(1) << 30) / qMax(1, rows), 1 << 12));
    int rank = 0;
    for (int i = 0; i < rows; ++i) {
        // Equal keys share a rank. The keys "b", "a", "b" of rows 0 to 2 give the ranks 4096, 0,
        // 4096, so neither "b" counts as less than the other and a stable sort keeps their order.
        if (i > 0 && cachedLess(keys, order.at(i - 1), order.at(i))) {
            rank += gap;
        }
        keys.ranks[order.at(i)] = rank;
    }
}

// Puts one row into byRank and finds it a rank. The row's new key must already be stored, and the
// row must not be in byRank, or the search would run on a wrong order.
void DataFileGridDataProvider::placeRank(ColumnKeys& keys, int row) {
    QVector<int>& order = keys.byRank;
    const int at = int(std::lower_bound(order.begin(), order.end(), row,
                                        [&keys](int a, int b) { return cachedLess(keys, a, b); }) -
                       order.begin());
    order.insert(at, row);
    const int next = at + 1 < order.size() ? order.at(at + 1) : -1;
    const int prev = at > 0 ? order.at(at - 1) : -1;
    // lower_bound lands before any equal keys, so only the following row can have the same key;
    // the one before is surely less.
    if (next >= 0 && !cachedLess(keys, row, next)) {
        keys.ranks[row] = keys.ranks.at(next); // the same key as the next
        return;
    }
    // At either end a gap of 2048 is assumed. Before a first rank of 0 the new rank becomes -1024,
    // after a last rank of 8192 it becomes 9216, and between 0 and 4096 it is 2048. Ranks may thus
    // be negative.
    const qint64 low = prev >= 0 ? keys.ranks.at(prev) : qint64(next >= 0 ? keys.ranks.at(next) : 0) - 2048;
    const qint64 high = next >= 0 ? keys.ranks.at(next) : low + 2048;
    // The midpoint needs a free integer between the neighbours and some distance from the int
    // limits. A gap of 4096 takes twelve halvings in the same spot before it is used up.
    if (high - low >= 2 && low > INT_MIN / 2 && high < INT_MAX / 2) {
        keys.ranks[row] = int(low + (high - low) / 2);
        return;
    }
    // No room is left, so all ranks are spaced out again from byRank, which already holds the new
    // row.
    spaceRanks(keys);
}

// Brings the key, and the rank if there is one, of a changed or added row up to date. False means
// the column can't follow; it may then be half updated, and the callers drop it.
bool DataFileGridDataProvider::followRow(ColumnKeys& keys, int row, bool added) const {
    QString text;
    QString display;
    const SortKey fresh = readKey(row, keys.column, text, display);
    if (!added) {
        // An edit to another field leaves this column's key as it was, and nothing has to move.
        if (sameKey(keys, row, fresh, text, display)) {
            return true;
        }
        if (!keys.ranks.isEmpty()) {
            // Out of the rank order first: its rank is among the equal ones.
            const int rank = keys.ranks.at(row);
            // Equal rows share a rank, so the binary search finds the first of them and the loop
            // walks on to the row itself. This has to use the old rank, before the key is
            // replaced.
            auto at = std::lower_bound(keys.byRank.begin(), keys.byRank.end(), rank,
                                       [&keys](int a, int r) { return keys.ranks.at(a) < r; });
            while (at != keys.byRank.end() && *at != row) {
                ++at;
            }
            if (at == keys.byRank.end()) {
                return false;
            }
            keys.byRank.erase(at);
        }
    }
    const bool isText = fresh.type == QMetaType::QString || fresh.type == QMetaType::QStringList;
    if (!keys.ranks.isEmpty()) {
        // Ranks order keys of one kind of text: another kind takes them all afresh.
        const int kind = keys.byRank.isEmpty() ? fresh.type : keys.keys.at(keys.byRank.first()).type;
        if (!isText || fresh.type != kind) {
            return false;
        }
    }
    SortKey key = fresh;
    if (isText) {
        // New characters go to the end of the block; the row's former ones stay there unused until
        // the keys are next taken afresh.
        key.textAt = keys.chars.size();
        key.textLength = text.size();
        keys.chars.append(text);
    }
    keys.keys[row] = key;
    keys.displays[row] = display;
    // Zero matches no running sort, so the row is checked against its record again in the next
    // one.
    keys.checkedIn[row] = 0;
    if (!keys.ranks.isEmpty()) {
        // Comes after the key is stored, because placing the row compares it through keys.keys.
        placeRank(keys, row);
    }
    return true;
}

// To be called once the records hold their new contents. Each kept column follows the named rows,
// and a column that can't is removed and read anew when it is next sorted. Row numbers out of
// range are skipped, and a row named twice is found unchanged the second time.
void DataFileGridDataProvider::recordsChanged(const QVector<int>& rows) {
    const int count = rowCount(QModelIndex());
    m_keptKeys.erase(std::remove_if(m_keptKeys.begin(), m_keptKeys.end(),
                                    [&](ColumnKeys& keys) {
                                        if (keys.keys.size() != count) {
                                            return true;
                                        }
                                        for (int row : rows) {
                                            if (row >= 0 && row < count && !followRow(keys, row, false)) {
                                                return true;
                                            }
                                        }
                                        return false;
                                    }),
                     m_keptKeys.end());
}

void DataFileGridDataProvider::recordsInserted(int first, int count) {
    const int rows = rowCount(QModelIndex());
    m_keptKeys.erase(std::remove_if(m_keptKeys.begin(), m_keptKeys.end(),
                                    [&](ColumnKeys& keys) {
                                        // Only rows added at the very end can be followed: with
                                        // 100 keys kept, first must be 100 and, for two new
                                        // records, the file must now have 102. An insertion
                                        // further up would shift the kept rows, so the column is
                                        // dropped.
                                        if (first != keys.keys.size() || first + count != rows) {
                                            return true;
                                        }
                                        keys.keys.resize(rows);
                                        keys.displays.resize(rows);
                                        keys.checkedIn.resize(rows);
                                        if (!keys.ranks.isEmpty()) {
                                            // This only makes room. byRank isn't resized, because
                                            // placeRank inserts each new row there itself.
                                            keys.ranks.resize(rows);
                                        }
                                        for (int row = first; row < rows; ++row) {
                                            if (!followRow(keys, row, true)) {
                                                return true;
                                            }
                                        }
                                        return false;
                                    }),
                     m_keptKeys.end());
}

// To be called after the removal, with the row numbers from before it. The remaining keys keep
// their order, so they are closed up and renumbered without any new comparison.
void DataFileGridDataProvider::recordsRemoved(const QVector<int>& removed) {
    const int rows = rowCount(QModelIndex());
    m_keptKeys.erase(std::remove_if(m_keptKeys.begin(), m_keptKeys.end(),
                                    [&](ColumnKeys& keys) {
                                        const int before = keys.keys.size();
                                        // Old and new counts must agree with the list. A row
                                        // listed twice makes the sum too large, and the column is
                                        // dropped.
                                        if (before != rows + removed.size()) {
                                            return true;
                                        }
                                        // Old row -> new row, -1 for the removed.
                                        QVector<int> moved(before, 0);
                                        for (int row : removed) {
                                            if (row < 0 || row >= before) {
                                                return true;
                                            }
                                            moved[row] = -1;
                                        }
                                        // With rows 1 and 3 of five removed, the map becomes 0,
                                        // -1, 1, -1, 2.
                                        int next = 0;
                                        for (int& to : moved) {
                                            to = to < 0 ? -1 : next++;
                                        }
                                        // Closes up a list indexed by row, in place; this works
                                        // because the write position can't overtake the read
                                        // position.
                                        const auto squeeze = [&moved](auto& list) {
                                            int out = 0;
                                            for (int i = 0; i < list.size(); ++i) {
                                                if (moved.at(i) >= 0) {
                                                    list[out++] = list.at(i);
                                                }
                                            }
                                            list.resize(out);
                                        };
                                        // The character block stays as it is, since the surviving
                                        // keys still hold valid offsets into it.
                                        squeeze(keys.keys);
                                        squeeze(keys.displays);
                                        squeeze(keys.checkedIn);
                                        if (!keys.ranks.isEmpty()) {
                                            squeeze(keys.ranks);
                                            int out = 0;
                                            // byRank holds row numbers as its contents, so its
                                            // entries are translated as well as closed up.
                                            for (int row : qAsConst(keys.byRank)) {
                                                if (moved.at(row) >= 0) {
                                                    keys.byRank[out++] = moved.at(row);
                                                }
                                            }
                                            keys.byRank.resize(out);
                                        }
                                        // Makes a later lookup go by the row stamps or check the
                                        // whole column again.
                                        keys.allCheckedIn = 0;
                                        return false;
                                    }),
                     m_keptKeys.end());
}

// Checks one row at most once per sort. On false the kept key is stale and isn't repaired here.
bool DataFileGridDataProvider::checkRow(ColumnKeys& keys, int row) const {
    if (keys.checkedIn.at(row) == m_sortNumber) {
        return true;
    }
    QString text;
    QString display;
    const SortKey fresh = readKey(row, keys.column, text, display);
    if (!sameKey(keys, row, fresh, text, display)) {
        return false;
    }
    keys.checkedIn[row] = m_sortNumber;
    return true;
}

// Returns the column's keys with at least `left` and `right` checked in this sort, or null for a
// position outside the grid. The pointer leads into m_keptKeys: asking for another column or
// dropping keys can change what it points at.
DataFileGridDataProvider::ColumnKeys* DataFileGridDataProvider::checkedKeys(int column, int left, int right) const {
    // Most comparisons of a sort meet rows checked before in it.
    if (!m_keptKeys.empty()) {
        ColumnKeys& first = m_keptKeys.front();
        const int kept = first.checkedIn.size();
        if (first.column == column && left >= 0 && right >= 0 && left < kept && right < kept &&
            (first.allCheckedIn == m_sortNumber ||
             (first.checkedIn.at(left) == m_sortNumber && first.checkedIn.at(right) == m_sortNumber))) {
            return &first;
        }
    }
    const int rows = rowCount(QModelIndex());
    if (left < 0 || right < 0 || left >= rows || right >= rows || column >= columnCount(QModelIndex())) {
        return nullptr;
    }
    auto found = std::find_if(m_keptKeys.begin(), m_keptKeys.end(),
                              [column](const ColumnKeys& keys) { return keys.column == column; });
    if (found == m_keptKeys.end()) {
        // Two columns are kept at most. The one in use is moved to the front, so the last is the
        // one used longer ago.
        if (m_keptKeys.size() == 2) {
            m_keptKeys.pop_back();
        }
        found = m_keptKeys.insert(m_keptKeys.begin(), ColumnKeys());
    } else {
        std::rotate(m_keptKeys.begin(), found, found + 1);
    }
    ColumnKeys& keys = m_keptKeys.front();
    // A sort of most rows checks every key in stored order (the records'
    // memory in a row); one of a few rows shown checks just those, one at a
    // time. New rows, or a row whose record changed: every key afresh.
    // Answers given before in this sort were for checked rows, whose order
    // the new keys keep.
    const int kept = keys.keys.size();
    // Few means that less than a quarter of the rows asked about are shown: 249 of 1000 qualifies,
    // 250 does not. If none were asked about, the whole column is checked.
    const bool few = m_askedInSort > 0 && 4 * m_shownInSort < m_askedInSort;
    // A column entry just created holds no keys and fails either test, which leads it to
    // takeSortKeys.
    const bool checked = keys.column == column && (few ? left < kept && right < kept && checkRow(keys, left) &&
                                                               checkRow(keys, right)
                                                         : checkAllRows(keys));
    if (!checked) {
        takeSortKeys(keys, column);
    }
    return &keys;
}

// The strict "less" on kept keys, matching what lessThan does with fresh values. The left key's
// type alone picks the comparison, so callers must pass rows whose kinds fit together.
bool DataFileGridDataProvider::cachedLess(const ColumnKeys& keys, int left, int right) {
    const SortKey& l = keys.keys.at(left);
    const SortKey& r = keys.keys.at(right);
    if (l.type == QMetaType::UnknownType) {
        // A text sort value is its row's display text.
        const QString& display = keys.displays.at(left);
        return r.type == QMetaType::UnknownType ? display < keys.displays.at(right) : QStringView(display) < keys.text(r);
    }
    switch (l.type) {
    case QMetaType::QString:
    case QMetaType::QStringList:
        return keys.text(l) < keys.text(r);
    case QMetaType::Double:
        // NaN goes after all numbers, and two NaNs are equal, which keeps the order consistent for
        // std::sort.
        if (std::isnan(l.number)) {
            return false;
        }
        return std::isnan(r.number) || l.number < r.number;
    case QMetaType::Int:
    case QMetaType::QDate:
        return l.integer < r.integer;
    default:
        return false;
    }
}

// Compares two cells, through the kept keys inside a sort and by reading both values otherwise.
// The two ways must give the same answer, as one sort may use both for different pairs.
bool DataFileGridDataProvider::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int column = left.column();
    // Outside a sort nothing has checked the kept keys against the records, so they aren't used.
    if (m_sortDepth > 0 && column >= 0 && right.column() == column) {
        const int a = left.row();
        const int b = right.row();
        if (const ColumnKeys* keys = checkedKeys(column, a, b)) {
            if (!keys->ranks.isEmpty()) {
                return keys->ranks.at(a) < keys->ranks.at(b);
            }
            const int type = keys->keys.at(a).type;
            const int other = keys->keys.at(b).type;
            // Pairs of unlike kinds go on to the comparison below, except a valueless left row
            // against a text, which cachedLess handles.
            const bool comparable = type == other || (type == QMetaType::UnknownType && other == QMetaType::QString);
            if (comparable) {
                return cachedLess(*keys, a, b);
            }
        }
    }
    const QVariant l = data(left, g_nItemStrValueDataRole);
    const auto displayLess = [&] {
        return data(left, Qt::DisplayRole).toString() < data(right, Qt::DisplayRole).toString();
    };
    if (!l.isValid() || (l.userType() == QMetaType::QString && l.toString().isNull())) {
        return displayLess();
    }
    const QVariant r = data(right, g_nItemStrValueDataRole);
    // The left value's type decides, and the right value is converted to it; a right side without
    // a value then counts as 0 or as an empty text.
    switch (l.userType()) {
    case QMetaType::QString:
        return l.toString() < r.toString();
    case QMetaType::Double: {
        // Numbers that are no numbers sort after every other, and equal among
        // themselves, so a sort never meets an inconsistent order.
        const double a = l.toDouble();
        const double b = r.toDouble();
        if (std::isnan(a)) {
            return false;
        }
        return std::isnan(b) || a < b;
    }
    case QMetaType::Int:
        return l.toInt() < r.toInt();
    case QMetaType::QDate:
        return l.toDate() < r.toDate();
    case QMetaType::QStringList: {
        const QStringList a = l.toStringList();
        const QString first = a.isEmpty() ? QString() : a.first();
        if (r.userType() == QMetaType::QStringList) {
            const QStringList b = r.toStringList();
            return first < (b.isEmpty() ? QString() : b.first());
        }
        // A list against anything else is compared by its first entry and the other value's text.
        return first < r.toString();
    }
    default:
        return displayLess();
    }
}

// Sorts all rows in one go from the kept keys, without a lessThan call per pair. It works only
// inside a sort and with as many rows as the file has, each expected once. Whenever it returns
// false, `rows` is left untouched.
bool DataFileGridDataProvider::sortRows(int column, bool descending, QVector<int>& rows) const {
    const int count = rowCount(QModelIndex());
    if (m_sortDepth == 0 || rows.size() != count || count < 2) {
        return false;
    }
    // The first and last rows serve only to bring the column's keys to the front; the whole column
    // is checked further down.
    ColumnKeys* keys = checkedKeys(column, rows.first(), rows.last());
    if (!keys || keys->keys.size() != count) {
        return false;
    }
    // Every row's key must be checked against its record in this sort.
    if (keys->allCheckedIn != m_sortNumber && !checkAllRows(*keys)) {
        takeSortKeys(*keys, column);
    }
    if (!keys->ranks.isEmpty()) {
        const QVector<int>& ranks = keys->ranks;
        // Descending swaps the two sides instead of reversing the result, so equal rows keep their
        // given order. Keys "b", "a", "b" in rows 0, 1, 2 sort down to 0, 2, 1, where a reversed
        // ascending sort would give 2, 0, 1.
        if (descending) {
            std::stable_sort(rows.begin(), rows.end(), [&ranks](int a, int b) { return ranks.at(b) < ranks.at(a); });
        } else {
            std::stable_sort(rows.begin(), rows.end(), [&ranks](int a, int b) { return ranks.at(a) < ranks.at(b); });
        }
        return true;
    }
    // The kept keys answer for every pair only when all rows have one kind
    // of key (lessThan reads the values of mixed kinds afresh).
    const int type = keys->keys.first().type;
    for (const SortKey& key : keys->keys) {
        if (key.type != type) {
            return false;
        }
    }
    if (descending) {
        std::stable_sort(rows.begin(), rows.end(), [keys](int a, int b) { return cachedLess(*keys, b, a); });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [keys](int a, int b) { return cachedLess(*keys, a, b); });
    }
    return true;
}

// Switches to another file and tells whether anything changed. The pointer must really be a
// CDataFile, as the cast can't check it; null or the current file changes nothing.
bool DataFileGridDataProvider::internalModelChange(void* model_ptr) {
    auto* file = static_cast<CDataFile*>(model_ptr);
    if (!file || file == m_file) {
        return false;
    }
    m_file = file;
    // The kept keys describe the former file's records and could otherwise be taken for rows of
    // the new one.
    dropSortKeys();
    return true;
}
