/*
 * Raises each requested size to the stored floor before passing it to QLabel. These functions hide
 * non-virtual QWidget ones, so a call through a QLabel or QWidget pointer skips the floor.
 */
#include "widgets/CFastEdit.h"

#include <QMoveEvent>

CFastEdit::CFastEdit(QWidget* parent) : QLabel(parent) {}

void CFastEdit::setAllowSetMinimumSize(bool allow) {
    if (!allow) {
        // The floor is read on locking, so a minimum set earlier counts and a later one does not.
        m_minimumFloor = minimumSize();
    }
    m_allowSetMinimumSize = allow;
}

void CFastEdit::resize(int w, int h) {
    if (!m_allowSetMinimumSize) {
        w = qMax(w, m_minimumFloor.width());
        h = qMax(h, m_minimumFloor.height());
    }
    QLabel::resize(w, h);
}

void CFastEdit::setMinimumSize(int w, int h) {
    if (!m_allowSetMinimumSize) {
        w = qMax(w, m_minimumFloor.width());
        h = qMax(h, m_minimumFloor.height());
    }
    QLabel::setMinimumSize(w, h);
}

void CFastEdit::setMinimumWidth(int w) {
    QLabel::setMinimumWidth(m_allowSetMinimumSize ? w : qMax(w, m_minimumFloor.width()));
}

void CFastEdit::setMinimumHeight(int h) {
    QLabel::setMinimumHeight(m_allowSetMinimumSize ? h : qMax(h, m_minimumFloor.height()));
}

void CFastEdit::moveEvent(QMoveEvent* event) {
    QLabel::moveEvent(event);
    // The inner move() arrives here again with x at 0, fails this test and ends the recursion.
    if (parentWidget() && event->pos().x() > 0) {
        move(qMin(event->pos().x(), 0), event->pos().y());
    }
}
