// The statistics figures, single values, diagram groups and the cache.
#include "statistics/CStats.h"

#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/common/PersonNumbers.h"
#include "tests/statistics/StatsFixture.h"

#include <QElapsedTimer>

#include <cmath>

using namespace statstest;
using DF = CDataFile;

namespace {

// A pane over the database, shown (updateStat does nothing while hidden)
// with one setting holding the given items.
struct Pane {
    // Nothing is computed here. Each test calls updateStat itself, so it can still change
    // selectedRows, the database or the settings first. The size and the show call come before
    // that because a hidden pane leaves results empty.
    Pane(CDataFile* db, CAppSettings* settings, QList<itemStats> items) : stats(db, settings) {
        stats.resize(800, 300);
        stats.show();
        statSetting setting;
        setting.name = QStringLiteral("Test");
        setting.items = items;
        // Assigned directly instead of through loadItemsDiagram, so no default items are added and
        // results.at(i) belongs to items.at(i). currentSetting has to be 0, the only valid index
        // into this list.
        stats.settings = {setting};
        stats.currentSetting = 0;
    }
    CStats stats;
};

// Kinds 8 to 10 get diagram 1 and the others 0, so kind 8 gives 1 and kind 11 gives 0. Fields
// without a parameter, such as sortIndex, outputFormat and script, keep the defaults of itemStats
// until a test sets them.
itemStats item(int kind, QString group = {}, QString value = {}, QString quantity = {}) {
    itemStats i;
    i.kind = kind;
    i.diagram = kind >= 8 && kind <= 10 ? 1 : 0;
    i.groupField = group;
    i.valueField = value;
    i.quantityField = quantity;
    return i;
}

// Writes each group as "name=value" in result order, so one comparison covers names, values and
// order together. QString::number gives six significant digits, enough for the counts used here.
// The total is not part of the text and needs its own check.
QStringList groups(const CStats::listValDiag& r) {
    QStringList out;
    for (const itemSet& g : r.values) {
        out << g.name + QLatin1Char('=') + QString::number(g.value);
    }
    return out;
}

} // namespace

// Every test builds its own database, while m_settings is shared by the whole class. A test that
// changes a setting therefore makes its own CAppSettings, as pieGroupsFollowTextScale does for
// uiScale.
class TestStatsModel : public QObject {
    Q_OBJECT
    CAppSettings m_settings;

private slots:
    void figures_data() {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<int>>("quantities");
        // Items, Quantity, In collection, Loaned, Wanted, Total Price
        QTest::addColumn<QList<double>>("expected");
        // Both statuses match, so Loaned counts 2 records, not their quantity of 7. Nothing is
        // left for In collection, but Quantity is still 3 + 4 = 7 and the price 3 * 10 + 4 * 10 =
        // 70.
        QTest::addRow("on loan in any case, with more text")
            << QStringList{"on loan to Bob", "ON LOAN"} << QList<int>{3, 4} << QList<double>{2, 7, 0, 2, 0, 70};
        // The sold record is still one of the 2 items, but its 5 pieces are left out of Quantity
        // and In collection, which both read 2. The price takes them in: 5 * 10 + 2 * 10 = 70.
        QTest::addRow("sold adds only to the price")
            << QStringList{"Sold", "In stock"} << QList<int>{5, 2} << QList<double>{2, 2, 2, 0, 0, 70};
        // Wanted counts only the first record; "Missed" adds to neither Wanted nor Quantity. An
        // empty status counts as owned, so its 6 pieces make up Quantity and In collection. The
        // price covers all three records: (1 + 1 + 6) * 10 = 80.
        QTest::addRow("wanted and missed")
            << QStringList{"Wanted", "Missed", ""} << QList<int>{1, 1, 6} << QList<double>{3, 6, 6, 0, 1, 80};
    }
    void figures() {
        QFETCH(QStringList, statuses);
        QFETCH(QList<int>, quantities);
        QFETCH(QList<double>, expected);
        auto db = makeDatabase({{DF::etFixedCategory, "stat", "Status"},
                                {DF::etInteger, "quantity", "Quantity"},
                                {DF::etNumber, "price", "Price"}});
        for (int i = 0; i < statuses.size(); ++i) {
            DF::slinedata* r = addRecord(db.get());
            setValue(db.get(), r, "stat", statuses.at(i));
            setValue(db.get(), r, "quantity", quantities.at(i));
            setValue(db.get(), r, "price", 10);
        }
        // The order must match the values in the expected column, because the loop at the end
        // compares results by index.
        const int kinds[] = {CStats::ItemsInDb, CStats::Quantity, CStats::InCollection,
                             CStats::Loaned,    CStats::Wanted,   CStats::TotalPrice};
        QList<itemStats> items;
        for (int kind : kinds) {
            items << item(kind);
        }
        Pane pane(db.get(), &m_settings, items);
        pane.stats.updateStat();
        // QCOMPARE leaves the test function when it fails, so the at(i) calls below cannot run
        // past the end of a shorter list.
        QCOMPARE(pane.stats.results.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(pane.stats.results.at(i).text, QString::number(expected.at(i), 'g', 6));
        }
    }

    // With no status field the two figures differ in what they add: Quantity sums 4 + 5 = 9, while
    // In collection counts the 2 records. With a status field, as in figures, In collection sums
    // quantities.
    void withoutStatusFieldCollectionCountsItems() {
        auto db = makeDatabase({{DF::etInteger, "quantity", "Quantity"}});
        for (int q : {4, 5}) {
            setValue(db.get(), addRecord(db.get()), "quantity", q);
        }
        Pane pane(db.get(), &m_settings, {item(CStats::Quantity), item(CStats::InCollection)});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, QStringLiteral("9"));
        QCOMPARE(pane.stats.results.at(1).text, QStringLiteral("2"));
    }

    // A pie over no records still has its "Other" group with value 0, and the listed category "a"
    // gets no group of its own because no record uses it. The figure and the sum read "0", not an
    // empty text.
    void emptyDatabase() {
        auto db = makeDatabase({{DF::etCategory, "cat", "Cat", {"a"}}, {DF::etNumber, "price", "Price"}});
        Pane pane(db.get(), &m_settings,
                  {item(CStats::ItemsInDb), item(CStats::PieChart, "cat"), item(CStats::Summation, {}, "price")});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, QStringLiteral("0"));
        QCOMPARE(pane.stats.results.at(0).value, 0.0);
        QCOMPARE(groups(pane.stats.results.at(1)), QStringList{"Other=0"});
        QCOMPARE(pane.stats.results.at(2).text, QStringLiteral("0"));
    }

    void diagrams_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("total");
        // Tag values are positions in the field's list. The first record has both tags and counts
        // in a and in b, the second only in b, the third in Uncategorized. The total is the sum of
        // the groups, 1 + 2 + 1 = 4, and so exceeds the 3 records.
        QTest::addRow("tags count a record in every group")
            << int(DF::etTags) << QVariantList{QVariantList{0, 1}, QVariantList{1}, QVariantList{}}
            << QStringList{"a=1", "b=2", "Uncategorized=1"} << 4.0;
        // Groups are compared with case, so "A" and "a" stay apart. The empty text goes to
        // Uncategorized, which comes last.
        QTest::addRow("category text in another case is its own group")
            << int(DF::etCategory) << QVariantList{"a", "A", "a", ""}
            << QStringList{"A=1", "a=2", "Uncategorized=1"} << 4.0;
        // Groups come in the order of the field's list, b before a. "zz" is not in that list, so
        // its record joins no group and the total is 3 for 4 records.
        QTest::addRow("fixed category keeps the list order")
            << int(DF::etFixedCategory) << QVariantList{"b", "b", "a", "zz"} << QStringList{"b=2", "a=1"} << 3.0;
    }
    void diagrams() {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, expected);
        QFETCH(double, total);
        auto db = makeDatabase({{DF::EntryTypes(type), "g", "Group", {"b", "a"}}});
        if (type == DF::etTags) {
            // Tags need the list in the order a, b, so that position 0 means a and position 1
            // means b in the data rows. The other types keep the list b, a, which differs from the
            // alphabet and makes the list order visible.
            db->doc.docHeader[0].values = QStringList{"a", "b"};
        }
        for (const QVariant& v : values) {
            setValue(db.get(), addRecord(db.get()), "g", v);
        }
        itemStats bars = item(CStats::BarChart, "g");
        bars.sortIndex = -1; // the order of computation
        Pane pane(db.get(), &m_settings, {bars});
        pane.stats.updateStat();
        QCOMPARE(groups(pane.stats.results.at(0)), expected);
        QCOMPARE(pane.stats.results.at(0).total, total);
    }

    // The number of groups is 15 divided by the text scale, rounded down: 15 / 1.5 = 10 and 15 / 2
    // = 7.5, which gives 7. It includes the "Other" group.
    void pieGroupsFollowTextScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("kept");
        QTest::addRow("normal") << 1.0 << 15;
        QTest::addRow("large") << 1.5 << 10;
        QTest::addRow("big") << 2.0 << 7;
    }
    void pieGroupsFollowTextScale() {
        QFETCH(double, scale);
        QFETCH(int, kept);
        QStringList names;
        for (int i = 0; i < 20; ++i) {
            names << QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        auto db = makeDatabase({{DF::etFixedCategory, "g", "Group", names}});
        for (int i = 0; i < 20; ++i) {
            // Value i gets i + 1 records, so the group sizes are 1 to 20 without ties and add up
            // to 210. This makes it certain which groups are kept.
            for (int k = 0; k <= i; ++k) {
                setValue(db.get(), addRecord(db.get()), "g", names.at(i));
            }
        }
        CAppSettings settings;
        settings.uiScale = scale;
        Pane pane(db.get(), &settings, {item(CStats::PieChart, "g")});
        pane.stats.updateStat();
        // A reference into the results of this update; do not use it after another updateStat
        // call.
        const CStats::listValDiag& r = pane.stats.results.at(0);
        QCOMPARE(r.values.size(), kept);
        QCOMPARE(r.values.first().name, QStringLiteral("Other"));
        // The largest groups stay, largest first; the rest add up in "Other".
        QCOMPARE(r.values.at(1).value, 20.0);
        double other = 0;
        // "Other" takes one of the kept places, so kept - 1 groups stay and 21 - kept are merged.
        // For kept = 15 the six smallest merge: 1 + 2 + 3 + 4 + 5 + 6 = 21. For kept = 10 it is 1
        // to 11, which is 66.
        for (int i = 0; i <= 20 - kept; ++i) {
            other += i + 1;
        }
        QCOMPARE(r.values.first().value, other);
        QCOMPARE(r.total, 210.0);
    }

    // Three groups are well below the limit, so nothing is merged, yet "Other" is still put in
    // front with value 0. Code that reads a pie can thus rely on the first entry being "Other".
    // The rest are ordered by size, not by the field's list x, y, z.
    void pieWithFewGroupsPutsEmptyOtherInFront() {
        auto db = makeDatabase({{DF::etFixedCategory, "g", "Group", {"x", "y", "z"}}});
        for (const char* v : {"y", "z", "z", "x", "z", "y"}) {
            setValue(db.get(), addRecord(db.get()), "g", QString::fromLatin1(v));
        }
        Pane pane(db.get(), &m_settings, {item(CStats::PieChart, "g")});
        pane.stats.updateStat();
        QCOMPARE(groups(pane.stats.results.at(0)), (QStringList{"Other=0", "z=3", "y=2", "x=1"}));
    }

    // Orders 0 and 1 sort by name, up and down, and 2 and 3 by value, up and down. The counts 3, 2
    // and 1 differ, so no expected order depends on how ties are resolved.
    void sortOrders_data() {
        QTest::addColumn<int>("sortIndex");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("A-Z") << 0 << QStringList{"a=1", "b=3", "c=2"};
        QTest::addRow("Z-A") << 1 << QStringList{"c=2", "b=3", "a=1"};
        QTest::addRow("123") << 2 << QStringList{"a=1", "c=2", "b=3"};
        QTest::addRow("321") << 3 << QStringList{"b=3", "c=2", "a=1"};
    }
    void sortOrders() {
        QFETCH(int, sortIndex);
        QFETCH(QStringList, expected);
        auto db = makeDatabase({{DF::etFixedCategory, "g", "Group", {"b", "c", "a"}}});
        for (const char* v : {"b", "b", "b", "c", "c", "a"}) {
            setValue(db.get(), addRecord(db.get()), "g", QString::fromLatin1(v));
        }
        itemStats line = item(CStats::LineChart, "g");
        line.sortIndex = sortIndex;
        Pane pane(db.get(), &m_settings, {line});
        pane.stats.updateStat();
        QCOMPARE(groups(pane.stats.results.at(0)), expected);
    }

    void quantityWeightsGroupsAndSums() {
        auto db = makeDatabase({{DF::etFixedCategory, "g", "Group", {"a", "b"}},
                                {DF::etNumber, "price", "Price"},
                                {DF::etTime, "time", "Time"}});
        // Each time packs hours, minutes and seconds into one byte each, so 0x000100 is one minute
        // and 0x010000 one hour. Using the packed number itself as the weight would give 256 in
        // place of 60.
        const QList<QVariantList> rows = {{"a", 2.5, 0x000100}, {"b", 4.0, 0x000002}, {"a", 1.0, 0x010000}};
        for (const QVariantList& v : rows) {
            DF::slinedata* r = addRecord(db.get());
            setValue(db.get(), r, "g", v.at(0));
            setValue(db.get(), r, "price", v.at(1));
            setValue(db.get(), r, "time", v.at(2));
        }
        Pane pane(db.get(), &m_settings,
                  {item(CStats::PieChart, "g", {}, "time"), item(CStats::Summation, {}, "price", "time"),
                   item(CStats::Average, {}, "price", "time")});
        pane.stats.updateStat();
        // Time counts in seconds: 60, 2 and 3600.
        QCOMPARE(groups(pane.stats.results.at(0)), (QStringList{"Other=0", "a=3660", "b=2"}));
        // The sum multiplies each price by its seconds: 150 + 8 + 3600 = 3758. The average divides
        // that by the summed weights, 60 + 2 + 3600 = 3662, and not by the 3 records, which gives
        // 1.03.
        QCOMPARE(pane.stats.results.at(1).text, QString::number(2.5 * 60 + 4.0 * 2 + 3600, 'g', 11));
        QCOMPARE(pane.stats.results.at(2).text, QString::number((150.0 + 8 + 3600) / 3662, 'f', 2));
    }

    // The text and the value part ways here: the text shows that there is no number, while the
    // value is 0, so code that calculates with it does not receive a NaN.
    void averageOverNoRowsIsNoNumber() {
        auto db = makeDatabase({{DF::etNumber, "price", "Price"}});
        Pane pane(db.get(), &m_settings, {item(CStats::Average, {}, "price")});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, QString::number(std::nan(""), 'g', 11));
        QCOMPARE(pane.stats.results.at(0).value, 0.0);
    }

    void formatValue_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("expected");
        // Format 3 takes the number as minutes: 90.5 is 1 hour and 30 minutes. Format 2 below
        // takes it as seconds: 3725.9 is 3600 + 120 + 5. Both drop the fraction instead of
        // rounding.
        QTest::addRow("hours and minutes") << 12 << 3 << 90.5 << "01:30";
        QTest::addRow("hours, minutes, seconds") << 12 << 2 << 3725.9 << "01:02:05";
        // Hours do not wrap at 24 and may have more than two digits: 360000 / 3600 = 100.
        QTest::addRow("many hours") << 11 << 2 << 360000.0 << "100:00:00";
        QTest::addRow("summation, eleven digits") << 11 << 0 << 1234567.891 << "1234567.891";
        QTest::addRow("average with a fraction") << 12 << 0 << 2.456 << "2.46";
        // A large number reads "1.23457e+06" in six digits: it has a point.
        QTest::addRow("average, large") << 12 << 0 << 1234567.0 << "1234567.00";
        // In six digits 42 has no point, so no decimals are added. Together with the large average
        // above, this shows that the point in the short text decides, not whether the number is
        // whole.
        QTest::addRow("average, small whole") << 13 << 0 << 42.0 << "42";
        QTest::addRow("unknown format") << 12 << 7 << 5.0 << "";
        // NaN has no hours or minutes to split off, so it has to be caught before the conversion
        // to whole seconds.
        QTest::addRow("time of no number") << 12 << 2 << std::nan("") << "00:00:00";
    }
    // formatValue needs neither a shown pane nor an updateStat call, so a bare CStats over an
    // empty database is enough.
    void formatValue() {
        QFETCH(int, kind);
        QFETCH(int, format);
        QFETCH(double, number);
        QFETCH(QString, expected);
        auto db = makeDatabase({});
        CStats stats(db.get(), &m_settings);
        QCOMPARE(stats.formatValue(kind, format, number), expected);
    }

    // Position 1 puts the symbol in front, 2 behind, and 0 leaves it out. A decimals value of 1
    // always prints two decimals, 12.50, while 0 prints up to six digits without trailing zeros,
    // 12.5.
    void currencyFormat_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::addRow("symbol before, two decimals") << 1 << 1 << "$12.50";
        QTest::addRow("symbol after, six digits") << 2 << 0 << "12.5$";
        QTest::addRow("no symbol") << 0 << 0 << "12.5";
    }
    void currencyFormat() {
        QFETCH(int, position);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        auto db = makeDatabase({{DF::etNumber, "price", "Price", {}, 1}});
        db->doc.curSettings.curPosition = position;
        db->doc.curSettings.numFormat = decimals;
        db->doc.curSettings.curSymbol = QStringLiteral("$");
        setValue(db.get(), addRecord(db.get()), "price", 12.5);
        itemStats sum = item(CStats::Summation, {}, "price");
        // The sum takes the currency form from its own output format. The Total Price item leaves
        // that at its default and gets the same text through the flag of the price field.
        sum.outputFormat = 1;
        Pane pane(db.get(), &m_settings, {sum, item(CStats::TotalPrice)});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, expected);
        // The Total Price figure follows the field's currency flag.
        QCOMPARE(pane.stats.results.at(1).text, expected);
    }

    // The figures of one record's price show it in full: Total Price plain
    // and in the currency form, the sum and the average of the field.
    void figuresInFull_data() { hxtest::addPersonNumberRows(); }
    // The value and shown columns are filled by the shared rows in PersonNumbers.h. With a single
    // record of no quantity field, total, sum and average all come from the same number.
    void figuresInFull() {
        QFETCH(double, value);
        QFETCH(QString, shown);
        auto db = makeDatabase({{DF::etNumber, "price", "Price"}});
        setValue(db.get(), addRecord(db.get()), "price", value);
        itemStats sum = item(CStats::Summation, {}, "price");
        itemStats average = item(CStats::Average, {}, "price");
        Pane pane(db.get(), &m_settings, {item(CStats::TotalPrice), sum, average});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, shown);
        QCOMPARE(pane.stats.results.at(1).text, shown);
        QVERIFY2(!pane.stats.results.at(2).text.contains(QLatin1Char('e')), qPrintable(pane.stats.results.at(2).text));
        // The average is rounded to two decimals, so it is compared as a number with the rounded
        // value and not with the full text in shown.
        QCOMPARE(pane.stats.results.at(2).text.toDouble(), std::round(value * 100) / 100);

        // The flag and the symbol change between two updates with no clearCache call, so the
        // second update must not repeat the text of the first.
        db->doc.docHeader[0].flags = 1;
        db->doc.curSettings.curPosition = 2;
        db->doc.curSettings.curSymbol = QStringLiteral(" EUR");
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, shown + QStringLiteral(" EUR"));
    }

    // The length is the natural logarithm times 6.5144, held between 0 and 150. Each factor of ten
    // adds about 15: ten gives 15 and a million 90. 1e12 would give 180 and is cut to 150. Numbers
    // below one have a negative logarithm and give 0, as does NaN.
    void barLength_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<double>("bar");
        QTest::addRow("zero") << 0.0 << 0.0;
        QTest::addRow("negative") << -5.0 << 0.0;
        QTest::addRow("below one") << 0.5 << 0.0;
        QTest::addRow("ten") << 10.0 << std::log(10.0) * 6.5144;
        QTest::addRow("a million") << 1e6 << std::log(1e6) * 6.5144;
        QTest::addRow("past the limit") << 1e12 << 150.0;
        QTest::addRow("no number") << std::nan("") << 0.0;
        QTest::addRow("infinite") << HUGE_VAL << 150.0;
    }
    void barLength() {
        QFETCH(double, number);
        QFETCH(double, bar);
        auto db = makeDatabase({});
        CStats stats(db.get(), &m_settings);
        QCOMPARE(stats.barLength(number), bar);
    }

    // Both diagrams group by the same field, so the records are counted once. The pie puts "Other"
    // in front of its own result only: the bar chart, computed after it, still reads just "a=1".
    void diagramsOfOneGroupingShareACacheEntry() {
        auto db = makeDatabase({{DF::etFixedCategory, "g", "Group", {"a"}}});
        setValue(db.get(), addRecord(db.get()), "g", "a");
        Pane pane(db.get(), &m_settings, {item(CStats::PieChart, "g"), item(CStats::BarChart, "g")});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.cache.size(), 1);
        QCOMPARE(groups(pane.stats.results.at(1)), QStringList{"a=1"});
    }

    // The replacement is the first field in header order that can form groups: title is a plain
    // string and is passed over, and tags comes before cat. The new id is written into the setting
    // itself, so a later save would store it.
    void missingGroupingFieldTakesTheFirstCategory() {
        auto db = makeDatabase({{DF::etString, "title", "Title"}, {DF::etTags, "tags", "Tags", {"t"}},
                                {DF::etCategory, "cat", "Cat"}});
        Pane pane(db.get(), &m_settings, {item(CStats::PieChart, "gone")});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.settings.at(0).items.at(0).groupField, QStringLiteral("tags"));
    }

    void clearCacheKeepsSlowResultsOfLargeDatabases_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("kept");
        QTest::addRow("small database") << 10 << false << 0;
        QTest::addRow("5,000 records") << 5000 << false << 3;
        QTest::addRow("all of them") << 5000 << true << 0;
    }
    void clearCacheKeepsSlowResultsOfLargeDatabases() {
        QFETCH(int, records);
        QFETCH(bool, all);
        QFETCH(int, kept);
        auto db = makeDatabase({{DF::etFixedCategory, "g", "Group", {"a"}}, {DF::etNumber, "price", "Price"}});
        // The records stay without values, since only their number decides what clearCache keeps.
        for (int i = 0; i < records; ++i) {
            addRecord(db.get());
        }
        itemStats script = item(CStats::Script);
        script.script = QStringLiteral("DB.outRes(1)");
        itemStats formula = item(CStats::Formula);
        formula.script = QStringLiteral("1");
        Pane pane(db.get(), &m_settings,
                  {item(CStats::PieChart, "g"), item(CStats::Summation, {}, "price"),
                   item(CStats::Average, {}, "price"), script, formula});
        pane.stats.updateStat();
        // The five items differ in kind or field, so each has its own entry. Checking this first
        // ensures that a later size of 0 comes from clearCache and not from a cache that was never
        // filled.
        QCOMPARE(pane.stats.cache.size(), 5);
        pane.stats.clearCache(all);
        QCOMPARE(pane.stats.cache.size(), kept);
    }

    // The formula runs for each record and the results are added: 1.5 * 2 + 2.5 * 2 = 8. A script
    // that does not call outRes shows the value of its last expression, and a text that is no
    // number leaves value at 0.
    void formulaAndScriptValues() {
        auto db = makeDatabase({{DF::etNumber, "price", "Price"}});
        for (double v : {1.5, 2.5}) {
            setValue(db.get(), addRecord(db.get()), "price", v);
        }
        itemStats formula = item(CStats::Formula);
        formula.script = QStringLiteral("f_price * 2");
        itemStats script = item(CStats::Script);
        script.script = QStringLiteral("DB.outRes(f_price + db_total)");
        itemStats text = item(CStats::Script);
        text.script = QStringLiteral("'hello'");
        Pane pane(db.get(), &m_settings, {formula, script, text});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, QStringLiteral("8"));
        QCOMPARE(pane.stats.results.at(1).text, QStringLiteral("6"));
        QCOMPARE(pane.stats.results.at(2).text, QStringLiteral("hello"));
        QCOMPARE(pane.stats.results.at(2).value, 0.0);
    }

    // A formula sum whose script takes long for every row runs under one
    // formula budget, so the pane answers within it.
    void slowFormulaSumStaysWithinOneBudget() {
        auto db = makeDatabase({{DF::etNumber, "price", "Price"}});
        for (int i = 0; i < 100; ++i) {
            setValue(db.get(), addRecord(db.get()), "price", i);
        }
        itemStats formula = item(CStats::Formula);
        // The loop keeps every row busy for 200 ms before it yields the price, so the time spent
        // depends on the clock and not on the speed of the machine.
        formula.script = QStringLiteral("var t = Date.now(); while (Date.now() - t < 200) {} f_price");
        Pane pane(db.get(), &m_settings, {formula});
        QElapsedTimer timer;
        timer.start();
        pane.stats.updateStat();
        // Without the budget the 100 rows take 20 s.
        const qint64 bound = 4 * DF::loadFormulaBudgetMs;
        QVERIFY2(timer.elapsed() < bound, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        // The item still gets its entry in results when the budget runs out. Its value is left
        // unchecked, because it depends on how many rows were done in time.
        QCOMPARE(pane.stats.results.size(), 1);
    }

    void selectedRowsRestrictOneUpdate() {
        auto db = makeDatabase({{DF::etNumber, "price", "Price"}});
        for (double v : {1, 10, 100}) {
            setValue(db.get(), addRecord(db.get()), "price", v);
        }
        Pane pane(db.get(), &m_settings, {item(CStats::ItemsInDb), item(CStats::TotalPrice)});
        // Positions 0 and 2 are the prices 1 and 100, giving 2 items and 101. Position 7 is past
        // the last record and is ignored. The update empties the list afterwards, so the next one
        // covers all rows and reads 111; the restricted figures must not be reused for it.
        pane.stats.selectedRows = {0, 2, 7};
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(0).text, QStringLiteral("2"));
        QCOMPARE(pane.stats.results.at(1).text, QStringLiteral("101"));
        QVERIFY(pane.stats.selectedRows.isEmpty());
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.at(1).text, QStringLiteral("111"));
    }

    // Built without Pane, which would show the widget. The update stops early, leaving updating
    // set and results empty.
    void hiddenPaneStaysUpdating() {
        auto db = makeDatabase({});
        CStats stats(db.get(), &m_settings);
        stats.loadItemsDiagram();
        stats.updateStat();
        QVERIFY(stats.updating);
        QVERIFY(stats.results.isEmpty());
    }

    // Unknown kinds still take their place in results, so the positions of results and items stay
    // in step. The entry has no text, and nothing goes into the cache.
    void unknownKindComputesNothing() {
        auto db = makeDatabase({{DF::etNumber, "price", "Price"}});
        Pane pane(db.get(), &m_settings, {item(42), item(-1)});
        pane.stats.updateStat();
        QCOMPARE(pane.stats.results.size(), 2);
        QVERIFY(pane.stats.results.at(0).text.isEmpty());
        QVERIFY(pane.stats.cache.isEmpty());
    }
};

HX_TEST(TestStatsModel)
#include "tst_statsmodel.moc"
