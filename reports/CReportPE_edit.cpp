// Pointer and keyboard editing of the current page: a press selects the
// topmost frame under the pointer, the grips of the selected frame resize
// or rotate it, a drag inside moves the frame or pans its content, Delete
// removes the selection after a question, and two commands change the
// drawing order.
#include "reports/CReportPE.h"

#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/ReportGeometry.h"
#include "settings/StaticTranslate.h"
#include "widgets/CInfoDlgWin.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFadeOutSteps = 3;
constexpr int kFadeInSteps = 5;

// Indexed by the grip number from gripAt, so the order must match the list in gripRect: four
// corners, left, right, bottom, move bar, rotate grip, two content buttons.
const Qt::CursorShape kGripCursors[] = {
    Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
    Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeAllCursor,
    Qt::OpenHandCursor,  Qt::OpenHandCursor,  Qt::OpenHandCursor,
};

// Resizing keeps the proportions at the corners for these contents (and a
// frame without content); the others resize freely.
bool resizesFreely(const CREPageItem* frame) {
    if (!frame->content) {
        return false;
    }
    // Texts, pictures and blocks fall to the default and keep their proportions, which a free
    // resize would distort.
    switch (frame->content->type) {
    case CREPageItem::ItDataField:
    case CREPageItem::ItLabel:
    case CREPageItem::ItListImage:
    case CREPageItem::ItIcon:
    case CREPageItem::ItBarcode:
        return true;
    default:
        return false;
    }
}

// Gives the grips their numbers: 0 to 3 are corners, 4 to 6 sides, 7 the move bar, 8 the rotate
// grip. The press and resize code and the cursor table rely on these numbers, and i must be from 0
// to 10.
QRectF gripRect(const STracker& t, int i) {
    const QRectF* const all[] = {&t.topLeft,     &t.topRight,     &t.bottomLeft,         &t.bottomRight,
                                 &t.leftMiddle,  &t.rightMiddle,  &t.bottomMiddle,       &t.moveBar,
                                 &t.rotateGrip,  &t.contentScaleButton, &t.contentResetButton};
    return *all[i];
}

} // namespace

// Fades and currentItem point to frames of the old page, so they are dropped before the switch,
// along with a drag in progress. Setting the same page again changes nothing.
void CReportPE::setCurrentPage(CREPage* page) {
    if (page == currentPage) {
        return;
    }
    fades.clear();
    currentItem = nullptr;
    editMode = EmNone;
    currentPage = page;
}

// Call this before deleting frames: the fades and currentItem hold plain pointers that would
// otherwise dangle. If the edited frame is among them, the drag ends too.
void CReportPE::forgetFrames(const QList<CREPageItem*>& frames) {
    fades.erase(std::remove_if(fades.begin(), fades.end(),
                               [&frames](const STrackerFade& f) { return frames.contains(f.item); }),
                fades.end());
    if (frames.contains(currentItem)) {
        currentItem = nullptr;
        editMode = EmNone;
    }
}

// Records the state at the press. Move, rotate and resize work from it on each pointer event
// instead of from the last result, so rounding errors do not add up. currentItem must be set.
void CReportPE::takeSnapshot(const QPointF& p) {
    startTransform = currentItem->transform;
    startAngle = currentItem->angle;
    startShape = currentItem->shape;
    startRect = currentItem->getShapeBoundRect();
    pressPoint = p;
}

// A frame has at most one fade at a time. If one is already running it goes on in its own
// direction and the new request is dropped.
void CReportPE::addFade(CREPageItem* frame, bool fadeIn) {
    for (const STrackerFade& f : fades) {
        if (f.item == frame) {
            return;
        }
    }
    const int steps = fadeIn ? kFadeInSteps : kFadeOutSteps;
    fades.push_back({steps, steps, fadeIn, frame});
}

// Returns the number of the grip under p, or -1. Where grips overlap the lowest number wins, so a
// corner comes before the move bar. The grips are computed anew on each call because they depend
// on the view transform.
int CReportPE::gripAt(const QPointF& p) {
    STracker grips;
    currentItem->genTrackers(&grips, currentItem->getShapeBoundRect(), calcDocViewTransform(), style.get());
    for (int i = 0; i <= 10; ++i) {
        if (gripRect(grips, i).contains(p)) {
            return i;
        }
    }
    return -1;
}

void CReportPE::mousePressEvent(QMouseEvent* event) {
    if (!event) {
        pressWithoutEvent();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || !currentPage) {
        viewport()->update();
        return;
    }
    const QPointF p = toPage(event->pos());
    lastPoint = p;
    QList<CREPageItem*> sel;
    currentPage->getSelected(sel, false);
    // The grips of the selected frame are tried before the frames under the pointer, so a grip
    // lying over another frame still works. With several frames selected, the first is the one
    // edited.
    if (!sel.isEmpty()) {
        currentItem = sel.first();
        emit selectionChanged();
        const int g = gripAt(p);
        if (g >= 0 && g <= 6) {
            editMode = resizesFreely(currentItem) ? EmResizeFree : EmResize;
            grip = g;
            takeSnapshot(p);
        } else if (g == 7) {
            editMode = EmMove;
            takeSnapshot(p);
        } else if (g == 8) {
            editMode = EmRotate;
            takeSnapshot(p);
        }
    }
    // No grip started an edit, so the press chooses a frame anew; pressing an empty spot clears
    // the selection.
    if (editMode == EmNone) {
        currentPage->unselectAll();
        QList<CREPageItem*> under;
        if (currentPage->getObjectsList(p, under)) {
            under.first()->selected = true;
        }
        emit selectionChanged();
        QList<CREPageItem*> now;
        currentPage->getSelected(now, false);
        // Frames that lost the selection fade out and a newly selected one fades in. Going from A
        // to B gives one fade each; pressing A again while it alone is selected gives none.
        for (CREPageItem* frame : qAsConst(sel)) {
            if (now.isEmpty() || frame != now.first()) {
                addFade(frame, false);
            }
        }
        if (!now.isEmpty() && !sel.contains(now.first())) {
            addFade(now.first(), true);
        }
        if (!now.isEmpty()) {
            currentItem = now.first();
            if (currentItem->content) {
                // The same press can go straight on into a drag: locked content moves with its
                // frame, unlocked content is panned inside it. A frame without content is just
                // selected.
                editMode = currentItem->contentLocked ? EmMove : EmPan;
                takeSnapshot(p);
            }
        }
    }
    viewport()->update();
}

void CReportPE::pressWithoutEvent() {
    emit selectionChanged();
}

void CReportPE::mouseMoveEvent(QMouseEvent* event) {
    const bool held = event->buttons() & Qt::LeftButton;
    // An edit mode without the left button held means the release did not arrive here, so this
    // move ends the drag. While merely hovering, release stays false, or the grip cursor would be
    // reset to the arrow.
    mouseProcessEvent(event, !(held || editMode == EmNone));
}

void CReportPE::mouseReleaseEvent(QMouseEvent* event) {
    mouseProcessEvent(event, true);
}

void CReportPE::leaveEvent(QEvent*) {
    // Without an event the last known point is used, so a running drag ends where the pointer was
    // last seen.
    mouseProcessEvent(nullptr, true);
}

// Common path of move, release and leave. The step for the current mode runs first and the mode is
// cleared after it, so the release position still counts.
void CReportPE::mouseProcessEvent(QMouseEvent* event, bool release) {
    if (event) {
        lastPoint = toPage(event->pos());
    }
    const QPointF p = lastPoint;
    switch (editMode) {
    case EmNone:
        hover(p);
        break;
    case EmPan:
        panContent(p);
        break;
    case EmMove:
        moveFrame(p);
        break;
    case EmRotate:
        rotateFrame(p, release);
        break;
    case EmResize:
    case EmResizeFree:
        resizeFrame(p);
        break;
    default:
        break;
    }
    if (editMode != EmNone) {
        viewport()->update();
    }
    if (release) {
        editMode = EmNone;
        viewport()->setCursor(Qt::ArrowCursor);
    }
}

void CReportPE::hover(const QPointF& p) {
    QList<CREPageItem*> sel;
    if (currentPage) {
        currentPage->getSelected(sel, false);
    }
    if (sel.isEmpty()) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    // gripAt works on currentItem, so it has to be set before the call.
    currentItem = sel.first();
    const int g = gripAt(p);
    viewport()->setCursor(g >= 0 ? kGripCursors[g] : Qt::ArrowCursor);
}

void CReportPE::panContent(const QPointF& p) {
    if (!currentItem || !currentItem->content) {
        return;
    }
    // The distance on the page is converted to the content's own space: divided by the frame's
    // scale, then turned back by its angle.
    QPointF d = p - pressPoint;
    d = QPointF(d.x() / axisDivisor(currentItem->transform.m11()), d.y() / axisDivisor(currentItem->transform.m22()));
    d = QTransform().rotate(-currentItem->angle).map(d);
    currentItem->content->transform.translate(d.x(), d.y());
    // translate adds to the present transform, so each step must cover just the distance since the
    // last one. This is why pan advances pressPoint, unlike the other drags.
    pressPoint = p;
}

void CReportPE::moveFrame(const QPointF& p) {
    if (!currentItem) {
        return;
    }
    QPointF q = startRect.topLeft() + (p - pressPoint);
    // Snapping comes before the page limits, so at an edge the page wins over the grid.
    if (snapOn == 1) {
        q = snapPoint(q, 1);
    }
    const double w = startRect.width();
    const double h = startRect.height();
    // The first term stops the frame at the left edge, the second pulls it back from the right.
    // With a page 800 wide and a frame 200 wide, x 700 gives 700 - 100 = 600, and x -20 gives 0.
    const double x = std::max(q.x(), 0.0) + std::min(0.0, currentPage->width - (q.x() + w));
    const double y = std::max(q.y(), 0.0) + std::min(0.0, currentPage->height - (q.y() + h));
    currentItem->fitToRect(QRectF(x, y, w, h), false);
}

void CReportPE::rotateFrame(const QPointF& p, bool release) {
    if (!currentItem) {
        return;
    }
    QPointF c = startRect.center();
    QPointF from = pressPoint;
    QPointF to = p;
    const double a = findAngleBetweenVectors(&c, &from, &to);
    // The angle is measured from the press, so the frame goes back to its state at the press
    // first. Otherwise each pointer move would add the whole angle again.
    currentItem->transform = startTransform;
    currentItem->shape = startShape;
    currentItem->rotate(-a, release);
    const QPointF now = currentItem->getShapeBoundRect().center();
    // Brings the centre back to where it was at the press, so the frame turns in place. The shift
    // is divided by the scale because translate works in the units before scaling.
    currentItem->transform.translate((c.x() - now.x()) / axisDivisor(currentItem->transform.m11()),
                                     (c.y() - now.y()) / axisDivisor(currentItem->transform.m22()));
    if (currentItem->content) {
        const QPointF centre = startShape.boundingRect().center();
        // The content's transform is built anew as a turn about the centre of the starting shape.
        // With a start angle of 30 and a of 10, the content ends at 20.
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(startAngle - a);
        t.translate(-centre.x(), -centre.y());
        currentItem->content->transform = t;
    }
}

// Works out the wanted rectangle from the grip and the pointer distance, snaps it, fits it to the
// page, then applies it either in proportion or freely.
void CReportPE::resizeFrame(QPointF p) {
    if (!currentItem) {
        return;
    }
    const double W = currentPage->width;
    const double H = currentPage->height;
    // The pointer is held to the page, so dragging far outside it does not keep growing the frame.
    p.setX(qBound(0.0, p.x(), W));
    p.setY(qBound(0.0, p.y(), H));
    double dx = p.x() - pressPoint.x();
    double dy = p.y() - pressPoint.y();
    QPointF P = startRect.topLeft();
    QSizeF S = startRect.size();
    // The proportion kept by a corner; a frame of no width or height (only a
    // damaged file holds one) has none to keep.
    const double E = S.width() > 0 && S.height() > 0 ? S.width() / S.height() : 1.0;
    const bool corner = grip <= 3;
    if (editMode == EmResize && corner) {
        // At a corner the height follows the width and the pointer's vertical movement is ignored.
        // For a 200 by 100 frame, E is 2: dragging grip 3 by 40 gives dy 20 and 240 by 120. The
        // sign flips for grips 1 and 2, where width grows as y runs the other way.
        dy = (grip == 0 || grip == 3) ? dx / E : -dx / E;
    }
    // A grip on the left or top moves the origin and changes the size by the opposite amount,
    // which keeps the far edge still.
    switch (grip) {
    case 0:
        P += QPointF(dx, dy);
        S += QSizeF(-dx, -dy);
        break;
    case 1:
        P += QPointF(0, dy);
        S += QSizeF(dx, -dy);
        break;
    case 2:
        P += QPointF(dx, 0);
        S += QSizeF(-dx, dy);
        break;
    case 3:
        S += QSizeF(dx, dy);
        break;
    case 4:
        P += QPointF(dx, 0);
        S += QSizeF(-dx, 0);
        break;
    case 5:
        S += QSizeF(dx, 0);
        break;
    case 6:
        S += QSizeF(0, dy);
        break;
    default:
        break;
    }
    const double stepX = snapStep(gridStepX);
    // Rounds to the nearest grid line, halves upwards: with a step of 10, 14.9 gives 10 and 15
    // gives 20.
    const auto roundX = [stepX](double v) { return std::floor(v / stepX + 0.5) * stepX; };
    QRectF r;
    if (editMode == EmResize && corner) {
        double left = P.x();
        double width = S.width();
        if (snapOn == 1) {
            left = roundX(P.x());
            width = roundX(left + S.width()) - left;
        }
        // Just the horizontal edges are snapped; the height is recomputed from the width. For the
        // top grips the top takes up the difference so that the bottom stays. With E 2 and a size
        // of 243 by 121.5 snapped to width 240, dh is -1.5 and the top moves down by 1.5.
        const double dh = width / E - S.height();
        const double top = (grip == 0 || grip == 1) ? P.y() - dh : P.y();
        r = QRectF(left, top, width, S.height() + dh);
    } else if (snapOn == 1) {
        const QPointF topLeft = snapPoint(P, 1);
        const QPointF bottomRight = snapPoint(topLeft + QPointF(S.width(), S.height()), 1);
        r = QRectF(topLeft, bottomRight);
    } else {
        r = QRectF(P, S);
    }
    const QRectF R2 = CREPageItem::fitToPageR(r, QSizeF(W, H), grip, 0);
    if (editMode == EmResize) {
        // If fitting to the page changed the proportion, this step is dropped and the frame keeps
        // its last good size. Rounding to 5 places ignores floating point noise.
        if (corner && cround(R2.width() / R2.height(), 5) != cround(E, 5)) {
            return;
        }
        currentItem->fitToRect(R2, false);
        return;
    }
    // A free resize reshapes the frame, so it starts from the shape and transform at the press,
    // not from the previous step's result.
    currentItem->shape = startShape;
    currentItem->transform = startTransform;
    currentItem->fitToRect(R2, true);
    // Reshaping can shift the frame; the difference is taken out so that its top left corner lands
    // on that of R2.
    const QPointF now = currentItem->getShapeBoundRect().topLeft();
    currentItem->transform.translate((R2.x() - now.x()) / axisDivisor(currentItem->transform.m11()),
                                     (R2.y() - now.y()) / axisDivisor(currentItem->transform.m22()));
}

void CReportPE::keyPressEvent(QKeyEvent* event) {
    // Deleting is refused during a drag, whose steps still work on the selected frame. The key is
    // passed on to the base class in either case.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && editMode == EmNone) {
        deleteSelectedItems();
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Closes the gaps in the block ordinals of the current page while keeping their order: 0, 2, 3
// become 0, 1, 2. Equal ordinals keep the order of the items list, because insertion goes before
// the first greater one.
void CReportPE::renumberBlockItems() {
    QList<CREPageItem*> ordered;
    for (CREPageItem* frame : qAsConst(currentPage->items)) {
        CREPageItem* c = frame->content;
        if (!c || c->type != CREPageItem::ItBlock) {
            continue;
        }
        auto at = std::find_if(ordered.begin(), ordered.end(),
                               [c](const CREPageItem* other) { return other->blockOrdinal > c->blockOrdinal; });
        ordered.insert(at, c);
    }
    for (int i = 0; i < ordered.size(); ++i) {
        ordered[i]->blockOrdinal = i;
    }
}

void CReportPE::deleteSelectedItems() {
    if (!currentPage) {
        return;
    }
    QList<CREPageItem*> sel;
    currentPage->getSelected(sel, false);
    if (sel.isEmpty()) {
        return;
    }
    QWidget* owner = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget()->parentWidget()
                                                                      : nullptr;
    const QString text = StaticTranslate::t(QStringLiteral("Are You sure?")) + QStringLiteral("\r\n") +
                         StaticTranslate::t(QStringLiteral("Do You want to delete selected item?"));
    // An answer of 0 is the consent; with another result nothing is removed.
    if (CInfoDlgWin::showAskMessageBox(StaticTranslate::t(QStringLiteral("Question")), text, settings, owner, nullptr,
                                       false) != 0) {
        return;
    }
    // The frames leave the fades and the pointer state before they go.
    forgetFrames(sel);
    for (CREPageItem* frame : qAsConst(sel)) {
        const int at = currentPage->items.indexOf(frame);
        // Deletes a frame only after it has left the page's list, so renumberBlockItems does not
        // meet a deleted one.
        if (at >= 0) {
            currentPage->items.removeAt(at);
            delete frame;
            renumberBlockItems();
        }
    }
    // The selection is gone without a mouse press, so listeners are told here.
    pressWithoutEvent();
    viewport()->update();
}

void CReportPE::moveToFrontSelItems() {
    if (!currentPage) {
        return;
    }
    QList<CREPageItem*> sel;
    currentPage->getSelected(sel, false);
    // The end of the items list is the front. Moving A and then C in A, B, C, D gives B, D, A, C.
    for (CREPageItem* frame : qAsConst(sel)) {
        currentPage->items.removeOne(frame);
        currentPage->items.append(frame);
    }
    if (!sel.isEmpty()) {
        viewport()->update();
    }
}

void CReportPE::moveToBackSelItems() {
    if (!currentPage) {
        return;
    }
    QList<CREPageItem*> sel;
    currentPage->getSelected(sel, false);
    // The start of the list is the back. sel is a list of its own, so reordering items does not
    // disturb the loop.
    for (CREPageItem* frame : qAsConst(sel)) {
        currentPage->items.removeOne(frame);
        currentPage->items.prepend(frame);
    }
    if (!sel.isEmpty()) {
        viewport()->update();
    }
}
