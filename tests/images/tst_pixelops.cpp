// Raw picture buffers and the adjustment operations, checked against fixed
// points and against an independent Python model on random pictures.
#include "images/CIPEffects.h"
#include "images/CRAWImage.h"
#include "tests/common/HxTest.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <new>

namespace {

// Channels are ints rather than bytes so that tests can write s.b * 2 or d.b - s.b without
// wrapping. The member order follows the bytes in the buffer, so {b, g, r, a} lists can be read
// straight against memory.
struct Pixel {
    int b, g, r, a;
};

// Rows lie back to back with four bytes a pixel: in a picture 3 wide, pixel (2, 1) starts at (1 *
// 3 + 2) * 4 = byte 20. There is no range check, so x and y must lie inside the picture.
Pixel pixelAt(const CRAWImage& image, int x, int y) {
    const uchar* p = image.data + (size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Each channel is narrowed to a byte, so a value outside 0 to 255 would wrap rather than clamp;
// callers pass values already in range.
void setPixel(CRAWImage& image, int x, int y, Pixel px) {
    uchar* p = image.data + (size_t(y) * image.width + x) * 4;
    p[0] = uchar(px.b), p[1] = uchar(px.g), p[2] = uchar(px.r), p[3] = uchar(px.a);
}

// Alpha is random too, so an operation that disturbs it shows up. The bytes depend on how far the
// generator has advanced, so the order of calls on one generator is part of a test's data.
void fillRandom(CRAWImage& image, int w, int h, QRandomGenerator& random) {
    image.New(w, h);
    for (int i = 0; i < w * h * 4; ++i) {
        image.data[i] = uchar(random.bounded(256));
    }
}

// A picture that holds greys, black, white and the pure and mixed primaries
// besides random pixels, so the model sees every branch of the HSV code.
void fillSpecial(CRAWImage& image, QRandomGenerator& random) {
    fillRandom(image, 16, 16, random);
    // Six values in three channels give 216 triples, which take pixels 0 to 215; the last 40 of
    // the 256 pixels keep their random content.
    const int values[] = {0, 1, 127, 128, 254, 255};
    int i = 0;
    for (int b : values) {
        for (int g : values) {
            for (int r : values) {
                // Keeps writes inside the 16 x 16 picture if the value list grows: seven values
                // would already give 343 triples.
                if (i < 256) {
                    // Alpha changes from pixel to pixel, for example i = 7 gives 259 & 255 = 3, so
                    // a misplaced or altered alpha cannot hide behind a constant.
                    setPixel(image, i % 16, i / 16, {b, g, r, (i * 37) & 255});
                }
                ++i;
            }
        }
    }
}

// Writes width, height and the pixel bytes as two hex digits each, in buffer order. fromRawData
// only borrows the buffer, and toHex builds its own array, so the returned text does not depend on
// the picture afterwards.
QString hex(const CRAWImage& image) {
    return QString::number(image.width) + ' ' + QString::number(image.height) + ' ' +
           QString::fromLatin1(
               QByteArray::fromRawData(reinterpret_cast<const char*>(image.data), image.width * image.height * 4)
                   .toHex());
}

// The sizes must be compared first: this form of std::equal reads as many bytes from b as a holds,
// and would run past the end of a smaller b.
bool samePixels(const CRAWImage& a, const CRAWImage& b) {
    return a.width == b.width && a.height == b.height &&
           std::equal(a.data, a.data + size_t(a.width) * a.height * 4, b.data);
}

} // namespace

// Qt Test runs the private slots in turn, and the _data slot supplies the rows for the slot of the
// same name. The slots share no members; each builds its own pictures. Adjustments, crops and
// flips get a destination sized beforehand, while Rotate90 is handed one without a size and must
// set it.
class TestPixelOps : public QObject {
    Q_OBJECT
private slots:
    void brcFixedPoints_data();
    void brcFixedPoints();
    void colorAdj();
    void hsvIdentityWithinOne();
    void hsvFixedPoints();
    void rotationsAndFlips();
    void cropOutsideSource();
    void rawImageBasics();
    void oversizedBufferRefused();
    void modelAgreement();
};

void TestPixelOps::brcFixedPoints_data() {
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // Brightness 0 with contrast 200 is the neutral setting, so each value must come back exactly.
    for (int v : {0, 1, 100, 127, 128, 200, 255}) {
        QTest::addRow("identity %d", v) << 0 << 200 << v << v;
    }
    // 200 + 100 = 300 must stop at 255 instead of wrapping to 44.
    QTest::addRow("brighter 200") << 100 << 200 << 200 << 255;
    QTest::addRow("brighter 0") << 100 << 200 << 0 << 100;
    // The two half contrast rows fit halving the distance to 128: 0 goes to 64, and 255 goes to
    // 191.5, cut to 191.
    QTest::addRow("half contrast 0") << 0 << 100 << 0 << 64;
    QTest::addRow("half contrast 255") << 0 << 100 << 255 << 191;
}

void TestPixelOps::brcFixedPoints() {
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(int, in);
    QFETCH(int, out);
    CRAWImage src, dst;
    src.New(1, 1);
    // The alpha of 77 is no input or output in the table, so mixing it up with a colour channel
    // cannot pass.
    setPixel(src, 0, 0, {in, in, in, 77});
    dst.New(1, 1);
    CIPEffects::BRCColorAdj(brightness, contrast, src, dst);
    const Pixel p = pixelAt(dst, 0, 0);
    QCOMPARE(p.b, out);
    QCOMPARE(p.g, out);
    QCOMPARE(p.r, out);
    QCOMPARE(p.a, 77);
}

void TestPixelOps::colorAdj() {
    QRandomGenerator random(7);
    CRAWImage src, dst;
    fillRandom(src, 9, 7, random);
    dst.New(9, 7);
    // 100 is the neutral factor for each channel, and the whole picture, alpha included, must be
    // unchanged.
    CIPEffects::ColorAdj(100, 100, 100, src, dst);
    QVERIFY(samePixels(src, dst));
    // The first factor belongs to blue. Doubling it alone shows both the argument order and the
    // clamp: 127 gives 254, 128 gives 255.
    CIPEffects::ColorAdj(200, 100, 100, src, dst);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            const Pixel s = pixelAt(src, x, y), d = pixelAt(dst, x, y);
            QCOMPARE(d.b, std::min(255, s.b * 2));
            QCOMPARE(d.g, s.g);
            QCOMPARE(d.r, s.r);
            QCOMPARE(d.a, s.a);
        }
    }
}

void TestPixelOps::hsvIdentityWithinOne() {
    // Every colour of a coarse cube, plus all greys.
    CRAWImage src, dst;
    // Columns 0 to 255 hold the greys, repeated in all 32 rows; the 1024 columns after them hold
    // the 32 * 32 * 32 cube.
    src.New(256 + 32 * 32, 32);
    for (int i = 0; i < 256; ++i) {
        for (int y = 0; y < 32; ++y) {
            setPixel(src, i, y, {i, i, i, 255});
        }
    }
    for (int i = 0; i < 32 * 32 * 32; ++i) {
        // The low five bits of i choose blue, the next five green and the top five red, which is
        // also the row. The offsets 3, 5 and 7 differ modulo 8, so no cube colour is a grey, and
        // the largest channel value is 31 * 8 + 7 = 255.
        setPixel(src, 256 + i % 1024, i / 1024, {(i & 31) * 8 + 3, ((i >> 5) & 31) * 8 + 5, (i >> 10) * 8 + 7, 255});
    }
    dst.New(src.width, src.height);
    CIPEffects::HSVColorAdj(0, 100, 100, false, src, dst);
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const Pixel s = pixelAt(src, x, y), d = pixelAt(dst, x, y);
            // Greys must survive the trip through HSV exactly; other colours may be off by one in
            // a channel from rounding.
            if (x < 256) {
                QCOMPARE(d.b, s.b);
                QCOMPARE(d.g, s.g);
                QCOMPARE(d.r, s.r);
            } else {
                QVERIFY2(std::abs(d.b - s.b) <= 1 && std::abs(d.g - s.g) <= 1 && std::abs(d.r - s.r) <= 1,
                         qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }
}

void TestPixelOps::hsvFixedPoints() {
    CRAWImage src, dst;
    src.New(4, 1);
    setPixel(src, 0, 0, {255, 255, 0, 255}); // cyan
    setPixel(src, 1, 0, {90, 90, 90, 10});   // grey
    setPixel(src, 2, 0, {30, 200, 120, 255});
    setPixel(src, 3, 0, {0, 0, 0, 255});
    dst.New(4, 1);

    // Cyan has hue 180, so half a turn brings it to 360, which is red again at 0.
    CIPEffects::HSVColorAdj(180, 100, 100, false, src, dst);
    const Pixel red = pixelAt(dst, 0, 0);
    QCOMPARE(red.r, 255);
    QCOMPARE(red.g, 0);
    QCOMPARE(red.b, 0);

    for (int hue : {-180, 0, 45, 300}) {
        // With saturation 0 each channel becomes the largest of the three, whatever the hue: blue
        // 30, green 200, red 120 turns into 200 throughout. Alpha stays.
        CIPEffects::HSVColorAdj(hue, 0, 100, false, src, dst);
        for (int x = 0; x < 4; ++x) {
            const Pixel s = pixelAt(src, x, 0), d = pixelAt(dst, x, 0);
            const int value = std::max({s.r, s.g, s.b});
            QCOMPARE(d.r, value);
            QCOMPARE(d.g, value);
            QCOMPARE(d.b, value);
            QCOMPARE(d.a, s.a);
        }
        // Even with colorize on and saturation raised to 150, the grey pixel must not take on a
        // tint at any of these hues.
        CIPEffects::HSVColorAdj(hue, 150, 100, true, src, dst);
        const Pixel grey = pixelAt(dst, 1, 0);
        QCOMPARE(grey.r, 90);
        QCOMPARE(grey.g, 90);
        QCOMPARE(grey.b, 90);
    }
}

void TestPixelOps::rotationsAndFlips() {
    QRandomGenerator random(11);
    CRAWImage src, dst, back;
    fillRandom(src, 3, 2, random);
    CIPEffects::Rotate90(src, dst, true);
    QCOMPARE(dst.width, 2);
    QCOMPARE(dst.height, 3);
    // A clockwise turn carries the top left pixel to the top right, which tells it apart from a
    // turn the other way.
    const Pixel topLeft = pixelAt(src, 0, 0), topRight = pixelAt(dst, 1, 0);
    QCOMPARE(topRight.b, topLeft.b);
    QCOMPARE(topRight.a, topLeft.a);

    CRAWImage turned;
    turned.CopyFrom(&src);
    // Four quarter turns make a full one. The result goes to a second picture and is copied back,
    // so no turn reads and writes the same buffer, and the size alternates between 3 x 2 and 2 x
    // 3.
    for (int i = 0; i < 4; ++i) {
        CIPEffects::Rotate90(turned, back, true);
        turned.CopyFrom(&back);
    }
    QVERIFY(samePixels(turned, src));
    CIPEffects::Rotate90(src, dst, true);
    CIPEffects::Rotate90(dst, back, false);
    QVERIFY(samePixels(back, src));

    CRAWImage flipped, twice;
    flipped.New(3, 2);
    twice.New(3, 2);
    CIPEffects::FlipH(src, flipped);
    // FlipH mirrors left and right: column 0 lands in column 2 of the same row.
    QCOMPARE(pixelAt(flipped, 2, 1).r, pixelAt(src, 0, 1).r);
    CIPEffects::FlipH(flipped, twice);
    QVERIFY(samePixels(twice, src));
    CIPEffects::FlipW(src, flipped);
    // FlipW mirrors top and bottom: row 1 lands in row 0 of the same column.
    QCOMPARE(pixelAt(flipped, 1, 0).g, pixelAt(src, 1, 1).g);
    CIPEffects::FlipW(flipped, twice);
    QVERIFY(samePixels(twice, src));

    // A destination of the wrong size is left alone instead of overrun.
    CRAWImage small;
    small.New(1, 1);
    // The expected warning has to be announced before the call; Qt Test fails the test if it never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not match source"));
    CIPEffects::FlipH(src, small);
    QCOMPARE(pixelAt(small, 0, 0).r, 255);
}

void TestPixelOps::cropOutsideSource() {
    QRandomGenerator random(3);
    CRAWImage src, dst;
    fillRandom(src, 4, 4, random);
    dst.New(3, 3);
    // A start left of the source blanks the whole result to 255, even though two of the three
    // columns would overlap the source.
    CIPEffects::Crop(-1, 0, dst, src);
    for (int i = 0; i < 9 * 4; ++i) {
        QCOMPARE(int(dst.data[i]), 255);
    }
    // Starting at (2, 3) in a 4 x 4 source, just two pixels of the first row exist; the rest must
    // be 255.
    CIPEffects::Crop(2, 3, dst, src);
    QCOMPARE(pixelAt(dst, 0, 0).r, pixelAt(src, 2, 3).r);
    QCOMPARE(pixelAt(dst, 1, 0).g, pixelAt(src, 3, 3).g);
    QCOMPARE(pixelAt(dst, 2, 0).b, 255);
    QCOMPARE(pixelAt(dst, 0, 1).b, 255);
}

void TestPixelOps::rawImageBasics() {
    CRAWImage image;
    image.New(0, 5);
    // A zero side yields an empty picture with no buffer and width 0, not an exception.
    QVERIFY(!image.data);
    QCOMPARE(image.width, 0);

    image.New(2, 3);
    const uchar* array = image.data;
    CRAWImage empty;
    // Copying from an empty picture changes nothing: buffer and size both stay.
    image.CopyFrom(&empty);
    QCOMPARE(image.data, array);
    QCOMPARE(image.width, 2);

    // A copy of the same size reuses the array.
    CRAWImage other;
    other.New(2, 3);
    other.data[0] = 17;
    image.CopyFrom(&other);
    QCOMPARE(image.data, array);
    QCOMPARE(int(image.data[0]), 17);

    QImage picture(5, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30, 128));
    // Without the flag the picture's alpha of 128 is replaced by 255; with it, as further down,
    // 128 is kept. Red 10 and blue 30 differ so that swapped channels are noticed.
    image.fromQImage(&picture, false);
    QCOMPARE(image.width, 5);
    QCOMPARE(image.height, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Pixel p = pixelAt(image, x, y);
            QCOMPARE(p.a, 255);
            QCOMPARE(p.r, 10);
            QCOMPARE(p.b, 30);
        }
    }
    image.fromQImage(&picture, true);
    QCOMPARE(pixelAt(image, 4, 3).a, 128);

    QImage* wrapped = image.toQImage();
    QVERIFY(wrapped);
    // The QImage wraps the same buffer without a copy, so it must not outlive the CRAWImage. The
    // caller deletes the wrapper.
    QCOMPARE(wrapped->constBits(), image.data);
    QCOMPARE(wrapped->pixelColor(2, 1), QColor(10, 20, 30, 128));
    delete wrapped;
    CRAWImage none;
    QVERIFY(!none.toQImage());
}

void TestPixelOps::oversizedBufferRefused() {
    CRAWImage image;
    image.New(2, 2);
    const uchar* array = image.data;
    // 50000 * 50000 * 4 is ten thousand million bytes, beyond 32 bits. The refusal must come
    // before the old buffer is given up, which the pointer and width checks below confirm.
    QVERIFY_EXCEPTION_THROWN(image.New(50000, 50000), std::bad_alloc);
    QVERIFY_EXCEPTION_THROWN(image.New(-3, 4), std::bad_alloc);
    QCOMPARE(image.data, array);
    QCOMPARE(image.width, 2);
}

void TestPixelOps::modelAgreement() {
    // One generator with a fixed seed feeds both pictures and parameters, so adding, removing or
    // reordering a draw changes the cases after it.
    QRandomGenerator random(20240501);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("cases.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);

    QList<std::function<void(CRAWImage&)>> sources{
        [&](CRAWImage& img) { fillSpecial(img, random); },
        [&](CRAWImage& img) { fillRandom(img, 7, 5, random); },
        [&](CRAWImage& img) { fillRandom(img, 1, 1, random); },
        [&](CRAWImage& img) { fillRandom(img, 13, 2, random); },
    };
    // One line per case: the operation with its parameters, the source and the result, divided by
    // bars. The Python script gets the cases in this form.
    auto write = [&](const QString& head, CRAWImage& src, CRAWImage& dst) {
        out << head << " | " << hex(src) << " | " << hex(dst) << '\n';
    };
    for (int round = 0; round < 6; ++round) {
        for (const auto& fill : sources) {
            CRAWImage src, dst;
            fill(src);
            dst.New(src.width, src.height);
            // The upper bound of bounded is exclusive, so factors run from 0 to 299.
            const int kb = random.bounded(0, 300), kg = random.bounded(0, 300), kr = random.bounded(0, 300);
            CIPEffects::ColorAdj(kb, kg, kr, src, dst);
            write(QString("color %1 %2 %3").arg(kb).arg(kg).arg(kr), src, dst);

            const int hue = random.bounded(-180, 181), sat = random.bounded(0, 201), val = random.bounded(0, 201);
            for (int colorize : {0, 1}) {
                CIPEffects::HSVColorAdj(hue, sat, val, colorize, src, dst);
                write(QString("hsv %1 %2 %3 %4").arg(hue).arg(sat).arg(val).arg(colorize), src, dst);
            }
            // Fixed points belong to the shared table as well.
            CIPEffects::HSVColorAdj(round * 60 - 180, 100, 100, false, src, dst);
            write(QString("hsv %1 100 100 0").arg(round * 60 - 180), src, dst);

            const int brightness = random.bounded(-127, 128), contrast = random.bounded(0, 401);
            CIPEffects::BRCColorAdj(brightness, contrast, src, dst);
            write(QString("brc %1 %2").arg(brightness).arg(contrast), src, dst);

            CRAWImage cropped;
            // Starts range from one before the source to one past its last pixel, and sizes go up
            // to one more than the source, so crops partly or wholly outside occur.
            const int x = random.bounded(-1, src.width + 1), y = random.bounded(-1, src.height + 1);
            const int cw = random.bounded(1, src.width + 2), ch = random.bounded(1, src.height + 2);
            cropped.New(cw, ch);
            CIPEffects::Crop(x, y, cropped, src);
            write(QString("crop %1 %2 %3 %4").arg(x).arg(y).arg(cw).arg(ch), src, cropped);

            CIPEffects::FlipH(src, dst);
            write("fliph", src, dst);
            CIPEffects::FlipW(src, dst);
            write("flipw", src, dst);
            for (int clockwise : {0, 1}) {
                CRAWImage turned;
                CIPEffects::Rotate90(src, turned, clockwise);
                write(QString("rotate %1").arg(clockwise), src, turned);
            }
        }
    }
    // The stream buffers its text, so it must be flushed before the file closes and the script
    // reads it.
    out.flush();
    file.close();

    QByteArray stdOut, stdErr;
    // Exit code 0 means agreement; otherwise the script's own output becomes the failure message.
    const int code = hxtest::runPython("pixel_model.py", {file.fileName()}, &stdOut, &stdErr);
    QVERIFY2(code == 0, (stdOut + stdErr).constData());
}

HX_TEST(TestPixelOps)
#include "tst_pixelops.moc"
