// Building the category tree. The items of the chosen field are kept from one
// rebuild to the next: a rebuild after a search or a cleared search box
// changes the counts, takes the items of records that no longer pass out of
// the tree and puts those that pass back in (made only the first time their
// value shows them), in the order of titles sorted once. Items are made and
// titles sorted afresh only when the field, the records or their titles
// changed. Either way the tree is the one a rebuild from nothing gives:
// items, order, counts, expansion, no current item.
#include "views/CCategoryList.h"

#include "database/CDataFile.h"
#include "settings/StaticTranslate.h"
#include "views/CategoryCounts.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeTreeWidget.h"

#include <QCollator>
#include <QDebug>
#include <QHash>
#include <QSet>
#include <QPushButton>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

bool isTreeField(int type) {
    return type == CDataFile::etCategory || type == CDataFile::etFixedCategory || type == CDataFile::etTags;
}

// Locale-aware "a before b" on (second, first) texts: a sort by the first
// text followed by a stable sort by the second.
bool shownBefore(const QString& a1, const QString& a2, const QString& b1, const QString& b2) {
    const int c = QString::localeAwareCompare(a2, b2);
    return c != 0 ? c < 0 : QString::localeAwareCompare(a1, b1) < 0;
}

// Record positions in the order QString::localeAwareCompare gives their
// titles, equal titles in record order (a stable sort). With a collating
// locale each title's collation key is made once and the keys are compared,
// which by the collator's definition gives its order; a comparison per pair
// through the collator was most of the time of a large rebuild.
// localeAwareCompare puts an empty text before any other. The collator is
// the default locale's, the one localeAwareCompare uses (the program never
// changes the default locale).
QVector<int> titleOrder(const QVector<QString>& titles) {
    QVector<int> order(titles.size());
    std::iota(order.begin(), order.end(), 0);
    const QCollator collator;
    if (collator.locale().language() == QLocale::C) {
        // Without a collating locale localeAwareCompare compares plainly.
        std::stable_sort(order.begin(), order.end(),
                         [&titles](int a, int b) { return QString::compare(titles.at(a), titles.at(b)) < 0; });
        return order;
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(titles.size()));
    for (const QString& title : titles) {
        keys.push_back(collator.sortKey(title));
    }
    std::stable_sort(order.begin(), order.end(), [&titles, &keys](int a, int b) {
        const bool aEmpty = titles.at(a).isEmpty();
        const bool bEmpty = titles.at(b).isEmpty();
        if (aEmpty || bEmpty) {
            return aEmpty && !bEmpty;
        }
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    return order;
}

// "Record a before record b" in the order titleOrder gives, by positions
// into `titles`.
class TitleBefore {
public:
    explicit TitleBefore(const QVector<QString>& titles)
        : titles(titles), plain(collator.locale().language() == QLocale::C) {}

    bool operator()(int a, int b) const {
        const QString& ta = titles.at(a);
        const QString& tb = titles.at(b);
        int c = 0;
        if (plain) {
            c = QString::compare(ta, tb);
        } else if (ta.isEmpty() || tb.isEmpty()) {
            c = ta.isEmpty() == tb.isEmpty() ? 0 : (ta.isEmpty() ? -1 : 1);
        } else {
            c = collator.compare(ta, tb);
        }
        return c != 0 ? c < 0 : a < b; // equal titles in record order
    }

private:
    const QVector<QString>& titles;
    const QCollator collator;
    const bool plain;
};

// Where record `position` goes in `order` (record positions in the order
// titleOrder gives), by a binary search with the same comparison.
int placeByTitle(const QVector<int>& order, const QVector<QString>& titles, int position) {
    return int(std::lower_bound(order.begin(), order.end(), position, TitleBefore(titles)) - order.begin());
}

// The order of two value items as the rebuild's sort gives it: by label
// (column 1), then caption (column 0), the appended "Uncategorized" after a
// real value that reads the same. Negative: a first; 0: the texts do not
// decide.
int valueOrder(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    int c = QString::localeAwareCompare(a->text(1), b->text(1));
    if (c == 0) {
        c = QString::localeAwareCompare(a->text(0), b->text(0));
    }
    if (c == 0) {
        const bool aUncategorized = a->data(0, CCategoryList::UncategorizedRole).toBool();
        const bool bUncategorized = b->data(0, CCategoryList::UncategorizedRole).toBool();
        c = aUncategorized == bUncategorized ? 0 : (aUncategorized ? 1 : -1);
    }
    return c;
}

// The list of values a Fixed Category or Tags record is matched against:
// the definition's, each text once.
QStringList definitionValues(const QStringList& values) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& v : values) {
        if (!seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
    }
    return out;
}

// More records retitled at once than this make the tree's items afresh.
constexpr int kRetitledAlone = 64;

QString valueKey(const QString& valueText, bool uncategorized) {
    return (uncategorized ? QLatin1Char('u') : QLatin1Char('v')) + valueText;
}

} // namespace

// Named, not anonymous: the panel's kept items hold them.
namespace categorytree {

// A record item of the tree. Its column texts (title, value text, run-time
// key, value text) and its "Uncategorized" mark are answered from four
// members instead of per-column item data, so that building a tree of many
// records costs one allocation per item. Data set on the item later takes
// precedence. The items of one record under different values are chained
// through `next`.
class RecordItem : public QTreeWidgetItem {
public:
    RecordItem(const QString& title, int key, int position, const QString& value, bool uncategorized)
        : QTreeWidgetItem(UserType), position(position), title(title), value(value), key(key),
          uncategorized(uncategorized) {}

    QVariant data(int column, int role) const override {
        const QVariant stored = QTreeWidgetItem::data(column, role);
        if (stored.isValid()) {
            return stored;
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (column) {
            case 0:
                return title;
            case 1:
            case 3:
                return value;
            case 2:
                return QString::number(key);
            default:
                return QVariant();
            }
        }
        if (role == CCategoryList::UncategorizedRole && column == 0) {
            return uncategorized;
        }
        return QVariant();
    }

    QTreeWidgetItem* clone() const override {
        auto* copy = new RecordItem(*this);
        copy->next = nullptr;
        return copy;
    }

    bool isUnder(const QString& valueText, bool uncategorizedValue) const {
        return uncategorized == uncategorizedValue && value == valueText;
    }

    int recordKey() const { return key; }

    RecordItem* next = nullptr;
    int position; // the record's position in the database

private:
    QString title;
    QString value;
    int key;
    bool uncategorized;
};

} // namespace categorytree

using categorytree::RecordItem;

// The items of the shown field and what they were made from. The tree holds
// the root and the shown items; the others wait here, with no parent (record
// items) or outside the tree (value items, which keep their record items).
struct CCategoryList::KeptItems {
    const CDataFile* db = nullptr;
    int field = -1;
    int type = -1;
    QString fieldId;
    int titleField = -1;
    QString all;
    QString uncategorized;
    QTreeWidgetItem* root = nullptr;
    // Per record position: the run-time key and title the items were made
    // with, and the record's items (chained).
    QVector<int> keys;
    QVector<QString> titles;
    QVector<RecordItem*> items;
    QVector<int> byTitle; // record positions in title order
    QHash<QString, QTreeWidgetItem*> values; // valueKey -> value item
    // What the tree shown was counted with: the filter, each record's
    // verdict, and the definition's values.
    int filterId = 0;
    QVector<char> pass;
    QStringList definition;

    // The values record `position` falls under (none when it does not
    // pass), as CategoryCounts::groups matches them: (value text,
    // "Uncategorized").
    QVector<QPair<QString, bool>> valuesOf(const CDataFile& file, int position) const {
        QVector<QPair<QString, bool>> out;
        if (!pass.at(position)) {
            return out;
        }
        const CDataFile::slinedata* record = file.doc.records.at(position);
        const CDataFile::sdtype& def = file.doc.docHeader.at(field);
        if (type == CDataFile::etTags) {
            const QList<int> ids = record->getListIntValue(field, CDataFile::etTags, def.fieldId);
            if (ids.isEmpty()) {
                out.append({uncategorized, true});
            }
            QVector<int> seen;
            for (int id : ids) {
                if (id >= 0 && id < definition.size() && !seen.contains(id)) {
                    seen << id;
                    out.append({definition.at(id), false});
                }
            }
            return out;
        }
        const QString text = record->getStringValue(field, CDataFile::EntryTypes(type), def.fieldId);
        if (text.isEmpty()) {
            out.append({uncategorized, true});
        } else if (type == CDataFile::etCategory || definition.contains(text)) {
            out.append({text, false});
        }
        return out;
    }

    // Takes the items of record `position` out of the shown value items,
    // which go into `affected`.
    void takeOut(int position, QTreeWidgetItem* root, QSet<QTreeWidgetItem*>& affected) {
        for (RecordItem* item = items.at(position); item; item = item->next) {
            QTreeWidgetItem* value = item->parent();
            if (value && value->parent() == root) {
                affected.insert(value);
                value->removeChild(item);
            }
        }
    }

    // Deletes the items of record `position`.
    void dropItems(int position) {
        for (RecordItem* item = items.at(position); item;) {
            RecordItem* next = item->next;
            delete item;
            item = next;
        }
        items[position] = nullptr;
    }

    RecordItem* itemOf(int position, const QString& valueText, bool uncategorizedValue) {
        for (RecordItem* item = items.at(position); item; item = item->next) {
            if (item->isUnder(valueText, uncategorizedValue)) {
                return item;
            }
        }
        auto* item = new RecordItem(titles.at(position), keys.at(position), position, valueText, uncategorizedValue);
        item->next = items.at(position);
        items[position] = item;
        return item;
    }
};

CCategoryList::~CCategoryList() {
    // The tree, deleted after this, must not call back into the panel.
    disconnect(tree->model(), nullptr, this, nullptr);
    dropKeptItems();
    clearTreeIDs();
    delete m_pPopupMenu;
}

void CCategoryList::dropKeptItems() {
    if (!m_kept) {
        return;
    }
    std::unique_ptr<KeptItems> kept = std::move(m_kept);
    // Record items first: a value item outside the tree deletes the record
    // items it holds.
    for (RecordItem* head : qAsConst(kept->items)) {
        for (RecordItem* item = head; item;) {
            RecordItem* next = item->next;
            if (!item->parent()) {
                delete item;
            }
            item = next;
        }
    }
    for (QTreeWidgetItem* value : qAsConst(kept->values)) {
        if (!value->parent()) {
            delete value;
        }
    }
}

void CCategoryList::showRootOnly() {
    dropKeptItems();
    tree->clear();
    tree->setColumnCount(1);
    auto* root = new QTreeWidgetItem(QStringList{StaticTranslate::t(QStringLiteral("All"))});
    tree->addTopLevelItem(root);
    root->setExpanded(true);
}

void CCategoryList::rebuild(int threads) {
    if (!dataFile) {
        return;
    }
    dataFile->localData.modified = true;
    const QSignalBlocker blocker(tree); // the rebuild is no user expansion

    for (int k = 0; k < catActions.size(); ++k) {
        if (catActions.at(k)->isChecked()) {
            m_pSortButton->setText(catActions.at(k)->text());
            catFieldId = catIds.value(k);
            catIndex = k;
            break;
        }
    }
    int field = -1;
    int counter = -1;
    const auto& defs = dataFile->doc.docHeader;
    for (int n = 0; n < defs.size(); ++n) {
        if (isTreeField(defs.at(n).type) && ++counter == catIndex) {
            field = n;
            break;
        }
    }
    if (!treeCanBeSeen()) {
        // Nobody sees the tree: it is built when the panel gets width. A
        // tree made anew has no current or selected item.
        m_treeOutOfDate = true;
        if (tree->currentItem()) {
            tree->setCurrentItem(nullptr);
        }
        tree->clearSelection();
        return;
    }
    m_treeOutOfDate = false;
    clearTreeIDs();
    if (field < 0) {
        showRootOnly();
        return;
    }

    const auto& records = dataFile->doc.records;
    const int count = records.size();
    QVector<char> pass(count);
    for (int i = 0; i < count; ++i) {
        pass[i] = dataFile->checkFilter(records.at(i)) ? 1 : 0;
    }
    const QString all = StaticTranslate::t(QStringLiteral("All"));
    const QString uncategorized = StaticTranslate::t(QStringLiteral("Uncategorized"));
    const QStringList values = CategoryCounts::valueList(*dataFile, field, pass, uncategorized, threads);
    const QVector<CategoryCounts::Group> groups = CategoryCounts::groups(*dataFile, field, pass, values, threads);
    const int titleField = dataFile->doc.titleField;

    // The kept items serve when they were made for this field and the
    // listed records still have the key and title they were made with.
    bool keep = m_kept && m_kept->db == dataFile && m_kept->field == field && m_kept->type == defs.at(field).type &&
                m_kept->fieldId == defs.at(field).fieldId && m_kept->titleField == titleField &&
                m_kept->all == all && m_kept->uncategorized == uncategorized && m_kept->keys.size() == count &&
                tree->topLevelItemCount() == 1 && tree->topLevelItem(0) == m_kept->root;
    QVector<int> retitled; // listed records whose title changed
    for (int g = 0; keep && g < groups.size(); ++g) {
        for (int position : groups.at(g).records) {
            const CDataFile::slinedata* record = records.at(position);
            if (record->key != m_kept->keys.at(position)) {
                keep = false;
                break;
            }
            if (record->getStringValueAnyType(titleField, dataFile, false) != m_kept->titles.at(position)) {
                retitled.append(position);
            }
        }
    }
    std::sort(retitled.begin(), retitled.end());
    retitled.erase(std::unique(retitled.begin(), retitled.end()), retitled.end());
    // A few records retitled (an edit) move in the title order alone; many
    // make every item and the order afresh.
    if (keep && retitled.size() > kRetitledAlone) {
        keep = false;
    }
    if (keep && !retitled.isEmpty()) {
        KeptItems& k = *m_kept;
        for (int position : qAsConst(retitled)) {
            // Its items show the old title: they go, and are made again
            // where the record is listed.
            k.dropItems(position);
            k.byTitle.removeOne(position);
            k.titles[position] = records.at(position)->getStringValueAnyType(titleField, dataFile, false);
        }
        for (int position : qAsConst(retitled)) {
            k.byTitle.insert(placeByTitle(k.byTitle, k.titles, position), position);
        }
    }
    if (!keep) {
        dropKeptItems();
        tree->clear();
        tree->setColumnCount(1);
        m_kept = std::make_unique<KeptItems>();
        KeptItems& k = *m_kept;
        k.db = dataFile;
        k.field = field;
        k.type = defs.at(field).type;
        k.fieldId = defs.at(field).fieldId;
        k.titleField = titleField;
        k.all = all;
        k.uncategorized = uncategorized;
        k.keys.resize(count);
        k.titles.resize(count);
        k.items.fill(nullptr, count);
        for (int i = 0; i < count; ++i) {
            k.keys[i] = records.at(i)->key;
            k.titles[i] = records.at(i)->getStringValueAnyType(titleField, dataFile, false);
        }
        k.byTitle = titleOrder(k.titles);
        // Built detached and handed to the view in one step: items added
        // under a shown parent notify the view one by one.
        k.root = new QTreeWidgetItem(QStringList{all});
    }
    KeptItems& kept = *m_kept;
    kept.filterId = dataFile->localData.filterId;
    kept.pass = pass;
    kept.definition = definitionValues(defs.at(field).values);

    // The records of each group in title order: one walk over the records in
    // that order, each passing record appended to the groups it is in.
    QVector<int> firstMembership(count + 1, 0);
    for (const CategoryCounts::Group& g : groups) {
        for (int position : g.records) {
            ++firstMembership[position + 1];
        }
    }
    std::partial_sum(firstMembership.begin(), firstMembership.end(), firstMembership.begin());
    QVector<int> membership(firstMembership.at(count));
    {
        QVector<int> fill = firstMembership;
        for (int g = 0; g < groups.size(); ++g) {
            for (int position : groups.at(g).records) {
                membership[fill[position]++] = g;
            }
        }
    }
    QVector<QList<QTreeWidgetItem*>> children(groups.size());
    QVector<QList<int>*> keyLists(groups.size());
    for (int g = 0; g < groups.size(); ++g) {
        children[g].reserve(groups.at(g).records.size());
        keyLists[g] = new QList<int>;
        keyLists[g]->reserve(groups.at(g).records.size());
    }
    for (int position : qAsConst(kept.byTitle)) {
        for (int m = firstMembership.at(position); m < firstMembership.at(position + 1); ++m) {
            const int g = membership.at(m);
            children[g].append(kept.itemOf(position, groups.at(g).valueText, groups.at(g).uncategorized));
            keyLists[g]->append(kept.keys.at(position));
        }
    }

    // The shown order: value items by their value text, records by title.
    struct Shown {
        QString label;   // column 1 of the value item
        QString caption; // column 0
        QTreeWidgetItem* item;
        int group;
    };
    QVector<Shown> shown;
    int total = 0;
    for (int g = 0; g < groups.size(); ++g) {
        const CategoryCounts::Group& group = groups.at(g);
        const QString label = group.valueText.isEmpty() ? uncategorized : group.valueText;
        const QString caption =
            label + QStringLiteral(" (") + QString::number(group.records.size()) + QStringLiteral(")");
        QTreeWidgetItem*& valueItem = kept.values[valueKey(group.valueText, group.uncategorized)];
        if (!valueItem) {
            valueItem = new QTreeWidgetItem;
            valueItem->setText(1, label);
            valueItem->setText(3, group.valueText);
            valueItem->setData(0, UncategorizedRole, group.uncategorized);
        }
        if (valueItem->text(0) != caption) {
            valueItem->setText(0, caption);
        }
        const QList<QTreeWidgetItem*>& wanted = children.at(g);
        bool same = valueItem->childCount() == wanted.size();
        for (int i = 0; same && i < wanted.size(); ++i) {
            same = valueItem->child(i) == wanted.at(i);
        }
        if (!same) {
            valueItem->takeChildren();
            valueItem->addChildren(wanted);
        }
        shown.append({label, caption, valueItem, g});
        total += group.records.size();
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        return shownBefore(a.caption, a.label, b.caption, b.label);
    });

    // The root's value items: those no longer shown go out; the rest stay in
    // place when their order holds, else all are put in again in order.
    QTreeWidgetItem* root = kept.root;
    QList<QTreeWidgetItem*> wantedValues;
    wantedValues.reserve(shown.size());
    for (const Shown& s : qAsConst(shown)) {
        wantedValues.append(s.item);
    }
    const QSet<QTreeWidgetItem*> wantedSet(wantedValues.begin(), wantedValues.end());
    for (int i = root->childCount() - 1; i >= 0; --i) {
        if (!wantedSet.contains(root->child(i))) {
            root->takeChild(i);
        }
    }
    QList<QTreeWidgetItem*> staying;
    for (QTreeWidgetItem* item : qAsConst(wantedValues)) {
        if (item->parent() == root) {
            staying.append(item);
        }
    }
    bool inOrder = staying.size() == root->childCount();
    for (int i = 0; inOrder && i < staying.size(); ++i) {
        inOrder = root->child(i) == staying.at(i);
    }
    if (!inOrder) {
        root->takeChildren();
    }
    for (int i = 0; i < wantedValues.size(); ++i) {
        if (root->child(i) != wantedValues.at(i)) {
            root->insertChild(i, wantedValues.at(i));
        }
    }

    for (const Shown& s : qAsConst(shown)) {
        treeIDs << keyLists.at(s.group);
    }
    qDebug() << "treeIDs size   " << treeIDs.size();
    root->setText(0, all + QStringLiteral(" (") + QString::number(total) + QStringLiteral(")"));
    if (!root->treeWidget()) {
        tree->addTopLevelItem(root);
    }
    root->setExpanded(true);
    for (const Shown& s : qAsConst(shown)) {
        const bool expand = expandState.value(s.label) == QLatin1String("expand");
        if (s.item->isExpanded() != expand) {
            s.item->setExpanded(expand);
        }
    }
    // A tree made anew has no current or selected item.
    if (tree->currentItem()) {
        tree->setCurrentItem(nullptr);
    }
    tree->clearSelection();
}

int CCategoryList::checkedField() const {
    int counter = -1;
    const auto& defs = dataFile->doc.docHeader;
    for (int n = 0; n < defs.size(); ++n) {
        if (isTreeField(defs.at(n).type) && ++counter == catIndex) {
            return n;
        }
    }
    return -1;
}

bool CCategoryList::treeFollowsRecords() const {
    if (!m_kept || !dataFile || m_batchDepth > 0 || m_rebuildAsked || m_treeOutOfDate || !treeCanBeSeen()) {
        return false;
    }
    const KeptItems& k = *m_kept;
    if (k.db != dataFile || tree->topLevelItemCount() != 1 || tree->topLevelItem(0) != k.root ||
        treeIDs.size() != k.root->childCount() || k.filterId != dataFile->localData.filterId ||
        dataFile->doc.tagFilterOn || k.pass.size() != k.keys.size()) {
        return false;
    }
    // The menu still names the database's category fields, the checked one
    // is the one the tree was built for.
    QStringList ids;
    for (const CDataFile::sdtype& def : qAsConst(dataFile->doc.docHeader)) {
        if (isTreeField(def.type)) {
            ids << def.fieldId;
        }
    }
    if (ids != catIds || catIndex < 0 || catIndex >= catActions.size() || !catActions.at(catIndex)->isChecked()) {
        return false;
    }
    const int field = checkedField();
    if (field < 0 || field != k.field) {
        return false;
    }
    const CDataFile::sdtype& def = dataFile->doc.docHeader.at(field);
    // An empty value in the definition matches the records without a value
    // besides "Uncategorized": such a tree is always counted afresh.
    return def.type == k.type && def.fieldId == k.fieldId && dataFile->doc.titleField == k.titleField &&
           k.all == StaticTranslate::t(QStringLiteral("All")) &&
           k.uncategorized == StaticTranslate::t(QStringLiteral("Uncategorized")) &&
           definitionValues(def.values) == k.definition && !k.definition.contains(QString());
}

bool CCategoryList::recordsChanged(const QVector<int>& positions) {
    if (!treeFollowsRecords() || positions.size() > kRetitledAlone) {
        return false;
    }
    KeptItems& k = *m_kept;
    const auto& records = dataFile->doc.records;
    if (k.keys.size() != records.size()) {
        return false;
    }
    QVector<int> moved = positions;
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    for (int position : qAsConst(moved)) {
        if (position < 0 || position >= records.size() || records.at(position)->key != k.keys.at(position)) {
            return false;
        }
    }
    const QSignalBlocker blocker(tree);
    QSet<QTreeWidgetItem*> affected;
    QVector<int> retitled;
    for (int position : qAsConst(moved)) {
        k.takeOut(position, k.root, affected);
        const QString title = records.at(position)->getStringValueAnyType(k.titleField, dataFile, false);
        if (title != k.titles.at(position)) {
            // Its items show the old title: they go, and are made again
            // where the record is listed.
            k.dropItems(position);
            k.byTitle.removeOne(position);
            k.titles[position] = title;
            retitled << position;
        }
    }
    for (int position : qAsConst(retitled)) {
        k.byTitle.insert(placeByTitle(k.byTitle, k.titles, position), position);
    }
    placeRecords(moved, affected);
    return true;
}

bool CCategoryList::recordsAdded(int first, int count) {
    if (!treeFollowsRecords() || count < 0 || count > kRetitledAlone) {
        return false;
    }
    KeptItems& k = *m_kept;
    const auto& records = dataFile->doc.records;
    if (k.keys.size() != first || first + count != records.size()) {
        return false;
    }
    const QSignalBlocker blocker(tree);
    QVector<int> added;
    for (int position = first; position < first + count; ++position) {
        k.keys.append(records.at(position)->key);
        k.titles.append(records.at(position)->getStringValueAnyType(k.titleField, dataFile, false));
        k.items.append(nullptr);
        k.pass.append(0);
        added << position;
    }
    for (int position : qAsConst(added)) {
        k.byTitle.insert(placeByTitle(k.byTitle, k.titles, position), position);
    }
    placeRecords(added, {});
    return true;
}

bool CCategoryList::recordsRemoved(const QVector<int>& positions) {
    if (!treeFollowsRecords()) {
        return false;
    }
    KeptItems& k = *m_kept;
    const auto& records = dataFile->doc.records;
    QVector<int> removed = positions;
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    const int before = k.keys.size();
    if (before != records.size() + removed.size() ||
        (!removed.isEmpty() && (removed.first() < 0 || removed.last() >= before))) {
        return false;
    }
    // Each position's new place (-1: removed); the records that stay must
    // be those the items were made for.
    QVector<int> placeOf(before);
    for (int old = 0, next = 0, r = 0; old < before; ++old) {
        if (r < removed.size() && removed.at(r) == old) {
            placeOf[old] = -1;
            ++r;
            continue;
        }
        if (records.at(next)->key != k.keys.at(old)) {
            return false;
        }
        placeOf[old] = next++;
    }
    const QSignalBlocker blocker(tree);
    QSet<QTreeWidgetItem*> affected;
    for (int position : qAsConst(removed)) {
        k.takeOut(position, k.root, affected);
        k.dropItems(position);
    }
    const auto compact = [&placeOf](auto& list) {
        int next = 0;
        for (int old = 0; old < placeOf.size(); ++old) {
            if (placeOf.at(old) >= 0) {
                list[next++] = list.at(old);
            }
        }
        list.resize(next);
    };
    compact(k.keys);
    compact(k.titles);
    compact(k.items);
    compact(k.pass);
    QVector<int> byTitle;
    byTitle.reserve(records.size());
    for (int old : qAsConst(k.byTitle)) {
        if (placeOf.at(old) >= 0) {
            byTitle << placeOf.at(old);
        }
    }
    k.byTitle = byTitle;
    for (int position = 0; position < k.items.size(); ++position) {
        for (RecordItem* item = k.items.at(position); item; item = item->next) {
            item->position = position;
        }
    }
    placeRecords({}, affected);
    return true;
}

void CCategoryList::placeRecords(const QVector<int>& moved, QSet<QTreeWidgetItem*> affected) {
    KeptItems& k = *m_kept;
    QTreeWidgetItem* root = k.root;
    dataFile->localData.modified = true;
    const TitleBefore before(k.titles);
    for (int position : moved) {
        k.pass[position] = dataFile->checkFilter(dataFile->doc.records.at(position)) ? 1 : 0;
        for (const auto& value : k.valuesOf(*dataFile, position)) {
            QTreeWidgetItem*& valueItem = k.values[valueKey(value.first, value.second)];
            if (!valueItem) {
                valueItem = new QTreeWidgetItem;
                valueItem->setText(1, value.first);
                valueItem->setText(3, value.first);
                valueItem->setData(0, UncategorizedRole, value.second);
            } else if (valueItem->parent() != root && !affected.contains(valueItem)) {
                // Not shown: it holds the records of an earlier count.
                valueItem->takeChildren();
            }
            affected.insert(valueItem);
            RecordItem* item = k.itemOf(position, value.first, value.second);
            if (item->parent()) {
                item->parent()->removeChild(item);
            }
            // The value's records are in title order.
            int low = 0;
            int high = valueItem->childCount();
            while (low < high) {
                const int mid = (low + high) / 2;
                if (before(static_cast<RecordItem*>(valueItem->child(mid))->position, position)) {
                    low = mid + 1;
                } else {
                    high = mid;
                }
            }
            valueItem->insertChild(low, item);
        }
    }

    // The key lists of the value items shown until now.
    QHash<QTreeWidgetItem*, QList<int>*> keyLists;
    for (int i = 0; i < root->childCount(); ++i) {
        keyLists.insert(root->child(i), treeIDs.at(i));
    }
    treeIDs.clear();
    // Emptied values leave the root; the others show their count; new ones
    // come in at their place in the value order.
    QVector<QTreeWidgetItem*> entering;
    for (QTreeWidgetItem* valueItem : qAsConst(affected)) {
        if (valueItem->childCount() == 0) {
            if (valueItem->parent() == root) {
                root->removeChild(valueItem);
            }
            continue;
        }
        const QString label = valueItem->text(1);
        const QString caption =
            label + QStringLiteral(" (") + QString::number(valueItem->childCount()) + QStringLiteral(")");
        if (valueItem->text(0) != caption) {
            valueItem->setText(0, caption);
        }
        if (valueItem->parent() != root) {
            entering << valueItem;
        }
    }
    for (QTreeWidgetItem* valueItem : qAsConst(entering)) {
        int low = 0;
        int high = root->childCount();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (valueOrder(root->child(mid), valueItem) < 0) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        root->insertChild(low, valueItem);
    }
    // Only a changed value can stand out of order (a count decides between
    // values that read alike); then the whole tree is laid out again.
    bool inOrder = true;
    int total = 0;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* valueItem = root->child(i);
        total += valueItem->childCount();
        if (i > 0 && (affected.contains(valueItem) || affected.contains(root->child(i - 1))) &&
            valueOrder(root->child(i - 1), valueItem) >= 0) {
            inOrder = false;
        }
        QList<int>* keys = keyLists.take(valueItem);
        if (!keys || affected.contains(valueItem)) {
            delete keys;
            keys = new QList<int>;
            keys->reserve(valueItem->childCount());
            for (int c = 0; c < valueItem->childCount(); ++c) {
                keys->append(static_cast<RecordItem*>(valueItem->child(c))->recordKey());
            }
        }
        treeIDs << keys;
    }
    qDeleteAll(keyLists);
    if (!inOrder) {
        OnCatChange();
        return;
    }
    root->setText(0, k.all + QStringLiteral(" (") + QString::number(total) + QStringLiteral(")"));
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* valueItem = root->child(i);
        const bool expand = expandState.value(valueItem->text(1)) == QLatin1String("expand");
        if (valueItem->isExpanded() != expand) {
            valueItem->setExpanded(expand);
        }
    }
    // As after a rebuild: no current or selected item.
    if (tree->currentItem()) {
        tree->setCurrentItem(nullptr);
    }
    tree->clearSelection();
}
