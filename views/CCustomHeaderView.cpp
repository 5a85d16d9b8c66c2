/*
 * Emits the mouse press signal after QHeaderView has handled the press, so receivers see the
 * result.
 */
#include "views/CCustomHeaderView.h"

CCustomHeaderView::CCustomHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

void CCustomHeaderView::mousePressEvent(QMouseEvent* event) {
    QHeaderView::mousePressEvent(event);
    emit mousePressEventSignal(event);
}
