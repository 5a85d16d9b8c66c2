// Filter conditions, their links and groups, the category and tag filter and
// the active filter.
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"

#include <thread>
#include <vector>

using Element = CDataFile::sFormulaElement;
using Filter = CDataFile::sFilter;
// QTest::addColumn and QFETCH pass column values through QVariant, so the filter type has to be
// registered. The macro specializes a Qt template and must therefore stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(CDataFile::sFilter)

namespace {

// These values serve as field indexes in conditions, in docHeader and in fx.id(), so their order
// must match the addField calls in buildFixture.
enum Field { fNum, fInt, fName, fTags, fCat, fDate, fTime, fCode, fRating, fCount };

// The operator comes in as an int so that rows can pass codes such as 0 and 11. Both value members
// get the same text; foldedComparison sets them apart afterwards.
Element cond(int flop, int op, int field, const QString& value, bool caseSensitive = false) {
    Element e;
    e.flop = flop;
    e.op = CDataFile::FILTERS_OP(op);
    e.fieldIndex = field;
    e.value = value;
    e.valueNoModified = value;
    e.caseSensitive = caseSensitive;
    return e;
}

Element group(int flop, const QVector<Element>& items) {
    Element e;
    e.flop = flop;
    e.group = items;
    return e;
}

Filter filter(const QVector<Element>& elements) {
    Filter f;
    f.elements = elements;
    return f;
}

// Condition outcomes used below on record 0: T is true, F is false.
const Element T = cond(0, CDataFile::foContains, fName, QStringLiteral("Cr"));
// T holds because the name "Crème Brûlée" contains "Cr", and F fails because the integer is 10,
// not 9. Changing those two values in initTestCase would upset the link rows.
const Element F = cond(0, CDataFile::foEqual, fInt, QStringLiteral("9"));

// Takes the element by value, so the shared T and F stay unchanged. The rows below use 1 for OR, 2
// for OR NOT, 3 for AND, 4 for AND NOT, and 6 to invert the first condition.
Element linked(Element e, int flop) {
    e.flop = flop;
    return e;
}

} // namespace

// One document, filled in initTestCase, is shared by the slots except the thread test, which
// builds its own. A slot that changes filter settings on the shared document has to put them back,
// since the next slot or data row starts from what it finds there.
class TestFilters : public QObject {
    Q_OBJECT

    BehaviourFixture fx;

    void buildFixture(BehaviourFixture& f) {
        f.addField(CDataFile::etNumber, QStringLiteral("num"));
        f.addField(CDataFile::etInteger, QStringLiteral("int"));
        f.addField(CDataFile::etString, QStringLiteral("name"));
        // Records store tags as indexes into this list: 0 is Red, 1 is Blue and 2 is Green.
        f.addField(CDataFile::etTags, QStringLiteral("tags"), {"Red", "Blue", "Green"});
        f.addField(CDataFile::etCategory, QStringLiteral("cat"));
        f.addField(CDataFile::etDate, QStringLiteral("date"));
        f.addField(CDataFile::etTime, QStringLiteral("time"));
        f.addField(CDataFile::etString, QStringLiteral("code"));
        f.addField(CDataFile::etRating, QStringLiteral("rating"));
        f.open();
    }

private slots:
    void initTestCase() {
        buildFixture(fx);
        // Record 0 holds values everywhere; record 1 keeps the defaults.
        CDataFile::slinedata* r = fx.addRecord();
        r->setDoubleValue(fNum, 1.5, fx.id(fNum));
        r->setIntValue(fInt, 10, CDataFile::etInteger, fx.id(fInt));
        fx.setText(r, fName, QStringLiteral("Crème Brûlée"));
        // Indexes 2 and 0 stand for Green and Red, in that order, which is why the whole text is
        // expected to be "Green; Red; ".
        r->setListIntValue(fTags, {2, 0}, fx.id(fTags));
        fx.setText(r, fCat, QStringLiteral("Coins"));
        // Dates are packed as year * 65536 + month * 256 + day, so this is 4 March 2021. The time
        // below uses the same scheme with hour and minute: 14:30.
        r->setDateIntValue(fDate, 2021 * 65536 + 3 * 256 + 4, fx.id(fDate));
        r->setTimeIntValue(fTime, 14 * 65536 + 30 * 256, fx.id(fTime));
        // The same digits as the integer field, but stored as text, so the rows can contrast
        // numeric and textual order.
        fx.setText(r, fCode, QStringLiteral("10"));
        r->setRatingIntValue(fRating, 4, fx.id(fRating));
        CDataFile::slinedata* empty = fx.addRecord();
        empty->setRatingIntValue(fRating, 0, fx.id(fRating));
        // Record 2 has a category but no tags, which makes it the third entry in the expected
        // lists of categoryFilter.
        fx.setText(fx.addRecord(), fCat, QStringLiteral("Stamps"));
    }

    void conditions_data() {
        QTest::addColumn<CDataFile::sFilter>("f");
        QTest::addColumn<int>("record");
        QTest::addColumn<bool>("expected");
        using F_ = CDataFile;
        // Combination of links
        QTest::addRow("A OR B AND C: AND binds tighter") << filter({T, linked(F, 1), linked(F, 3)}) << 0 << true;
        // Both rows hold T OR F AND F. With AND binding tighter it is T OR (F AND F), which is
        // true; read left to right inside a group it is (T OR F) AND F, which is false.
        QTest::addRow("same links in a group: left to right")
            << filter({group(0, {T, linked(F, 1), linked(F, 3)})}) << 0 << false;
        QTest::addRow("link 6 first inverts") << filter({linked(T, 6)}) << 0 << false;
        QTest::addRow("link 6 first inverts a false filter") << filter({linked(F, 6)}) << 0 << true;
        QTest::addRow("AND NOT") << filter({T, linked(F, 4)}) << 0 << true;
        QTest::addRow("OR NOT") << filter({F, linked(T, 2)}) << 0 << false;
        // Link code 9 matches no known link, so F is left out and the result stays at T.
        QTest::addRow("unknown link joins nothing") << filter({T, linked(F, 9)}) << 0 << true;
        // The AND link on the first element has nothing before it to join, so this is F OR T.
        QTest::addRow("first link ignored") << filter({linked(F, 3), linked(T, 1)}) << 0 << true;
        QTest::addRow("group OR NOT") << filter({group(0, {F, linked(F, 2)})}) << 0 << true;
        QTest::addRow("group after AND") << filter({T, group(3, {F, linked(T, 1)})}) << 0 << true;
        QTest::addRow("group then OR term") << filter({group(0, {T, linked(F, 3)}), linked(T, 1)}) << 0 << true;
        // Numbers compare as numbers
        QTest::addRow("Integer 10 > 9") << filter({cond(0, F_::foGreater, fInt, "9")}) << 0 << true;
        QTest::addRow("Integer 10 < 9") << filter({cond(0, F_::foLess, fInt, "9")}) << 0 << false;
        // As text "10" sorts before "9" because '1' comes before '9', so the outcome is the
        // reverse of the Integer row.
        QTest::addRow("String 10 > 9 as texts") << filter({cond(0, F_::foGreater, fCode, "9")}) << 0 << false;
        QTest::addRow("Number >= 1.5") << filter({cond(0, F_::foGreaterEqual, fNum, "1.5")}) << 0 << true;
        QTest::addRow("Number <= not a number") << filter({cond(0, F_::foLessEqual, fNum, "x")}) << 0 << false;
        QTest::addRow("Number contains 5 in 1.5") << filter({cond(0, F_::foContains, fNum, "5")}) << 0 << true;
        QTest::addRow("Rating equal 4") << filter({cond(0, F_::foEqual, fRating, "4")}) << 0 << true;
        QTest::addRow("Number equal empty is 0") << filter({cond(0, F_::foEqual, fNum, "")}) << 1 << true;
        // Dates and times
        QTest::addRow("Date equal in the database's format")
            << filter({cond(0, F_::foEqual, fDate, "03/04/2021")}) << 0 << true;
        QTest::addRow("Date in ISO 8601") << filter({cond(0, F_::foEqual, fDate, "2021-03-04")}) << 0 << true;
        QTest::addRow("Date later than an ISO 8601 one")
            << filter({cond(0, F_::foGreater, fDate, "2021-03-03")}) << 0 << true;
        QTest::addRow("Date in another format") << filter({cond(0, F_::foEqual, fDate, "4.3.2021")}) << 0 << false;
        // An unreadable date does not make the condition fail: the stored date still counts as
        // later.
        QTest::addRow("Date later than an unreadable value")
            << filter({cond(0, F_::foGreater, fDate, "soon")}) << 0 << true;
        QTest::addRow("Time >= 14:00") << filter({cond(0, F_::foGreaterEqual, fTime, "14:00")}) << 0 << true;
        // Packed like the stored times, -1 in each part gives -65536 - 256 - 1 = -65793, which
        // lies below zero, so even the default time of record 1 is greater.
        QTest::addRow("Time > unreadable (-1 per part)") << filter({cond(0, F_::foGreater, fTime, "x")}) << 1 << true;
        // Texts
        QTest::addRow("starts with empty") << filter({cond(0, F_::foStartsWith, fName, "")}) << 1 << true;
        // Case is ignored but the accent is part of the searched text.
        QTest::addRow("starts with, no case") << filter({cond(0, F_::foStartsWith, fName, "crè")}) << 0 << true;
        QTest::addRow("ends with") << filter({cond(0, F_::foEndsWith, fName, "LÉE")}) << 0 << true;
        QTest::addRow("contains with case") << filter({cond(0, F_::foContains, fName, "crème", true)}) << 0 << false;
        QTest::addRow("contains without case") << filter({cond(0, F_::foContains, fName, "CRÈME")}) << 0 << true;
        QTest::addRow("not contains") << filter({cond(0, F_::foNotContains, fName, "xyz")}) << 0 << true;
        QTest::addRow("String equal empty") << filter({cond(0, F_::foEqual, fName, "")}) << 1 << true;
        QTest::addRow("Category equal empty") << filter({cond(0, F_::foEqual, fCat, "")}) << 1 << true;
        QTest::addRow("not equal") << filter({cond(0, F_::foNotEqual, fCat, "coins", true)}) << 0 << true;
        // Tags
        QTest::addRow("Tags contains a name") << filter({cond(0, F_::foContains, fTags, "Red")}) << 0 << true;
        // Equality looks at the joined text of all tags, so one name out of two does not match,
        // while "contains" does.
        QTest::addRow("Tags equal a single name") << filter({cond(0, F_::foEqual, fTags, "Red")}) << 0 << false;
        QTest::addRow("Tags equal the whole text")
            << filter({cond(0, F_::foEqual, fTags, "Green; Red; ")}) << 0 << true;
        QTest::addRow("Tags without the tag") << filter({cond(0, F_::foContains, fTags, "Blue")}) << 0 << false;
        // Codes outside the table and missing fields
        QTest::addRow("comparison 0 is true") << filter({cond(0, 0, fName, "zzz")}) << 0 << true;
        // The name does not contain "zzz", so the true result comes from the unknown operator code
        // and not from a match.
        QTest::addRow("comparison 11 is true") << filter({cond(0, 11, fName, "zzz")}) << 0 << true;
        // An empty prefix matches an existing text field, as the "starts with empty" row shows, so
        // false here is due to the missing field.
        QTest::addRow("field past the definitions") << filter({cond(0, F_::foStartsWith, 40, "")}) << 0 << false;
        QTest::addRow("negative field") << filter({cond(0, F_::foStartsWith, -1, "")}) << 0 << false;
        QTest::addRow("no conditions") << filter({}) << 0 << true;
    }
    void conditions() {
        QFETCH(CDataFile::sFilter, f);
        QFETCH(int, record);
        QFETCH(bool, expected);
        QCOMPARE(fx.df->checkFilter(fx.df->doc.records.at(record), &f), expected);
    }

    // A missing condition or record makes a single condition false, while a missing filter lets
    // the record through, even when the record is null too.
    void nullArguments() {
        CDataFile::slinedata* r = fx.df->doc.records.first();
        QVERIFY(!fx.df->checkFElement(nullptr, r));
        QVERIFY(!fx.df->checkFElement(&T, nullptr));
        QVERIFY(fx.df->checkFilter(r, nullptr));
        QVERIFY(fx.df->checkFilter(nullptr, nullptr));
        QVERIFY(fx.df->checkFilter(nullptr));
    }

    void foldedComparison() {
        // The condition's folded value is compared only while accents are
        // ignored and a quick search runs.
        CDataFile::slinedata* r = fx.df->doc.records.first();
        // The plain value "xxx" can't match the name, so a true result can come only from the
        // folded "creme" matching "Crème". The first two checks, with neither property and then
        // with just one, must stay false.
        Element e = cond(0, CDataFile::foContains, fName, QStringLiteral("xxx"));
        e.valueNoModified = QStringLiteral("creme");
        QVERIFY(!fx.df->checkFElement(&e, r));
        fx.df->doc.docProperties.insert(QStringLiteral("Ignore diaeresis"), QStringLiteral("1"));
        QVERIFY(!fx.df->checkFElement(&e, r));
        fx.df->doc.docProperties.insert(QStringLiteral("searchedString"), QStringLiteral("creme"));
        QVERIFY(fx.df->checkFElement(&e, r));
        // Empties the whole property map, so that later slots compare without folding again.
        fx.df->doc.docProperties.clear();
    }

    // The expected list has one entry per record, in order: Coins with tags, no category or tags,
    // Stamps without tags. "Uncategorized" selects records whose field is empty.
    void categoryFilter_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QVector<bool>>("shown");
        QTest::addRow("Uncategorized and Coins") << int(fCat) << QStringList{"Uncategorized", "Coins"}
                                                 << QVector<bool>{true, true, false};
        QTest::addRow("Coins only") << int(fCat) << QStringList{"Coins"} << QVector<bool>{true, false, false};
        QTest::addRow("case-sensitive") << int(fCat) << QStringList{"coins"} << QVector<bool>{false, false, false};
        // An empty choice on a switched-on field hides everything, including records without tags.
        QTest::addRow("tags: none chosen hides all") << int(fTags) << QStringList{}
                                                     << QVector<bool>{false, false, false};
        QTest::addRow("tags: Red") << int(fTags) << QStringList{"Red"} << QVector<bool>{true, false, false};
        QTest::addRow("tags: Blue") << int(fTags) << QStringList{"Blue"} << QVector<bool>{false, false, false};
        QTest::addRow("tags: Uncategorized") << int(fTags) << QStringList{"Uncategorized"}
                                             << QVector<bool>{false, true, true};
        QTest::addRow("tags: unknown name") << int(fTags) << QStringList{"Pink"} << QVector<bool>{false, false, false};
    }
    void categoryFilter() {
        QFETCH(int, field);
        QFETCH(QStringList, chosen);
        QFETCH(QVector<bool>, shown);
        // A reference into the shared header, so the changes reach the document. Filtering needs
        // both the field's catFilterOn and the document's tagFilterOn.
        CDataFile::sdtype& def = fx.df->doc.docHeader[field];
        def.catFilterOn = true;
        def.catFilter = chosen;
        QVector<bool> actual;
        fx.df->doc.tagFilterOn = true;
        for (CDataFile::slinedata* r : qAsConst(fx.df->doc.records)) {
            actual << fx.df->checkFilter(r);
        }
        // Just the document's switch goes off here while the field keeps its choice. Record 1,
        // hidden under "Coins only", must then be shown.
        fx.df->doc.tagFilterOn = false;
        const bool allShownWhenOff = fx.df->checkFilter(fx.df->doc.records.at(1));
        def.catFilterOn = false;
        def.catFilter.clear();
        // The checks come after the settings are restored because a failing QCOMPARE returns from
        // the slot at once, which would leave the filter on for the following rows.
        QCOMPARE(actual, shown);
        QVERIFY(allShownWhenOff);
    }

    void activeFilter() {
        CDataFile& df = *fx.df;
        CDataFile::slinedata* r = df.doc.records.first();
        df.doc.filters = {filter({F}), filter({T})};
        df.localData.searchFilter = filter({F});
        // Ids of 0 or less mean no filter, 1 is the search filter, and from 2 on the id minus 2
        // indexes doc.filters. Thus 2 picks F, 3 picks T, and 7 lies past the end and lets the
        // record through.
        const QVector<QPair<int, bool>> cases = {{0, true}, {-3, true}, {1, false}, {2, false},
                                                 {3, true}, {7, true}};
        for (const auto& c : cases) {
            df.localData.filterId = c.first;
            QVERIFY2(df.checkFilter(r) == c.second, qPrintable(QString::number(c.first)));
        }
        df.localData.filterId = 0;
        df.doc.filters.clear();
        df.localData.searchFilter = Filter();
    }

    // Filters the same records serially and then on eight threads, and expects identical results.
    // The serial pass is the reference.
    void sameResultsOnEightThreads() {
        BehaviourFixture big;
        buildFixture(big);
        const QStringList words = {"alpha", "Beta", "gamma", "Crème", "delta"};
        for (int i = 0; i < 100000; ++i) {
            CDataFile::slinedata* r = big.addRecord();
            r->setDoubleValue(fNum, i % 97, big.id(fNum));
            r->setIntValue(fInt, i % 13, CDataFile::etInteger, big.id(fInt));
            big.setText(r, fName, words.at(i % words.size()) + QString::number(i));
            r->setListIntValue(fTags, {i % 3}, big.id(fTags));
            // Every fourth record has no category. The category filter below accepts both kinds,
            // so it takes part in the check without hiding anything.
            big.setText(r, fCat, i % 4 ? QStringLiteral("Coins") : QString());
        }
        CDataFile& df = *big.df;
        df.doc.tagFilterOn = true;
        df.doc.docHeader[fCat].catFilterOn = true;
        df.doc.docHeader[fCat].catFilter = QStringList{"Uncategorized", "Coins"};
        // Record 0, "alpha0", has the tag Red, so the group is false and OR NOT makes the record
        // pass. Record 4, "delta4", lacks "ta1", has the number 4 and is Blue without starting
        // with "alpha", so the group is true and the record fails.
        df.doc.filters = {filter({cond(0, CDataFile::foContains, fName, "ta1"),
                                  cond(1, CDataFile::foGreater, fNum, "50"), cond(3, CDataFile::foLess, fInt, "5"),
                                  group(2, {cond(0, CDataFile::foContains, fTags, "Blue"),
                                            cond(4, CDataFile::foStartsWith, fName, "ALPHA")})})};
        df.localData.filterId = 2;

        QVector<char> serial;
        serial.reserve(df.doc.records.size());
        for (CDataFile::slinedata* r : qAsConst(df.doc.records)) {
            serial << char(df.checkFilter(r));
        }
        const int count = df.doc.records.size();
        // Sized before the threads start, so each writes to its own indexes and none has to
        // append.
        QVector<char> parallel(count);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // The thread number is captured by value because the loop goes on changing t.
            // Everything else is captured by reference, so the threads must be joined before these
            // locals go away.
            threads.emplace_back([&, t] {
                // Neighbouring slices share a bound, so no index is skipped or done twice. With
                // 100000 records thread 0 takes 0 to 12499 and thread 7 takes 87500 to 99999.
                for (int i = t * count / 8; i < (t + 1) * count / 8; ++i) {
                    parallel[i] = char(df.checkFilter(df.doc.records.at(i)));
                }
            });
        }
        for (std::thread& thread : threads) {
            // Joining must precede the comparison, and destroying a std::thread that is still
            // joinable would end the program.
            thread.join();
        }
        QCOMPARE(parallel, serial);
        // Makes sure the filter both passes and rejects records; with one constant outcome the
        // comparison above would prove little.
        QVERIFY(serial.count(1) > 0 && serial.count(0) > 0);
    }
};
HX_TEST(TestFilters)
#include "tst_filters.moc"
