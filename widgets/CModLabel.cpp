/*
 * Turns presses and drags into signalClick, with m_pressed limiting move reports to the time
 * between press and release.
 */
#include "widgets/CModLabel.h"

#include <QMouseEvent>

CModLabel::CModLabel(QWidget* parent) : QLabel(parent) {}

void CModLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    emit signalClick(event->localPos().toPoint());
    // A named variable is needed because the signal takes a non-const reference.
    QColor colour = QColor::fromRgba(rgb);
    emit signalClick(colour);
}

void CModLabel::mouseReleaseEvent(QMouseEvent*) { m_pressed = false; }

void CModLabel::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed) {
        emit signalClick(event->localPos().toPoint());
    }
}
