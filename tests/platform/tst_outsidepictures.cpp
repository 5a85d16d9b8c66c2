// Pictures from outside decoded within a budget: the size is read from the
// header, a picture past the pixel limit or what is left is refused with a
// reason before its pixels are made, ordinary photos decode whole.
#include "tests/common/HxTest.h"

#include "platform/PictureBudget.h"
#include "platform/PictureRule.h"
#include "platform/ScaledPng.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>

#include <limits>

namespace {

QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

QByteArray photoJpeg(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    photo.fill(QColor(90, 120, 150));
    return encoded(photo, "JPG");
}

QByteArray deepPng(int side) {
    QImage deep(side, side, QImage::Format_RGBA64);
    deep.fill(QColor(10, 20, 30));
    return encoded(deep, "PNG");
}

QByteArray monoPng(int side) {
    QImage mono(side, side, QImage::Format_Mono);
    mono.fill(0);
    return encoded(mono, "PNG");
}

// The signature and header chunk of a PNG file, nothing more: all that
// the header readers look at.
QByteArray pngHeader(quint32 width, quint32 height, int depth, int colorType, bool interlaced) {
    QByteArray ihdr = hxtest::bigEndian32(width) + hxtest::bigEndian32(height);
    ihdr.append(char(depth)).append(char(colorType)).append('\0').append('\0').append(char(interlaced ? 1 : 0));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + hxtest::pngChunk("IHDR", ihdr);
}

constexpr qint64 MiB = qint64(1) << 20;

} // namespace

class TestOutsidePictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false")); }

    // An invalid `expected` size: refused, with `reason` in the refusal.
    void decodesOrRefuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("fitInside");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QString>("reason");
        const qint64 whole = hxplatform::PictureBudget::actionBytes;
        // decoded
        QTest::addRow("small PNG") << hxtest::flatPng(64, 48) << QSize() << whole << QSize(64, 48) << "";
        QTest::addRow("4000 x 3000 JPEG whole") << photoJpeg(4000, 3000) << QSize() << whole << QSize(4000, 3000)
                                                << "";
        QTest::addRow("JPEG fitted") << photoJpeg(4000, 3000) << QSize(64, 64) << 2 * MiB << QSize(64, 48) << "";
        QTest::addRow("8-bit colour PNG scaled while read")
            << hxtest::flatPng(8192, 8192) << QSize(64, 64) << 2 * MiB << QSize(64, 64) << "";
        // libpng makes 16-bit samples 8-bit ones as it reads them.
        QTest::addRow("16-bit PNG at four bytes a pixel, fitting")
            << deepPng(1024) << QSize() << 4 * MiB << QSize(1024, 1024) << "";
        // refused
        QTest::addRow("1-bit PNG whole, at four bytes a pixel")
            << monoPng(4096) << QSize() << 64 * MiB - 1 << QSize() << "needs 64 MB";
        QTest::addRow("over the pixel limit") << hxtest::flatPng(16384, 16384) << QSize(64, 64) << whole << QSize()
                                              << "16384 x 16384 pixels";
        QTest::addRow("over what is left") << hxtest::flatPng(4096, 4096) << QSize() << 64 * MiB - 1 << QSize()
                                           << "4096 x 4096 pixels needs 64 MB";
        QTest::addRow("16-bit PNG at four bytes a pixel, too many")
            << deepPng(1024) << QSize() << 4 * MiB - 1 << QSize() << "needs 4 MB";
        QTest::addRow("1-bit PNG scaled row by row")
            << monoPng(4096) << QSize(64, 64) << 2 * MiB << QSize(64, 64) << "";
        QTest::addRow("not a picture") << QByteArray("<html>no</html>") << QSize() << whole << QSize()
                                       << "not a picture";
        QTest::addRow("cut short") << hxtest::flatPng(64, 64).left(40) << QSize() << whole << QSize()
                                   << "not a picture";
    }
    void decodesOrRefuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, fitInside);
        QFETCH(qint64, budget);
        QFETCH(QSize, expected);
        QFETCH(QString, reason);
        hxplatform::PictureBudget pictures(budget);
        const QImage image = pictures.decode(bytes, fitInside);
        QCOMPARE(image.isNull(), !expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(image.size(), expected);
            QVERIFY(pictures.refusal().isEmpty());
            QVERIFY(pictures.left() >= 0 && pictures.left() < budget);
        } else {
            QVERIFY2(pictures.refusal().contains(reason), qPrintable(pictures.refusal()));
            QCOMPARE(pictures.left(), budget);
        }
    }

    // The pictures of one action share the budget; a reset starts the next.
    void oneBudgetPerAction() {
        const QByteArray png = hxtest::flatPng(2048, 2048); // 16 MiB decoded
        hxplatform::PictureBudget pictures(64 * MiB);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(pictures.decode(png).size(), QSize(2048, 2048));
        }
        QVERIFY(pictures.decode(png).isNull());
        QVERIFY(pictures.refusal().contains("0 MB left"));
        pictures.reset(64 * MiB);
        QVERIFY(pictures.refusal().isEmpty());
        QCOMPARE(pictures.decode(png).size(), QSize(2048, 2048));
    }

    // A refused picture costs its file's bytes, not its pixels.
    void refusedBombsCostNothing() {
        const QByteArray bomb = hxtest::flatPng(16384, 16384);
        QVERIFY(bomb.size() < 1200000);
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        hxplatform::PictureBudget pictures;
        for (int i = 0; i < 6; ++i) {
            QVERIFY(pictures.decode(bomb, QSize(64, 64)).isNull());
            QVERIFY(!pictures.refusal().isEmpty());
        }
        const qint64 grown = hxtest::peakResidentBytes() - before;
        QVERIFY2(grown < 16 * MiB, qPrintable(QString::number(grown)));
    }

    // What a PNG header with sides up to the format's own limit (2^31 - 1)
    // tells: the bytes its rows inflate to, each interlacing pass counted
    // whole (the figures are the sums over the seven passes of their rows
    // times a filter byte and a packed row), the largest number where that
    // passes it; the work of decoding it (at least four bytes a pixel),
    // also from an icon holding it; the time that work may take, at its
    // most; and no cost, as such a picture is past the pixel limit.
    void headerOfHugeSides_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<qint64>("inflated");
        QTest::addColumn<qint64>("work");
        const qint64 most = std::numeric_limits<qint64>::max();
        // One row: passes 1, 2, 4 and 6, of 268435456, 268435455, 536870911
        // and 1073741821 pixels.
        QTest::addRow("2147483643 x 1, 16-bit RGBA, interlaced")
            << pngHeader(2147483643u, 1, 16, 6, true) << Q_INT64_C(17179869148) << Q_INT64_C(17179869148);
        // One column: passes 1, 3, 5 and 7, 2147483643 rows of 9 bytes.
        QTest::addRow("1 x 2147483643, 16-bit RGBA, interlaced")
            << pngHeader(1, 2147483643u, 16, 6, true) << Q_INT64_C(19327352787) << Q_INT64_C(19327352787);
        QTest::addRow("2147483643 x 262146, 8-bit RGB, interlaced")
            << pngHeader(2147483643u, 262146, 8, 2, true) << Q_INT64_C(1688862741725159)
            << Q_INT64_C(2251816988311512);
        QTest::addRow("2147483647 x 1, 8-bit RGB") << pngHeader(2147483647u, 1, 8, 2, false)
                                                   << Q_INT64_C(6442450942) << Q_INT64_C(8589934588);
        QTest::addRow("2147483647 x 2147483647, 16-bit RGBA, interlaced")
            << pngHeader(2147483647u, 2147483647u, 16, 6, true) << most << most;
        QTest::addRow("2147483647 x 2147483647, 16-bit RGBA")
            << pngHeader(2147483647u, 2147483647u, 16, 6, false) << most << most;
    }
    void headerOfHugeSides() {
        QFETCH(QByteArray, png);
        QFETCH(qint64, inflated);
        QFETCH(qint64, work);
        const hxplatform::ScaledPng::Header header = hxplatform::ScaledPng::header(png);
        QVERIFY(header.valid);
        QCOMPARE(header.inflatedBytes, inflated);
        QCOMPARE(hxplatform::decodeWorkBytes(png), work);
        QCOMPARE(hxplatform::decodeWorkBytes(hxtest::lyingIco(png)), work);
        const int mostMs = int(hxplatform::maxDecodeWorkBytes / hxplatform::decodeWorkBytesPerMs);
        QCOMPARE(hxplatform::decodeTimeLimitMs(png, 100), 100 + mostMs);
        QCOMPARE(hxplatform::headerCostBytes(png, QSize(96, 96), 4, hxplatform::maxOwnFilePixels), qint64(0));
    }
};

HX_TEST(TestOutsidePictures)
#include "tst_outsidepictures.moc"
