// Field lookup and values as text: fieldToText, partial dates, plain record
// texts, escapes and BB codes.
#include "tests/common/HxTest.h"
#include "tests/common/PersonNumbers.h"

#include "database/CDataFile.h"
#include "widgets/LocationUrl.h"

#include <cmath>
#include <functional>
#include <memory>

using DF = CDataFile;
// Fills the value of field 0 and sets whatever the case needs on the database.
using Setup = std::function<void(CDataFile&, DF::slinedata&)>;
// Qt Test keeps the cells of a data table as QVariant, so Setup must be a known metatype before
// addColumn<Setup> and QFETCH use it. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(Setup)

namespace {

// Gives a database with one field, "f" at index 0, and neither image store nor settings. The
// definition goes in before construcDataLine, as the default record gets its holders from the
// definitions.
std::unique_ptr<CDataFile> databaseWith(int type, int flags = 0, const QStringList& values = {}) {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    DF::sdtype def;
    def.type = type;
    def.fieldId = QStringLiteral("f");
    def.flags = flags;
    def.values = values;
    df->doc.docHeader.append(def);
    df->construcDataLine(df->doc.defaultLine);
    return df;
}

// Position 1 puts the symbol before the number, 2 puts it after and 0 leaves it out. With
// numFormat 1 a Number has two decimals, with 0 as many as it needs: 2.5 gives "$2.50" or "$2.5".
void dollarBefore(CDataFile& df, int numFormat) {
    df.doc.curSettings.curPosition = 1;
    df.doc.curSettings.curSymbol = QStringLiteral("$");
    df.doc.curSettings.numFormat = numFormat;
}

// Folding needs both properties and the search argument of fieldToText. The searched text need not
// occur in the value: "Crème" is folded although "cafe" is being looked for.
void searching(CDataFile& df) {
    df.doc.docProperties.insert(QStringLiteral("Ignore diaeresis"), QStringLiteral("1"));
    df.doc.docProperties.insert(QStringLiteral("searchedString"), QStringLiteral("cafe"));
}

// The name in the definition made by databaseWith. Getters and setters take it beside the index,
// and a holder of another name counts as missing, as the last row of fieldToText shows.
const QString f = QStringLiteral("f");

} // namespace

// Checks how field values turn into text, together with the lookups and text helpers around that.
// The table tests build a one-field database with databaseWith, build a record from it, set a
// value and compare what fieldToText returns. Dates and times are stored packed in one integer, so
// the expected texts also fix how they are packed.
class TestFieldText : public QObject {
    Q_OBJECT
private slots:
    void fieldToText_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("currency");
        QTest::addColumn<bool>("search");
        // The function runs after the record is built, so it can change the database's settings as
        // well as the value.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("text");

        // Six significant digits would turn this into 1.23457e+06; seven digits are the shortest
        // number that shows the difference.
        const Setup bigNumber = [](CDataFile&, DF::slinedata& r) { r.setDoubleValue(0, 1234567, f); };
        // Numbers
        QTest::addRow("Number in full") << 0 << 0 << QStringList() << false << false << bigNumber << "1234567";
        // The currency form needs both bit 0 of the definition's flags and the currency argument.
        // The rows below switch off one of them at a time.
        QTest::addRow("Number, currency, two decimals")
            << 0 << 1 << QStringList() << true << false
            << Setup([](CDataFile& df, DF::slinedata& r) { dollarBefore(df, 1); r.setDoubleValue(0, 1234567, f); })
            << "$1234567.00";
        QTest::addRow("Number, currency in general form after the number")
            << 0 << 1 << QStringList() << true << false
            << Setup([](CDataFile& df, DF::slinedata& r) {
                   // The blank is part of the symbol; fieldToText adds none itself. numFormat
                   // stays at its default 0, hence 2.5 and not 2.50.
                   df.doc.curSettings.curPosition = 2;
                   df.doc.curSettings.curSymbol = QStringLiteral(" EUR");
                   r.setDoubleValue(0, 2.5, f);
               })
            << "2.5 EUR";
        // The argument asks for currency but the field's flags do not, so symbol and decimals are
        // both ignored.
        QTest::addRow("Number without the currency bit")
            << 0 << 0 << QStringList() << true << false
            << Setup([](CDataFile& df, DF::slinedata& r) { dollarBefore(df, 1); r.setDoubleValue(0, 2.5, f); })
            << "2.5";
        QTest::addRow("Number, currency hidden")
            << 0 << 1 << QStringList() << true << false
            << Setup([](CDataFile& df, DF::slinedata& r) {
                   // curPosition stays at its default 0, which hides the symbol. The number format
                   // still applies, so 2.5 becomes "2.50".
                   df.doc.curSettings.curSymbol = QStringLiteral("$");
                   df.doc.curSettings.numFormat = 1;
                   r.setDoubleValue(0, 2.5, f);
               })
            << "2.50";
        // numFormat 1 would give a Number two decimals, but an Integer ignores it and takes only
        // the symbol.
        QTest::addRow("Integer currency has no decimals")
            << 1 << 1 << QStringList() << true << false
            << Setup([](CDataFile& df, DF::slinedata& r) { dollarBefore(df, 1); r.setIntValue(0, 42, DF::etInteger, f); })
            << "$42";
        QTest::addRow("Integer plain")
            << 1 << 1 << QStringList() << false << false
            << Setup([](CDataFile& df, DF::slinedata& r) { dollarBefore(df, 1); r.setIntValue(0, -7, DF::etInteger, f); })
            << "-7";
        // Formula
        QTest::addRow("Formula text result")
            << 14 << 1 << QStringList() << false << false
            << Setup([](CDataFile&, DF::slinedata& r) { r.setSdtFormula(0, DF::SDTFormula(3, "three", "", "", 0, "", ""), f); })
            << "three";
        // A formula's result has a number and a text. The text wins in the plain form, the number
        // in the currency form, so 3 gives "$3.00" instead of "three".
        QTest::addRow("Formula currency ignores the text")
            << 14 << 1 << QStringList() << true << false
            << Setup([](CDataFile& df, DF::slinedata& r) {
                   dollarBefore(df, 1);
                   r.setSdtFormula(0, DF::SDTFormula(3, "three", "", "", 0, "", ""), f);
               })
            << "$3.00";
        // With an empty text the number is shown.
        QTest::addRow("Formula number") << 14 << 0 << QStringList() << false << false
                                        << Setup([](CDataFile&, DF::slinedata& r) {
                                               r.setSdtFormula(0, DF::SDTFormula(0.125, "", "", "", 0, "", ""), f);
                                           })
                                        << "0.125";
        // Texts
        QTest::addRow("String") << 3 << 0 << QStringList() << false << true
                                << Setup([](CDataFile&, DF::slinedata& r) {
                                       r.setStringValue(0, QStringLiteral("Café"), DF::etString, f);
                                   })
                                << "Café";
        // Folding removes the accent and keeps the capital letter: "Café" gives "Cafe", not
        // "cafe".
        QTest::addRow("String in search mode gives the folded copy")
            << 3 << 0 << QStringList() << false << true << Setup([](CDataFile& df, DF::slinedata& r) {
                   searching(df);
                   r.setStringValue(0, QStringLiteral("Café"), DF::etString, f);
                   r.setTextValueNoModified(0, QStringLiteral("Café"), DF::etString, f);
               })
            << "Cafe";
        QTest::addRow("Text copy kept unfolded is folded for the search")
            << 4 << 0 << QStringList() << false << true << Setup([](CDataFile& df, DF::slinedata& r) {
                   searching(df);
                   r.setStringValueNoModified(0, QStringLiteral("Crème"), DF::etText, f);
               })
            << "Creme";
        // The property alone does not fold anything; without a searched text the accent stays.
        QTest::addRow("search flag without a search text")
            << 3 << 0 << QStringList() << false << true << Setup([](CDataFile& df, DF::slinedata& r) {
                   df.doc.docProperties.insert(QStringLiteral("Ignore diaeresis"), QStringLiteral("1"));
                   r.setStringValue(0, QStringLiteral("Café"), DF::etString, f);
                   r.setTextValueNoModified(0, QStringLiteral("Café"), DF::etString, f);
               })
            << "Café";
        QTest::addRow("Category") << 7 << 0 << QStringList() << false << false
                                  << Setup([](CDataFile&, DF::slinedata& r) {
                                         r.setCategoryStringValue(0, QStringLiteral("Europe"), f);
                                     })
                                  << "Europe";
        // Lists
        QTest::addRow("Tags in stored order, separator after the last")
            << 9 << 0 << QStringList{"Red", "Blue", "Green"} << false << false
            << Setup([](CDataFile&, DF::slinedata& r) { r.setListIntValue(0, {2, 0, 7, -1}, f); })
            << "Green; Red; ";
        // One U+2605 star stands for each point of the rating.
        QTest::addRow("Rating of three stars") << 10 << 0 << QStringList() << false << false
                                               << Setup([](CDataFile&, DF::slinedata& r) {
                                                      r.setRatingIntValue(0, 3, f);
                                                  })
                                               << QString(3, QChar(0x2605));
        // No stars means an empty text, not "0".
        QTest::addRow("Rating of 0") << 10 << 0 << QStringList() << false << false
                                     << Setup([](CDataFile&, DF::slinedata& r) { r.setRatingIntValue(0, 0, f); })
                                     << "";
        // With this property set to "true" the last name moves to the front: "Ludwig van
        // Beethoven" gives "Beethoven Ludwig van", its double blank gone. Names are joined by "; "
        // with nothing after the last, unlike Tags.
        const Setup authors = [](CDataFile& df, DF::slinedata& r) {
            df.doc.docProperties.insert(QStringLiteral("rew_author_name"), QStringLiteral("true"));
            r.setListStringValue(0, {"Ludwig van  Beethoven", "Jane Austen", " Homer ", "A B C D"}, f);
        };
        QTest::addRow("Authors with last names first") << 13 << 0 << QStringList() << false << false << authors
                                                       << "Beethoven Ludwig van; Austen Jane; Homer ; C A B";
        // Without the property the word order stays, but the double blank in "Jane  Austen" still
        // shrinks to one.
        QTest::addRow("Authors as stored")
            << 13 << 0 << QStringList() << false << false << Setup([](CDataFile&, DF::slinedata& r) {
                   r.setListStringValue(0, {"Jane  Austen", "Homer"}, f);
               })
            << "Jane Austen; Homer";
        // Dates and times
        QTest::addRow("Date in the database's format")
            << 2 << 0 << QStringList() << false << false << Setup([](CDataFile& df, DF::slinedata& r) {
                   df.doc.curSettings.dateFormat = QStringLiteral("dd/MM/yyyy");
                   // A date is packed as year * 65536 + month * 256 + day, so a part that was not
                   // given is a 0 in its place.
                   r.setDateIntValue(0, 2021 * 65536 + 3 * 256 + 9, f);
               })
            << "09/03/2021";
        // fieldToText shows nothing for a partial date. getStringValueAnyType shows the known
        // parts of such a date instead, see stringValueAnyType.
        QTest::addRow("Date of a day not given is empty")
            << 2 << 0 << QStringList() << false << false
            << Setup([](CDataFile&, DF::slinedata& r) { r.setDateIntValue(0, 2021 * 65536 + 3 * 256, f); }) << "";
        QTest::addRow("Time") << 16 << 0 << QStringList() << false << false
                              << Setup([](CDataFile&, DF::slinedata& r) {
                                     // Packed like a date: hour * 65536 + minute * 256 + second.
                                     // The 59 seconds are cut off, not rounded up to 07:06.
                                     r.setTimeIntValue(0, 7 * 65536 + 5 * 256 + 59, f);
                                 })
                              << "07:05";
        // Hour 25 fits the packing but is no time of day, so the text is empty and not "25:00".
        QTest::addRow("Time out of range is empty")
            << 16 << 0 << QStringList() << false << false
            << Setup([](CDataFile&, DF::slinedata& r) { r.setTimeIntValue(0, 25 * 65536, f); }) << "";
        // Others
        QTest::addRow("Location") << 15 << 0 << QStringList() << false << false
                                  << Setup([](CDataFile&, DF::slinedata& r) { r.setSdtLocation(0, 48.8584, 2.29448, f); })
                                  << "48.8584; 2.29448";
        // The list holds an image named "x", yet its name does not appear; getStringValueAnyType
        // is the call that gives image names.
        QTest::addRow("Image List is empty")
            << 6 << 0 << QStringList() << false << false
            << Setup([](CDataFile&, DF::slinedata& r) { r.appendListIdNameImg(0, idNameImg{1, "x"}, f); }) << "";
        // The holder now at index 0 is named "other" while the definition says "f". The value is
        // looked up by name too, so it is not found and 0 is formatted.
        QTest::addRow("missing holder formats the zero value")
            << 0 << 0 << QStringList() << false << false << Setup([](CDataFile&, DF::slinedata& r) {
                   r.setField(0, new DF::SDTNumber, QStringLiteral("other"));
               })
            << "0";
    }
    void fieldToText() {
        QFETCH(int, type);
        QFETCH(int, flags);
        QFETCH(QStringList, values);
        QFETCH(bool, currency);
        QFETCH(bool, search);
        QFETCH(Setup, setup);
        QFETCH(QString, text);

        auto df = databaseWith(type, flags, values);
        DF::slinedata record;
        df->construcDataLine(&record);
        // A setup may put another holder in this place with setField, which does not free the old
        // one. The pointer is kept so that the test can do it.
        DF::SDT_ClassName* original = record.getField(0);
        setup(*df, record);
        // The pointers differ only when the setup replaced the holder. Otherwise the record still
        // owns the original, and deleting it here would free it twice.
        if (record.getField(0) != original) {
            DF::deleteField(original, DF::EntryTypes(type), QString());
        }
        // Read after the setup and before fieldToText, so that a change made by the conversion,
        // such as a folded text written back, would show up below.
        const QString before = record.getStringValueNoModified(0, DF::EntryTypes(type), f);
        QCOMPARE(df->fieldToText(&record, 0, currency, search), text);
        // The record is only read.
        QCOMPARE(record.getStringValueNoModified(0, DF::EntryTypes(type), f), before);
    }

    // Large and small numbers a person types show in full: as a plain
    // Number, in the currency form of either setting, and as a Formula result.
    void numbersInFull_data() { hxtest::addPersonNumberRows(); }
    void numbersInFull() {
        QFETCH(double, value);
        QFETCH(QString, shown);
        // The flag lets one field serve for the plain and the currency form, chosen by the
        // argument alone.
        auto number = databaseWith(DF::etNumber, 1);
        DF::slinedata record;
        number->construcDataLine(&record);
        record.setDoubleValue(0, value, f);
        QCOMPARE(number->fieldToText(&record, 0, false, false), shown);
        // General form: the digits are the same as in the plain text, with only the symbol added.
        dollarBefore(*number, 0);
        QCOMPARE(number->fieldToText(&record, 0, true, false), QStringLiteral("$") + shown);
        dollarBefore(*number, 1);
        // Two decimals are fixed here even for very large or small values, so the expected text is
        // computed from the value and not taken from the table.
        QCOMPARE(number->fieldToText(&record, 0, true, false), QStringLiteral("$") + QString::number(value, 'f', 2));

        // The formula's text is empty, which makes fieldToText fall back to the number.
        auto formula = databaseWith(DF::etFormula);
        DF::slinedata result;
        formula->construcDataLine(&result);
        result.setSdtFormula(0, DF::SDTFormula(value, "", "", "", 0, "", ""), f);
        QCOMPARE(formula->fieldToText(&result, 0, false, false), shown);
    }

    void numberToText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << 0.0 << "0";
        // The sign of a zero is dropped, also when a tiny negative number rounds to zero, as
        // -1e-16 does below.
        QTest::addRow("negative zero") << -0.0 << "0";
        // The sum is stored as 0.30000000000000004; fifteen significant digits are enough to hide
        // that tail.
        QTest::addRow("binary noise of a sum dropped") << 0.1 + 0.2 << "0.3";
        // Nine digits before the point and six after it make fifteen, so a shorter limit would
        // lose the final ones.
        QTest::addRow("fifteen digits kept") << 123456789.012345 << "123456789.012345";
        QTest::addRow("a small measure") << 0.000125 << "0.000125";
        // Small numbers get no exponent: what lies beyond the last decimal kept becomes 0.
        QTest::addRow("below the last decimal") << 1e-16 << "0";
        QTest::addRow("below the last decimal, negative") << -1e-16 << "0";
        QTest::addRow("1e20 in full") << 1e20 << "100000000000000000000";
        QTest::addRow("not a number") << std::nan("") << "nan";
        QTest::addRow("infinity") << HUGE_VAL << "inf";
        QTest::addRow("minus infinity") << -HUGE_VAL << "-inf";
    }
    void numberToText() {
        QFETCH(double, value);
        // QTEST compares with the table's column named "text", so no QFETCH is needed for it.
        QTEST(DF::numberToText(value), "text");
    }

    void fieldToTextFailures() {
        auto df = databaseWith(3);
        DF::slinedata record;
        df->construcDataLine(&record);
        // The record now has two holders but the database one definition, so index 1 exists in the
        // record and not in docHeader.
        record.appendField(DF::newField(DF::etString, {}), QStringLiteral("beyond"));
        // The expected message must be announced before the call that prints it. Qt Test fails the
        // test if it never comes, so these texts have to match the ones in CDataFile.
        QTest::ignoreMessage(QtDebugMsg, "ERR 132165132321 ld == NULL");
        QCOMPARE(df->fieldToText(nullptr, 0, false, false), QString());
        // Indexes outside the record, here -1 and 2 with two holders, give an empty text, and no
        // message is expected for them.
        QCOMPARE(df->fieldToText(&record, -1, false, false), QString());
        QCOMPARE(df->fieldToText(&record, 2, false, false), QString());
        QTest::ignoreMessage(QtDebugMsg, "ERR 95144 doc.docHeader.size() <= idx");
        QCOMPARE(df->fieldToText(&record, 1, false, false), QString());
        // The place stays in the record as a null holder and the later ones do not move up;
        // otherwise index 0 would now be "beyond". This comes last because the calls above need a
        // whole record.
        record.deleteField(0);
        QTest::ignoreMessage(QtDebugMsg, "ERR 9879877676 ld->isFieldNull(idx) ");
        QCOMPARE(df->fieldToText(&record, 0, false, false), QString());
    }

    void dateToString_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // A part that is 0 counts as not given and is shown as "-", with the slashes kept.
        QTest::addRow("day not given") << 2021 << 3 << 0 << "MM/dd/yyyy" << "03/-/2021";
        // The letters of the format may be capitals or small ones.
        QTest::addRow("year first, day not given") << 2021 << 3 << 0 << "YYYY/MM/DD" << "2021/03/-";
        QTest::addRow("year padded") << 995 << 12 << 1 << "yyyy/MM/dd" << "0995/12/01";
        QTest::addRow("year only") << 1850 << 0 << 0 << "dd/MM/yyyy" << "-/-/1850";
        // Year 0 also means not given, so it does not appear as "0000".
        QTest::addRow("no year") << 0 << 7 << 4 << "MM/dd/yyyy" << "07/04/-";
        // The sign stands in front of the four digits: -44 becomes "-0044", not "-044".
        QTest::addRow("negative year") << -44 << 3 << 15 << "dd/MM/yyyy" << "15/03/-0044";
        QTest::addRow("year, day, month") << 2021 << 3 << 9 << "yyyy/dd/MM" << "2021/09/03";
        // The format is split at slashes. Without them it is not used at all and the date is
        // written year first.
        QTest::addRow("no slashes falls back") << 2021 << 3 << 9 << "dd.MM.yyyy" << "2021/03/09";
        // "d" is not read as "dd". The part stays empty but its slash remains, hence the text
        // starts with one.
        QTest::addRow("part of another length adds nothing") << 2021 << 3 << 9 << "d/MM/yyyy" << "/03/2021";
        QTest::addRow("unknown part keeps its slash") << 2021 << 3 << 9 << "MM/xx/yyyy" << "03//2021";
    }
    void dateToString() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(CDataFile::dateToString(year, month, day, format), text);
    }

    void stringValueAnyType() {
        auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
        // The order fixes the indexes used below: 0 text, 1 date, 2 authors, 3 images, 4 location,
        // 5 time.
        const QVector<QPair<int, QString>> defs{{3, "s"}, {2, "d"}, {13, "a"}, {6, "i"}, {15, "l"}, {16, "t"}};
        for (const auto& d : defs) {
            DF::sdtype def;
            def.type = d.first;
            def.fieldId = d.second;
            df->doc.docHeader.append(def);
        }
        df->doc.curSettings.dateFormat = QStringLiteral("dd/MM/yyyy");
        DF::slinedata record;
        df->construcDataLine(&record);
        record.setStringValue(0, QStringLiteral("first"), DF::etString, QStringLiteral("s"));
        // The day is left at 0 to get a partial date.
        record.setDateIntValue(1, 2021 * 65536 + 3 * 256, QStringLiteral("d"));
        record.setListStringValue(2, {"Ann"}, QStringLiteral("a"));
        record.setListIdNameImg(3, {{1, "front"}, {2, "back"}}, QStringLiteral("i"));
        record.setSdtLocation(4, 1.5, -2.25, QStringLiteral("l"));
        record.setTimeIntValue(5, 65536 + 2 * 256 + 3, QStringLiteral("t"));

        const QString none = QStringLiteral("NO_VALUE");
        // The last argument decides what an index outside the record gives: with true the text of
        // field 0 here, with false the marker "NO_VALUE". Both -1 and 9 are outside, as the record
        // has six fields.
        QCOMPARE(record.getStringValueAnyType(-1, df.get(), true), QStringLiteral("first"));
        QCOMPARE(record.getStringValueAnyType(-1, df.get(), false), none);
        QCOMPARE(record.getStringValueAnyType(9, df.get(), true), QStringLiteral("first"));
        QCOMPARE(record.getStringValueAnyType(9, df.get(), false), none);
        // The missing day is written as "-", where fieldToText would return an empty text.
        QCOMPARE(record.getStringValueAnyType(1, df.get(), false), QStringLiteral("-/03/2021"));
        QCOMPARE(record.getStringValueAnyType(2, df.get(), false), none);
        // Only the names of the images are joined, by a comma and a blank; their numbers do not
        // appear.
        QCOMPARE(record.getStringValueAnyType(3, df.get(), false), QStringLiteral("front, back"));
        QCOMPARE(record.getStringValueAnyType(4, df.get(), false), genLocationURL(1.5, -2.25));
        // A time comes out as the packed integer, here 65536 + 512 + 3 = 66051, and not as
        // "01:02".
        QCOMPARE(record.getStringValueAnyType(5, df.get(), false), QString::number(65536 + 2 * 256 + 3));
        // An image list without entries gives the marker, not an empty text.
        record.clearListIdNameImg(3, QStringLiteral("i"));
        QCOMPARE(record.getStringValueAnyType(3, df.get(), false), none);
    }

    void locationUrl() {
        // Coordinates are written with six significant digits, so 48.85837 becomes 48.8584 and
        // 2.294481 becomes 2.29448.
        QCOMPARE(genLocationURL(48.85837, 2.294481), QStringLiteral("https://maps.google.com/maps?f=q&q=48.8584,2.29448"));
        // The host is shared by the whole process. It is saved here and put back at the end, so
        // that later tests find the usual one.
        const QString host = locationUrlHost();
        setLocationUrlHost(QStringLiteral("127.0.0.1"));
        // The overload for texts puts them into the address as they are: the blank in "a b" is not
        // encoded and no number is parsed.
        QCOMPARE(genLocationURL(QStringLiteral("a b"), QStringLiteral("-1")),
                 QStringLiteral("https://127.0.0.1/maps?f=q&q=a b,-1"));
        setLocationUrlHost(host);
    }

    void lookups() {
        auto df = databaseWith(3);
        DF::sdtype second;
        second.type = 9;
        // An id that is not set, to show what a search for an empty id does.
        second.fieldId = QString();
        df->doc.docHeader.append(second);
        QCOMPARE(df->indexByFieldID(QStringLiteral("f")), 0);
        // Ids are compared with regard to case, so "F" does not find "f".
        QCOMPARE(df->indexByFieldID(QStringLiteral("F")), -1);
        // An empty id is searched for like any other and finds the second definition. A caller
        // that takes "not found" for granted with an empty id would get a real index.
        QCOMPARE(df->indexByFieldID(QString()), 1);
        QCOMPARE(CDataFile::indexByFieldID(&df->doc.docHeader, QStringLiteral("g")), -1);
        QCOMPARE(df->indexByFieldType(DF::etTags), 1);
        QCOMPARE(df->indexByFieldType(DF::etDate), -1);
        QCOMPARE(df->doc.getFieldName(0), QStringLiteral("f"));
        // Index 2 is past the two definitions and gives an empty name instead of reading outside
        // the list.
        QCOMPARE(df->doc.getFieldName(2), QString());
    }

    void parserExtension_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("ext");
        QTest::addRow("books") << 100 << ".prb";
        QTest::addRow("stamps") << 23 << ".prs";
        QTest::addRow("coins") << 22 << ".prh";
        // A type without an extension of its own gets the same one as coins.
        QTest::addRow("custom") << 0 << ".prh";
    }
    void parserExtension() {
        QFETCH(int, kind);
        QFETCH(QString, ext);
        // The extension depends on docType alone, so a header-only object is enough.
        CDataFile df(nullptr, nullptr, true);
        df.doc.docType = kind;
        QCOMPARE(df.getParserTypeExt(), ext);
    }

    void utf16ToString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::addRow("one escape") << "caf\\u00e9!" << QStringLiteral("café!");
        QTest::addRow("capital digits") << "\\u00C9t\\u00E9" << QStringLiteral("Été");
        QTest::addRow("nothing to decode") << "plain \\x" << "plain \\x";
        QTest::addRow("not hexadecimal gives U+0000") << "a\\uzzzzb" << QStringLiteral("a") + QChar(0) + "b";
        // With fewer than four characters left, the rest of the text is taken as the escape.
        QTest::addRow("short escape at the end") << "a\\u1" << QStringLiteral("a") + QChar(0);
        QTest::addRow("decoded backslash starts another escape") << "\\u005cu0041" << "A";
    }
    void utf16ToString() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(CDataFile::utf16ToString(text), decoded);
    }

    void bbCodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addRow("bold") << "a [b]bold[/b] c" << "a <b>bold</b> c";
        QTest::addRow("all four") << "[i]1[/i][s]2[/s][u]3[/u]" << "<i>1</i><s>2</s><u>3</u>";
        // Opening and closing codes are not matched with each other by letter; each becomes a tag
        // from its own letter, even if the HTML is then unbalanced.
        QTest::addRow("letters judged on their own") << "[b]x[/i]" << "<b>x</i>";
        // One pass cannot turn nested codes into tags at once: the inner [i] pair goes first, and
        // the outer [b] pair is met when the text is gone through again.
        QTest::addRow("nested from the inside out") << "[b]a [i]b[/i] c[/b]" << "<b>a <i>b</i> c</b>";
        // Just the small letters b, i, s and u become tags; the brackets of other codes stay in
        // the text.
        QTest::addRow("other letters stay") << "[x]y[/x]" << "[x]y[/x]";
        QTest::addRow("capitals stay") << "[B]y[/B]" << "[B]y[/B]";
        QTest::addRow("digits are no codes") << "[1]y[/1]" << "[1]y[/1]";
        QTest::addRow("no codes") << "plain" << "plain";
    }
    void bbCodes() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(CDataFile::replaceBBcodesByTags(text), html);
    }

    void bbCodePass() {
        // Starts as true so that the false checked below must have been written by the call.
        bool found = true;
        QCOMPARE(CDataFile::replaceBBcodesByTags(QStringLiteral("none"), found), QStringLiteral("none"));
        QVERIFY(!found);
        // A code of an unknown letter is met, but nothing changes.
        QCOMPARE(CDataFile::replaceBBcodesByTags(QStringLiteral("[x]y[/x]"), found), QStringLiteral("[x]y[/x]"));
        // found says that a code was met, not that the text changed. Code that repeats this pass
        // while found is true needs a second condition, or "[x]y[/x]" would keep it going for
        // ever.
        QVERIFY(found);
    }
};
HX_TEST(TestFieldText)
#include "tst_fieldtext.moc"
