/*
 * Accepts mouse presses and context menu requests without calling QToolBar, so neither travels on
 * to the parent widget.
 */
#include "widgets/CToolBar.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QMouseEvent>

CToolBar::CToolBar(QWidget* parent) : QToolBar(parent) {}

void CToolBar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CToolBar::contextMenuEvent(QContextMenuEvent* event) {
    qDebug() << "CToolBar::contextMenuEvent(QContextMenuEvent *)";
    event->accept();
}
