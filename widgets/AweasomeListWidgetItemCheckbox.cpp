#include "widgets/AweasomeListWidgetItemCheckbox.h"

#include "settings/CAppSettings.h"
#include "widgets/IconEngine.h"

#include <QPainter>

AweasomeListWidgetItemCheckbox::AweasomeListWidgetItemCheckbox(CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings) {
    setMouseTracking(true);
}

void AweasomeListWidgetItemCheckbox::setChecked(bool on) {
    setChecked(on, true);
}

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
    const double scale = settings ? settings->uiScale : 1.0;
    QPainter painter(this);
    painter.fillRect(rect(), isMouseEntered ? hoverBackgroundColor : QColor(Qt::white));
    QFont textFont = font();
    if (scale > 1.0) {
        textFont = IconEngine::getFont(false);
        textFont.setPointSizeF(qMax(1.0, textFont.pointSizeF() * scale * 0.75));
    }
    painter.setFont(textFont);
    painter.setPen(textColor);
    painter.drawText(rect().translated(int(paddingIconLeft + h + paddingIconRight + 6), 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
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
    painter.drawText(QRect(int(paddingIconLeft), int(paddingIconTop), int(paddingIconRight + h),
                           int(h + paddingIconBottom)),
                     Qt::AlignCenter, IconEngine::text(checkGlyph));
}
