// The page item model: sizes, rotation, fitting to rectangles and to the
// page, the folded text copy and the selection grips.
#include "reports/CDrawMode.h"
#include "reports/CStyle.h"
#include "tests/reports/ReportFixture.h"

#include <QPainter>

namespace {

// The caller owns the frame. The outline starts at the origin in the frame's own coordinates, and
// the same size goes into both the shape and boundSize, so a change here must keep the two equal.
CREPageItem* newFrame(double w, double h) {
    auto* frame = new CREPageItem(nullptr);
    frame->type = CREPageItem::ItFrame;
    QPainterPath outline;
    outline.addRect(0, 0, w, h);
    frame->setShape(outline);
    frame->boundSize = QSizeF(w, h);
    return frame;
}

} // namespace

// No state is shared between the slots: each builds its own items. Qt Test runs a slot once for
// every row of the matching _data slot. A failed QCOMPARE returns from the slot at once, so frames
// are held in a unique_ptr.
class TestPageItem : public QObject {
    Q_OBJECT
private slots:
    void defaults() {
        CREPageItem item(nullptr);
        QCOMPARE(item.font.family(), QStringLiteral("Arial"));
        QCOMPARE(item.font.pointSize(), 16);
        QCOMPARE(item.alignment, 1);
        QCOMPARE(item.fitMode, 1);
        QCOMPARE(item.imageId, -1);
        QCOMPARE(item.recordIndex, -1);
        QVERIFY(item.spareFlag);
        QVERIFY(!item.contentLocked);
    }

    // A zero side is filled from the other one, so 0 x 5 becomes 5 x 5. With both sides zero there
    // is nothing to copy and the size stays empty.
    void boundSizeFillsAZeroSide_data() {
        QTest::addColumn<QSizeF>("given");
        QTest::addColumn<QSizeF>("expected");
        QTest::addRow("zero width takes the height") << QSizeF(0, 5) << QSizeF(5, 5);
        QTest::addRow("zero height takes the width") << QSizeF(7, 0) << QSizeF(7, 7);
        QTest::addRow("both zero stay") << QSizeF(0, 0) << QSizeF(0, 0);
        QTest::addRow("both set stay") << QSizeF(3, 4) << QSizeF(3, 4);
    }
    void boundSizeFillsAZeroSide() {
        QFETCH(QSizeF, given);
        QFETCH(QSizeF, expected);
        CREPageItem item(nullptr);
        item.setBoundSize(given);
        QCOMPARE(item.boundSize, expected);
        // Writing the field directly goes round the setter, so the getter has to fill the zero
        // side itself. The last check shows that it also stores the filled size and does not just
        // return it.
        item.boundSize = given;
        QCOMPARE(item.getBoundSize(), expected);
        QCOMPARE(item.boundSize, expected);
    }

    // The range includes 360 itself: 350 + 20 = 370 wraps to 10 and 10 - 30 = -20 wraps to 340,
    // but 300 + 60 stays 360 and 720 comes down to 360. A plain modulo would give 0 for the last
    // two.
    void accumulatedRotationStaysInATurn_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("expected");
        QTest::addRow("past a turn") << 350.0 << 20.0 << 10.0;
        QTest::addRow("below zero") << 10.0 << -30.0 << 340.0;
        QTest::addRow("exactly a turn stays 360") << 300.0 << 60.0 << 360.0;
        QTest::addRow("two turns") << 0.0 << 720.0 << 360.0;
    }
    void accumulatedRotationStaysInATurn() {
        QFETCH(double, start);
        QFETCH(double, turn);
        QFETCH(double, expected);
        std::unique_ptr<CREPageItem> frame(newFrame(100, 40));
        // The content is never given the start angle, yet it must end on the frame's result, so
        // adding the turn to its own angle would not satisfy every row.
        frame->content = new CREPageItem(nullptr);
        frame->angle = start;
        frame->rotate(turn, true);
        QCOMPARE(frame->angle, expected);
        QCOMPARE(frame->content->angle, expected);
    }

    void frameRotatesItsOutlineNotItsTransform() {
        std::unique_ptr<CREPageItem> frame(newFrame(100, 40));
        // With false the turn is not added to the angle. The points of the outline are turned
        // about its centre (50, 20), so 100 x 40 becomes 40 x 100, spanning x from 30 to 70 and y
        // from -30 to 70.
        frame->rotate(90, false);
        QVERIFY(frame->transform.isIdentity());
        QCOMPARE(frame->angle, 0.0);
        const QRectF b = frame->shape.boundingRect();
        QCOMPARE(b.size(), QSizeF(40, 100));
        QCOMPARE(b.center(), QPointF(50, 20));
    }

    void moveIsInPageUnits() {
        std::unique_ptr<CREPageItem> frame(newFrame(10, 10));
        // The scale comes first on purpose. If the move were applied inside it, the corner would
        // land at (60, 160) instead of (30, 40).
        frame->scale(2, 4);
        frame->move(30, 40);
        QCOMPARE(frame->getBoundRect().topLeft(), QPointF(30, 40));
    }

    // The exact midpoint goes to the lower right angle: 45 gives 0 and 315 gives 270, while half a
    // degree more goes up. Above 315 the result is 0, not 360.
    void rebuildSnapsToARightAngle_data() {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("snapped");
        QTest::addRow("45 is still 0") << 45.0 << 0.0;
        QTest::addRow("45.5 goes to 90") << 45.5 << 90.0;
        QTest::addRow("180") << 150.0 << 180.0;
        QTest::addRow("315 is 270") << 315.0 << 270.0;
        QTest::addRow("315.5 goes to 0") << 315.5 << 0.0;
    }
    void rebuildSnapsToARightAngle() {
        QFETCH(double, angle);
        QFETCH(double, snapped);
        std::unique_ptr<CREPageItem> frame(newFrame(10, 10));
        frame->content = new CREPageItem(nullptr);
        frame->angle = angle;
        // The true argument rebuilds the outline at the size of the rectangle. That leaves the
        // transform as a bare translation to the rectangle's corner, with no scale or rotation in
        // it, whatever the angle.
        frame->fitToRect(QRectF(5, 6, 100, 40), true);
        QCOMPARE(frame->angle, snapped);
        QCOMPARE(frame->content->angle, snapped);
        QCOMPARE(frame->transform, QTransform::fromTranslate(5, 6));
    }

    void quarterTurnRebuildsASwappedOutline() {
        std::unique_ptr<CREPageItem> frame(newFrame(10, 10));
        frame->content = new CREPageItem(nullptr);
        frame->angle = 90;
        frame->fitToRect(QRectF(0, 0, 100, 40), true);
        // The outline is 40 x 100 before it is turned about its centre.
        QCOMPARE(frame->boundSize, QSizeF(40, 100));
        QCOMPARE(frame->content->boundSize, QSizeF(40, 100));
        // The 40 x 100 outline has its centre at (20, 50). Turned by 90 degrees it reaches 50 to
        // each side and 20 up and down, which gives x from -30 to 70 and y from 30 to 70.
        QCOMPARE(frame->shape.boundingRect(), QRectF(-30, 30, 100, 40));
        // The centre maps to itself, so the content turns about the same point as the outline. A
        // quarter turn about the origin would send it to (-50, 20).
        QCOMPARE(frame->content->transform.map(QPointF(20, 50)), QPointF(20, 50));
    }

    void fitWithoutRebuildScalesTheOutline() {
        std::unique_ptr<CREPageItem> frame(newFrame(50, 20));
        // Without a rebuild the fit lives in the transform alone: 50 x 20 is scaled by 2 and 4 and
        // then moved to (10, 10). The shape keeps its own coordinates, so only the mapped bounds
        // change.
        frame->fitToRect(QRectF(10, 10, 100, 80), false);
        QCOMPARE(frame->getShapeBoundRect(), QRectF(10, 10, 100, 80));
        QCOMPARE(frame->shape.boundingRect(), QRectF(0, 0, 50, 20));
    }

    // Neither side ends below 15 in the small rows. The ratio is width over height: cutting 80 to
    // 60 at the right edge brings the height to 60 / 2 = 30. The grip decides which edges stay
    // put, so grip 1 keeps the bottom at 140 and the top moves to 110.
    void resizeIsClampedToThePage_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("grip");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("expected");
        QTest::addRow("bottom right keeps the top left") << QRectF(100, 100, 10, 10) << 3 << 0.0
                                                         << QRectF(100, 100, 15, 15);
        QTest::addRow("top left keeps the bottom right") << QRectF(100, 100, 10, 10) << 0 << 0.0
                                                        << QRectF(95, 95, 15, 15);
        QTest::addRow("beyond the right edge by the ratio") << QRectF(780, 100, 80, 40) << 5 << 2.0
                                                            << QRectF(780, 100, 60, 30);
        QTest::addRow("top right beyond the right keeps the bottom") << QRectF(780, 100, 80, 40) << 1 << 2.0
                                                                     << QRectF(780, 110, 60, 30);
        QTest::addRow("left of the page") << QRectF(-20, 100, 80, 40) << 4 << 2.0 << QRectF(0, 100, 60, 30);
        QTest::addRow("top left above the page keeps the right edge") << QRectF(100, -10, 80, 40) << 0 << 2.0
                                                                      << QRectF(120, 0, 60, 30);
        // Only 1188 - 1170 = 18 is left below the top, so the width becomes 18 * 2 = 36. Grip 6
        // keeps the right edge at 180, hence x = 144; grip 3 in the next row keeps the left edge
        // at 100.
        QTest::addRow("below the page") << QRectF(100, 1170, 80, 40) << 6 << 2.0 << QRectF(144, 1170, 36, 18);
        QTest::addRow("below the page by the bottom right") << QRectF(100, 1170, 80, 40) << 3 << 2.0
                                                            << QRectF(100, 1170, 36, 18);
    }
    void resizeIsClampedToThePage() {
        QFETCH(QRectF, rect);
        QFETCH(int, grip);
        QFETCH(double, ratio);
        QFETCH(QRectF, expected);
        QCOMPARE(CREPageItem::fitToPageR(rect, QSizeF(840, 1188), grip, ratio), expected);
    }

    // Unlike the resize, a move shifts the rectangle and never shrinks it: the right edge at 850
    // is brought back to 840, so x = 840 - 50 = 790, and likewise y = 1188 - 50 = 1138.
    void moveIntoThePageKeepsTheSize_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("expected");
        QTest::addRow("inside") << QRectF(10, 10, 50, 50) << QRectF(10, 10, 50, 50);
        QTest::addRow("left and top") << QRectF(-10, -5, 50, 50) << QRectF(0, 0, 50, 50);
        QTest::addRow("right and bottom") << QRectF(800, 1180, 50, 50) << QRectF(790, 1138, 50, 50);
    }
    void moveIntoThePageKeepsTheSize() {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, expected);
        QCOMPARE(CREPageItem::fitToPageP(rect, QSizeF(840, 1188)), expected);
    }

    void foldedCopyFollowsIgnoreDiaeresis() {
        // The data file is declared before the item that points to it, so it is destroyed after
        // it.
        CDataFile db(nullptr, nullptr, false);
        CREPageItem item(&db);
        item.foldedText = QStringLiteral("old");
        item.assignText(QStringLiteral("Ch\u00e2teau"));
        QCOMPARE(item.text, QStringLiteral("Ch\u00e2teau"));
        // While the property is not set, the folded copy is left as it was, even though it no
        // longer matches the text.
        QCOMPARE(item.foldedText, QStringLiteral("old"));
        // The item already exists when the property is added, so the setting has to be read when
        // the text is set and not when the item is built.
        db.doc.docProperties.insert(QStringLiteral("Ignore diaeresis"), QStringLiteral("1"));
        item.setText(QStringLiteral("Ch\u00e2teau"));
        QCOMPARE(item.foldedText, QStringLiteral("Chateau"));
    }

    void lockedFramesHaveNoContentButtons_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("buttons");
        QTest::addRow("unlocked") << false << true;
        QTest::addRow("locked") << true << false;
    }
    void lockedFramesHaveNoContentButtons() {
        QFETCH(bool, locked);
        QFETCH(bool, buttons);
        CStyle style;
        // Both button images are present in both rows, which leaves the lock as the only
        // difference between them.
        style.contentResetImage = QImage(16, 12, QImage::Format_ARGB32);
        style.contentScaleImage = QImage(16, 12, QImage::Format_ARGB32);
        std::unique_ptr<CREPageItem> frame(newFrame(400, 300));
        frame->contentLocked = locked;
        STracker grips;
        frame->genTrackers(&grips, QRectF(0, 0, 400, 300), QTransform::fromScale(0.5, 0.5), &style);
        QCOMPARE(!grips.contentResetButton.isEmpty(), buttons);
        QCOMPARE(!grips.contentScaleButton.isEmpty(), buttons);
        // The resize grips are 16 view pixels around the outline's corners.
        QCOMPARE(grips.topLeft, QRectF(-4 - 16, -4 - 16, 32, 32));
        // The bar begins at 12, where the top left grip ends (-20 + 32), and is 374 wide. The
        // rectangle passed in is already in view pixels: the 0.5 scale does not halve its width.
        QCOMPARE(grips.moveBar, QRectF(-4 + 16, -4, 406 - 32, 48));
    }

    void outlineOnlyFollowsTheBoundaries() {
        std::unique_ptr<CREPageItem> frame(newFrame(40, 40));
        frame->move(20, 20);
        CDrawMode mode;
        for (const bool boundaries : {false, true}) {
            mode.showBoundaries = boundaries;
            // A new QImage has undefined pixels, so each pass fills its canvas with white before
            // looking for a change of colour.
            QImage canvas(100, 100, QImage::Format_ARGB32);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            // The last argument asks for the outline only, and no style is passed with it.
            frame->drawTracker(&p, &mode, nullptr, true);
            p.end();
            // The outline runs 2 pixels outside the frame.
            QCOMPARE(canvas.pixelColor(18, 30) != QColor(Qt::white), boundaries);
        }
    }

    void narrowFramesGetTheFourthSquare() {
        CStyle style;
        style.scaleImage = QImage(20, 20, QImage::Format_ARGB32);
        style.scaleImage.fill(Qt::red);
        CDrawMode mode;
        for (const double width : {40.0, 120.0}) {
            std::unique_ptr<CREPageItem> frame(newFrame(width, 80));
            frame->move(30, 30);
            QImage canvas(300, 200, QImage::Format_ARGB32);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            frame->drawTracker(&p, &mode, &style, false);
            p.end();
            // The probed pixel lies 5 in from the bottom right corner: for the 120 wide frame,
            // right is 151 and the pixel is (146, 105). Red there can be told from the white
            // canvas as the scale image.
            const int right = 30 + int(width) + 1;
            const bool scaleDrawn = canvas.pixelColor(right - 5, 30 + 80 - 5) == QColor(Qt::red);
            // With images 20 wide the limit is 3 * 20 - 3 = 57, so the 40 wide frame shows no
            // scale image at this spot and the 120 wide one does.
            QCOMPARE(scaleDrawn, width > 3 * 20 - 3);
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// class, to give Q_OBJECT its definitions.
HX_TEST(TestPageItem)
#include "tst_pageitem.moc"
