// The page and block model: defaults, hit tests, keeping frames inside,
// prefilling for a record, drawing into a rectangle and the thumbnail.
#include "reports/CDrawMode.h"
#include "tests/reports/ReportFixture.h"

#include "database/HxStreamReader.h"
#include "reports/CReportPE.h"

#include <QDate>
#include <QPainter>

using reportfixture::place;

namespace {

// A database of a String, an Image List and an Icon field with two records.
std::unique_ptr<CDataFile> smallDatabase() {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    const struct {
        CDataFile::EntryTypes type;
        const char* id;
        const char* caption;
    } fields[] = {{CDataFile::etString, "title", "Title"},
                  {CDataFile::etString, "country", "Country"},
                  {CDataFile::etImageList, "images", "Images"},
                  {CDataFile::etIcon, "icon", "Icon"}};
    // Records address their values by position in this append order: 0 title, 1 country, 2 images,
    // 3 icon. A new field belongs at the end, or the numbers below and in titleField no longer
    // match.
    for (const auto& f : fields) {
        CDataFile::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = QString::fromLatin1(f.caption);
        db->doc.docHeader.append(def);
    }
    db->doc.docName = QStringLiteral("Small");
    db->doc.curSettings.dateFormat = QStringLiteral("dd.MM.yyyy");
    db->doc.titleField = 0;
    for (int i = 0; i < 2; ++i) {
        auto* r = new CDataFile::slinedata;
        db->construcDataLine(r);
        r->setStringValue(0, QStringLiteral("Title %1").arg(i), CDataFile::etString, QStringLiteral("title"));
        r->setStringValue(1, QStringLiteral("Land %1").arg(i), CDataFile::etString, QStringLiteral("country"));
        // Two pictures with ids 11 and 12, so that an item index of 1 finds 12 and a larger index
        // runs past the list.
        r->setListIdNameImg(2, {{11, QStringLiteral("a")}, {12, QStringLiteral("b")}}, QStringLiteral("images"));
        db->doc.records.append(r);
    }
    return db;
}

} // namespace

// The slots share no state: each builds its own page and, where records matter, its own
// smallDatabase(). A slot ending in _data supplies the rows for the test of the same name. Drawing
// is checked by painting into a QImage and reading single pixels back.
class TestReportPage : public QObject {
    Q_OBJECT
private slots:
    void newPageIsBlankA4() {
        CREPage page(nullptr, nullptr);
        QCOMPARE(page.width, 840.0);
        QCOMPARE(page.height, 1188.0);
        QCOMPARE(page.bgColor, QColor(Qt::white));
        // QCOMPARE needs the same type on both sides, hence the cast; -1 is the mode without any
        // background.
        QCOMPARE(page.bgMode, qint8(-1));
        QVERIFY(page.name.isEmpty());
        QCOMPARE(page.noImages.size(), 1);
        // Without paper and items nothing is drawn.
        QImage canvas(84, 119, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the check below means something only after this
        // fill.
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        CDrawMode mode;
        // The target is a tenth of the page, 840 x 1188 down to 84 x 118.8, which puts the probe
        // at (40, 60) near the middle of the page.
        page.draw(&p, QRectF(0, 0, 84, 119), &mode, nullptr, false, false);
        p.end();
        QCOMPARE(canvas.pixelColor(40, 60), QColor(Qt::transparent));
    }

    void hitTestListsTheTopmostFirst() {
        CREPage page(nullptr, nullptr);
        // place() returns the content item, while hit tests and selection work on its parent, the
        // frame.
        CREPageItem* lower = place(&page, CREPageItem::ItLabel, QString(), QRectF(10, 10, 100, 100))->parent;
        CREPageItem* upper = place(&page, CREPageItem::ItLabel, QString(), QRectF(50, 50, 100, 100))->parent;
        QList<CREPageItem*> found;
        // The frames cover 10 to 110 and 50 to 150 both ways, so (60, 60) lies in both and the one
        // placed later comes first.
        QVERIFY(page.getObjectsList(QPointF(60, 60), found));
        QCOMPARE(found, (QList<CREPageItem*>{upper, lower}));
        // A miss returns false and also empties the list, which still holds the two frames of the
        // previous hit.
        QVERIFY(!page.getObjectsList(500, 500, found));
        QVERIFY(found.isEmpty());
    }

    void selectionListsFramesInOrder() {
        CREPage page(nullptr, nullptr);
        CREPageItem* a = place(&page, CREPageItem::ItLabel, QString(), QRectF(0, 0, 10, 10))->parent;
        CREPageItem* b = place(&page, CREPageItem::ItLabel, QString(), QRectF(0, 0, 10, 10))->parent;
        b->selected = true;
        // The list starts with an unselected frame to show that getSelected() replaces the
        // contents instead of appending.
        QList<CREPageItem*> out{a};
        page.getSelected(out, false);
        QCOMPARE(out, QList<CREPageItem*>{b});
        // With true the selection is ignored and both frames come back in the order they were
        // placed.
        page.getSelected(out, true);
        QCOMPARE(out, (QList<CREPageItem*>{a, b}));
        page.unselectAll();
        page.getSelected(out, false);
        QVERIFY(out.isEmpty());
    }

    void framesArePulledInside_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("expected");
        QTest::addRow("10 over the left") << QRectF(-10, 100, 50, 50) << QPointF(0, 100);
        // The lower edge is at 1180 + 50 = 1230, which is 42 below the page height of 1188, so y
        // becomes 1180 - 42 = 1138.
        QTest::addRow("over the bottom") << QRectF(100, 1180, 50, 50) << QPointF(100, 1138);
        // Both overhangs are measured before moving: right by 10, then left by 20.
        QTest::addRow("wider than the page") << QRectF(-10, 0, 870, 50) << QPointF(-20, 0);
    }
    void framesArePulledInside() {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, expected);
        CREPage page(nullptr, nullptr);
        // The frame is never added to the page, so the test has to own it.
        std::unique_ptr<CREPageItem> frame(new CREPageItem(nullptr));
        frame->type = CREPageItem::ItFrame;
        frame->boundSize = rect.size();
        frame->move(rect.x(), rect.y());
        page.moveToPage(frame.get());
        QCOMPARE(frame->getBoundRect().topLeft(), expected);
    }

    void prefillFillsEachKind() {
        auto db = smallDatabase();
        CREPage page(nullptr, db.get());
        CREPageItem* value = place(&page, CREPageItem::ItDataField, "country", QRectF(0, 0, 100, 20), "Country");
        CREPageItem* number = place(&page, CREPageItem::ItLabel, "#pagenumber", QRectF(0, 30, 100, 20));
        CREPageItem* date = place(&page, CREPageItem::ItLabel, "#date", QRectF(0, 60, 100, 20));
        CREPageItem* dbName = place(&page, CREPageItem::ItLabel, "#dbname", QRectF(0, 90, 100, 20));
        // A label that names a field gets the caption from the database header, not the value of
        // the record; its old text "x" is replaced.
        CREPageItem* caption = place(&page, CREPageItem::ItLabel, "country", QRectF(0, 120, 100, 20), "x");
        CREPageItem* freeText = place(&page, CREPageItem::ItLabel, "#text", QRectF(0, 150, 100, 20), "Mine");
        CREPageItem* second = place(&page, CREPageItem::ItListImage, "images", QRectF(0, 180, 50, 50));
        CREPageItem* beyond = place(&page, CREPageItem::ItListImage, "images", QRectF(60, 180, 50, 50));
        // The field exists but is a string field, so an image list item finds no picture in it.
        CREPageItem* wrongType = place(&page, CREPageItem::ItListImage, "country", QRectF(120, 180, 50, 50));
        CREPageItem* icon = place(&page, CREPageItem::ItIcon, "icon", QRectF(0, 240, 50, 50));
        // A barcode tied to a field gives up its fixed text for the value of the record.
        CREPageItem* barcode = place(&page, CREPageItem::ItBarcode, "title", QRectF(0, 300, 100, 50), "fixed");
        // For list images the index picks the picture within the record: 1 gives id 12, while 5 is
        // past the two entries and gives -1.
        second->index = 1;
        beyond->index = 5;
        // Records count from 0, so 1 is the second one and yields "Land 1"; the page number is
        // printed as it stands.
        page.recordIndex = 1;
        page.pageNumber = 3;
        page.prefillData();
        QCOMPARE(value->text, QStringLiteral("Land 1"));
        QCOMPARE(number->text, QStringLiteral("3"));
        QCOMPARE(date->text, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(dbName->text, QStringLiteral("Small"));
        QCOMPARE(caption->text, QStringLiteral("Country"));
        QCOMPARE(freeText->text, QStringLiteral("Mine"));
        QCOMPARE(second->imageId, 12);
        QCOMPARE(beyond->imageId, -1);
        QCOMPARE(wrongType->imageId, -1);
        QCOMPARE(icon->recordIndex, 1);
        // The addresses are compared: the icon points at the page's own list, so it depends on the
        // page staying alive.
        QCOMPARE(icon->iconImages, &page.noImages);
        QCOMPARE(barcode->text, QStringLiteral("Title 1"));

        // Thumbnails that could not be read count as none.
        QImage unread;
        // The list is not empty, but one entry is a null image and the other a null pointer, and
        // neither may be handed to the icon.
        page.setThumbImg({&unread, nullptr});
        page.prefillData();
        QCOMPARE(icon->iconImages, &page.noImages);

        // The pixels stay unfilled because it is enough here that the image is not null.
        QImage thumb(8, 8, QImage::Format_ARGB32);
        page.setThumbImg({&thumb});
        page.prefillData();
        QCOMPARE(icon->iconImages, &page.thumbImages);
    }

    void prefillWithoutARecordChangesNothing_data() {
        QTest::addColumn<int>("record");
        QTest::addRow("none") << -1;
        // The two records have the indexes 0 and 1, so 2 is the first one out of range.
        QTest::addRow("past the records") << 2;
    }
    void prefillWithoutARecordChangesNothing() {
        QFETCH(int, record);
        auto db = smallDatabase();
        CREPage page(nullptr, db.get());
        CREPageItem* value = place(&page, CREPageItem::ItDataField, "country", QRectF(0, 0, 100, 20), "Country");
        page.recordIndex = record;
        page.prefillData();
        QCOMPARE(value->text, QStringLiteral("Country"));
    }

    // The title field replaces the data fields only on the default card, and
    // only while the database uses the default card.
    void titleFieldOnlyOnTheDefaultCard_data() {
        QTest::addColumn<bool>("defaultCard");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("expected");
        QTest::addRow("default card in use") << true << QStringList{"-1"} << "Title 0";
        QTest::addRow("designed page while the default card is in use") << false << QStringList{"-1"} << "Land 0";
        QTest::addRow("default card, a layout chosen") << true << QStringList{"0"} << "Land 0";
        // The list has to be exactly "-1"; a second entry already brings the data fields back.
        QTest::addRow("default card, more entries") << true << QStringList{"-1", "100"} << "Land 0";
    }
    void titleFieldOnlyOnTheDefaultCard() {
        QFETCH(bool, defaultCard);
        QFETCH(QStringList, cards);
        QFETCH(QString, expected);
        auto db = smallDatabase();
        db->doc.viewSettings = cards;
        CREPage page(nullptr, db.get());
        page.defaultCard = defaultCard;
        // The item names "country" in every row, so "Title 0" can only come from titleField, which
        // smallDatabase() sets to column 0.
        CREPageItem* value = place(&page, CREPageItem::ItDataField, "country", QRectF(0, 0, 100, 20));
        page.recordIndex = 0;
        page.prefillData();
        QCOMPARE(value->text, expected);
    }

    void drawsScaledAndCentredInARectangle() {
        CREPage page(nullptr, nullptr);
        page.setPageSize(QSizeF(1000, 500));
        page.bgMode = 0;
        page.bgColor = Qt::red;
        QImage canvas(200, 200, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        CDrawMode mode;
        // The smaller of 200/1000 and 200/500 is used, which keeps the proportions; the spare
        // height of 200 - 100 is split into 50 above and 50 below.
        page.draw(&p, QRectF(0, 0, 200, 200), &mode, nullptr, false, false);
        p.end();
        // Scale 0.2: the page is 200 x 100, 50 down from the top.
        QCOMPARE(canvas.pixelColor(100, 49), QColor(Qt::white));
        // The probes keep a pixel or so away from the edges at 50 and 150, so rounding there does
        // not decide the result.
        QCOMPARE(canvas.pixelColor(100, 51), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(100, 148), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(100, 151), QColor(Qt::white));
    }

    void backgroundModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QColor>("expected");
        // The picture is set here, yet mode -1 leaves the white canvas untouched.
        QTest::addRow("none") << -1 << true << QColor(Qt::white);
        QTest::addRow("colour even with a picture") << 0 << true << QColor(Qt::red);
        QTest::addRow("picture at its size, null falls back to the colour") << 1 << false << QColor(Qt::red);
        // The picture is only 10 x 10, so blue at (50, 50) shows that it was stretched over the
        // 100 x 100 page.
        QTest::addRow("picture stretched") << 2 << true << QColor(Qt::blue);
    }
    void backgroundModes() {
        QFETCH(int, mode);
        QFETCH(bool, withPicture);
        QFETCH(QColor, expected);
        CREPage page(nullptr, nullptr);
        page.setPageSize(QSizeF(100, 100));
        page.bgMode = qint8(mode);
        page.bgColor = Qt::red;
        if (withPicture) {
            page.bgImage = QImage(10, 10, QImage::Format_RGB32);
            page.bgImage.fill(Qt::blue);
        }
        QImage canvas(100, 100, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        CDrawMode draw;
        // This overload takes no target rectangle: page units are the painter's units, so the page
        // covers the canvas exactly.
        page.draw(&p, &draw, nullptr, true, false);
        p.end();
        QCOMPARE(canvas.pixelColor(50, 50), expected);
    }

    void gridLinesFollowTheSteps() {
        CREPage page(nullptr, nullptr);
        page.setPageSize(QSizeF(100, 100));
        CDrawMode mode;
        // A step of 0.5 must draw no lines at all, while 20 draws them. Each pass gets a fresh
        // canvas so that lines cannot carry over.
        for (const double step : {0.5, 20.0}) {
            mode.gridStepX = mode.gridStepY = step;
            QImage canvas(100, 100, QImage::Format_ARGB32);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            page.draw(&p, &mode, nullptr, true, false);
            p.end();
            // (20, 7) is on the vertical line at x = 20 but between the horizontal ones at 0 and
            // 20. The page has no background, so only a grid line can change it.
            QCOMPARE(canvas.pixelColor(20, 7) != QColor(Qt::white), step > 1);
        }
    }

    // The pictures of one report file share its one budget of decoded
    // bytes: pages read after it is spent come without their background
    // picture, the rest of each page intact.
    void backgroundPicturesShareTheFileBudget() {
        // However few bytes the saved picture takes, the check below counts it decoded at 4 bytes
        // per pixel: 2048 x 2048 x 4 = 16777216.
        QImage picture(2048, 2048, QImage::Format_Mono);
        picture.fill(0);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // Writer and reader have to use the same stream version, otherwise Qt types may be
            // read back differently.
            out.setVersion(12);
            for (int i = 0; i < 4; ++i) {
                CREPage page(nullptr, nullptr);
                page.setPageSize(QSizeF(100, 100));
                page.name = QStringLiteral("Page %1").arg(i);
                page.bgImage = picture;
                page.save(out);
            }
        }
        // The budget grows with the file size, so the expected count is worked out from the
        // reader's constants instead of being written down as a number.
        const qint64 budget =
            HxStreamReader::pictureBudgetBase + HxStreamReader::pictureBudgetPerFileByte * bytes.size();
        QDataStream in(bytes);
        in.setVersion(12);
        // One reader serves all four pages because the spent budget and the number of pictures
        // left out add up in it.
        HxStreamReader reader(in);
        int kept = 0;
        for (int i = 0; i < 4; ++i) {
            CREPage page(nullptr, nullptr);
            // A picture left out is no failure: load() still returns true, and the right name on
            // the following page shows that the stream position stayed correct.
            QVERIFY(page.load(reader, CReportPE::kVersion));
            QCOMPARE(page.name, QStringLiteral("Page %1").arg(i));
            kept += page.bgImage.isNull() ? 0 : 1;
        }
        // The division drops the remainder: a budget of 40 MiB would hold two pictures of 16 MiB.
        // With only four pages written, this can hold only while the budget has room for fewer
        // than five.
        QCOMPARE(kept, int(budget / (qint64(2048) * 2048 * 4)));
        QCOMPARE(reader.picturesLeftOut(), 4 - kept);
    }

    void thumbnailFitsInto256() {
        CREPage page(nullptr, nullptr);
        page.generateThumbnail(true);
        QVERIFY(page.thumbnail);
        // The longer side becomes 256: 840 x 256 / 1188 is 181.01, so the width is 181.
        QCOMPARE(page.thumbnail->size(), QSize(181, 256));
        // With true the outermost column is black; the second call passes false and the same
        // column stays white.
        QCOMPARE(page.thumbnail->pixelColor(0, 100), QColor(Qt::black));
        QCOMPARE(page.thumbnail->pixelColor(90, 100), QColor(Qt::white));
        // The image object stays while the size changes (block items point at it).
        QImage* const same = page.thumbnail;
        page.setPageSize(QSizeF(400, 100));
        page.generateThumbnail(false);
        QCOMPARE(page.thumbnail, same);
        // Now the width is the longer side: 400 shrinks to 256, and 100 x 0.64 gives 64.
        QCOMPARE(page.thumbnail->size(), QSize(256, 64));
        QCOMPARE(page.thumbnail->pixelColor(0, 30), QColor(Qt::white));
    }
};

HX_TEST(TestReportPage)
#include "tst_page.moc"
