// The built-in collection templates: every kind built, saved and read back
// by the independent reader, then compared with the transcribed tables; the
// counts by kind, the variants against the general template, the shared
// lists and the construction frame (icons, name, id).
#include "database/CDataFile.h"
#include "structure/BuiltinTemplates.h"
#include "structure/ValueLists.h"
#include "tests/common/HxTest.h"

#include <QDataStream>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using BuiltinTemplates::construct;

QString imagesFolder() {
    return hxtest::resourcesFolder() + QStringLiteral("images/");
}

// A null name becomes "Kind N", while an empty but non-null one is passed on as it is. The caller
// owns the returned database.
std::unique_ptr<CDataFile> build(int kind, const QString& name = QString(), const QIcon& icon = QIcon(),
                                 const QString& images = imagesFolder()) {
    auto doc = std::make_unique<CDataFile>(nullptr, nullptr, false);
    construct(*doc, name.isNull() ? QStringLiteral("Kind %1").arg(kind) : name, kind, icon, images);
    return doc;
}

// The folder must end in a slash, since the two parts are simply joined. QSaveFile writes to a
// temporary file and puts it in place only at commit, so when doc.save fails the && skips the
// commit and no half-written file is left under the final name.
bool save(CDataFile& doc, const QString& folder, const QString& fileName) {
    QSaveFile file(folder + fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    return doc.save(out, folder, fileName, false, true) && file.commit();
}

// Grid column positions of the fields the grid shows, ascending.
QList<int> visibleColumns(const CDataFile& doc) {
    QList<int> positions;
    for (const CDataFile::sdtype& def : doc.doc.docHeader) {
        // An icon field counts by its position alone; other fields also need inList to be 1.
        if (def.listPos > 0 && (def.inList == 1 || def.type == CDataFile::etIcon)) {
            positions << def.listPos;
        }
    }
    // Sorting makes the result independent of the header order. Two fields may share a position
    // and both are kept, as in the stamps row with 4, 4, 5, 5.
    std::sort(positions.begin(), positions.end());
    return positions;
}

// Pages are numbered from 1, so page 1 goes to index 0. A field whose page lies outside the forms
// is not counted, so the sum can fall short of the header size.
QList<int> fieldsPerPage(const CDataFile& doc) {
    QList<int> counts;
    for (int i = 0; i < doc.doc.forms.size(); ++i) {
        counts << 0;
    }
    for (const CDataFile::sdtype& def : doc.doc.docHeader) {
        if (def.page >= 1 && def.page <= counts.size()) {
            ++counts[def.page - 1];
        }
    }
    return counts;
}

// Every member of two definitions but caption, values, type and box sizes.
bool sameButNamed(CDataFile::sdtype a, CDataFile::sdtype b) {
    for (CDataFile::sdtype* d : {&a, &b}) {
        d->caption.clear();
        d->values.clear();
        d->type = 0;
        d->captionSize = 0;
        d->editSize = 0;
    }
    // The five members blanked above take no part here. A member added to sdtype needs a line here
    // as well, or differences in it go unnoticed.
    return a.spareText1 == b.spareText1 && a.fieldId == b.fieldId && a.listPos == b.listPos &&
           a.spareInt1 == b.spareInt1 && a.page == b.page && a.captionPos == b.captionPos && a.editPos == b.editPos &&
           a.spareInt2 == b.spareInt2 && a.spareInt3 == b.spareInt3 && a.spareInt4 == b.spareInt4 &&
           a.spareInt5 == b.spareInt5 && a.colWidth == b.colWidth && a.inList == b.inList &&
           a.prevParam == b.prevParam && a.prevSection == b.prevSection && a.prevStyle == b.prevStyle &&
           a.flags == b.flags && a.spareText2 == b.spareText2 && a.colAlign == b.colAlign &&
           a.properties == b.properties;
}

bool sameDefinition(const CDataFile::sdtype& a, const CDataFile::sdtype& b) {
    return sameButNamed(a, b) && a.caption == b.caption && a.values == b.values && a.type == b.type &&
           a.captionSize == b.captionSize && a.editSize == b.editSize;
}

// The sides may differ in spite of the name. The fill is needed because a QImage built from a size
// starts with undefined pixels.
QImage square(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// The Q_OBJECT class sits in a source file, so the moc output has to be included at the end of
// that same file.
class TestBuiltinTemplates : public QObject {
    Q_OBJECT
private slots:
    // Every kind code, saved and read back by the independent reader, holds
    // exactly what the transcribed tables give.
    void everyKindMatchesTheTables() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + QLatin1Char('/');
        QList<int> kinds;
        for (int kind = 0; kind <= 44; ++kind) {
            kinds << kind;
        }
        // 100 is the books template; the other three codes lie outside the ranges in use and still
        // have to build. With the 45 codes before them this makes 49 files, so the script must
        // print "ok 49".
        kinds << 100 << 45 << 101 << -1;
        // The script takes the path of the reader first, then one kind=path pair for each saved
        // file.
        QStringList args{hxtest::dataFolder() + QStringLiteral("../database/hxfile.py")};
        for (int kind : kinds) {
            const QString fileName = QStringLiteral("kind%1.hx").arg(kind);
            auto doc = build(kind);
            QVERIFY2(save(*doc, folder, fileName), qPrintable(fileName));
            args << QStringLiteral("%1=%2").arg(kind).arg(folder + fileName);
        }
        QByteArray out;
        QByteArray err;
        const int code = hxtest::runPython(QStringLiteral("compare_templates.py"), args, &out, &err);
        // The script's two output streams serve as the failure message, so its report of a
        // mismatch shows up in the test log.
        QVERIFY2(code == 0, (out + err).constData());
        // The count is checked besides the exit code, so a run that compared fewer files than were
        // saved fails too.
        QCOMPARE(out.trimmed(), QByteArray("ok ") + QByteArray::number(kinds.size()));
    }

    void counts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QList<int>>("perPage");
        QTest::addColumn<QList<int>>("columns");
        // In each row the page sum is one less than the field count, as one field lies on no page:
        // 24 + 3 = 27 of 28 here, 17 + 16 = 33 of 34 for the books, 2 of 3 for the empty template.
        QTest::addRow("stamps") << 23 << 28 << QList<int>{24, 3} << QList<int>{1, 2, 4, 4, 5, 5, 6, 7, 8};
        QTest::addRow("books") << 100 << 34 << QList<int>{17, 16} << QList<int>{1, 2, 3, 4, 5, 7};
        QTest::addRow("general") << 0 << 35 << QList<int>{20, 9, 5} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::addRow("simple") << 41 << 11 << QList<int>{10} << QList<int>{1, 2, 3, 4, 6, 7, 8};
        QTest::addRow("empty") << 44 << 3 << QList<int>{2} << QList<int>{1};
    }
    void counts() {
        QFETCH(int, kind);
        QFETCH(int, fields);
        QFETCH(QList<int>, perPage);
        QFETCH(QList<int>, columns);
        auto doc = build(kind);
        QCOMPARE(doc->doc.docHeader.size(), fields);
        QCOMPARE(fieldsPerPage(*doc), perPage);
        QCOMPARE(visibleColumns(*doc), columns);
        // The template record has to hold one entry per header field, because entries are looked
        // up by field index.
        QCOMPARE(doc->doc.defaultLine->fieldsSize(), fields);
    }

    void variantValues_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("changes");
        // The four ranges join without gap or overlap from 1 to 43. A value or a change added to a
        // variant shifts the totals of its range, and the row must be updated with it.
        QTest::addRow("Watch to Herbarium") << 1 << 13 << 120 << 49;
        QTest::addRow("Canister to Movies") << 14 << 24 << 146 << 37;
        QTest::addRow("Music to Bears") << 25 << 35 << 141 << 42;
        QTest::addRow("Toys to Games") << 36 << 43 << 126 << 35;
    }
    void variantValues() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, values);
        QFETCH(int, changes);
        int valueCount = 0;
        int changeCount = 0;
        for (int kind = first; kind <= last; ++kind) {
            for (const BuiltinTemplates::VariantChange& change : BuiltinTemplates::variantChanges(kind)) {
                valueCount += change.values.size();
                ++changeCount;
            }
        }
        QCOMPARE(valueCount, values);
        QCOMPARE(changeCount, changes);
    }

    // A variant's database equals the general one but for the fields its
    // changes name, and there only in caption, values, type and box sizes.
    void variantsChangeOnlyWhatTheyName() {
        auto general = build(0);
        for (int kind = 1; kind <= 43; ++kind) {
            // These two have field lists of their own, 28 and 11 fields against 35 in the general
            // template, so they cannot be matched with it by position.
            if (kind == 23 || kind == 41) {
                continue;
            }
            auto doc = build(kind);
            QSet<QString> named;
            for (const BuiltinTemplates::VariantChange& change : BuiltinTemplates::variantChanges(kind)) {
                named.insert(change.id);
            }
            // A kind without changes would otherwise pass as a plain copy of the general template.
            QVERIFY2(!named.isEmpty(), qPrintable(QString::number(kind)));
            QCOMPARE(doc->doc.docHeader.size(), general->doc.docHeader.size());
            for (int i = 0; i < doc->doc.docHeader.size(); ++i) {
                const CDataFile::sdtype& a = doc->doc.docHeader.at(i);
                const CDataFile::sdtype& b = general->doc.docHeader.at(i);
                // The id comes from the general template and both comparisons include fieldId, so
                // a field with another id or in another place fails even when it is among the
                // named ones.
                const bool ok = named.contains(b.fieldId) ? sameButNamed(a, b) : sameDefinition(a, b);
                QVERIFY2(ok, qPrintable(QStringLiteral("kind %1, field %2").arg(kind).arg(b.fieldId)));
            }
        }
    }

    void softwareSerialNumber() {
        auto doc = build(42);
        const int n = doc->indexByFieldID(QStringLiteral("rarity"));
        const CDataFile::sdtype& def = doc->doc.docHeader.at(n);
        QCOMPARE(def.caption, QString("Serial number"));
        QCOMPARE(def.type, int(CDataFile::etString));
        // Positions and sizes pack two numbers into one int, the second times 256: 43 + 256 * 20 =
        // 5163. The caption starts at 20 with size 2, so the edit box begins at 20 + 2 = 22.
        QCOMPARE(def.captionPos, 43 + 256 * 20);
        QCOMPARE(def.captionSize, 40 + 256 * 2);
        QCOMPARE(def.editPos, 43 + 256 * 22);
        QCOMPARE(def.editSize, 40 + 256 * 3);
        // The template record must carry the type the variant sets, not just the definition in the
        // header.
        QCOMPARE(doc->doc.defaultLine->getEntryType(n), int(CDataFile::etString));
    }

    void kind15EqualsComics() {
        auto hidden = build(15);
        auto comics = build(16);
        QCOMPARE(hidden->doc.docHeader.size(), comics->doc.docHeader.size());
        for (int i = 0; i < hidden->doc.docHeader.size(); ++i) {
            QVERIFY(sameDefinition(hidden->doc.docHeader.at(i), comics->doc.docHeader.at(i)));
        }
    }

    void defaultQuantityAndStatus() {
        // Kind 44 is left out because its template has neither field, which the end of the test
        // checks.
        QList<int> kinds{23, 100, 45, 101, -1};
        for (int kind = 0; kind <= 43; ++kind) {
            kinds << kind;
        }
        for (int kind : kinds) {
            auto doc = build(kind);
            CDataFile::slinedata* line = doc->doc.defaultLine;
            const int quantity = doc->indexByFieldID(QStringLiteral("quantity"));
            const int status = doc->indexByFieldID(QStringLiteral("stat"));
            // A missing field gives -1. Index 0 is refused as well, so neither field may come
            // first in the header.
            QVERIFY(quantity > 0 && status > 0);
            QCOMPARE(line->getIntValue(quantity, CDataFile::etInteger, QStringLiteral("quantity")), 1);
            QCOMPARE(line->getStringValue(status, CDataFile::etFixedCategory, QStringLiteral("stat")),
                     QString("In collection"));
        }
        auto empty = build(44);
        QCOMPARE(empty->indexByFieldID(QStringLiteral("quantity")), -1);
        QCOMPARE(empty->indexByFieldID(QStringLiteral("stat")), -1);
    }

    void countryList() {
        const QStringList& countries = ValueLists::countries();
        QCOMPARE(countries.size(), 257);
        QCOMPARE(countries.first(), QString("Afghanistan"));
        QCOMPARE(countries.last(), QString("Zimbabwe"));
        // is_sorted accepts equal neighbours, so the set size below is what proves the names
        // distinct. QString compares by code unit, so the order does not depend on the locale.
        QVERIFY(std::is_sorted(countries.begin(), countries.end()));
        QCOMPARE(QSet<QString>(countries.begin(), countries.end()).size(), 257);
        int longest = 0;
        for (const QString& name : countries) {
            for (QChar c : name) {
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(name));
            }
            longest = qMax(longest, name.size());
        }
        QCOMPARE(longest, 44);
        for (int kind : {0, 23, 100}) {
            auto doc = build(kind);
            QCOMPARE(doc->doc.docHeader.at(doc->indexByFieldID(QStringLiteral("country"))).values, countries);
        }
    }

    void yearRuns_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        // Both runs include their first and last year: 2011 - 1900 + 1 = 112 and 2049 - 1900 + 1 =
        // 150.
        QTest::addRow("stamps") << 23 << 112 << "2011";
        QTest::addRow("books") << 100 << 150 << "2049";
    }
    void yearRuns() {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QString, last);
        auto doc = build(kind);
        const QStringList years = doc->doc.docHeader.at(doc->indexByFieldID(QStringLiteral("date"))).values;
        QCOMPARE(years.size(), count);
        QCOMPARE(years.first(), QString("1900"));
        QCOMPARE(years.last(), last);
    }

    // Without icon files the database and its pages get empty icons, silently.
    void missingIconFiles() {
        QTemporaryDir dir;
        // Set up before the builds, so that a warning from any of them is counted.
        hxtest::WarningCounter warnings{QString()};
        for (int kind : {23, 100, 0, 41}) {
            auto doc = build(kind, QString(), QIcon(), dir.path() + QStringLiteral("/none/"));
            QVERIFY(doc->doc.icon.isNull());
            // Without a page the loop below would pass without checking anything.
            QVERIFY(!doc->doc.forms.isEmpty());
            for (const CDataFile::sForm& form : doc->doc.forms) {
                QVERIFY(form.icon.isNull());
            }
        }
        QCOMPARE(warnings.count(), 0);
    }

    void iconsFromTheImagesFolder_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("pages");
        QTest::addRow("stamps") << 23 << "ctstamp06.png" << QStringList{"Main", "Item details"};
        QTest::addRow("books") << 100 << "ctbook01.png" << QStringList{"Main", "Item details"};
        QTest::addRow("custom") << 0 << "ctdef.png" << QStringList{"Main", "Item details", "Add On"};
        // A code above 44 gets the icon and pages of the general template, yet docType keeps the
        // 77 as given.
        QTest::addRow("above 44") << 77 << "ctdef.png" << QStringList{"Main", "Item details", "Add On"};
        QTest::addRow("simple") << 41 << "ctdef.png" << QStringList{"Main"};
    }
    void iconsFromTheImagesFolder() {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QStringList, pages);
        auto doc = build(kind);
        const QImage expected(imagesFolder() + file);
        // A picture that failed to load would be a null image, and comparing it with a null icon
        // would prove nothing.
        QVERIFY(!expected.isNull());
        // QImage equality also looks at the format, so both sides are brought to the same one.
        QCOMPARE(doc->doc.icon.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        QStringList names;
        for (const CDataFile::sForm& form : doc->doc.forms) {
            names << form.name;
            QVERIFY(!form.icon.isNull());
        }
        QCOMPARE(names, pages);
        QCOMPARE(doc->doc.docType, kind);
    }

    void chosenIcon_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("stored");
        QTest::addRow("small stays") << QSize(48, 48) << QSize(48, 48);
        // The longer side is brought down to 96 and the other follows in proportion: 192 x 96 is
        // halved to 96 x 48, and 100 x 300 becomes 32 x 96, since 100 * 96 / 300 = 32. The 48 x 48
        // picture is within the limit and is not enlarged.
        QTest::addRow("wide shrinks to fit") << QSize(192, 96) << QSize(96, 48);
        QTest::addRow("tall shrinks to fit") << QSize(100, 300) << QSize(32, 96);
    }
    void chosenIcon() {
        QFETCH(QSize, picture);
        QFETCH(QSize, stored);
        const QIcon icon(QPixmap::fromImage(square(picture.width(), picture.height())));
        auto doc = build(23, QStringLiteral("Stamps"), icon);
        QCOMPARE(doc->doc.icon.size(), stored);
    }

    void nameKeptAsTyped() {
        // The outer spaces must survive, so construct may not trim the name.
        auto doc = build(22, QStringLiteral("  My coins  "));
        QCOMPARE(doc->doc.docName, QString("  My coins  "));
    }

    // Ids come from the shared generator: distinct even within one second,
    // and the C library's generator is neither seeded nor drawn.
    void databaseIds() {
        QSet<QString> ids;
        // One to eight lowercase hex digits; a short id need not be padded with zeros.
        const QRegularExpression form(QStringLiteral("^[0-9a-f]{1,8}$"));
        std::srand(7);
        const int expected = std::rand();
        // Reseeding rewinds the sequence, so the next std::rand should give the value just noted.
        // A draw or a new seed inside construct would leave the sequence elsewhere, and the check
        // after the loop would fail.
        std::srand(7);
        CDataFile doc(nullptr, nullptr, false);
        for (int i = 0; i < 100; ++i) {
            construct(doc, QStringLiteral("Coins"), 22, QIcon(), imagesFolder());
            QVERIFY2(form.match(doc.doc.cfuid).hasMatch(), qPrintable(doc.doc.cfuid));
            ids.insert(doc.doc.cfuid);
        }
        QCOMPARE(std::rand(), expected);
        QCOMPARE(ids.size(), 100);
    }

    // Building again into the same database starts from nothing.
    void rebuildClears() {
        CDataFile doc(nullptr, nullptr, false);
        construct(doc, QStringLiteral("A"), 0, QIcon(), imagesFolder());
        auto* record = new CDataFile::slinedata;
        doc.construcDataLine(record);
        // This record is laid out for the 35 fields of the general template. The second build must
        // drop it, since it would not fit the 3 fields of kind 44.
        doc.doc.records.append(record);
        construct(doc, QStringLiteral("B"), 44, QIcon(), imagesFolder());
        QVERIFY(doc.doc.records.isEmpty());
        QCOMPARE(doc.doc.docHeader.size(), 3);
        QCOMPARE(doc.doc.forms.size(), 1);
        QCOMPARE(doc.doc.defaultLine->fieldsSize(), 3);
    }
};
HX_TEST(TestBuiltinTemplates)
#include "tst_builtintemplates.moc"
