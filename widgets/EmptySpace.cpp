/*
 * A spacer that pins its own size and can paint a line. Size changes made through its methods end
 * in resize(int, int), which moves the minimum and maximum along with the size while the matching
 * flag is on.
 */
#include "widgets/EmptySpace.h"

#include <QPainter>

EmptySpace::EmptySpace(QWidget* parent) : QWidget(parent) {}

EmptySpace::EmptySpace(QSize size, QWidget* parent) : QWidget(parent) {
    resize(size);
}

EmptySpace::EmptySpace(int width, int height, QWidget* parent) : QWidget(parent) {
    resize(width, height);
}

EmptySpace::EmptySpace(QColor color, int width, int height, QWidget* parent) : EmptySpace(width, height, parent) {
    setBackground(color);
}

void EmptySpace::resize(QSize size) {
    resize(size.width(), size.height());
}

void EmptySpace::resize(int width, int height) {
    // Limits from an earlier call hold this back: going from height 10 to 20, it stays at 10 until
    // setMinimumHeight(20) forces it up; going back, setMaximumHeight(10) forces it down.
    QWidget::resize(width, height);
    if (fixedHeight) {
        setMinimumHeight(height);
        setMaximumHeight(height);
    }
    if (fixedWidth) {
        setMinimumWidth(width);
        setMaximumWidth(width);
    }
}

void EmptySpace::setWidth(int width) {
    resize(width, height());
}

void EmptySpace::setHeight(int height) {
    resize(width(), height);
}

void EmptySpace::setFixedWidth(bool on) {
    if (fixedWidth && !on) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    fixedWidth = on;
}

void EmptySpace::setFixedHeight(bool on) {
    if (fixedHeight && !on) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    fixedHeight = on;
}

void EmptySpace::setBackground(const QColor& color) {
    background = color;
    backgroundSet = true;
    update();
}

void EmptySpace::paintEvent(QPaintEvent* event) {
    if (!backgroundSet) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QPen pen = painter.pen();
    // The pen is centred on x = 1: a spacer 3 wide gets a 1 pixel line with a free column on
    // either side.
    pen.setWidth(width() - 2);
    pen.setColor(background);
    painter.setPen(pen);
    painter.drawLine(1, 0, 1, height());
}
