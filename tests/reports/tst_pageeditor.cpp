// The page editor: zoom and layout, item creation, pointer editing (select,
// move, resize, rotate), deleting, drawing order, grip fades and drops.
#include "reports/CDrawMode.h"
#include "reports/ReportGeometry.h"
#include "settings/CAppStyle.h"
#include "tests/reports/ReportFixture.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/CInfoDlgWin.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>

namespace {

QPoint toView(const CReportPE& pe, const QPointF& page) {
    const QPointF v = pe.calcDocViewTransform().map(page);
    return QPoint(qRound(v.x()), qRound(v.y()));
}

// held is the set of buttons down after the event, so a release passes Qt::NoButton. sendEvent()
// delivers at once, and the editor has reacted by the time this returns.
void mouse(CReportPE& pe, QEvent::Type type, const QPoint& pos, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, pe.viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(pe.viewport(), &event);
}

// A left-button drag in page positions: press, one move, release.
void drag(CReportPE& pe, const QPointF& from, const QPointF& to) {
    mouse(pe, QEvent::MouseButtonPress, toView(pe, from), Qt::LeftButton);
    mouse(pe, QEvent::MouseMove, toView(pe, to), Qt::LeftButton);
    mouse(pe, QEvent::MouseButtonRelease, toView(pe, to), Qt::NoButton);
}

QString boxText(QWidget* box) {
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(' ');
}

// Takes the content item but measures its frame, so the item must have a parent.
QRectF frameRect(const CREPageItem* content) {
    return content->parent->getShapeBoundRect();
}

} // namespace

// Each test works on a fresh, visible editor made by init(). Positions are written in page units
// and turned into viewport pixels by toView(), then sent as real mouse events, so the tests pass
// through the same handlers as a user's pointer.
class TestPageEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> m_settings;
    // The editor is given a plain pointer to the settings. Declared after them, it is also
    // destroyed before them.
    std::unique_ptr<CReportPE> m_pe;

    // A data field of w x h whose frame's top left is at (x, y) on the page.
    CREPageItem* field(double x, double y, double w, double h) {
        CREPageItem* c = m_pe->addDataItem(QStringLiteral("F"), toView(*m_pe, QPointF(x, y)), QSize(int(w), int(h)));
        const QRectF r = frameRect(c);
        // addDataItem() takes a whole pixel, so the frame can land slightly off. move() shifts by
        // a distance, and the difference puts it exactly in place: landing at 102.67 for an x of
        // 103 means a shift of 0.33.
        c->parent->move(x - r.x(), y - r.y());
        return c;
    }

private slots:
    void init() {
        m_settings = std::make_unique<CAppSettings>();
        m_pe = std::make_unique<CReportPE>(nullptr, m_settings.get());
        m_pe->resize(900, 700);
        m_pe->show();
        // The tests rely on the final viewport size for centring and on grab() for repaints, so
        // the window has to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(m_pe.get()));
        // With snapping on, dragged positions would be rounded to the grid; the test that needs it
        // switches it back on.
        m_pe->snapOn = 0;
    }
    void cleanup() {
        // The editor goes first because it was built on the settings.
        m_pe.reset();
        m_settings.reset();
    }

    void zoomStaysWithinItsLimits() {
        QCOMPARE(m_pe->zoom, 0.75);
        // The counts fit a factor of 1.1 per step: 0.75 x 1.1^10 is about 1.95, still below the
        // limit, and the eleventh step would give 2.14 and is held at 2.0.
        for (int i = 0; i < 10; ++i) {
            m_pe->OnZoomIn();
        }
        QVERIFY(m_pe->zoom < 2.0);
        m_pe->OnZoomIn();
        QCOMPARE(m_pe->zoom, 2.0);
        m_pe->OnZoomIn();
        QCOMPARE(m_pe->zoom, 2.0);
        // Back to 0.75 before going down; from there thirteen steps give about 0.217, and the
        // fourteenth would give 0.197 and is held at 0.2.
        m_pe->OnZoomNormal();
        for (int i = 0; i < 13; ++i) {
            m_pe->OnZoomOut();
        }
        QVERIFY(m_pe->zoom > 0.2);
        m_pe->OnZoomOut();
        QCOMPARE(m_pe->zoom, 0.2);
    }

    void gridIsTwiceTheSnapStep_data() {
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("lines");
        QTest::addRow("step 10") << 10.0 << true;
        // Doubled, this step gives a grid of exactly 1, which is not above 1, so it is the largest
        // kind of grid that still shows no lines.
        QTest::addRow("step 0.5") << 0.5 << false;
    }
    void gridIsTwiceTheSnapStep() {
        QFETCH(double, step);
        QFETCH(bool, lines);
        m_pe->gridStepX = m_pe->gridStepY = step;
        // Setting the steps on the editor is not enough; updateView() carries them over to
        // drawMode.
        m_pe->updateView();
        QCOMPARE(m_pe->drawMode->gridStepX, step * 2);
        QCOMPARE(m_pe->drawMode->gridStepX > 1 && m_pe->drawMode->gridStepY > 1, lines);
        // Snapping still rounds to the step.
        QCOMPARE(m_pe->snapPoint(QPointF(13.3, 7.6), 1), step == 10 ? QPointF(10, 10) : QPointF(13.5, 7.5));
        // The grid starts switched on, so one call turns it off, which shows as a step of 0. The
        // command updates drawMode itself.
        m_pe->OnGrid();
        QCOMPARE(m_pe->drawMode->gridStepX, 0.0);
        m_pe->OnBoundaries();
        QVERIFY(!m_pe->drawMode->showBoundaries);
    }

    void narrowPagesAreCentred() {
        m_pe->OnZoomOut();
        // The document is the scaled page plus a margin of 10 on either side.
        const int docW = qRound(840 * m_pe->zoom + 20);
        // Both widths are integers, so the halved remainder drops any half pixel: a viewport of
        // 880 and a document of 593 give 10 + 143.
        QCOMPARE(m_pe->calcDocViewTranslate().x(), 10.0 + (m_pe->viewport()->width() - docW) / 2);
        // Five steps up from about 0.68 give roughly 1.1, and 840 units are then wider than the
        // 900 pixel window.
        for (int i = 0; i < 5; ++i) {
            m_pe->OnZoomIn();
        }
        // Wider than the viewport: the page starts at the margin and scrolls.
        QVERIFY(m_pe->horizontalScrollBar()->maximum() > 0);
        m_pe->horizontalScrollBar()->setValue(30);
        QCOMPARE(m_pe->calcDocViewTranslate().x(), 10.0 - 30);
    }

    void dataItemsStayInsideThePage() {
        QSignalSpy selection(m_pe.get(), &CReportPE::selectionChanged);
        CREPageItem* c = m_pe->addDataItem(QStringLiteral("Title"), toView(*m_pe, QPointF(835, 100)), QSize(150, 25));
        // Placed at 835 the field would reach 985. It is pulled back until its right edge is at
        // 689 + 150 = 839, one unit inside the page.
        QCOMPARE(frameRect(c).x(), 689.0);
        QCOMPARE(m_pe->currentPage->items.last(), c->parent);
        QCOMPARE(c->text, QStringLiteral("Title"));
        QVERIFY(c->parent->contentLocked);
        QVERIFY(!c->parent->selected);
        // A width of 0 asks for a square: the height of 25 is used for both sides, while the shape
        // of the frame keeps its width of 0.
        CREPageItem* square = m_pe->addDataItem(QString(), toView(*m_pe, QPointF(10, 10)), QSize(0, 25));
        QCOMPARE(square->boundSize, QSizeF(25, 25));
        QCOMPARE(square->parent->boundSize, QSizeF(25, 25));
        QCOMPARE(square->parent->shape.boundingRect().size(), QSizeF(0, 25));
        // Adding items neither selects them nor reports a change of selection.
        QCOMPARE(selection.count(), 0);
    }

    void picturesFitAQuarterOfThePage_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSizeF>("shown");
        // Two separate reductions: the stored pixels are limited to 1024 on the longer side, while
        // the shown size is a quarter of the page width, 840 / 4 = 210, with the height following.
        QTest::addRow("large") << QSize(4000, 2000) << QSize(1024, 512) << QSizeF(210, 105);
        QTest::addRow("small is enlarged") << QSize(100, 100) << QSize(100, 100) << QSizeF(210, 210);
    }
    void picturesFitAQuarterOfThePage() {
        QFETCH(QSize, picture);
        QFETCH(QSize, stored);
        QFETCH(QSizeF, shown);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        CREPageItem* c = m_pe->addImageItem(image, toView(*m_pe, QPointF(20, 20)));
        // The caller's own image is scaled down too, as it is passed by reference; code that needs
        // the full size afterwards has to keep a copy.
        QCOMPARE(image.size(), stored);
        QCOMPARE(c->image.size(), stored);
        QCOMPARE(c->boundSize, shown);
        QImage none;
        // A null picture gives no item and leaves the page as it was.
        QVERIFY(!m_pe->addImageItem(none, QPoint(10, 10)));
        QCOMPARE(m_pe->currentPage->items.size(), 1);
    }

    void blockItemsAreNumberedAndFitted() {
        CREPage* big = m_pe->addBlock(QSizeF(840, 1188), QStringLiteral("Big"));
        CREPage* small = m_pe->addBlock(QSizeF(200, 100), QStringLiteral("Small"));
        QVERIFY(!m_pe->addBlockItem(nullptr, QPoint(10, 10)));
        CREPageItem* first = m_pe->addBlockItem(big, toView(*m_pe, QPointF(0, 0)));
        CREPageItem* second = m_pe->addBlockItem(small, toView(*m_pe, QPointF(10, 10)));
        CREPageItem* third = m_pe->addBlockItem(small, toView(*m_pe, QPointF(300, 300)));
        // A block as large as the page is shrunk to fit just inside it, nearly in proportion,
        // while the small block keeps its size.
        QCOMPARE(first->boundSize, QSizeF(839, 1186));
        QCOMPARE(second->boundSize, QSizeF(200, 100));
        QCOMPARE(first->blockOrdinal, 0);
        QCOMPARE(second->blockOrdinal, 1);
        // blockOrdinal counts the block items on the page, so two items of the same block get
        // different numbers. index tells which block is shown, counted from 0 in the order the
        // blocks were added.
        QCOMPARE(third->blockOrdinal, 2);
        QCOMPARE(first->index, 0);
        QCOMPARE(second->index, 1);
    }

    void pressSelectsTheTopmostAndFades() {
        CREPageItem* lower = field(100, 100, 200, 100);
        CREPageItem* upper = field(150, 150, 200, 100);
        QSignalSpy selection(m_pe.get(), &CReportPE::selectionChanged);
        // The frames overlap between 150 and 300 across and 150 and 200 down, so this point hits
        // both. The press alone selects and starts move mode, before any movement.
        mouse(*m_pe, QEvent::MouseButtonPress, toView(*m_pe, QPointF(180, 180)), Qt::LeftButton);
        QVERIFY(upper->parent->selected);
        QVERIFY(!lower->parent->selected);
        QCOMPARE(selection.count(), 1);
        QCOMPARE(m_pe->fades.size(), size_t(1));
        QVERIFY(m_pe->fades.front().fadeIn);
        QCOMPARE(m_pe->editMode, int(CReportPE::EmMove));
        mouse(*m_pe, QEvent::MouseButtonRelease, toView(*m_pe, QPointF(180, 180)), Qt::NoButton);
        QCOMPARE(m_pe->editMode, int(CReportPE::EmNone));
        // Five repaints fade the grips in.
        for (int i = 0; i < 5; ++i) {
            // Each grab() paints the viewport once and so moves the fade on by one step; the test
            // needs no timer or waiting.
            m_pe->viewport()->grab();
        }
        QVERIFY(m_pe->fades.empty());

        // Empty paper: the selection goes, the old grips fade out over 3.
        selection.clear();
        mouse(*m_pe, QEvent::MouseButtonPress, toView(*m_pe, QPointF(700, 900)), Qt::LeftButton);
        // One press on empty paper emits the signal twice here, so receivers must cope with
        // repeats.
        QCOMPARE(selection.count(), 2);
        QVERIFY(!upper->parent->selected);
        QCOMPARE(m_pe->fades.size(), size_t(1));
        QVERIFY(!m_pe->fades.front().fadeIn);
        QCOMPARE(m_pe->fades.front().steps, 3);
        mouse(*m_pe, QEvent::MouseButtonRelease, toView(*m_pe, QPointF(700, 900)), Qt::NoButton);
        for (int i = 0; i < 3; ++i) {
            m_pe->viewport()->grab();
        }
        QVERIFY(m_pe->fades.empty());
    }

    void moveSnapsAndStopsAtTheEdge() {
        m_pe->snapOn = 1;
        // Both coordinates start off the grid of 10, so the multiples checked below can only come
        // from snapping during the drag.
        CREPageItem* c = field(103, 57, 100, 40);
        drag(*m_pe, QPointF(150, 70), QPointF(187, 98));
        const QRectF r = frameRect(c);
        QCOMPARE(std::fmod(r.x(), 10.0), 0.0);
        QCOMPARE(std::fmod(r.y(), 10.0), 0.0);
        QCOMPARE(r.size(), QSizeF(100, 40));
        // The pointer goes far beyond the page, but the frame stops with its right edge exactly at
        // the page width.
        drag(*m_pe, r.center(), r.center() + QPointF(2000, 0));
        QCOMPARE(frameRect(c).right(), 840.0);
    }

    void proportionalResizeKeepsTheRatio() {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::blue);
        CREPageItem* c = m_pe->addImageItem(image, toView(*m_pe, QPointF(100, 100)));
        const QRectF before = frameRect(c);
        const double ratio = before.width() / before.height();
        // This click selects the frame first, so that the press on the grip is taken as a resize.
        mouse(*m_pe, QEvent::MouseButtonPress, toView(*m_pe, before.center()), Qt::LeftButton);
        mouse(*m_pe, QEvent::MouseButtonRelease, toView(*m_pe, before.center()), Qt::NoButton);
        STracker grips;
        // The grips are returned in page positions, which is why drag() can take their centres
        // directly.
        c->parent->genTrackers(&grips, before, m_pe->calcDocViewTransform(), m_pe->style.get());
        // The pull is mostly sideways, 90 against 10, so the height can keep the ratio only if it
        // follows the width.
        drag(*m_pe, grips.bottomRight.center(), grips.bottomRight.center() + QPointF(90, 10));
        const QRectF after = frameRect(c);
        QVERIFY(after.width() > before.width() + 50);
        // Both ratios are rounded to 5 decimals because scaling leaves small floating point
        // differences.
        QCOMPARE(cround(after.width() / after.height(), 5), cround(ratio, 5));
        QCOMPARE(after.topLeft(), before.topLeft());
    }

    void quarterTurnCounterClockwiseGives270() {
        CREPageItem* c = field(300, 300, 200, 80);
        const QRectF before = frameRect(c);
        const QPointF centre = before.center();
        mouse(*m_pe, QEvent::MouseButtonPress, toView(*m_pe, centre), Qt::LeftButton);
        mouse(*m_pe, QEvent::MouseButtonRelease, toView(*m_pe, centre), Qt::NoButton);
        STracker grips;
        c->parent->genTrackers(&grips, before, m_pe->calcDocViewTransform(), m_pe->style.get());
        const QPointF from = grips.rotateGrip.center();
        const QPointF v = from - centre;
        // A quarter turn counter-clockwise on screen (y points down).
        const QPointF to = centre + QPointF(v.y(), -v.x());
        mouse(*m_pe, QEvent::MouseButtonPress, toView(*m_pe, from), Qt::LeftButton);
        QCOMPARE(m_pe->editMode, int(CReportPE::EmRotate));
        // No move event is sent: the release position alone has to set the angle.
        mouse(*m_pe, QEvent::MouseButtonRelease, toView(*m_pe, to), Qt::NoButton);
        // Angles count clockwise, so a quarter turn the other way is 360 - 90 = 270. toView() can
        // leave the pointer slightly off the quarter, so the exact value also depends on the
        // editor rounding the angle.
        QCOMPARE(c->parent->angle, 270.0);
        QCOMPARE(c->angle, 270.0);
        const QPointF after = frameRect(c).center();
        // The turn keeps the centre in place while width and height change places.
        QVERIFY(qAbs(after.x() - centre.x()) < 1e-6 && qAbs(after.y() - centre.y()) < 1e-6);
        QCOMPARE(frameRect(c).size(), QSizeF(80, 200));
    }

    // A frame whose transform turns it a quarter (as a report file may hold
    // it) has 0 on the transform's diagonal: panning its content moves it by
    // finite amounts.
    void panningInAQuarterTurnedFrameStaysFinite() {
        CREPageItem* c = field(300, 300, 200, 80);
        const QRectF before = frameRect(c);
        QTransform turned;
        // Qt applies the last call first: the shape is shifted so that its middle is at the
        // origin, then turned, then moved to the old centre. In another order the frame would
        // swing away from its place.
        turned.translate(before.center().x(), before.center().y());
        turned.rotate(90);
        turned.translate(-before.width() / 2, -before.height() / 2);
        c->parent->transform = turned;
        QCOMPARE(c->parent->transform.m11(), 0.0);
        // Data fields start locked, and a drag would then move the frame; unlocked, the same drag
        // moves the content inside it.
        c->parent->contentLocked = false;
        // Measured again because the turned frame now covers a different rectangle.
        const QPointF centre = frameRect(c).center();
        const QTransform start = c->transform;
        drag(*m_pe, centre, centre + QPointF(30, 20));
        QCOMPARE(m_pe->currentItem, c->parent);
        const QTransform after = c->transform;
        // Dividing by the 0 on the diagonal would give infinity or NaN, and one such entry spoils
        // all later mapping, so the whole affine part is checked.
        for (const double entry : {after.m11(), after.m12(), after.m21(), after.m22(), after.dx(), after.dy()}) {
            QVERIFY(std::isfinite(entry));
        }
        QVERIFY(after != start);
    }

    void deleteAsksAndRenumbersBlocks() {
        CREPage* block = m_pe->addBlock(QSizeF(100, 50), QStringLiteral("B"));
        CREPageItem* a = m_pe->addBlockItem(block, toView(*m_pe, QPointF(10, 10)));
        CREPageItem* b = m_pe->addBlockItem(block, toView(*m_pe, QPointF(10, 200)));
        CREPageItem* c = m_pe->addBlockItem(block, toView(*m_pe, QPointF(10, 400)));
        Q_UNUSED(a)
        b->parent->selected = true;
        QString asked;
        // The answer has to be arranged beforehand, because deleteSelectedItems() waits in the
        // modal box and does not return until it is closed.
        hxtest::whenModal<CInfoDlgWin>([&asked](CInfoDlgWin* box) {
            asked = boxText(box);
            hxtest::buttonWithText(box, QStringLiteral("No"))->click();
        });
        m_pe->deleteSelectedItems();
        QVERIFY2(asked.contains(QStringLiteral("Are You sure?")), qPrintable(asked));
        QVERIFY(asked.contains(QStringLiteral("Do You want to delete selected item?")));
        QCOMPARE(m_pe->currentPage->items.size(), 3);

        QSignalSpy selection(m_pe.get(), &CReportPE::selectionChanged);
        hxtest::whenModal<CInfoDlgWin>(
            [](CInfoDlgWin* box) { hxtest::buttonWithText(box, QStringLiteral("Yes"))->click(); });
        // The Delete key takes the same path as the command, including the question. The frame is
        // still selected after the "No".
        QTest::keyClick(m_pe.get(), Qt::Key_Delete);
        QCOMPARE(m_pe->currentPage->items.size(), 2);
        QCOMPARE(selection.count(), 1);
        // The last item had ordinal 2; with the middle one gone it moves up, so the numbers stay
        // without gaps.
        QCOMPARE(c->blockOrdinal, 1);
    }

    void aFrameDeletedWhileFadingIsNeverDrawn() {
        CREPageItem* c = field(100, 100, 200, 100);
        mouse(*m_pe, QEvent::MouseButtonPress, toView(*m_pe, QPointF(150, 150)), Qt::LeftButton);
        mouse(*m_pe, QEvent::MouseButtonRelease, toView(*m_pe, QPointF(150, 150)), Qt::NoButton);
        QCOMPARE(m_pe->fades.size(), size_t(1));
        // A running fade keeps a plain pointer to its frame, so deleting the frame has to remove
        // the fade as well.
        QCOMPARE(m_pe->fades.front().item, c->parent);
        hxtest::whenModal<CInfoDlgWin>(
            [](CInfoDlgWin* box) { hxtest::buttonWithText(box, QStringLiteral("Yes"))->click(); });
        m_pe->deleteSelectedItems();
        QVERIFY(m_pe->currentPage->items.isEmpty());
        QVERIFY(m_pe->fades.empty());
        QVERIFY(!m_pe->currentItem);
        // This repaint would follow the pointer of a fade left behind.
        m_pe->viewport()->grab();
    }

    void deleteDuringADragDoesNothing() {
        field(100, 100, 200, 100);
        mouse(*m_pe, QEvent::MouseButtonPress, toView(*m_pe, QPointF(150, 150)), Qt::LeftButton);
        // No answer is arranged here, so a question box would hang the test: the key has to be
        // ignored before anything is asked.
        QTest::keyClick(m_pe.get(), Qt::Key_Backspace);
        QCOMPARE(m_pe->currentPage->items.size(), 1);
        mouse(*m_pe, QEvent::MouseButtonRelease, toView(*m_pe, QPointF(150, 150)), Qt::NoButton);
    }

    void drawingOrderCommands() {
        CREPageItem* a = field(10, 10, 50, 50);
        CREPageItem* b = field(100, 10, 50, 50);
        CREPageItem* c = field(200, 10, 50, 50);
        c->parent->selected = true;
        m_pe->moveToBackSelItems();
        // The list is in drawing order: the first entry is painted first and ends up at the back.
        QCOMPARE(m_pe->currentPage->items, (QVector<CREPageItem*>{c->parent, a->parent, b->parent}));
        m_pe->moveToFrontSelItems();
        QCOMPARE(m_pe->currentPage->items, (QVector<CREPageItem*>{a->parent, b->parent, c->parent}));
        QVERIFY(c->parent->selected);
    }

    void onlyPaletteRowsAreDropped() {
        QSignalSpy dropped(m_pe.get(), &CReportPE::itemDropped);
        QMimeData text;
        text.setText(QStringLiteral("from elsewhere"));
        QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pe->viewport(), &refused);
        QVERIFY(!refused.isAccepted());
        QMimeData rows;
        // This is the format Qt's item views use for dragged rows. The content is a dummy, so the
        // drag is accepted by the format name alone.
        rows.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("x"));
        QDragEnterEvent accepted(QPoint(50, 50), Qt::CopyAction, &rows, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pe->viewport(), &accepted);
        QVERIFY(accepted.isAccepted());
        QDropEvent drop(QPointF(60.4, 70.6), Qt::CopyAction, &rows, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pe->viewport(), &drop);
        QCOMPARE(dropped.count(), 1);
        // The signal carries whole pixels, rounded to the nearest: 60.4 gives 60 and 70.6 gives
        // 71.
        QCOMPARE(dropped.first().first().toPoint(), QPoint(60, 71));
    }

    void pageFrameCoversTheViewportOutsideThePage() {
        // Two steps down make the page narrower than the viewport, so it is centred and (2, 2)
        // lies outside it.
        m_pe->OnZoomOut();
        m_pe->OnZoomOut();
        m_pe->OnGrid();
        CREPageItem* a = field(100, 100, 300, 60);
        a->setText(QStringLiteral("Country"));
        field(100, 200, 300, 60)->parent->selected = true;
        m_pe->OnGrid();
        // The picture is written only when this variable names a folder; the checks below do not
        // depend on it. The grid is switched on just for this picture.
        const QString folder = qEnvironmentVariable("HX_REPORT_PICTURES");
        if (!folder.isEmpty()) {
            m_pe->grab().save(folder + QStringLiteral("/page-editor.png"));
        }
        // Off again, so that no grid line can colour the pixel at the centre of the page. The
        // fields end at y = 260, well above the centre at 594.
        m_pe->OnGrid();
        const QImage shot = m_pe->viewport()->grab().toImage();
        const QRectF page = m_pe->calcDocViewTransform().mapRect(QRectF(0, 0, 840, 1188));
        QCOMPARE(shot.pixelColor(page.center().toPoint()), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(2, 2), m_settings->style->pageCornerColors[0]);
    }
};

HX_TEST(TestPageEditor)
#include "tst_pageeditor.moc"
