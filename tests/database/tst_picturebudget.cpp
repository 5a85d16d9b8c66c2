// Pictures read from a file share one budget of decoded bytes: a file of a
// few kilobytes holding huge flat pictures opens with them left out, the
// rest of the file intact, and the header preview decodes its icon small.
#include "tests/common/BusyProcessor.h"
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"
#include "tests/database/FolderFixtures.h"

#include "database/CDataFile.h"
#include "database/HxStreamReader.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QElapsedTimer>
#include <QIcon>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTemporaryDir>

#include <zlib.h>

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

// An SVG document of a red square; `padding` bytes of a comment make it
// large while it still packs small.
QByteArray redSquareSvg(int padding) {
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                      "<rect width='16' height='16' fill='#ff0000'/><!--") +
           QByteArray(padding, ' ') + QByteArray("--></svg>");
}

// The stream form Qt itself gives an icon.
QByteArray streamed(const QIcon& icon) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << icon;
    return bytes;
}

// A PNG file of one colour of every kind the format has: all its sample
// bytes are 0xff (white, opaque; palette entries are all red). Rows are
// packed one at a time, so a huge picture costs only its packed bytes.
QByteArray flatPng(int side, int colorType, int depth, bool interlaced) {
    using hxtest::pngChunk;
    const int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
    QByteArray ihdr = hxtest::bigEndian32(quint32(side)) + hxtest::bigEndian32(quint32(side));
    ihdr.append(char(depth)).append(char(colorType)).append('\0').append('\0').append(char(interlaced ? 1 : 0));
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
    if (colorType == 3) {
        QByteArray palette;
        for (int i = 0; i < 256; ++i) {
            palette.append(char(0xff)).append('\0').append('\0');
        }
        png += pngChunk("PLTE", palette);
    }
    z_stream zs{};
    deflateInit(&zs, Z_BEST_SPEED);
    QByteArray packed;
    const auto pack = [&zs, &packed](const QByteArray& raw, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        zs.avail_in = uInt(raw.size());
        do {
            char out[1 << 14];
            zs.next_out = reinterpret_cast<Bytef*>(out);
            zs.avail_out = sizeof(out);
            deflate(&zs, flush);
            packed.append(out, int(sizeof(out) - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const int cols = interlaced ? (side - x0[pass] + dx[pass] - 1) / dx[pass] : side;
        const int rows = interlaced ? (side - y0[pass] + dy[pass] - 1) / dy[pass] : side;
        if (cols <= 0 || rows <= 0) {
            continue;
        }
        QByteArray row(1 + (qint64(cols) * channels * depth + 7) / 8, char(0xff));
        row[0] = 0; // no filter
        for (int r = 0; r < rows; ++r) {
            pack(row, Z_NO_FLUSH);
        }
    }
    pack(QByteArray(), Z_FINISH);
    deflateEnd(&zs);
    return png + pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray());
}

// `png` with its header's size replaced by `width` x `height`: a header
// that claims far more than the file holds.
QByteArray claimingSize(QByteArray png, quint32 width, quint32 height) {
    png.replace(16, 8, hxtest::bigEndian32(width) + hxtest::bigEndian32(height));
    const QByteArray body = png.mid(12, 17);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = char(crc >> (24 - 8 * i));
    }
    return png;
}

QByteArray claimingSide(const QByteArray& png, quint32 side) {
    return claimingSize(png, side, side);
}

QByteArray pngOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The warnings of the file's pictures while it is read.
QStringList g_pictureWarnings;
void notePictureWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && qstrcmp(context.category, "hx.database.pictures") == 0) {
        g_pictureWarnings << text;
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

    // Page icons made from SVG files, streamed by Qt itself (packed, the
    // key Qt 5 writes), read back as icons that draw; the engine's older key
    // reads too. Documents that unpack past the budget are left out, also
    // when the size a packed document gives for itself is false.
    void scalableIconsAsQtWritesThem_data() {
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("kept");
        QTest::addRow("as Qt writes it") << 0 << "" << true;
        QTest::addRow("with an added pixmap") << 0 << "pixmap" << true;
        QTest::addRow("the engine's older key") << 0 << "old key" << true;
        QTest::addRow("64 MB document") << (64 << 20) << "" << false;
        QTest::addRow("64 MB document giving 16 bytes as its size") << (64 << 20) << "understated" << false;
    }
    void scalableIconsAsQtWritesThem() {
        QFETCH(int, padding);
        QFETCH(QString, variant);
        QFETCH(bool, kept);
        const QString svgPath = m_dir.filePath(QStringLiteral("square.svg"));
        folderfixtures::writeFile(svgPath, redSquareSvg(padding));
        QIcon svgIcon(svgPath);
        if (variant == QLatin1String("pixmap")) {
            svgIcon.addPixmap(QPixmap::fromImage(flatPicture(8)));
        }
        const QByteArray asQtWrites = streamed(svgIcon);
        QVERIFY(asQtWrites.contains(QByteArray("\0\0\0\6\0s\0v\0g", 10)));
        QByteArray changed = asQtWrites;
        if (variant == QLatin1String("old key")) {
            QByteArray key;
            {
                QDataStream out(&key, QIODevice::WriteOnly);
                out << QStringLiteral("QSvgIconEngine");
            }
            changed.replace(0, 10, key);
        } else if (variant == QLatin1String("understated")) {
            const int zlib = changed.indexOf(QByteArray("\x78\x9c"));
            QVERIFY(zlib >= 4);
            changed.replace(zlib - 4, 4, QByteArray("\0\0\0\x10", 4));
        }

        CDataFile source(nullptr, nullptr, false);
        fillDatabase(source, 16, 2, 16);
        source.doc.forms[0].icon = svgIcon;
        QByteArray bytes = savedBytes(source);
        QCOMPARE(bytes.count(asQtWrites), 1);
        bytes.replace(asQtWrites, changed);
        QVERIFY(bytes.size() < 1000000);
        const QString path = m_dir.filePath(QStringLiteral("scalable.hx"));
        folderfixtures::writeFile(path, bytes);

        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFrom(db, path), 0);
        QCOMPARE(db.doc.forms.size(), 2);
        QCOMPARE(db.doc.forms.at(1).name, QStringLiteral("Page 1"));
        QCOMPARE(db.doc.records.size(), 2);
        const QIcon icon = db.doc.forms.at(0).icon;
        QCOMPARE(!icon.isNull(), kept);
        if (kept) {
            QCOMPARE(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
            QCOMPARE(icon.pixmap(64, 64).size(), QSize(64, 64)); // drawn at any size
        }
    }

    // A database whose header icon is past the picture rule, or too much
    // work to decode, opens in the database manager's preview and in the window with
    // the icon left out and the reason in a warning; a normal icon is kept
    // whole.
    void iconsPastTheRuleLeftOut_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QString>("reason"); // empty: the icon is kept
        QTest::addRow("a header claiming 65535 x 65535")
            << claimingSide(flatPng(64, 0, 1, false), 65535) << "larger than the 8192 x 8192 pixels allowed";
        // Sides up to the format's own limit: the header's figures are
        // counted without overflow before the picture is refused.
        QTest::addRow("an interlaced header claiming 2147483643 x 262146")
            << claimingSize(flatPng(64, 2, 8, true), 2147483643u, 262146)
            << "larger than the 8192 x 8192 pixels allowed";
        QTest::addRow("an interlaced 16-bit header claiming 2147483647 x 2147483647")
            << claimingSide(flatPng(64, 6, 16, true), 2147483647u) << "larger than the 8192 x 8192 pixels allowed";
        QTest::addRow("16384 x 16384 whole") << flatPng(16384, 0, 1, false) << "larger than the 8192 x 8192";
        QTest::addRow("8193 x 8193") << flatPng(8193, 0, 1, false) << "larger than the 8192 x 8192";
        QTest::addRow("8192 x 8192 16-bit interlaced") << flatPng(8192, 2, 16, true) << "MB of pixel data";
        QTest::addRow("a normal one") << pngOf(flatPicture(48)) << "";
    }
    void iconsPastTheRuleLeftOut() {
        QFETCH(QByteArray, png);
        QFETCH(QString, reason);
        // The header alone, as the manager reads it, and a whole database.
        folderfixtures::HeaderSpec spec;
        spec.iconPng = png;
        const QString headerPath = m_dir.filePath(QStringLiteral("icon-header.hx"));
        folderfixtures::writeFile(headerPath, folderfixtures::headerBytes(spec));
        const QString dbPath = m_dir.filePath(QStringLiteral("icon-db.hx"));
        {
            CDataFile source(nullptr, nullptr, false);
            fillDatabase(source, 16, 1, 16);
            QByteArray bytes = savedBytes(source);
            const QByteArray icon = pngOf(source.doc.icon);
            QVERIFY(bytes.contains(icon));
            bytes.replace(bytes.indexOf(icon), icon.size(), png);
            folderfixtures::writeFile(dbPath, bytes);
        }
        QLoggingCategory::setFilterRules(QStringLiteral("hx.database.file.debug=false"));
        const QtMessageHandler previous = qInstallMessageHandler(notePictureWarning);
        g_pictureWarnings.clear();
        QElapsedTimer clock;
        clock.start();
        CDataFile::sDBFile info;
        const bool previewed = CDataFile::loadDBPreview(headerPath, info, QString(), nullptr);
        const qint64 previewMs = clock.restart();
        const QStringList previewWarnings = g_pictureWarnings;
        g_pictureWarnings.clear();
        CDataFile db(nullptr, nullptr, false);
        const int loaded = loadFrom(db, dbPath);
        const qint64 openMs = clock.elapsed();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("hx.database.file.debug=false\nhx.database.pictures=false"));

        QVERIFY(previewed);
        QCOMPARE(info.docName, QStringLiteral("Coins"));
        QCOMPARE(loaded, 0);
        QCOMPARE(db.doc.docName, QStringLiteral("Pictures"));
        QCOMPARE(db.doc.records.size(), 2);
        // A hang guard only: the reasons below tell that the header alone
        // refused the icon, before any of its pixels was made.
        QVERIFY2(previewMs < 10000 && openMs < 10000,
                 qPrintable(QStringLiteral("%1 ms, %2 ms").arg(previewMs).arg(openMs)));
        if (reason.isEmpty()) {
            QCOMPARE(info.icon.size(), QSize(48, 48));
            QCOMPARE(db.doc.icon.size(), QSize(48, 48));
            QCOMPARE(previewWarnings, QStringList());
            QCOMPARE(g_pictureWarnings, QStringList());
            return;
        }
        QVERIFY(info.icon.isNull());
        QVERIFY(db.doc.icon.isNull());
        for (const QStringList& warnings : {previewWarnings, g_pictureWarnings}) {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains("left out") && warnings.first().contains(reason),
                     qPrintable(warnings.first()));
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

    // A header icon of any bit depth, colour type and interlacing is
    // decoded at the size it is shown at, within the file's picture budget
    // (Qt's own reader decodes most of these whole first), with its colour.
    void previewDecodesEveryKindScaled_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("interlaced");
        QTest::addRow("16-bit RGB") << 4096 << 2 << 16 << false;
        QTest::addRow("1-bit grey") << 4096 << 0 << 1 << false;
        QTest::addRow("2-bit grey, interlaced") << 4096 << 0 << 2 << true;
        QTest::addRow("8-bit grey") << 4096 << 0 << 8 << false;
        QTest::addRow("16-bit grey") << 4096 << 0 << 16 << false;
        QTest::addRow("8-bit RGB") << 4096 << 2 << 8 << false;
        QTest::addRow("8-bit RGB, interlaced") << 4096 << 2 << 8 << true;
        QTest::addRow("4-bit palette") << 4096 << 3 << 4 << false;
        QTest::addRow("8-bit palette, interlaced") << 4096 << 3 << 8 << true;
        QTest::addRow("16-bit grey and alpha") << 4096 << 4 << 16 << false;
        QTest::addRow("8-bit RGBA, interlaced") << 4096 << 6 << 8 << true;
        QTest::addRow("16-bit RGBA") << 4096 << 6 << 16 << false;
    }
    void previewDecodesEveryKindScaled() {
        QFETCH(int, side);
        QFETCH(int, colorType);
        QFETCH(int, depth);
        QFETCH(bool, interlaced);
        folderfixtures::HeaderSpec spec;
        spec.iconPng = flatPng(side, colorType, depth, interlaced);
        const QString path = m_dir.filePath(QStringLiteral("kinds.hx"));
        const QByteArray bytes = folderfixtures::headerBytes(spec);
        folderfixtures::writeFile(path, bytes);
        CDataFile::sDBFile info;
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        QVERIFY(CDataFile::loadDBPreview(path, info, QString(), nullptr));
        const qint64 growth = hxtest::peakResidentBytes() - before;
        QVERIFY2(growth < budgetOf(bytes.size()),
                 qPrintable(QStringLiteral("%1 bytes grown, budget %2").arg(growth).arg(budgetOf(bytes.size()))));
        QCOMPARE(info.docName, QStringLiteral("Coins"));
        QCOMPARE(info.icon.size(), QSize(96, 96));
        const QColor expected = colorType == 3 ? QColor(Qt::red) : QColor(Qt::white);
        QCOMPARE(info.icon.pixelColor(0, 0), expected);
        QCOMPARE(info.icon.pixelColor(95, 95), expected);
    }

    // A busy computer leaves the picture in: its time limits count the
    // processor time the decode takes, not the time it waits for the
    // processor. Here the process shares one processor with 24 threads that
    // keep it busy, so the decode takes 25 times its processor time.
    void busyComputerKeepsThePicture() {
        folderfixtures::HeaderSpec spec;
        spec.iconPng = flatPng(4096, 2, 16, false);
        const QString path = m_dir.filePath(QStringLiteral("busy.hx"));
        folderfixtures::writeFile(path, folderfixtures::headerBytes(spec));
        {
            const hxtest::BusyProcessor busy(24);
            QVERIFY(busy.pinned());
            CDataFile::sDBFile info;
            QElapsedTimer clock;
            clock.start();
            QVERIFY(CDataFile::loadDBPreview(path, info, QString(), nullptr));
            qInfo("read in %lld ms on a shared processor", clock.elapsed());
            QCOMPARE(info.icon.size(), QSize(96, 96));
        }
    }

    // Scaled down, an ordinary picture looks as Qt's smooth scaling of the
    // whole picture does.
    void previewIconLooksAsScaledWhole() {
        QImage picture(800, 400, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                picture.setPixel(x, y, qRgba(x * 255 / 799, y * 255 / 399, 100, 255));
            }
        }
        folderfixtures::HeaderSpec spec;
        spec.icon = picture;
        const QString path = m_dir.filePath(QStringLiteral("gradient.hx"));
        folderfixtures::writeFile(path, folderfixtures::headerBytes(spec));
        CDataFile::sDBFile info;
        QVERIFY(CDataFile::loadDBPreview(path, info, QString(), nullptr));
        QCOMPARE(info.icon.size(), QSize(96, 48));
        const QImage expected = picture.scaled(96, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int worst = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 96; ++x) {
                const QRgb a = info.icon.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b),
                                    qAlpha(a) - qAlpha(b)}) {
                    worst = qMax(worst, qAbs(d));
                }
            }
        }
        QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
    }
};

HX_TEST(TestPictureBudget)
#include "tst_picturebudget.moc"
