// Pictures from outside decoded within a budget: the size is read from the
// header, a picture past the pixel limit or what is left is refused with a
// reason before its pixels are made, ordinary photos decode whole.
#include "tests/common/HxTest.h"

#include "platform/PictureBudget.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>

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
};

HX_TEST(TestOutsidePictures)
#include "tst_outsidepictures.moc"
