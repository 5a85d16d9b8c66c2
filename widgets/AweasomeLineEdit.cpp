/*
 * Draws a horizontal line across a transparent line edit, placed and sized in proportion to the
 * edit's height. The setters store factors and end in drawLine(), which turns them into the pixel
 * values that paintEvent uses. A resize recomputes those values too, and while the fixed flags are
 * on it also pins the size limits.
 */
#include "widgets/AweasomeLineEdit.h"

#include <QPainter>

AweasomeLineEdit::AweasomeLineEdit(QWidget* parent) : QLineEdit(parent) {
    setStyleSheet(QStringLiteral("QLineEdit {background-color: rgba(0, 0, 0, 0); border-width: 0px; "
                                 "padding-left: 0px; padding-right: 0px;}"));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    drawLine();
}

// The factors are kept, so the line follows later height changes: position
// factor * height / 5 from the top, pen width factor * height / 5 (at least
// a hairline).
void AweasomeLineEdit::drawLine() {
    // At height 24 a fifth is 4.8, so factors 1 and 0.35 give a line at 4.8 with a pen 1.68 wide;
    // paintEvent truncates the position to 4.
    const double fifth = height() / 5.0;
    lineY = yFactor * fifth;
    lineHeight = heightFactor * fifth;
    update();
}

void AweasomeLineEdit::drawLine(double y, double height) {
    yFactor = y;
    heightFactor = height;
    drawLine();
}

void AweasomeLineEdit::drawLine(double y) {
    yFactor = y;
    drawLine();
}

void AweasomeLineEdit::setLineHeight(double factor) {
    heightFactor = factor;
    drawLine();
}

void AweasomeLineEdit::setLineY(double factor) {
    yFactor = factor;
    drawLine();
}

void AweasomeLineEdit::resize(QSize size) {
    resize(size.width(), size.height());
}

// Hides the non-virtual QWidget::resize, so the pinning happens only for calls made through this
// type. Limits from an earlier call can clamp the base resize: going from 24 to 30 high, the edit
// stays at 24 until setMinimumHeight(30) makes it grow. When shrinking, setMaximumHeight does the
// same job.
void AweasomeLineEdit::resize(int width, int height) {
    QWidget::resize(width, height);
    if (fixedHeight) {
        setMinimumHeight(height);
        setMaximumHeight(height);
    }
    if (fixedWidth) {
        setMinimumWidth(width);
        setMaximumWidth(width);
    }
    // A hidden widget gets its resize event only when shown, so the line is recomputed here as
    // well.
    drawLine();
}

// Takes a flag, not a width, and hides QWidget::setFixedWidth(int). Turning it on pins nothing
// until the next resize; turning it off lifts the limits that resize has set.
void AweasomeLineEdit::setFixedWidth(bool on) {
    if (fixedWidth && !on) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    fixedWidth = on;
    drawLine();
}

void AweasomeLineEdit::setFixedHeight(bool on) {
    if (fixedHeight && !on) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    fixedHeight = on;
    drawLine();
}

void AweasomeLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
}

void AweasomeLineEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    drawLine();
}

void AweasomeLineEdit::paintEvent(QPaintEvent* event) {
    // The base class paints first so that the line ends up on top.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    QPen pen(lineColor, lineHeight, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawLine(0, int(lineY), width(), int(lineY));
}
