#pragma once
// Window hooks every dialog calls at fixed points, so that a platform can
// adjust its windows without touching the dialogs. On this platform only
// ASCheckScreenBoundary and ASCreateRoundedRectRegion do anything.

#include <QRegion>

class QRect;
class QResizeEvent;
class QWidget;

// Moves the widget back inside the available area of the screen that shows
// it; a widget wider than that area ends at its left edge. Null is ignored.
void ASCheckScreenBoundary(QWidget* widget);
// Called by the constructor of every dialog frame.
void ASCreateWindow(QWidget* window);
// Called from the resizeEvent of every dialog content.
void ASProcessResizeEvent(QWidget* widget, QResizeEvent* event);
// Called from the main window content's resizeEvent.
void ASProcessResizeEventMW(QWidget* window, QResizeEvent* event);
// A rounded rectangle: the top corners have radius r2, the bottom corners
// and the straight parts r1.
QRegion ASCreateRoundedRectRegion(const QRect& rect, int r1, int r2);
