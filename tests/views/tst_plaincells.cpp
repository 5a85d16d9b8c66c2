// Plain grid cells drawn with the painter look as the same cells drawn
// through their rich-text labels: a table of texts, sizes, alignments,
// fonts and search marks, both drawings compared pixel by pixel.
#include "tests/common/HxTest.h"
#include "views/CGridDelegate.h"
#include "views/CellLabelCache.h"
#include "views/PlainCellLayout.h"

#include <QPainter>

namespace {

// Draws one cell on white by either path. The label cache is local to the call, so no label left
// from an earlier cell can influence the drawing.
QImage drawn(const CGridDelegate::CellText& text, QSize size, bool plain) {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without the fill the comparison would count random
    // pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    CellLabelCache labels;
    if (plain) {
        CGridDelegate::drawPlain(&painter, QRect(QPoint(0, 0), size), text);
    } else {
        CGridDelegate::drawLabel(&painter, QRect(QPoint(0, 0), size), CGridDelegate::cellHtml(text), labels);
    }
    return image;
}

// Pixels whose channels differ by more than `level`.
int differing(const QImage& a, const QImage& b, int level) {
    // Both images must have the same size, as b is read at the coordinates of a. A pixel counts
    // once however many channels differ, a difference of exactly `level` does not count, and alpha
    // is ignored.
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            n += (qAbs(p.red() - q.red()) > level || qAbs(p.green() - q.green()) > level ||
                  qAbs(p.blue() - q.blue()) > level)
                     ? 1
                     : 0;
        }
    }
    return n;
}

// Counts the pixels where at least one channel is below 191, that is more than 64 away from
// white's 255. Faint edges of smoothed glyphs are thus left out.
int inked(const QImage& image) {
    return differing(image, [&] {
        QImage white(image.size(), QImage::Format_ARGB32);
        white.fill(Qt::white);
        return white;
    }(), 64);
}

} // namespace

class TestPlainCells : public QObject {
    Q_OBJECT
private slots:
    void plainLooksAsLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded"); // the search copy the marks match in
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QFont>("font");

        QFont plain;
        // Sizes are set in pixels so that the screen's resolution does not change how much text
        // fits into the cells.
        plain.setPixelSize(24);
        QFont bold = plain;
        bold.setWeight(QFont::Bold);
        QFont larger = plain;
        larger.setPixelSize(32);
        QFont italic = plain;
        italic.setItalic(true);
        // 44 characters six times, 264 in all, are far more than a 160 x 60 cell holds, so both
        // drawings must also cut the text off alike.
        const QString longText = QStringLiteral("The quick brown fox jumps over the lazy dog ").repeated(6);
        const QSize one(160, 30);
        // The alignment is 2 in the rows named right, 4 in the centred one and 1 in the others.
        QTest::addRow("short") << "Penny Black" << "" << "" << one << 1 << plain;
        QTest::addRow("empty") << "" << "" << "" << one << 1 << plain;
        QTest::addRow("right") << "1,234.50" << "" << "" << one << 2 << plain;
        QTest::addRow("centred") << "Centred value" << "" << "" << one << 4 << plain;
        QTest::addRow("wrapped") << longText << "" << "" << QSize(160, 60) << 1 << plain;
        // 80 characters without a space, so there is no word boundary to wrap at in a cell 120 px
        // wide.
        QTest::addRow("long word") << QStringLiteral("Supercalifragilistic").repeated(4) << "" << ""
                                   << QSize(120, 40) << 1 << plain;
        QTest::addRow("line ends") << "first\nsecond\r\nthird" << "" << "" << QSize(160, 60) << 1 << plain;
        QTest::addRow("tall cell") << "Two words" << "" << "" << QSize(100, 90) << 1 << plain;
        QTest::addRow("bold") << "Treskilling Yellow" << "" << "" << one << 1 << bold;
        QTest::addRow("larger text") << "Inverted Jenny" << "" << "jenny" << QSize(220, 40) << 1 << larger;
        QTest::addRow("italic") << "Blue Mauritius" << "" << "" << one << 1 << italic;
        QTest::addRow("right to left") << QString::fromUtf8("שלום עולם مرحبا") << "" << "" << one << 1 << plain;
        // Search marks.
        QTest::addRow("marked") << "pear and apple and pear" << "" << "pear" << QSize(200, 30) << 1 << plain;
        QTest::addRow("marked, case") << "Pear PEAR pear" << "" << "pear" << QSize(200, 30) << 1 << plain;
        QTest::addRow("marked, wrapped") << longText << "" << "fox" << QSize(160, 60) << 1 << plain;
        QTest::addRow("marked, right") << "12 pears" << "" << "pear" << one << 2 << plain;
        QTest::addRow("accents") << QString::fromUtf8("Café au lait, Ærø, Ñandú") << "" << "caf" << one << 1 << plain;
        // The folded copy has as many characters as the text, so a place found in one holds in the
        // other: "creme" is found at 5 with length 5, which covers "crème" in the text.
        QTest::addRow("marked in the folded copy") << QString::fromUtf8("Café crème brûlée") << "Cafe creme brulee"
                                                   << "creme" << QSize(200, 30) << 1 << plain;
    }
    void plainLooksAsLabel() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QFETCH(QString, mark);
        QFETCH(QSize, size);
        QFETCH(int, alignment);
        QFETCH(QFont, font);
        CGridDelegate::CellText cell;
        cell.text = text;
        // Without a folded copy the marks are matched in the text itself.
        cell.search = folded.isEmpty() ? text : folded;
        cell.mark = mark;
        cell.alignment = alignment;
        cell.font = font;
        // Makes sure the delegate would really choose the painter for this cell; otherwise the
        // comparison would say nothing about what the grid shows.
        QVERIFY(CGridDelegate::drawsPlain(cell));
        const QImage label = drawn(cell, size, false);
        const QImage plain = drawn(cell, size, true);
        const int ink = inked(label);
        // The level of 24 is stricter than the 64 used for ink. The allowance grows with the
        // label's ink: 1000 inked pixels let 10 differ, while below 500 the floor of 4 applies,
        // also for the empty cell.
        const int off = differing(label, plain, 24);
        if (!text.isEmpty()) {
            QVERIFY(ink > 0);
        }
        // At most a few pixels of a mark's edge may be shaded otherwise.
        QVERIFY2(off <= qMax(4, ink / 100), qPrintable(QStringLiteral("%1 of %2 inked pixels differ").arg(off).arg(ink)));
    }

    void markupKeepsTheLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("code") << "[b]bold[/b] text";
        QTest::addRow("ampersand") << "Smith & Sons";
        QTest::addRow("angle") << "a < b";
        QTest::addRow("quote") << "the \"Inverted Jenny\"";
        // The text alone would be drawn plain, as in the italic row above, so only the font can
        // make the difference here.
        QTest::addRow("underlined") << "Blue Mauritius";
    }
    void markupKeepsTheLabel() {
        QFETCH(QString, text);
        CGridDelegate::CellText cell;
        cell.text = text;
        cell.search = text;
        // The row's name switches the underline on, so renaming that row would break its case.
        // QByteArray compares the characters, where two char pointers would compare addresses.
        cell.font.setUnderline(QByteArray(QTest::currentDataTag()) == "underlined");
        QVERIFY(!CGridDelegate::drawsPlain(cell));
    }

    void marksAsTheLabelMarks() {
        using R = QVector<QPair<int, int>>;
        // Each pair is a start and a length, not an end: the second match starts at 9 and is 4
        // long. Case is ignored.
        QCOMPARE(PlainCellLayout::markRanges("pear and Pear", "pear"), R({{0, 4}, {9, 4}}));
        // Matches do not overlap: after the one at 0 the search goes on at 2, so the possible
        // match at 1 is not reported.
        QCOMPARE(PlainCellLayout::markRanges("aaaa", "aa"), R({{0, 2}, {2, 2}}));
        // An empty mark matches nowhere instead of at every position.
        QCOMPARE(PlainCellLayout::markRanges("abc", ""), R());
        QCOMPARE(PlainCellLayout::markRanges("ab", "abc"), R());
    }
};

HX_TEST(TestPlainCells)
#include "tst_plaincells.moc"
