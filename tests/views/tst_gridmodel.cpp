// The grid model, its proxy and the cell handles over a real database.
#include "tests/common/HxTest.h"
#include "tests/views/GridFixture.h"
#include "views/CDataGridItem.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "views/GridRoles.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>

#include <numeric>

using DF = CDataFile;

namespace {

// Hides every row: the proxy must end up empty.
class HideAllProvider : public DataFileGridDataProvider {
public:
    using DataFileGridDataProvider::DataFileGridDataProvider;
    bool rowHidden(int) const override { return true; }
};

struct ModelGrid {
    GridFixture fx;
    FixedCategoryChoice choice;
    ModelGrid() {
        fx.addColumn(DF::etString, "name");
        fx.addColumn(DF::etNumber, "price");
        fx.addColumn(DF::etCategory, "kind");
        fx.finish();
        add("pear", 3.0, "fruit");
        add("Apple", 10.0, "fruit");
        add("leek", 2.0, "veg");
        add("fig", 3.0, "");
    }
    void add(const QString& name, double price, const QString& kind) {
        DF::slinedata* r = fx.addRecord();
        fx.setText(r, 0, name);
        r->setDoubleValue(1, price, "price");
        fx.setText(r, 2, kind);
    }
};

QStringList column0(const QAbstractItemModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        out << m.index(i, 0).data().toString();
    }
    return out;
}

// Ways the records change between two sorts.
enum class Change { None, TextBySetter, TextOnHolder, NumberOnHolder, Added, Removed, Swapped };

// Forty records of few names, prices and kinds, so that many rows tie;
// rows 1, 11, 21 and 31 alone are of the kind "nut".
void fillTies(GridFixture& fx) {
    fx.addColumn(DF::etString, "name");
    fx.addColumn(DF::etNumber, "price");
    fx.addColumn(DF::etCategory, "kind");
    fx.finish();
    const QStringList names{"pear", "Apple", "", "fig", "apple"};
    const QStringList kinds{"fruit", "veg", ""};
    QRandomGenerator random(7);
    for (int i = 0; i < 40; ++i) {
        DF::slinedata* r = fx.addRecord();
        fx.setText(r, 0, names.at(random.bounded(names.size())));
        const int p = random.bounded(5);
        r->setDoubleValue(1, p == 4 ? qQNaN() : p * 0.5, "price");
        fx.setText(r, 2, i % 10 == 1 ? QStringLiteral("nut") : kinds.at(random.bounded(kinds.size())));
    }
}

// Each round changes other values (or the same ones again).
void change(GridFixture& fx, Change what, int round) {
    QVector<DF::slinedata*>& records = fx.df->doc.records;
    switch (what) {
    case Change::None:
        break;
    case Change::TextBySetter:
        for (int i = round; i < 40; i += 3) {
            fx.setText(records.at(i), 0, (i % 2 ? QStringLiteral("zz") : QStringLiteral("Aa")) + QString::number(round));
        }
        break;
    case Change::TextOnHolder:
        // In place, as some editors change the holders.
        for (int i = 1; i < 40; i += 4) {
            static_cast<DF::SDTString*>(records.at(i)->getField(0))->value.prepend(QLatin1Char('~'));
        }
        break;
    case Change::NumberOnHolder:
        for (int i = 1; i < 40; i += 5) {
            static_cast<DF::SDTNumber*>(records.at(i)->getField(1))->value = i % 2 ? -1.0 - round : qQNaN();
        }
        break;
    case Change::Added:
        for (int i = 0; i < 3; ++i) {
            DF::slinedata* r = fx.addRecord();
            fx.setText(r, 0, QStringLiteral("fig"));
            r->setDoubleValue(1, 0.5, "price");
            fx.setText(r, 2, i ? QStringLiteral("nut") : QString());
        }
        break;
    case Change::Removed:
        for (int i = 0; i < 3; ++i) {
            delete records.takeAt(i * 7 + round);
        }
        break;
    case Change::Swapped:
        std::swap(records[1 + 20 * round], records[38 - round]);
        std::swap(records[11 + 20 * round], records[16 + round]);
        break;
    }
}

// The rows the provider shows, stably sorted from the stored order by its
// live comparison: what a sort from scratch gives.
QVector<int> freshOrder(DataGridModel& model, int column, Qt::SortOrder order) {
    QVector<int> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        if (!model.rowHidden(r)) {
            rows << r;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QModelIndex left = model.index(order == Qt::AscendingOrder ? a : b, column);
        const QModelIndex right = model.index(order == Qt::AscendingOrder ? b : a, column);
        return model.lessThan(left, right);
    });
    return rows;
}

QVector<int> proxyOrder(const SortFilterDataGridModel& proxy) {
    QVector<int> rows;
    for (int r = 0; r < proxy.rowCount(); ++r) {
        rows << proxy.mapToSource(proxy.index(r, 0)).row();
    }
    return rows;
}

// Sets record `row`'s price (column 1); "nan" sets no number.
void setPrice(GridFixture& fx, int row, const QString& text) {
    fx.df->doc.records.at(row)->setDoubleValue(1, text == "nan" ? qQNaN() : text.toDouble(), "price");
}

// Appends a record of fields "name,price[,kind]" and tells the model of it.
DF::slinedata* addTold(GridFixture& fx, DataGridModel& model, const QString& fields) {
    DF::slinedata* r = fx.addRecord();
    const int row = fx.df->doc.records.size() - 1;
    fx.setText(r, 0, fields.section(',', 0, 0));
    setPrice(fx, row, fields.section(',', 1, 1));
    if (fields.count(',') >= 2) {
        fx.setText(r, 2, fields.section(',', 2, 2));
    }
    model.recordsInserted(row, 1);
    return r;
}

// Deletes the records at the rows `rows` ("R,S,..."), also from `alsoFrom`,
// and tells the model of them.
void deleteTold(GridFixture& fx, DataGridModel& model, const QString& rows,
                QVector<DF::slinedata*>* alsoFrom = nullptr) {
    QVector<DF::slinedata*>& records = fx.df->doc.records;
    QVector<int> positions;
    QVector<DF::slinedata*> gone;
    for (const QString& n : rows.split(',')) {
        positions << n.toInt();
        gone << records.at(n.toInt());
    }
    for (DF::slinedata* r : qAsConst(gone)) {
        records.removeOne(r);
        if (alsoFrom) {
            alsoFrom->removeOne(r);
        }
        delete r;
    }
    model.recordsRemoved(positions);
}

} // namespace

class TestGridModel : public QObject {
    Q_OBJECT
private slots:
    void modelWithoutProvider() {
        DataGridModel model(nullptr, false);
        QVERIFY(!model.checkDataProvider());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        QVERIFY(model.rowHidden(0));
        QVERIFY(model.columnHidden(0));
        QCOMPARE(model.columnWidth(0), 100);
        QVERIFY(model.lessThan(QModelIndex(), QModelIndex()));
        QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
        model.internalModelChange(nullptr); // nothing happens
        SortFilterDataGridModel proxy(&model, false, nullptr);
        QCOMPARE(proxy.rowCount(), 0);
    }

    void invokableByName() {
        ModelGrid g;
        DataGridModel model(new DataFileGridDataProvider(g.fx.df.get()), true);
        int rows = -1;
        QVERIFY(QMetaObject::invokeMethod(&model, "rowCount", Q_RETURN_ARG(int, rows)));
        QCOMPARE(rows, 4);
        bool hidden = true;
        QVERIFY(QMetaObject::invokeMethod(&model, "rowHidden", Q_RETURN_ARG(bool, hidden), Q_ARG(int, 0)));
        QVERIFY(!hidden);
        QVariant header;
        QVERIFY(QMetaObject::invokeMethod(&model, "headerData", Q_RETURN_ARG(QVariant, header), Q_ARG(int, 1),
                                          Q_ARG(Qt::Orientation, Qt::Horizontal)));
        QCOMPARE(header.toString(), QStringLiteral("price"));
    }

    void passesModelTester() {
        ModelGrid g;
        DataGridModel gridModel(new DataFileGridDataProvider(g.fx.df.get(), &g.choice), true);
        DataGridModel* model = &gridModel;
        QAbstractItemModelTester modelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SortFilterDataGridModel proxy(model, false, nullptr);
        QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.sort(0, Qt::AscendingOrder);
        g.choice.field = 2;
        g.choice.value = QStringLiteral("fruit");
        model->resetModel();
        QCOMPARE(proxy.rowCount(), 2);
        proxy.sort(1, Qt::DescendingOrder);
        g.add("plum", 1.0, "fruit");
        model->resetModel();
        QCOMPARE(proxy.rowCount(), 3);
    }

    void proxySortsAndFilters() {
        ModelGrid g;
        auto* provider = new DataFileGridDataProvider(g.fx.df.get(), &g.choice);
        auto* model = new DataGridModel(provider, true);
        QPointer<DataGridModel> watch(model);
        {
            SortFilterDataGridModel proxy(model, true, nullptr);
            // Equal prices keep the stored order: the sort is stable.
            proxy.sort(1, Qt::AscendingOrder);
            QCOMPARE(column0(proxy), (QStringList{"leek", "pear", "fig", "Apple"}));
            proxy.sort(0, Qt::AscendingOrder);
            QCOMPARE(column0(proxy), (QStringList{"Apple", "fig", "leek", "pear"}));
            g.choice.field = 2;
            g.choice.value = QString(); // "Uncategorized"
            model->resetModel();
            QCOMPARE(column0(proxy), QStringList{"fig"});
            QCOMPARE(model->rowCount(), 4);
        }
        QVERIFY(watch.isNull()); // the owning proxy deleted its model
    }

    void proxyOfProviderHidingAll() {
        ModelGrid g;
        DataGridModel model(new HideAllProvider(g.fx.df.get()), true);
        SortFilterDataGridModel proxy(&model, false, nullptr);
        QCOMPARE(proxy.rowCount(), 0);
        QCOMPARE(model.rowCount(), 4);
    }

    void internalModelChangeResets() {
        ModelGrid one;
        GridFixture two;
        two.addColumn(DF::etString, "x");
        two.finish();
        DataGridModel model(new DataFileGridDataProvider(one.fx.df.get()), true);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.internalModelChange(one.fx.df.get());
        QCOMPARE(resets.count(), 0);
        model.internalModelChange(two.df.get());
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    void gridItemReadsAndUnbinds() {
        ModelGrid g;
        DataGridModel model(new DataFileGridDataProvider(g.fx.df.get()), true);
        CDataGridItem cell(&model, 2, 0, nullptr);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("leek"));
        CDataGridItem header(&model, 3, 1, nullptr);
        header.setItemDataLocation(CDataGridItem::HorizontalHeader);
        QCOMPARE(header.data(Qt::DisplayRole).toString(), QStringLiteral("price"));
        header.setItemDataLocation(CDataGridItem::VerticalHeader);
        QCOMPARE(header.data(Qt::DisplayRole), QVariant(QString()));
        header.setItemDataLocation(CDataGridItem::DataLocation(7));
        QVERIFY(!header.data(Qt::DisplayRole).isValid());

        model.resetModel();
        QCOMPARE(cell.row(), -1);
        QCOMPARE(cell.column(), -1);
        QVERIFY(!cell.data(Qt::DisplayRole).isValid());
        cell.setSourceModel(&model); // rebinding keeps it unbound
        QVERIFY(!cell.data(Qt::DisplayRole).isValid());

        CDataGridItem unbound;
        QVERIFY(!unbound.model());
        QVERIFY(!unbound.data(Qt::DisplayRole).isValid());
    }

    void gridItemSurvivesItsModel() {
        ModelGrid g;
        auto* model = new DataGridModel(new DataFileGridDataProvider(g.fx.df.get()), true);
        CDataGridItem cell(model, 0, 0, nullptr);
        delete model;
        QVERIFY(!cell.data(Qt::DisplayRole).isValid());
    }

    // A sort takes every row's key once; its order must be the one the
    // uncached comparison gives, for every kind of sort value.
    void cachedSortKeepsTheOrder() {
        GridFixture fx;
        fx.addColumn(DF::etString, "s");
        fx.addColumn(DF::etNumber, "n");
        fx.addColumn(DF::etDate, "d");
        fx.addColumn(DF::etAuthors, "a");
        fx.addColumn(DF::etTags, "t", {"x", "y", "z"});
        fx.finish();
        QRandomGenerator random(11);
        for (int i = 0; i < 300; ++i) {
            DF::slinedata* r = fx.addRecord();
            const int v = random.bounded(40);
            fx.setText(r, 0, v % 9 == 0 ? QString() : QStringLiteral("n%1").arg(v));
            r->setDoubleValue(1, v % 7 == 0 ? qQNaN() : v / 3.0, "n");
            r->setDateIntValue(2, v % 5 == 0 ? 0 : ((1990 + v) << 16) | ((v % 12 + 1) << 8) | (v % 28), "d");
            r->setListStringValue(3, v % 4 == 0 ? QStringList() : QStringList{QStringLiteral("A%1 B").arg(v % 6)},
                                  "a");
            r->setListIntValue(4, {v % 3}, "t");
        }
        DataGridModel model(new DataFileGridDataProvider(fx.df.get()), true);
        SortFilterDataGridModel proxy(&model, false, nullptr);
        for (int column = 0; column < model.columnCount(); ++column) {
            // The proxy sorts stably from its current order.
            QVector<int> expected;
            for (int row = 0; row < proxy.rowCount(); ++row) {
                expected << proxy.mapToSource(proxy.index(row, 0)).row();
            }
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                return model.lessThan(model.index(a, column), model.index(b, column));
            });
            proxy.sort(column);
            QVector<int> sorted;
            for (int row = 0; row < proxy.rowCount(); ++row) {
                sorted << proxy.mapToSource(proxy.index(row, column)).row();
            }
            QVERIFY2(sorted == expected, qPrintable(QStringLiteral("column %1").arg(column)));
        }
    }
    // The keys a sort keeps for the next one never outlive a change: after
    // a filter change, back to every row, and a change of the records in
    // between, however it is made, the rows are those of a sort from scratch,
    // whether the filter then shows a few rows (checked one by one) or most.
    void keptKeysFollowChanges_data() {
        QTest::addColumn<int>("what");
        QTest::addRow("filter only") << int(Change::None);
        QTest::addRow("texts by setter") << int(Change::TextBySetter);
        QTest::addRow("texts changed on the holder") << int(Change::TextOnHolder);
        QTest::addRow("numbers changed on the holder") << int(Change::NumberOnHolder);
        QTest::addRow("records added") << int(Change::Added);
        QTest::addRow("records removed") << int(Change::Removed);
        QTest::addRow("records swapped") << int(Change::Swapped);
    }
    void keptKeysFollowChanges() {
        QFETCH(int, what);
        for (int column = 0; column < 3; ++column) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                GridFixture fx;
                fillTies(fx);
                FixedCategoryChoice choice;
                DataGridModel model(new DataFileGridDataProvider(fx.df.get(), &choice), true);
                SortFilterDataGridModel proxy(&model, false, nullptr);
                // As the grid does: it asks for the rows while the reset ends.
                QObject::connect(&proxy, &QAbstractItemModel::modelReset, &proxy, [&proxy] { proxy.rowCount(); });
                proxy.sort(column, order);
                const auto showKind = [&](int field, const QString& value) {
                    choice.field = field;
                    choice.value = value;
                    model.resetModel();
                    return proxyOrder(proxy) == freshOrder(model, column, order);
                };
                const QString where = QStringLiteral("column %1, order %2").arg(column).arg(int(order));
                QVERIFY2(proxyOrder(proxy) == freshOrder(model, column, order), qPrintable(where));
                QVERIFY2(showKind(2, QStringLiteral("fruit")), qPrintable(where + ", fruit"));
                QVERIFY2(showKind(-1, QString()), qPrintable(where + ", all"));
                change(fx, Change(what), 0);
                QVERIFY2(showKind(-1, QString()), qPrintable(where + ", all after the change"));
                QVERIFY2(showKind(2, QStringLiteral("veg")), qPrintable(where + ", veg after the change"));
                QVERIFY2(showKind(2, QString()), qPrintable(where + ", uncategorized"));
                change(fx, Change(what), 1);
                QVERIFY2(showKind(2, QStringLiteral("nut")), qPrintable(where + ", nut after the second change"));
                QVERIFY2(showKind(-1, QString()), qPrintable(where + ", all after the second change"));
            }
        }
    }

    // A filter change keeps the sorted order of all rows and only changes
    // which rows show: no reset and no sort, and the rows shown are those of
    // every row sorted by the sorts so far, filtered. A record changed in
    // place (edit, announced by recordsChanged) is sorted into place at the
    // next filter change. Steps: sort:C+ and sort:C- (column C ascending,
    // descending), kind:V (the category filter; "kind:" for
    // "Uncategorized"), all (no category filter), edit (names changed).
    void refilterKeepsTheSortedOrder_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addRow("searches between sorts")
            << QStringList{"sort:1+", "kind:fruit", "all", "sort:0-", "kind:nut", "kind:", "all", "sort:2+", "all"};
        QTest::addRow("ties keep the order before")
            << QStringList{"sort:0+", "sort:1-", "kind:veg", "sort:2-", "all", "kind:fruit", "all"};
        QTest::addRow("edits sorted at the next filter")
            << QStringList{"sort:0+", "kind:fruit", "edit", "all", "edit", "kind:", "sort:1+", "edit", "kind:nut"};
    }
    void refilterKeepsTheSortedOrder() {
        QFETCH(QStringList, steps);
        GridFixture fx;
        fillTies(fx);
        FixedCategoryChoice choice;
        DataGridModel model(new DataFileGridDataProvider(fx.df.get(), &choice), true);
        SortFilterDataGridModel proxy(&model, false, nullptr);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
        QVector<int> all(model.rowCount());
        std::iota(all.begin(), all.end(), 0);
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        const auto sortAll = [&] {
            std::stable_sort(all.begin(), all.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? model.lessThan(model.index(a, column), model.index(b, column))
                                                   : model.lessThan(model.index(b, column), model.index(a, column));
            });
        };
        bool edited = false;
        int round = 0;
        for (const QString& step : qAsConst(steps)) {
            const QString verb = step.section(':', 0, 0);
            const QString arg = step.section(':', 1);
            if (verb == "sort") {
                column = arg.left(1).toInt();
                order = arg.endsWith('-') ? Qt::DescendingOrder : Qt::AscendingOrder;
                edited = false; // the sort takes the edits
                sortAll();
                proxy.sort(column, order);
            } else if (verb == "kind" || verb == "all") {
                choice.field = verb == "kind" ? 2 : -1;
                choice.value = arg;
                if (edited && column >= 0) {
                    sortAll();
                }
                edited = false;
                proxy.refilter();
            } else if (verb == "edit") {
                change(fx, Change::TextBySetter, round++);
                proxy.recordsChanged();
                edited = true;
                continue; // shown as before until the next filter change
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            QVector<int> expected;
            for (int row : qAsConst(all)) {
                if (!model.rowHidden(row)) {
                    expected << row;
                }
            }
            QVERIFY2(proxyOrder(proxy) == expected, qPrintable(step));
            QCOMPARE(resets.count(), 0);
        }
    }

    // Records edited, added and removed are moved alone, and the order is
    // always the one the same stable sorts give when made afresh on the
    // records as they are now: from the stored order of the last rebuild
    // (added records last), its sort, then for each later click (and the
    // rebuild itself) the sub-sort column and the sort column, filtered.
    // Steps: sub:C+ / sub:C- / sub: (the sub-sort), rebuild:C+ (a reset,
    // then the sub-sort and the sort as the window's rebuild does), click:C-
    // (the sub-sort and the sort from the order shown), kind:V / all (the
    // category filter), search:T / clear (names containing T), name:R=T,
    // price:R=P, kind:R=V (record R changed), two:R,S (names of two records
    // changed at once), add:T,P,V (a record appended), del:R,S,... (records
    // removed).
    void changedRowsMatchAFreshSort_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addRow("edits of the sort column with a sub-sort")
            << QStringList{"sub:1+", "rebuild:0+", "name:3=aaa", "name:17=zzz", "name:3=fig", "name:0=", "name:9=pear"};
        QTest::addRow("edits of the sub-sort column")
            << QStringList{"sub:1-", "rebuild:0+", "price:4=9", "price:5=-1", "price:6=nan", "price:4=0.5"};
        QTest::addRow("the first edits after a header click")
            << QStringList{"sub:0+", "rebuild:1+", "click:2-", "name:12=Apple", "kind:12=zoo", "price:13=0",
                           "click:1+", "kind:1=fruit", "name:30=0"};
        QTest::addRow("descending, numbers that are no numbers")
            << QStringList{"sub:0-", "rebuild:1-", "price:2=nan", "price:7=100", "price:2=-5", "name:7=zz"};
        QTest::addRow("rows leaving and entering the filter and the search")
            << QStringList{"sub:1+", "rebuild:0-", "kind:fruit", "kind:3=veg", "kind:3=fruit", "search:p",
                           "name:8=pip", "name:8=leek", "kind:22=fruit", "clear", "name:5=apply", "all"};
        QTest::addRow("records added")
            << QStringList{"sub:1+", "rebuild:0+", "add:fig,0.5,fruit", "kind:veg", "add:fig,0.5,veg",
                           "add:Apple,nan,fruit", "search:i", "add:kiwi,1,veg", "all", "click:2+", "add:fig,0,"};
        QTest::addRow("records removed")
            << QStringList{"sub:0+", "rebuild:1+", "del:0", "kind:fruit", "del:3,4,5,20", "click:0-", "del:30,1",
                           "search:e", "del:10", "clear", "all", "del:0,2,4,6,8,10,12,14,16,18,20,22"};
        QTest::addRow("two records at once")
            << QStringList{"sub:1+", "rebuild:0+", "two:2,30", "kind:veg", "two:2,31", "two:5,6"};
        QTest::addRow("no sub-sort")
            << QStringList{"sub:", "rebuild:0+", "name:1=b", "click:1-", "price:1=1", "del:2", "add:b,1,veg"};
    }
    void changedRowsMatchAFreshSort() {
        QFETCH(QStringList, steps);
        GridFixture fx;
        fillTies(fx);
        FixedCategoryChoice choice;
        DataGridModel model(new DataFileGridDataProvider(fx.df.get(), &choice), true);
        SortFilterDataGridModel proxy(&model, false, nullptr);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QObject::connect(&proxy, &QAbstractItemModel::modelReset, &proxy, [&proxy] { proxy.rowCount(); });
        QVector<DF::slinedata*>& records = fx.df->doc.records;
        // The reference: records in the order the sorts start from, and the
        // sorts made since.
        QVector<DF::slinedata*> base = records;
        QVector<QPair<int, Qt::SortOrder>> sorts;
        int sub = -1;
        Qt::SortOrder subOrder = Qt::AscendingOrder;
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        const auto rowOf = [&](DF::slinedata* r) { return int(records.indexOf(r)); };
        const auto less = [&](int c, Qt::SortOrder o, DF::slinedata* a, DF::slinedata* b) {
            const int l = rowOf(o == Qt::AscendingOrder ? a : b);
            const int r = rowOf(o == Qt::AscendingOrder ? b : a);
            return model.lessThan(model.index(l, c), model.index(r, c));
        };
        const auto fresh = [&] {
            QVector<DF::slinedata*> all = base;
            for (const auto& by : qAsConst(sorts)) {
                std::stable_sort(all.begin(), all.end(),
                                 [&](auto* a, auto* b) { return less(by.first, by.second, a, b); });
            }
            return all;
        };
        const auto sortLikeTheWindow = [&] {
            if (sub >= 0 && sub != column) {
                proxy.sort(sub, subOrder);
                sorts.append({sub, subOrder});
            }
            proxy.sort(column, order);
            sorts.append({column, order});
        };
        const auto columnOf = [](const QString& arg, Qt::SortOrder& o) {
            o = arg.endsWith('-') ? Qt::DescendingOrder : Qt::AscendingOrder;
            return arg.isEmpty() ? -1 : arg.left(1).toInt();
        };
        const auto setName = [&](int row, const QString& text) { fx.setText(records.at(row), 0, text); };
        for (const QString& step : qAsConst(steps)) {
            const QString verb = step.section(':', 0, 0);
            const QString arg = step.section(':', 1);
            const int row = arg.section('=', 0, 0).toInt();
            const QString value = arg.section('=', 1);
            QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
            int layouts = 0;
            const QMetaObject::Connection counting =
                QObject::connect(&proxy, &QAbstractItemModel::layoutChanged, &proxy, [&layouts] { ++layouts; });
            const auto stopCounting = qScopeGuard([counting] { QObject::disconnect(counting); });
            bool moveAlone = true;
            if (verb == "sub") {
                sub = columnOf(arg, subOrder);
                continue;
            } else if (verb == "rebuild") {
                // The reset sorts by the sort column it had.
                base = records;
                sorts.clear();
                if (column >= 0) {
                    sorts.append({column, order});
                }
                column = columnOf(arg, order);
                model.resetModel();
                sortLikeTheWindow();
                moveAlone = false;
            } else if (verb == "click") {
                column = columnOf(arg, order);
                sortLikeTheWindow();
                moveAlone = false;
            } else if (verb == "kind" && !arg.contains('=')) {
                choice.field = 2;
                choice.value = arg;
                proxy.refilter();
                moveAlone = false;
            } else if (verb == "all") {
                choice.field = -1;
                proxy.refilter();
                moveAlone = false;
            } else if (verb == "search" || verb == "clear") {
                DF::sFormulaElement condition;
                condition.op = DF::foContains;
                condition.fieldIndex = 0;
                condition.value = condition.valueNoModified = arg;
                fx.df->localData.searchFilter.elements = {condition};
                fx.df->localData.filterId = verb == "search" ? 1 : 0;
                proxy.refilter();
                moveAlone = false;
            } else if (verb == "name" || verb == "price" || verb == "kind") {
                if (verb == "name") {
                    setName(row, value);
                } else if (verb == "price") {
                    setPrice(fx, row, value);
                } else {
                    fx.setText(records.at(row), 2, value);
                }
                model.recordsChanged({row});
            } else if (verb == "two") {
                const int other = arg.section(',', 1).toInt();
                const int first = arg.section(',', 0, 0).toInt();
                setName(first, QStringLiteral("zebra"));
                setName(other, QString());
                model.recordsChanged({first, other});
                moveAlone = false; // several rows may be laid out again
            } else if (verb == "add") {
                base.append(addTold(fx, model, arg));
            } else if (verb == "del") {
                deleteTold(fx, model, arg, &base);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            QVector<int> expected;
            for (DF::slinedata* r : fresh()) {
                if (!model.rowHidden(rowOf(r))) {
                    expected << rowOf(r);
                }
            }
            QVERIFY2(proxyOrder(proxy) == expected, qPrintable(step));
            if (moveAlone) {
                QVERIFY2(resets.isEmpty() && layouts == 0, qPrintable(step + ": rows moved alone"));
            }
        }
    }

    // The sort keys kept between sorts follow the records the model is told
    // of (edits, added and removed records), and the next sort of every
    // column, after a sort of each, gives the order a sort from scratch
    // gives. Steps: name:R=T, price:R=P (record R changed), squeeze:N (N
    // names, each between "a" and the one before, so that ranks run out of
    // room), add:T,P, del:R,S.
    void toldChangesKeepSortsRight_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addRow("new and existing names") << QStringList{"name:3=aaa", "name:4=fig", "name:5=", "name:3=zz"};
        QTest::addRow("names between two neighbours") << QStringList{"squeeze:40"};
        QTest::addRow("numbers") << QStringList{"price:2=nan", "price:3=-1", "price:2=0.5"};
        QTest::addRow("added and removed") << QStringList{"add:fig,1", "add:a,nan", "del:0,1,7", "name:0=b", "add:,2"};
    }
    void toldChangesKeepSortsRight() {
        QFETCH(QStringList, steps);
        GridFixture fx;
        fillTies(fx);
        DataGridModel model(new DataFileGridDataProvider(fx.df.get()), true);
        SortFilterDataGridModel proxy(&model, false, nullptr);
        QVector<DF::slinedata*>& records = fx.df->doc.records;
        // Names and prices first, with the keys kept from the sorts before,
        // and last, so that theirs are the keys kept for the next step.
        const auto sortsRight = [&](const QString& where) {
            for (int column : {0, 1, 2, 0, 1}) {
                for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                    proxy.sort(-1);
                    proxy.sort(column, order);
                    const QString what = where + QStringLiteral(", column %1, order %2").arg(column).arg(int(order));
                    QVERIFY2(proxyOrder(proxy) == freshOrder(model, column, order), qPrintable(what));
                }
            }
        };
        sortsRight("before");
        for (const QString& step : qAsConst(steps)) {
            const QString verb = step.section(':', 0, 0);
            const QString arg = step.section(':', 1);
            const int row = arg.section('=', 0, 0).toInt();
            const QString value = arg.section('=', 1);
            if (verb == "name") {
                fx.setText(records.at(row), 0, value);
                model.recordsChanged({row});
            } else if (verb == "price") {
                setPrice(fx, row, value);
                model.recordsChanged({row});
            } else if (verb == "squeeze") {
                // "a1", "a01", "a001", ...: each between "Apple" and the one before.
                for (int i = 0; i < arg.toInt(); ++i) {
                    fx.setText(records.at(i), 0, QStringLiteral("a") + QString(i, QLatin1Char('0')) + QLatin1Char('1'));
                    model.recordsChanged({i});
                    proxy.sort(-1);
                    proxy.sort(0, Qt::AscendingOrder);
                    QVERIFY2(proxyOrder(proxy) == freshOrder(model, 0, Qt::AscendingOrder),
                             qPrintable(step + QStringLiteral(" %1").arg(i)));
                }
            } else if (verb == "add") {
                addTold(fx, model, arg);
            } else if (verb == "del") {
                deleteTold(fx, model, arg);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            sortsRight(step);
        }
    }

    // An edit that keeps its row's place tells only dataChanged; one that
    // moves it tells one move; the cell handles stay bound.
    void editTellsOnlyWhatMoved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("changes");
        QTest::addRow("same place, other text") << "kiwi" << 0 << 1;
        QTest::addRow("to the top") << "AAA" << 1 << 1;
        QTest::addRow("to the bottom") << "zzz" << 1 << 1;
    }
    void editTellsOnlyWhatMoved() {
        QFETCH(QString, name);
        QFETCH(int, moves);
        QFETCH(int, changes);
        ModelGrid g;
        DataGridModel model(new DataFileGridDataProvider(g.fx.df.get(), &g.choice), true);
        SortFilterDataGridModel proxy(&model, false, nullptr);
        proxy.sort(0, Qt::AscendingOrder); // Apple, fig, leek, pear
        CDataGridItem handle(&model, 2, 0, nullptr);
        QSignalSpy moved(&proxy, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
        int layouts = 0;
        QObject::connect(&proxy, &QAbstractItemModel::layoutChanged, &proxy, [&layouts] { ++layouts; });
        QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
        g.fx.setText(g.fx.df->doc.records.at(2), 0, name); // "leek"
        model.recordsChanged({2});
        QCOMPARE(moved.count(), moves);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(layouts + resets.count(), 0);
        QCOMPARE(handle.data(Qt::DisplayRole).toString(), name);
        QStringList expected{"Apple", "fig", name, "pear"};
        std::stable_sort(expected.begin(), expected.end());
        QCOMPARE(column0(proxy), expected);
    }
};
HX_TEST(TestGridModel)
#include "tst_gridmodel.moc"
