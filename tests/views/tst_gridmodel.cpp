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
};
HX_TEST(TestGridModel)
#include "tst_gridmodel.moc"
