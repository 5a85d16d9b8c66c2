// Item drawing: outlines by mode, pictures and their placing, search marks
// in data fields, escaping of record text, the CSS of a font, and a coins
// card printed into a PDF that poppler reads back.
#include "reports/CDrawMode.h"
#include "reports/CStyle.h"
#include "tests/common/OpenWatch.h"
#include "tests/common/PersonNumbers.h"
#include "tests/reports/ReportFixture.h"

#include <QDate>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScreen>

using reportfixture::place;

namespace {

// Paints report items and pages into small images or PDF files, then checks single pixels, whole
// pictures or the text read back from the PDF. A test builds an item or page by hand, sets up a
// CDrawMode, draws, ends the painter and only then looks at the result. The white canvas is the
// reference: an item that draws nothing leaves an image equal to a fresh one. Tests with a
// database fill its fields and records before the page is prefilled or drawn, since the drawn text
// comes from there.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

QImage filled(int w, int h, const QColor& color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Boundaries are switched on here although output is drawn: output mode has to suppress the design
// outlines by itself, and the tests that compare with an empty canvas rely on that. The database
// pointer is only passed along, so the caller's CDataFile has to outlive the drawing.
CDrawMode outputMode(CDataFile* db = nullptr) {
    CDrawMode mode;
    mode.clipText = true;
    mode.outputMode = true;
    mode.showBoundaries = true;
    mode.dataFile = db;
    return mode;
}

// Whether any pixel of the image has the colour.
bool holds(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact, alpha included, so a pixel blended by antialiasing or smooth
            // scaling does not count as the colour.
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

QString pdfText(const QString& pdf) {
    QProcess process;
    // The last "-" sends the text to standard output, and -layout keeps words that share a line in
    // the PDF on one line, so a whole phrase can be searched for. If the tool cannot start or
    // needs more than 30 seconds the result is empty, and the callers' contains() checks then
    // fail.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000)) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Where a test may leave its pictures to be looked at.
void keepPicture(const QImage& image, const QString& name) {
    // Without the variable nothing is written. The folder has to exist already, because
    // QImage::save does not create it, and a failed save does not fail the test.
    const QString folder = qEnvironmentVariable("HX_REPORT_PICTURES");
    if (!folder.isEmpty()) {
        image.save(folder + QLatin1Char('/') + name);
    }
}

} // namespace

class TestItemDrawing : public QObject {
    Q_OBJECT
private slots:
    void fontAsStylesheet_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("expected");
        QFont plain(QStringLiteral("Arial"));
        plain.setPointSize(16);
        // A size set in points is written twice, first as a whole number and then exact. In CSS
        // the later of two equal properties wins, so a reader that accepts fractions ends up with
        // the exact size.
        QTest::addRow("points give two sizes") << plain << "font-family: Arial;font-size: 16pt; font-size: 16pt; ";
        QFont half(QStringLiteral("Arial"));
        // 10.5 shows the difference between the two: the whole size becomes 11, the exact one
        // stays 10.5.
        half.setPointSizeF(10.5);
        QTest::addRow("fractional points, the whole size rounded")
            << half << "font-family: Arial;font-size: 11pt; font-size: 10.5pt; ";
        QFont pixels(QStringLiteral("Arial"));
        // QFont keeps either a pixel or a point size; after setPixelSize the point size is -1, so
        // just the px form may appear.
        pixels.setPixelSize(20);
        QTest::addRow("pixels") << pixels << "font-family: Arial;font-size: 20px; ";
        QFont styled(QStringLiteral("Times"));
        styled.setPointSize(12);
        styled.setItalic(true);
        styled.setUnderline(true);
        // Underline and overline are both set, but the expected text names underline alone: it
        // takes precedence. The overline row further down shows that overline is written when it
        // stands by itself.
        styled.setOverline(true);
        styled.setWeight(QFont::Bold);
        styled.setCapitalization(QFont::AllUppercase);
        QTest::addRow("styled") << styled
                                << "font-family: Times;font-style: italic;text-decoration: underline;"
                                   "font-size: 12pt; font-size: 12pt; font-weight: bold;text-transform: uppercase;";
        QFont over(QStringLiteral("Arial"));
        over.setPointSize(8);
        over.setOverline(true);
        over.setCapitalization(QFont::SmallCaps);
        QTest::addRow("overline, small caps add nothing")
            << over << "font-family: Arial;text-decoration: overline;font-size: 8pt; font-size: 8pt; ";
    }
    void fontAsStylesheet() {
        QFETCH(QFont, font);
        QFETCH(QString, expected);
        QCOMPARE(fontToStylesheet(font), expected);
    }

    void pixelsToPoints() {
        // The conversion uses the screen's physical density, so the expected value is computed
        // from it: at 120 dots per inch 96 pixels are 96 * 72 / 120 = 57.6 points. The fixed value
        // 72 is checked only where the screen reports 96.
        const double dpi = QGuiApplication::primaryScreen()->physicalDotsPerInch();
        QCOMPARE(pxToPt(96), 96 * 72 / dpi);
        if (qFuzzyCompare(dpi, 96.0)) {
            QCOMPARE(pxToPt(96), 72.0);
        }
    }

    // Design outlines appear only in the editor with boundaries shown; a
    // frame line set by the user is drawn in every mode.
    void outlineFollowsModeAndFrameStyle_data() {
        QTest::addColumn<bool>("output");
        QTest::addColumn<bool>("boundaries");
        QTest::addColumn<int>("frameStyle");
        QTest::addColumn<QColor>("expected");
        // White is the untouched canvas, so this value means that no line reached the probed
        // pixel.
        const QColor none(Qt::white);
        const QColor grey(180, 180, 180);
        const QColor user(Qt::blue);
        QTest::addRow("editor, boundaries") << false << true << 0 << grey;
        QTest::addRow("editor, no boundaries") << false << false << 0 << none;
        QTest::addRow("output") << true << true << 0 << none;
        QTest::addRow("editor, frame line") << false << true << 1 << user;
        QTest::addRow("editor without boundaries, frame line") << false << false << 1 << user;
        QTest::addRow("output, frame line") << true << true << 1 << user;
    }
    void outlineFollowsModeAndFrameStyle() {
        QFETCH(bool, output);
        QFETCH(bool, boundaries);
        QFETCH(int, frameStyle);
        QFETCH(QColor, expected);
        CREPage page(nullptr, nullptr);
        CREPageItem* field = place(&page, CREPageItem::ItDataField, "x", QRectF(10, 10, 60, 40));
        field->frameStyle = frameStyle;
        field->frameColor = Qt::blue;
        CStyle style;
        CDrawMode mode;
        mode.outputMode = output;
        mode.showBoundaries = boundaries;
        // Clipping follows the output flag, so the editor rows draw unclipped and the output rows
        // clipped, as in outputMode().
        mode.clipText = output;
        QImage image = canvas(100, 100);
        QPainter p(&image);
        // With antialiasing a thin line could be blended with the white around it, and the exact
        // colour comparison below would fail.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The draw starts at the field's parent, so the field is painted as a child at its own
        // place on the page and not at the origin.
        field->parent->draw(&p, &mode, &style, nullptr, false, false);
        p.end();
        // The field covers x 10 to 70 and y 10 to 50, so (40, 10) is the middle of its top edge,
        // away from the corners.
        QCOMPARE(image.pixelColor(40, 10), expected);
    }

    void frameWithoutContentDrawsNothing() {
        CREPageItem frame(nullptr);
        frame.type = CREPageItem::ItFrame;
        QPainterPath outline;
        outline.addRect(0, 0, 50, 50);
        frame.setShape(outline);
        CDrawMode mode;
        // The mode is the one in which a data field gets its grey outline, and the frame has a
        // shape to trace; having no content is what must keep the grey away. The null style also
        // shows that such a frame is drawn without one.
        mode.showBoundaries = true;
        QImage image = canvas(60, 60);
        QPainter p(&image);
        frame.draw(&p, &mode, nullptr, nullptr, false, false);
        p.end();
        QVERIFY(!holds(image, QColor(180, 180, 180)));
    }

    void iconStripCentresEachImage() {
        QList<QImage> images{filled(30, 40, Qt::red), filled(20, 60, Qt::blue)};
        CREPageItem icon(nullptr);
        icon.type = CREPageItem::ItIcon;
        icon.boundSize = QSizeF(100, 100);
        // No iconChoice is set here, which gives the strip of all images side by side; fitMode 0
        // keeps their natural sizes.
        icon.fitMode = 0;
        icon.recordIndex = 0;
        icon.iconImages = &images;
        CDrawMode mode = outputMode();
        QImage image = canvas(100, 100);
        QPainter p(&image);
        icon.draw(&p, &mode, nullptr, nullptr, false, false);
        p.end();
        // 30 + 20 + 2 images + 2 border pixels wide, 62 high; the first image
        // starts 11 down (centred on 60, plus the border).
        QCOMPARE(image.pixelColor(1, 11), QColor(Qt::red));
        // Red is 40 high in a strip whose tallest image is 60: (60 - 40) / 2 + 1 = 11, so it
        // covers rows 11 to 50. Rows 10 and 51 are the first white ones on either side.
        QCOMPARE(image.pixelColor(1, 10), QColor(Qt::white));
        QCOMPARE(image.pixelColor(1, 50), QColor(Qt::red));
        QCOMPARE(image.pixelColor(1, 51), QColor(Qt::white));
        // Blue starts after the border, the 30 red columns and one pixel of gap: 1 + 30 + 1 = 32.
        // As the tallest image it runs from row 1 to row 60.
        QCOMPARE(image.pixelColor(32, 1), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(32, 60), QColor(Qt::blue));
        // The strip is 54 wide, columns 0 to 53, and blue ends at 32 + 20 - 1 = 51, so column 53
        // is the white border on the right.
        QCOMPARE(image.pixelColor(53, 30), QColor(Qt::white));
    }

    void iconChoicePicksAnImage_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("record");
        QTest::addColumn<QColor>("expected");
        // Choices count from 1: choice 1 is images[0], and with two images choice 3 is brought
        // back to the last one. The record index matters as well: at -1 nothing is drawn, even for
        // a valid choice.
        QTest::addRow("first") << 1 << 0 << QColor(Qt::red);
        QTest::addRow("beyond the end takes the last") << 3 << 0 << QColor(Qt::blue);
        QTest::addRow("negative gives none") << -1 << 0 << QColor(Qt::white);
        QTest::addRow("no record gives none") << 1 << -1 << QColor(Qt::white);
    }
    void iconChoicePicksAnImage() {
        QFETCH(int, choice);
        QFETCH(int, record);
        QFETCH(QColor, expected);
        QList<QImage> images{filled(10, 10, Qt::red), filled(10, 10, Qt::blue)};
        CREPageItem icon(nullptr);
        icon.type = CREPageItem::ItIcon;
        icon.boundSize = QSizeF(40, 40);
        icon.iconChoice = choice;
        icon.recordIndex = record;
        icon.iconImages = &images;
        CDrawMode mode = outputMode();
        QImage image = canvas(40, 40);
        QPainter p(&image);
        icon.draw(&p, &mode, nullptr, nullptr, false, false);
        p.end();
        // The pictures are 10 x 10 and the box is 40 x 40, so the centre takes the colour only if
        // the picture is enlarged to fit.
        QCOMPARE(image.pixelColor(20, 20), expected);
    }

    // Fitted pictures sit at the top, placed by the alignment.
    void fittedPicturesFollowTheAlignment_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("left");
        QTest::addRow("left") << int(Qt::AlignLeft) << 0;
        QTest::addRow("right") << int(Qt::AlignRight) << 100;
        QTest::addRow("centre") << int(Qt::AlignHCenter) << 50;
        // Qt::AlignCenter is AlignHCenter and AlignVCenter combined, so it equals none of the
        // three values above. The -1 is no position; it tells the test to expect an empty canvas.
        QTest::addRow("other values draw nothing") << int(Qt::AlignCenter) << -1;
    }
    void fittedPicturesFollowTheAlignment() {
        QFETCH(int, alignment);
        QFETCH(int, left);
        QList<QImage> images{filled(10, 10, Qt::red)};
        CREPageItem icon(nullptr);
        icon.type = CREPageItem::ItIcon;
        // The box is twice as wide as high, so the square picture is limited by the height and
        // leaves 200 - 100 = 100 spare columns: 0 of them go to the left of it for left, 100 for
        // right, 50 for centre.
        icon.boundSize = QSizeF(200, 100);
        icon.alignment = alignment;
        icon.iconChoice = 1;
        icon.recordIndex = 0;
        icon.iconImages = &images;
        CDrawMode mode = outputMode();
        QImage image = canvas(200, 100);
        QPainter p(&image);
        icon.draw(&p, &mode, nullptr, nullptr, false, false);
        p.end();
        // The 10 x 10 picture becomes 100 x 100.
        if (left < 0) {
            QVERIFY(!holds(image, Qt::red));
            return;
        }
        // The probes stay a pixel inside the two corners and, below, two pixels outside the left
        // edge, so that smoothing at the border of the enlarged picture does not disturb them.
        QCOMPARE(image.pixelColor(left + 1, 1), QColor(Qt::red));
        QCOMPARE(image.pixelColor(left + 98, 98), QColor(Qt::red));
        if (left > 0) {
            QCOMPARE(image.pixelColor(left - 2, 50), QColor(Qt::white));
        }
    }

    void listImageInTheEditorShowsThePlaceholder() {
        CStyle style;
        style.placeholderImage = filled(20, 10, Qt::green);
        CREPageItem item(nullptr);
        item.type = CREPageItem::ItListImage;
        item.boundSize = QSizeF(200, 200);
        item.index = 1;
        CDrawMode editor;
        // The same placeholder is drawn both ways. (150, 80) lies inside 200 x 100 but outside 20
        // x 10 and so tells the two apart; (15, 8) is covered in both.
        for (const int fit : {1, 0}) {
            item.fitMode = fit;
            QImage image = canvas(200, 200);
            QPainter p(&image);
            item.draw(&p, &editor, &style, nullptr, false, false);
            p.end();
            // Fitted: 200 x 100 at the top; natural size: 20 x 10.
            QCOMPARE(image.pixelColor(150, 80), fit == 1 ? QColor(Qt::green) : QColor(Qt::white));
            QCOMPARE(image.pixelColor(15, 8), QColor(Qt::green));
            // The position number "2" is drawn in grey at the top left.
            QVERIFY(holds(image.copy(0, 0, 80, 80), QColor(50, 50, 50)));
        }
    }

    void listImageWithItsFileMissingShowsNoImage() {
        // A database opened without its picture folder: the record names
        // picture 7, whose file is not there.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CStorageSettings settings;
        settings.setDocFolder(dir.path() + QStringLiteral("/gone/"));
        // The storage is declared before the database that receives its address: locals are
        // destroyed in reverse order, so the database goes first and never outlives it.
        CStorage storage(nullptr, settings);
        CDataFile db(&storage, nullptr, false);
        db.noImage = filled(20, 10, Qt::green);
        CREPageItem item(nullptr);
        item.type = CREPageItem::ItListImage;
        item.boundSize = QSizeF(200, 200);
        item.fitMode = 1;
        CDrawMode mode = outputMode(&db);
        // 7 is a picture that is named but missing, which shows the green image; -1 names no
        // picture, so no green may appear. The two cases must not be mixed up.
        for (const int id : {7, -1}) {
            item.imageId = id;
            QImage image = canvas(200, 200);
            QPainter p(&image);
            item.draw(&p, &mode, nullptr, nullptr, false, false);
            p.end();
            QCOMPARE(holds(image, Qt::green), id == 7);
        }
        // Looking for a picture is a read: it must not create the missing folder as a side effect.
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/gone")));
    }

    void blockThumbnailOnlyInTheEditor() {
        QImage thumbnail = filled(10, 10, Qt::black);
        CREPageItem item(nullptr);
        item.type = CREPageItem::ItBlock;
        item.boundSize = QSizeF(100, 100);
        // The item keeps a plain pointer, so the thumbnail has to stay alive until the second draw
        // below is done.
        item.blockThumbnail = &thumbnail;
        item.index = 0;
        CDrawMode editor;
        QImage image = canvas(100, 100);
        QPainter p(&image);
        item.draw(&p, &editor, nullptr, nullptr, false, false);
        p.end();
        // Black at 80 % over white.
        QVERIFY(qAbs(image.pixelColor(60, 60).red() - 51) <= 1);
        // The same item, thumbnail still attached, now in output mode. It has no block to show, so
        // the preview must vanish and leave the canvas untouched.
        CDrawMode output = outputMode();
        QImage printed = canvas(100, 100);
        QPainter q(&printed);
        item.draw(&q, &output, nullptr, nullptr, false, false);
        q.end();
        QCOMPARE(printed, canvas(100, 100));
    }

    void emptyBarcodeDrawsNothing() {
        CREPageItem item(nullptr);
        item.type = CREPageItem::ItBarcode;
        item.boundSize = QSizeF(100, 50);
        // In the editor an outline could appear; output mode leaves the bars as the only thing
        // that could mark the canvas, so comparing the whole image is enough.
        CDrawMode output = outputMode();
        QImage image = canvas(100, 50);
        QPainter p(&image);
        item.draw(&p, &output, nullptr, nullptr, false, false);
        p.end();
        QCOMPARE(image, canvas(100, 50));
    }

    // A label squashed flat (a damaged file's shear) draws nothing and does
    // not crash the glyph rasteriser; turned and unevenly scaled ones draw.
    void squashedItemsAreNotDrawn_data() {
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<bool>("drawn");
        QTest::addRow("plain") << QTransform() << true;
        QTest::addRow("turned a third") << QTransform().rotate(30) << true;
        QTest::addRow("scaled 3 by 0.5, turned") << QTransform().scale(3, 0.5).rotate(45) << true;
        // The determinant is 0.85 * 0.85 = 0.7225, so this matrix can be inverted and a test for
        // zero would let it pass. It is flat all the same: one step across becomes (0.85, 111411)
        // and one step down (0, 0.85), two nearly parallel directions.
        QTest::addRow("sheared flat") << QTransform(0.85, 111411, 0, 0, 0.85, 0, 0.5, 0, 1) << false;
        // Here the determinant is 1 * 0 = 0, the plain case of a matrix that cannot be inverted.
        QTest::addRow("squashed to a line") << QTransform().scale(1, 0) << false;
        // Uneven scaling alone is no reason to skip an item: 20 to 1 must still draw while the
        // last row, 2,000 to 1, must not, so the limit has to lie between them.
        QTest::addRow("stretched 20 to 1") << QTransform().scale(20, 1) << true;
        // Stretched 2,000 times more down than across, its middle rows in
        // view: drawn, its strokes would cross the whole canvas. A file the
        // report fuzzer found drew a data field stretched 65,536 to 1.
        QTest::addRow("stretched 2000 to 1") << QTransform(1, 0, 0, 2000, 0, -20000) << false;
    }
    void squashedItemsAreNotDrawn() {
        QFETCH(QTransform, transform);
        QFETCH(bool, drawn);
        CREPageItem item(nullptr);
        item.type = CREPageItem::ItLabel;
        item.boundSize = QSizeF(150, 30);
        item.setText(QStringLiteral("WWWW Hello"));
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(16);
        item.font = font;
        item.transform = transform;
        CDrawMode output = outputMode();
        QImage image = canvas(200, 100);
        QPainter p(&image);
        // Turning by 30 degrees takes the box's lower left corner (0, 30) to x = -15; the shift by
        // 20 makes room for it on the canvas.
        p.translate(20, 30);
        item.draw(&p, &output, nullptr, nullptr, false, false);
        p.end();
        // Which pixels the letters cover depends on the installed fonts, so the test asks only
        // whether anything changed.
        QCOMPARE(image != canvas(200, 100), drawn);
    }

    // Search marks: always without a condition, by the condition's fields
    // with one, never outside selection mode.
    void searchMarks_data() {
        QTest::addColumn<bool>("selMode");
        QTest::addColumn<int>("condition"); // 0 none, 1 by field ids, 2 by field index, 3 neither
        QTest::addColumn<bool>("marked");
        QTest::addRow("selection off") << false << 0 << false;
        QTest::addRow("no condition") << true << 0 << true;
        QTest::addRow("field id listed") << true << 1 << true;
        QTest::addRow("field index") << true << 2 << true;
        QTest::addRow("other field, index outside") << true << 3 << false;
    }
    void searchMarks() {
        QFETCH(bool, selMode);
        QFETCH(int, condition);
        QFETCH(bool, marked);
        CDataFile db(nullptr, nullptr, false);
        // The order sets the indexes used below: title is 0 and notes is 1.
        for (const char* id : {"title", "notes"}) {
            CDataFile::sdtype field;
            field.type = CDataFile::etString;
            field.fieldId = QString::fromLatin1(id);
            db.doc.docHeader.append(field);
        }
        CDataFile::sFormulaElement search;
        search.value = QStringLiteral("coin");
        db.localData.searchFilter.elements.append(search);
        db.localData.filterId = 1;
        CDataFile::sFormulaElement card;
        // Each match has to work alone. For condition 2 the index 1 points at notes while the ids
        // list only title; for condition 1 the ids list notes while the index 9 lies beyond the
        // two fields. Condition 3 combines the title id with index 9, so neither matches, and the
        // bad index must do no harm.
        card.fieldIndex = condition == 2 ? 1 : 9;
        card.fieldIds = condition == 1 ? QStringList{"notes"} : QStringList{"title"};
        CREPage page(nullptr, &db);
        page.setPageSize(QSizeF(400, 100));
        place(&page, CREPageItem::ItDataField, "notes", QRectF(0, 0, 400, 100), "a coin here");
        page.selMode = selMode;
        // The page gets the address of a local, so `card` has to live until the draw is over. A
        // null filter is the row without a condition.
        page.filter = condition == 0 ? nullptr : &card;
        CDrawMode mode = outputMode(&db);
        QImage image = canvas(400, 100);
        QPainter p(&image);
        page.draw(&p, QRectF(0, 0, 400, 100), &mode, nullptr, true, false);
        p.end();
        // This is the background colour of a mark. One pixel of exactly this colour counts as
        // marked.
        QCOMPARE(holds(image, QColor(0xF6, 0xCA, 0x29)), marked);
    }

    // A card shows only the start of a long value: the picture is the same
    // whatever follows what its box shows.
    void longValueDrawsOnlyWhatItsBoxShows_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("length");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("marked");
        const QString lorem = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
        // a letter under ten combining marks: far more characters than glyphs
        QString stacked = QStringLiteral("a");
        stacked += QString(10, QChar(0x0301));
        stacked += QLatin1Char(' ');
        const QSizeF wide(580, 380);
        const QSizeF narrow(120, 300);
        QTest::addRow("prose, 2,000 characters") << lorem << 2000 << wide << 1 << false;
        QTest::addRow("prose, 4,000 characters") << lorem << 4000 << wide << 1 << false;
        // The bare numbers are Qt's alignment flags: 1 is left, 2 is right and 4 is centred
        // horizontally. Each places the glyphs of a line by that line's width, so a last visible
        // line broken differently would shift them.
        QTest::addRow("prose, right aligned") << lorem << 4000 << wide << 2 << false;
        QTest::addRow("prose, centred, narrow box") << lorem << 4000 << narrow << 4 << false;
        QTest::addRow("prose, justified") << lorem << 4000 << wide << int(Qt::AlignJustify) << false;
        QTest::addRow("prose, search marks") << lorem << 4000 << wide << 1 << true;
        QTest::addRow("wide letters") << QStringLiteral("WWWW MMM ") << 4000 << wide << 1 << false;
        // With no space to break at, the value is one 4,000-letter word, so a cut that looks for
        // the end of a word finds none.
        QTest::addRow("one word without a space") << QStringLiteral("abcdefghij") << 4000 << wide << 1 << false;
        // Each line holds two letters, so 4,000 characters make about 1,333 lines and the box is
        // full long before its width is used.
        QTest::addRow("short lines") << QStringLiteral("ab\n") << 4000 << wide << 1 << false;
        QTest::addRow("ideographs") << QString::fromUtf8("\u6536\u96c6\u54c1\u76ee\u9332 ") << 4000 << wide << 1
                                    << false;
        // A group is 12 characters, the letter, ten marks and a space, so 4,000 characters show
        // only about 333 letters. A length that fills the box with prose covers much less of it
        // here.
        QTest::addRow("combining marks") << stacked << 4000 << wide << 1 << false;
        // The codes take up characters but are not printed, and a cut can fall between an opening
        // code and its closing one. The words shown before it must still look as they do in the
        // full value.
        QTest::addRow("bold codes") << QStringLiteral("plain [b]bold words here[/b] and ") << 4000 << wide << 1
                                    << false;
        QTest::addRow("nested codes") << QStringLiteral("[b]one [i]two three[/i] four five six seven[/b] ") << 4000
                                      << wide << 1 << false;
    }
    void longValueDrawsOnlyWhatItsBoxShows() {
        QFETCH(QString, words);
        QFETCH(int, length);
        QFETCH(QSizeF, box);
        QFETCH(int, alignment);
        QFETCH(bool, marked);
        // The + 1 makes up for the integer division: the 57-character prose repeated 4000 / 57 =
        // 70 times gives 3,990 characters, too few; 71 times gives 4,047, which left() trims to
        // exactly 4,000.
        const QString value = words.repeated(length / words.size() + 1).left(length);
        // 35 characters repeated 600 times add 21,000, so the second value is several times longer
        // than the first. Its words occur in none of the rows.
        const QString tail = QStringLiteral(" Zebra quartz, vexing fjord nymph! ").repeated(600);
        // Each call builds its own database and page, so nothing laid out for the first text can
        // be reused for the second and hide a difference.
        auto draw = [&](const QString& text) {
            CDataFile db(nullptr, nullptr, false);
            CDataFile::sdtype field;
            field.type = CDataFile::etText;
            field.fieldId = QStringLiteral("notes");
            db.doc.docHeader.append(field);
            CDataFile::sFormulaElement search;
            search.value = QStringLiteral("dolor");
            db.localData.searchFilter.elements.append(search);
            // The search for "dolor" is set up in every row; only filterId tells the marked row
            // from the others.
            db.localData.filterId = marked ? 1 : 0;
            CREPage page(nullptr, &db);
            page.setPageSize(QSizeF(600, 400));
            place(&page, CREPageItem::ItDataField, "notes", QRectF(QPointF(10, 10), box), text)->alignment = alignment;
            page.selMode = true;
            CDrawMode mode = outputMode(&db);
            QImage image = canvas(600, 400);
            QPainter p(&image);
            page.draw(&p, QRectF(0, 0, 600, 400), &mode, nullptr, true, false);
            return image;
        };
        const QImage image = draw(value);
        keepPicture(image, QStringLiteral("long-value-%1.png").arg(QTest::currentDataTag()));
        // The comparison covers every pixel, so a changed line break, a shifted word or a
        // different mark in the visible part fails it.
        QCOMPARE(image, draw(value + tail));
    }

    // Record text is printed as text: markup in a value never becomes HTML.
    void printedValuesAreEscaped() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("escaped.pdf"));
        CREPage page(nullptr, nullptr);
        page.setPageSize(QSizeF(800, 200));
        place(&page, CREPageItem::ItDataField, "notes", QRectF(0, 0, 800, 200),
              QStringLiteral("<img src=\"x.png\"> <b>bold</b> & co"));
        {
            // The PDF is complete only when the painter and then the writer are destroyed at the
            // end of this block, so pdfText() must be called after it.
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            QPainter p(&writer);
            CDrawMode print = outputMode();
            // This is the drawing as for print; cards are drawn with clipping on.
            print.clipText = false;
            page.draw(&p, QRectF(0, 0, writer.width(), writer.height()), &print, nullptr, true, false);
        }
        const QString text = pdfText(pdf);
        // The tags must come back letter for letter. Had the rich-text engine read them as markup,
        // <b> and <img> would be missing from the text.
        QVERIFY2(text.contains(QStringLiteral("<img src=\"x.png\"> <b>bold</b> & co")), qPrintable(text));
    }

    // A record value that names files for the rich-text engine to fetch
    // is drawn without any of them being opened, on a card and in print.
    void recordValueFetchesNothing_data() {
        QTest::addColumn<bool>("clip");
        QTest::addColumn<bool>("pipe");
        QTest::addRow("card, file") << true << false;
        QTest::addRow("card, pipe") << true << true;
        QTest::addRow("print, file") << false << false;
        QTest::addRow("print, pipe") << false << true;
    }
    void recordValueFetchesNothing() {
        QFETCH(bool, clip);
        QFETCH(bool, pipe);
        // The traps are set before the page exists, so that an open during the setup of the page
        // would be noticed as well.
        hxtest::ResourceTraps traps;
        QVERIFY(traps.isValid());
        const QString target = traps.target(pipe);
        CREPage page(nullptr, nullptr);
        page.setPageSize(QSizeF(400, 100));
        // One arg() call fills both places of %1, so the style sheet link and the image name the
        // same trapped target, once without quotes and once with them.
        place(&page, CREPageItem::ItDataField, "notes", QRectF(0, 0, 400, 100),
              QStringLiteral("<link rel=stylesheet href=%1><img src=\"%1\">[b]bold[/b]").arg(target));
        CDrawMode mode = outputMode();
        mode.clipText = clip;
        QImage image = canvas(400, 100);
        QPainter p(&image);
        page.draw(&p, QRectF(0, 0, 400, 100), &mode, nullptr, true, false);
        p.end();
        QVERIFY(!traps.pipeReleased());
        // A single open is a failure, even if nothing of the file shows up in the picture.
        QCOMPARE(traps.opens(), 0);
    }

    // A price on a card prints in full into the PDF, in the currency form
    // of the collection.
    void priceFieldPrintsInFull_data() { hxtest::addPersonNumberRows(); }
    void priceFieldPrintsInFull() {
        QFETCH(double, value);
        QFETCH(QString, shown);
        reportfixture::Coins coins;
        QVERIFY(coins.open());
        CDataFile* db = coins.db.get();
        const int price = db->indexByFieldID(QStringLiteral("price"));
        QVERIFY(price >= 0);
        db->doc.docHeader[price].flags |= 1;
        db->doc.curSettings.curPosition = 2;
        // The space belongs to the symbol itself, which is why the expected text is the shown
        // number followed directly by " EUR".
        db->doc.curSettings.curSymbol = QStringLiteral(" EUR");
        db->doc.records.first()->setDoubleValue(price, value, QStringLiteral("price"));
        CReportPE doc(db, coins.settings.get());
        CREPage* card = doc.currentPage;
        card->setPageSize(QSizeF(600, 200));
        CREPageItem* field = place(card, CREPageItem::ItDataField, "price", QRectF(10, 10, 580, 60));
        // The record has to be chosen before prefillData(), which takes the field's text from that
        // record. The check that follows separates a wrong text from a wrong drawing.
        card->recordIndex = 0;
        card->prefillData();
        QCOMPARE(field->text, shown + QStringLiteral(" EUR"));

        CDrawMode mode = outputMode(db);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("price.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            // 150 x 50 mm has the same 3 to 1 shape as the 600 x 200 page, and without margins the
            // writer's width and height cover the whole sheet.
            writer.setPageSize(QPageSize(QSizeF(150, 50), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter p(&writer);
            card->draw(&p, QRectF(0, 0, writer.width(), writer.height()), &mode, doc.style.get(), true, false);
        }
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(shown + QStringLiteral(" EUR")), qPrintable(text));
        // Large prices must not turn into the exponent form, such as 1e+06.
        QVERIFY2(!text.contains(QLatin1String("e+")), qPrintable(text));
    }

    void coinsCardPrintsIntoAPdf() {
        reportfixture::Coins coins;
        QVERIFY(coins.open());
        CDataFile* db = coins.db.get();
        CReportPE doc(db, coins.settings.get());
        CREPage* card = doc.currentPage;
        card->setPageSize(QSizeF(600, 400));
        // A block is a page of its own that the report keeps. It shows up on the card only through
        // an ItBlock item whose `block` points to it, as set up below.
        CREPage* block = doc.addBlock(QSizeF(250, 60), QStringLiteral("Material"));
        place(block, CREPageItem::ItDataField, "media", QRectF(0, 0, 250, 60));
        place(card, CREPageItem::ItDataField, "country", QRectF(10, 10, 300, 40));
        place(card, CREPageItem::ItDataField, "categ", QRectF(10, 60, 300, 40));
        place(card, CREPageItem::ItDataField, "date", QRectF(10, 110, 150, 40));
        // The names starting with # are filled in when drawing: the PDF must hold today's date and
        // the database name, Coins, in their place.
        place(card, CREPageItem::ItLabel, "#date", QRectF(10, 340, 250, 40));
        place(card, CREPageItem::ItLabel, "#dbname", QRectF(300, 340, 250, 40));
        place(card, CREPageItem::ItListImage, "images", QRectF(330, 10, 260, 180))->alignment = Qt::AlignHCenter;
        place(card, CREPageItem::ItIcon, "thumb", QRectF(330, 200, 120, 120));
        CREPageItem* blockItem = place(card, CREPageItem::ItBlock, QString(), QRectF(10, 170, 250, 60));
        blockItem->block = block;
        blockItem->index = 0;

        CDataFile::slinedata* record = db->doc.records.first();
        const int iconField = db->indexByFieldID(QStringLiteral("thumb"));
        QImage* icon = coins.storage->getImage(record->getIntValue(iconField, CDataFile::etIcon, "thumb"));
        QVERIFY(icon);
        // The copy holds the picture data itself, so the icon stays valid whatever the storage
        // does with its own image while the card is drawn.
        QImage iconCopy = *icon;
        card->setThumbImg({&iconCopy});
        // All of this has to be set before prefillData(). The block item has a record index of its
        // own and gets it separately from the card.
        card->recordIndex = 0;
        card->pageNumber = 1;
        blockItem->recordIndex = 0;
        card->prefillData();

        // The expected texts are read from the same record, so the test does not depend on what
        // the sample collection holds.
        const QString country = db->fieldToText(record, db->indexByFieldID("country"), true, false);
        const QString denomination = db->fieldToText(record, db->indexByFieldID("categ"), true, false);
        const QString material = db->fieldToText(record, db->indexByFieldID("media"), true, false);
        const QString today = QDate::currentDate().toString(db->doc.curSettings.dateFormat);
        // contains() is true for an empty string, so an empty value here would make the check on
        // the PDF pass without proving anything.
        QVERIFY(!country.isEmpty() && !denomination.isEmpty());

        CDrawMode mode = outputMode(db);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            writer.setPageSize(QPageSize(QSizeF(150, 100), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter p(&writer);
            card->draw(&p, QRectF(0, 0, writer.width(), writer.height()), &mode, doc.style.get(), true, false);
        }
        const QString text = pdfText(pdf);
        // Each text stands for a different path: country and denomination for plain data fields,
        // the date and Coins for the filled labels, the material for a field inside a block.
        for (const QString& expected : {country, denomination, today, QStringLiteral("Coins"), material}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
        }

        // The second drawing has the size of the page, one pixel per unit, so the rectangles given
        // to place() can be used directly as pixel positions.
        QImage picture = canvas(600, 400);
        QPainter p(&picture);
        card->draw(&p, QRectF(0, 0, 600, 400), &mode, doc.style.get(), true, false);
        p.end();
        keepPicture(picture, QStringLiteral("coins-card.png"));
        // The record's first picture fills the top right of the card.
        QVERIFY(picture.copy(330, 10, 260, 180) != canvas(260, 180));
        // The same for the icon's box. Output mode draws no outlines, so a difference from the
        // white canvas comes from the picture itself.
        QVERIFY(picture.copy(330, 200, 120, 120) != canvas(120, 120));
    }
};

HX_TEST(TestItemDrawing)
#include "tst_itemdraw.moc"
