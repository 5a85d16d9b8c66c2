#pragma once
// One of the eight resize grips of a template editor item. A grip lives on
// the item's parent (the canvas page), not on the item, so it may stick out
// of it; dragging it resizes the item on the 8-pixel grid, never below
// 16 x 16 pixels, never beyond the item's maximum size, and never while the
// pointer is within 16 pixels of the canvas page's far edge for the grip's
// side.

#include <QPoint>
#include <QRect>
#include <QWidget>

class CTEPageItemHandle : public QWidget {
    Q_OBJECT
public:
    // Place of the grip around its item.
    enum Type : int {
        TopLeft = 0,
        Top = 1,
        TopRight = 2,
        Right = 3,
        BottomRight = 4,
        Bottom = 5,
        BottomLeft = 6,
        Left = 7,
    };

    // Made on target's parent, 8 x 8 pixels, hidden. target must have a parent.
    CTEPageItemHandle(QWidget* target, Type type);

    Type type() const { return m_type; }
    bool isActive() const { return m_bActive; }
    // An inactive grip is outlined in red, shows the arrow and ignores the mouse.
    void setActive(bool active);
    void updateCursor();

    // Geometry changes bounded by the grid: at least 16 (or the minimum
    // size), and nothing at all when a side exceeds the maximum. The edge
    // meant to stay stays when a side was raised to the minimum.
    void trySetGeometry(QWidget* target, int x, int y, int w, int h);
    // At least 16 and the minimum size each way; Qt keeps the maximum.
    void tryResize(QWidget* target, int w, int h);

    static bool isLeftSide(Type type) { return type == TopLeft || type == BottomLeft || type == Left; }
    static bool isRightSide(Type type) { return type == TopRight || type == Right || type == BottomRight; }
    static bool isTopSide(Type type) { return type == TopLeft || type == Top || type == TopRight; }
    static bool isBottomSide(Type type) { return type == BottomRight || type == Bottom || type == BottomLeft; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_pTarget = nullptr;
    Type m_type = TopLeft;
    int m_nStepX = 8;
    int m_nStepY = 8;
    QPoint m_pressPoint;
    QRect m_pressGeometry;
    bool m_bActive = true;
};
