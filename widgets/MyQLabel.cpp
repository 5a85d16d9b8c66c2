/*
 * Hands out the stored pixmap before QLabel sees the event; a directly connected slot must not
 * delete the label, which is still used afterwards.
 */
#include "widgets/MyQLabel.h"

#include <QMouseEvent>

MyQLabel::MyQLabel(QWidget* parent) : QLabel(parent) {}

void MyQLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit clicked(m_fullPixmap);
    }
    QLabel::mousePressEvent(event);
}

void MyQLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked(m_fullPixmap);
    }
    QLabel::mouseDoubleClickEvent(event);
}
