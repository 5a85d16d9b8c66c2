// The page editor's view: the current page placed in the viewport at the
// zoom, scrolled and framed, the grips of the selection with their fades,
// the zoom, grid, snap and boundary commands, and palette drops.
#include "reports/CReportPE.h"

#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CStyle.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString kPaletteFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
constexpr double kZoomStep = 1.1;
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 2.0;
constexpr double kNormalZoom = 0.75;
constexpr int kFadeMs = 30;

// Page-frame pieces as the application style keeps them.
enum FramePiece { Left, Right, Top, Bottom, LeftTop, RightTop, LeftBottom, RightBottom };

} // namespace

// Viewport position of the page's top left corner; currentPage must be set. Per axis, either the
// page with its margins fits and half the spare room centres it, or the spare room counts as 0 and
// the scroll value moves it. With a margin of 20, a document 688 wide in a viewport of 1000 starts
// at 20 + 156 = 176.
QPointF CReportPE::calcDocViewTranslate() const {
    const int docW = qRound(currentPage->width * zoom + 2 * margin);
    const int docH = qRound(currentPage->height * zoom + 2 * margin);
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    return QPointF(margin + std::max(0, (vw - docW) / 2) - horizontalScrollBar()->value(),
                   margin + std::max(0, (vh - docH) / 2) - verticalScrollBar()->value());
}

QTransform CReportPE::calcDocViewTransform() const {
    const QPointF origin = calcDocViewTranslate();
    QTransform t;
    // QTransform applies the later call to a point first, so points are scaled and then moved. In
    // the other order the origin, already in viewport pixels, would be scaled too.
    t.translate(origin.x(), origin.y());
    t.scale(zoom, zoom);
    return t;
}

// The exact inverse of the painting transform, so a mouse position maps to the page point drawn
// under it, whatever the scroll and zoom. It needs a non-zero zoom, which the floor in OnZoomOut
// maintains.
QPointF CReportPE::toPage(const QPoint& viewportPos) const {
    return calcDocViewTransform().inverted().map(QPointF(viewportPos));
}

QPointF CReportPE::snapPoint(QPointF p, int snap) const {
    if (snap != 1) {
        return p;
    }
    const double sx = snapStep(gridStepX);
    const double sy = snapStep(gridStepY);
    // Floor after adding one half sends ties upwards on both sides of zero, so the grid cells stay
    // equally wide there. With a step of 10, 14 gives 10, 15 gives 20 and -15 gives -10.
    return QPointF(std::floor(p.x() / sx + 0.5) * sx, std::floor(p.y() / sy + 0.5) * sy);
}

void CReportPE::layoutView() {
    if (!currentPage) {
        return;
    }
    // The same size formula as in calcDocViewTranslate. Change both together, or the scroll range
    // no longer matches the place where the page is drawn.
    const int docW = qRound(currentPage->width * zoom + 2 * margin);
    const int docH = qRound(currentPage->height * zoom + 2 * margin);
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    // A page that fits gets the range 0 to 0, which forces the value to 0 and leaves placement to
    // the centring. Qt also clamps the current value when the range shrinks, so zooming out cannot
    // leave the view scrolled past the page.
    horizontalScrollBar()->setRange(0, std::max(0, docW - vw));
    horizontalScrollBar()->setPageStep(vw / 2);
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setRange(0, std::max(0, docH - vh));
    verticalScrollBar()->setPageStep(vh / 2);
    verticalScrollBar()->setSingleStep(8);
    // The editor draws its grid at twice the snapping step.
    drawMode->gridStepX = gridOn == 1 ? gridStepX * 2 : 0;
    drawMode->gridStepY = gridOn == 1 ? gridStepY * 2 : 0;
}

void CReportPE::updateView() {
    layoutView();
    // Needed even when the scroll bars do not move: switching the grid changes only drawMode,
    // which triggers no repaint by itself.
    viewport()->update();
}

void CReportPE::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutView();
}

void CReportPE::OnZoomIn() {
    zoom = std::min(kMaxZoom, zoom * kZoomStep);
    updateView();
}

void CReportPE::OnZoomOut() {
    zoom = std::max(kMinZoom, zoom / kZoomStep);
    updateView();
}

void CReportPE::OnZoomNormal() {
    zoom = kNormalZoom;
    updateView();
}

void CReportPE::OnGrid() {
    gridOn = gridOn == 0 ? 1 : 0;
    updateView();
}

void CReportPE::OnSnap() {
    // No repaint, because nothing painted here depends on snapping.
    snapOn = snapOn == 0 ? 1 : 0;
}

void CReportPE::OnBoundaries() {
    drawMode->showBoundaries = !drawMode->showBoundaries;
    // Boundaries change neither the document's size nor the grid steps, so a repaint is enough and
    // layoutView is skipped.
    viewport()->update();
}

void CReportPE::paintEvent(QPaintEvent*) {
    if (!currentPage) {
        return;
    }
    QPainter p(viewport());
    const QTransform view = calcDocViewTransform();
    // The layers go from bottom to top: page, frame, grips. Content reaching past the page edge is
    // covered by the frame, while grips there stay visible. The frame is drawn in viewport pixels,
    // hence the restore before it and the second setTransform after it.
    p.save();
    p.setTransform(view);
    currentPage->draw(&p, drawMode.get(), style.get(), true, true);
    p.restore();
    drawPageFrame(p, view.mapRect(QRectF(0, 0, currentPage->width, currentPage->height)));
    p.setTransform(view);
    drawGrips(p);
}

// Draws the grips in one of two ways. Without fades, the selected items get steady trackers. While
// fades run, only the items in that list are drawn, and each paint advances every fade by one
// step, so any additional repaint shortens the animation.
void CReportPE::drawGrips(QPainter& p) {
    if (fades.empty()) {
        QList<CREPageItem*> selected;
        currentPage->getSelected(selected, false);
        currentPage->drawTrackers(&p, nullptr, style.get(), selected);
        return;
    }
    for (STrackerFade& fade : fades) {
        if (fade.step > 0) {
            --fade.step;
        }
        // The share of the fade still to go, taken after the countdown. With 5 steps the first
        // paint has 4/5, so a fade in starts at opacity 0.2 and a fade out at 0.8; the last paint
        // has 0, giving 1 and 0. steps must not be zero.
        const double part = double(fade.step) / fade.steps;
        p.setOpacity(fade.fadeIn ? 1 - part : part);
        fade.item->drawTracker(&p, drawMode.get(), style.get(), false);
    }
    p.setOpacity(1);
    // Finished fades are removed only after their last step was drawn. The timer starts even if
    // this empties the list; a paint after that takes the steady branch above.
    fades.erase(std::remove_if(fades.begin(), fades.end(), [](const STrackerFade& f) { return f.step == 0; }),
                fades.end());
    fadeTimer.start(kFadeMs);
}

// The page frame: side pieces stretched along the page, corners at its
// corners, the outermost row or column of each piece stretched out to the
// viewport's border, the regions beyond the corners in the corner colours.
void CReportPE::drawPageFrame(QPainter& p, const QRectF& page) {
    const double L = page.left();
    const double T = page.top();
    const double R = page.left() + page.width();
    const double B = page.top() + page.height();
    const double VW = viewport()->width();
    const double VH = viewport()->height();
    if (!settings || !settings->style) {
        // Without a style, plain grey around the page.
        const QColor grey(128, 128, 128);
        p.fillRect(QRectF(0, 0, VW, T), grey);
        p.fillRect(QRectF(0, B, VW, VH - B), grey);
        p.fillRect(QRectF(0, T, L, B - T), grey);
        p.fillRect(QRectF(R, T, VW - R, B - T), grey);
        return;
    }
    // Pieces are looked up by FramePiece value, so the enum has to keep the order of the style's
    // array. The first four colours serve the corners left top, right top, left bottom and right
    // bottom.
    const std::array<QImage, 8>& im = settings->style->pageFrameImages;
    const std::array<QColor, 5>& fill = settings->style->pageCornerColors;
    const auto w = [&im](int i) { return double(im[i].width()); };
    const auto h = [&im](int i) { return double(im[i].height()); };
    // Strips one pixel wide: stretching one continues the piece's outer edge in unchanged colours
    // up to the viewport border.
    const auto firstColumn = [&im](int i) { return QRectF(0, 0, 1, im[i].height()); };
    const auto lastColumn = [&im](int i) { return QRectF(im[i].width() - 1, 0, 1, im[i].height()); };
    const auto firstRow = [&im](int i) { return QRectF(0, 0, im[i].width(), 1); };
    const auto lastRow = [&im](int i) { return QRectF(0, im[i].height() - 1, im[i].width(), 1); };
    const auto part = [&p, &im](const QRectF& target, int i, const QRectF& source) {
        // Empty or negative targets are normal when the page is scrolled or larger than the
        // viewport. With L at -40 and a left piece 12 wide, the strip beside it would be -52 wide
        // and is skipped.
        if (!im[i].isNull() && target.width() > 0 && target.height() > 0) {
            p.drawImage(target, im[i], source);
        }
    };
    const auto whole = [&im](int i) { return QRectF(QPointF(0, 0), QSizeF(im[i].size())); };

    // The corner fills run a pixel or two beneath the neighbouring pieces, which hides seams at
    // fractional positions. With L = 60 and a corner 12 wide, the piece begins at 48 and the fill
    // ends at 50. They must therefore be painted before the pieces.
    p.fillRect(QRectF(0, 0, L - w(LeftTop) + 2, T - h(LeftTop) + 2), fill[0]);
    p.fillRect(QRectF(R + w(RightTop) - 1, 0, VW - R - w(RightTop) + 2, T - h(RightTop) + 2), fill[1]);
    p.fillRect(QRectF(0, B + h(LeftBottom) - 1, L - w(LeftBottom) + 2, VH - B - h(LeftBottom) + 2), fill[2]);
    p.fillRect(QRectF(R + w(RightBottom) - 1, B + h(RightBottom) - 1, VW - R - w(RightBottom) + 2,
                      VH - B - h(RightBottom) + 2),
               fill[3]);
    part(QRectF(0, T, L - w(Left), B - T), Left, firstColumn(Left));
    part(QRectF(R + w(Right), T, VW - R - w(Right), B - T), Right, lastColumn(Right));
    part(QRectF(L, 0, R - L, T - h(Top)), Top, firstRow(Top));
    part(QRectF(L, B + h(Bottom), R - L, VH - B - h(Bottom)), Bottom, lastRow(Bottom));
    // Each corner piece is continued twice: here sideways from its outer column, further down
    // upwards or downwards from its outer row.
    part(QRectF(0, T - h(LeftTop), L - w(LeftTop), h(LeftTop)), LeftTop, firstColumn(LeftTop));
    part(QRectF(0, B, L - w(LeftBottom), h(LeftBottom)), LeftBottom, firstColumn(LeftBottom));
    part(QRectF(R + w(RightTop), T - h(RightTop), VW - R - w(RightTop), h(RightTop)), RightTop, lastColumn(RightTop));
    part(QRectF(R + w(RightBottom), B, VW - R - w(RightBottom), h(RightBottom)), RightBottom,
         lastColumn(RightBottom));
    part(QRectF(L - w(LeftTop), 0, w(LeftTop), T - h(LeftTop)), LeftTop, firstRow(LeftTop));
    part(QRectF(R, 0, w(RightTop), T - h(RightTop)), RightTop, firstRow(RightTop));
    part(QRectF(L - w(LeftBottom), B + h(LeftBottom), w(LeftBottom), VH - B - h(LeftBottom)), LeftBottom,
         lastRow(LeftBottom));
    part(QRectF(R, B + h(RightBottom), w(RightBottom), VH - B - h(RightBottom)), RightBottom, lastRow(RightBottom));
    // The pieces themselves come last, over the fills. Side pieces stretch only along the page
    // edge, and corners keep their own size.
    part(QRectF(L - w(Left), T, w(Left), B - T), Left, whole(Left));
    part(QRectF(R, T, w(Right), B - T), Right, whole(Right));
    part(QRectF(L, T - h(Top), R - L, h(Top)), Top, whole(Top));
    part(QRectF(L, B, R - L, h(Bottom)), Bottom, whole(Bottom));
    part(QRectF(L - w(LeftTop), T - h(LeftTop), w(LeftTop), h(LeftTop)), LeftTop, whole(LeftTop));
    part(QRectF(R, T - h(RightTop), w(RightTop), h(RightTop)), RightTop, whole(RightTop));
    part(QRectF(L - w(LeftBottom), B, w(LeftBottom), h(LeftBottom)), LeftBottom, whole(LeftBottom));
    part(QRectF(R, B, w(RightBottom), h(RightBottom)), RightBottom, whole(RightBottom));
}

void CReportPE::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kPaletteFormat)) {
        event->acceptProposedAction();
    } else {
        // After an ignored enter event Qt sends no move or drop for this drag, so the handlers
        // below need no format check.
        event->ignore();
    }
}

void CReportPE::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void CReportPE::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
}

void CReportPE::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // The position is in viewport pixels, neither mapped by toPage nor snapped, and the payload is
    // not read here; both are left to the receiver.
    emit itemDropped(QPoint(qRound(event->posF().x()), qRound(event->posF().y())));
}
