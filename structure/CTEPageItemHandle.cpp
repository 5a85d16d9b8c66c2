/*
 * Lets the user resize a target widget by dragging one of the grips at its border. A press stores
 * the pointer position and the target's geometry; moves then derive the new size from the total
 * distance, cut to the step, and apply it at once through tryResize() or trySetGeometry(). Release
 * has nothing left to apply. Positions are in the coordinates of the page, the common parent of
 * grip and target.
 */
#include "structure/CTEPageItemHandle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

Qt::CursorShape cursorOf(CTEPageItemHandle::Type type) {
    switch (type) {
    case CTEPageItemHandle::TopLeft:
    case CTEPageItemHandle::BottomRight:
        return Qt::SizeFDiagCursor;
    case CTEPageItemHandle::TopRight:
    case CTEPageItemHandle::BottomLeft:
        return Qt::SizeBDiagCursor;
    case CTEPageItemHandle::Top:
    case CTEPageItemHandle::Bottom:
        return Qt::SizeVerCursor;
    case CTEPageItemHandle::Right:
    case CTEPageItemHandle::Left:
        return Qt::SizeHorCursor;
    }
    return Qt::ArrowCursor;
}

// Cut down to a multiple of the step; the remainder keeps the sign of v.
int toStep(int v, int step) {
    // With a step of 5, 47 becomes 45 and -7 becomes -5. The step must not be 0.
    return v - v % step;
}

} // namespace

CTEPageItemHandle::CTEPageItemHandle(QWidget* target, Type type)
    : QWidget(target ? target->parentWidget() : nullptr), m_pTarget(target), m_type(type) {
    // CTEPageItem::updateGeometry() relies on this size of 8 when it centres the grips.
    setFixedSize(8, 8);
    setAutoFillBackground(true);
    setMouseTracking(false);
    updateCursor();
    hide();
}

// An inactive grip turns red, shows the plain arrow and does not resize the target.
void CTEPageItemHandle::setActive(bool active) {
    m_bActive = active;
    updateCursor();
    update();
}

void CTEPageItemHandle::updateCursor() {
    setCursor(m_bActive ? cursorOf(m_type) : Qt::ArrowCursor);
}

void CTEPageItemHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_bActive ? QColor(0, 0, 255) : QColor(255, 0, 0));
    painter.drawRect(0, 0, width() - 2, height() - 2);
}

void CTEPageItemHandle::mousePressEvent(QMouseEvent* event) {
    // Accepted before the tests, so that a press on an inactive grip does not pass through to the
    // page either.
    event->accept();
    if (!m_pTarget || !m_bActive || event->button() != Qt::LeftButton) {
        return;
    }
    // The grip moves along with the target during a drag, so its own coordinates would shift; the
    // parent's stay fixed.
    m_pressPoint = mapToParent(event->pos());
    m_pressGeometry = m_pTarget->geometry();
}

void CTEPageItemHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pTarget || !m_bActive || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    event->accept();
    QWidget* page = parentWidget();
    if (!page) {
        return;
    }
    const int pageW = page->width();
    const int pageH = page->height();
    const QPoint at = mapToParent(event->pos());
    const int px = qBound(0, at.x(), pageW);
    const int py = qBound(0, at.y(), pageH);
    const int dx = px - m_pressPoint.x();
    const int dy = py - m_pressPoint.y();

    // Near the far edge of its side a grip does not follow: the item would
    // otherwise be turned inside out against the border.
    const int guardX = 2 * width();
    const int guardY = 2 * height();
    // With 8-pixel grips on a page 600 wide, a left grip stops following beyond x = 584 and a
    // right one below x = 16.
    if ((isLeftSide(m_type) && px > pageW - guardX) || (isRightSide(m_type) && px < guardX) ||
        (isTopSide(m_type) && py > pageH - guardY) || (isBottomSide(m_type) && py < guardY)) {
        return;
    }

    const QRect now = m_pTarget->geometry();
    int w = now.width();
    int h = now.height();
    if (isLeftSide(m_type)) {
        // Measured from the size at the press, so rounding does not add up over many moves: 100
        // wide, dragged 13 to the right at a step of 5, gives 87 and then 85.
        w = toStep(m_pressGeometry.width() - dx, m_nStepX);
    } else if (isRightSide(m_type)) {
        w = toStep(m_pressGeometry.width() + dx, m_nStepX);
    }
    if (isTopSide(m_type)) {
        h = toStep(m_pressGeometry.height() - dy, m_nStepY);
    } else if (isBottomSide(m_type)) {
        h = toStep(m_pressGeometry.height() + dy, m_nStepY);
    }

    // These three grips leave the top left corner where it is, so a change of size is enough.
    if (m_type == Right || m_type == BottomRight || m_type == Bottom) {
        tryResize(m_pTarget, w, h);
        return;
    }
    // The opposite edge stays fixed: an item at x 40, 100 wide, that shrinks to 85 moves to x 55,
    // and its right edge remains at 140.
    const int x = isLeftSide(m_type) ? now.x() + now.width() - w : now.x();
    const int y = isTopSide(m_type) ? now.y() + now.height() - h : now.y();
    trySetGeometry(m_pTarget, x, y, w, h);
}

void CTEPageItemHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_bActive) {
        event->accept();
    }
}

// Raises a size that is too small to the larger of two steps and the target's own minimum, but
// drops the whole change when a size exceeds the maximum.
void CTEPageItemHandle::trySetGeometry(QWidget* target, int x, int y, int w, int h) {
    if (!target) {
        return;
    }
    const int minW = qMax(2 * m_nStepX, target->minimumWidth());
    const int width = qMax(w, minW);
    if (width > target->maximumWidth()) {
        return;
    }
    const int minH = qMax(2 * m_nStepY, target->minimumHeight());
    const int height = qMax(h, minH);
    if (height > target->maximumHeight()) {
        return;
    }
    // When the left edge is moving, x was worked out for the smaller width and must go back by the
    // difference. With a minimum of 10, x 135 and width 5 become x 130 and width 10, so the right
    // edge stays at 140.
    if (w < minW && x != target->x()) {
        x -= minW - w;
    }
    if (h < minH && y != target->y()) {
        y -= minH - h;
    }
    target->setGeometry(x, y, width, height);
}

void CTEPageItemHandle::tryResize(QWidget* target, int w, int h) {
    if (!target) {
        return;
    }
    // Negative sizes from a long drag end at the minimum here, and QWidget::resize() itself keeps
    // to the target's maximum.
    target->resize(std::max({w, 2 * m_nStepX, target->minimumWidth()}),
                   std::max({h, 2 * m_nStepY, target->minimumHeight()}));
}
