// The statistics settings stored in the database's statistics list.
#include "statistics/CStats.h"

#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/statistics/StatsFixture.h"

using namespace statstest;
using DF = CDataFile;

namespace {

// One line per setting: its name and every value of every item.
QStringList printSettings(const CStats& stats) {
    // The current index comes first, as in the stored list, so a wrong index fails the same
    // comparison as a wrong setting.
    QStringList out{QString::number(stats.currentSetting)};
    for (const statSetting& s : stats.settings) {
        QStringList items;
        for (const itemStats& i : s.items) {
            // The twelve values stand in the order of the stored line, which lets a printed item
            // be read against its source text. A field added to the stored form has to be added
            // here too, or its loss goes unnoticed.
            items << QStringList{i.name,
                                 QString::number(i.kind),
                                 QString::number(i.diagram),
                                 QString::number(i.colorIndex),
                                 i.groupField,
                                 QString::number(i.width),
                                 i.valueField,
                                 i.quantityField,
                                 QString::number(i.outputFormat),
                                 i.script,
                                 QString::number(i.styleIndex),
                                 QString::number(i.sortIndex)}
                         .join(QLatin1Char('/'));
        }
        out << s.name + QLatin1Char(':') + items.join(QLatin1Char(';'));
    }
    return out;
}

} // namespace

class TestStatsStorage : public QObject {
    Q_OBJECT
    CAppSettings m_settings;

private slots:
    void linesRoundTrip() {
        auto db = makeDatabase({{DF::etCategory, "cat", "Cat"}});
        // Version "1" marks the field values as ids. With an empty version they would be read as
        // positions and converted, as in oldFilesStoredFieldPositions.
        db->doc.statVersion = QStringLiteral("1");
        // The first line is the current setting. In the others [NAM] ends the setting's name, [|]
        // parts items and [,] parts the values of an item. A line break inside a script is plain
        // text and does not end the line.
        const QStringList lines = {
            QStringLiteral("1"),
            QStringLiteral("Default[NAM]Items in DB[,]0[,]0[,]0[,][,]15[,][,][,]0[,][,]0[,]0"),
            QStringLiteral("Charts[NAM]Pie[,]8[,]1[,]3[,]cat[,]30[,]price[,]qty[,]0[,][,]2[,]1[|]"
                           "Script[,]14[,]0[,]4[,]cat[,]20[,][,][,]2[,]DB.outRes(1);\nx = 2;[,]1[,]3"),
        };
        db->doc.statDiagrams = lines;
        CStats stats(db.get(), &m_settings);
        stats.loadItemsDiagram();
        QCOMPARE(printSettings(stats),
                 (QStringList{"1", "Default:Items in DB/0/0/0//15///0//0/0",
                              "Charts:Pie/8/1/3/cat/30/price/qty/0//2/1;Script/14/0/4/cat/20///2/DB.outRes(1);\nx = 2;/1/3"}));
        // Emptied so that the comparison sees only what saving writes from the settings in memory.
        // The version stays "1" because no text here contains a bracket or a percent sign.
        db->doc.statDiagrams.clear();
        stats.saveItemsDiagram();
        QCOMPARE(db->doc.statDiagrams, lines);
        QCOMPARE(db->doc.statVersion, QStringLiteral("1"));
    }

    void damagedLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("a line ending after the name marker")
            << QStringList{"0", "Empty[NAM]"} << QStringList{"0", "Empty:"};
        QTest::addRow("a line without the marker is skipped")
            << QStringList{"0", "no marker", "B[NAM]"} << QStringList{"0", "B:"};
        // Item B has two values in place of twelve. Reading stops there, so A is kept, but C is
        // dropped as well although it is complete.
        QTest::addRow("an item without twelve values ends its line")
            << QStringList{"0", "S[NAM]A[,]1[,]0[,]0[,][,]1[,][,][,]0[,][,]0[,]0[|]B[,]2[|]C[,]3[,]0[,]0[,][,]1[,][,][,]0[,][,]0[,]0"}
            << QStringList{"0", "S:A/1/0/0//1///0//0/0"};
        // Only the value that fails to parse becomes 0; the rest of the item is kept. The same
        // holds for the "x" in the line of the current setting.
        QTest::addRow("numbers that do not parse read 0")
            << QStringList{"x", "S[NAM]A[,]one[,]0[,]0[,][,]1[,][,][,]0[,][,]0[,]0"}
            << QStringList{"0", "S:A/0/0/0//1///0//0/0"};
        // Two settings allow the indices 0 and 1. The 5 falls back to 0 instead of the nearest
        // valid index, so that settings.at(currentSetting) stays in range.
        QTest::addRow("a current setting outside the list reads 0")
            << QStringList{"5", "A[NAM]", "B[NAM]"} << QStringList{"0", "A:", "B:"};
        QTest::addRow("a negative current setting reads 0")
            << QStringList{"-1", "A[NAM]", "B[NAM]"} << QStringList{"0", "A:", "B:"};
    }
    void damagedLines() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        auto db = makeDatabase({});
        db->doc.statVersion = QStringLiteral("1");
        db->doc.statDiagrams = lines;
        CStats stats(db.get(), &m_settings);
        stats.loadItemsDiagram();
        QCOMPARE(printSettings(stats), expected);
    }

    // Loading from an empty list also writes to the database: one line for the current index and
    // one for the new setting, together with the version.
    void noSettingsMakesAndStoresDefault() {
        auto db = makeDatabase({});
        CStats stats(db.get(), &m_settings);
        stats.loadItemsDiagram();
        QCOMPARE(stats.settings.size(), 1);
        QCOMPARE(stats.settings.at(0).name, QStringLiteral("Default"));
        QCOMPARE(stats.settings.at(0).items.size(), 8);
        QCOMPARE(stats.settings.at(0).items.at(7).name, QStringLiteral("Sum. Valuation"));
        QCOMPARE(stats.settings.at(0).items.at(7).kind, 7);
        QCOMPARE(stats.settings.at(0).items.at(7).width, 15);
        QCOMPARE(db->doc.statDiagrams.size(), 2);
        QCOMPARE(db->doc.statDiagrams.at(0), QStringLiteral("0"));
        QCOMPARE(db->doc.statVersion, QStringLiteral("1"));
    }

    void oldFilesStoredFieldPositions() {
        auto db = makeDatabase({{DF::etString, "title", "Title"}, {DF::etNumber, "price", "Price"},
                                {DF::etInteger, "qty", "Qty"}, {DF::etCategory, "cat", "Cat"}});
        db->doc.statVersion = QString();
        // The positions count from 0 over the four fields: 3 is cat and 1 is price. 9 is outside
        // the header and becomes an empty id, so the item then has no quantity field.
        db->doc.statDiagrams = QStringList{"0", "S[NAM]P[,]8[,]1[,]0[,]3[,]30[,]1[,]9[,]0[,][,]0[,]0"};
        CStats stats(db.get(), &m_settings);
        stats.loadItemsDiagram();
        const itemStats& item = stats.settings.at(0).items.at(0);
        QCOMPARE(item.groupField, QStringLiteral("cat"));
        QCOMPARE(item.valueField, QStringLiteral("price"));
        QCOMPARE(item.quantityField, QString());
        // Converted settings are written back at once.
        QCOMPARE(db->doc.statVersion, QStringLiteral("1"));
        QCOMPARE(db->doc.statDiagrams.at(1), QStringLiteral("S[NAM]P[,]8[,]1[,]0[,]cat[,]30[,]price[,][,]0[,][,]0[,]0"));
    }

    void separatorsSurviveSaveAndReload_data() {
        QTest::addColumn<QString>("settingName");
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("script");
        QTest::addRow("name marker in a setting name") << "A[NAM]B" << "x" << "";
        QTest::addRow("item separator in an item name") << "S" << "a[|]b" << "";
        QTest::addRow("value separator in a script") << "S" << "x" << "var a = [1,2]; a[0][,]1";
        // Text that already looks like an escape must come back unchanged: "100%5B" may not turn
        // into "100[". The percent sign therefore has to be escaped along with the brackets.
        QTest::addRow("escapes of their own") << "100%5B" << "%25[" << "x[|][,][NAM]%";
    }
    void separatorsSurviveSaveAndReload() {
        QFETCH(QString, settingName);
        QFETCH(QString, itemName);
        QFETCH(QString, script);
        auto db = makeDatabase({});
        CStats stats(db.get(), &m_settings);
        statSetting s;
        s.name = settingName;
        itemStats item;
        item.name = itemName;
        item.kind = 14;
        item.script = script;
        // The brackets in the field id apply to every row, so ids are covered as well as names and
        // scripts.
        item.groupField = QStringLiteral("g[x]");
        // Two equal items in two equal settings: a separator that slipped through unescaped would
        // shift or split the neighbours and show up in the comparison.
        s.items = {item, item};
        stats.settings = {s, s};
        stats.currentSetting = 1;
        const QStringList before = printSettings(stats);
        stats.saveItemsDiagram();
        // Escaped text is stored under version "2", which tells loading to undo the escapes. Lines
        // of version "1" are read as they stand.
        QCOMPARE(db->doc.statVersion, QStringLiteral("2"));
        // Cleared so that the settings compared below can only come from the stored lines.
        stats.settings.clear();
        stats.loadItemsDiagram();
        QCOMPARE(printSettings(stats), before);
    }

    // Loading first creates the Default setting at index 0, so the new one lands at index 1. It
    // becomes the current setting at once and starts without items.
    void addNewSetting() {
        auto db = makeDatabase({});
        CStats stats(db.get(), &m_settings);
        stats.loadItemsDiagram();
        stats.addNewSetting(QStringLiteral("New"), 1);
        QCOMPARE(stats.currentSetting, 1);
        QCOMPARE(stats.settings.size(), 2);
        QVERIFY(stats.settings.at(1).items.isEmpty());
    }
};

HX_TEST(TestStatsStorage)
#include "tst_statsstorage.moc"
