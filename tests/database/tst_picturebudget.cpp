// Pictures read from a file share one budget of decoded bytes: a file of a
// few kilobytes holding huge flat pictures opens with them left out, the
// rest of the file intact, and the header preview decodes its icon small.
#include "tests/common/HxTest.h"
#include "tests/database/FolderFixtures.h"

#include "database/CDataFile.h"
#include "database/HxStreamReader.h"

#include <QBuffer>
#include <QDataStream>
#include <QIcon>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// A one-bit flat picture: a few hundred bytes as PNG whatever its size, and
// cheap to make at test time.
QImage flatPicture(int side) {
    QImage picture(side, side, QImage::Format_Mono);
    picture.fill(0);
    return picture;
}

// What one picture of that side costs the budget: four bytes per pixel,
// plus four for the pixmap of an icon.
qint64 pictureCost(int side, bool icon) {
    return qint64(side) * side * (icon ? 8 : 4);
}

qint64 budgetOf(qint64 fileSize) {
    return HxStreamReader::pictureBudgetBase + HxStreamReader::pictureBudgetPerFileByte * fileSize;
}

// A database of one String field and two records, its header icon and a
// number of entry-form pages, each with an icon of `pageSide` pixels.
void fillDatabase(CDataFile& db, int iconSide, int pages, int pageSide) {
    CDataFile::sdtype def;
    def.type = CDataFile::etString;
    def.fieldId = QStringLiteral("title");
    def.caption = QStringLiteral("Title");
    db.doc.docHeader.append(def);
    db.construcDataLine(db.doc.defaultLine);
    for (int i = 0; i < 2; ++i) {
        auto* record = new CDataFile::slinedata;
        db.construcDataLine(record);
        record->setStringValue(0, QStringLiteral("Item %1").arg(i), CDataFile::etString, def.fieldId);
        db.doc.records.append(record);
    }
    db.doc.docName = QStringLiteral("Pictures");
    db.doc.cfuid = QStringLiteral("pictures-1");
    db.doc.icon = flatPicture(iconSide);
    const QIcon icon(QPixmap::fromImage(flatPicture(pageSide)));
    for (int i = 0; i < pages; ++i) {
        CDataFile::sForm form;
        form.name = QStringLiteral("Page %1").arg(i);
        form.icon = icon;
        db.doc.forms.append(form);
    }
}

QByteArray savedBytes(CDataFile& db) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    db.save(out, QStringLiteral("/nonexistent/"), QStringLiteral("pictures.hx"), false, true);
    return buffer.data();
}

int loadFrom(CDataFile& db, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -100;
    }
    QDataStream in(&file);
    return db.load(in, QStringLiteral("/nonexistent/"), QStringLiteral("pictures.hx"), nullptr);
}

} // namespace

class TestPictureBudget : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("hx.database.file.debug=false\nhx.database.pictures=false"));
    }

    // Pictures in one stream are decoded while they fit what is left of the
    // one budget; the rest read as null pictures and the stream stays
    // aligned (the value after them reads right).
    void picturesShareOneBudget_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("pictures");
        QTest::addRow("small pictures all kept") << 64 << 5;
        QTest::addRow("one over the budget") << 4096 << 1;
        QTest::addRow("several summing over it") << 2048 << 6;
    }
    void picturesShareOneBudget() {
        QFETCH(int, side);
        QFETCH(int, pictures);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(12);
            const QImage picture = flatPicture(side);
            for (int i = 0; i < pictures; ++i) {
                out << picture;
            }
            out << qint32(4711);
        }
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QDataStream in(&buffer);
        in.setVersion(12);
        HxStreamReader reader(in);
        QCOMPARE(reader.pictureBudgetLeft(), budgetOf(bytes.size()));
        const int fitting = int(qMin<qint64>(pictures, budgetOf(bytes.size()) / pictureCost(side, false)));
        int decoded = 0;
        for (int i = 0; i < pictures; ++i) {
            const QImage picture = reader.image();
            QVERIFY(reader.ok());
            if (!picture.isNull()) {
                QCOMPARE(picture.size(), QSize(side, side));
                QCOMPARE(i, decoded); // the first ones are the ones decoded
                ++decoded;
            }
        }
        QCOMPARE(decoded, fitting);
        QCOMPARE(reader.picturesLeftOut(), pictures - fitting);
        QCOMPARE(reader.int32(), 4711);
        QVERIFY(reader.ok());
    }

    // A database whose header icon or page icons are far larger than the
    // file could hold opens with those left out and everything else read.
    void databaseOpensWithoutItsBombs_data() {
        QTest::addColumn<int>("iconSide");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("pageSide");
        QTest::addRow("small pictures") << 96 << 3 << 32;
        QTest::addRow("header icon bomb") << 8192 << 1 << 32;
        QTest::addRow("page icons summing over the budget") << 16 << 5 << 2048;
    }
    void databaseOpensWithoutItsBombs() {
        QFETCH(int, iconSide);
        QFETCH(int, pages);
        QFETCH(int, pageSide);
        const QString path = m_dir.filePath(QStringLiteral("pictures.hx"));
        qint64 fileSize = 0;
        {
            CDataFile source(nullptr, nullptr, false);
            fillDatabase(source, iconSide, pages, pageSide);
            const QByteArray bytes = savedBytes(source);
            folderfixtures::writeFile(path, bytes);
            fileSize = bytes.size();
        }
        QVERIFY(fileSize < 1000000);
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFrom(db, path), 0);
        QCOMPARE(db.doc.docName, QStringLiteral("Pictures"));
        QCOMPARE(db.doc.records.size(), 2);
        QCOMPARE(db.doc.records.at(1)->getStringValue(0, CDataFile::etString, QStringLiteral("title")),
                 QStringLiteral("Item 1"));
        QCOMPARE(db.doc.forms.size(), pages);

        qint64 left = budgetOf(fileSize);
        const bool iconKept = pictureCost(iconSide, false) <= left;
        QCOMPARE(!db.doc.icon.isNull(), iconKept);
        if (iconKept) {
            left -= pictureCost(iconSide, false);
            QCOMPARE(db.doc.icon.size(), QSize(iconSide, iconSide));
        }
        for (int i = 0; i < pages; ++i) {
            const bool kept = pictureCost(pageSide, true) <= left;
            if (kept) {
                left -= pictureCost(pageSide, true);
            }
            QCOMPARE(db.doc.forms.at(i).name, QStringLiteral("Page %1").arg(i));
            QVERIFY2(db.doc.forms.at(i).icon.availableSizes().isEmpty() != kept, qPrintable(QString::number(i)));
        }
    }

    // The header preview decodes a large icon at the size it is shown at,
    // keeping its shape; a small one stays as it is.
    void previewDecodesTheIconSmall_data() {
        QTest::addColumn<QSize>("icon");
        QTest::addColumn<QSize>("shown");
        QTest::addRow("small") << QSize(48, 40) << QSize(48, 40);
        QTest::addRow("large square") << QSize(4096, 4096) << QSize(96, 96);
        QTest::addRow("large and wide") << QSize(6000, 3000) << QSize(96, 48);
    }
    void previewDecodesTheIconSmall() {
        QFETCH(QSize, icon);
        QFETCH(QSize, shown);
        folderfixtures::HeaderSpec spec;
        QImage picture(icon, QImage::Format_Mono);
        picture.fill(1);
        spec.icon = picture;
        const QString path = m_dir.filePath(QStringLiteral("preview.hx"));
        folderfixtures::writeFile(path, folderfixtures::headerBytes(spec));
        CDataFile::sDBFile info;
        QVERIFY(CDataFile::loadDBPreview(path, info, QString(), nullptr));
        QCOMPARE(info.docName, QStringLiteral("Coins"));
        QCOMPARE(info.icon.size(), shown);
    }
};

HX_TEST(TestPictureBudget)
#include "tst_picturebudget.moc"
