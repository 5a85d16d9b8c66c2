// The icon-font painter: glyph table, option painting and the shared font.
#include "tests/common/HxTest.h"
#include "widgets/IconEngine.h"
#include "widgets/IconFont.h"
#include "widgets/QtAwesome.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The image is converted first so that each pixel has an alpha channel to read, whatever format it
// came in. One pixel with any opacity settles the answer. An image without pixels counts as
// transparent, because the loops do not run.
bool isTransparent(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Asking the icon for a pixmap is what makes its engine paint. The awesome parameter is not used;
// the result depends on the icon, mode and size.
QImage render(QtAwesome& awesome, const QIcon& icon, QIcon::Mode mode = QIcon::Normal, QSize size = QSize(40, 40)) {
    Q_UNUSED(awesome);
    return icon.pixmap(size, mode).toImage();
}

} // namespace

// Checks the path from a glyph's name or code to painted pixels. The table tests look at the
// compiled glyph list; the others create QtAwesome objects, load the font with initFontAwesome(),
// switch on drawing where a glyph has to appear, and compare rendered images. The font
// registration in IconFont is shared by all these objects, so the tests that tamper with its file
// path must restore it before any check that can end them early.
class TestQtAwesome : public QObject {
    Q_OBJECT
private slots:
    void glyphTable() {
        QCOMPARE(fa::glyphNameCount(), 786);
        QSet<int> codes;
        QSet<QString> names;
        for (int i = 0; i < fa::glyphNameCount(); ++i) {
            codes.insert(fa::glyphNames()[i].code);
            names.insert(QLatin1String(fa::glyphNames()[i].name));
        }
        QCOMPARE(names.size(), 786);
        // There are fewer codes than names because 786 - 675 = 111 names are further names for a
        // glyph already in the table. The names themselves must all differ.
        QCOMPARE(codes.size(), 675);
        QCOMPARE(int(fa::fa_500px), 0xF26E);
        QCOMPARE(int(fa::circle), 0xF111);
        QCOMPARE(int(fa::addressbook), 0xF2B9);
    }

    // An independent reader of the font's published stylesheet checks every
    // name and code point of the compiled table.
    void glyphTableMatchesPublishedList() {
        const QString css = QStringLiteral("/usr/share/fonts-font-awesome/css/font-awesome.css");
        if (!QFile::exists(css)) {
            // The stylesheet comes from a system package, so a machine without it skips this test
            // instead of failing.
            QSKIP("fonts-font-awesome stylesheet not installed");
        }
        QTemporaryDir dir;
        QFile table(dir.filePath(QStringLiteral("table.txt")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        for (int i = 0; i < fa::glyphNameCount(); ++i) {
            table.write(QByteArray(fa::glyphNames()[i].name) + ' ' + QByteArray::number(fa::glyphNames()[i].code) +
                        '\n');
        }
        // Closing writes out the buffered lines; the script opens the file by name and could
        // otherwise find it incomplete.
        table.close();
        QByteArray out, err;
        const int rc = hxtest::runPython(QStringLiteral("check_glyph_table.py"), {css, table.fileName()}, &out, &err);
        // The script's output becomes the failure message, so the log shows what it reported.
        QVERIFY2(rc == 0, (out + err).constData());
    }

    void namesRegisteredPerObject() {
        QtAwesome awesome;
        QVERIFY(awesome.initFontAwesome());
        QCOMPARE(awesome.namedCodepointCount(), 786);
        QVERIFY(!awesome.fontName().isEmpty());
        // IconEngine may not have a font name yet, depending on what has run before. In that case
        // the family of its font is compared instead.
        QCOMPARE(awesome.fontName(), IconEngine::getFontName().isEmpty() ? IconEngine::getFont().family()
                                                                         : IconEngine::getFontName());
    }

    void secondObjectDoesNotReadTheFile() {
        QtAwesome first;
        QVERIFY(first.initFontAwesome());
        const int id = IconFont::fontId();
        // The registration is kept; a second object must not need the file.
        IconFont::setFontFileForTesting(QStringLiteral("/nonexistent/fontawesome-4.7.0.ttf"));
        QtAwesome second;
        const bool ok = second.initFontAwesome();
        // The path is restored before the checks, because a failing QVERIFY returns at once and
        // would leave later tests with the false path.
        IconFont::setFontFileForTesting(QString());
        QVERIFY(ok);
        QCOMPARE(IconFont::fontId(), id);
        QCOMPARE(second.namedCodepointCount(), 786);
    }

    void iconByName() {
        QtAwesome awesome;
        QVERIFY(awesome.initFontAwesome());
        // Without this call the icons stay blank, as placeholderIconsAreTransparent() shows for a
        // new object.
        awesome.setEnableDrawIcon(true);
        QMap<QString, QVariant> options{{"color", QColor(Qt::black)}};
        const QImage byName = render(awesome, awesome.icon(QStringLiteral("fa_500px"), options));
        const QImage byCode = render(awesome, awesome.icon(0xF26E, options));
        // Two blank images would also be equal, so this makes sure that there is a glyph to
        // compare.
        QVERIFY(!isTransparent(byCode));
        QCOMPARE(byName, byCode);
        // Names must match the table exactly: the entry is "fa_500px", and a name that is not
        // found gives a null icon.
        QVERIFY(awesome.icon(QStringLiteral("500px")).isNull());
    }

    void placeholderIconsAreTransparent() {
        QtAwesome awesome;
        QVERIFY(awesome.initFontAwesome());
        QVERIFY(!awesome.getEnableDrawIcon());
        for (QSize size : {QSize(16, 16), QSize(64, 30)}) {
            QVERIFY(isTransparent(render(awesome, awesome.icon(fa::home), QIcon::Normal, size)));
        }
    }

    // The defaults are present without initFontAwesome(). An option that was never set comes back
    // as an invalid QVariant, which callers can tell from a real value.
    void defaultOptions() {
        QtAwesome awesome;
        QVERIFY(!awesome.defaultOption(QStringLiteral("never-set")).isValid());
        QCOMPARE(awesome.defaultOption(QStringLiteral("color")).value<QColor>(), QColor(50, 50, 50));
        QCOMPARE(awesome.defaultOption(QStringLiteral("color-disabled")).value<QColor>(), QColor(70, 70, 70, 60));
        QCOMPARE(awesome.defaultOption(QStringLiteral("scale-factor")).toDouble(), 0.9);
    }

    // 20 px high with the default scale factor: the glyph at pixel size 18.
    void glyphPixelSize() {
        QtAwesome awesome;
        QVERIFY(awesome.initFontAwesome());
        awesome.setEnableDrawIcon(true);
        const QImage painted = render(awesome, awesome.icon(fa::home, {{"color", QColor(Qt::black)}}),
                                      QIcon::Normal, QSize(20, 20));
        // Images of different formats never compare equal, so the expected one takes the format of
        // the painted one.
        QImage expected(20, 20, painted.format());
        expected.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is compared. The font size is 20 *
            // 0.9 = 18.
            QPainter p(&expected);
            p.setPen(QColor(Qt::black));
            p.setFont(awesome.font(18));
            p.setRenderHint(QPainter::TextAntialiasing);
            p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QString(QChar(fa::home)));
        }
        QCOMPARE(painted, expected);
    }

    void disabledText() {
        QtAwesome awesome;
        QVERIFY(awesome.initFontAwesome());
        awesome.setEnableDrawIcon(true);
        QVERIFY(!isTransparent(render(awesome, awesome.icon(fa::home, {{"color-disabled", QColor(Qt::black)}}),
                                      QIcon::Disabled)));
        // The text-disabled option overrides the glyph in disabled mode, so nothing is painted
        // although a disabled colour is given.
        QVERIFY(isTransparent(render(awesome,
                                     awesome.icon(fa::home, {{"color-disabled", QColor(Qt::black)},
                                                             {"text-disabled", QString()}}),
                                     QIcon::Disabled)));
    }

    // Mirrored glyphs are flipped, except the three that are only nudged.
    void mirror() {
        QtAwesome plain, mirrored;
        QVERIFY(plain.initFontAwesome());
        QVERIFY(mirrored.initFontAwesome());
        plain.setEnableDrawIcon(true);
        mirrored.setEnableDrawIcon(true);
        mirrored.setIsInvertedX(true);
        QVERIFY(mirrored.getIsInvertedX());
        const QMap<QString, QVariant> black{{"color", QColor(Qt::black)}};
        // An arrow pointing left is not symmetric, so flipping it must change the picture.
        const QImage a = render(plain, plain.icon(fa::arrowleft, black));
        const QImage b = render(mirrored, mirrored.icon(fa::arrowleft, black));
        QVERIFY(a != b);
        // Angle-down is nudged down in both objects, never mirrored.
        QCOMPARE(render(mirrored, mirrored.icon(fa::angledown, black)), render(plain, plain.icon(fa::angledown, black)));
    }

    // The first paint only starts the timer; later paints turn the glyph.
    void animation() {
        QtAwesome awesome;
        QVERIFY(awesome.initFontAwesome());
        awesome.setEnableDrawIcon(true);
        QWidget host;
        auto* anim = new QtAwesomeAnimation(&host, 1000, 45);
        // The host owns the animation and deletes it at the end of the test.
        anim->setParent(&host);
        const QMap<QString, QVariant> plain{{"color", QColor(Qt::black)}};
        QMap<QString, QVariant> turning = plain;
        // The animation is stored explicitly as a QObject pointer, since the variant's type
        // depends on the type given here and not on the object's class.
        turning.insert("anim", QVariant::fromValue<QObject*>(anim));
        const QImage still = render(awesome, awesome.icon(fa::arrowup, plain));
        QCOMPARE(render(awesome, awesome.icon(fa::arrowup, turning)), still);
        // Advances the animation by hand, so the test need not wait for the timer.
        anim->update();
        QVERIFY(render(awesome, awesome.icon(fa::arrowup, turning)) != still);
    }

    void customPainter() {
        struct Fill : QtAwesomeIconPainter {
            void paint(QtAwesome*, QPainter* p, const QRect& r, QIcon::Mode, QIcon::State,
                       const QMap<QString, QVariant>&) override {
                p->fillRect(r, Qt::red);
            }
        };
        QtAwesome awesome;
        awesome.give(QStringLiteral("red"), new Fill);
        awesome.give(QStringLiteral("red"), new Fill); // replaces and deletes the first
        const QImage image = awesome.icon(QStringLiteral("red")).pixmap(8, 8).toImage();
        // The pixel in the middle of the 8 by 8 image shows that the registered painter filled the
        // area.
        QCOMPARE(QColor(image.pixel(4, 4)), QColor(Qt::red));
    }

    // A missing font file is reported and icons paint nothing, without a crash.
    void missingFontFile() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("fontawesome-4.7.0.ttf"));
        IconFont::setFontFileForTesting(missing);
        // The font may already be registered by an earlier test. Forgetting it, after the path has
        // been changed, forces the next call to look for the missing file.
        IconFont::forgetRegistrationForTesting();
        // QTest has to know an expected message before it is printed, matches its exact text, and
        // fails the test if it does not appear. Each call covers one occurrence, so the two text()
        // calls below need one each, and their wording differs from this one in spacing and
        // quotes.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("Font awesome font could not be loaded!   \"%1\"").arg(missing)));
        QtAwesome awesome;
        const bool loaded = awesome.initFontAwesome();
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Font awesome font could not be loaded!  " + missing));
        const QString text = IconEngine::text(0xF111, true);
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Font awesome font could not be loaded!  " + missing));
        const QString again = IconEngine::text(0xF111, false);
        const QImage painted = awesome.icon(fa::home).pixmap(20, 20).toImage();
        const QIcon byName = awesome.icon(QStringLiteral("home"));

        IconFont::setFontFileForTesting(QString());
        // Called for its side effect: it registers the real font again. Like the path, this is put
        // right before the first check, so a failure here does not leave the following tests
        // without a font.
        IconEngine::text(0xF111, true);
        QVERIFY(!loaded);
        QVERIFY(text.isEmpty());
        QVERIFY(again.isEmpty());
        QVERIFY(isTransparent(painted));
        QVERIFY(byName.isNull());
        // Confirms that the recovery above worked and the font has a name again.
        QVERIFY(!IconEngine::getFontName().isEmpty());
    }
};
HX_TEST(TestQtAwesome)
#include "tst_qtawesome.moc"
