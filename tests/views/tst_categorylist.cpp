// The category tree: values, counts, order, the serial and the worker
// counting, choosing items, expansion and the menu of category fields.
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "tests/common/HxTest.h"
#include "tests/views/GridFixture.h"
#include "views/CCategoryList.h"
#include "views/CategoryCounts.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomeTreeWidget.h"

#include <QApplication>
#include <QCollator>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>

#include <memory>

using DF = CDataFile;

namespace {

// The tree as lines, one space of indent per level.
QStringList print(const QTreeWidget* tree) {
    QStringList out;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        out << QString(depth, ' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i), 0);
    }
    return out;
}

struct Db {
    GridFixture fx;
    int title = 0, kind = 0, fixed = 0, tags = 0;
    Db() {
        title = fx.addColumn(DF::etString, "title");
        kind = fx.addColumn(DF::etCategory, "kind", {"x", "y", "Uncategorized"});
        fixed = fx.addColumn(DF::etFixedCategory, "fixed", {"f1", "f2"});
        tags = fx.addColumn(DF::etTags, "tags", {"a", "b", "c"});
        fx.finish();
        fx.df->doc.titleField = title;
    }
    DF::slinedata* add(const QString& name, const QString& k, const QString& f, const QList<int>& t) {
        DF::slinedata* r = fx.addRecord();
        fx.setText(r, title, name);
        fx.setText(r, kind, k);
        r->setFixedCategoryStringValue(fixed, f, "fixed");
        r->setListIntValue(tags, t, "tags");
        return r;
    }
};

// Chooses the menu entry at `position` (0 kind, 1 fixed, 2 tags).
void choose(CCategoryList& list, int position) {
    list.catActions.at(position)->trigger();
}

QTreeWidgetItem* findItem(CCategoryList& list, const QString& text, int nth = 0) {
    const QList<QTreeWidgetItem*> found = list.tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(nth);
}

// Everything a rebuild decides, item by item: the four columns, the
// "Uncategorized" mark and the expansion, then the current and the selected
// items by their paths, then the key lists.
QStringList dumpTree(const CCategoryList& list) {
    QStringList out;
    const auto pathOf = [](const QTreeWidgetItem* item) {
        QStringList path;
        for (; item; item = item->parent()) {
            path.prepend(item->text(0));
        }
        return path.join('/');
    };
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        out << QString(depth, ' ') + QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|') +
                   (item->data(0, CCategoryList::UncategorizedRole).toBool() ? " U" : "") +
                   (item->isExpanded() ? " +" : "") + (item->isHidden() ? " hidden" : "");
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < list.tree->topLevelItemCount(); ++i) {
        walk(list.tree->topLevelItem(i), 0);
    }
    out << "current: " + pathOf(list.tree->currentItem());
    for (const QTreeWidgetItem* item : list.tree->selectedItems()) {
        out << "selected: " + pathOf(item);
    }
    for (const QList<int>* keys : list.treeIDs) {
        QStringList texts;
        for (int key : *keys) {
            texts << QString::number(key);
        }
        out << "keys: " + texts.join(',');
    }
    return out;
}

// A rebuild of `list` as the window makes it after a search (unless
// `rebuild` is false), next to a new panel built from nothing for the same
// field and expansion state. A panel that cannot be seen (no width, or
// hidden) only marks its tree out of date.
void compareWithNewTree(CCategoryList& list, CDataFile* db, bool rebuild = true) {
    if (rebuild) {
        list.updateMenu(db);
    }
    if (!list.treeCanBeSeen()) {
        QVERIFY(list.treeOutOfDate());
        return;
    }
    QVERIFY(!list.treeOutOfDate());
    CCategoryList fresh(nullptr, nullptr);
    fresh.expandState = list.expandState;
    fresh.updateMenu(db);
    if (list.catIndex > 0) {
        choose(fresh, list.catIndex);
    }
    QCOMPARE(dumpTree(list), dumpTree(fresh));
}

// The value item of the value `label` (its column 1; the model shows only
// column 0, so a search of the model does not reach it).
QTreeWidgetItem* valueItem(CCategoryList& list, const QString& label) {
    QTreeWidgetItem* root = list.tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->text(1) == label) {
            return root->child(i);
        }
    }
    return nullptr;
}

} // namespace

class TestCategoryList : public QObject {
    Q_OBJECT
private slots:
    void tagsTree() {
        Db db;
        db.add("one", "", "", {0, 2});
        db.add("two", "", "", {});
        db.add("three", "", "", {1});
        db.add("four", "", "", {2, 0, 2}); // a tag named twice counts once
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        choose(list, 2);
        QCOMPARE(list.m_pSortButton->text(), QStringLiteral("tags"));
        QCOMPARE(print(list.tree), (QStringList{"All (6)", " Uncategorized (1)", "  two", " a (2)", "  four", "  one",
                                                " b (1)", "  three", " c (2)", "  four", "  one"}));
        QCOMPARE(list.treeIDs.size(), 4);
        QVERIFY(db.fx.df->localData.modified);
    }

    // The chosen value stays readable while another window has the focus:
    // its text stands out from the background behind it, as while the
    // window is active.
    void selectedValueReadableWhenInactive() {
        Db db;
        db.add("r1", "x", "", {});
        db.add("r2", "x", "", {});
        db.add("r3", "y", "", {});
        CAppSettings settings;
        CCategoryList list(&settings, nullptr);
        settings.style->setWidgetStyle(&list, DLG_MAIN, WT_ITEM_LIST);
        settings.style->setWidgetStyle(list.tree, DLG_MAIN, WT_TREE);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.updateMenu(db.fx.df.get());
        QTreeWidgetItem* value = findItem(list, "x (2)");
        QVERIFY(value);
        list.tree->setCurrentItem(value);
        const auto ink = [&] {
            const QImage image = list.tree->viewport()->grab().toImage();
            // The value's row, right of its branch mark: its text and the
            // background behind it; ink differs from it by at least 60.
            const QRect row = list.tree->visualItemRect(value).intersected(image.rect());
            return hxtest::inkAgainstBackground(image, row, [](QRgb c) { return qGray(c); }, 60).pixels;
        };
        QApplication::setActiveWindow(&list);
        QTRY_VERIFY(list.isActiveWindow());
        const int active = ink();
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(!list.isActiveWindow());
        const int inactive = ink();
        QVERIFY2(active >= 40, qPrintable(QString::number(active)));
        QVERIFY2(inactive >= 40, qPrintable(QString::number(inactive)));
    }

    void categoryValues() {
        Db db;
        db.add("r1", "z", "f2", {});
        db.add("r2", "x", "outside", {});
        db.add("r3", "", "", {});
        db.add("r4", "Uncategorized", "f2", {});
        db.add("r5", "x", "f1", {});
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        // A used value outside the list is listed; an unused one ("y") is not.
        // A real value spelt "Uncategorized" and the appended entry are two items.
        QCOMPARE(print(list.tree), (QStringList{"All (5)", " Uncategorized (1)", "  r4", " Uncategorized (1)",
                                                "  r3", " x (2)", "  r2", "  r5", " z (1)", "  r1"}));
        choose(list, 1);
        // A Fixed Category value outside the list is not listed.
        QCOMPARE(print(list.tree), (QStringList{"All (4)", " Uncategorized (1)", "  r3", " f1 (1)", "  r5",
                                                " f2 (2)", "  r1", "  r4"}));
    }

    void choosingItems() {
        Db db;
        db.add("r1", "x", "", {});
        db.add("r2", "", "", {});
        DF::slinedata* real = db.add("r3", "Uncategorized", "", {});
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        QSignalSpy spy(&list, &CCategoryList::itemSelected);
        const ICategoryChoice* choice = list.categoryChoice();

        list.OnItemChanged(findItem(list, "r3"), 0);
        QCOMPARE(spy.takeLast().at(0).toInt(), real->key);
        QCOMPARE(choice->filterFieldIndex(), db.kind);
        QCOMPARE(choice->filterValue(), QStringLiteral("Uncategorized"));

        list.OnItemChanged(findItem(list, "r2"), 0);
        QCOMPARE(choice->filterValue(), QString()); // the appended entry: no value
        list.OnItemChanged(findItem(list, "x (1)"), 0);
        QCOMPARE(spy.takeLast().at(0).toInt(), -1);
        QCOMPARE(list.filterValue, QStringLiteral("x"));

        choose(list, 2); // another field keeps the filter until an item is chosen
        QCOMPARE(list.filterFieldIndex, db.kind);
        QCOMPARE(list.filterValue, QStringLiteral("x"));

        list.OnItemChanged(list.tree->topLevelItem(0), 0);
        QCOMPARE(spy.takeLast().at(0).toInt(), -1);
        QCOMPARE(list.filterFieldIndex, -1);
        QVERIFY(list.filterValue.isNull());
        list.OnItemChanged(findItem(list, "r1"), 0);
        list.OnItemChanged(nullptr, 0);
        QCOMPARE(list.filterFieldIndex, -1);
    }

    // Every column of the item table, on value and record items, including
    // the appended "Uncategorized" entry and a real value of that spelling;
    // text set on a record item later is what it shows.
    void itemColumns() {
        Db db;
        DF::slinedata* r1 = db.add("r1", "x", "", {});
        DF::slinedata* r2 = db.add("r2", "", "", {});
        DF::slinedata* r3 = db.add("r3", "Uncategorized", "", {});
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        struct Row {
            const char* item;
            int nth;
            QStringList columns;
            bool uncategorized;
        };
        const Row rows[] = {
            {"x (1)", 0, {"x (1)", "x", "", "x"}, false},
            {"r1", 0, {"r1", "x", QString::number(r1->key), "x"}, false},
            {"Uncategorized (1)", 0, {"Uncategorized (1)", "Uncategorized", "", "Uncategorized"}, false},
            {"r3", 0, {"r3", "Uncategorized", QString::number(r3->key), "Uncategorized"}, false},
            {"Uncategorized (1)", 1, {"Uncategorized (1)", "Uncategorized", "", "Uncategorized"}, true},
            {"r2", 0, {"r2", "Uncategorized", QString::number(r2->key), "Uncategorized"}, true},
        };
        for (const Row& row : rows) {
            QTreeWidgetItem* item = findItem(list, row.item, row.nth);
            QVERIFY2(item, row.item);
            QStringList columns;
            for (int c = 0; c < 4; ++c) {
                columns << item->text(c);
            }
            QCOMPARE(columns, row.columns);
            QCOMPARE(item->data(0, CCategoryList::UncategorizedRole).toBool(), row.uncategorized);
        }
        QTreeWidgetItem* record = findItem(list, "r1");
        record->setText(0, "renamed");
        QCOMPARE(record->text(0), QStringLiteral("renamed"));
        QCOMPARE(record->text(3), QStringLiteral("x"));
        std::unique_ptr<QTreeWidgetItem> copy(record->clone());
        QCOMPARE(copy->text(2), QString::number(r1->key));
    }

    void hiddenRecordsAreNotCounted() {
        Db db;
        db.add("keep", "x", "", {0});
        db.add("drop", "y", "", {0});
        DF::sFormulaElement cond;
        cond.op = DF::foEqual;
        cond.fieldIndex = db.title;
        cond.value = cond.valueNoModified = QStringLiteral("keep");
        cond.caseSensitive = true;
        DF::sFilter filter;
        filter.elements.append(cond);
        db.fx.df->doc.filters.append(filter);
        db.fx.df->localData.filterId = 2;
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        QCOMPARE(print(list.tree), (QStringList{"All (1)", " x (1)", "  keep"}));
    }

    void noCategoryFields() {
        GridFixture fx;
        fx.addColumn(DF::etString, "title");
        fx.finish();
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(fx.df.get());
        QVERIFY(list.catActions.isEmpty());
        QCOMPARE(print(list.tree), QStringList{"All"});
        list.OnSort(); // an empty menu does not open
        QSignalSpy spy(&list, &CCategoryList::itemSelected);
        list.OnItemChanged(list.tree->topLevelItem(0), 0);
        QCOMPARE(spy.count(), 1);
    }

    void menuKeepsTheChosenField() {
        Db db;
        db.add("r1", "x", "f1", {1});
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        QCOMPARE(list.catNames, (QStringList{"kind", "fixed", "tags"}));
        choose(list, 2);
        QCOMPARE(list.catIndex, 2);
        // The same category fields keep their entries: a search does not
        // make the menu again.
        const QPointer<AweasomeAction> entry = list.catActions.at(2);
        list.updateMenu(db.fx.df.get());
        QCOMPARE(list.catIndex, 2);
        QVERIFY(list.catActions.at(2)->isChecked());
        QVERIFY(entry);
        QCOMPARE(list.catActions.at(2), entry.data());
        QCOMPARE(list.m_pPopupMenu->getActionsCount(), 3);
        db.fx.df->doc.docHeader[db.tags].caption = "labels";
        list.updateMenu(db.fx.df.get());
        QCOMPARE(list.catIndex, 0);
        QCOMPARE(list.m_pSortButton->text(), QStringLiteral("kind"));
    }

    // A menu rebuild and a choice made inside one batch build the tree once,
    // from the state after both; nested batches build at the outermost end;
    // a choice outside any batch builds at once.
    void rebuildsInABatchAreMadeOnce() {
        Db db;
        db.add("r1", "x", "f1", {1});
        db.add("r2", "y", "f2", {});
        CCategoryList list(nullptr, nullptr);
        QSignalSpy builds(list.tree->model(), &QAbstractItemModel::modelReset);
        list.updateMenu(db.fx.df.get());
        QCOMPARE(builds.count(), 1);
        QCOMPARE(print(list.tree), (QStringList{"All (2)", " x (1)", "  r1", " y (1)", "  r2"}));
        {
            const CCategoryList::RebuildBatch outer(&list);
            {
                const CCategoryList::RebuildBatch inner(&list);
                list.updateMenu(db.fx.df.get());
                choose(list, 2);
            }
            choose(list, 1);
            QCOMPARE(builds.count(), 1);
        }
        QCOMPARE(builds.count(), 2);
        QCOMPARE(list.catIndex, 1);
        QCOMPARE(list.m_pSortButton->text(), QStringLiteral("fixed"));
        QCOMPARE(print(list.tree), (QStringList{"All (2)", " f1 (1)", "  r1", " f2 (1)", "  r2"}));
        {
            const CCategoryList::RebuildBatch unused(&list);
        }
        QCOMPARE(builds.count(), 2);
        choose(list, 2);
        QCOMPARE(builds.count(), 3);
        QCOMPARE(print(list.tree), (QStringList{"All (2)", " Uncategorized (1)", "  r2", " b (1)", "  r1"}));
    }

    void expansionSurvivesRebuilds() {
        Db db;
        db.add("r1", "x", "", {});
        db.add("r2", "y", "", {});
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        findItem(list, "x (1)")->setExpanded(true); // as the user does
        QCOMPARE(list.expandState.value("x"), QStringLiteral("expand"));
        list.OnCatChange();
        QVERIFY(findItem(list, "x (1)")->isExpanded());
        QVERIFY(!findItem(list, "y (1)")->isExpanded());
        list.slotExpandAll();
        QCOMPARE(list.expandState.value("y"), QStringLiteral("expand"));
        list.slotCollapseAll();
        QVERIFY(list.expandState.isEmpty());
        QVERIFY(list.tree->topLevelItem(0)->isExpanded());
        list.OnCatChange();
        QVERIFY(!findItem(list, "x (1)")->isExpanded());
    }

    void layout() {
        CCategoryList list(nullptr, nullptr);
        list.resize(200, 400);
        list.sizeUpdate();
        QCOMPARE(list.tree->geometry(), QRect(0, 35, 200, 364));
        QCOMPARE(list.m_pSortButton->geometry(), QRect(0, 7, 150, 22));
        QCOMPARE(list.pExpand->geometry(), QRect(153, 7, 22, 22));
        QCOMPARE(list.pCollapse->geometry(), QRect(178, 7, 22, 22));
    }

    // A rebuild after each search, cleared search, edit and choice gives the
    // tree a panel built from nothing gives: items, order, counts, current
    // item, selection, expansion and key lists. The steps: search:T (title
    // contains T), clear, field:N (menu entry), expand:V and collapse:V (the
    // user on value V), current:T (the user on record T), forget (the
    // expansion states dropped, as opening the menu does), retitle:T=U,
    // recat:T=V (kind), refix:T=V (fixed), retag:T=I,J (tag ids; none: the
    // tags emptied), add:T=V, remove:T; narrow and widen (the panel's
    // splitter pane given no width and width back, as a layout switch does),
    // hide and unhide (the panel hidden and shown).
    // Narrowed or hidden, a rebuild only marks the tree out of date; the
    // width coming back builds it at once. "told": after an edit, add or
    // removal the panel is told of the records (as the window tells it)
    // instead of rebuilt; it follows them alone whenever its tree is seen.
    void rebuildsMatchNewTrees_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("told");
        const auto both = [](const char* name, int records, const QStringList& steps) {
            QTest::addRow("%s", name) << records << steps << false;
            QTest::addRow("%s, told", name) << records << steps << true;
        };
        QTest::addRow("category searches") << 60 << QStringList{"search:1", "clear", "search:r2", "search:nothing",
                                                                "clear", "search:", "clear"} << false;
        QTest::addRow("fixed category searches")
            << 60 << QStringList{"field:1", "search:1", "clear", "search:3"} << false;
        QTest::addRow("tags searches")
            << 60 << QStringList{"field:2", "search:1", "clear", "search:2", "clear"} << false;
        QTest::addRow("expanded and current items")
            << 60 << QStringList{"expand:x", "current:r12", "search:1", "current:r1", "clear", "expand:y",
                                 "collapse:x", "search:r", "forget", "clear"} << false;
        both("edits between searches", 60,
             {"search:1", "retitle:r10=a10", "clear", "recat:r3=y", "search:r", "recat:r13=new", "clear",
              "add:r99=new", "search:9", "remove:r5", "clear", "retitle:r1=", "clear"});
        both("titles edited to equal, empty and far titles", 60,
             {"retitle:r3=r2", "retitle:r20=", "retitle:r4=zz", "search:r", "retitle:r5=a", "clear", "retitle:r6=r6",
              "field:2", "retitle:r8=r80", "field:0", "retitle:r80=b"});
        both("tag edits", 60, {"field:2", "search:1", "retag:r11", "clear", "remove:r0", "search:r", "clear"});
        QTest::addRow("field changes") << 60 << QStringList{"search:1", "field:2", "clear", "field:0", "search:2",
                                                            "field:1", "clear"} << false;
        QTest::addRow("workers") << 4500 << QStringList{"expand:x", "search:1", "clear", "field:2", "search:77",
                                                        "clear"} << false;
        QTest::addRow("searches in a narrowed pane")
            << 60 << QStringList{"expand:x", "current:r12", "narrow", "search:1", "clear", "search:r2", "widen",
                                 "clear", "narrow", "widen", "search:3", "narrow", "clear", "widen"} << false;
        both("edits and fields in a narrowed pane", 60,
             {"search:1", "narrow", "retitle:r10=a10", "recat:r3=y", "field:2", "add:r99=new", "widen", "narrow",
              "remove:r5", "field:0", "clear", "widen", "forget", "search:9"});
        // A value that leaves the tree under a search and gets a record back;
        // "Uncategorized" beside a real value spelt so, their counts equal
        // and unequal; Fixed Category values outside the list; tag ids
        // repeated and out of range.
        both("values emptied, made and ordered by their counts", 60,
             {"expand:x", "current:r12", "recat:r3=new", "search:r2", "recat:r2=new", "clear", "recat:r3=",
              "recat:r3=zz", "recat:r3=new", "recat:r0=Uncategorized", "recat:r1=", "recat:r2=Uncategorized",
              "recat:r4=", "recat:r5=Uncategorized", "recat:r6=", "add:r98=", "add:r97=Uncategorized", "remove:r98",
              "retitle:r97=r4", "field:1", "expand:f1", "refix:r4=f2", "refix:r4=outside", "refix:r5=",
              "refix:r6=f1", "search:1", "refix:r1=f2", "refix:r10=outside", "clear", "field:2", "retag:r11=0,2",
              "retag:r12=2,2,7", "retag:r13=", "retag:r14=1", "current:r14", "retag:r14=0"});
        both("edits with workers", 4500,
             {"expand:x", "recat:r3=y", "retitle:r10=a", "add:r4600=new", "remove:r5", "search:77", "recat:r77=x",
              "retitle:r177=", "clear", "field:2", "retag:r1=1", "remove:r0"});
        both("hidden panel", 60, {"hide", "search:1", "field:1", "unhide", "hide", "clear", "recat:r4=w", "unhide"});
        QTest::addRow("workers in a narrowed pane")
            << 4500 << QStringList{"narrow", "search:1", "field:2", "widen", "search:77", "narrow", "clear", "widen"}
            << false;
    }
    void rebuildsMatchNewTrees() {
        QFETCH(int, records);
        QFETCH(QStringList, steps);
        QFETCH(bool, told);
        Db db;
        QRandomGenerator random(11);
        const QStringList kinds{"x", "y", "", "Uncategorized", "w"};
        const QStringList fixed{"f1", "f2", "", "outside"};
        for (int i = 0; i < records; ++i) {
            const int v = random.bounded(20);
            QList<int> tags;
            for (int t = 0; t < 3; ++t) {
                if (random.bounded(3) == 0) {
                    tags << t;
                }
            }
            // Some titles repeat and one is empty.
            const QString title = i == 7 ? QString() : QStringLiteral("r%1").arg(i % 40 == 39 ? 2 : i);
            db.add(title, kinds.at(v % kinds.size()), fixed.at(v % fixed.size()), tags);
        }
        DF* df = db.fx.df.get();
        const auto record = [df, &db](const QString& title) -> DF::slinedata* {
            for (DF::slinedata* r : qAsConst(df->doc.records)) {
                if (r->getStringValueAnyType(db.title, df, false) == title) {
                    return r;
                }
            }
            return nullptr;
        };
        // In a splitter beside the views, as the window holds it.
        QSplitter splitter;
        auto* panel = new CCategoryList(nullptr, &splitter);
        panel->setMinimumWidth(100); // as the window's: collapsed, it keeps its width outside the splitter
        CCategoryList& list = *panel;
        splitter.addWidget(panel);
        splitter.addWidget(new QWidget(&splitter));
        splitter.resize(500, 400);
        splitter.setSizes({150, 350});
        splitter.show();
        list.updateMenu(df);
        for (const QString& step : qAsConst(steps)) {
            bool edited = false; // the panel followed the step's records alone
            const QString verb = step.section(':', 0, 0);
            const QString arg = step.section(':', 1);
            const QString name = arg.section('=', 0, 0);
            const QString value = arg.section('=', 1);
            if (verb == "search") {
                DF::sFormulaElement condition;
                condition.op = DF::foContains;
                condition.fieldIndex = db.title;
                condition.value = condition.valueNoModified = arg;
                df->localData.searchFilter.elements = {condition};
                df->localData.filterId = 1;
            } else if (verb == "clear") {
                df->localData.filterId = 0;
            } else if (verb == "field") {
                choose(list, arg.toInt());
            } else if (verb == "expand" || verb == "collapse") {
                QTreeWidgetItem* item = valueItem(list, arg);
                QVERIFY2(item, qPrintable(step));
                item->setExpanded(verb == "expand");
            } else if (verb == "current") {
                QTreeWidgetItem* item = findItem(list, arg);
                QVERIFY2(item, qPrintable(step));
                list.tree->setCurrentItem(item);
            } else if (verb == "forget") {
                list.expandState.clear();
            } else if (verb == "retitle" || verb == "recat" || verb == "refix" || verb == "retag") {
                DF::slinedata* r = record(name);
                QVERIFY2(r, qPrintable(step));
                if (verb == "retitle") {
                    db.fx.setText(r, db.title, value);
                } else if (verb == "recat") {
                    db.fx.setText(r, db.kind, value);
                } else if (verb == "refix") {
                    r->setFixedCategoryStringValue(db.fixed, value, "fixed");
                } else {
                    QList<int> ids;
                    for (const QString& id : value.split(',', Qt::SkipEmptyParts)) {
                        ids << id.toInt();
                    }
                    r->setListIntValue(db.tags, ids, "tags");
                }
                edited = told && list.recordsChanged({int(df->doc.records.indexOf(r))});
            } else if (verb == "add") {
                db.add(name, value, "f1", {1});
                edited = told && list.recordsAdded(df->doc.records.size() - 1, 1);
            } else if (verb == "remove") {
                DF::slinedata* r = record(name);
                QVERIFY2(r, qPrintable(step));
                const int position = df->doc.records.indexOf(r);
                df->doc.records.removeOne(r);
                delete r;
                edited = told && list.recordsRemoved({position});
            } else if (verb == "narrow" || verb == "widen") {
                splitter.setSizes({verb == "narrow" ? 0 : 150, 350});
                QCOMPARE(list.treeCanBeSeen(), verb == "widen");
            } else if (verb == "hide" || verb == "unhide") {
                list.setVisible(verb == "unhide");
                QCoreApplication::processEvents(); // the panel looks once its splitter placed it
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            // Told of the records, a tree that is seen follows them alone.
            const bool change = verb == "retitle" || verb == "recat" || verb == "refix" || verb == "retag" ||
                                verb == "add" || verb == "remove";
            if (told && change) {
                QCOMPARE(edited, list.treeCanBeSeen());
            }
            // The width or the panel coming back builds the tree by itself.
            const bool shownAgain = verb == "widen" || verb == "unhide";
            compareWithNewTree(list, df, !shownAgain && !edited);
            if (QTest::currentTestFailed()) {
                qWarning() << "after" << step;
                return;
            }
        }
    }

    // The serial and the worker counting give the same groups.
    void workersAgree_data() {
        QTest::addColumn<int>("field"); // 1 kind, 2 fixed, 3 tags
        QTest::addRow("category") << 1;
        QTest::addRow("fixed category") << 2;
        QTest::addRow("tags") << 3;
    }
    void workersAgree() {
        QFETCH(int, field);
        Db db;
        QRandomGenerator random(7);
        for (int i = 0; i < 3001; ++i) {
            const int v = random.bounded(12);
            db.add(QString::number(i), v < 2 ? QString() : "k" + QString::number(v), v < 6 ? "f1" : "f3",
                   v < 3 ? QList<int>{} : QList<int>{v % 3, (v + 1) % 3});
        }
        const QVector<char> pass(db.fx.df->doc.records.size(), 1);
        const QStringList serialValues = CategoryCounts::valueList(*db.fx.df, field, pass, "U", 1);
        QCOMPARE(CategoryCounts::valueList(*db.fx.df, field, pass, "U", 5), serialValues);
        const auto serial = CategoryCounts::groups(*db.fx.df, field, pass, serialValues, 1);
        const auto workers = CategoryCounts::groups(*db.fx.df, field, pass, serialValues, 5);
        QCOMPARE(workers.size(), serial.size());
        for (int g = 0; g < serial.size(); ++g) {
            QCOMPARE(workers.at(g).valueText, serial.at(g).valueText);
            QCOMPARE(workers.at(g).records, serial.at(g).records);
        }
    }

    // 4,000 records take the serial path, 4,001 the workers; the tree is the
    // one a plain count over the records gives.
    void serialAndWorkerTrees_data() {
        QTest::addColumn<int>("records");
        QTest::addRow("serial") << 4000;
        QTest::addRow("workers") << 4001;
    }
    void serialAndWorkerTrees() {
        QFETCH(int, records);
        Db db;
        QMap<QString, QStringList> expected; // tag -> titles
        for (int i = 0; i < records; ++i) {
            const QString name = QStringLiteral("r%1").arg(i, 5, 10, QLatin1Char('0'));
            QList<int> ids;
            if (i % 5) {
                ids << i % 3;
            }
            if (i % 7 == 0) {
                ids << (i + 1) % 3;
            }
            db.add(name, "", "", ids);
            if (ids.isEmpty()) {
                expected["Uncategorized"] << name;
            }
            for (int id : ids) {
                expected[QStringList{"a", "b", "c"}.at(id)] << name;
            }
        }
        QStringList lines;
        int total = 0;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            lines << QStringLiteral(" %1 (%2)").arg(it.key()).arg(it.value().size());
            for (const QString& name : it.value()) {
                lines << "  " + name;
            }
            total += it.value().size();
        }
        lines.prepend(QStringLiteral("All (%1)").arg(total));
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        choose(list, 2);
        QCOMPARE(print(list.tree), lines);
    }

    // Records under a value are in the order of a stable sort by
    // localeAwareCompare: the collator of the default locale, an empty title
    // before every other, equal titles in record order.
    void recordsInCollationOrder_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addRow("C") << QLocale::c();
        QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::addRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden);
    }
    void recordsInCollationOrder() {
        QFETCH(QLocale, locale);
        const QLocale before;
        QLocale::setDefault(locale);
        const QStringList titles{"b",  "A",  "a",  QString::fromUtf8("ä"), QString::fromUtf8("Äb"), "", "z", "10",
                                 "9",  "ab", "a b", QStringLiteral("\u0001"), "a", "E", QString::fromUtf8("é"),
                                 "e",  "",   QString::fromUtf8("\U0001F600"), QString::fromUtf8("\uFF21"), "Z"};
        Db db;
        QList<int> keys;
        for (const QString& title : titles) {
            keys << db.add(title, "x", "", {})->key;
        }
        const QCollator collator(locale);
        QList<int> expected = keys;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const QString& ta = titles.at(keys.indexOf(a));
            const QString& tb = titles.at(keys.indexOf(b));
            return ta.isEmpty() || tb.isEmpty() ? QString::compare(ta, tb) < 0 : collator.compare(ta, tb) < 0;
        });
        CCategoryList list(nullptr, nullptr);
        list.updateMenu(db.fx.df.get());
        QLocale::setDefault(before);
        QCOMPARE(list.treeIDs.size(), 1);
        QCOMPARE(*list.treeIDs.first(), expected);
    }
};
HX_TEST(TestCategoryList)
#include "tst_categorylist.moc"
