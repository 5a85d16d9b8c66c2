/*
 * Draws a glyph over whatever QLabel paints, turned by the current angle. The timer calls rotate,
 * which advances the angle and repaints at once; paintEvent then turns the painter to match.
 * Stopping the timer leaves the angle as it is.
 */
#include "widgets/AweasomeLabel.h"

#include "widgets/IconEngine.h"

#include <QPainter>

AweasomeLabel::AweasomeLabel(QWidget* parent, Qt::WindowFlags flags) : AweasomeLabel(QString(), parent, flags) {}

AweasomeLabel::AweasomeLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags) {
    connect(&timer, &QTimer::timeout, this, &AweasomeLabel::rotate);
}

void AweasomeLabel::setRotateTime(int ms) {
    rotateTime = ms;
    if (ms != 0) {
        timer.start(ms);
    } else {
        timer.stop();
    }
}

void AweasomeLabel::rotate() {
    // 90, 180, 270, 360, 90, ...: 360 draws like 0.
    angle = angle <= 270 ? angle + 90 : (angle + 90) % 360;
    repaint();
}

void AweasomeLabel::paintEvent(QPaintEvent* event) {
    if (!displayed) {
        return;
    }
    QLabel::paintEvent(event);
    const QString glyph = IconEngine::text(faIcon);
    // Without a glyph the label still shows its QLabel content, painted above.
    if (glyph.isEmpty()) {
        return;
    }
    const int W = width();
    const int H = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(currentIconColor.isValid() ? currentIconColor : QColor(Qt::black));
    QFont font = IconEngine::getFont(false);
    // QFont accepts only pixel sizes above zero, hence the floor of 1.
    font.setPixelSize(qMax(1, iconFontPixelSize));
    painter.setFont(font);
    // Rotation is about the origin, so the origin first moves to the corner that brings the turned
    // rectangle back into view. At 90 degrees a point (x, y) lands on (W - y, x): in a 40 by 40
    // label the centre (20, 20) stays at (20, 20). Angles 0 and 360 need no shift.
    if (angle == 270) {
        painter.translate(0, H);
    } else if (angle == 180) {
        painter.translate(W, H);
    } else if (angle == 90) {
        painter.translate(W, 0);
    }
    painter.rotate(angle);
    painter.drawText(QRect(0, 0, W, H), Qt::AlignCenter, glyph);
}
