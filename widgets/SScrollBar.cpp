/*
 * Clips the bar to the handle rectangle that the current style reports for the present value and
 * range. The mask also limits mouse input, so a click beside the handle does not reach the bar.
 */
#include "widgets/SScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

SScrollBar::SScrollBar(QWidget* parent) : SScrollBar(Qt::Vertical, parent) {}

SScrollBar::SScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    connect(this, &QScrollBar::valueChanged, this, &SScrollBar::updateMask);
}

void SScrollBar::updateMask() {
    QStyleOptionSlider option;
    initStyleOption(&option);
    setMask(QRegion(style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this)));
}

void SScrollBar::showEvent(QShowEvent* event) {
    QScrollBar::showEvent(event);
    updateMask();
}
