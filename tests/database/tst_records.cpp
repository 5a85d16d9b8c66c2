// Records and value holders: defaults, lookup, typed accessors, building,
// copying and releasing records.
#include "tests/common/HxTest.h"
#include "tests/database/RecordingImageStore.h"

#include "database/CDataFile.h"
#include "widgets/CProgressDialog.h"

#include <QTemporaryDir>
#include <algorithm>
#include <limits>
#include <memory>

using DF = CDataFile;

namespace {

// A database with one definition per (type, id) pair and a default-values
// record built from them.
std::unique_ptr<CDataFile> makeDatabase(const QVector<QPair<int, QString>>& fields, IImageStore* store = nullptr) {
    // The definitions have to be in docHeader before construcDataLine runs, because the
    // default-values record is built from them. The position of a pair in fields is therefore the
    // position of its holder in the records built later, and the tests use those positions as
    // plain numbers.
    auto df = std::make_unique<CDataFile>(store, nullptr, false);
    for (const auto& field : fields) {
        DF::sdtype def;
        def.type = field.first;
        def.fieldId = field.second;
        def.caption = field.second;
        df->doc.docHeader.append(def);
    }
    df->construcDataLine(df->doc.defaultLine);
    return df;
}

// Makes a one-byte file, enough for tests that need a path to exist without holding a real
// picture. The result is true only when the open and the write both succeed, and the file is
// closed when the local QFile goes out of scope.
bool writeRecordsFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row and takes its columns with QFETCH. Each test
// builds its own records and database, so nothing carries over from one to the next.
class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void newFieldDefaults_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QString>("value"); // the default, read through the record's getters as text

        QTest::addRow("Number") << 0 << false << "0";
        QTest::addRow("Integer") << 1 << false << "0";
        // The date is packed as year * 65536 + month * 256 + day, so 2000 * 65536 + 1 * 256 + 1 =
        // 131072257.
        QTest::addRow("Date is 2000-01-01") << 2 << false << "131072257";
        QTest::addRow("String") << 3 << false << "";
        QTest::addRow("Text") << 4 << false << "";
        // For codes without a holder the test returns before the value column is looked at, so the
        // empty text here is a filler.
        QTest::addRow("code 5 has no holder") << 5 << true << "";
        QTest::addRow("Image List") << 6 << false << "0 images";
        QTest::addRow("Category") << 7 << false << "";
        QTest::addRow("Fixed Category") << 8 << false << "";
        QTest::addRow("Tags") << 9 << false << "0 tags";
        QTest::addRow("Rating starts at 1") << 10 << false << "1";
        QTest::addRow("Icon") << 11 << false << "0 uid 0";
        QTest::addRow("code 12 starts at -1") << 12 << false << "-1";
        QTest::addRow("Authors") << 13 << false << "0 names";
        // The three parts joined by bars are the number, the formula and the text result, so a
        // blank formula reads as 0 followed by two bars.
        QTest::addRow("Formula") << 14 << false << "0||";
        QTest::addRow("Location") << 15 << false << "0;0";
        QTest::addRow("Time") << 16 << false << "0";
        QTest::addRow("code 17") << 17 << true << "";
        QTest::addRow("negative code") << -1 << true << "";
    }
    void newFieldDefaults() {
        QFETCH(int, type);
        QFETCH(bool, isNull);
        QFETCH(QString, value);

        DF::slinedata record;
        // The holder is checked from both sides: directly through its type and name, and through
        // the record's getters, which take a position, a type and a field id.
        DF::SDT_ClassName* holder = DF::newField(DF::EntryTypes(type), QStringLiteral("f"));
        QCOMPARE(holder == nullptr, isNull);
        // A null holder is appended as well. It takes up a position that reads as null, which
        // keeps positions in line with the definitions.
        record.appendField(holder, QStringLiteral("f"));
        if (isNull) {
            QVERIFY(record.isFieldNull(0));
            return;
        }
        QCOMPARE(holder->type, type);
        QCOMPARE(holder->getFieldName(), QStringLiteral("f"));

        const auto t = DF::EntryTypes(type);
        const QString f = QStringLiteral("f");
        QString actual;
        // Each type is read through the getter that fits its member. The default branch serves the
        // types that keep a plain int: codes 1, 2, 10, 12 and 16.
        switch (type) {
        case 0: actual = QString::number(record.getDoubleValue(0, t, f)); break;
        case 3:
        // The shown text and its folded copy are joined, so the empty result expected shows that
        // both start empty.
        case 4: actual = record.getStringValue(0, t, f) + record.getStringValueNoModified(0, t, f); break;
        case 7:
        case 8: actual = record.getStringValue(0, t, f); break;
        case 6: actual = QStringLiteral("%1 images").arg(record.getListIdNameImgSize(0, f)); break;
        case 9: actual = QStringLiteral("%1 tags").arg(record.getListIntValue(0, t, f).size()); break;
        case 11:
            actual = QStringLiteral("%1 uid %2").arg(record.getIntValue(0, t, f)).arg(record.getSdtIcon(0, f).uid);
            break;
        case 13: actual = QStringLiteral("%1 names").arg(record.getStringList(0, f).size()); break;
        case 14: {
            const DF::SDTFormula formula = record.getSdtFormula(0, f);
            // The number is filled in first, then the two texts in a single call, so a percent
            // sign inside the formula could not be taken for a placeholder.
            actual = QStringLiteral("%1|%2|%3").arg(formula.value).arg(formula.formula, formula.textValue);
            // The spare number is not part of the text built above, so it is compared on its own.
            QCOMPARE(formula.spareInt, 0);
            break;
        }
        case 15: {
            const DF::SDTLocation location = record.getStdLocation(0, f);
            actual = QStringLiteral("%1;%2").arg(location.latitude).arg(location.longitude);
            break;
        }
        default: actual = QString::number(record.getIntValue(0, t, f)); break;
        }
        QCOMPARE(actual, value);
    }

    // The hint is the position where the search starts. From there it goes to the end of the
    // record and then on from position 0, and a holder counts when its type is String and its id
    // matches. An empty id matches any String.
    void getFieldExt_data() {
        QTest::addColumn<int>("hint");
        QTest::addColumn<QString>("fieldId");
        QTest::addColumn<int>("expected"); // position of the holder found, -1 for none

        // Holders: 0 String "a", 1 Number "n", 2 empty, 3 String "b", 4 String "a".
        QTest::addRow("hint hits at once") << 3 << "b" << 3;
        QTest::addRow("empty id takes the first from the hint") << 2 << "" << 3;
        // Positions 1 to 3 are a Number, an empty place and "b", so the search reaches the "a" at
        // 4. The other "a" at 0 would come up only after the wrap.
        QTest::addRow("scan goes forward before it wraps") << 1 << "a" << 4;
        // Position 4 is "a", so the search goes on at 0, passes "a", the Number and the empty
        // place, and stops at 3.
        QTest::addRow("wraps to the start") << 4 << "b" << 3;
        QTest::addRow("wraps past the hint's front") << 4 << "" << 4;
        QTest::addRow("wrap finds a holder before the hint") << 3 << "a" << 4;
        QTest::addRow("only before the hint") << 1 << "" << 3;
        QTest::addRow("nothing of the id") << 0 << "zzz" << -1;
        // A hint outside 0 to 4 ends the search before it starts, although the record does hold an
        // "a". The hint is not clamped to the nearest position.
        QTest::addRow("hint -1 gives nothing") << -1 << "a" << -1;
        QTest::addRow("hint past the end gives nothing") << 5 << "a" << -1;
    }
    void getFieldExt() {
        QFETCH(int, hint);
        QFETCH(QString, fieldId);
        QFETCH(int, expected);

        DF::slinedata record;
        // The holders are made without a name; appendField gives them the id that is searched for.
        record.appendField(DF::newField(DF::etString, {}), QStringLiteral("a"));
        record.appendField(DF::newField(DF::etNumber, {}), QStringLiteral("n"));
        record.appendField(nullptr, QStringLiteral("ignored"));
        record.appendField(DF::newField(DF::etString, {}), QStringLiteral("b"));
        record.appendField(DF::newField(DF::etString, {}), QStringLiteral("a"));

        const DF::SDT_ClassName* found = record.getFieldExt(hint, DF::etString, fieldId);
        // The null check has to come first: the list itself holds a null at position 2, so looking
        // up a null result would give 2 instead of -1. The const_cast is needed because the list
        // stores pointers to non-const holders.
        QCOMPARE(found ? record.fields.indexOf(const_cast<DF::SDT_ClassName*>(found)) : -1, expected);
    }

    void positions() {
        DF::slinedata record;
        record.appendField(DF::newField(DF::etNumber, {}), QStringLiteral("n"));
        record.appendField(nullptr, QStringLiteral("x"));
        QCOMPARE(record.fieldsSize(), 2);
        // Position 1 exists but is empty. checkIndex asks only whether the position is in range,
        // while checkIndexNULL also wants a holder there.
        QVERIFY(record.checkIndex(1) && !record.checkIndexNULL(1) && record.isFieldNull(1));
        // Positions outside the record read as null too, so isFieldNull cannot tell an empty
        // position from one that does not exist.
        QVERIFY(record.isFieldNull(-1) && record.isFieldNull(2));
        QVERIFY(!record.getField(-1));
        // An empty position reports no name and type -1. The id given along with the null holder
        // is not kept.
        QCOMPARE(record.getFieldNames(), (QStringList{"n", ""}));
        QCOMPARE(record.getEntryTypes(), (QVector<int>{0, -1}));
        QCOMPARE(record.getEntryType(5), -1);

        // setField leaves an empty position empty and does not release the holder it replaces.
        auto* spare = static_cast<DF::SDTNumber*>(DF::newField(DF::etNumber, {}));
        // Since the empty position does not take the holder, spare still belongs to the test and
        // can be used again for position 0.
        record.setField(1, spare, QStringLiteral("m"));
        QVERIFY(record.isFieldNull(1));
        // The old holder has to be fetched before it is replaced. Afterwards the record no longer
        // points to it, and the test releases it itself.
        DF::SDT_ClassName* old = record.getField(0);
        record.setField(0, spare, QStringLiteral("m"));
        QCOMPARE(record.getFieldName(0), QStringLiteral("m"));
        QVERIFY(DF::deleteField(old, DF::etNumber, QString()));

        // Deleting a holder empties its position but does not remove it, so the holders behind it
        // keep their positions and the size stays 2.
        record.deleteField(0);
        QVERIFY(record.isFieldNull(0));
        QCOMPARE(record.fieldsSize(), 2);
    }

    void accessorsAndMissingValues() {
        DF::slinedata record;
        record.appendField(DF::newField(DF::etString, {}), QStringLiteral("s"));
        record.appendField(DF::newField(DF::etTags, {}), QStringLiteral("t"));
        record.appendField(DF::newField(DF::etImageList, {}), QStringLiteral("i"));
        record.appendField(DF::newField(DF::etAuthors, {}), QStringLiteral("a"));
        record.appendField(DF::newField(DF::etNumber, {}), QStringLiteral("n"));

        // setStringValue leaves the folded copy alone; setTextValueNoModified folds.
        record.setTextValueNoModified(0, QStringLiteral("café"), DF::etString, QStringLiteral("s"));
        // The order matters for the check: the folded copy "cafe" is set first, then the shown
        // text alone changes to "Tea". The two now differ, which shows that a caller who changes
        // the text must update both.
        record.setStringValue(0, QStringLiteral("Tea"), DF::etString, QStringLiteral("s"));
        QCOMPARE(record.getStringValue(0, DF::etString, QStringLiteral("s")), QStringLiteral("Tea"));
        QCOMPARE(record.getStringValueNoModified(0, DF::etString, QStringLiteral("s")), QStringLiteral("cafe"));
        // This setter stores the folded copy exactly as given, so accents and capitals stay in it.
        record.setStringValueNoModified(0, QStringLiteral("Éé"), DF::etString, QStringLiteral("s"));
        QCOMPARE(record.getStringValueNoModified(0, DF::etString, QStringLiteral("s")), QStringLiteral("Éé"));

        // Lists: out-of-range entries read as missing and are never written.
        record.setListIntValue(1, {4, 5}, QStringLiteral("t"));
        // The list is {4, 5}, so index 2 is out of range and the 9 is dropped. Then index 0
        // becomes 7 and 1 is appended, which gives {7, 5, 1}.
        record.setListIntValueAt(1, 2, 9, QStringLiteral("t"));
        record.setListIntValueAt(1, 0, 7, QStringLiteral("t"));
        record.appendListIntValue(1, 1, QStringLiteral("t"));
        QCOMPARE(record.getListIntValue(1, DF::etTags, QStringLiteral("t")), (QList<int>{7, 5, 1}));
        record.appendListIdNameImg(2, idNameImg{3, QStringLiteral("x")}, QStringLiteral("i"));
        // The list has one entry at index 0. Writing to index 1 neither adds an entry nor changes
        // the first one, and reading index 1 gives a default-made entry.
        record.setListIdNameImgAt(2, 1, idNameImg{8, QStringLiteral("y")}, QStringLiteral("i"));
        QCOMPARE(record.getListIdNameImgSize(2, QStringLiteral("i")), 1);
        QCOMPARE(record.getListIdNameImgAt(2, 1, QStringLiteral("i")), idNameImg());
        QCOMPARE(record.getListIdNameImgAt(2, 0, QStringLiteral("i")).id, 3);
        record.appendStringListValue(3, QStringLiteral("Ann"), QStringLiteral("a"));
        QCOMPARE(record.getStringListValue(3, 0, QStringLiteral("a")), QStringLiteral("Ann"));
        QCOMPARE(record.getStringListValue(3, 1, QStringLiteral("a")), QString());

        // A getter for a type without that member, or a wrong id, gives the missing value.
        QCOMPARE(record.getStringValue(1, DF::etTags, QStringLiteral("t")), QString());
        QCOMPARE(record.getDoubleValue(4, DF::etTime, QStringLiteral("n")), 0.0);
        QCOMPARE(record.getIntValue(4, DF::etFormula, QStringLiteral("n")), 0);
        // The holder at position 4 has the id "n", so a write under "other" is ignored and the
        // number stays 0.
        record.setDoubleValue(4, 2.5, QStringLiteral("other"));
        QCOMPARE(record.getDoubleValue(4, DF::etNumber, QStringLiteral("n")), 0.0);

        // Holder copies of missing holders: only the Icon copy keeps the asked id.
        QCOMPARE(record.getSdtIcon(0, QStringLiteral("ico")).getFieldName(), QStringLiteral("ico"));
        QCOMPARE(record.getSdtDate(0, QStringLiteral("d")).getFieldName(), QString());
        // The blank Date copy carries the same 2000-01-01 that a new Date holder starts with, not
        // zero.
        QCOMPARE(record.getSdtDate(0, QStringLiteral("d")).value, 131072257);
        bool found = false;
        const DF::SDTFormula formula = record.getSdtFormula(4, QStringLiteral("f"), &found);
        // Position 4 holds a Number, yet the flag comes back true with a blank formula. It tells
        // that the position is filled, not that a Formula was found there; position 9 does not
        // exist and gives false.
        QVERIFY(found);
        QCOMPARE(formula.getFieldName(), QString());
        record.getSdtFormula(9, QStringLiteral("f"), &found);
        QVERIFY(!found);
    }

    void iconHolder() {
        DF::slinedata record;
        record.appendField(DF::newField(DF::etIcon, {}), QStringLiteral("ico"));
        QImage image(4, 4, QImage::Format_RGB32);
        // The int uid is widened with its sign.
        const DF::SDTIcon icon(7, -2, {image}, QStringLiteral("ignored"));
        record.setSdtIcon(0, icon, QStringLiteral("ico"));
        QCOMPARE(record.getIntValue(0, DF::etIcon, QStringLiteral("ico")), 7);
        QCOMPARE(record.getSdtIcon(0, QStringLiteral("ico")).uid, qint64(-2));
        // Setting the icon copies its number, uid and images but keeps the holder's own id, so the
        // name "ignored" does not get through.
        QCOMPARE(record.getFieldName(0), QStringLiteral("ico"));
        // The list starts with one null image to show that getListImages appends to the list it is
        // given: one that was there and one from the icon make 2.
        QList<QImage> images{QImage()};
        record.getListImages(0, DF::etIcon, QStringLiteral("ico"), &images);
        QCOMPARE(images.size(), 2);
        // 2^40 does not fit in 32 bits, so this value would come back changed if the uid passed
        // through an int on its way.
        record.setIconUid(0, qint64(1) << 40, QStringLiteral("ico"));
        QCOMPARE(record.getSdtIcon(0, QString()).uid, qint64(1) << 40);
        record.clearListImages(0, QStringLiteral("ico"));
        QVERIFY(record.getListImages(0, DF::etIcon, QStringLiteral("ico")).isEmpty());
    }

    // Releasing by position needs the type to match and the id to match or be empty. On a mismatch
    // the holder stays in place and the result is false, so the caller can tell that nothing was
    // released.
    void releasingHolders() {
        DF::slinedata record;
        record.appendField(DF::newField(DF::etString, {}), QStringLiteral("s"));
        record.appendField(DF::newField(DF::etString, {}), QStringLiteral("t"));
        record.appendField(nullptr, QString());
        QVERIFY(!record.deleteField(0, nullptr, DF::etString, QStringLiteral("other")));
        QVERIFY(!record.isFieldNull(0));
        QVERIFY(!record.deleteField(0, nullptr, DF::etNumber, QString()));
        QVERIFY(record.deleteField(0, nullptr, DF::etString, QString()));
        QVERIFY(record.isFieldNull(0));
        QVERIFY(record.deleteField(2, nullptr, DF::etString, QStringLiteral("x"))); // already empty
        // The record has three positions, so 3 is out of range and gives false, unlike the empty
        // position 2, which counts as released.
        QVERIFY(!record.deleteField(3, nullptr, DF::etString, QString()));
        // Works through the whole record and releases the holders of the type. With an empty id
        // the String at position 1 goes although its id was not named.
        record.deleteFields(DF::etString, nullptr, QString());
        QVERIFY(record.isFieldNull(1));
        // The static function gives false for a null holder, whereas the record's own deleteField
        // gives true for an empty position.
        QVERIFY(!DF::deleteField(nullptr, DF::etString, QString()));
    }

    void dtypeNames() {
        // The index in the list is the type code, so the order must not change. Code 12 reads "-"
        // although newField does make a holder for it; codes 5 and 17 have neither name nor
        // holder.
        const QStringList expected{"Number", "Integer", "Date", "String", "Text", "-", "Image List", "Category",
                                   "Fixed Category", "Tags", "Rating", "Icon", "-", "Authors", "Formula",
                                   "Location", "Time", "-"};
        for (int code = 0; code < expected.size(); ++code) {
            QCOMPARE(DF::dtypeName(DF::EntryTypes(code)), expected.at(code));
        }
        QCOMPARE(DF::dtypeName(DF::EntryTypes(-3)), QStringLiteral("-"));
    }

    void buildFromDefaults() {
        // Positions follow the order of the pairs: 0 String, 1 Rating, 2 Date, 3 Formula, 4
        // Location, 5 without a holder, 6 Icon.
        auto df = makeDatabase({{3, "s"}, {10, "r"}, {2, "d"}, {14, "f"}, {15, "l"}, {5, "none"}, {11, "ico"}});
        DF::slinedata* defaults = df->doc.defaultLine;
        defaults->setStringValue(0, QStringLiteral("Déjà"), DF::etString, QStringLiteral("s"));
        defaults->setTextValueNoModified(0, QStringLiteral("Déjà"), DF::etString, QStringLiteral("s"));
        defaults->deleteField(1); // the default-values record lacks the Rating holder
        defaults->setSdtLocation(4, 1.5, -2.5, QStringLiteral("l"));
        defaults->setSdtFormula(3, DF::SDTFormula(3.0, "three", "", "1+2", 4, "sp", ""), QStringLiteral("f"));
        // The default icon gets a 5 so that the 0 expected in the new record can only mean that
        // the icon was left out of the copying.
        defaults->setIntValue(6, 5, DF::etIcon, QStringLiteral("ico"));
        // Read before the build, because construcDataLine gives the record the current nextLineKey
        // and then moves the counter on by one.
        const int keyBefore = df->doc.nextLineKey;

        DF::slinedata record;
        QVERIFY(df->construcDataLine(&record, {}, false).isEmpty());
        QCOMPARE(record.fieldsSize(), 7);
        QCOMPARE(record.getStringValue(0, DF::etString, QStringLiteral("s")), QStringLiteral("Déjà"));
        QCOMPARE(record.getStringValueNoModified(0, DF::etString, QStringLiteral("s")), QStringLiteral("deja"));
        // With no Rating holder among the defaults, the value written is 0. It replaces the 1 that
        // newField starts a Rating with.
        QCOMPARE(record.getIntValue(1, DF::etRating, QStringLiteral("r")), 0); // not the new-holder 1
        QCOMPARE(record.getIntValue(2, DF::etDate, QStringLiteral("d")), 131072257);
        QCOMPARE(record.getSdtFormula(3, QStringLiteral("f")).spareText, QStringLiteral("sp"));
        QCOMPARE(record.getStdLocation(4, QStringLiteral("l")).longitude, -2.5);
        QVERIFY(record.isFieldNull(5));
        QCOMPARE(record.getIntValue(6, DF::etIcon, QStringLiteral("ico")), 0); // icons are not copied
        QCOMPARE(record.key, keyBefore);
        QCOMPARE(record.staticID, qint64(0));
        QCOMPARE(record.time.timeSpec(), Qt::UTC);
        QCOMPARE(df->doc.nextLineKey, keyBefore + 1);
    }

    void buildWithImageFiles_data() {
        QTest::addColumn<QStringList>("files"); // in the temporary folder
        QTest::addColumn<QStringList>("names"); // of each Image List field
        QTest::addColumn<QStringList>("failed");
        // Copies that succeeded: readable files times the two Image List fields. Three files give
        // 3 * 2 = 6, and with one of the three unreadable it is 2 * 2 = 4.
        QTest::addColumn<int>("stored");

        QTest::addRow("three files, two fields") << QStringList{"a.jpg", "b.png", "c.gif"}
                                                 << QStringList{"a", "b", "c"} << QStringList{} << 6;
        QTest::addRow("name keeps what is before the first dot")
            << QStringList{"photo.2019.jpg"} << QStringList{"photo"} << QStringList{} << 2;
        // broken.jpg gets the same single byte as the others, so its name alone sets it apart. It
        // is tried for both fields but reported once.
        QTest::addRow("an unreadable file is skipped and reported")
            << QStringList{"a.jpg", "broken.jpg", "c.jpg"} << QStringList{"a", "c"} << QStringList{"broken.jpg"}
            << 4;
        QTest::addRow("no files") << QStringList{} << QStringList{} << QStringList{} << 0;
    }
    void buildWithImageFiles() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, names);
        QFETCH(QStringList, failed);
        QFETCH(int, stored);

        QTemporaryDir dir;
        QStringList paths;
        for (const QString& file : files) {
            paths.append(dir.filePath(file));
            QVERIFY(writeRecordsFile(paths.last()));
        }
        QStringList failedPaths;
        for (const QString& file : failed) {
            failedPaths.append(dir.filePath(file));
        }
        RecordingImageStore store;
        // The store is declared before the database that holds a pointer to it, so it is destroyed
        // after it. The String between the two image fields makes their positions 0 and 2, not
        // neighbours.
        auto df = makeDatabase({{6, "img1"}, {3, "title"}, {6, "img2"}}, &store);
        // Set after the database is built, so the difference taken below counts just the ids given
        // out for this record.
        store.nextId = 10;

        DF::slinedata record;
        QCOMPARE(df->construcDataLine(&record, paths, true), failedPaths);
        QCOMPARE(store.nextId - 10, stored);
        // Failed attempts are recorded too: three files with one unreadable make 6 calls but only
        // 4 new ids.
        QCOMPARE(store.added.size(), 2 * files.size());
        QList<int> ids;
        for (const QString& field : {QStringLiteral("img1"), QStringLiteral("img2")}) {
            const int n = df->indexByFieldID(field);
            QStringList shown;
            for (const idNameImg& entry : record.getListIdNameImg(n, field)) {
                shown.append(entry.name);
                ids.append(entry.id);
            }
            QCOMPARE(shown, names);
        }
        // Every field holds its own stored copy of every file.
        QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), stored);
    }

    void copyRecord() {
        QTemporaryDir dir;
        RecordingImageStore store;
        store.docFolder = dir.path() + QLatin1Char('/');
        // The images of the source need files on disk under the names the store gives them, and
        // docFolder has to be set before those names are asked for.
        for (int id : {1, 2}) {
            QVERIFY(writeRecordsFile(store.getNamebyID(id, false)));
        }
        auto df = makeDatabase({{3, "s"}, {6, "img"}, {9, "tags"}, {11, "ico"}, {1, "i"}}, &store);
        // Ids 1 and 2 belong to the source's images, so the copies are expected to get 3 and 4.
        store.nextId = 3;
        // Both records start out with this text, so finding "Ärger" in the target shows that it
        // came from the source.
        df->doc.defaultLine->setStringValue(0, QStringLiteral("default"), DF::etString, QStringLiteral("s"));

        DF::slinedata source;
        df->construcDataLine(&source);
        source.setStringValue(0, QStringLiteral("Ärger"), DF::etString, QStringLiteral("s"));
        source.setTextValueNoModified(0, QStringLiteral("Ärger"), DF::etString, QStringLiteral("s"));
        source.setListIdNameImg(1, {{1, QStringLiteral("front")}, {2, QStringLiteral("back")}}, QStringLiteral("img"));
        source.setListIntValue(2, {2, 0}, QStringLiteral("tags"));
        source.setSdtIcon(3, DF::SDTIcon(1, 77, {}, QString()), QStringLiteral("ico"));
        source.deleteField(4); // a missing source holder writes the zero value
        source.staticID = 99;

        DF::slinedata target;
        df->construcDataLine(&target, {}, false);
        // A value other than 0 is needed here; otherwise the 0 expected after the copy could be
        // one that was never written.
        target.setIntValue(4, 12, DF::etInteger, QStringLiteral("i"));
        target.staticID = 5;
        df->copyDataLine(&source, &target, nullptr);

        QCOMPARE(target.getStringValue(0, DF::etString, QStringLiteral("s")), QStringLiteral("Ärger"));
        // The copy is found by its own text.
        QCOMPARE(target.getStringValueNoModified(0, DF::etString, QStringLiteral("s")), QStringLiteral("arger"));
        const QList<idNameImg> images = target.getListIdNameImg(1, QStringLiteral("img"));
        QCOMPARE(images.size(), 2);
        QCOMPARE(images.at(0), (idNameImg{3, QStringLiteral("front")}));
        QCOMPARE(images.at(1), (idNameImg{4, QStringLiteral("back")}));
        // Copying an image list adds each source file to the store again, in list order. The
        // records end up with different image ids, so neither depends on the other's files.
        QCOMPARE(store.added, (QStringList{store.getNamebyID(1, false), store.getNamebyID(2, false)}));
        QCOMPARE(target.getListIntValue(2, DF::etTags, QStringLiteral("tags")), (QList<int>{2, 0}));
        QCOMPARE(target.getSdtIcon(3, QStringLiteral("ico")).uid, qint64(77));
        QCOMPARE(target.getIntValue(4, DF::etInteger, QStringLiteral("i")), 0);
        // copyDataLine fills in field values; the target keeps its own staticID and does not take
        // the 99.
        QCOMPARE(target.staticID, qint64(5));
    }

    // The bar starts at 1 and each field adds 98 / fieldCount in whole numbers. Three fields add
    // 32 each and end at 97, because the rest of the division is not made up.
    void copyProgress_data() {
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<int>("imageCount"); // entries of an Image List at position 0
        QTest::addColumn<QList<int>>("values"); // every value the dialog was set to

        QTest::addRow("no definitions") << 0 << 0 << QList<int>{1};
        QTest::addRow("one field takes 98") << 1 << 0 << QList<int>{1, 99};
        QTest::addRow("three fields of 32") << 3 << 0 << QList<int>{1, 33, 65, 97};
        QTest::addRow("seven fields of 14") << 7 << 0 << QList<int>{1, 15, 29, 43, 57, 71, 85, 99};
        // 49 per field; four images hand out 12.25 each, carried in whole steps.
        QTest::addRow("images share their field's part") << 2 << 4 << QList<int>{1, 13, 25, 37, 50, 99};
        // 98 / 100 is 0 in whole numbers. Setting the same value again does not emit valueChanged,
        // so the list stops at the first 1.
        QTest::addRow("a hundred fields of 0") << 100 << 0 << QList<int>{1};
    }
    void copyProgress() {
        QFETCH(int, fieldCount);
        QFETCH(int, imageCount);
        QFETCH(QList<int>, values);

        QTemporaryDir dir;
        RecordingImageStore store;
        store.docFolder = dir.path() + QLatin1Char('/');
        QVector<QPair<int, QString>> fields;
        for (int i = 0; i < fieldCount; ++i) {
            // Position 0 becomes an Image List when the row has images; the other fields are
            // Integers, which take their part in one step.
            fields.append({i == 0 && imageCount > 0 ? 6 : 1, QStringLiteral("f%1").arg(i)});
        }
        auto df = makeDatabase(fields, &store);
        DF::slinedata source;
        DF::slinedata target;
        df->construcDataLine(&source);
        df->construcDataLine(&target);
        for (int k = 0; k < imageCount; ++k) {
            QVERIFY(writeRecordsFile(store.getNamebyID(k + 1, false)));
            source.appendListIdNameImg(0, idNameImg{k + 1, QString::number(k)}, QStringLiteral("f0"));
        }
        // Moves the counter past the ids 1 to imageCount, so the copies cannot take an id that a
        // source image already has.
        store.nextId = 100;

        CProgressDialog progress;
        progress.setRange(0, 100);
        QList<int> seen;
        QProgressBar* bar = progress.progressBar();
        // Connected after setRange, so the list holds what copyDataLine sets and nothing from
        // preparing the bar.
        connect(bar, &QProgressBar::valueChanged, this, [&seen](int value) { seen.append(value); });
        df->copyDataLine(&source, &target, &progress);
        QCOMPARE(seen, values);
    }

    void freeAndIndex() {
        auto df = makeDatabase({{3, "s"}, {9, "t"}});
        for (int i = 0; i < 3; ++i) {
            auto* record = new DF::slinedata;
            df->construcDataLine(record);
            df->doc.records.append(record);
        }
        QCOMPARE(df->getIndex(df->doc.records.at(2)->key), 2);
        QCOMPARE(df->getIndex(12345), -1);
        QVERIFY(!df->isNewDoc());

        // A holder whose type no longer matches its definition is released too.
        DF::slinedata* record = df->doc.records.at(0);
        record->deleteField(1);
        // Written straight into fields because setField leaves an empty position empty. The
        // definition at position 1 says Tags while the holder is now a Number.
        record->fields[1] = DF::newField(DF::etNumber, QStringLiteral("t"));
        // Releases the holders and empties the list of fields, but not the record object, which is
        // still read on the next line.
        df->freeDataLine(record);
        QCOMPARE(record->fieldsSize(), 0);

        df->clearDoc();
        QVERIFY(df->isNewDoc());
        QCOMPARE(df->getIndex(0), -1);
    }

    // The record list is changed directly by its users; every lookup after
    // a change gives the position the list holds now.
    void indexFollowsChangesOfTheList() {
        auto df = makeDatabase({{3, "s"}});
        // Builds a record with a fresh key but does not put it into the list, so the caller
        // decides where it goes.
        const auto add = [&df] {
            auto* record = new DF::slinedata;
            df->construcDataLine(record);
            return record;
        };
        for (int i = 0; i < 200; ++i) {
            df->doc.records.append(add());
        }
        // A reference to the database's own list: the changes below go past CDataFile, which gets
        // no call telling it that positions have moved.
        QVector<DF::slinedata*>& records = df->doc.records;
        // Looks up the key of each record and compares the answer with its real position. This
        // needs keys that are unique in the list, since a key held twice could give just one
        // position.
        const auto agrees = [&] {
            for (int i = 0; i < records.size(); ++i) {
                if (df->getIndex(records.at(i)->key) != i) {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(agrees());
        // Putting a record in front moves all the others by one, so a position remembered from the
        // check before would now be wrong.
        records.prepend(add());
        QVERIFY(agrees());
        DF::slinedata* gone = records.takeAt(50);
        // The key is saved first, as the record is gone after the delete. freeDataLine releases
        // what the record holds and delete then frees the record itself.
        const int goneKey = gone->key;
        df->freeDataLine(gone);
        delete gone;
        QCOMPARE(df->getIndex(goneKey), -1);
        QVERIFY(agrees());
        // Reversing keeps the size and the set of records the same, so neither could show that the
        // positions have changed.
        std::reverse(records.begin(), records.end());
        QVERIFY(agrees());
        // Keys set by hand far beyond the ones given, and below 0.
        records.at(3)->key = 1 << 30;
        records.at(4)->key = -7;
        // The smallest int has no positive counterpart, so a lookup that negated keys or used them
        // as offsets would go wrong here.
        records.at(5)->key = std::numeric_limits<int>::min();
        QVERIFY(agrees());
        // Moves the record with the key 2^30 from position 3 to 6, again with the size unchanged.
        std::swap(records[3], records[6]);
        QVERIFY(agrees());
        QCOMPARE(df->getIndex(goneKey), -1);
        // A loop that appends and looks up each new record.
        for (int i = 0; i < 100; ++i) {
            // Each lookup comes right after an append, so the newest record must be found at once,
            // at the last position.
            records.append(add());
            QCOMPARE(df->getIndex(records.last()->key), records.size() - 1);
        }
        QVERIFY(agrees());
    }
};
// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing from the build.
HX_TEST(TestRecords)
#include "tst_records.moc"
