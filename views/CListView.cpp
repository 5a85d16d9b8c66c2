#include "views/CListView.h"

CListView::CListView(QWidget* parent) : QListView(parent) {}

void CListView::selectAll() {
    emit signalSelectAllStart();
    QListView::selectAll();
    emit signalSelectAllEnd();
}

void CListView::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    setFocus();
}

void CListView::keyPressEvent(QKeyEvent* event) {
    QListView::keyPressEvent(event);
    setFocus();
}
