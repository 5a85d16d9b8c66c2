/*
 * Pulls a widget back onto its screen and builds a rounded region out of rectangles and ellipses.
 * The position is worked out per axis in local variables and applied in one move at the end. The
 * remaining hooks have empty bodies, and nothing is kept between calls.
 */
#include "settings/StyleHooks.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void ASCheckScreenBoundary(QWidget* widget) {
    if (!widget) {
        return;
    }
    const QScreen* screen = widget->screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // right() and bottom() are the last pixel column and row inside the area.
    int x = widget->x();
    // With right() at 1919, a widget 200 wide at x 1800 overflows by 81 and goes to x 1719.
    const int overflowX = x + widget->width() - area.right();
    if (overflowX > 0) {
        x -= overflowX;
    }
    // This comes after the right-hand correction, which can push a wide widget past the left edge.
    x = qMax(x, area.left());
    int y = widget->y();
    const int overflowY = y + widget->height() - area.bottom();
    if (overflowY > 0) {
        y -= overflowY;
    }
    y = qMax(y, area.top());
    if (x != widget->x() || y != widget->y()) {
        widget->move(x, y);
    }
}

void ASCreateWindow(QWidget* window) {}

void ASProcessResizeEvent(QWidget* widget, QResizeEvent* event) {}

void ASProcessResizeEventMW(QWidget* window, QResizeEvent* event) {}

QRegion ASCreateRoundedRectRegion(const QRect& rect, int r1, int r2) {
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    QRegion region;
    // These two rectangles form a cross that leaves an r1 by r1 square open at each corner for the
    // ellipses.
    region += QRect(QPoint(l + r1, t), QPoint(r - r1, b));
    region += QRect(QPoint(l, t + r1), QPoint(r, b - r1));
    // Both corner points are inclusive, hence the - 1: with l = 0 and r2 = 8 the circle spans
    // columns 0 to 15.
    region += QRegion(QRect(QPoint(l, t), QPoint(l + 2 * r2 - 1, t + 2 * r2 - 1)), QRegion::Ellipse);
    region += QRegion(QRect(QPoint(r - 2 * r2 + 1, t), QPoint(r, t + 2 * r2 - 1)), QRegion::Ellipse);
    region += QRegion(QRect(QPoint(l, b - 2 * r1 + 1), QPoint(l + 2 * r1 - 1, b)), QRegion::Ellipse);
    region += QRegion(QRect(QPoint(r - 2 * r1 + 1, b - 2 * r1 + 1), QPoint(r, b)), QRegion::Ellipse);
    return region;
}
