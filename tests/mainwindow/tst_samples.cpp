// The sample databases the build writes open with our reader and hold what
// the sample tool put into them.
#include "database/CDataFile.h"
#include "tests/common/HxTest.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <memory>

namespace {

// Loads one sample from the resources folder. A file that cannot be opened or a load result other
// than 0 is logged and gives a null pointer, so each caller checks the result before using it. The
// caller owns the database.
std::unique_ptr<CDataFile> openSample(const QString& name) {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    const QString folder = hxtest::resourcesFolder() + "samples/";
    QFile file(folder + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot open" << file.fileName() << file.errorString();
        return nullptr;
    }
    QDataStream in(&file);
    const int result = db->load(in, folder, name, nullptr);
    if (result != 0) {
        qWarning() << "load of" << name << "gave" << result << db->errorString();
        return nullptr;
    }
    db->setCFilePath(folder);
    db->setCFileName(name);
    return db;
}

// The column is looked up by its field ID, so the tests do not depend on the order of fields in a
// sample.
QString field(const CDataFile& db, CDataFile::slinedata* r, const char* id) {
    return db.fieldToText(r, db.indexByFieldID(QString::fromLatin1(id)), false, false);
}

} // namespace

class TestSamples : public QObject {
    Q_OBJECT
private slots:
    // picturesExist_data reuses these rows and picturesExist fetches just the name, so that column
    // has to keep its name and type.
    void everyKind_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("docName");
        QTest::addRow("coins") << "Coins.hx" << 22 << "Coins";
        QTest::addRow("books") << "Books.hx" << 100 << "Books";
    }
    // Built from their kinds' templates, 30 to 50 records, list values in use.
    void everyKind() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, docName);
        auto db = openSample(name);
        QVERIFY(db);
        QCOMPARE(db->doc.docType, kind);
        QCOMPARE(db->doc.docName, docName);
        QVERIFY(db->doc.records.size() >= 30 && db->doc.records.size() <= 50);
        // Kind 100, the books, has two forms; the coins, kind 22, have three.
        QCOMPARE(db->doc.forms.size(), kind == 100 ? 2 : 3);

        const int category = db->indexByFieldType(CDataFile::etCategory);
        const int fixed = db->indexByFieldType(CDataFile::etFixedCategory);
        const int tags = db->indexByFieldType(CDataFile::etTags);
        int withCategory = 0;
        int withoutCategory = 0;
        int withTags = 0;
        for (CDataFile::slinedata* r : qAsConst(db->doc.records)) {
            const QString cat = db->fieldToText(r, category, false, false);
            // A record may go without a category, but one it has must be in the field's value
            // list. The fixed category below gets no such allowance.
            QVERIFY(cat.isEmpty() || db->doc.docHeader.at(category).values.contains(cat));
            (cat.isEmpty() ? withoutCategory : withCategory)++;
            QVERIFY(db->doc.docHeader.at(fixed).values.contains(db->fieldToText(r, fixed, false, false)));
            const QList<int> ids = r->getListIntValue(tags, CDataFile::etTags, db->doc.docHeader.at(tags).fieldId);
            for (int id : ids) {
                // Tags are stored as positions in the field's value list, so with 5 values the
                // valid ids are 0 to 4.
                QVERIFY(id >= 0 && id < db->doc.docHeader.at(tags).values.size());
            }
            withTags += ids.isEmpty() ? 0 : 1;
            QVERIFY(r->staticID != 0);
        }
        // The loop accepts empty categories and empty tag lists, so it would pass for a sample
        // that used neither. These counts show that both cases occur.
        QVERIFY(withCategory > 0);
        QVERIFY(withoutCategory > 0); // the tree's "Uncategorized" entry has items
        QVERIFY(withTags > 0);
    }

    // Between them the samples hold a field of every type; Authors only in
    // Books, the one kind whose form edits it.
    void everyTypeOverBoth() {
        auto coins = openSample("Coins.hx");
        auto books = openSample("Books.hx");
        QVERIFY(coins && books);
        QSet<int> coinTypes;
        QSet<int> bookTypes;
        for (const CDataFile::sdtype& def : qAsConst(coins->doc.docHeader)) {
            coinTypes.insert(def.type);
        }
        for (const CDataFile::sdtype& def : qAsConst(books->doc.docHeader)) {
            bookTypes.insert(def.type);
        }
        // Either sample may supply a type. The list skips 5 and 12, so neither of these is
        // demanded.
        for (int type : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16}) {
            QVERIFY2(coinTypes.contains(type) || bookTypes.contains(type), qPrintable(QString("type %1").arg(type)));
        }
        QVERIFY(bookTypes.contains(CDataFile::etAuthors));
        QVERIFY(!coinTypes.contains(CDataFile::etAuthors));
        // The fields the coins add lie on the last page.
        for (const char* id : {"time", "mint", "estimate"}) {
            QCOMPARE(coins->doc.docHeader.at(coins->indexByFieldID(QString::fromLatin1(id))).page, 3);
        }
    }

    // The grid columns of each sample, as the kind's template orders them.
    void columns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("captions");
        QTest::addRow("coins") << "Coins.hx"
                               << QStringList{"Thumbnail", "Title", "Series", "Date", "Status", "Quantity", "Price",
                                              "Rating"};
        QTest::addRow("books") << "Books.hx"
                               << QStringList{"Thumbnail", "Title", "Authors", "R.Year", "Format", "Rating"};
    }
    void columns() {
        QFETCH(QString, name);
        QFETCH(QStringList, captions);
        auto db = openSample(name);
        QVERIFY(db);
        // QMap keeps its keys sorted, so values() yields the captions by listPos whatever order
        // the header has. Two fields sharing a position would overwrite each other and leave the
        // list one caption short.
        QMap<int, QString> byPosition;
        for (const CDataFile::sdtype& def : qAsConst(db->doc.docHeader)) {
            // An icon field counts as a column even when inList is not 1, but like the others it
            // needs a positive listPos.
            if (def.listPos > 0 && (def.inList == 1 || def.type == CDataFile::etIcon)) {
                byPosition.insert(def.listPos, def.caption);
            }
        }
        QCOMPARE(byPosition.values(), captions);
    }

    // Every picture a record names is a file beside the database.
    void picturesExist_data() { everyKind_data(); }
    void picturesExist() {
        QFETCH(QString, name);
        auto db = openSample(name);
        QVERIFY(db);
        const QString images = CDataFile::imageFolderOf(hxtest::resourcesFolder() + "samples/", name);
        const int list = db->indexByFieldType(CDataFile::etImageList);
        const int icon = db->indexByFieldType(CDataFile::etIcon);
        for (CDataFile::slinedata* r : qAsConst(db->doc.records)) {
            const QList<idNameImg> entries = r->getListIdNameImg(list, db->doc.docHeader.at(list).fieldId);
            // This also guards entries.first() further down, which needs a non-empty list.
            QVERIFY(!entries.isEmpty());
            for (const idNameImg& e : entries) {
                // The file name is the id in hexadecimal, padded with zeros to eight digits: id 26
                // gives img0000001a.jpg.
                const QString path = images + QString("img%1.jpg").arg(e.id, 8, 16, QLatin1Char('0'));
                // QFileInfo::size is 0 for a file that does not exist, so this one check catches
                // missing and empty pictures alike.
                QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
            }
            const int iconId = r->getIntValue(icon, CDataFile::etIcon, db->doc.docHeader.at(icon).fieldId);
            // The icon is no picture of its own: it has to carry the id of the first entry in the
            // record's picture list.
            QCOMPARE(iconId, entries.first().id);
        }
    }

    // A few values as the tool wrote them, formulas computed on reading.
    void values() {
        auto coins = openSample("Coins.hx");
        QVERIFY(coins);
        CDataFile::slinedata* first = coins->doc.records.first();
        QCOMPARE(field(*coins, first, "country"), QString("United States"));
        QVERIFY(field(*coins, first, "categ").endsWith(" Cent"));
        QCOMPARE(coins->doc.defaultLine->getIntValue(coins->indexByFieldID("quantity"), CDataFile::etInteger,
                                                      "quantity"),
                 1);
        const double price = first->getDoubleValue(coins->indexByFieldID("price"), CDataFile::etNumber, "price");
        const CDataFile::SDTFormula value = first->getSdtFormula(coins->indexByFieldID("estimate"), "estimate");
        // With a price of 0 the formula check below would hold for a result of 0 as well, so that
        // is ruled out first. A price of 10 has to give 15.
        QVERIFY(price > 0);
        QCOMPARE(value.value, price * 1.5);
        const CDataFile::SDTLocation mint = first->getStdLocation(coins->indexByFieldID("mint"), "mint");
        QCOMPARE(mint.latitude, 39.95);

        auto books = openSample("Books.hx");
        QVERIFY(books);
        QVERIFY(!books->doc.persons.isEmpty());
        CDataFile::slinedata* book = books->doc.records.first();
        QVERIFY(field(*books, book, "title").startsWith("The "));
        // The persons list belongs to the document, while the authors are read from the record;
        // both have to be filled.
        QVERIFY(!book->getStringList(books->indexByFieldID("authors"), "authors").isEmpty());
    }
};
HX_TEST(TestSamples)
#include "tst_samples.moc"
