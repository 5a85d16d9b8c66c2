// Barcodes: the encoders' patterns, the renderers' images, the images read
// back by two independent decoders (zbar and ZXing), MSI and POSTNET against
// a Python model, and QR codes.
#include "platform/CQR_Encode.h"
#include "reports/BarcodeEncoders.h"
#include "reports/BarcodeSymbols.h"
#include "reports/CREPageItem.h"

#include "tests/common/HxTest.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

namespace {

using Encoder = std::function<int(const char*, QByteArray&)>;

// Maps the name in a data row to a function. Code128 and Code128HumanReadable take an extra flag,
// so lambdas fix it: the plain name passes 0 and the name ending in "~" passes 1, which turns on
// the tilde escapes.
Encoder encoderByName(const QString& name) {
    static const QHash<QString, Encoder> encoders = {
        {"Code128b", Code128b},
        {"Code128a", Code128a},
        {"Code128c", Code128c},
        {"Codabar", Codabar},
        {"Interleaved2of5", Interleaved2of5},
        {"Interleaved2of5Mod10", Interleaved2of5Mod10},
        {"Code39", Code39},
        {"Code39Mod43", Code39Mod43},
        {"Code93", Code93},
        {"Postnet", Postnet},
        {"MSI", MSI},
        {"EAN8", EAN8},
        {"EAN13", EAN13},
        {"UPCa", UPCa},
        {"UCC128", UCC128},
        {"Code128", [](const char* t, QByteArray& p) { return Code128(t, 0, p); }},
        {"Code128~", [](const char* t, QByteArray& p) { return Code128(t, 1, p); }},
        {"HumanReadable", [](const char* t, QByteArray& p) { return Code128HumanReadable(t, 0, p); }},
        {"HumanReadable~", [](const char* t, QByteArray& p) { return Code128HumanReadable(t, 1, p); }},
    };
    // A name not in the table gives an empty std::function, and calling that throws
    // std::bad_function_call.
    return encoders.value(name);
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        // The cast keeps the low eight bits, so codes above 127, such as the start code 204,
        // become one byte each.
        out += char(v);
    }
    return out;
}

// The pattern as the kind's renderer draws it.
QImage renderKind(const QString& kind, const QByteArray& text) {
    QByteArray pattern;
    // Built anew on each call, not static, because the lambdas hold references to this call's text
    // and pattern. Only the chosen one runs; a non-zero result from its encoder becomes a null
    // image.
    const QHash<QString, std::function<QImage()>> kinds = {
        {"codabar", [&] { return Codabar(text, pattern) ? QImage() : barCodeToQimageCodabar(pattern); }},
        {"code128", [&] { return Code128b(text, pattern) ? QImage() : barCodeToQimageCode128(pattern); }},
        {"code128auto", [&] { return Code128(text, 0, pattern) ? QImage() : barCodeToQimageCode128(pattern); }},
        {"ucc128", [&] { return UCC128(text, pattern) ? QImage() : barCodeToQimageCode128(pattern); }},
        {"code39", [&] { return Code39(text, pattern) ? QImage() : barCodeToQimageCode39(pattern); }},
        {"code93", [&] { return Code93(text, pattern) ? QImage() : barCodeToQimageCode93(pattern); }},
        {"ean13", [&] { return EAN13(text, pattern) ? QImage() : barEnaCodeToQimageEAN(pattern); }},
        {"ean8", [&] { return EAN8(text, pattern) ? QImage() : barEnaCodeToQimageEAN(pattern); }},
        {"upca", [&] { return UPCa(text, pattern) ? QImage() : barEnaCodeToQimageEAN(pattern); }},
        {"i25", [&] {
             // This pattern holds only bars and spaces, so the renderer is given the original text
             // as well, for the line it prints.
             return Interleaved2of5(text, pattern) ? QImage()
                                                   : barCodeToQimageInterleaved2of5(pattern, QString::fromLatin1(text));
         }},
        {"msi", [&] { return MSI(text, pattern) ? QImage() : barEnaCodeToQimageUNA(pattern); }},
        {"postnet", [&] { return Postnet(text, pattern) ? QImage() : barEnaCodeToQimagePostNet(pattern); }},
    };
    return kinds.value(kind)();
}

// Draws one pixel per module and then enlarges tenfold without smoothing, which keeps the module
// edges sharp. "hello" needs 21 modules a side and so comes out 210 pixels wide. A text the
// encoder does not accept gives a null image.
QImage qrImage(const QByteArray& text, QColor colour = Qt::black) {
    CQR_Encode encoder;
    if (encoder.EncodeData(0, 0, 1, -1, text.constData(), 0) != 1) {
        return QImage();
    }
    const int n = encoder.side();
    QImage image(n, n, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (encoder.isDark(x, y)) {
                image.setPixel(x, y, colour.rgb());
            }
        }
    }
    return image.scaled(10 * n, 10 * n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The symbol with 40 pixels of white around it, as a scanner needs.
QImage padded(const QImage& symbol) {
    QImage out(symbol.width() + 80, symbol.height() + 80, QImage::Format_RGB32);
    out.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting is over before
    // the image is returned.
    QPainter(&out).drawImage(40, 40, symbol);
    return out;
}

QString savePng(const QImage& image, const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    // The tests pass a temporary folder that vanishes with them, so this second copy is the one
    // that can be looked at later. Equal names overwrite each other: of several rows with the same
    // kind, the last one stays.
    if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
        image.save(qEnvironmentVariable("HX_SHOT_DIR") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return path;
}

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started. The marker text then shows up in the
    // failed comparison instead of an empty result.
    if (!process.waitForFinished(30000)) {
        return QByteArray("(did not finish)");
    }
    // Trimming drops the line end a decoder prints after its result; line breaks between two
    // results stay.
    return process.readAllStandardOutput().trimmed();
}

// The text ZXingReader reports (its "Text:" line, quotes taken off).
QByteArray zxingText(const QString& path) {
    const QList<QByteArray> lines = run(QStringLiteral("ZXingReader"), {path}).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Text:")) {
            QByteArray text = line.mid(5).trimmed();
            // The size check matters for a text that is a single quote mark: it both starts and
            // ends with one, and would otherwise be cut to nothing.
            if (text.startsWith('"') && text.endsWith('"') && text.size() >= 2) {
                text = text.mid(1, text.size() - 2);
            }
            return text;
        }
    }
    return QByteArray("(nothing read)");
}

// One character per 2-pixel module along row y: "1" dark, "0" white.
QString moduleColumns(const QImage& image, int y) {
    QString out;
    // Looks at the left pixel of each pair and ignores an odd last column, so 5 white columns at
    // the end give two "0" characters.
    for (int x = 0; x + 1 < image.width(); x += 2) {
        out += qGray(image.pixel(x, y)) < 128 ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
}

} // namespace

// Compares encoder output byte for byte, with no drawing involved. Qt Test runs patterns_data
// first and then patterns once for each row it added.
class TestBarcodeEncoders : public QObject {
    Q_OBJECT
private slots:
    // In the Code 128 rows 203, 204 and 205 start subsets A, B and C, 206 stops, and the byte
    // before the stop is the check. Symbol value 0 is written as 194, values 1 to 94 as value +
    // 32, and higher ones as value + 100. For "AB 1" the check is 104 + 33*1 + 34*2 + 0*3 + 17*4 =
    // 273, modulo 103 is 67, written as 99.
    void patterns_data() {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("pattern");
        // Code 128 subsets
        QTest::addRow("128b with a space") << "Code128b" << QByteArray("AB 1") << 0
                                           << bytes({204, 65, 66, 194, 49, 99, 206});
        // The literal is split because a hex escape takes every hex digit that follows; "\xca1"
        // would be read as one number. 202 is FNC1, value 102, and is accepted although other
        // bytes above 127 are refused.
        QTest::addRow("128b keeps FNC1") << "Code128b" << QByteArray("\xca" "1") << 0
                                         << bytes({204, 202, 49, 66, 206});
        QTest::addRow("128b refuses a control byte") << "Code128b" << QByteArray("A\tB") << 1 << QByteArray();
        QTest::addRow("128b refuses UTF-8 bytes") << "Code128b" << QByteArray("caf\xc3\xa9") << 1 << QByteArray();
        QTest::addRow("128b refuses DEL") << "Code128b" << QByteArray("a\x7f") << 1 << QByteArray();
        QTest::addRow("128a refuses a control byte") << "Code128a" << QByteArray("\x01") << 1 << QByteArray();
        QTest::addRow("128a") << "Code128a" << QByteArray("AB") << 0 << bytes({203, 65, 66, 201, 206});
        // An odd count gets a leading zero, so the pairs are 01, 23 and 45, written as 33, 55 and
        // 77.
        QTest::addRow("128c odd count") << "Code128c" << QByteArray("12345") << 0
                                        << bytes({205, 33, 55, 77, 113, 206});
        // Characters other than digits are dropped, not refused. With nothing left, the check is
        // the start value 105 modulo 103 = 2, written as 34.
        QTest::addRow("128c no digits") << "Code128c" << QByteArray("abc") << 0 << bytes({205, 34, 206});
        QTest::addRow("empty text") << "Code128b" << QByteArray("") << 1 << QByteArray();
        // 512 bytes are refused and the 511 of the next row are accepted, which pins the length
        // limit from both sides.
        QTest::addRow("too long refused") << "Code39" << QByteArray(512, 'A') << 1 << QByteArray();
        QTest::addRow("longest accepted 128b") << "Code128c" << QByteArray(511, 'x') << 0 << bytes({205, 34, 206});
        // Codabar, 2 of 5, 39, 93
        QTest::addRow("codabar") << "Codabar" << QByteArray("a1-2:b") << 0 << QByteArray("A1-2:B");
        // The start and stop letters A and B are supplied when the text brings none, so even a
        // text with no usable character gives a symbol.
        QTest::addRow("codabar nothing kept") << "Codabar" << QByteArray("xyz") << 0 << QByteArray("AB");
        // The length is given because the pattern contains zero bytes, at which a plain literal
        // would end. What remains without digits is the start 1010 and the stop 1101.
        QTest::addRow("2 of 5 no digits") << "Interleaved2of5" << QByteArray("-") << 0
                                          << QByteArray("\1\0\1\0\1\1\0\1", 8);
        // The check digit of 123 is 6, from 3*3 + 2 + 1*3 = 14 up to the next ten. That makes the
        // pairs 12 and 36, each written as its value + 33, between 203 and 204.
        QTest::addRow("2 of 5 mod 10") << "Interleaved2of5Mod10" << QByteArray("123") << 0
                                       << bytes({203, 45, 69, 204});
        // The asterisks are the start and stop characters, and a space is written as "=".
        QTest::addRow("39") << "Code39" << QByteArray("code 39") << 0 << QByteArray("*CODE=39*");
        QTest::addRow("39 passes other bytes") << "Code39" << QByteArray("a*\xe9") << 0 << QByteArray("*A*\xe9*");
        // C, O, D, E, 3 and 9 count 12 + 24 + 13 + 14 + 3 + 9 = 75, and 75 modulo 43 is 32, the
        // value of W.
        QTest::addRow("39 mod 43") << "Code39Mod43" << QByteArray("CODE39") << 0 << QByteArray("*CODE39W*");
        // Two check characters come before the closing bracket. The weighted sum from the right is
        // 464, modulo 47 is 41, "+"; with that included the sum is 617, which leaves 6.
        QTest::addRow("93") << "Code93" << QByteArray("TEST93") << 0 << QByteArray("(TEST93+6)");
        QTest::addRow("93 lower case and space") << "Code93" << QByteArray("test 93") << 0
                                                 << QByteArray("(TEST=93K2)");
        QTest::addRow("93 drops !") << "Code93" << QByteArray("TEST!93") << 0 << QByteArray("(TEST93+6)");
        QTest::addRow("93 nothing kept") << "Code93" << QByteArray("!") << 0 << QByteArray("(00)");
        // POSTNET, MSI
        QTest::addRow("postnet") << "Postnet" << QByteArray("12345") << 0 << QByteArray("(123455)");
        QTest::addRow("postnet nothing") << "Postnet" << QByteArray("x") << 0 << QByteArray("(0)");
        // Every second digit from the right is doubled and its digits summed: 8 + 3 + 4 + 1 = 16,
        // so the check digit is 4.
        QTest::addRow("msi") << "MSI" << QByteArray("1234") << 0 << QByteArray("(12344)");
        QTest::addRow("msi 80523") << "MSI" << QByteArray("80523") << 0 << QByteArray("(805234)");
        // EAN and UPC
        QTest::addRow("ean8") << "EAN8" << QByteArray("1234567") << 0 << QByteArray("(1234*PQRK(");
        QTest::addRow("ean8 check given") << "EAN8" << QByteArray("12345670") << 0 << QByteArray("(1234*PQRK(");
        // Too few digits are not an error and are not padded: 123 itself is lost, and the symbol
        // reads 00050005.
        QTest::addRow("ean8 short") << "EAN8" << QByteArray("123") << 0 << QByteArray("(0005*KKKP(");
        // The leading 5 has no bars of its own; it is carried by which left-hand digits use the
        // alternate set, here 0, 1 and 4 as A, B and E. The right half ends in R, the check digit
        // 7.
        QTest::addRow("ean13 12 digits") << "EAN13" << QByteArray("590123412345") << 0
                                         << QByteArray("u(9AB23E*LMNOPR(");
        // A wrong thirteenth digit is replaced by the computed 7, so the pattern equals that of
        // the row above.
        QTest::addRow("ean13 wrong check") << "EAN13" << QByteArray("5901234123450") << 0
                                           << QByteArray("u(9AB23E*LMNOPR(");
        // Only 2 or 5 digits after the first 13 count as an add-on. Sixteen digits fit neither and
        // give a symbol of zeros with result 0.
        QTest::addRow("ean13 16 digits") << "EAN13" << QByteArray("1234567890123456") << 0
                                         << QByteArray("U(000000*KKKKKK(");
        QTest::addRow("ean13 add-on 2") << "EAN13" << QByteArray("59012341234512") << 0
                                        << QByteArray("u(9AB23E*LMNOPR( +#!$");
        QTest::addRow("ean13 add-on 5") << "EAN13" << QByteArray("59012341234552495") << 0
                                        << QByteArray("u(9AB23E*LMNOPR( +\\!$![!;!,");
        QTest::addRow("upca") << "UPCa" << QByteArray("036000291452") << 0 << QByteArray("U(a36000*MTLOPm(W");
        QTest::addRow("upca 11") << "UPCa" << QByteArray("03600029145") << 0 << QByteArray("U(a36000*MTLOPm(W");
        QTest::addRow("upca 15 digits") << "UPCa" << QByteArray("123456789012345") << 0
                                        << QByteArray("U(a00000*KKKKKk(U");
        // Code 128 with subsets chosen, GS1-128 and the readable line
        QTest::addRow("auto all digits") << "Code128" << QByteArray("12345678") << 0
                                         << bytes({205, 44, 66, 88, 110, 79, 206});
        // The run of five digits is odd, so its first digit stays in subset B as 49. 199 then
        // switches to subset C for the pairs 23 and 45.
        QTest::addRow("auto letters then digits") << "Code128" << QByteArray("AB12345") << 0
                                                  << bytes({204, 65, 66, 49, 199, 55, 77, 39, 206});
        // "~m06" puts in a modulo 10 check digit over the six digits before it, here 5. 200 first
        // switches back to subset B, because subset C can only hold pairs.
        QTest::addRow("auto check escape") << "Code128~" << QByteArray("123456~m06") << 0
                                           << bytes({205, 44, 66, 88, 200, 53, 66, 206});
        QTest::addRow("auto short check escape") << "Code128~" << QByteArray("12~m02") << 0
                                                 << bytes({204, 49, 50, 51, 40, 206});
        QTest::addRow("auto tilde plain without flag") << "Code128" << QByteArray("~") << 0
                                                       << bytes({204, 126, 195, 206});
        QTest::addRow("auto control 31") << "Code128" << QByteArray("\x1f") << 0 << bytes({203, 195, 195, 206});
        // FNC1 (202) directly after the start is what marks the symbol as GS1-128. Empty text in
        // the next row gets neither FNC1 nor a refusal, unlike Code128b.
        QTest::addRow("ucc128") << "UCC128" << QByteArray("0112345678901231") << 0
                                << bytes({205, 202, 33, 44, 66, 88, 110, 122, 44, 63, 106, 206});
        QTest::addRow("ucc128 empty") << "UCC128" << QByteArray("") << 0 << bytes({205, 34, 206});
        QTest::addRow("readable AI") << "HumanReadable" << QByteArray("\xca" "0112345678901231") << 0
                                     << QByteArray(" (01) 12345678901231");
        // With the flag set, ~010 leaves a space in the readable line and ~197 leaves nothing. The
        // two adjacent literals join to "AB CD".
        QTest::addRow("readable escapes") << "HumanReadable~" << QByteArray("AB~010C~197D") << 0
                                          << QByteArray("AB C" "D");
    }
    void patterns() {
        QFETCH(QString, encoder);
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QByteArray, pattern);
        // The starting value proves two things: a refusal leaves the caller's array alone, and a
        // success replaces its content instead of appending.
        QByteArray made("untouched");
        QCOMPARE(encoderByName(encoder)(text.constData(), made), result);
        QCOMPARE(made, result == 0 ? pattern : QByteArray("untouched"));
    }

    void nullText() {
        QByteArray made;
        QCOMPARE(Code93(nullptr, made), 1);
        QCOMPARE(UCC128(nullptr, made), 1);
    }

    void helpers() {
        // The last digit, 1, selects how the zeros are put back: number system 0, then 42, 1, four
        // zeros and 526.
        QCOMPARE(UPCe7to11("425261"), QByteArray("04210000526"));
        QCOMPARE(str_rev("ab"), QByteArray("ba"));
        QCOMPARE(str_upr("az\xe9Z"), QByteArray("AZ\xe9Z"));
        // Positions count from 1, so 2 is the "e"; a start past the end gives an empty result.
        QCOMPARE(mid("hello", 2, 3), QByteArray("ell"));
        QCOMPARE(mid("hello", 6, 3), QByteArray());
        // The byte is taken as unsigned; a signed char would give -1.
        QCOMPARE(asc("\xff"), 255);
        QCOMPARE(Find_Mod_10_Digit(""), '0');
        barcodeColor = Qt::red;
        QCOMPARE(getColor(1), QColor(Qt::red));
        QCOMPARE(getColor(0), QColor(Qt::white));
        QCOMPARE(getColor(2), QColor(Qt::white));
        // The colour is a global that the renderers share, so it is put back for the tests that
        // follow.
        barcodeColor = Qt::black;
    }
};

class TestBarcodeImages : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and data row. A failed check returns early and can leave its
    // own colour behind; this keeps that from reaching the next test.
    void init() { barcodeColor = Qt::black; }

    void sizes() {
        QByteArray pattern;
        QVERIFY(Code128b("A", pattern) == 0);
        const QImage code128 = barCodeToQimageCode128(pattern);
        // Start, data and check take 11 modules each and the stop 13, at 2 pixels a module: 92
        // columns, and 5 more after the stop.
        QCOMPARE(code128.size(), QSize(97, 150));
        // Only the data character is printed: the text band is blank below
        // the start, check and stop glyphs.
        auto inkIn = [](const QImage& image, int x0, int x1) {
            for (int y = 131; y < 150; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    if (qGray(image.pixel(x, y)) < 128) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(inkIn(code128, 22, 44));
        // The check byte for "A" is 66, the letter B, so a renderer that printed every byte of the
        // pattern would leave ink here.
        QVERIFY(!inkIn(code128, 46, 96));
        QVERIFY(!inkIn(code128, 0, 16));

        // Empty patterns do not end alike: Code 39 still gives its 5 white columns, POSTNET a null
        // image, and interleaved 2 of 5 its 2 extra columns.
        QCOMPARE(barCodeToQimageCode39(QByteArray()).size(), QSize(5, 150));
        QCOMPARE(barCodeToQimageCode39(QByteArray()).pixel(2, 2), qRgb(255, 255, 255));
        QVERIFY(barEnaCodeToQimagePostNet(QByteArray()).isNull());
        QCOMPARE(barCodeToQimageInterleaved2of5(QByteArray(), QStringLiteral("1")).size(), QSize(2, 80));
    }

    void postnetColumns() {
        const QImage image = barEnaCodeToQimagePostNet("(0)");
        // Seven bars, two for the frame and five for the digit, take 6 columns each. Row 2 lies
        // above the half bars and row 15 crosses all of them.
        QCOMPARE(image.size(), QSize(42, 20));
        QString top;
        QString bottom;
        for (int x = 0; x < 42; ++x) {
            top += qGray(image.pixel(x, 2)) < 128 ? '1' : '0';
            bottom += qGray(image.pixel(x, 15)) < 128 ? '1' : '0';
        }
        // Frame bars at 2-3 and 38-39, full bars of 0 at 8-9 and 14-15, half
        // bars at 20-21, 26-27 and 32-33.
        QCOMPARE(top, QStringLiteral("001100001100001100000000000000000000001100"));
        QCOMPARE(bottom, QStringLiteral("001100001100001100001100001100001100001100"));
    }

    void interleavedText() {
        const QImage image = barCodeToQimageInterleaved2of5(QByteArray("\1\0\1\0\1\1\0\1\0\1", 10),
                                                            QStringLiteral("12-34"));
        // Ten pattern bytes at 2 columns each, plus 2. The printed text has no effect on the
        // width.
        QCOMPARE(image.size(), QSize(22, 80));
        QCOMPARE(image.pixel(0, 30), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(2, 30), qRgb(255, 255, 255));
    }

    void eanLongBars() {
        const QImage image = barEnaCodeToQimageEAN("U(");
        // The leading character takes 26 columns, the guard 3 modules or 6 columns, and 5 follow
        // the last bar.
        QCOMPARE(image.size(), QSize(26 + 6 + 5, 150));
        QCOMPARE(image.pixel(26, 135), qRgb(0, 0, 0));  // guard bar reaches into the text band
        QCOMPARE(image.pixel(26, 145), qRgb(255, 255, 255));
    }

    void colour() {
        barcodeColor = QColor(200, 0, 0);
        const QImage image = renderKind(QStringLiteral("code39"), "A1");
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                seen.insert(image.pixel(x, y));
            }
        }
        QVERIFY(seen.contains(qRgb(200, 0, 0)));
        QVERIFY(seen.contains(qRgb(255, 255, 255)));
        // A black pixel would mean that some part, bars or text, was drawn without using
        // barcodeColor.
        QVERIFY(!seen.contains(qRgb(0, 0, 0)));
    }

    void tooWideIsNull() {
        QByteArray pattern;
        // 400 characters are within the encoder's limit, so this succeeds; it is the renderer that
        // gives up on the width, with a null image.
        QCOMPARE(Code39(QByteArray(400, 'A').constData(), pattern), 0);
        QVERIFY(barCodeToQimageCode39(pattern).isNull());
    }

    // One card with every kind, each scaled into its cell as a report item
    // would; saved for a look when HX_SHOT_DIR is set.
    void cardWithEveryKind() {
        barcodeColor = QColor(20, 60, 160);
        const struct {
            const char* kind;
            const char* text;
        } kinds[] = {{"codabar", "31117013206375"}, {"code128", "Hoardex 42"}, {"code39", "CODE 39"},
                     {"code93", "TEST 93"},         {"ean13", "590123412345"}, {"ean8", "9638507"},
                     {"i25", "123456"},             {"msi", "80523"},          {"postnet", "12345"},
                     {"upca", "03600029145"}};
        QImage card(900, 700, QImage::Format_RGB32);
        card.fill(Qt::white);
        // Declared after the card and so destroyed before it, also when a failed check below
        // returns early.
        QPainter painter(&card);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int cell = 0;
        for (const auto& k : kinds) {
            const QImage symbol = renderKind(QString::fromLatin1(k.kind), k.text);
            QVERIFY2(!symbol.isNull(), k.kind);
            // Three cells to a row: cell 4 starts at x = 20 + 290 = 310 and y = 20 + 170 = 190.
            // The ten kinds fill three rows and the first cell of the fourth, and the QR code
            // drawn after the loop takes the cell beside it.
            const QRect box(20 + (cell % 3) * 290, 20 + (cell / 3) * 170, 270, 150);
            painter.drawImage(box.topLeft(), symbol.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            ++cell;
        }
        painter.drawImage(QPoint(20 + 290, 20 + 3 * 170), qrImage("Hoardex", barcodeColor).scaled(150, 150));
        painter.end();
        barcodeColor = Qt::black;
        if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            card.save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/barcode-card.png"));
        }
    }

    // The item's dispatcher: kind 0 QR Code, 1 to 10 the linear kinds, the
    // colour set for the renderers, nothing for other kinds or empty texts.
    void itemKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addRow("qr") << 0 << "hello" << QSize(210, 210);
        QTest::addRow("code 128 of one character") << 2 << "A" << QSize(97, 150);
        // The hyphen has no bars. Two pairs of 14 modules between a start and a stop of 4 each
        // make 36 modules of 2 columns, plus 2.
        QTest::addRow("interleaved prints the text") << 7 << "12-34" << QSize(2 * 36 + 2, 80);
        QTest::addRow("postnet") << 9 << "" << QSize(0, 0);
        QTest::addRow("empty text") << 3 << "" << QSize(0, 0);
        QTest::addRow("unknown kind") << 11 << "123" << QSize(0, 0);
        QTest::addRow("negative kind") << -1 << "123" << QSize(0, 0);
        // The accented letter reaches the encoder as bytes above 127, which Code 128 refuses, so
        // no image comes back.
        QTest::addRow("code 128 refuses what it cannot draw") << 2 << "Caf\u00e9" << QSize(0, 0);
    }
    void itemKinds() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QSize, size);
        CREPageItem item(nullptr);
        const QImage image = item.drawBarcode(text, kind, QColor(0, 120, 0));
        QCOMPARE(image.size(), size);
        if (!image.isNull()) {
            // drawBarcode passes the colour on through the global and leaves it set, so it can be
            // checked afterwards. Rows that expect no image skip this.
            QCOMPARE(barcodeColor, QColor(0, 120, 0));
            bool green = false;
            for (int x = 0; x < image.width() && !green; ++x) {
                // Row 5 is above the text band of the linear kinds and inside the first module row
                // of the QR code, where a corner pattern is dark.
                green = image.pixel(x, 5) == qRgb(0, 120, 0);
            }
            QVERIFY(green);
        }
        barcodeColor = Qt::black;
    }

    void qrSize() {
        const QImage image = qrImage("hello");
        QCOMPARE(image.size(), QSize(210, 210));
        CQR_Encode encoder;
        QCOMPARE(encoder.EncodeData(0, 0, 1, -1, "", 0), 0);
        // QR codes hold at most 2953 bytes in byte mode, so 3000 lower-case letters fit no
        // version. The side must then be 0 and not keep the size of an earlier symbol.
        QCOMPARE(encoder.EncodeData(0, 0, 1, -1, QByteArray(3000, 'a').constData(), 0), 0);
        QCOMPARE(encoder.side(), 0);
    }
};

// Two decoders nobody here wrote read every symbol back.
class TestBarcodeDecoders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("ZXingReader")).isEmpty()) {
            // Missing decoders count as a failure, not a skip; failing here also keeps Qt Test
            // from running the other functions of this class.
            QFAIL("zbarimg and ZXingReader are needed (zbar-tools, zxing-cpp-tools)");
        }
        barcodeColor = Qt::black;
    }

    // The decoders have separate expected columns because they report some symbols differently,
    // for instance Codabar with or without its start and stop letters.
    void decode_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("zbarOptions");
        QTest::addColumn<QByteArray>("zbar");
        QTest::addColumn<QByteArray>("zxing");
        const QStringList none;
        QTest::addRow("code 128") << "code128" << QByteArray("Hoardex 42") << none << QByteArray("Hoardex 42")
                                  << QByteArray("Hoardex 42");
        QTest::addRow("code 128 auto") << "code128auto" << QByteArray("AB12345") << none << QByteArray("AB12345")
                                       << QByteArray("AB12345");
        QTest::addRow("gs1-128") << "ucc128" << QByteArray("0112345678901231") << none
                                 << QByteArray("0112345678901231") << QByteArray("0112345678901231");
        QTest::addRow("code 39") << "code39" << QByteArray("code 39") << none << QByteArray("CODE 39")
                                 << QByteArray("CODE 39");
        QTest::addRow("code 93") << "code93" << QByteArray("test 93") << none << QByteArray("TEST 93")
                                 << QByteArray("TEST 93");
        QTest::addRow("codabar") << "codabar" << QByteArray("31117013206375") << none
                                 << QByteArray("A31117013206375B") << QByteArray("31117013206375");
        QTest::addRow("ean-13") << "ean13" << QByteArray("590123412345") << none << QByteArray("5901234123457")
                                << QByteArray("5901234123457");
        QTest::addRow("ean-8") << "ean8" << QByteArray("9638507") << none << QByteArray("96385074")
                               << QByteArray("96385074");
        // UPC-A is switched on by name so that zbar reports all twelve digits as UPC-A.
        QTest::addRow("upc-a") << "upca" << QByteArray("03600029145") << QStringList{"-Supca.enable"}
                               << QByteArray("036000291452") << QByteArray("036000291452");
        QTest::addRow("interleaved 2 of 5") << "i25" << QByteArray("12-34-56") << none << QByteArray("123456")
                                            << QByteArray("123456");
        // An odd count gets a leading zero, as the digits are drawn in pairs, and both decoders
        // read that zero back.
        QTest::addRow("interleaved 2 of 5, odd count") << "i25" << QByteArray("12345") << none
                                                       << QByteArray("012345") << QByteArray("012345");
        // zbar prints the add-on as a result of its own on a separate line, while ZXing puts it
        // after the main number.
        QTest::addRow("ean-13 add-on 2") << "ean13" << QByteArray("59012341234512")
                                         << QStringList{"-Sean2.enable"} << QByteArray("12\n5901234123457")
                                         << QByteArray("5901234123457 12");
    }
    void decode() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, zbarOptions);
        QTemporaryDir dir;
        const QImage symbol = renderKind(kind, text);
        QVERIFY(!symbol.isNull());
        const QString path = savePng(padded(symbol), dir.path(), QStringLiteral("barcode-") + kind);
        // QTEST compares with the named column of the current row. The extra options go before the
        // path, and --raw leaves out the symbol type that zbarimg would otherwise print in front.
        QTEST(run(QStringLiteral("zbarimg"), QStringList{"--raw", "-q"} + zbarOptions + QStringList{path}), "zbar");
        QTEST(zxingText(path), "zxing");
    }

    void qr_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("ascii") << "Hoardex: 1234 items";
        QTest::addRow("non-ascii") << "Café 10 €";
        QTest::addRow("long") << QString(QStringLiteral("0123456789abcdef")).repeated(40);
    }
    void qr() {
        QFETCH(QString, text);
        QTemporaryDir dir;
        // The symbol stores bytes, not characters. In a UTF-8 locale "Café 10 €" is 12 bytes for 9
        // characters, so zbar is asked for the binary data and compared with the same bytes.
        const QByteArray local = text.toLocal8Bit();
        const QString path = savePng(padded(qrImage(local)), dir.path(), QStringLiteral("qr"));
        QCOMPARE(run(QStringLiteral("zbarimg"), {"--raw", "-q", "-Sbinary", path}), local);
        QCOMPARE(QString::fromUtf8(zxingText(path)), text);
    }

    // Neither decoder reads MSI or POSTNET: the image's columns against a
    // model of the published module rules.
    void modelled_data() {
        // The digits go in without a check digit; the encoder adds it, so the model's output has
        // to include it as well.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("digits");
        QTest::addRow("msi") << "msi" << QByteArray("80523");
        QTest::addRow("msi long") << "msi" << QByteArray("1234567890123");
        QTest::addRow("postnet") << "postnet" << QByteArray("12345");
        QTest::addRow("postnet zip+4") << "postnet" << QByteArray("555551237");
    }
    void modelled() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, digits);
        QByteArray expected;
        QByteArray err;
        // A failed script stops the test here, so its missing output is not mistaken for a wrong
        // pattern.
        QCOMPARE(hxtest::runPython(QStringLiteral("barcodemodel.py"), {kind, QString::fromLatin1(digits)},
                                   &expected, &err),
                 0);
        const QImage image = renderKind(kind, digits);
        QString seen;
        if (kind == QLatin1String("msi")) {
            // Row 60 crosses the bars above the printed text and gives one character per module.
            seen = moduleColumns(image, 60);
            seen.chop(2); // the 5 white columns after the stop
        } else {
            // Bars stand 6 columns apart, starting at column 2. Row 5 is above the half bars, so
            // dark means a full bar (F) and white a half one (H).
            for (int x = 2; x < image.width(); x += 6) {
                seen += qGray(image.pixel(x, 5)) < 128 ? QLatin1Char('F') : QLatin1Char('H');
            }
        }
        QCOMPARE(seen, QString::fromLatin1(expected.trimmed()));
    }
};

// The classes have Q_OBJECT in a .cpp file, so the .moc include at the end has to stay: it
// supplies their meta-object code, and without it the program does not link.
HX_TEST(TestBarcodeEncoders)
HX_TEST(TestBarcodeImages)
HX_TEST(TestBarcodeDecoders)
#include "tst_barcode.moc"
