// Lifecycle of the database object: construction, clearing, the empty test,
// run-time data and record ids.
#include "tests/common/HxTest.h"
#include "tests/database/RecordingImageStore.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"

#include <QSet>

using DF = CDataFile;

// Exercises CDataFile objects built in memory; no test here reads a database file. A test that
// needs fields appends definitions to doc.docHeader first and then calls construcDataLine, because
// a record gets its holders from the definitions present at that moment.
class TestDataFile : public QObject {
    Q_OBJECT

    static void addField(CDataFile& df, int type, const QString& id, int inList = 0) {
        // Appends a definition only, so records built earlier gain no holder from it. The caption
        // is the id in capitals and the width is 50 plus the type, which lets localData recognise
        // a column by its values.
        DF::sdtype def;
        def.type = type;
        def.fieldId = id;
        def.caption = id.toUpper();
        def.inList = inList;
        def.colWidth = 50 + type;
        df.doc.docHeader.append(def);
    }

private slots:
    void emptyDefinition() {
        const DF::sdtype def;
        // A fresh definition must not look like a real field: type 0 is already Number, so "not
        // set" is -1.
        QCOMPARE(def.type, -1);
        QCOMPARE(def.listPos, 100);
        QCOMPARE(def.colWidth, 80);
        QCOMPARE(def.prevParam, 100);
        QCOMPARE(def.inList + def.flags + def.page + def.prevSection + def.prevStyle + def.spareInt5, 0);
        QCOMPARE(int(def.colAlign), 0);
        QVERIFY(!def.catFilterOn && def.properties.isEmpty());

        const DF::sPersonInfo person;
        QCOMPARE(person.gender, -1);
        QCOMPARE(person.born + person.died, 0);
        QCOMPARE(person.photos.type, int(DF::etImageList));
        QVERIFY(person.photos.getFieldName().isEmpty() && person.photos.listIdNameImg.isEmpty());
        QVERIFY(!person.spareFlag);

        const DF::sCurSettings cur;
        QCOMPARE(cur.dateFormat, QStringLiteral("MM/dd/yyyy"));
        QCOMPARE(cur.curPosition + cur.numFormat, 0);
    }

    void construction() {
        RecordingImageStore store;
        CDataFile df(&store, nullptr, false);
        QVERIFY(df.doc.defaultLine);
        QVERIFY(df.isDocEmpty());
        // The constructor clears the image store it is given, once. The later counts build on this
        // 1.
        QCOMPARE(store.clearCount, 1);
        QCOMPARE(int(df.doc.thumbCount), 1);
        QCOMPARE(int(df.doc.previewQuality), 2);
        QCOMPARE(df.doc.maxImageSize, QSize(-1, -1));
        QCOMPARE(df.localData.curItem, -1);
        QCOMPARE(df.storage, &store);
        QCOMPARE(df.localData.docFolder, CAppSettings::getDefaultDocFolder());
        QVERIFY(df.localData.docFolder.endsWith(QLatin1Char('/')));

        // With the third argument true the object keeps neither a default record nor the store
        // passed in. The store is not cleared either, so its count stays at the 1 left by df.
        CDataFile header(&store, nullptr, true);
        QVERIFY(!header.doc.defaultLine);
        QVERIFY(!header.storage);
        QVERIFY(header.headerOnly);
        QCOMPARE(store.clearCount, 1);
    }

    void clearDocKeepsIdentity() {
        // Declared before df, so it is destroyed after it; df keeps the bare pointer.
        RecordingImageStore store;
        CDataFile df(&store, nullptr, false);
        df.doc.docName = QStringLiteral("Coins");
        df.doc.docType = 22;
        df.doc.thumbCount = 3;
        df.doc.password = QStringLiteral("x");
        df.doc.curSettings.curSymbol = QStringLiteral("$");
        df.doc.curSettings.dateFormat = QStringLiteral("dd/MM/yyyy");
        df.doc.docProperties.insert(QStringLiteral("StyleID"), QStringLiteral("2"));
        df.localData.filterId = 3;
        df.setCFileName(QStringLiteral("a.hx"));
        addField(df, 3, QStringLiteral("s"));
        // The default record is given a holder here so that the check for 0 fields after clearDoc
        // proves something.
        df.construcDataLine(df.doc.defaultLine);
        df.doc.records.append(new DF::slinedata);
        df.construcDataLine(df.doc.records.last());

        df.clearDoc();
        QVERIFY(df.doc.records.isEmpty() && df.doc.docHeader.isEmpty());
        // clearDoc empties the default record but keeps the object, which is still used through
        // its pointer here.
        QCOMPARE(df.doc.defaultLine->fieldsSize(), 0);
        QCOMPARE(int(df.doc.thumbCount), 1);
        QCOMPARE(df.localData.filterId, 0);
        // construcDataLine takes record keys from this counter, so a cleared database numbers its
        // records from 0 again.
        QCOMPARE(df.doc.nextLineKey, 0);
        QVERIFY(df.doc.password.isEmpty() && df.doc.curSettings.curSymbol.isEmpty());
        QVERIFY(df.doc.docProperties.isEmpty() && df.getCFileName().isEmpty());
        // One clearing comes from the constructor and one from clearDoc.
        QCOMPARE(store.clearCount, 2);
        // Kept until the next file is read.
        QCOMPARE(df.doc.docName, QStringLiteral("Coins"));
        QCOMPARE(df.doc.docType, 22);
        QCOMPARE(df.doc.curSettings.dateFormat, QStringLiteral("dd/MM/yyyy"));
    }

    void emptyTest_data() {
        QTest::addColumn<bool>("withFields");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("empty");
        // Three things make a database count as open: holders in the default record, a folder and
        // a file name. Each later row takes away one of them, and that alone makes it empty.
        QTest::addRow("open database") << true << "/data" << "a.hx" << false;
        QTest::addRow("no holders in the default record") << false << "/data" << "a.hx" << true;
        QTest::addRow("no folder") << true << "" << "a.hx" << true;
        QTest::addRow("no file name") << true << "/data" << "" << true;
    }
    void emptyTest() {
        QFETCH(bool, withFields);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(bool, empty);
        CDataFile df(nullptr, nullptr, false);
        if (withFields) {
            addField(df, 1, QStringLiteral("n"));
            df.construcDataLine(df.doc.defaultLine);
        }
        df.setCFilePath(path);
        df.setCFileName(name);
        QCOMPARE(df.isDocEmpty(), empty);
    }

    void buildWithoutDefinitions() {
        CDataFile df(nullptr, nullptr, false);
        // The record lives on the stack and is never put into doc.records, so df does not own it.
        DF::slinedata record;
        df.construcDataLine(&record);
        QCOMPARE(record.fieldsSize(), 0);
        // The record gets the counter's old value, 0, and the counter then moves on to 1.
        QCOMPARE(record.key, 0);
        QVERIFY(record.time.isValid());
        QCOMPARE(df.doc.nextLineKey, 1);
        df.genLocalData();
        QVERIFY(df.localData.gridColumns.isEmpty());
    }

    void localData() {
        CDataFile df(nullptr, nullptr, false);
        addField(df, 3, QStringLiteral("title"), 1);
        addField(df, 1, QStringLiteral("hidden"), 0);
        // Type 11 gets a grid column although inList is 0, whereas "hidden" with the same inList
        // gets none.
        addField(df, 11, QStringLiteral("icon"), 0);
        df.construcDataLine(df.doc.defaultLine);
        df.doc.icon = QImage(40, 20, QImage::Format_ARGB32);
        // Any value other than -1 would do; it makes the reset by genLocalData visible.
        df.localData.curItem = 4;

        // Without a file name the database counts as empty, so no columns and no small icon are
        // made, yet the current item is still reset.
        df.genLocalData(); // no file name yet
        QVERIFY(df.localData.gridColumns.isEmpty());
        QVERIFY(df.localData.icon16.isNull());
        QCOMPARE(df.localData.curItem, -1);

        df.setCFileName(QStringLiteral("c.hx"));
        df.setCFilePath(QStringLiteral("/data"));
        df.genLocalData();
        // The small icon is 16 by 16 even though the source, 40 by 20, is not square.
        QCOMPARE(df.localData.icon16.size(), QSize(16, 16));
        QCOMPARE(df.localData.gridColumns.size(), 2);
        const DF::snames& icon = df.localData.gridColumns.at(1);
        // The index is the place in docHeader, not in the grid: column 1 shows definition 2, as
        // definition 1 was left out.
        QCOMPARE(icon.index, 2);
        QCOMPARE(icon.caption, QStringLiteral("ICON"));
        // From addField: 50 + type 11 = 61. The position 100 below is the default of sdtype, which
        // addField leaves alone.
        QCOMPARE(icon.width, 61);
        QCOMPARE(icon.listPos, 100);
    }

    void generatedIds() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int factor : {0, -5, 1, 3}) {
            const qint64 id = CDataFile::OnGenerateStaticID(factor);
            // The product is a signed 32-bit value added to the time.
            QVERIFY(qAbs(id - now) <= (qint64(1) << 31) + 60000);
        }
    }

    void uniqueIds() {
        CDataFile df(nullptr, nullptr, false);
        // An id of 0 means none was given. Records 0, 2 and 3 need new ids that differ from each
        // other and from 17 and 42.
        const QList<qint64> initial{0, 17, 0, 0, 42};
        for (qint64 id : initial) {
            df.doc.records.append(new DF::slinedata);
            df.doc.records.last()->staticID = id;
        }
        df.OnChectDBToUStaticID();
        QSet<qint64> ids;
        for (const DF::slinedata* record : qAsConst(df.doc.records)) {
            QVERIFY(record->staticID != 0);
            ids.insert(record->staticID);
        }
        // The set drops duplicates, so it reaches the list's size of 5 only when no id occurs
        // twice.
        QCOMPARE(ids.size(), initial.size());
        QCOMPARE(df.doc.records.at(1)->staticID, qint64(17));
        QCOMPARE(df.doc.records.at(4)->staticID, qint64(42));

        // Nothing changes when every record has an id.
        const qint64 first = df.doc.records.at(0)->staticID;
        df.OnChectDBToUStaticID();
        QCOMPARE(df.doc.records.at(0)->staticID, first);
    }
};
HX_TEST(TestDataFile)
#include "tst_datafile.moc"
