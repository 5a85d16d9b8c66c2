/*
 * Paints a tool button entirely by itself, without calling QToolButton's painting. The enter and
 * leave handlers keep a hover flag that paintEvent() combines with the pressed, checked and
 * enabled states to choose frame, text colour and offset. Painting also clears the flag.
 */
#include "widgets/CDrawButton.h"

#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

CDrawButton::CDrawButton(QWidget* parent) : QToolButton(parent) {
    setIcon(QIcon(QPixmap::fromImage(triangleImage())));
}

QImage CDrawButton::triangleImage() {
    QImage image(5, 3, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared to transparent first. The black rows
    // are then 5, 3 and 1 pixels wide.
    image.fill(qRgba(255, 255, 255, 0));
    const QRgb black = qRgba(0, 0, 0, 255);
    for (int x = 0; x < 5; ++x) {
        image.setPixel(x, 0, black);
    }
    for (int x = 1; x < 4; ++x) {
        image.setPixel(x, 1, black);
    }
    image.setPixel(2, 2, black);
    return image;
}

void CDrawButton::enterEvent(QEvent* event) {
    m_hovered = true;
    QToolButton::enterEvent(event);
}

void CDrawButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    QToolButton::leaveEvent(event);
}

void CDrawButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool sunken = isDown() || isChecked();
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 3, 3);
    const int h = qMax(1, height());
    if (sunken || (m_hovered && isEnabled())) {
        // A shadow that darkens the top few pixels; lighter while hovered.
        const int strength = sunken ? 100 : 40;
        // Stops are pixel depths divided by the height: at height 15 they lie at 0.4, 0.67 and
        // 0.73. qMin keeps them within the gradient's 0 to 1 on very low buttons. A strength of 40
        // fades through 12 and 8 to 0.
        QLinearGradient gradient(0, 0, 0, h);
        gradient.setColorAt(0, QColor(0, 0, 0, strength));
        gradient.setColorAt(qMin(1.0, 6.0 / h), QColor(0, 0, 0, strength * 30 / 100));
        gradient.setColorAt(qMin(1.0, 10.0 / h), QColor(0, 0, 0, strength * 30 / 100));
        gradient.setColorAt(qMin(1.0, 11.0 / h), QColor(0, 0, 0, strength * 20 / 100));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillPath(path, gradient);
        painter.setPen(QPen(QColor(190, 190, 190, 150), 1));
        painter.drawPath(path);
    }
    // Moves icon and text one pixel right and down while pressed or checked.
    const int shift = sunken ? 1 : 0;
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(128, 128, 128));
    const QPixmap pixmap = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // Pixmap sizes count device pixels; 64 x 64 at ratio 2 takes 32 x 32 in the layout below.
    const QSize ps = pixmap.isNull() ? QSize(0, 0) : pixmap.size() / pixmap.devicePixelRatio();
    if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        const int ix = (width() - ps.width()) / 2 + shift;
        painter.drawPixmap(ix, 5 + shift, pixmap);
        const QRect textRect(shift, 5 + ps.height() + shift, width(), height() - 5 - ps.height());
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, text());
    } else {
        const int iy = (height() - ps.height()) / 2 + shift;
        painter.drawPixmap(5 + shift, iy, pixmap);
        const int tx = 5 + ps.width() + 8 + shift;
        painter.drawText(QRect(tx, shift, width() - tx, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    // The flag is set again by the next enter; a repaint after the mouse left
    // without a leave event must not keep the frame.
    m_hovered = false;
}
