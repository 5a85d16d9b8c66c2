// Shortening a text to a pixel width, and the screen-size factor.
#include "tests/common/HxTest.h"
#include "widgets/ScreenScale.h"
#include "widgets/TextCut.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

// Checks cutToLength() against expectations worked out from the live font metrics, so that the
// rows hold whatever glyph widths the machine's font has, and checks getScaleFactor() against the
// real width of the primary screen.
class TestTextCut : public QObject {
    Q_OBJECT
private slots:
    void cut_data() {
        const QFont font(QStringLiteral("DejaVu Sans"), 10);
        const QFontMetrics m(font);
        const QString text = QStringLiteral("Stamps of the world");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::addRow("empty") << QString() << 50 << QString();
        QTest::addRow("fits whole") << text << 1000 << text;
        // The first prefix whose "..." form no longer fits.
        int k = 0;
        // Must measure with the font that cut() passes. k stops at the first prefix that is too
        // wide with its dots, so the expected text itself is wider than 60 pixels.
        while (m.horizontalAdvance(text.left(k) + "...") <= 60) {
            ++k;
        }
        QTest::addRow("cut") << text << 60 << text.left(k) + "...";
        QTest::addRow("no room at all") << text << 0 << QStringLiteral("...");
        // Losing only the last character keeps the text whole.
        const int almost = m.horizontalAdvance(text.left(text.size() - 1) + "...") - 1;
        // One pixel below what the first 18 of the 19 characters need with dots.
        QTest::addRow("would lose one character") << text << almost << text;
    }
    void cut() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(cutToLength(text, width, QFont(QStringLiteral("DejaVu Sans"), 10)), expected);
    }

    void scaleFactor() {
        const int width = QGuiApplication::primaryScreen()->geometry().width();
        // The reference width outlives this test, so it is put back at the end.
        const int saved = scaleScreenWidth();
        setScaleScreenWidth(0);
        QCOMPARE(getScaleFactor(), 100); // no reference width
        setScaleScreenWidth(width);
        QCOMPARE(getScaleFactor(), 100);
        setScaleScreenWidth(width * 2);
        // The factor is the screen width in percent of the reference: width * 100 / (width * 2) =
        // 50.
        QCOMPARE(getScaleFactor(), 50);
        setScaleScreenWidth(saved);
    }
};
HX_TEST(TestTextCut)
#include "tst_textcut.moc"
