// CSV files: the cells the export writes, the file checked by Python's csv
// module, the reader and splitter, the row conversion and a round trip.
#include "reports/CsvReader.h"
#include "reports/CsvRowConverter.h"
#include "reports/CsvWriter.h"

#include "images/CStorage.h"
#include "platform/DiskWriter.h"
#include "platform/PictureBudget.h"
#include "tests/common/HxTest.h"
#include "tests/common/PictureBombs.h"
#include "tests/common/PersonNumbers.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/SlowRemovals.h"
#include "tests/reports/CsvFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using Rows = QVector<QStringList>;

// A file that cannot be opened gives the same empty array as an empty file. A comparison of two
// files through this helper therefore means something only where one of them is known to hold
// bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY marks the test as failed but returns from this helper alone; the calling test
// goes on. The file is closed on return, so callers can read it or export over it at once.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A table as one line per row, cells joined by "|", for one comparison.
QStringList printed(const Csv::Table& table) {
    // The prefix marks the header line, so an empty header still shows as "H:". A header a, b with
    // the row 1, 2 prints as "H:a|b" and "1|2".
    QStringList lines{QStringLiteral("H:") + table.header.join(QLatin1Char('|'))};
    for (const QStringList& row : table.rows) {
        lines << row.join(QLatin1Char('|'));
    }
    return lines;
}

// The tab is handed to the Python script as a word, not as a bare blank character on its command
// line; other delimiters go as they are.
QString pythonDelimiter(const QString& delimiter) {
    return delimiter == QLatin1String("\t") ? QStringLiteral("tab") : delimiter;
}

// Fills one record with values that test every cell rule.
void fillSample(CsvFixture& f, CDataFile::slinedata* r) {
    using F = CsvFixture;
    // The title holds a quote, a comma and a semicolon, and the notes hold both kinds of line end,
    // so a cell written without quoting would break the row under either delimiter.
    r->setStringValue(F::Title, QStringLiteral("Say \"hi\", then go; ok"), CDataFile::etString, f.id(F::Title));
    r->setStringValue(F::Notes, QStringLiteral("line 1\nline 2\r\nend"), CDataFile::etText, f.id(F::Notes));
    r->setDoubleValue(F::Price, -12.5, f.id(F::Price));
    r->setIntValue(F::Count, 1234567, CDataFile::etInteger, f.id(F::Count));
    // A date is packed as year * 65536 + month * 256 + day, here 132382991 for 15 January 2020.
    // The date rows of TestCsvRows use the same number.
    r->setDateIntValue(F::Bought, 2020 * 65536 + 1 * 256 + 15, f.id(F::Bought));
    r->setCategoryStringValue(F::Country, QStringLiteral("Côte d'Ivoire"), f.id(F::Country));
    r->setFixedCategoryStringValue(F::Grade, QStringLiteral("VF"), f.id(F::Grade));
    // Tags are stored as positions in the field's list of values: 0 and 2 are red and green, and
    // blue at 1 is left out.
    r->setListIntValue(F::Tags, {0, 2}, f.id(F::Tags));
    r->setRatingIntValue(F::Stars, 3, f.id(F::Stars));
    r->setStdLocation(F::Place, CDataFile::SDTLocation(f.id(F::Place), -33.8688, 151.2093), f.id(F::Place));
    // A time is packed like a date, hour * 65536 + minute * 256 + second: 655360 + 1280 + 7 =
    // 656647.
    r->setTimeIntValue(F::Hour, 10 * 65536 + 5 * 256 + 7, f.id(F::Hour));
}

// A record whose texts test the encoding: quotes in and after long ASCII
// runs, letters of two, three and four bytes in UTF-8, surrogates without
// their partners; numbers of every layout (the formula doubles the price).
void addAwkwardRecord(CsvFixture& f, int i) {
    using F = CsvFixture;
    // The record's number picks one of the eight prices in turn, so a run with a single copy sees
    // the first alone and the runs with 3000 copies see them all.
    static const double prices[] = {1234567.891, -0.000123, 1e-7, 4.5e15, 999999.5, 0.1 + 0.2, 1e300, -0.0};
    QString lone;
    lone += QChar(0xd800); // high without low, then a letter
    lone += QLatin1String("a");
    lone += QChar(0xdc00); // low alone
    lone += QLatin1String("\"");
    lone += QChar(0xd800); // high before high and low
    lone += QChar(0xd83d);
    lone += QChar(0xde00);
    lone += QChar(0xd83d); // high at the end of the text
    CDataFile::slinedata* r = f.addRecord();
    r->setStringValue(F::Title, QStringLiteral("abcdefghijklmnop\"qrstuvw\"\"xyz0123456789\u00e9\u0416\u20ac"),
                      CDataFile::etString, f.id(F::Title));
    r->setStringValue(F::Notes, lone + QStringLiteral("\r\n\"\"\"\"\"\"\"\"\"end"), CDataFile::etText, f.id(F::Notes));
    r->setDoubleValue(F::Price, prices[i % 8], f.id(F::Price));
    // The smallest int is written as a subtraction, since 2147483648 by itself does not fit an int
    // and the literal would get a wider type.
    r->setIntValue(F::Count, i % 2 ? -2147483647 - 1 : 2147483647, CDataFile::etInteger, f.id(F::Count));
    r->setCategoryStringValue(F::Country, QStringLiteral("\u65e5\u672c\U0001F600"), f.id(F::Country));
    r->setListIntValue(F::Tags, {1, 1, 0}, f.id(F::Tags));
    r->setStdLocation(F::Place, CDataFile::SDTLocation(f.id(F::Place), 1e-5 * i, -1e22), f.id(F::Place));
    // A rating of 1000 or 1001 makes a cell of as many marks, far longer than the usual few.
    r->setRatingIntValue(F::Stars, 1000 + i % 2, f.id(F::Stars));
}

// Qt's shortest exact digits in the layout of the export: plain from 1e-6
// up to below 1e21, the exponent form outside.
QString qtShortest(double value) {
    const double size = std::fabs(value);
    // The size is taken without the sign, so -1e21 is laid out like 1e21. Zero, infinity and
    // not-a-number have no digits to shorten and go the plain way. For example 1e20 is written in
    // full, 1e21 gives "1e+21" and 1e-7 gives "1e-07".
    const bool plain = size == 0 || !std::isfinite(value) || (size >= 1e-6 && size < 1e21);
    return QString::number(value, plain ? 'f' : 'e', QLocale::FloatingPointShortest);
}

// Pictures are named by their bare number here and no file is copied, so a test can look at one
// cell without an export folder.
QString exportCell(CsvFixture& f, CDataFile::slinedata* r, int n) {
    return Csv::cellText(*f.df, r, n, Csv::CellStyle(), [](int id) { return QString::number(id); });
}

} // namespace

// The tests climb from single cells and number texts to whole files, then to stopped exports,
// pictures beside the file and copies made through the disk writer. Each one builds its own
// fixture, so files and records of one test are not seen by another.
class TestCsvWriter : public QObject {
    Q_OBJECT
private slots:
    // The texts are those of the record that fillSample fills. It sets no icon, no authors and no
    // value for code 12, which is why these three rows expect an empty cell.
    void cells_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addRow("string keeps quotes for the row") << int(CsvFixture::Title) << "Say \"hi\", then go; ok";
        QTest::addRow("text keeps line breaks") << int(CsvFixture::Notes) << "line 1\nline 2\r\nend";
        QTest::addRow("number shortest, signed") << int(CsvFixture::Price) << "-12.5";
        QTest::addRow("integer") << int(CsvFixture::Count) << "1234567";
        QTest::addRow("date in the database's format") << int(CsvFixture::Bought) << "01/15/2020";
        QTest::addRow("category") << int(CsvFixture::Country) << "Côte d'Ivoire";
        // The separator follows the last tag as well. Authors differ: they are joined with no
        // separator at the end, see authorsInBooks.
        QTest::addRow("tags each followed by a separator") << int(CsvFixture::Tags) << "red; green; ";
        QTest::addRow("rating as stars") << int(CsvFixture::Stars) << "***";
        QTest::addRow("icon empty") << int(CsvFixture::Icon) << "";
        QTest::addRow("authors outside books empty") << int(CsvFixture::Writers) << "";
        QTest::addRow("location keeps the south") << int(CsvFixture::Place) << "-33.8688; 151.2093";
        QTest::addRow("time with seconds") << int(CsvFixture::Hour) << "10:05:07";
        QTest::addRow("code 12 empty") << int(CsvFixture::Code12) << "";
    }
    // The cell is compared before any quoting: the quotes inside the title are still single, as
    // doubling them belongs to the row.
    void cells() {
        QFETCH(int, field);
        CsvFixture f;
        CDataFile::slinedata* r = f.addRecord();
        fillSample(f, r);
        QTEST(exportCell(f, r, field), "text");
    }

    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("millions stay whole") << 1234567.0 << "1234567";
        QTest::addRow("a tenth") << 0.1 << "0.1";
        QTest::addRow("a half") << 0.5 << "0.5";
        QTest::addRow("hundred") << 100.0 << "100";
        QTest::addRow("all digits kept") << 1234567.891 << "1234567.891";
        QTest::addRow("a million plain") << 1e6 << "1000000";
        QTest::addRow("ten millions and a tenth") << 12345678.9 << "12345678.9";
        QTest::addRow("1e15 plain") << 1e15 << "1000000000000000";
        QTest::addRow("negative millions") << -2500000.0 << "-2500000";
        QTest::addRow("largest plain") << 1e20 << "100000000000000000000";
        QTest::addRow("huge uses the exponent") << 1e21 << "1e+21";
        QTest::addRow("smallest plain") << 1e-6 << "0.000001";
        QTest::addRow("tiny uses the exponent") << 1e-7 << "1e-07";
        QTest::addRow("zero") << 0.0 << "0";
    }
    // Besides the expected text, the number must come back when the text is parsed, so a wrong
    // expectation that loses digits would show here too.
    void numbers() {
        QFETCH(double, value);
        QTEST(Csv::numberText(value), "text");
        bool ok = false;
        QCOMPARE(Csv::numberText(value).toDouble(&ok), value);
    }

    // The number texts are made without Qt's formatter, so they are held
    // to what Qt writes: the shortest exact digits, plain from 0.000001 up to
    // below 1e21 and in the exponent form outside; six digits for the other.
    void numbersAsQtWritesThem_data() {
        QTest::addColumn<double>("value");
        // The values sit on both sides of each change of layout, as with 1e21 and the nearest
        // double below it. 11466.25 lies exactly halfway between two six-digit numbers, because
        // .25 has an exact binary form, so it fixes the rounding of ties.
        const struct {
            const char* name;
            double value;
        } rows[] = {
            {"negative", -12.5},
            {"tiny negative", -0.000123},
            {"last plain small", 0.0001},
            {"first exponent small", 0.00001},
            {"a tenth plus two tenths", 0.1 + 0.2},
            {"integer of six digits", 123456.0},
            {"integer of seven digits", 1234567.0},
            {"plain with five trailing zeros", 1.2e6},
            {"exponent past them", 1.2e7},
            {"seventeen digits, plain", 123456789012345680.0},
            {"seventeen digits, exponent", 1.2345678901234568e+22},
            {"1e21", 1e21},
            {"below 1e21", 999999999999999868928.0},
            {"1e15", 1e15},
            {"1e-6", 1e-6},
            {"below 1e-6", 9.999999999999999e-7},
            {"a million", 1e6},
            {"three-digit exponent", 1.5e300},
            {"smallest subnormal", 5e-324},
            {"largest", 1.7976931348623157e308},
            {"negative zero", -0.0},
            {"not a number", std::nan("")},
            {"infinity", HUGE_VAL},
            {"minus infinity", -HUGE_VAL},
            {"rounds up to the next power in six digits", 999999.5},
            {"six-digit exponent boundary", 0.000999999},
            {"six digits of a tie", 11466.25},
            {"six digits of a negative tie", -0.1234565},
        };
        for (const auto& row : rows) {
            QTest::addRow("%s", row.name) << row.value;
        }
    }
    // Two texts are held for each value: the shortest one that keeps the number, and the one of
    // six significant digits, which Qt's format 'g' defines.
    void numbersAsQtWritesThem() {
        QFETCH(double, value);
        QCOMPARE(Csv::numberText(value), qtShortest(value));
        QCOMPARE(Csv::sixDigitText(value), QString::number(value, 'g', 6));
    }

    // The same over many values of every size: any bit pattern, prices,
    // coordinates, whole numbers and powers of ten.
    void numbersAsQtWritesThemEverywhere() {
        // The fixed seed makes each run draw the same numbers, so a failure can be repeated.
        std::mt19937_64 rng(50);
        QString wrong;
        // The lambda keeps the message of a mismatch instead of failing on the spot, because
        // QVERIFY inside it would only leave the lambda. The loop ends once a message is there, at
        // the latest after the round in which it arose.
        const auto check = [&wrong](double value) {
            const QString shortest = qtShortest(value);
            const QString six = QString::number(value, 'g', 6);
            if (Csv::numberText(value) != shortest || Csv::sixDigitText(value) != six) {
                wrong = QStringLiteral("%1 %2: %3 %4").arg(shortest, six, Csv::numberText(value), Csv::sixDigitText(value));
            }
        };
        for (int i = 0; i < 100000 && wrong.isEmpty(); ++i) {
            // Any 64 bits are taken as a double, which also brings in subnormals, infinities and
            // not-a-number. The copy by memcpy is the defined way to reinterpret the bits.
            const quint64 bits = rng();
            double any = 0;
            std::memcpy(&any, &bits, sizeof(any));
            check(any);
            // Whole numbers below ten million divided by 100 give prices up to 99999.99; the next
            // line gives steps of 0.02 up to 199999.98.
            check(double(rng() % 10000000) / 100.0);
            check(double(rng() % 10000000) / 50.0);
            // The quotient runs from 0 to just under 180, so the value moves from -90 to just
            // under 90 in steps of seven decimals, as coordinates do.
            check(-90.0 + double(rng() % 1800000000) / 1e7);
            // Shifting by 8 leaves 56 bits, more than the 53 a double can hold, so many of these
            // whole numbers are rounded in the cast. The sign changes from round to round.
            check(double(qint64(rng() >> 8)) * (i % 2 ? 1 : -1));
            // The remainder becomes an int before 300 is subtracted; in unsigned arithmetic a
            // remainder below 300 would wrap round. The powers run from -300 to 299, so nine times
            // the largest still fits a double.
            check(std::pow(10.0, int(rng() % 600) - 300) * double(1 + rng() % 9));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The first row gives a rating of 3 as three of the chosen marks and the time as its packed
    // number. A rating of zero or below leaves the cell empty, while a time of zero is written as
    // "0".
    void styledCells_data() {
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("ratingText");
        QTest::addColumn<QString>("timeText");
        QTest::addRow("three") << 3 << 656647 << QString(3, QChar(0x2605)) << "656647";
        QTest::addRow("zero is empty") << 0 << 0 << "" << "0";
        QTest::addRow("negative rating is empty") << -2 << 1 << "" << "1";
    }
    void styledCells() {
        QFETCH(int, rating);
        QFETCH(int, time);
        CsvFixture f;
        CDataFile::slinedata* r = f.addRecord();
        r->setRatingIntValue(CsvFixture::Stars, rating, f.id(CsvFixture::Stars));
        r->setTimeIntValue(CsvFixture::Hour, time, f.id(CsvFixture::Hour));
        Csv::CellStyle style;
        style.ratingMark = QString(QChar(0x2605));
        style.packedTime = true;
        // The function that names pictures is left empty, since neither a rating nor a time has a
        // picture to name.
        QTEST(Csv::cellText(*f.df, r, CsvFixture::Stars, style, {}), "ratingText");
        QTEST(Csv::cellText(*f.df, r, CsvFixture::Hour, style, {}), "timeText");
    }

    void authorsInBooks() {
        CsvFixture f(100);
        CDataFile::slinedata* r = f.addRecord();
        r->setListStringValue(CsvFixture::Writers, {QStringLiteral("Ann Lee"), QStringLiteral("Bo Yu")},
                              f.id(CsvFixture::Writers));
        QCOMPARE(exportCell(f, r, CsvFixture::Writers), QStringLiteral("Ann Lee; Bo Yu"));
    }

    // Outside a books collection too, the authors are written, and the icon
    // as its picture's file name beside the CSV; Python reads them, and an
    // import gives them back.
    void authorsAndIconOutsideBooks() {
        using F = CsvFixture;
        // Type 22 is not the books type, for which the other tests use 100.
        CsvFixture f(22);
        f.images->putImage(0x2a, Qt::red);
        CDataFile::slinedata* r = f.addRecord();
        r->setListStringValue(F::Writers, {QStringLiteral("Ann Lee"), QStringLiteral("Bo \"Yu\"")}, f.id(F::Writers));
        r->setIntValue(F::Icon, 0x2a, CDataFile::etIcon, f.id(F::Icon));
        f.addRecord(); // no authors, no icon
        // The folder has to exist before the export; failedExportKeepsOldFile counts on write
        // failing where it does not.
        QDir().mkpath(f.csvFolder());
        const QString path = f.csvFolder() + QStringLiteral("out.csv");
        Csv::Exporter exporter(f.df.get(), f.images.get());
        QVERIFY2(exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral(",")), qPrintable(exporter.errorString()));
        QVERIFY(exporter.picturesNotCopied().isEmpty());
        QByteArray out;
        QByteArray err;
        const int code = hxtest::runPython(QStringLiteral("csvmodel.py"),
                                           {QStringLiteral("check"), path, QStringLiteral("UTF-8"), QStringLiteral(",")},
                                           &out, &err);
        QVERIFY2(code == 0, err.constData());
        const QJsonArray rows = QJsonDocument::fromJson(out).array();
        // Four rows: the ids, the captions and the two records. Record 0 is therefore row 2, and
        // the empty record is row 3.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).toArray().at(F::Writers).toString(), QStringLiteral("writers"));
        QCOMPARE(rows.at(2).toArray().at(F::Writers).toString(), QStringLiteral("Ann Lee; Bo \"Yu\""));
        // The file name carries the picture's number as eight hexadecimal digits, so 0x2a becomes
        // img0000002a.jpg.
        QCOMPARE(rows.at(2).toArray().at(F::Icon).toString(), QStringLiteral("img0000002a.jpg"));
        QCOMPARE(rows.at(3).toArray().at(F::Writers).toString(), QString());
        QCOMPARE(rows.at(3).toArray().at(F::Icon).toString(), QString());
        QCOMPARE(readAll(f.csvFolder() + QStringLiteral("img0000002a.jpg")),
                 readAll(f.images->getNamebyID(0x2a, false)));

        CsvFixture to(22);
        const Csv::FileContents contents = Csv::readFile(path, QStringLiteral("UTF-8"), QStringLiteral(","));
        QVERIFY(contents.ok);
        // The names in the CSV are bare file names, so the converter is given the folder of the
        // exported file, not one of the target's own.
        Csv::RowConverter converter(to.df.get(), to.images.get(), f.csvFolder());
        // convert hands a new record to its caller, who has to delete it; the unique pointer does
        // so here.
        std::unique_ptr<CDataFile::slinedata> back(
            converter.convert(contents.table.rows.at(0), Csv::columnMap(*to.df, contents.table.header)));
        QVERIFY(back);
        QCOMPARE(back->getStringList(F::Writers, to.id(F::Writers)), (QStringList{"Ann Lee", "Bo \"Yu\""}));
        const int icon = back->getIntValue(F::Icon, CDataFile::etIcon, to.id(F::Icon));
        QVERIFY(icon > 0);
        // The target store numbers its pictures itself, so the two are compared by their bytes and
        // not by their numbers.
        QCOMPARE(readAll(to.images->getNamebyID(icon, false)), readAll(f.images->getNamebyID(0x2a, false)));
        QVERIFY(converter.leftovers().refusedValues.isEmpty());
    }

    // Python's csv module reads every file back and, writing its rows with
    // every cell quoted and CR LF, gives the same bytes.
    void pythonReadsExport_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("delimiter");
        const QStringList codecs = {"UTF-8", "UTF-16", "UTF-16BE", "UTF-16LE", "Windows-1251", "Windows-1252",
                                    "Windows-1253", "Windows-1254", "Windows-1255", "Windows-1256",
                                    "Windows-1257", "Windows-1258"};
        const QStringList delimiters = {",", ";", "\t"};
        // The delimiters are dealt out in turn, not combined with each codec: the twelve codecs
        // use each of the three delimiters four times.
        for (int i = 0; i < codecs.size(); ++i) {
            const QString delimiter = delimiters.at(i % 3);
            QTest::addRow("%s %s", qPrintable(codecs.at(i)), qPrintable(pythonDelimiter(delimiter)))
                << codecs.at(i) << delimiter;
        }
    }
    // The script reports through its exit code and error output, which becomes the failure
    // message. What it prints is the file's rows as JSON, used below for spot checks.
    void pythonReadsExport() {
        QFETCH(QString, codec);
        QFETCH(QString, delimiter);
        CsvFixture f;
        fillSample(f, f.addRecord());
        f.addRecord(); // default values
        QDir().mkpath(f.csvFolder());
        const QString path = f.csvFolder() + QStringLiteral("out.csv");
        Csv::Exporter exporter(f.df.get(), f.images.get());
        QVERIFY2(exporter.write(path, codec, delimiter), qPrintable(exporter.errorString()));
        QByteArray out;
        QByteArray err;
        const int code = hxtest::runPython(QStringLiteral("csvmodel.py"),
                                           {QStringLiteral("check"), path, codec, pythonDelimiter(delimiter)},
                                           &out, &err);
        QVERIFY2(code == 0, err.constData());
        const QJsonArray rows = QJsonDocument::fromJson(out).array();
        // Two header rows and two records. A line break inside the notes that was not quoted
        // properly would raise this count.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).toArray().size(), f.df->doc.docHeader.size());
        QCOMPARE(rows.at(0).toArray().at(2).toString(), QStringLiteral("price"));
        QCOMPARE(rows.at(1).toArray().at(1).toString(), QStringLiteral("Notes \"quoted\""));
        QCOMPARE(rows.at(2).toArray().at(1).toString(), QStringLiteral("line 1\nline 2\r\nend"));
    }

    // Numbers a person types, large ones among them, are written without an
    // exponent and Python reads each back as the stored double; the formula
    // (twice the price) as well. The price shows a currency, which the file
    // never carries.
    void pythonReadsNumbersBack() {
        CsvFixture f;
        f.df->doc.docHeader[CsvFixture::Price].flags = 1;
        // The formula names the price by its field id, so the total can be predicted as twice the
        // price.
        f.df->doc.docHeader[CsvFixture::Total].values = QStringList{QStringLiteral("f_price * 2")};
        f.df->doc.curSettings.curPosition = 1;
        f.df->doc.curSettings.curSymbol = QStringLiteral("$");
        QVector<double> values;
        for (const hxtest::PersonNumber& n : hxtest::kPersonNumbers) {
            values.append(n.value);
        }
        for (double value : qAsConst(values)) {
            CDataFile::slinedata* r = f.addRecord();
            r->setDoubleValue(CsvFixture::Price, value, f.id(CsvFixture::Price));
            // Computed after the price is set, or the total would be made from the old price. The
            // second argument is the record's position: it has just been appended, so that is the
            // last one.
            f.df->calcFormula(r, f.df->doc.records.size() - 1);
        }
        QDir().mkpath(f.csvFolder());
        const QString path = f.csvFolder() + QStringLiteral("numbers.csv");
        Csv::Exporter exporter(f.df.get(), f.images.get());
        QVERIFY2(exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral(",")), qPrintable(exporter.errorString()));
        QByteArray out;
        QByteArray err;
        const int code = hxtest::runPython(
            QStringLiteral("csvmodel.py"),
            {QStringLiteral("numbers"), path, QStringLiteral("UTF-8"), QStringLiteral(","), QStringLiteral("price"),
             QStringLiteral("total")},
            &out, &err);
        QVERIFY2(code == 0, err.constData());
        const QJsonObject read = QJsonDocument::fromJson(out).object();
        const QJsonArray prices = read.value(QStringLiteral("price")).toArray();
        const QJsonArray totals = read.value(QStringLiteral("total")).toArray();
        // Sizes come first: with a shorter array the loop below would read past its end.
        QCOMPARE(prices.size(), values.size());
        QCOMPARE(totals.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(prices.at(i).toDouble(), values.at(i));
            // Doubling a double merely raises its exponent, so the expected total brings in no
            // rounding of its own.
            QCOMPARE(totals.at(i).toDouble(), values.at(i) * 2);
        }
    }

    // The export writes its rows straight into large pieces; every file must
    // hold exactly the bytes of the cells the export defines, row by row.
    void fileHoldsTheCellRows_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("stars");
        QTest::addColumn<int>("docType");
        // Each copy adds three records, the sample, one with odd tags and the awkward one, so 3000
        // copies make 9000 rows.
        QTest::addColumn<int>("copies"); // of the varied records; 3,000 pass the size of one piece
        QTest::addRow("UTF-8, comma") << "UTF-8" << "," << false << 0 << 1;
        QTest::addRow("UTF-8, stars and packed time") << "UTF-8" << ";" << true << 0 << 1;
        QTest::addRow("UTF-16, tab, books") << "UTF-16" << "\t" << true << 100 << 1;
        QTest::addRow("Windows-1251, a multi-character delimiter") << "Windows-1251" << "::" << false << 0 << 1;
        QTest::addRow("many pieces, UTF-16BE") << "UTF-16BE" << "," << true << 100 << 3000;
        QTest::addRow("many pieces, UTF-8, a delimiter beyond ASCII") << "UTF-8" << "\u00a7|" << true << 0 << 3000;
    }
    void fileHoldsTheCellRows() {
        QFETCH(QString, codec);
        QFETCH(QString, delimiter);
        QFETCH(bool, stars);
        QFETCH(int, docType);
        QFETCH(int, copies);
        CsvFixture f(docType);
        // A tag's text comes from the field's list of values and not from the record, so a quote
        // and letters beyond ASCII are put there as well.
        f.df->doc.docHeader[CsvFixture::Tags].values[1] = QStringLiteral("bl\"ue \u00e9\u20ac");
        // Picture 0x2a exists and 0x2c does not. Both are named in the cell all the same, which
        // the check of the expected text further down relies on.
        f.images->putImage(0x2a, Qt::red);
        const QString pictures = f.id(CsvFixture::Pictures);
        for (int i = 0; i < copies; ++i) {
            CDataFile::slinedata* r = f.addRecord();
            fillSample(f, r);
            r->appendListIdNameImg(CsvFixture::Pictures, idNameImg{0x2a, QStringLiteral("a")}, pictures);
            r->appendListIdNameImg(CsvFixture::Pictures, idNameImg{0x2c, QStringLiteral("missing")}, pictures);
            r->setListStringValue(CsvFixture::Writers, {QStringLiteral("Ann \"A\" Lee"), QStringLiteral("Bo")},
                                  f.id(CsvFixture::Writers));
            // The ratings run from -1 to 5 and replace the sample's 3, so empty cells and cells of
            // different lengths alternate.
            r->setRatingIntValue(CsvFixture::Stars, i % 7 - 1, f.id(CsvFixture::Stars));
            // Years 1990 to 2029, month 1 (the 256) and days 1 to 28, which exist in any month.
            // Copy 0 gives 1 January 1990.
            r->setDateIntValue(CsvFixture::Bought, (1990 + i % 40) * 65536 + 256 + 1 + i % 28, f.id(CsvFixture::Bought));
            f.addRecord()->setListIntValue(CsvFixture::Tags, {5, 1, -1}, f.id(CsvFixture::Tags)); // out of the list
            addAwkwardRecord(f, i);
        }
        // Formulas are computed in a pass of their own, once the records have their final prices
        // and positions.
        for (int i = 0; i < f.df->doc.records.size(); ++i) {
            f.df->calcFormula(f.df->doc.records.at(i), i);
        }
        Csv::CellStyle style;
        if (stars) {
            style.ratingMark = QString(QChar(0x2605));
            style.packedTime = true;
        }
        QDir().mkpath(f.csvFolder());
        const QString path = f.csvFolder() + QStringLiteral("out.csv");
        Csv::Exporter exporter(f.df.get(), f.images.get());
        exporter.setCellStyle(style);
        QVERIFY2(exporter.write(path, codec, delimiter), qPrintable(exporter.errorString()));

        // The expected text is joined from the exporter's own cells, so this test holds how cells
        // become bytes, while the tests above hold what a cell contains.
        QString text = Csv::row(exporter.idRow(), delimiter) + Csv::row(exporter.captionRow(), delimiter);
        // This copier works in the folder the export has just filled. It finds equal pictures
        // there and gives the same names again; with other bytes in place a name would get a
        // suffix, as in imagesBesideTheFile.
        Csv::ImageCopier copier(f.images.get(), f.csvFolder());
        for (CDataFile::slinedata* r : qAsConst(f.df->doc.records)) {
            text += Csv::row(exporter.recordRow(r, copier), delimiter);
        }
        QVERIFY(text.contains(QStringLiteral("img0000002a.jpg\r\nimg0000002c.jpg\r\n")));
        // The header is ignored, so the encoder writes no byte order mark, which the export does
        // not write either. The whole text goes through in one call; equal bytes show that the
        // borders between the export's pieces split no character.
        std::unique_ptr<QTextEncoder> encoder(
            QTextCodec::codecForName(codec.toLatin1())->makeEncoder(QTextCodec::IgnoreHeader));
        const QByteArray expected = encoder->fromUnicode(text);
        const QByteArray written = readAll(path);
        // The sizes are compared first because they make a readable failure; the content follows
        // as a plain yes or no.
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
    }

    // The arrays for UTF-16 are given their length, since they hold zero bytes at which a C string
    // would end. In them the quote, 0x22, comes before its zero byte in little-endian order and
    // after it in big-endian order.
    void byteOrder_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QByteArray>("start");
        QTest::addRow("UTF-8 without mark") << "UTF-8" << QByteArray("\"a\"");
        QTest::addRow("UTF-16 little-endian, no mark") << "UTF-16" << QByteArray("\"\0a\0", 4);
        QTest::addRow("UTF-16BE") << "UTF-16BE" << QByteArray("\0\"\0a", 4);
    }
    void byteOrder() {
        QFETCH(QString, codec);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        Csv::Writer writer(dir.filePath(QStringLiteral("x.csv")), codec, QStringLiteral(","));
        QVERIFY(writer.open());
        QVERIFY(writer.writeRow({QStringLiteral("a")}));
        // The bytes are looked at only after commit, the step that completes the file.
        QVERIFY(writer.commit());
        QVERIFY(readAll(dir.filePath(QStringLiteral("x.csv"))).startsWith(start));
    }

    void emptyDatabaseGivesHeaders() {
        CsvFixture f;
        const QString path = f.dir.filePath(QStringLiteral("empty.csv"));
        Csv::Exporter exporter(f.df.get(), f.images.get());
        QVERIFY(exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral("\t")));
        // Splitting at each LF is enough here because no id or caption holds a line break. The CR
        // stays at the end of each piece, which the check for code12 includes.
        const QList<QByteArray> lines = readAll(path).split('\n');
        QCOMPARE(lines.size(), 3); // two rows and what follows the last LF
        QVERIFY(lines.at(0).startsWith("\"title\"\t\"notes\"\t"));
        QVERIFY(lines.at(0).endsWith("\"code12\"\r"));
        QVERIFY(lines.at(2).isEmpty());
    }

    // A stopped export writes nothing, whenever it stops: the file there
    // before keeps its bytes, no temporary file is left, and of the pictures
    // beside it only those that were there before stay.
    void stopWritesNothing_data() {
        QTest::addColumn<int>("stopAfter"); // rows
        // The second row matters because all three records are written by then: a stop at the very
        // end still has to undo the export.
        QTest::addRow("after the first row") << 1;
        QTest::addRow("after the last row") << 3;
    }
    void stopWritesNothing() {
        QFETCH(int, stopAfter);
        CsvFixture f;
        f.images->putImage(0x2a, Qt::red);
        f.images->putImage(0x2b, Qt::blue);
        const QString id = f.id(CsvFixture::Pictures);
        // Two pictures over three records: 0x2a is put beside the file beforehand and must stay,
        // 0x2b is copied by the export and must go, though two records name it.
        for (const int image : {0x2a, 0x2b, 0x2b}) {
            CDataFile::slinedata* r = f.addRecord();
            fillSample(f, r);
            r->setListIdNameImg(CsvFixture::Pictures, {idNameImg{image, QStringLiteral("p")}}, id);
        }
        QDir().mkpath(f.csvFolder());
        QFile::copy(f.images->getNamebyID(0x2a, false), f.csvFolder() + QStringLiteral("img0000002a.jpg"));
        const QString path = f.csvFolder() + QStringLiteral("stop.csv");
        writeAll(path, "old bytes");
        Csv::Exporter exporter(f.df.get(), f.images.get());
        // The function gets the number of rows written so far and stops the export by returning
        // false: with stopAfter 1 that happens at the first row.
        exporter.setProgress([stopAfter](int written) { return written < stopAfter; });
        // A stop is not an error: write returns true, and stopped() is what tells it from a
        // finished export.
        QVERIFY(exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral(",")));
        QVERIFY(exporter.stopped());
        QCOMPARE(readAll(path), QByteArray("old bytes"));
        // Hidden files are listed too, so a temporary file left under a hidden name would be
        // found.
        QCOMPARE(QDir(f.csvFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("img0000002a.jpg"), QStringLiteral("stop.csv")}));
        QVERIFY(exporter.picturesNotCopied().isEmpty());

        // Not stopped, the same export replaces the file.
        exporter.setProgress([](int) { return true; });
        QVERIFY(exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral(",")));
        QVERIFY(!exporter.stopped());
        // The split takes away the two header lines, so three rows are the three records.
        QCOMPARE(Csv::split(QString::fromUtf8(readAll(path)), QLatin1Char(',')).rows.size(), 3);
        QVERIFY(QFileInfo::exists(f.csvFolder() + QStringLiteral("img0000002b.jpg")));
    }

    // A file that cannot be created is reported with its name.
    void failedExportKeepsOldFile() {
        CsvFixture f;
        fillSample(f, f.addRecord());
        // The folders in this path are never made, which is what keeps the file from being
        // created.
        const QString path = f.dir.filePath(QStringLiteral("missing/folder/out.csv"));
        Csv::Exporter exporter(f.df.get(), f.images.get());
        QVERIFY(!exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral(",")));
        QVERIFY(exporter.errorString().contains(QStringLiteral("out.csv")));
    }

    // Pictures go beside the CSV file; one already there with other bytes is
    // never overwritten.
    void imagesBesideTheFile() {
        CsvFixture f;
        f.images->putImage(0x2a, Qt::red);
        f.images->putImage(0x2b, Qt::blue);
        CDataFile::slinedata* r = f.addRecord();
        const QString id = f.id(CsvFixture::Pictures);
        r->appendListIdNameImg(CsvFixture::Pictures, idNameImg{0x2a, QStringLiteral("a")}, id);
        r->appendListIdNameImg(CsvFixture::Pictures, idNameImg{0x2b, QStringLiteral("b")}, id);
        r->appendListIdNameImg(CsvFixture::Pictures, idNameImg{0x2c, QStringLiteral("missing")}, id);
        QDir().mkpath(f.csvFolder());
        // The same picture is already there; another file has the second name.
        QFile::copy(f.images->getNamebyID(0x2a, false), f.csvFolder() + QStringLiteral("img0000002a.jpg"));
        writeAll(f.csvFolder() + QStringLiteral("img0000002b.jpg"), "someone else's picture");

        Csv::ImageCopier copier(f.images.get(), f.csvFolder());
        const QString cell = Csv::cellText(*f.df, r, CsvFixture::Pictures, Csv::CellStyle(),
                                           [&copier](int n) { return copier.copy(n); });
        // Three cases in one cell: an equal file is reused under its name, a different one makes
        // the copy take the suffix -1, and a missing picture is still named although no file is
        // made for it.
        QCOMPARE(cell, QStringLiteral("img0000002a.jpg\r\nimg0000002b-1.jpg\r\nimg0000002c.jpg\r\n"));
        QCOMPARE(readAll(f.csvFolder() + QStringLiteral("img0000002b.jpg")), QByteArray("someone else's picture"));
        QCOMPARE(readAll(f.csvFolder() + QStringLiteral("img0000002b-1.jpg")),
                 readAll(f.images->getNamebyID(0x2b, false)));
        QVERIFY(!QFileInfo::exists(f.csvFolder() + QStringLiteral("img0000002c.jpg")));
        // Only the missing picture is listed, once, however often it is named.
        copier.copy(0x2c);
        QCOMPARE(copier.notCopied(), QStringList{f.images->getNamebyID(0x2c, false)});
    }

    // The export lists every picture it could not put beside the file: one
    // missing from the image folder and one that is no file there.
    void picturesNotCopiedAreListed() {
        CsvFixture f;
        f.images->putImage(0x2a, Qt::red);
        // A folder is made under the very name the picture file would have. The name exists, so a
        // test for existence alone would not notice that there is nothing to copy.
        QVERIFY(QDir().mkpath(f.images->getNamebyID(0x2b, false)));
        CDataFile::slinedata* r = f.addRecord();
        const QString id = f.id(CsvFixture::Pictures);
        for (const int image : {0x2a, 0x2b, 0x2c}) {
            r->appendListIdNameImg(CsvFixture::Pictures, idNameImg{image, QStringLiteral("p")}, id);
        }
        QDir().mkpath(f.csvFolder());
        Csv::Exporter exporter(f.df.get(), f.images.get());
        QVERIFY(exporter.write(f.csvFolder() + QStringLiteral("out.csv"), QStringLiteral("UTF-8"),
                               QStringLiteral(",")));
        // The list follows the order in which the record names the pictures.
        QCOMPARE(exporter.picturesNotCopied(),
                 (QStringList{f.images->getNamebyID(0x2b, false), f.images->getNamebyID(0x2c, false)}));
        QVERIFY(QFileInfo(f.csvFolder() + QStringLiteral("img0000002a.jpg")).isFile());
        QVERIFY(!QFileInfo::exists(f.csvFolder() + QStringLiteral("img0000002b.jpg")));
        // The next export starts its list afresh.
        r->setListIdNameImg(CsvFixture::Pictures, {idNameImg{0x2a, QStringLiteral("p")}}, id);
        QVERIFY(exporter.write(f.csvFolder() + QStringLiteral("out.csv"), QStringLiteral("UTF-8"),
                               QStringLiteral(",")));
        QVERIFY(exporter.picturesNotCopied().isEmpty());
    }

    // On a slow disk each removal of a stopped export's pictures takes
    // milliseconds: the window, which turns in `paced`, still turns every
    // few milliseconds all through the removal, not only once a few hundred
    // files are gone.
    void slowRemovalKeepsTurning() {
        CsvFixture f;
        // Pictures the export copied: more than kRemovePace of them.
        constexpr int kPictures = 300;
        QDir().mkpath(f.csvFolder());
        Csv::ImageCopier copier(f.images.get(), f.csvFolder());
        for (int i = 0; i < kPictures; ++i) {
            // The content does not matter to the copier, which moves bytes and does not decode
            // them, so three letters stand in for a picture.
            writeAll(f.images->getNamebyID(0x100 + i, false), "jpg");
            copier.copy(0x100 + i);
        }
        QCOMPARE(QDir(f.csvFolder()).entryList(QDir::Files).size(), kPictures);
        QVERIFY(copier.notCopied().isEmpty());
        hxtest::SlowRemovals slow;
        // Removal goes through a function that can be replaced, so the test slows it down and
        // counts it without a slow disk.
        copier.setRemoveFunction(slow.remover());
        slow.run([&copier](const hxtest::SlowRemovals::Paced& paced) { copier.removeCopies(paced); });
        const int removals = slow.removals;
        const qint64 longest = slow.longest;
        const QStringList& calls = slow.calls;
        const int kRemoveMs = slow.delayMs;
        qInfo("%d removals in %lld ms, %d turns, the longest gap %lld ms", removals, slow.at.last(),
              int(slow.at.size() - 1), longest);
        // Each copy is removed once. The two checks after it separate the folders: the copies are
        // gone, and the pictures in the image folder they came from are untouched.
        QCOMPARE(removals, kPictures);
        QCOMPARE(QDir(f.csvFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(f.images->folder).entryList(QDir::Files).size(), kPictures);
        // Turned by time, the gap is kRemovePaceMs and one removal, about
        // 20 ms; turned only by count, at least kRemovePace removals, over
        // 1 s here. The bound is a fifth of that, ten times the paced gap,
        // so a loaded machine's stalls do not fail it.
        QVERIFY2(longest < Csv::ImageCopier::kRemovePace * kRemoveMs / 5,
                 qPrintable(QStringLiteral("the longest gap between turns was %1 ms; turns at ms:removed %2")
                                .arg(longest)
                                .arg(calls.join(QLatin1Char(' ')))));
    }

    // Copied by the writer, an export is the one made here at once: the
    // same bytes, every picture beside it, none left half-made, and a
    // picture that could not be copied listed once it has answered.
    void writerCopiesWholeExport_data() {
        QTest::addColumn<int>("delayMs"); // before each request to the disk
        QTest::addRow("quick disk") << 0;
        QTest::addRow("slow disk") << 3;
    }
    void writerCopiesWholeExport() {
        QFETCH(int, delayMs);
        CsvFixture f;
        const QString id = f.id(CsvFixture::Pictures);
        for (int i = 0; i < 12; ++i) {
            // Each picture has its own length and its own letter, so two that were mixed up would
            // show when the files are compared.
            writeAll(f.images->getNamebyID(0x100 + i, false), QByteArray(100000 + i, char('a' + i)));
            CDataFile::slinedata* r = f.addRecord();
            fillSample(f, r);
            // Each record names two of its own and one the record before named.
            r->setListIdNameImg(CsvFixture::Pictures,
                                {idNameImg{0x100 + i, QStringLiteral("a")}, idNameImg{0x200 + i, QStringLiteral("b")},
                                 idNameImg{0x100 + qMax(0, i - 1), QStringLiteral("c")}},
                                id);
            if (i != 5) { // 0x205 is missing from the image folder
                writeAll(f.images->getNamebyID(0x200 + i, false), QByteArray(2 << 20, char('A' + i)));
            }
        }
        const QString here = f.dir.path() + QStringLiteral("/here/");
        QDir().mkpath(here);
        QDir().mkpath(f.csvFolder());
        // The same export without a writer gives the reference folder: its file, its pictures and
        // their names are what the run with the writer has to match.
        Csv::Exporter quick(f.df.get(), f.images.get());
        QVERIFY(quick.write(here + QStringLiteral("out.csv"), QStringLiteral("UTF-8"), QStringLiteral(",")));

        // Declared before the exporter that is given its address, so it is destroyed after it.
        hxplatform::DiskWriter writer;
        writer.setBeforeRequestHook([delayMs] { QThread::msleep(delayMs); });
        Csv::Exporter exporter(f.df.get(), f.images.get());
        exporter.setWriter(&writer);
        int asked = 0;
        // The function only counts its calls and never stops the export, since the raised count is
        // above zero.
        exporter.setProgress([&asked](int) { return ++asked > 0; });
        const QString path = f.csvFolder() + QStringLiteral("out.csv");
        QVERIFY2(exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral(",")), qPrintable(exporter.errorString()));
        QVERIFY(!exporter.stopped());
        QCOMPARE(readAll(path), readAll(here + QStringLiteral("out.csv")));
        QCOMPARE(exporter.picturesNotCopied(), QStringList{f.images->getNamebyID(0x205, false)});
        // The listing is compared before the contents, so a file too many in the export's folder
        // is caught as well; the loop below goes through the names of the reference alone.
        QCOMPARE(QDir(f.csvFolder()).entryList(QDir::Files | QDir::Hidden), QDir(here).entryList(QDir::Files | QDir::Hidden));
        for (const QString& name : QDir(here).entryList(QDir::Files)) {
            QVERIFY2(readAll(f.csvFolder() + name) == readAll(here + name), qPrintable(name));
        }
        // There are twelve records, so the progress function has to be asked at least once for
        // each on average, also while copies are being made elsewhere.
        QVERIFY(asked >= 12);
    }

    // A stop that comes while one item's large pictures are being copied
    // is seen at once, not once the item's last picture is in place: the
    // copy under way stops at its next piece, the others never start, the
    // file there before keeps its bytes and nothing the export copied stays.
    void stopDuringLargeItemCopies() {
        CsvFixture f;
        constexpr int kPictures = 10;
        constexpr int kRequestMs = 20;
        QList<idNameImg> pictures;
        for (int i = 0; i < kPictures; ++i) {
            writeAll(f.images->getNamebyID(0x100 + i, false), QByteArray(3 << 20, char('a' + i)));
            pictures.append(idNameImg{0x100 + i, QStringLiteral("p")});
        }
        const QString id = f.id(CsvFixture::Pictures);
        // Two records name the same ten pictures, so the first item's copies are still being made
        // when the stop comes and there is a further item that must not follow.
        for (int r = 0; r < 2; ++r) {
            CDataFile::slinedata* record = f.addRecord();
            fillSample(f, record);
            record->setListIdNameImg(CsvFixture::Pictures, pictures, id);
        }
        QDir().mkpath(f.csvFolder());
        const QString path = f.csvFolder() + QStringLiteral("stop.csv");
        writeAll(path, "old bytes");

        // Each copy makes at least six requests (open, create, three pieces,
        // rename): the item's copies take over 1.2 s.
        hxplatform::DiskWriter writer;
        // Atomic, so that the count may be raised on one thread while the test reads it on
        // another.
        std::atomic<int> requests{0};
        writer.setBeforeRequestHook([&requests] {
            ++requests;
            QThread::msleep(kRequestMs);
        });
        Csv::Exporter exporter(f.df.get(), f.images.get());
        exporter.setWriter(&writer);
        constexpr int kClickMs = 100;
        bool stop = false;
        // A timer fires only while events are processed. The click therefore gets through only if
        // write lets events run while it waits for the copies.
        QTimer::singleShot(kClickMs, [&stop] { stop = true; });
        exporter.setProgress([&stop](int) { return !stop; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(exporter.write(path, QStringLiteral("UTF-8"), QStringLiteral(",")));
        const qint64 done = clock.elapsed();
        const int made = requests;
        qInfo("stopped %lld ms after the click, after %d requests", done - kClickMs, made);
        // Seen only between items, the stop comes after all ten copies.
        QVERIFY2(done - kClickMs < kPictures * 6 * kRequestMs / 2,
                 qPrintable(QStringLiteral("the export ended %1 ms after the stop, after %2 requests to the disk")
                                .arg(done - kClickMs)
                                .arg(made)));
        QVERIFY(exporter.stopped());
        // Makes sure the click took place; without it the time measured above would say nothing.
        QVERIFY(stop);
        QCOMPARE(readAll(path), QByteArray("old bytes"));
        QCOMPARE(QDir(f.csvFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("stop.csv")});
    }
};

// The tests first fix what split, detectDelimiter and decode give for a whole text. FileReader,
// which reads a file in blocks, is then held to the same rows, and to failing with a named reason
// on overlong rows and on files that change.
class TestCsvReader : public QObject {
    Q_OBJECT
private slots:
    // No captions test is passed to split in these rows, so the second line is dropped whatever it
    // holds. Quotes are removed from the header at once but kept in data cells, which unquote
    // resolves later.
    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("header quotes dropped, data quotes kept")
            << "\"a\",\"b\"\r\ncap\r\n\"x\",\"y\"\r\n" << QStringList{"H:a|b", "\"x\"|\"y\""};
        QTest::addRow("only headers") << "a,b\r\nA,B\r\n" << QStringList{"H:a|b"};
        QTest::addRow("single header line loses the first data line")
            << "a\n1\n2\n" << QStringList{"H:a", "2"};
        QTest::addRow("quoted delimiter and line ends")
            << "a,b\nc\n\"1,\r\n2\",\"x\ny\"\n" << QStringList{"H:a|b", "\"1,\r\n2\"|\"x\ny\""};
        QTest::addRow("empty lines give nothing") << "a\n\n\r\nc\r\n\r\n1\n\n2" << QStringList{"H:a", "1", "2"};
        QTest::addRow("LF and CR LF alike") << "a\r\nc\r\n1\n2\r\n" << QStringList{"H:a", "1", "2"};
        QTest::addRow("last line without line end") << "a\nc\n1" << QStringList{"H:a", "1"};
        QTest::addRow("leading line end empties the header")
            << "\na,b\nc\n1,2\n" << QStringList{"H:", "c", "1|2"};
        // Two delimiters with nothing around them make three empty cells; the line is not empty
        // and stays a row.
        QTest::addRow("empty cells") << "a,b,c\nc\n,,\n" << QStringList{"H:a|b|c", "||"};
        QTest::addRow("doubled quotes stay for the row") << "a\nc\n\"say \"\"hi\"\"\"\n"
                                                          << QStringList{"H:a", "\"say \"\"hi\"\"\""};
        QTest::addRow("characters above 255 are text") << "a\nc\n\u20ac\u2605\n" << QStringList{"H:a", "\u20ac\u2605"};
        QTest::addRow("empty text") << "" << QStringList{"H:"};
    }
    void split() {
        QFETCH(QString, text);
        QTEST(printed(Csv::split(text, QLatin1Char(','))), "lines");
    }

    void detect_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        // Two commas and two semicolons: the semicolon wins the tie. The next row has tab beating
        // comma, and with no candidate at all the answer is tab.
        QTest::addRow("two of each but tab: semicolon") << QByteArray("a,b;c,d;e\n") << ";";
        QTest::addRow("tabs tie commas: tab") << QByteArray("a\tb,c\td,e\n") << "\t";
        QTest::addRow("nothing: tab") << QByteArray("abc\n") << "\t";
        QTest::addRow("empty: tab") << QByteArray() << "\t";
        QTest::addRow("commas win") << QByteArray("a,b,c;d\n") << ",";
        QTest::addRow("only the first line counts") << QByteArray("a,b\n;;;;;;\n") << ",";
        // The commas start at byte 16375 and are not counted although they are in the first line,
        // so what remains is a line without delimiters.
        QTest::addRow("past the limit is not read")
            << QByteArray(16375, 'x') + QByteArray(",,,\n") << "\t";
    }
    void detect() {
        QFETCH(QByteArray, bytes);
        QTEST(QString(Csv::detectDelimiter(bytes)), "delimiter");
    }

    // A mark at the start of the bytes decides over the chosen codec; the choice counts only where
    // there is no mark, and a codec name that is not known falls back to UTF-8. In no row does the
    // mark itself become part of the text.
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("text");
        QTest::addRow("UTF-8 mark over a chosen ANSI") << QByteArray("\xef\xbb\xbf\xc3\xa9") << "Windows-1251"
                                                    << "\u00e9";
        // The length is given because the last byte is a zero, at which a C string would end.
        QTest::addRow("UTF-16 little-endian mark") << QByteArray("\xff\xfe\xe9\x00", 4) << "UTF-8" << "\u00e9";
        QTest::addRow("UTF-16 big-endian mark") << QByteArray("\xfe\xff\x00\xe9", 4) << "UTF-16LE" << "\u00e9";
        QTest::addRow("UTF-16LE with its own mark") << QByteArray("\xff\xfe\x41\x00", 4) << "UTF-16LE" << "A";
        QTest::addRow("Windows-1251 without mark") << QByteArray("\xc0") << "Windows-1251" << "\u0410";
        QTest::addRow("unknown codec reads UTF-8") << QByteArray("\xc3\xa9") << "nonsense" << "\u00e9";
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, codec);
        QTEST(Csv::decode(bytes, codec), "text");
    }

    // Files written by Python's csv module with minimal quoting.
    void pythonFiles_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("bom");
        QTest::addColumn<QString>("choice");
        // The last column is the delimiter choice passed to the reader; "Auto" leaves it to be
        // found from the file's first line.
        QTest::addRow("UTF-8 LF") << "UTF-8" << "," << "lf" << "nobom" << ",";
        QTest::addRow("UTF-8 CR LF with mark, auto") << "UTF-8" << "," << "crlf" << "bom" << "Auto";
        QTest::addRow("UTF-16 with mark, semicolon") << "UTF-16LE" << ";" << "crlf" << "bom" << ";";
        QTest::addRow("UTF-16BE with mark read as UTF-8") << "UTF-16BE" << "tab" << "lf" << "bom" << "\t";
        QTest::addRow("Windows-1251 tab, auto") << "Windows-1251" << "tab" << "crlf" << "nobom" << "Auto";
    }
    void pythonFiles() {
        QFETCH(QString, codec);
        QFETCH(QString, delimiter);
        QFETCH(QString, lineEnd);
        QFETCH(QString, bom);
        QFETCH(QString, choice);
        // The first two rows are the ids and captions. The data rows hold Cyrillic letters,
        // quotes, both line ends, a tab and a semicolon, so that for each delimiter used there is
        // something to quote.
        const Rows rows = {
            {"title", "notes", "price"},
            {"Title", "Notes", "Price"},
            {"Плюс, \"минус\"", "two\nlines\r\nhere", "1,5"},
            {"", "tab\there; semi", "-2e3"},
        };
        QJsonArray json;
        for (const QStringList& row : rows) {
            json.append(QJsonArray::fromStringList(row));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("py.csv"));
        QProcess python;
        python.start(hxtest::pythonProgram(), {hxtest::dataFolder() + QStringLiteral("csvmodel.py"),
                                                 QStringLiteral("write"), path, codec, delimiter, lineEnd, bom});
        QVERIFY(python.waitForStarted());
        // The rows travel to the script as JSON through its input. Closing the channel marks the
        // end of that input; without it the script would go on waiting and the wait below would
        // run out.
        python.write(QJsonDocument(json).toJson());
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished());
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        // Files with a mark are opened with UTF-8 as the choice, even the UTF-16 ones, so reading
        // them right depends on the mark.
        const QString chosenCodec = bom == QLatin1String("bom") ? QStringLiteral("UTF-8") : codec;
        const Csv::FileContents contents = Csv::readFile(path, chosenCodec, choice);
        QVERIFY(contents.ok);
        QCOMPARE(contents.table.header, rows.at(0));
        QCOMPARE(contents.table.rows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QStringList cells;
            // Cells arrive from the reader with the quotes of the file, so they are unquoted
            // before they are compared with what was sent.
            for (const QString& cell : contents.table.rows.at(i)) {
                cells << Csv::unquote(cell);
            }
            // Data row i is row i + 2 of the list, after the ids and captions.
            QCOMPARE(cells, rows.at(i + 2));
        }
    }

    void fileErrors() {
        QTemporaryDir dir;
        const Csv::FileContents missing = Csv::readFile(dir.filePath(QStringLiteral("none.csv")),
                                                        QStringLiteral("UTF-8"), QStringLiteral(","));
        QVERIFY(!missing.ok);
        QVERIFY(missing.error.contains(QStringLiteral("none.csv")));
        const Csv::FileContents folder = Csv::readFile(dir.path(), QStringLiteral("UTF-8"), QStringLiteral(","));
        QVERIFY(!folder.ok);
        writeAll(dir.filePath(QStringLiteral("empty.csv")), QByteArray());
        // An empty file is no failure: ok stays true and a flag of its own tells it apart from a
        // missing file or a folder.
        const Csv::FileContents empty = Csv::readFile(dir.filePath(QStringLiteral("empty.csv")),
                                                      QStringLiteral("UTF-8"), QStringLiteral("Auto"));
        QVERIFY(empty.ok && empty.empty);
    }

    // Read in blocks of any size, a file gives the rows of its whole text:
    // line ends, quotes, marks and characters of several bytes cut across
    // blocks change nothing.
    void blocksGiveTheRowsOfTheWholeText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("codec");
        // One text gathers what a block border can cut: CR LF inside and outside quotes, doubled
        // quotes, letters of two, three and four UTF-8 bytes, empty lines, two lone CRs and a last
        // line without an end.
        const QString text = QStringLiteral("\"a\",b,\"c\"\r\nA,B,C\r\n\"x,\r\ny\",\u00e9\u20ac\U0001F600,\"\"\"q\"\"\"\r\n"
                                            "\r\n\n1,2,3\r\r4,\"5\n\",6\n7,8");
        const QByteArray utf8 = text.toUtf8();
        QTest::addRow("UTF-8") << utf8 << "UTF-8";
        QTest::addRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf") + utf8 << "Windows-1251";
        QTest::addRow("UTF-8 ending in a line end") << utf8 + "\r\n" << "UTF-8";
        QTest::addRow("UTF-8 ending inside quotes") << utf8 + "\n\"9,9" << "UTF-8";
        // The memory of the string is used as it lies, in the order of the machine; the mark in
        // front says little-endian, so the row is meant for such machines. Each unit takes two
        // bytes, hence size() * 2.
        QTest::addRow("UTF-16 with mark")
            << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
            << "UTF-8";
        QTest::addRow("UTF-16LE with its own mark")
            << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
            << "UTF-16LE";
        QTest::addRow("Windows-1251") << QTextCodec::codecForName("Windows-1251")->fromUnicode(
                                             QStringLiteral("a;b\r\n\u0410;\u0411\r\n\u0416;\"\u0419;\"\r\n"))
                                      << "Windows-1251";
        QTest::addRow("header only, no line end") << QByteArray("a,b") << "UTF-8";
        QTest::addRow("line ends only") << QByteArray("\r\n\r\n\n") << "UTF-8";
    }
    void blocksGiveTheRowsOfTheWholeText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, codec);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("blocks.csv"));
        writeAll(path, bytes);
        const QChar delimiter = Csv::detectDelimiter(bytes);
        // The whole-text way gives the expected rows, so no list has to be kept by hand and the
        // two ways cannot drift apart unnoticed.
        const QStringList whole = printed(Csv::split(Csv::decode(bytes, codec), delimiter));
        // With a block of one byte each sequence of several bytes is cut. The largest block holds
        // these short files whole.
        for (const int block : {1, 2, 3, 5, 7, 64, 1 << 16}) {
            Csv::FileReader reader(path, codec, QStringLiteral("Auto"));
            // Set before open, since open already reads the header and thereby the first blocks.
            reader.setBlockBytes(block);
            QVERIFY(reader.open());
            QCOMPARE(reader.delimiter(), delimiter);
            Csv::Table table;
            QStringList row;
            while (reader.next(&row)) {
                table.rows.append(row);
            }
            QVERIFY2(!reader.failed(), qPrintable(reader.errorString()));
            table.header = reader.header();
            QCOMPARE(printed(table), whole);
            // At the end the position has to equal the size of the file in bytes, marks and line
            // ends included.
            QCOMPARE(reader.position(), qint64(bytes.size()));
        }
    }

    // A row longer than the limit fails the read with the line named; the
    // rows before it were handed out.
    void longRowsFailTheRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("opens");
        QTest::addRow("a long data row") << QByteArray("a,b\nA,B\n1,2\n") + QByteArray(80, 'x') + ",y\n3,4\n" << 1
                                         << true;
        // The limit holds for the whole row and not for a line: the quoted cell has 30 letters and
        // 30 line ends of two characters, about 90 in all, although no single line reaches 50.
        QTest::addRow("a long quoted cell over lines")
            << QByteArray("a\nA\n1\n\"") + QByteArray(30, 'x') + QByteArray("\r\n").repeated(30) + "\"\n" << 1
            << true;
        // Eighty delimiters without any text fail too, so a row cannot grow without bound through
        // empty cells.
        QTest::addRow("many empty cells") << QByteArray("a\nA\n") + QByteArray(80, ',') + "\n" << 0 << true;
        QTest::addRow("the last row, without line end") << QByteArray("a\nA\n1\n") + QByteArray(80, 'z') << 1
                                                        << true;
        // The header is read by open, so here it is open that fails and no row follows.
        QTest::addRow("a long header") << QByteArray(80, 'h') + "\nA\n1\n" << 0 << false;
        // Exactly 50 characters still pass; the limit itself is allowed.
        QTest::addRow("at the limit") << QByteArray("a\nA\n") + QByteArray(50, 'x') + "\n" << 1 << true;
    }
    void longRowsFailTheRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.csv"));
        writeAll(path, bytes);
        Csv::FileReader reader(path, QStringLiteral("UTF-8"), QStringLiteral(","));
        // Blocks of 7 bytes are much smaller than the limit of 50, so the length has to be added
        // up across blocks.
        reader.setBlockBytes(7);
        reader.setMaxRowChars(50);
        QCOMPARE(reader.open(), opens);
        int read = 0;
        QStringList row;
        // The loop also runs after an open that failed; next must then return false at once, which
        // the expected count of 0 checks.
        while (reader.next(&row)) {
            ++read;
        }
        QCOMPARE(read, rows);
        const bool atTheLimit = QByteArray(QTest::currentDataTag()) == "at the limit";
        QCOMPARE(reader.failed(), !atTheLimit);
        if (!atTheLimit) {
            QVERIFY2(reader.errorString().contains(QStringLiteral("long.csv")), qPrintable(reader.errorString()));
            QVERIFY2(reader.errorString().contains(QStringLiteral("longer than 50")),
                     qPrintable(reader.errorString()));
        }
    }

    // A file that ends inside a character of several bytes ends its last
    // cell with the replacement character.
    void endInsideACharacter() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.csv"));
        // The bytes e2 82 begin a character of three bytes whose last byte never comes. With
        // blocks of 4 the first block ends after the headers; with blocks of 1 the two bytes
        // arrive separately.
        writeAll(path, QByteArray("a\nA\nx\xe2\x82"));
        for (const int block : {1, 4, 1 << 16}) {
            Csv::FileReader reader(path, QStringLiteral("UTF-8"), QStringLiteral(","));
            reader.setBlockBytes(block);
            QVERIFY(reader.open());
            QStringList row;
            QVERIFY(reader.next(&row));
            QCOMPARE(row.size(), 1);
            QVERIFY(row.at(0).startsWith(QLatin1Char('x')));
            // Only the start and the end of the cell are checked, which leaves open how many
            // replacement characters the two bytes become.
            QVERIFY(row.at(0).endsWith(QChar(QChar::ReplacementCharacter)));
            QVERIFY(!reader.next(&row));
            QVERIFY(!reader.failed());
        }
    }

    // Only the bytes the file held when it was opened are read: a file that
    // grows, is cut short or is written to while its rows are read fails
    // with the file named, and no row of what was added is handed out.
    void fileChangedWhileRead_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("block");
        QTest::addRow("grew") << "grow" << 1024;
        QTest::addRow("cut short") << "cut" << 1024;
        QTest::addRow("cut short to the header") << "header" << 1024;
        QTest::addRow("written at the same size") << "rewrite" << 1024;
        QTest::addRow("unchanged") << "none" << 1024;
    }
    void fileChangedWhileRead() {
        QFETCH(QString, change);
        QFETCH(int, block);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("moving.csv"));
        QByteArray bytes("n,v\nN,V\n");
        // The rows add up to about 27 KB, some 27 blocks of 1024 bytes, so after the first row
        // most of the file is still unread when it is changed.
        for (int i = 0; i < 4000; ++i) {
            bytes += QByteArray::number(i) + ",x\n";
        }
        writeAll(path, bytes);
        Csv::FileReader reader(path, QStringLiteral("UTF-8"), QStringLiteral(","));
        reader.setBlockBytes(block);
        QVERIFY(reader.open());
        QStringList row;
        // One row is taken before the change, so the reader is in the middle of its work and not
        // merely opened.
        QVERIFY(reader.next(&row));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (change == QLatin1String("grow")) {
                file.seek(file.size());
                file.write("added,row\n");
            } else if (change == QLatin1String("cut")) {
                QVERIFY(file.resize(bytes.size() / 2));
            } else if (change == QLatin1String("header")) {
                // Eight bytes are exactly the two header lines, "n,v" and "N,V" with their line
                // ends, so the file stays well formed but has lost its data.
                QVERIFY(file.resize(8));
            } else if (change == QLatin1String("rewrite")) {
                // Two bytes before the end is the last x, in front of the line end. Replacing it
                // by y keeps the size, so the size alone cannot give the change away.
                file.seek(bytes.size() - 2);
                file.write("y");
                // Flushed before the time is set; otherwise the write at closing would come later
                // and put the current time back.
                QVERIFY(file.flush());
                // An hour ahead, so the time differs clearly even on a file system that stores
                // times coarsely.
                QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                         QFileDevice::FileModificationTime));
            }
        }
        // Starts at 1 for the row read before the change, so that the unchanged file reaches 4000.
        int rows = 1;
        while (reader.next(&row)) {
            QVERIFY(row.first() != QLatin1String("added"));
            ++rows;
        }
        QVERIFY(reader.position() <= bytes.size());
        if (change == QLatin1String("none")) {
            QVERIFY2(!reader.failed(), qPrintable(reader.errorString()));
            QCOMPARE(rows, 4000);
            return;
        }
        QVERIFY(rows < 4000);
        QVERIFY(reader.failed());
        QVERIFY2(reader.errorString().contains(QStringLiteral("moving.csv")), qPrintable(reader.errorString()));
        QVERIFY2(reader.errorString().contains(QStringLiteral("changed while it was read")),
                 qPrintable(reader.errorString()));
    }

    // A file larger than 2 GiB (sparse: its rows, then zero bytes) is read
    // past its rows and refused at the endless line of zeros, never taken
    // as empty.
    void fileOverTwoGigabytes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.csv"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("a,b\nA,B\n1,2\n");
            // 5 * 2^29 is 2684354560, above the 2147483647 a 32-bit int can hold. The cast comes
            // before the shift so that the shift itself is done in 64 bits.
            QVERIFY(file.resize(qint64(5) << 29)); // 2.5 GiB
        }
        Csv::FileReader reader(path, QStringLiteral("UTF-8"), QStringLiteral("Auto"));
        QVERIFY(reader.open());
        QCOMPARE(reader.size(), qint64(5) << 29);
        QCOMPARE(reader.header(), (QStringList{"a", "b"}));
        QStringList row;
        QVERIFY(reader.next(&row));
        QCOMPARE(row, (QStringList{"1", "2"}));
        QVERIFY(!reader.next(&row));
        QVERIFY(reader.failed());
        QVERIFY(reader.errorString().contains(QStringLiteral("line 4")));
        // The reader has to give up within the first 64 MiB and not go through the gigabytes that
        // follow.
        QVERIFY(reader.position() < qint64(1) << 26);
    }

    void columnMap() {
        CsvFixture f;
        const QList<int> map =
            Csv::columnMap(*f.df, {QStringLiteral("price"), QStringLiteral("Price"), QStringLiteral(" price"),
                                   QStringLiteral("nothing"), QStringLiteral("title")});
        // The first column takes the price by its exact id. "Price" and " price" would match the
        // same field, but it is already taken, so they get -1 like the column that names no field.
        QCOMPARE(map, (QList<int>{CsvFixture::Price, -1, -1, -1, CsvFixture::Title}));
    }

    // A header cell names a field by its id, else by its caption, without
    // regard to letter case; each field has one column at most.
    void columnsMatchByIdThenCaption_data() {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<int>>("map");
        using F = CsvFixture;
        QTest::addRow("ids in any case") << QStringList{"TITLE", "Price", "bought"}
                                         << QList<int>{F::Title, F::Price, F::Bought};
        // Blanks around the name and the case of its letters are ignored, while the quotes inside
        // the caption are part of the name and have to be there.
        QTest::addRow("captions in any case, with blanks") << QStringList{" notes \"QUOTED\"", "code 12", "tags"}
                                                            << QList<int>{F::Notes, F::Code12, F::Tags};
        // Exact ids are served across the whole header before looser matches: "Price" stands
        // first, yet the field goes to "price" in the second column.
        QTest::addRow("an exact id wins over a case-blind one") << QStringList{"Price", "price"}
                                                                 << QList<int>{-1, F::Price};
        // Ids go before captions in the same way: "Code 12" is the caption of the field whose id
        // the second column gives.
        QTest::addRow("a caption never takes a field named by id") << QStringList{"Code 12", "code12"}
                                                                    << QList<int>{-1, F::Code12};
        QTest::addRow("one column per field") << QStringList{"Title", "title", "TITLE"}
                                              << QList<int>{-1, F::Title, -1};
        QTest::addRow("no field, empty cell") << QStringList{"Publisher", "", " "} << QList<int>{-1, -1, -1};
    }
    void columnsMatchByIdThenCaption() {
        QFETCH(QStringList, header);
        CsvFixture f;
        QTEST(Csv::columnMap(*f.df, header), "map");
    }

    // Line 2 is skipped only when it holds the captions of the fields its
    // columns name: the program's own files have two header lines, other
    // programs' one.
    void secondLineOnlyWhenCaptions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addRow("own file: ids, captions") << "title,price\r\nTitle,Price\r\nDune,5\r\n"
                                                 << QStringList{"H:title|price", "Dune|5"};
        QTest::addRow("captions in other case and blanks") << "title,price\n\" TITLE \",PRICE\nDune,5"
                                                           << QStringList{"H:title|price", "Dune|5"};
        QTest::addRow("columns of no field do not count") << "title,extra\nTitle,anything\nDune,x\n"
                                                          << QStringList{"H:title|extra", "Dune|x"};
        // Here the header itself holds the captions, so the next line is data and must be kept;
        // split without a captions test would have lost "Dune".
        QTest::addRow("one header line of captions") << "Title,Price\r\nDune,5\r\nEmma,6\r\n"
                                                     << QStringList{"H:Title|Price", "Dune|5", "Emma|6"};
        QTest::addRow("one header line of ids") << "title,price\nDune,5\n"
                                                << QStringList{"H:title|price", "Dune|5"};
        QTest::addRow("the only data line, no line end") << "Title,Price\nDune,5"
                                                         << QStringList{"H:Title|Price", "Dune|5"};
        // Two of three columns hold their field's caption, which is enough. In the next row it is
        // one of two, and exactly half is not.
        QTest::addRow("captions of most columns") << "title,price,count\nTitle,Price,Number\nDune,5,1\n"
                                                  << QStringList{"H:title|price|count", "Dune|5|1"};
        QTest::addRow("captions of half the columns") << "title,price\nTitle,5\n"
                                                      << QStringList{"H:title|price", "Title|5"};
        // A second line with fewer cells than the header is taken as data, even though its one
        // cell is a caption.
        QTest::addRow("another length") << "title,price\nTitle\nDune,5\n"
                                        << QStringList{"H:title|price", "Title", "Dune|5"};
        QTest::addRow("no column names a field") << "a,b\nA,B\n1,2\n" << QStringList{"H:a|b", "A|B", "1|2"};
        QTest::addRow("captions row and nothing else") << "title\nTitle" << QStringList{"H:title"};
    }
    void secondLineOnlyWhenCaptions() {
        QFETCH(QString, text);
        CsvFixture f;
        // The test is called with the header and the second line. It maps the header to fields
        // first, because a cell counts only against the caption of the field its own column names.
        const Csv::CaptionsTest captions = [&f](const QStringList& header, const QStringList& cells) {
            return Csv::isCaptionsRow(*f.df, Csv::columnMap(*f.df, header), cells);
        };
        QTEST(printed(Csv::split(text, QLatin1Char(','), captions)), "rows");
        // The file reader, block by block, gives the same rows.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.csv"));
        writeAll(path, text.toUtf8());
        Csv::FileReader reader(path, QStringLiteral("UTF-8"), QStringLiteral(","));
        reader.setBlockBytes(3);
        // Set before open, like the block size, so that it is in place when the first lines of the
        // file are read.
        reader.setCaptionsTest(captions);
        QVERIFY(reader.open());
        Csv::Table table;
        QStringList row;
        while (reader.next(&row)) {
            table.rows.append(row);
        }
        table.header = reader.header();
        QTEST(printed(table), "rows");
    }
};

// The tests go from the texts of single cells, quotes, numbers, dates and times, to RowConverter,
// which makes a record of a row and counts in leftovers() what it had to leave out.
class TestCsvRows : public QObject {
    Q_OBJECT
private slots:
    // The outer pair of quotes goes and each doubled quote inside becomes one: of four quotes the
    // inner two remain and give a single quote. A cell without outer quotes is returned as it is.
    void unquote_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addRow("two quotes are empty") << "\"\"" << "";
        QTest::addRow("doubled quote inside") << "\"say \"\"hi\"\"\"" << "say \"hi\"";
        QTest::addRow("four quotes are one") << "\"\"\"\"" << "\"";
        QTest::addRow("placeholder text stays") << "\"[\\{quote}]\"" << "[\\{quote}]";
        QTest::addRow("unquoted") << "plain" << "plain";
        QTest::addRow("quoted delimiter") << "\"a,b\"" << "a,b";
    }
    void unquote() {
        QFETCH(QString, cell);
        QTEST(Csv::unquote(cell), "text");
    }

    void numbers_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // The last separator is the decimal one and those before it are dropped: "1.2,5" reads as
        // 12.5 and "$ 1,234.50" as 1234.5.
        QTest::addRow("last separator is the point") << "1.2,5" << true << 12.5;
        // With a single separator there is nothing to compare it with, so it counts as the decimal
        // one: "2,500" is two and a half.
        QTest::addRow("comma decimal") << "2,500" << true << 2.5;
        QTest::addRow("negative kept") << "-12.5" << true << -12.5;
        QTest::addRow("negative with comma") << "-12,5" << true << -12.5;
        QTest::addRow("exponent") << "1.23457e+06" << true << 1234570.0;
        QTest::addRow("currency") << "$ 1,234.50" << true << 1234.5;
        QTest::addRow("other script digits") << "\u0661\u0662" << true << 12.0;
        QTest::addRow("no digits") << "abc" << false << 0.0;
        QTest::addRow("infinity is no number") << "inf" << false << 0.0;
    }
    void numbers() {
        QFETCH(QString, cell);
        QFETCH(double, value);
        // Starts at 0, so the rows that are refused also check that no value was written.
        double read = 0.0;
        QTEST(Csv::readNumber(cell, &read), "ok");
        QCOMPARE(read, value);
    }

    void dates_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("packed");
        QTest::addRow("month first") << "01/15/2020" << "MM/dd/yyyy" << true << 132382991;
        // The separators of the cell need not be those of the format; what counts is the order of
        // day, month and year.
        QTest::addRow("dots and day first") << "15.01.2020" << "dd/MM/yyyy" << true << 132382991;
        // ISO 8601, whatever the database's format.
        QTest::addRow("ISO") << "2020-01-15" << "MM/dd/yyyy" << true << 132382991;
        QTest::addRow("ISO, day first format") << " 2020-01-15 " << "dd/MM/yyyy" << true << 132382991;
        QTest::addRow("ISO with a time") << "2020-01-15T10:30:00Z" << "MM/dd/yyyy" << true << 132382991;
        QTest::addRow("ISO with a blank and a time") << "2020-01-15 10:30" << "MM/dd/yyyy" << true << 132382991;
        // A month without a day is packed with day 0: 1990 * 65536 + 7 * 256.
        QTest::addRow("ISO month without day") << "1990-07" << "MM/dd/yyyy" << true << 1990 * 65536 + 7 * 256;
        QTest::addRow("ISO day the month lacks") << "2021-02-29" << "MM/dd/yyyy" << false << 0;
        QTest::addRow("ISO month 13") << "2021-13-01" << "MM/dd/yyyy" << false << 0;
        QTest::addRow("ISO with words after it") << "2020-01-15 or so" << "MM/dd/yyyy" << false << 0;
        QTest::addRow("dashes in another order give one part") << "15-01-2020" << "dd/MM/yyyy" << false << 0;
        // A dash in a part stands for an unknown one and packs as 0, so only the year is left,
        // 2021 * 65536.
        QTest::addRow("empty parts count 0") << "-/-/2021" << "MM/dd/yyyy" << true << 2021 * 65536;
        // 99999 * 65536 is 6553534464, more than an int can hold, so the date is refused instead
        // of wrapping round.
        QTest::addRow("overflowing year refused") << "01/01/99999" << "MM/dd/yyyy" << false << 0;
    }
    void dates() {
        QFETCH(QString, cell);
        QFETCH(QString, format);
        // Stays 0 when the date is refused, and the rows marked false expect exactly that.
        int packed = 0;
        QTEST(Csv::readDate(cell, format, &packed), "ok");
        QTEST(packed, "packed");
    }

    void times_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("packed");
        QTest::addRow("with seconds") << "10:05:07" << true << 656647;
        QTest::addRow("minutes") << "10:05" << true << 656640;
        // A bare number is taken as the packed time itself, the form the export writes when
        // packedTime is set.
        QTest::addRow("packed value") << "656647" << true << 656647;
        QTest::addRow("bad") << "ten past" << false << 0;
    }
    void times() {
        QFETCH(QString, cell);
        int packed = 0;
        QTEST(Csv::readTime(cell, &packed), "ok");
        QTEST(packed, "packed");
    }

    // One cell into one field; the value shown as the export writes it.
    void convert_data() {
        // The value is read back through exportCell, so each row shows what an export would write
        // after the import and not the stored number.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        using F = CsvFixture;
        QTest::addRow("string quotes resolved") << int(F::Title) << "\"a \"\"b\"\"\"" << "a \"b\"";
        QTest::addRow("number negative") << int(F::Price) << "\"-12.5\"" << "-12.5";
        QTest::addRow("number exponent") << int(F::Price) << "1.23457e+06" << "1234570";
        QTest::addRow("number unreadable is 0") << int(F::Price) << "n/a" << "0";
        QTest::addRow("integer truncated") << int(F::Count) << "12.9" << "12";
        QTest::addRow("integer negative truncated") << int(F::Count) << "-12.9" << "-12";
        // A number outside the range of int ends at its limit, 2147483647, instead of overflowing.
        // Fractions are cut towards zero, as the two rows before show.
        QTest::addRow("integer clamped") << int(F::Count) << "1e30" << "2147483647";
        QTest::addRow("date") << int(F::Bought) << "01/15/2020" << "01/15/2020";
        QTest::addRow("ISO date") << int(F::Bought) << "1990-01-01" << "01/01/1990";
        QTest::addRow("bad date keeps default") << int(F::Bought) << "soon" << "01/01/2000";
        // Known tags are found without regard to case and keep the spelling of the list; "purple"
        // is new and is added to it. The order is that of the cell.
        QTest::addRow("tags any case, unknown join the list") << int(F::Tags) << "RED; purple;Green; "
                                                              << "red; purple; green; ";
        QTest::addRow("tags matched across blanks") << int(F::Tags) << " Blue ;;"
                                                    << "blue; ";
        QTest::addRow("rating stars") << int(F::Stars) << "*****" << "*****";
        QTest::addRow("rating number") << int(F::Stars) << "4" << "****";
        QTest::addRow("location south and west") << int(F::Place) << "-33.8688; -70.5" << "-33.8688; -70.5";
        QTest::addRow("location other form") << int(F::Place) << "N 12.5 E 7.25" << "12.5; 7.25";
        // A place needs two numbers; with one of them the field keeps its default, 0; 0.
        QTest::addRow("location one number unchanged") << int(F::Place) << "12" << "0; 0";
        QTest::addRow("time with seconds") << int(F::Hour) << "23:59:58" << "23:59:58";
        QTest::addRow("bad time keeps default") << int(F::Hour) << "late" << "00:00:00";
        QTest::addRow("empty rating is none") << int(F::Stars) << "\"\""
                                              << "";
        QTest::addRow("empty time is unset") << int(F::Hour) << "\"\""
                                             << "";
        QTest::addRow("authors outside books") << int(F::Writers) << "Ann; Bo Yu" << "Ann; Bo Yu";
        // A formula's cell is ignored, so the total stays at 0 and not at 99.
        QTest::addRow("formula not read") << int(F::Total) << "99" << "0";
    }
    void convert() {
        QFETCH(int, field);
        QFETCH(QString, cell);
        CsvFixture f;
        QStringList row;
        QList<int> map;
        row << cell << QStringLiteral("x");
        // Row and map must have the same length. The second column is mapped to -1, so its text
        // goes to no field, and the conversion still succeeds.
        map << field << -1;
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        std::unique_ptr<CDataFile::slinedata> record(converter.convert(row, map));
        QVERIFY(record);
        QTEST(exportCell(f, record.get(), field), "value");
    }

    // A column gives its field's whole value: an empty cell empties the
    // fields whose export can be empty, tags replace the default ones;
    // numbers, dates and places keep the default for an empty cell, and a
    // field without a column keeps its default.
    void columnsGiveTheWholeValue_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        using F = CsvFixture;
        QTest::addRow("empty string") << int(F::Title) << "\"\""
                                      << "";
        QTest::addRow("empty text") << int(F::Notes) << ""
                                    << "";
        QTest::addRow("empty category") << int(F::Country) << ""
                                        << "";
        QTest::addRow("empty fixed category") << int(F::Grade) << ""
                                              << "";
        QTest::addRow("empty tags") << int(F::Tags) << ""
                                    << "";
        QTest::addRow("tags replace the default ones") << int(F::Tags) << "blue; "
                                                       << "blue; ";
        QTest::addRow("empty rating") << int(F::Stars) << ""
                                      << "";
        QTest::addRow("empty time") << int(F::Hour) << ""
                                    << "";
        QTest::addRow("empty number keeps the default") << int(F::Price) << ""
                                                        << "-12.5";
        QTest::addRow("empty date keeps the default") << int(F::Bought) << ""
                                                      << "01/15/2020";
        QTest::addRow("empty place keeps the default") << int(F::Place) << ""
                                                       << "-33.8688; 151.2093";
    }
    void columnsGiveTheWholeValue() {
        QFETCH(int, field);
        QFETCH(QString, cell);
        CsvFixture f;
        // The sample is put into the default line, from which the new record gets its values. Had
        // the line stayed plain, a field that was emptied could not be told from one that was left
        // alone.
        fillSample(f, f.df->doc.defaultLine);
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        std::unique_ptr<CDataFile::slinedata> record(converter.convert({cell, QStringLiteral("x")}, {field, -1}));
        QVERIFY(record);
        QTEST(exportCell(f, record.get(), field), "value");
        // The count has no column in this row, so its default has to come through unchanged.
        QCOMPARE(exportCell(f, record.get(), CsvFixture::Count), QStringLiteral("1234567"));
        // An empty cell is a value, or the absence of one, and is not counted as refused for any
        // of these fields.
        QVERIFY(converter.leftovers().refusedValues.isEmpty());
    }

    // Cells with text that no field takes, by column, and values a field
    // could not read, by field; a formula's text is computed again and an
    // empty cell holds nothing to leave out.
    void leftoversAreCounted() {
        using F = CsvFixture;
        CsvFixture f;
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        // Columns 1 and 8 belong to no field. Column 1 has text in two of the three rows and is
        // counted 2; column 8 holds nothing but empty cells, one of them a pair of quotes, and is
        // not listed.
        const QList<int> map{F::Title, -1,          F::Price, F::Bought, F::Writers, F::Icon,
                             F::Total, F::Pictures, -1,       F::Place,  F::Hour,    F::Count};
        const QList<QStringList> rows{
            {"a", "x", "n/a", "soon", "Ann", "icon text", "99", "notes.txt\r\n", "", "north", "late", "none"},
            {"b", "y", "3", "01/02/2020", "", "", "5", "", "\"\"", "1; 2", "10:00", "7"},
            {"c", "", "4", "01/03/2020", "", "", "", "", "", "", "", ""},
        };
        for (const QStringList& row : rows) {
            std::unique_ptr<CDataFile::slinedata> record(converter.convert(row, map));
            QVERIFY(record);
        }
        QCOMPARE(converter.leftovers().unmatchedColumns, (QMap<int, int>{{1, 2}}));
        // Each of these fields fails in the first row alone, hence the ones. The formula's "99"
        // and the author are absent: the first is not read and the second is accepted.
        const QMap<int, int> refused{{F::Price, 1}, {F::Bought, 1}, {F::Icon, 1}, {F::Pictures, 1},
                                     {F::Place, 1}, {F::Hour, 1},   {F::Count, 1}};
        QCOMPARE(converter.leftovers().refusedValues, refused);
    }

    void fixedFields() {
        CsvFixture f;
        f.df->doc.defaultLine->setIntValue(CsvFixture::Code12, 7, CDataFile::etType12, f.id(CsvFixture::Code12));
        CDataFile::SDTIcon icon = f.df->doc.defaultLine->getSdtIcon(CsvFixture::Icon, f.id(CsvFixture::Icon));
        icon.value = 5;
        icon.uid = 77;
        f.df->doc.defaultLine->setSdtIcon(CsvFixture::Icon, icon, f.id(CsvFixture::Icon));
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        std::unique_ptr<CDataFile::slinedata> r(
            converter.convert({"9", "9"}, {int(CsvFixture::Code12), int(CsvFixture::Icon)}));
        // Neither the default 7 nor the 9 of the cell gets through; this field is set to -1 in the
        // new record.
        QCOMPARE(r->getIntValue(CsvFixture::Code12, CDataFile::etType12, f.id(CsvFixture::Code12)), -1);
        const CDataFile::SDTIcon read = r->getSdtIcon(CsvFixture::Icon, f.id(CsvFixture::Icon));
        // The value of the default icon is cleared, as "9" names no picture, while its uid of 77
        // is carried over from the default line.
        QCOMPARE(read.value, 0);
        QCOMPARE(read.uid, qint64(77));
    }

    void wrongLengthRejected_data() {
        QTest::addColumn<QStringList>("row");
        QTest::addRow("empty") << QStringList();
        QTest::addRow("one cell short") << QStringList{"a"};
        QTest::addRow("one cell more") << QStringList{"a", "b", "c"};
    }
    void wrongLengthRejected() {
        QFETCH(QStringList, row);
        CsvFixture f;
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        // A row whose length differs from the map's gives a null record, whether it is shorter or
        // longer, so callers have to test the pointer.
        QVERIFY(!converter.convert(row, {0, 1}));
    }

    void authorsInBooks() {
        CsvFixture f(100);
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        std::unique_ptr<CDataFile::slinedata> r(
            converter.convert({"Ann  Lee; ;Bo Yu"}, {int(CsvFixture::Writers)}));
        QCOMPARE(r->getStringList(CsvFixture::Writers, f.id(CsvFixture::Writers)).size(), 2);
        QCOMPARE(f.df->doc.persons.size(), 2);
    }

    void images() {
        CsvFixture f;
        QDir().mkpath(f.csvFolder());
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(f.csvFolder() + QStringLiteral("one.png"));
        picture.save(f.csvFolder() + QStringLiteral("broken.jpg"));
        // Saved one level above the CSV folder. The cell names this file twice, once by a relative
        // path and once by its full path.
        picture.save(f.dir.filePath(QStringLiteral("outside.jpg")));
        writeAll(f.csvFolder() + QStringLiteral("notes.txt"), "text");
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        int asked = 0;
        converter.setAskOutside([&asked](const QString&) { ++asked; return false; });
        converter.setImageRefusal([](const QString& path) { return QFileInfo(path).fileName() + " is damaged"; });
        const QString cell =
            QStringLiteral("one.png\r\nnotes.txt\r\nbroken.jpg\\r\n../outside.jpg\r\ngone.jpg\r\n") +
            f.dir.filePath(QStringLiteral("outside.jpg")) + QStringLiteral("\r\n");
        std::unique_ptr<CDataFile::slinedata> r(converter.convert({cell}, {int(CsvFixture::Pictures)}));
        const QList<idNameImg> list = r->getListIdNameImg(CsvFixture::Pictures, f.id(CsvFixture::Pictures));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).name, QStringLiteral("one"));
        // Two entries lie outside the folder but the question is put once; the answer no is kept
        // for the second.
        QCOMPARE(asked, 1);
        // The text file and the two outside the folder; the damaged and the
        // missing picture are named apart.
        QCOMPARE(converter.leftovers().refusedValues.value(CsvFixture::Pictures), 3);
        QCOMPARE(converter.leftovers().missingPictures, 1);
        QCOMPARE(converter.leftovers().refusedPictures, 1);
        QStringList named;
        for (const Csv::PictureLeftOut& picture : converter.leftovers().pictures) {
            named << QFileInfo(picture.path).fileName() + (picture.missing ? " missing" : " " + picture.reason);
        }
        QCOMPARE(named, (QStringList{"broken.jpg broken.jpg is damaged", "gone.jpg missing"}));

        // The converter has had its no already, and a new function that would say yes does not
        // bring the outside picture into the record.
        converter.setAskOutside([](const QString&) { return true; });
        std::unique_ptr<CDataFile::slinedata> again(
            converter.convert({QStringLiteral("../outside.jpg")}, {int(CsvFixture::Pictures)}));
        QCOMPARE(again->getListIdNameImgSize(CsvFixture::Pictures, f.id(CsvFixture::Pictures)), 0);
    }

    // A picture the image store refuses is named with the store's reason:
    // an icon file (named like a PNG) whose directory says 16 x 16 and holds
    // a 16384 x 16384 picture ends within the import's budget.
    void refusedPictureNamesTheReason() {
        CsvFixture f;
        QDir().mkpath(f.csvFolder());
        // Decoded at four bytes a pixel, 16384 x 16384 would take 1 GiB, while the file itself is
        // small and states a small size.
        writeAll(f.csvFolder() + QStringLiteral("bomb.png"), hxtest::lyingIco(hxtest::flatPng(16384, 16384)));
        CStorageSettings settings;
        settings.setDocFolder(f.dir.filePath(QStringLiteral("store/")));
        // The store's folder is made here, so that a refusal cannot come from a missing folder,
        // the case missingPictureFolderIsNamed covers.
        QDir().mkpath(settings.docFolder);
        CStorage store(nullptr, settings);
        // The rules hold for the whole process, so they are put back right after the conversion
        // and before the checks, which may leave the function early.
        QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false\nhx.pictures=false"));
        // A peak never falls by itself: without the reset, an earlier test that used much memory
        // would hide the growth measured here.
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        Csv::RowConverter converter(f.df.get(), &store, f.csvFolder());
        std::unique_ptr<CDataFile::slinedata> r(
            converter.convert({QStringLiteral("bomb.png")}, {int(CsvFixture::Pictures)}));
        QLoggingCategory::setFilterRules(QString());
        const qint64 grown = hxtest::peakResidentBytes() - before;
        // The budget for one action plus 16 MiB for whatever else the conversion allocates.
        QVERIFY2(grown < hxplatform::PictureBudget::actionBytes + 16 * 1024 * 1024, qPrintable(QString::number(grown)));
        QCOMPARE(r->getListIdNameImgSize(CsvFixture::Pictures, f.id(CsvFixture::Pictures)), 0);
        QCOMPARE(converter.leftovers().refusedPictures, 1);
        QCOMPARE(converter.leftovers().pictures.size(), 1);
        const QString reason = converter.leftovers().pictures.at(0).reason;
        QVERIFY2(reason.contains("could not be decoded within"), qPrintable(reason));
    }

    // A picture named by many rows and by both picture columns is told of
    // once: counted and named once.
    void leftOutPictureCountedOnce() {
        CsvFixture f;
        QDir().mkpath(f.csvFolder());
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        // Three rows with two columns name the file six times; both the count and the list must
        // stay at one.
        for (int row = 0; row < 3; ++row) {
            std::unique_ptr<CDataFile::slinedata> r(converter.convert(
                {QStringLiteral("gone.jpg"), QStringLiteral("gone.jpg")}, {int(CsvFixture::Pictures), int(CsvFixture::Icon)}));
            QVERIFY(r);
        }
        QCOMPARE(converter.leftovers().missingPictures, 1);
        QCOMPARE(converter.leftovers().pictures.size(), 1);
        QCOMPARE(QFileInfo(converter.leftovers().pictures.at(0).path).fileName(), QStringLiteral("gone.jpg"));
    }

    // A collection whose picture folder is missing is told so, once for
    // each picture, and nothing is made in its place.
    void missingPictureFolderIsNamed() {
        CsvFixture f;
        QDir().mkpath(f.csvFolder());
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(f.csvFolder() + QStringLiteral("one.png")));
        CStorageSettings settings;
        // This folder is named but not made. Adding a picture has to report that and must not
        // create the folder, which the last check confirms.
        settings.setDocFolder(f.dir.filePath(QStringLiteral("gone/")));
        CStorage store(nullptr, settings);
        Csv::RowConverter converter(f.df.get(), &store, f.csvFolder());
        // Announces the warning, so it is not printed as noise; Qt Test fails the test if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        std::unique_ptr<CDataFile::slinedata> r(converter.convert(
            {QStringLiteral("one.png"), QStringLiteral("one.png")}, {int(CsvFixture::Pictures), int(CsvFixture::Icon)}));
        QCOMPARE(r->getListIdNameImgSize(CsvFixture::Pictures, f.id(CsvFixture::Pictures)), 0);
        QCOMPARE(converter.leftovers().refusedPictures, 1);
        QCOMPARE(converter.leftovers().pictures.size(), 1);
        const QString reason = converter.leftovers().pictures.at(0).reason;
        QVERIFY2(reason.contains(QStringLiteral("picture folder")) && reason.contains(QStringLiteral("is missing")),
                 qPrintable(reason));
        QVERIFY(!QFileInfo::exists(settings.docFolder));
    }

    void atMostFiftyImages() {
        CsvFixture f;
        QDir().mkpath(f.csvFolder());
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(f.csvFolder() + QStringLiteral("p.jpg"));
        // The default line gets a picture of its own, which must not take one of the fifty places.
        f.df->doc.defaultLine->appendListIdNameImg(CsvFixture::Pictures, idNameImg{1, QStringLiteral("t")},
                                                   f.id(CsvFixture::Pictures));
        Csv::RowConverter converter(f.df.get(), f.images.get(), f.csvFolder());
        const QString cell = QStringLiteral("p.jpg\n").repeated(60);
        std::unique_ptr<CDataFile::slinedata> r(converter.convert({cell}, {int(CsvFixture::Pictures)}));
        QCOMPARE(r->getListIdNameImgSize(CsvFixture::Pictures, f.id(CsvFixture::Pictures)), 50);
        // Of the 60 names the first 50 are taken and the other 10 are counted as refused, so
        // nothing disappears silently.
        QCOMPARE(converter.leftovers().refusedValues.value(CsvFixture::Pictures), 10);
        // The column gives the whole list: the default picture is neither
        // stored again nor taken from the default record. The one file the
        // cell names fifty times is stored once.
        QCOMPARE(f.images->added, QStringList{f.csvFolder() + QStringLiteral("p.jpg")});
        QCOMPARE(f.df->doc.defaultLine->getListIdNameImgSize(CsvFixture::Pictures, f.id(CsvFixture::Pictures)), 1);
    }
};

// A sample exported and imported into an empty copy of the database gives
// the same value in every field the format carries.
class TestCsvRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("delimiter");
        QTest::addRow("UTF-8 comma") << "UTF-8" << ",";
        QTest::addRow("UTF-16 tab, auto") << "UTF-16" << "\t";
        QTest::addRow("Windows-1252 semicolon") << "Windows-1252" << ";";
    }
    void roundTrip() {
        QFETCH(QString, codec);
        QFETCH(QString, delimiter);
        CsvFixture from;
        fillSample(from, from.addRecord());
        CDataFile::slinedata* second = from.addRecord();
        second->setDoubleValue(CsvFixture::Price, 1234567, from.id(CsvFixture::Price));
        // The text is itself two quotes. Written to the file it becomes six, and reading has to
        // give two again, not the empty text that a cell of two quotes means.
        second->setStringValue(CsvFixture::Title, QStringLiteral("\"\""), CDataFile::etString,
                               from.id(CsvFixture::Title));
        from.images->putImage(0x2a, Qt::red);
        second->appendListIdNameImg(CsvFixture::Pictures, idNameImg{0x2a, QStringLiteral("x")},
                                    from.id(CsvFixture::Pictures));
        QDir().mkpath(from.csvFolder());
        const QString path = from.csvFolder() + QStringLiteral("all.csv");
        Csv::Exporter exporter(from.df.get(), from.images.get());
        QVERIFY(exporter.write(path, codec, delimiter));

        // A second, empty fixture takes the rows, so that no value can come from the records that
        // were exported. The picture is still looked for in the first fixture's CSV folder.
        CsvFixture to;
        const Csv::FileContents contents = Csv::readFile(
            path, codec, codec == QLatin1String("UTF-16") ? QStringLiteral("Auto") : delimiter);
        QVERIFY(contents.ok);
        QCOMPARE(QString(contents.delimiter), delimiter);
        const QList<int> map = Csv::columnMap(*to.df, contents.table.header);
        Csv::RowConverter converter(to.df.get(), to.images.get(), from.csvFolder());
        QCOMPARE(contents.table.rows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<CDataFile::slinedata> r(converter.convert(contents.table.rows.at(i), map));
            QVERIFY(r);
            for (int n = 0; n < to.df->doc.docHeader.size(); ++n) {
                // Picture cells are left out because the target may number its pictures
                // differently, and the total because the import does not read formulas. The
                // pictures are compared by count below.
                if (n == CsvFixture::Pictures || n == CsvFixture::Total) {
                    continue;
                }
                QString expected = exportCell(from, from.df->doc.records.at(i), n);
                // A one-byte codec has no place for some letters, so the expected text is sent
                // through the same codec and back; what was lost in writing is then lost on both
                // sides.
                if (codec.startsWith(QLatin1String("Windows"))) {
                    expected = QTextCodec::codecForName(codec.toLatin1())
                                   ->toUnicode(QTextCodec::codecForName(codec.toLatin1())->fromUnicode(expected));
                }
                QCOMPARE(exportCell(to, r.get(), n), expected);
            }
            const int pictures = r->getListIdNameImgSize(CsvFixture::Pictures, to.id(CsvFixture::Pictures));
            // The second record alone was given a picture, so the first must come back with none.
            QCOMPARE(pictures, i == 1 ? 1 : 0);
        }
    }
};

HX_TEST(TestCsvWriter)
HX_TEST(TestCsvReader)
HX_TEST(TestCsvRows)
HX_TEST(TestCsvRoundTrip)
#include "tst_csv.moc"
