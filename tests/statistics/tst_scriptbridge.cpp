// The script bridge "DB": field totals, the calls scripts make and the time
// limit.
#include "statistics/CInterfaceScriptDB.h"

#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/statistics/StatsFixture.h"

#include <QElapsedTimer>

using namespace statstest;
using DF = CDataFile;

namespace {

// Three records over nine fields. The tags field gets no values, so the rows hold eight entries
// each, in the order of the ids array and not of the header.
std::unique_ptr<CDataFile> sampleDatabase() {
    auto db = makeDatabase({{DF::etInteger, "n", "N"},
                            {DF::etNumber, "price", "Price"},
                            {DF::etCategory, "cat", "Cat"},
                            {DF::etTags, "tags", "Tags", {"x"}},
                            {DF::etDate, "date", "Date"},
                            {DF::etString, "title", "Title"},
                            {DF::etRating, "stars", "Stars"},
                            {DF::etTime, "time", "Time"},
                            {DF::etFixedCategory, "grade", "Grade", {"Fine"}}});
    // The dates are packed: 2000 * 65536 + 1 * 256 + 1 = 131072257 is 1 January 2000, and
    // 131072258 the day after. The time 0x010203 is 1:02:03.
    const QList<QVariantList> rows = {
        {5, 1234567.0, "A", 131072257, "", 4, 0x010203, "Fine"},
        {-3, 0.25, "", 131072258, "", 1, 0, ""},
        {0, 0.0, "B", 131072257, "", 0, 0, "Fine"},
    };
    for (const QVariantList& v : rows) {
        DF::slinedata* r = addRecord(db.get());
        const char* ids[] = {"n", "price", "cat", "date", "title", "stars", "time", "grade"};
        for (int i = 0; i < 8; ++i) {
            setValue(db.get(), r, QString::fromLatin1(ids[i]), v.at(i));
        }
    }
    return db;
}

} // namespace

// Each test that runs scripts builds its own database and bridge, so variables and output from one
// test can't reach another.
class TestScriptBridge : public QObject {
    Q_OBJECT

private slots:
    void totals_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // 5 - 3 + 0 = 2; a sum that lost the sign would give 8.
        QTest::addRow("integers keep their sign") << "f_n" << "2";
        QTest::addRow("numbers add whole") << "f_price" << "1234567.25";
        QTest::addRow("category texts join") << "f_cat" << "AB";
        QTest::addRow("tags stand for their field") << "f_tags" << "tags";
        // 131072257 + 131072258 + 131072257 = 393216772. The sum is a plain number and no longer a
        // date.
        QTest::addRow("dates add their packed values") << "f_date" << "393216772";
        QTest::addRow("empty strings give 0") << "f_title" << "0";
        QTest::addRow("ratings add") << "f_stars" << "5";
        QTest::addRow("time stands for its field") << "f_time" << "time";
        QTest::addRow("record count") << "db_total" << "3";
        // Records are counted from 0, so index 1 is the second record with its price of 0.25.
        QTest::addRow("number of a field by index") << "DB.getItemNumber('price', 1)" << "0.25";
        // f_time holds the id "time", as the row for the time field shows, so it can be passed
        // where an id is expected. The result is 1 * 3600 + 2 * 60 + 3 = 3723.
        QTest::addRow("time in seconds") << "DB.getItemNumber(f_time, 0)" << "3723";
        QTest::addRow("index before the first record") << "DB.getItemNumber('n', -1)" << "0";
        QTest::addRow("index past the last record") << "DB.getItemNumber('n', 3)" << "0";
        QTest::addRow("an unknown id reads the first field") << "DB.getItemNumber('nope', 0)" << "5";
        QTest::addRow("text of a fixed category") << "DB.getItemString(f_grade, 2)" << "Fine";
        // The brackets keep the result from being empty, which the test would take for a number.
        QTest::addRow("no text of a number field") << "'[' + DB.getItemString('price', 0) + ']'" << "[]";
        QTest::addRow("DB holds only its three calls") << "typeof DB.deleteLater + typeof DB.objectName" << "undefinedundefined";
        QTest::addRow("DB's calls cannot hand the bridge out")
            << "Object.keys(DB).sort().join(',')" << "getItemNumber,getItemString,outRes";
    }
    void totals() {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        auto db = sampleDatabase();
        CInterfaceScriptDB bridge(db.get());
        bool error = false;
        QString text;
        // String() turns the value of the expression into text. If runScript hands back no text,
        // the same expression runs again inside DB.outRes and is compared as a number, so each row
        // has to be a single expression that can run twice.
        bridge.runScript(QStringLiteral("String(") + script + QStringLiteral(")"), error, &text);
        QVERIFY2(!error, qPrintable(text));
        // Numeric results leave the text empty; ask for them by outRes.
        if (text.isEmpty()) {
            const double out = bridge.runScript(QStringLiteral("DB.outRes(") + script + QStringLiteral(")"), error, &text);
            // Twelve digits are needed here: with the default of six, 1234567.25 would come out as
            // 1.23457e+06.
            QCOMPARE(QString::number(out, 'g', 12), expected);
        } else {
            QCOMPARE(text, expected);
        }
    }

    // The packed values are 131072257 and 131072258, which add up to 262144515.
    void datesOfTwoRecords() {
        auto db = makeDatabase({{DF::etDate, "d", "D"}});
        setValue(db.get(), addRecord(db.get()), "d", 2000 * 65536 + 1 * 256 + 1);
        setValue(db.get(), addRecord(db.get()), "d", 2000 * 65536 + 1 * 256 + 2);
        CInterfaceScriptDB bridge(db.get());
        bool error = false;
        QCOMPARE(bridge.runScript(QStringLiteral("DB.outRes(f_d)"), error, nullptr), 262144515.0);
    }

    // In a script + joins as soon as one side is text. The sum is 1 only if both fields are the
    // number 0; if f_t held its id "t", the result would be the text "0t01".
    void noRecordsGiveZero() {
        auto db = makeDatabase({{DF::etString, "s", "S"}, {DF::etTags, "t", "T"}});
        CInterfaceScriptDB bridge(db.get());
        bool error = false;
        QCOMPARE(bridge.runScript(QStringLiteral("DB.outRes(f_s + f_t + db_total + 1)"), error, nullptr), 1.0);
    }

    // The output comes from DB.outRes and the text from the script's last value or its error, so
    // the two are checked apart from each other.
    void results_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("output");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::addRow("a text result") << "DB.outRes(3); 'done'" << 3.0 << false << "done";
        QTest::addRow("a numeric result") << "DB.outRes(2); 7" << 2.0 << false << "";
        QTest::addRow("undefined") << "var x = 1;" << 0.0 << false << "";
        // A script that can't be parsed doesn't run at all, so the output stays 0. In the next row
        // outRes has already run when the error comes, and its 4 is kept.
        QTest::addRow("a syntax error") << "DB.outRes(1" << 0.0 << true << "SyntaxError: Expected token `)'";
        QTest::addRow("an error after outRes") << "DB.outRes(4); nothing()" << 4.0 << true
                                               << "ReferenceError: nothing is not defined";
        // Throwing a plain string is a way to hand back a text: it arrives like a result, and the
        // error flag stays false.
        QTest::addRow("a thrown text is no error") << "throw 'stop'" << 0.0 << false << "stop";
    }
    void results() {
        QFETCH(QString, script);
        QFETCH(double, output);
        QFETCH(bool, error);
        QFETCH(QString, text);
        auto db = makeDatabase({});
        CInterfaceScriptDB bridge(db.get());
        // The flag starts as the opposite of the expected value, so the test passes only if
        // runScript sets it in both cases.
        bool failed = !error;
        QString got;
        QCOMPARE(bridge.runScript(script, failed, &got), output);
        QCOMPARE(failed, error);
        QCOMPARE(got, text);
    }

    // A variable set in one run can be read in a later one, so scripts on the same bridge can
    // affect each other; only the output starts afresh.
    void runsShareTheEngineButNotTheOutput() {
        auto db = makeDatabase({});
        CInterfaceScriptDB bridge(db.get());
        bool error = false;
        QCOMPARE(bridge.runScript(QStringLiteral("var kept = 6; DB.outRes(7)"), error, nullptr), 7.0);
        // The output starts from 0 in every run; variables stay.
        QCOMPARE(bridge.runScript(QStringLiteral("var y = 1;"), error, nullptr), 0.0);
        QCOMPARE(bridge.runScript(QStringLiteral("DB.outRes(kept)"), error, nullptr), 6.0);
    }

    void runawayScriptEndsAndIsNotRunAgain() {
        auto db = makeDatabase({});
        CInterfaceScriptDB bridge(db.get());
        // Short enough to keep the test quick, and it has to stay above the 150 ms allowed for the
        // second run.
        bridge.setTimeLimit(200);
        bool error = false;
        QString text;
        QElapsedTimer clock;
        clock.start();
        bridge.runScript(QStringLiteral("while(true){}"), error, &text);
        QVERIFY(error);
        QVERIFY(!text.isEmpty());
        clock.restart();
        QString again;
        bridge.runScript(QStringLiteral("while(true){}"), error, &again);
        QVERIFY(error);
        QCOMPARE(again, text);
        // A real second run would last until the limit of 200 ms. Returning in under 150 ms with
        // the same text shows that the bridge remembered the script and answered without running
        // it.
        QVERIFY(clock.elapsed() < 150);
        // Other scripts still run on the same bridge.
        QCOMPARE(bridge.runScript(QStringLiteral("DB.outRes(1)"), error, nullptr), 1.0);
        QVERIFY(!error);
    }

    // The setting is kept as text in valueMap and read as a number. Without an entry, or without
    // settings at all, the limit is 5000.
    void timeLimitSetting() {
        CAppSettings settings;
        QCOMPARE(CInterfaceScriptDB::timeLimitSetting(&settings), 5000);
        settings.valueMap.insert(QStringLiteral("scriptTimeLimit"), QStringLiteral("750"));
        QCOMPARE(CInterfaceScriptDB::timeLimitSetting(&settings), 750);
        QCOMPARE(CInterfaceScriptDB::timeLimitSetting(nullptr), 5000);
    }
};

HX_TEST(TestScriptBridge)
#include "tst_scriptbridge.moc"
