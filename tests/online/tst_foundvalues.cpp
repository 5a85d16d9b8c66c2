// Found values into a new record, by field type.
#include "images/CStorage.h"
#include "images/CStorageSettings.h"
#include "online/CParserTools.h"
#include "online/FoundValues.h"
#include "online/ParserMapping.h"
#include "tests/online/OnlineFixture.h"

#include <QLocale>
#include <QTemporaryDir>

#include <cstring>

using namespace onlinetest;

namespace {

// Checks how texts found for an item become typed values of a new record. A Database holds one
// field per kFields entry and a template record; a case puts labels and texts into
// tools.foundValues, calls getFields, and reads the result from tools.newRecord through valueOf.
// The number cases call FoundValues::toNumber directly and need no database. Template values
// differ from the texts under test, so a value that was not taken shows up as the template's.
struct FieldSpec {
    const char* id;
    CDataFile::EntryTypes type;
};

// A general database whose fields carry the default field ids, plus an
// authors and a time field the stored mapping names.
const FieldSpec kFields[] = {
    {"title", CDataFile::etString},   {"price", CDataFile::etNumber},   {"year", CDataFile::etInteger},
    {"rating", CDataFile::etRating},  {"date", CDataFile::etDate},      {"descr", CDataFile::etText},
    {"country", CDataFile::etCategory}, {"images", CDataFile::etImageList}, {"authors", CDataFile::etAuthors},
    {"gnum", CDataFile::etTime},
};

// Mapping rows in the stored setting are separated by [#] and their parts by [,], with the label
// second and the field id third. Writers, Subtitle and Clock get rows there; the other labels used
// by the cases have none.
struct Database {
    Database() {
        CStorageSettings s;
        s.setDocFolder(dir.filePath("db/"));
        // The folder must exist before found images are written into it as files.
        QDir().mkpath(s.docFolder);
        store = std::make_unique<CStorage>(nullptr, s);
        df = std::make_unique<CDataFile>(store.get(), nullptr, false);
        // Header positions follow kFields, and the literal indexes used for the template below
        // rely on that order.
        for (const FieldSpec& f : kFields) {
            CDataFile::sdtype def;
            def.type = f.type;
            def.fieldId = QString::fromLatin1(f.id);
            def.caption = def.fieldId;
            df->doc.docHeader.append(def);
        }
        df->doc.defaultLine = new CDataFile::slinedata;
        df->construcDataLine(df->doc.defaultLine);
        CDataFile::slinedata* t = df->doc.defaultLine;
        t->setStringValue(0, "template title", CDataFile::etString, "title");
        t->setDoubleValue(1, 9.5, "price");
        t->setIntValue(2, 1900, CDataFile::etInteger, "year");
        // Dates are packed as year * 65536 + month * 256 + day, so 1 January 2000 is 131072257.
        // That number marks a rejected date in getFields_data.
        t->setDateIntValue(4, 2000 * 65536 + 256 + 1, "date");
        t->setStringValue(5, "template text", CDataFile::etText, "descr");
        t->setTimeIntValue(9, 12 * 65536, "gnum");
        // Authors and a second title go through rows of their own.
        df->doc.docProperties.insert(ParserMapping::settingKey,
                                     "2[,]Writers[,]authors[#]2[,]Subtitle[,]title[#]0[,]Clock[,]gnum");
        tools.dataFile = df.get();
    }
    // getFields does not add newRecord to the database's list, so the fixture frees the last one.
    // A case that calls getFields again must free the earlier record itself.
    ~Database() {
        if (tools.newRecord) {
            df->freeDataLine(tools.newRecord);
            delete tools.newRecord;
        }
    }
    // Members are destroyed in reverse order: the tools go first, then the data file, then the
    // storage it points to, and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<CStorage> store;
    std::unique_ptr<CDataFile> df;
    CParserTools tools;
};

// Gives the position in kFields, which is also the field's index in a record, or -1 for an unknown
// id. valueOf uses the result without a check, so it must be given an id from kFields.
int indexOf(const QString& id) {
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        if (id == QLatin1String(kFields[i].id)) {
            return i;
        }
    }
    return -1;
}

// The record's value of a field as text, for comparison.
QString valueOf(CDataFile::slinedata* r, const QString& id) {
    const int i = indexOf(id);
    const auto type = kFields[i].type;
    switch (type) {
    case CDataFile::etNumber:
        // Ten significant digits without trailing zeros let the expected texts read "12.5" and
        // "1250".
        return QString::number(r->getDoubleValue(i, type, id), 'g', 10);
    case CDataFile::etInteger:
    case CDataFile::etRating:
    case CDataFile::etDate:
    case CDataFile::etTime:
        return QString::number(r->getIntValue(i, type, id));
    case CDataFile::etAuthors:
        // Count and first name together show whether a text was split: "2:A. Smith" for two
        // authors, "0:" for none.
        return QString::number(r->getStringList(i, id).size()) + ":" + r->getStringList(i, id).value(0);
    case CDataFile::etImageList:
        return QString::number(r->getListIdNameImgSize(i, id));
    default:
        return r->getStringValue(i, type, id);
    }
}

} // namespace

class TestFoundValues : public QObject {
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void numbersExact_data();
    void numbersExact();
    void getFields_data();
    void getFields();
    void imagesStored();
    void mappingChangedBetweenItems();
};

void TestFoundValues::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("value");
    QTest::addRow("with a currency") << "12.50 USD" << true << 12.5;
    QTest::addRow("grouped, point decimal") << "$1,250.00" << true << 1250.0;
    // When both signs occur, the later one is the decimal sign: "$1,250.00" gives 1250 and
    // "1.234,50" gives 1234.5.
    QTest::addRow("grouped, comma decimal") << "1.234,50" << true << 1234.5;
    QTest::addRow("minus kept") << "-3.5" << true << -3.5;
    QTest::addRow("minus after a currency") << "EUR -3" << true << -3.0;
    // A minus counts only before the first digit. Here the dash is dropped and the digits join to
    // 34.
    QTest::addRow("dash elsewhere") << "3-4" << true << 34.0;
    QTest::addRow("comma decimal") << "12,5" << true << 12.5;
    // A single comma followed by three digits groups thousands, while "12,5" reads as a decimal. A
    // single point is decimal even before three digits, so "1.234" stays 1.234.
    QTest::addRow("comma groups") << "1,250" << true << 1250.0;
    QTest::addRow("point groups twice") << "1.234.567" << true << 1234567.0;
    QTest::addRow("one point is decimal") << "1.234" << true << 1.234;
    // The text has digits, so it counts as found, but the commas fit no grouping and the value
    // becomes 0. With no digits at all the result is false.
    QTest::addRow("commas that do not group") << "1,2,3" << true << 0.0;
    QTest::addRow("no digits") << "abc" << false << 0.0;
    QTest::addRow("empty") << "" << false << 0.0;
}

void TestFoundValues::numbers() {
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(double, value);
    double got = -1;
    QCOMPARE(FoundValues::toNumber(text, got), found);
    if (found) {
        QCOMPARE(got, value);
    }
}

// Short decimals are read by a quicker path than long ones; both give the
// very double the C locale reads from the same digits.
void TestFoundValues::numbersExact_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addRow("a tenth") << "0.1" << "0.1";
    QTest::addRow("three tenths") << "0.3 EUR" << "0.3";
    QTest::addRow("halfway in print") << "2.675" << "2.675";
    QTest::addRow("fifteen digits") << "123456789012345" << "123456789012345";
    QTest::addRow("fifteen digits, decimals") << "9.87654321098765" << "9.87654321098765";
    // Integers of fifteen digits all fit a double exactly. Sixteen digits can pass 2^53,
    // 9007199254740992, beyond which some integers have no double of their own.
    QTest::addRow("sixteen digits") << "1234567890123456" << "1234567890123456";
    QTest::addRow("sixteen digits, decimals") << "0.1234567890123456" << "0.1234567890123456";
    QTest::addRow("small") << "0.000001" << "0.000001";
    QTest::addRow("leading zeros") << "007" << "007";
    QTest::addRow("trailing point") << "5." << "5.";
    QTest::addRow("leading point") << ".5" << ".5";
    // The text column holds what is found and plain holds the bare digits, so the currency sign
    // and grouping must not affect the value.
    QTest::addRow("grouped with decimals") << "$9,106,440.25" << "9106440.25";
}

void TestFoundValues::numbersExact() {
    QFETCH(QString, text);
    QFETCH(QString, plain);
    bool ok = false;
    const double expected = QLocale::c().toDouble(plain, &ok);
    double got = -1;
    QVERIFY(FoundValues::toNumber(text, got));
    // If the C locale rejects the plain text, 0 is expected, in line with the 0 for text that has
    // digits but does not read as a number.
    const double wanted = ok ? expected : 0.0;
    quint64 gotBits = 0;
    quint64 wantedBits = 0;
    // QCOMPARE treats nearly equal doubles as equal. Comparing the bits also catches a difference
    // in the last place.
    std::memcpy(&gotBits, &got, sizeof got);
    std::memcpy(&wantedBits, &wanted, sizeof wanted);
    QCOMPARE(gotBits, wantedBits);
}

void TestFoundValues::getFields_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addRow("number with currency") << "Price" << "12.50 USD" << "price" << "12.5";
    QTest::addRow("number, thousands") << "Price" << "$1,250.00" << "price" << "1250";
    QTest::addRow("number, comma decimal") << "Price" << "1.234,50" << "price" << "1234.5";
    QTest::addRow("negative number") << "Price" << "-3.5" << "price" << "-3.5";
    // 9.5 is the template's price: a text without digits leaves the field as it was copied.
    QTest::addRow("number without digits") << "Price" << "abc" << "price" << "9.5";
    QTest::addRow("integer truncates") << "Year" << "12.5" << "year" << "12";
    QTest::addRow("rating truncates") << "Rating" << "4.7" << "rating" << "4";
    // Ratings are held to 0 to 5, so 7 becomes 5 and -2 becomes 0.
    QTest::addRow("rating clamped") << "Rating" << "7" << "rating" << "5";
    QTest::addRow("negative rating") << "Rating" << "-2" << "rating" << "0";
    // A bare year means 1 January: 1999 * 65536 + 256 + 1 = 131006721.
    QTest::addRow("bare year") << "Date" << "1999" << "date" << "131006721";
    QTest::addRow("date that does not parse") << "Date" << "1999-07" << "date" << "131072257";
    QTest::addRow("full date") << "Date" << "2021-03-04" << "date" << QString::number(2021 * 65536 + 3 * 256 + 4);
    // A day that does not exist is refused as a whole and not moved into March, so the template
    // date remains.
    QTest::addRow("no such day") << "Date" << "2021-02-30" << "date" << "131072257";
    QTest::addRow("four letters") << "Date" << "abcd" << "date" << "131072257";
    QTest::addRow("date with a time") << "Date" << "2021-03-04T10:00" << "date" << "131072257";
    QTest::addRow("two authors") << "Writers" << "A. Smith, B. Jones" << "authors" << "2:A. Smith";
    // Authors are split at a comma followed by a space. "Smith,Jones" has no space and stays one
    // name.
    QTest::addRow("one author") << "Writers" << "Smith,Jones" << "authors" << "1:Smith,Jones";
    QTest::addRow("empty value keeps the template") << "Description" << "" << "descr" << "template text";
    QTest::addRow("text") << "Description" << "Line" << "descr" << "Line";
    QTest::addRow("category") << "Country" << "Peru" << "country" << "Peru";
    // A time field keeps the template's value even though the Clock row names it.
    QTest::addRow("time kept") << "Clock" << "13:00" << "gnum" << QString::number(12 * 65536);
    QTest::addRow("image list without images") << "Title" << "" << "images" << "0";
}

void TestFoundValues::getFields() {
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    Database db;
    db.tools.foundValues.insert(label, value);
    db.tools.getFields(QString());
    QVERIFY(db.tools.newRecord);
    QCOMPARE(valueOf(db.tools.newRecord, field), stored);
    // getFields uses up the found values and images, so nothing of one item can leak into the
    // next.
    QVERIFY(db.tools.foundValues.isEmpty());
    QVERIFY(db.tools.foundImages.isEmpty());
    QVERIFY(!db.df->doc.records.contains(db.tools.newRecord));
}

// Two rows name the title field: the later non-empty value wins, an empty
// one changes nothing; found images are stored as new image files.
void TestFoundValues::imagesStored() {
    Database db;
    // Title and Subtitle both lead to the title field. The empty Subtitle must not wipe the "A"
    // already stored.
    db.tools.foundValues = {{"Title", "A"}, {"Subtitle", ""}};
    db.tools.foundImages = {QImage(8, 8, QImage::Format_RGB32), QImage(4, 4, QImage::Format_RGB32)};
    db.tools.getFields(QString());
    QCOMPARE(valueOf(db.tools.newRecord, "title"), QString("A"));
    QCOMPARE(valueOf(db.tools.newRecord, "images"), QString("2"));
    QCOMPARE(QDir(db.dir.filePath("db")).entryList({"img*.jpg"}, QDir::Files).size(), 2);
    // The next getFields call puts another record into newRecord without freeing this one, so the
    // pointer is kept for release at the end.
    CDataFile::slinedata* first = db.tools.newRecord;
    db.tools.foundValues = {{"Title", "A"}, {"Subtitle", "B"}};
    db.tools.getFields(QString());
    QCOMPARE(valueOf(db.tools.newRecord, "title"), QString("B"));
    QVERIFY(db.tools.newRecord != first);
    db.df->freeDataLine(first);
    delete first;
}

// A mapping changed between two items (the mapping dialog, or a field
// renamed) applies to the next one.
void TestFoundValues::mappingChangedBetweenItems() {
    Database db;
    db.tools.foundValues = {{"Writers", "A. Smith"}};
    db.tools.getFields(QString());
    CDataFile::slinedata* first = db.tools.newRecord;
    QCOMPARE(valueOf(first, "authors"), QString("1:A. Smith"));
    // This refers to the stored text itself, and editing it notifies nobody. getFields has to
    // notice the new mapping on its next call.
    QString& stored = db.df->doc.docProperties[ParserMapping::settingKey];
    stored.replace("Writers[,]authors", "Writers[,]descr");
    db.tools.foundValues = {{"Writers", "A. Smith"}};
    db.tools.getFields(QString());
    // The new record starts from the template, which has no authors, and the name now replaces the
    // template's description instead.
    QCOMPARE(valueOf(db.tools.newRecord, "authors"), QString("0:"));
    QCOMPARE(valueOf(db.tools.newRecord, "descr"), QString("A. Smith"));
    db.df->freeDataLine(first);
    delete first;
    first = db.tools.newRecord;
    // Index 5 is the descr field. After the rename the mapping still says descr, which matches no
    // field, so the name must not land here.
    db.df->doc.docHeader[5].fieldId = "plot";
    db.tools.foundValues = {{"Writers", "A. Smith"}};
    db.tools.getFields(QString());
    // The value is read by index and new id because valueOf looks ids up in kFields, which does
    // not know "plot".
    QVERIFY(db.tools.newRecord->getStringValue(5, CDataFile::etText, "plot") != "A. Smith");
    db.df->freeDataLine(first);
    delete first;
}

HX_TEST(TestFoundValues)
#include "tst_foundvalues.moc"
