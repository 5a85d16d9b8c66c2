/*
 * Paints a check-box row by hand and tracks its checked and hover state. Changes of either state
 * schedule a repaint, and paintEvent draws the background, the text, the box and, if checked, the
 * tick, in that order. Clicks are not handled here, so a caller has to toggle the row through
 * setChecked.
 */
#include "widgets/AweasomeListWidgetItemCheckbox.h"

#include "settings/CAppSettings.h"
#include "widgets/IconEngine.h"

#include <QPainter>

namespace {
// The box of a row: the size and border of the themes' check-box indicator.
constexpr int kRowBoxSide = 14;
const QColor kRowBoxBorder(0x8a, 0x8a, 0x8a);
} // namespace

AweasomeListWidgetItemCheckbox::AweasomeListWidgetItemCheckbox(CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings) {
    setMouseTracking(true);
}

void AweasomeListWidgetItemCheckbox::setChecked(bool on) {
    setChecked(on, true);
}

// The state is stored before the signal goes out, so a slot reading getChecked() sees the new
// value. The signal is sent even if the value did not change; a slot that sets the state again
// must pass false for emitSignal or it will recurse.
void AweasomeListWidgetItemCheckbox::setChecked(bool on, bool emitSignal) {
    checked = on;
    update();
    if (emitSignal) {
        emit valueCustomChanged();
    }
}

void AweasomeListWidgetItemCheckbox::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    isMouseEntered = true;
    update();
}

void AweasomeListWidgetItemCheckbox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    isMouseEntered = false;
    update();
}

void AweasomeListWidgetItemCheckbox::paintEvent(QPaintEvent*) {
    const int h = height();
    // Read on every paint, so a changed uiScale takes effect at the next repaint; null settings
    // mean a scale of 1.
    const double scale = settings ? settings->uiScale : 1.0;
    QPainter painter(this);
    painter.fillRect(rect(), isMouseEntered ? hoverBackgroundColor : QColor(Qt::white));
    QFont textFont = font();
    if (scale > 1.0) {
        textFont = IconEngine::getFont(false);
        // pointSizeF() is -1 for a font sized in pixels, and setPointSizeF needs a positive value,
        // hence the floor of 1. A 12 point font at scale 1.5 becomes 13.5.
        textFont.setPointSizeF(qMax(1.0, textFont.pointSizeF() * scale * 0.75));
    }
    painter.setFont(textFont);
    painter.setPen(textColor);
    // Starts the text 6 pixels past the right edge of iconRect: with no padding and a height of
    // 20, at x = 26.
    painter.drawText(rect().translated(int(paddingIconLeft + h + paddingIconRight + 6), 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    // The box is drawn in both states, so an unticked row reads as one that
    // can be ticked; the tick goes inside it.
    const QRect iconRect(int(paddingIconLeft), int(paddingIconTop), int(paddingIconRight + h),
                         int(h + paddingIconBottom));
    // The box grows with the scale but stays 2 pixels smaller than the icon area, and never drops
    // below 4. In a 20 by 20 area, scale 1 gives 14, while scale 2 asks for 28 and gets 18.
    const int side =
        qMax(4, qMin(qRound(kRowBoxSide * qMax(scale, 0.1)), qMin(iconRect.width(), iconRect.height()) - 2));
    QRect box(0, 0, side, side);
    box.moveCenter(iconRect.center());
    painter.setPen(kRowBoxBorder);
    painter.setBrush(Qt::white);
    // drawRect with a one pixel pen covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk to keep the box at side pixels.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (!checked) {
        return;
    }
    QFont glyphFont = IconEngine::getFont(false);
    glyphFont.setPointSizeF(9 * qMax(scale, 0.1));
    glyphFont.setStyle(QFont::StyleNormal);
    glyphFont.setWeight(50);
    glyphFont.setUnderline(false);
    painter.setFont(glyphFont);
    painter.setPen(iconColor);
    painter.drawText(iconRect, Qt::AlignCenter, IconEngine::text(checkGlyph));
}
