// The report file: what the writer puts where, every older version read
// with its defaults, a Python reader reading our files, and damaged files
// refused with the open document left as it was.
#include "reports/CDrawMode.h"
#include "tests/reports/ReportFixture.h"

#include <QJsonArray>

#include <cmath>

using reportfixture::loadFromBytes;
using reportfixture::place;
using reportfixture::pythonDump;
using reportfixture::pythonFixture;
using reportfixture::saveToBytes;

namespace {

// A device whose writes fail once `limit` bytes are written.
class FailingDevice : public QIODevice {
public:
    // The limit counts bytes over the whole life of the device, not per write.
    explicit FailingDevice(qint64 limit) : m_limit(limit) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write that would cross the limit is refused whole and not counted. With a limit of 10 and
    // 8 bytes written, 3 more fail, while 2 more would still fit.
    qint64 writeData(const char*, qint64 length) override {
        if (m_written + length > m_limit) {
            return -1;
        }
        m_written += length;
        return length;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

// A short text that tells two documents apart.
QString describe(const CReportPE& doc) {
    // Page contents enter only as item counts, so a changed text or position inside an item does
    // not show. After makeDistinct a new report reads "Kept|1|1|3|0|Mine:1".
    QStringList parts{doc.name, QString::number(doc.gridOn), QString::number(doc.snapOn),
                      QString::number(doc.gridStepX), QString::number(doc.blocks.size())};
    for (const QVector<CREPage*>* group : doc.groups) {
        for (const CREPage* page : *group) {
            parts << page->name + QLatin1Char(':') + QString::number(page->items.size());
        }
    }
    return parts.join(QLatin1Char('|'));
}

// A document different from a new report, to see that a failed load keeps it.
void makeDistinct(CReportPE& doc) {
    // The name, the step, the page name and the item count all differ from a new report, so
    // describe() tells a kept document from one that was reset as well as from one that was
    // overwritten.
    doc.name = QStringLiteral("Kept");
    doc.gridStepX = 3;
    doc.currentPage->name = QStringLiteral("Mine");
    place(doc.currentPage, CREPageItem::ItLabel, QStringLiteral("#text"), QRectF(10, 10, 50, 20), "a");
}

// The group, page and frame must exist, since at() does no recovery for a bad index. The result is
// null for a frame without content, and it stays owned by the document.
CREPageItem* contentAt(const CReportPE& doc, int group, int page, int frame) {
    return doc.groups.at(group)->at(page)->items.at(frame)->content;
}

} // namespace

// The tests work on whole files in memory: saveToBytes gives what the writer makes, pythonFixture
// gives files built outside the C++ code, and loadFromBytes returns 0 for a file that was read or
// -1 for a refused one.
class TestReportFile : public QObject {
    Q_OBJECT
private slots:
    void headerStartsWithMagicAndVersion() {
        CReportPE doc(nullptr, nullptr);
        const QByteArray bytes = saveToBytes(doc);
        // QDataStream writes the length of the magic first, big-endian: 0x14 is 20, the 19 visible
        // characters plus the terminating zero. That puts the version at offset 4 + 20 = 24, where
        // 0x106 is 262.
        QCOMPARE(bytes.left(4), QByteArray::fromHex("00000014"));
        // The explicit length keeps the trailing zero, which a plain C string conversion would
        // drop.
        QCOMPARE(bytes.mid(4, 20), QByteArray("HoardexReportFile->\0", 20));
        QCOMPARE(bytes.mid(24, 4), QByteArray::fromHex("00000106"));
    }

    void newReportReadsBack() {
        CReportPE written(nullptr, nullptr);
        const QByteArray bytes = saveToBytes(written);
        CReportPE doc(nullptr, nullptr);
        // The target gets values opposite to the saved ones, so the checks below pass only if the
        // load really sets them. Left at their defaults, they would match even if the reader
        // skipped them.
        doc.gridOn = 0;
        doc.snapOn = 0;
        doc.drawMode->showBoundaries = false;
        doc.gridStepX = doc.gridStepY = 4;
        QCOMPARE(loadFromBytes(doc, bytes), 0);
        QCOMPARE(doc.name, QStringLiteral("New report"));
        QCOMPARE(doc.groups.size(), 1);
        QCOMPARE(doc.groups.first()->size(), 1);
        // The current page must point into the groups just loaded, not at the page the target had
        // before.
        QCOMPARE(doc.currentPage, doc.groups.first()->first());
        QCOMPARE(doc.currentPage->name, QStringLiteral("Untitled"));
        QCOMPARE(doc.gridOn, 1);
        QCOMPARE(doc.snapOn, 1);
        QVERIFY(doc.drawMode->showBoundaries);
        QCOMPARE(doc.gridStepX, 10.0);
        QCOMPARE(doc.gridStepY, 10.0);
        QCOMPARE(doc.zoom, 0.75);
    }

    // An independent reader catches mistakes that a C++ round trip hides, such as a field written
    // and read in the same wrong order.
    void pythonReadsWhatWeWrite() {
        CReportPE doc(nullptr, nullptr);
        doc.name = QStringLiteral("Round trip");
        CREPage* block = doc.addBlock(QSizeF(300, 100), QStringLiteral("B"));
        CREPageItem* label = place(doc.currentPage, CREPageItem::ItLabel, "#dbname", QRectF(20, 30, 100, 40), "db");
        label->alignment = 132;
        label->frameStyle = 1;
        label->frameColor = QColor(10, 20, 30);
        label->font.setItalic(true);
        // place() returns the content item and its parent is the surrounding frame. The lock
        // belongs to the frame while isVariable belongs to the content, and the dump is checked
        // for each in its own record.
        label->parent->contentLocked = true;
        label->isVariable = true;
        CREPageItem* blockItem = place(doc.currentPage, CREPageItem::ItBlock, QString(), QRectF(0, 100, 300, 100));
        blockItem->block = block;
        // Deliberately different from the block's real position, 0, so the index found in the dump
        // can only come from the block pointer.
        blockItem->index = 7;
        const QJsonObject dump = pythonDump(saveToBytes(doc));
        QVERIFY2(!dump.contains("error"), qPrintable(dump.value("error").toString()));
        QCOMPARE(dump.value("version").toInt(), 262);
        QCOMPARE(dump.value("name").toString(), QStringLiteral("Round trip"));
        QCOMPARE(dump.value("blocks").toArray().size(), 1);
        const QJsonArray frames =
            dump.value("groups").toArray().at(0).toArray().at(0).toObject().value("frames").toArray();
        QCOMPARE(frames.size(), 2);
        const QJsonObject frame = frames.at(0).toObject().value("frame").toObject();
        const QJsonObject content = frames.at(0).toObject().value("content").toObject();
        QCOMPARE(frame.value("type").toInt(), 1);
        QCOMPARE(frame.value("contentLocked").toBool(), true);
        // Element 6 of the nine matrix values is the horizontal translation, here the left edge of
        // the label's rectangle.
        QCOMPARE(frame.value("transform").toArray().at(6).toDouble(), 20.0);
        // A rectangular path has five elements: the starting point and four lines, the last one
        // back to the start.
        QCOMPARE(frame.value("shape").toArray().size(), 5);
        QCOMPARE(content.value("type").toInt(), 6);
        QCOMPARE(content.value("isVariable").toBool(), true);
        QCOMPARE(content.value("isFreeText").toBool(), false);
        QCOMPARE(content.value("fieldId").toString(), QStringLiteral("#dbname"));
        QCOMPARE(content.value("alignment").toInt(), 132);
        // The fourth number is the alpha, which QColor sets to 255 when only red, green and blue
        // are given.
        QCOMPARE(content.value("frameColor").toArray(), (QJsonArray{10, 20, 30, 255}));
        QCOMPARE(content.value("font").toObject().value("italic").toBool(), true);
        QCOMPARE(content.value("font").toObject().value("pointSize").toDouble(), 16.0);
        // The block item is written with its block's position.
        QCOMPARE(frames.at(1).toObject().value("content").toObject().value("index").toInt(), 0);
    }

    // A block item refers to its block by pointer in memory and by position in the file. Saving
    // must work out the position anew, and loading must turn it back into a pointer, thumbnail and
    // key of the document being read.
    void blockItemsFollowTheirBlock() {
        CReportPE doc(nullptr, nullptr);
        CREPage* first = doc.addBlock(QSizeF(300, 100), QStringLiteral("First"));
        CREPage* second = doc.addBlock(QSizeF(300, 100), QStringLiteral("Second"));
        QVERIFY(doc.blockKey(first) != doc.blockKey(second));
        // An ordinary page has no block key, which sets it apart from the blocks.
        QVERIFY(doc.blockKey(doc.currentPage).isEmpty());
        CREPageItem* item = place(doc.currentPage, CREPageItem::ItBlock, QString(), QRectF(0, 0, 300, 100));
        item->block = second;
        item->index = 1;
        // After the swap "Second" stands at position 0 while the item still holds index 1. Writing
        // the stale index would attach the loaded item to "First".
        doc.blocks.swapItemsAt(0, 1);
        CReportPE read(nullptr, nullptr);
        QCOMPARE(loadFromBytes(read, saveToBytes(doc)), 0);
        CREPageItem* loaded = contentAt(read, 0, 0, 0);
        QCOMPARE(loaded->index, 0);
        QCOMPARE(loaded->block, read.blocks.at(0));
        QCOMPARE(loaded->block->name, QStringLiteral("Second"));
        // Thumbnail and key must come from the reading document's own block, not from the document
        // that was saved.
        QCOMPARE(loaded->blockThumbnail, read.blocks.at(0)->thumbnail);
        QCOMPARE(loaded->fieldId, read.blockKey(read.blocks.at(0)));
    }

    void everyVersionReadsWithItsDefaults_data() {
        QTest::addColumn<int>("version");
        // Versions 256 to 262 each get a row, and the row's number also selects the fixture, such
        // as "v258".
        for (int v = 256; v <= 262; ++v) {
            QTest::addRow("%d", v) << v;
        }
    }
    // Each comparison on version marks where a field enters the format: the grid at 257, page
    // names, repeat counts and blocks at 258, backgrounds at 259, icon choice at 260, barcode kind
    // at 261 and boundaries at 262. A file of version 258 thus gives "Front" and a repeat count of
    // 3, but still a background mode of -1 and a white page.
    void everyVersionReadsWithItsDefaults() {
        QFETCH(int, version);
        const QByteArray bytes = pythonFixture(QStringLiteral("v%1").arg(version));
        QVERIFY(!bytes.isEmpty());
        CReportPE doc(nullptr, nullptr);
        QCOMPARE(loadFromBytes(doc, bytes), 0);
        QCOMPARE(doc.name, QStringLiteral("Coins card"));
        QCOMPARE(doc.groups.first()->size(), 2);
        CREPage* front = doc.groups.first()->first();
        QCOMPARE(doc.currentPage, front);
        QCOMPARE(front->items.size(), 8);
        QCOMPARE(front->name, version <= 257 ? QStringLiteral("Pages") : QStringLiteral("Front"));
        QCOMPARE(front->repeatCount, version >= 258 ? 3 : 0);
        QCOMPARE(front->bgMode, qint8(version >= 259 ? 0 : -1));
        QCOMPARE(front->bgColor, version >= 259 ? QColor(240, 230, 200) : QColor(Qt::white));
        QCOMPARE(doc.gridOn, version >= 257 ? 0 : 1);
        QCOMPARE(doc.gridStepY, version >= 257 ? 7.5 : 10.0);
        // Files before 262 fall back to showing boundaries, while the 262 fixture turns them off.
        // The expected value is therefore true for the older versions.
        QCOMPARE(doc.drawMode->showBoundaries, version < 262);
        QCOMPARE(doc.blocks.size(), version >= 258 ? 1 : 0);

        // With no database to look the field up in, the text saved in the file is kept;
        // fieldTextsReadAsTheirCaption covers the other case.
        QCOMPARE(contentAt(doc, 0, 0, 0)->text, QStringLiteral("stored text"));
        QCOMPARE(contentAt(doc, 0, 0, 0)->alignment, 132);
        QCOMPARE(contentAt(doc, 0, 0, 2)->text, QStringLiteral("Hello & <b>"));
        QVERIFY(contentAt(doc, 0, 0, 2)->isFreeText);
        QVERIFY(!front->items.at(2)->contentLocked);
        QVERIFY(front->items.at(1)->contentLocked);
        QCOMPARE(contentAt(doc, 0, 0, 3)->index, 0); // a negative image position reads as 0
        QCOMPARE(contentAt(doc, 0, 0, 4)->iconChoice, version >= 260 ? 2 : 0);
        QCOMPARE(contentAt(doc, 0, 0, 5)->barcodeKind, version >= 261 ? 5 : 0);
        QCOMPARE(contentAt(doc, 0, 0, 5)->color, QColor(0, 0, 128));
        CREPageItem* block = contentAt(doc, 0, 0, 6);
        QCOMPARE(block->blockOrdinal, version >= 258 ? 1 : 0);
        QCOMPARE(block->block, version >= 258 ? doc.blocks.first() : nullptr);
        // The last frame is stored without content and must load as an empty frame, not be refused
        // or dropped.
        QVERIFY(!front->items.at(7)->content);
    }

    void invertedFlagBytes_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("expected");
        QTest::addRow("0 is true") << 0 << true;
        QTest::addRow("1 is false") << 1 << false;
        QTest::addRow("2 is false") << 2 << false;
    }
    // These flags are stored inverted: zero means set and a nonzero byte means clear. The byte 2
    // checks that the reader tests for zero instead of comparing with 1. The frame's lock and the
    // content's isVariable follow the same rule.
    void invertedFlagBytes() {
        QFETCH(int, byte);
        QFETCH(bool, expected);
        CReportPE doc(nullptr, nullptr);
        QCOMPARE(loadFromBytes(doc, pythonFixture(QStringLiteral("flagbyte:%1").arg(byte))), 0);
        QCOMPARE(doc.currentPage->items.first()->contentLocked, expected);
        QCOMPARE(doc.currentPage->items.first()->content->isVariable, expected);
    }

    void alignmentKeepsItsLowBits() {
        CReportPE doc(nullptr, nullptr);
        QCOMPARE(loadFromBytes(doc, pythonFixture(QStringLiteral("alignment-high"))), 0);
        // 132 is 128 + 4, Qt's vertical and horizontal centring together; higher bits in the
        // stored number must not reach the item.
        QCOMPARE(contentAt(doc, 0, 0, 0)->alignment, 132);
    }

    // When the database has a field with the item's id, its current caption replaces the text
    // saved in the file. Free text has no field behind it and stays as stored.
    void fieldTextsReadAsTheirCaption() {
        CDataFile db(nullptr, nullptr, false);
        CDataFile::sdtype field;
        field.type = CDataFile::etString;
        field.fieldId = QStringLiteral("country");
        field.caption = QStringLiteral("Country");
        // The field is in the header before the report is loaded, so the lookup can find it.
        db.doc.docHeader.append(field);
        CReportPE doc(&db, nullptr);
        QCOMPARE(loadFromBytes(doc, pythonFixture(QStringLiteral("v262"))), 0);
        QCOMPARE(contentAt(doc, 0, 0, 0)->text, QStringLiteral("Country"));
        QCOMPARE(contentAt(doc, 0, 0, 2)->text, QStringLiteral("Hello & <b>"));
    }

    void damagedFilesLeaveTheDocument_data() {
        QTest::addColumn<QString>("kase");
        for (const char* kase :
             {"damaged:magic", "damaged:groups", "damaged:blocks", "damaged:frames", "damaged:nan-width",
              "damaged:inf-angle", "damaged:nan-size", "damaged:huge-size", "damaged:huge-page", "damaged:zero-page",
              "damaged:bad-path", "damaged:huge-font", "damaged:singular-transform", "damaged:denormal-transform",
              "damaged:projective-transform", "damaged:flat-transform", "damaged:negative-grid",
              "damaged:huge-grid"}) {
            QTest::addRow("%s", kase) << QString::fromLatin1(kase);
        }
    }
    void damagedFilesLeaveTheDocument() {
        QFETCH(QString, kase);
        const QByteArray bytes = pythonFixture(kase);
        // An empty fixture would be refused too, and the test would then pass without trying the
        // damage it names.
        QVERIFY(!bytes.isEmpty());
        CReportPE doc(nullptr, nullptr);
        makeDistinct(doc);
        const QString before = describe(doc);
        // Comparing the pointer as well shows that the page object itself survived, which
        // describe() cannot tell from an equal copy. Other code may still hold that pointer after
        // a failed load.
        CREPage* const current = doc.currentPage;
        QCOMPARE(loadFromBytes(doc, bytes), -1);
        QVERIFY(!doc.errorString().isEmpty());
        QCOMPARE(describe(doc), before);
        QCOMPARE(doc.currentPage, current);
    }

    // Sizes a page cannot show, which Qt's glyph cache and text layout would
    // take as they are (a 32 TB glyph cache, a null write while drawing), are
    // refused where they are read, with the reason; the two files the report
    // fuzzer found among them.
    void undrawableSizesAreRefused_data() {
        QTest::addColumn<QString>("kase");
        QTest::addColumn<QString>("reason");
        QTest::addRow("found: a label's negative pixel size") << "found:huge-font" << "font";
        QTest::addRow("found: a field stretched 65536 times one way") << "found:text-segv" << "times its size";
        QTest::addRow("negative pixel size") << "damaged:negative-pixel-font" << "font of 16 points";
        QTest::addRow("point size below one") << "damaged:tiny-font" << "font";
        QTest::addRow("font stretched 65535 %") << "damaged:wide-font" << "stretch";
        QTest::addRow("letters spaced 33 million pixels") << "damaged:spaced-font" << "letter spacing";
        QTest::addRow("stretched 65536 to 1") << "damaged:stretched-transform" << "65536";
        QTest::addRow("magnified 1000 times") << "damaged:magnified-transform" << "1000";
        QTest::addRow("placed 1e300 away") << "damaged:far-transform" << "placed";
        QTest::addRow("outline reaching 1e30") << "damaged:far-outline" << "outline";
        QTest::addRow("denormal page width") << "damaged:denormal-page" << "a page of";
    }
    // The message must hold both the common phrase and the row's own fragment, so a file turned
    // down for some other reason fails the test. The stretched transform, for example, has to
    // mention 65536.
    void undrawableSizesAreRefused() {
        QFETCH(QString, kase);
        QFETCH(QString, reason);
        const QByteArray bytes = pythonFixture(kase);
        QVERIFY(!bytes.isEmpty());
        CReportPE doc(nullptr, nullptr);
        makeDistinct(doc);
        const QString before = describe(doc);
        QCOMPARE(loadFromBytes(doc, bytes), -1);
        QVERIFY2(doc.errorString().contains(QStringLiteral("cannot be drawn")), qPrintable(doc.errorString()));
        QVERIFY2(doc.errorString().contains(reason), qPrintable(doc.errorString()));
        QCOMPARE(describe(doc), before);
    }

    // Sizes at the bounds still read: the largest font, a turned and resized
    // frame.
    void drawableSizesRead_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QTransform>("transform");
        QFont largest(QStringLiteral("Arial"));
        // The bounds come from the constants of CREPageItem, so the rows move along when a bound
        // changes; the point and pixel limits are separate because a QFont holds one size or the
        // other.
        largest.setPointSizeF(CREPageItem::kMaxFontPoints);
        QFont pixels(QStringLiteral("Arial"));
        pixels.setPixelSize(CREPageItem::kMaxFontPixels);
        QFont spaced(QStringLiteral("Arial"), 12);
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 40);
        spaced.setStretch(QFont::UltraExpanded);
        QTest::addRow("largest point size") << largest << QTransform();
        QTest::addRow("largest pixel size") << pixels << QTransform();
        QTest::addRow("spaced and expanded") << spaced << QTransform();
        // Scaling by 50 and 0.1 stretches the item 500 to 1, which must be accepted, unlike the
        // 65536 to 1 refused above. The turn fills the off-diagonal values of the matrix too.
        QTest::addRow("turned, resized 50 by 0.1") << QFont(QStringLiteral("Arial"), 12)
                                                   << QTransform().rotate(30).scale(50, 0.1).translate(10, 5);
    }
    void drawableSizesRead() {
        QFETCH(QFont, font);
        QFETCH(QTransform, transform);
        CReportPE doc(nullptr, nullptr);
        makeDistinct(doc);
        // makeDistinct has just placed a label in the first frame, so there is content here to
        // change.
        CREPageItem* content = contentAt(doc, 0, 0, 0);
        QVERIFY(content);
        content->font = font;
        content->transform = transform;
        CReportPE again(nullptr, nullptr);
        QCOMPARE(loadFromBytes(again, saveToBytes(doc)), 0);
        QCOMPARE(contentAt(again, 0, 0, 0)->font, font);
        // QTransform compares its values exactly, so the matrix must survive saving without any
        // rounding.
        QCOMPARE(contentAt(again, 0, 0, 0)->transform, transform);
    }

    // Grid steps too small to divide by (0, a denormal, a step far finer than
    // a pointer can place) snap at the finest step: snapping and the frames
    // it places stay finite, and the saved file reads again.
    void tinyGridStepsSnapAtTheFinest_data() {
        QTest::addColumn<QString>("kase");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addRow("zero") << "grid:0,0" << CReportPE::kMinGridStep << CReportPE::kMinGridStep;
        // 5e-324 is the smallest positive double: it passes a test for zero, yet dividing by it
        // overflows to infinity. The normal step beside it must be left alone, as each axis is
        // corrected by itself.
        QTest::addRow("denormal") << "grid:5e-324,7.5" << CReportPE::kMinGridStep << 7.5;
        QTest::addRow("a billionth") << "grid:5,1e-9" << 5.0 << CReportPE::kMinGridStep;
        QTest::addRow("the finest itself") << "grid:0.1,0.1" << CReportPE::kMinGridStep << CReportPE::kMinGridStep;
    }
    void tinyGridStepsSnapAtTheFinest() {
        QFETCH(QString, kase);
        QFETCH(double, x);
        QFETCH(double, y);
        CReportPE doc(nullptr, nullptr);
        QCOMPARE(loadFromBytes(doc, pythonFixture(kase)), 0);
        QCOMPARE(doc.gridStepX, x);
        QCOMPARE(doc.gridStepY, y);
        const QPointF snapped = doc.snapPoint(QPointF(123.456, 78.9), 1);
        QVERIFY(std::isfinite(snapped.x()) && std::isfinite(snapped.y()));
        // The nearest grid line is at most half a step away, and 1e-9 allows for rounding. With a
        // step of 7.5, 78.9 goes to 82.5, which is 3.6 away and within 3.75.
        QVERIFY(std::abs(snapped.x() - 123.456) <= x / 2 + 1e-9);
        QVERIFY(std::abs(snapped.y() - 78.9) <= y / 2 + 1e-9);
        CREPageItem* frame = doc.currentPage->items.first();
        // Placing a frame at the snapped point carries any infinity or NaN into the saved file,
        // which the reader would then refuse.
        frame->fitToRect(QRectF(snapped, QSizeF(40, 20)), false);
        CReportPE again(nullptr, nullptr);
        QCOMPARE(loadFromBytes(again, saveToBytes(doc)), 0);
        QCOMPARE(again.gridStepX, x);
    }

    // Steps set in code rather than read (the wizard's, or a member left at
    // 0) snap at the finest step too.
    void snappingNeverDividesByZero() {
        CReportPE doc(nullptr, nullptr);
        doc.gridStepX = 0;
        // NaN compares false with every number, so a check like "step below the minimum" alone
        // would let it through to the division.
        doc.gridStepY = std::nan("");
        const QPointF snapped = doc.snapPoint(QPointF(10.04, 20.26), 1);
        // The finest step is 0.1, so 10.04 goes down to 10.0 and 20.26 up to 20.3.
        QCOMPARE(snapped.x(), 10.0);
        QVERIFY(std::abs(snapped.y() - 20.3) < 1e-9);
    }

    // A file may end early after any record. One document serves all the cuts, so a change left
    // behind by one failed load would show in a later comparison too.
    void cutAtEveryRecordBoundary() {
        const QByteArray bytes = pythonFixture(QStringLiteral("v262"));
        QByteArray out;
        QVERIFY(hxtest::runPython(QStringLiteral("hxrfile.py"), {QStringLiteral("boundaries"), QStringLiteral("v262")},
                                  &out) == 0);
        const QJsonArray offsets = QJsonDocument::fromJson(out).array();
        // Output that is not valid JSON gives an empty array, and the loop below would then check
        // nothing.
        QVERIFY(offsets.size() > 20);
        CReportPE doc(nullptr, nullptr);
        makeDistinct(doc);
        const QString before = describe(doc);
        for (const QJsonValue& offset : offsets) {
            const int cut = offset.toInt();
            // A cut at or past the end leaves the whole file, which is valid and would load.
            if (cut >= bytes.size()) {
                continue;
            }
            QVERIFY2(loadFromBytes(doc, bytes.left(cut)) == -1, qPrintable(QString::number(cut)));
            QVERIFY(!doc.errorString().isEmpty());
            QCOMPARE(describe(doc), before);
        }
        // After all the refused loads the same document must still accept the complete file.
        QCOMPARE(loadFromBytes(doc, bytes), 0);
    }

    // Version 263 is one past the newest known. The load fails as for a damaged file, but here the
    // open document is replaced by a new report, and the message names the version.
    void newerVersionStartsANewReport() {
        CReportPE doc(nullptr, nullptr);
        makeDistinct(doc);
        QCOMPARE(loadFromBytes(doc, pythonFixture(QStringLiteral("v263"))), -1);
        QVERIFY(doc.errorString().contains(QLatin1String("263")));
        QCOMPARE(doc.name, QStringLiteral("New report"));
        QCOMPARE(doc.currentPage->name, QStringLiteral("Untitled"));
        QVERIFY(doc.currentPage->items.isEmpty());
    }

    // A file without groups counts as read, so the result is 0, and the document gets the single
    // group and page of a new report in place of its old contents.
    void emptyGroupsGiveANewReport() {
        CReportPE doc(nullptr, nullptr);
        makeDistinct(doc);
        QCOMPARE(loadFromBytes(doc, pythonFixture(QStringLiteral("empty-groups"))), 0);
        QCOMPARE(doc.name, QStringLiteral("New report"));
        QCOMPARE(doc.groups.size(), 1);
        QCOMPARE(doc.groups.first()->size(), 1);
    }

    // A cleared document has nothing to save. The save has to find this out before it writes the
    // header, or the buffer would hold the start of a file.
    void nothingToWrite() {
        CReportPE doc(nullptr, nullptr);
        doc.clear();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        QCOMPARE(doc.save(out), -1);
        QVERIFY(bytes.isEmpty());
    }

    void failedWriteIsReported() {
        CReportPE doc(nullptr, nullptr);
        // Ten labels make the page records long enough for the last 500 bytes of the file to fall
        // among them.
        for (int i = 0; i < 10; ++i) {
            place(doc.currentPage, CREPageItem::ItLabel, QStringLiteral("#text"), QRectF(10, 10 + 30 * i, 50, 20));
        }
        // The writes fail within the page records, after the header.
        FailingDevice device(saveToBytes(doc).size() - 500);
        device.open(QIODevice::WriteOnly);
        QDataStream out(&device);
        // QDataStream's operators do not report a failed write to the caller; it only shows in the
        // stream's status. The save must look there to return -1 and set an error text.
        QCOMPARE(doc.save(out), -1);
        QVERIFY(!doc.errorString().isEmpty());
    }
};

HX_TEST(TestReportFile)
#include "tst_reportfile.moc"
