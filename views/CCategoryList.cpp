#include "views/CCategoryList.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "views/CategoryCounts.h"
#include "views/CellColors.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomeTreeWidget.h"

#include <QActionGroup>
#include <QCollator>
#include <QDebug>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

bool isCategoryType(int type) {
    return type == CDataFile::etCategory || type == CDataFile::etFixedCategory || type == CDataFile::etTags;
}

// Locale-aware "a before b" on (second, first) texts: a sort by the first
// text followed by a stable sort by the second.
bool before(const QString& a1, const QString& a2, const QString& b1, const QString& b2) {
    const int c = QString::localeAwareCompare(a2, b2);
    return c != 0 ? c < 0 : QString::localeAwareCompare(a1, b1) < 0;
}

// Sorts record rows by title as QString::localeAwareCompare orders them,
// stable. With a collating locale each title's collation key is made once
// and the keys are compared, which by the collator's definition gives its
// order; a comparison per pair through the collator was most of the time of
// a large rebuild. localeAwareCompare puts an empty text before any other.
// The collator is the default locale's, the one localeAwareCompare uses (the
// program never changes the default locale).
class TitleOrder {
public:
    struct Row {
        QString title;
        int key;
    };

    void sort(QVector<Row>& rows) const {
        if (m_plain) {
            // Without a collating locale localeAwareCompare compares plainly.
            std::stable_sort(rows.begin(), rows.end(),
                             [](const Row& a, const Row& b) { return QString::compare(a.title, b.title) < 0; });
            return;
        }
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(rows.size()));
        for (const Row& row : qAsConst(rows)) {
            keys.push_back(m_collator.sortKey(row.title));
        }
        std::vector<int> order(size_t(rows.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&rows, &keys](int a, int b) {
            const bool aEmpty = rows.at(a).title.isEmpty();
            const bool bEmpty = rows.at(b).title.isEmpty();
            if (aEmpty || bEmpty) {
                return aEmpty && !bEmpty;
            }
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        QVector<Row> sorted;
        sorted.reserve(rows.size());
        for (int position : order) {
            sorted.append(std::move(rows[position]));
        }
        rows.swap(sorted);
    }

private:
    QCollator m_collator;
    bool m_plain = m_collator.locale().language() == QLocale::C;
};

// A record item of the tree. Its column texts (title, value text, run-time
// key, value text) and its "Uncategorized" mark are answered from four
// members instead of per-column item data, so that building a tree of many
// records costs one allocation per item. Data set on the item later takes
// precedence.
class RecordItem : public QTreeWidgetItem {
public:
    RecordItem(const QString& title, int key, const QString& value, bool uncategorized)
        : QTreeWidgetItem(UserType), title(title), value(value), key(key), uncategorized(uncategorized) {}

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

    QTreeWidgetItem* clone() const override { return new RecordItem(*this); }

private:
    QString title;
    QString value;
    int key;
    bool uncategorized;
};

} // namespace

CCategoryList::CCategoryList(CAppSettings* appSettings, QWidget* parent) : QWidget(parent), settings(appSettings) {
    tree = new CTreeWidget(settings, QStringLiteral("CCategoryList"), this);
    tree->setHeaderHidden(true);
    tree->setTextElideMode(Qt::ElideMiddle);
    m_pSortButton = new QPushButton(QString(), this);
    m_pSortButton->move(0, 7);
    m_pSortButton->setToolTip(StaticTranslate::t(QStringLiteral("Category")));
    pExpand = new QToolButton(this);
    pExpand->setToolTip(StaticTranslate::t(QStringLiteral("Expand All")));
    pCollapse = new QToolButton(this);
    pCollapse->setToolTip(StaticTranslate::t(QStringLiteral("Collapse All")));
    for (QWidget* button : {static_cast<QWidget*>(m_pSortButton), static_cast<QWidget*>(pExpand),
                            static_cast<QWidget*>(pCollapse)}) {
        button->setProperty("disableGradientBackground", true);
    }
    m_pSortButton->setProperty("m_pSortButton", true);

    m_pPopupMenu = new AweasomePopupMenuColumnar(nullptr);
    m_pPopupMenu->setVariableName(QStringLiteral("m_pPopupMenu"));
    m_pPopupMenu->setEnableIconScaleFix(true);
    m_pPopupMenu->setIconScale(0.5);
    m_pPopupMenu->setMinimumWidth(108);
    m_pPopupMenu->setEnableLastColumnMinimumWidthFix(true);
    catGroup = new QActionGroup(this);

    connect(tree, &QTreeWidget::itemClicked, this, &CCategoryList::OnItemChangedTreeWrapper);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { emit signalItemDoubleClicked(); });
    connect(m_pSortButton, &QPushButton::clicked, this, &CCategoryList::OnSort);
    connect(pExpand, &QToolButton::clicked, this, &CCategoryList::slotExpandAll);
    connect(pCollapse, &QToolButton::clicked, this, &CCategoryList::slotCollapseAll);
    connect(tree, &QTreeWidget::itemCollapsed, this, &CCategoryList::slotSaveCollapseStateTreeWrapper);
    connect(tree, &QTreeWidget::itemExpanded, this, &CCategoryList::slotSaveExpandStateTreeWrapper);
}

CCategoryList::~CCategoryList() {
    clearTreeIDs();
    delete m_pPopupMenu;
}

void CCategoryList::clearTreeIDs() {
    qDeleteAll(treeIDs);
    treeIDs.clear();
}

void CCategoryList::sizeUpdate() {
    const double u = 22 * CellColors::textScale(settings);
    const int w = width();
    const int h = height();
    tree->setGeometry(0, int(u + 13), w, int(h - u - 14));
    m_pSortButton->resize(int(w - 2 * u - 6), int(u));
    pExpand->setGeometry(m_pSortButton->width() + 3, 7, int(u), int(u));
    pCollapse->setGeometry(int(u + m_pSortButton->width() + 6), 7, int(u), int(u));
}

void CCategoryList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sizeUpdate();
}

void CCategoryList::paintEvent(QPaintEvent*) {
    // Lets style sheets paint the panel's background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CCategoryList::updateCategory(CDataFile* db) {
    dataFile = db;
}

CCategoryList::RebuildBatch::RebuildBatch(CCategoryList* list) : m_list(list) {
    ++m_list->m_batchDepth;
}

CCategoryList::RebuildBatch::~RebuildBatch() {
    if (--m_list->m_batchDepth == 0 && m_list->m_rebuildAsked) {
        m_list->m_rebuildAsked = false;
        m_list->OnCatChange();
    }
}

void CCategoryList::updateMenu(CDataFile* db) {
    // Choosing the entry below and the recount after it build the tree once,
    // when the batch closes (or an enclosing one).
    std::optional<RebuildBatch> batch;
    batch.emplace(this);
    dataFile = db;
    QString checkedText;
    int checkedPosition = -1;
    for (int i = 0; i < catActions.size(); ++i) {
        if (catActions.at(i)->isChecked()) {
            checkedText = catActions.at(i)->text();
            checkedPosition = i;
        }
        disconnect(catActions.at(i), nullptr, this, nullptr);
    }
    m_pPopupMenu->clear();
    catActions.clear();
    catNames.clear();
    catIds.clear();
    delete catGroup;

    if (dataFile) {
        for (const CDataFile::sdtype& def : qAsConst(dataFile->doc.docHeader)) {
            if (isCategoryType(def.type)) {
                catNames << def.caption;
                catIds << def.fieldId;
            }
        }
    }
    catGroup = new QActionGroup(this);
    catGroup->setExclusive(true);
    for (const QString& caption : qAsConst(catNames)) {
        AweasomeAction* entry = m_pPopupMenu->addAction(fa::check, caption);
        catGroup->addAction(entry);
        entry->setCheckable(true);
        entry->setChecked(false);
        catActions << entry;
        connect(entry, &QAction::triggered, this, [this, entry] { entryTriggered(entry); });
    }
    if (!checkedText.isEmpty() && checkedPosition < catActions.size() &&
        catActions.at(checkedPosition)->text() == checkedText) {
        catActions.at(checkedPosition)->trigger();
    } else if (!catActions.isEmpty()) {
        catActions.first()->trigger();
    }
    QElapsedTimer timer;
    timer.start();
    OnCatChange();
    batch.reset();
    qDebug() << "THE TIME  " << timer.elapsed();
}

void CCategoryList::entryTriggered(AweasomeAction* entry) {
    // The entries are exclusive: the triggered one is the checked one.
    for (AweasomeAction* a : qAsConst(catActions)) {
        a->setChecked(a == entry);
    }
    OnCatChange();
}

void CCategoryList::OnSort() {
    if (m_pPopupMenu->getActionsCount() < 1) {
        return;
    }
    m_pPopupMenu->move(m_pSortButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, 31));
    m_pPopupMenu->setGlobalPos(m_pSortButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, 31));
    m_pPopupMenu->show(true);
    expandState.clear();
}

void CCategoryList::OnCatChange() {
    if (m_batchDepth > 0) {
        m_rebuildAsked = true;
        return;
    }
    if (dataFile && dataFile->doc.records.size() > CategoryCounts::serialLimit) {
        OnCatChangeParallel();
        return;
    }
    rebuild(1);
}

void CCategoryList::OnCatChangeParallel() {
    if (m_batchDepth > 0) {
        m_rebuildAsked = true;
        return;
    }
    rebuild(CategoryCounts::workerCount(dataFile ? dataFile->doc.records.size() : 1));
}

void CCategoryList::rebuild(int threads) {
    if (!dataFile) {
        return;
    }
    dataFile->localData.modified = true;
    const QSignalBlocker blocker(tree); // the rebuild is no user expansion
    tree->clear();
    tree->setColumnCount(1);
    const QString all = StaticTranslate::t(QStringLiteral("All"));
    // The tree is built detached and handed to the view in one step: items added
    // under a shown parent notify the view one by one, which dominates large trees.
    auto* root = new QTreeWidgetItem(QStringList{all});
    QList<QTreeWidgetItem*> expanded;
    const auto attach = [&] {
        tree->addTopLevelItem(root);
        root->setExpanded(true);
        for (QTreeWidgetItem* item : qAsConst(expanded)) {
            item->setExpanded(true);
        }
    };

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
        if (isCategoryType(defs.at(n).type) && ++counter == catIndex) {
            field = n;
            break;
        }
    }
    clearTreeIDs();
    if (field < 0) {
        attach();
        return;
    }

    const auto& records = dataFile->doc.records;
    QVector<char> pass(records.size());
    for (int i = 0; i < records.size(); ++i) {
        pass[i] = dataFile->checkFilter(records.at(i)) ? 1 : 0;
    }
    const QString uncategorized = StaticTranslate::t(QStringLiteral("Uncategorized"));
    const QStringList values = CategoryCounts::valueList(*dataFile, field, pass, uncategorized, threads);
    QVector<CategoryCounts::Group> groups = CategoryCounts::groups(*dataFile, field, pass, values, threads);

    // The shown order: value items by their value text, records by title.
    struct Shown {
        QString label;   // column 1 of the value item
        QString caption; // column 0
        const CategoryCounts::Group* group;
    };
    QVector<Shown> shown;
    int total = 0;
    for (const CategoryCounts::Group& g : qAsConst(groups)) {
        const QString label = g.valueText.isEmpty() ? uncategorized : g.valueText;
        shown.append({label, label + QStringLiteral(" (") + QString::number(g.records.size()) + QStringLiteral(")"),
                      &g});
        total += g.records.size();
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return before(a.caption, a.label, b.caption, b.label); });

    const int titleField = dataFile->doc.titleField;
    const TitleOrder titleOrder;
    for (const Shown& s : qAsConst(shown)) {
        auto* valueItem = new QTreeWidgetItem(root);
        valueItem->setText(0, s.caption);
        valueItem->setText(1, s.label);
        valueItem->setText(3, s.group->valueText);
        valueItem->setData(0, UncategorizedRole, s.group->uncategorized);
        auto* keys = new QList<int>;
        treeIDs << keys;
        QVector<TitleOrder::Row> rows;
        rows.reserve(s.group->records.size());
        for (int position : s.group->records) {
            CDataFile::slinedata* record = records.at(position);
            rows.append({record->getStringValueAnyType(titleField, dataFile, false), record->key});
        }
        titleOrder.sort(rows);
        QList<QTreeWidgetItem*> children;
        children.reserve(rows.size());
        keys->reserve(rows.size());
        for (const TitleOrder::Row& r : qAsConst(rows)) {
            children.append(new RecordItem(r.title, r.key, s.group->valueText, s.group->uncategorized));
            keys->append(r.key);
        }
        valueItem->addChildren(children);
        if (expandState.value(s.label) == QLatin1String("expand")) {
            expanded.append(valueItem);
        }
    }
    qDebug() << "treeIDs size   " << treeIDs.size();
    root->setText(0, all + QStringLiteral(" (") + QString::number(total) + QStringLiteral(")"));
    attach();
}

void CCategoryList::OnItemChanged(QTreeWidgetItem* item, int) {
    if (!item || !item->parent()) {
        filterFieldIndex = -1;
        filterValue = QString();
        emit itemSelected(-1);
        return;
    }
    const int id = item->parent()->parent() ? item->text(2).toInt() : -1;
    filterFieldIndex = dataFile ? dataFile->indexByFieldID(catFieldId) : -1;
    filterValue = item->data(0, UncategorizedRole).toBool() ? QString() : item->text(3);
    emit itemSelected(id);
}

void CCategoryList::OnItemChangedTreeWrapper(QTreeWidgetItem* item, int column) {
    OnItemChanged(item, column);
    tree->setFocus(Qt::OtherFocusReason);
}

void CCategoryList::slotExpandAll() {
    if (!treeIDs.isEmpty() && tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* root = tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            expandState.insert(root->child(i)->text(1), QStringLiteral("expand"));
        }
    }
    const QSignalBlocker blocker(tree);
    tree->expandAll();
}

void CCategoryList::slotCollapseAll() {
    if (treeIDs.isEmpty()) {
        return;
    }
    const QSignalBlocker blocker(tree);
    tree->collapseAll();
    if (tree->topLevelItemCount() > 0) {
        tree->topLevelItem(0)->setExpanded(true);
    }
    expandState.clear();
}

void CCategoryList::slotSaveExpandState(QTreeWidgetItem* item) {
    if (item) {
        expandState.insert(item->text(1), QStringLiteral("expand"));
    }
}

void CCategoryList::slotSaveCollapseState(QTreeWidgetItem* item) {
    if (item) {
        expandState.insert(item->text(1), QStringLiteral("collapse"));
    }
}

void CCategoryList::slotSaveExpandStateTreeWrapper(QTreeWidgetItem* item) {
    slotSaveExpandState(item);
    tree->setFocus(Qt::OtherFocusReason);
}

void CCategoryList::slotSaveCollapseStateTreeWrapper(QTreeWidgetItem* item) {
    slotSaveCollapseState(item);
    tree->setFocus(Qt::OtherFocusReason);
}
