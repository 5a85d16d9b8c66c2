/*
 * Keeps a shown flag in step with the popup's show and hide events and turns hiding, presses and
 * focus loss into signals for its owner.
 */
#include "views/CMenu.h"

#include <QDebug>
#include <QRandomGenerator>

CMenu::CMenu(QWidget* parent) : QMenu(parent) {}

void CMenu::hideTearOffMenu() {
    qDebug() << "CMenu::hideTearOffMenu()";
    QMenu::hideTearOffMenu();
}

void CMenu::showEvent(QShowEvent* event) {
    isShowed = true;
    QWidget::showEvent(event);
}

void CMenu::hideEvent(QHideEvent* event) {
    qDebug() << "CMenu::hideEvent(QHideEvent *e)";
    // Cleared before hideEventSignal() goes out, so a slot that asks getIsShowed() gets false.
    isShowed = false;
    QMenu::hideEvent(event);
    emit hideEventSignal();
}

void CMenu::mousePressEvent(QMouseEvent* event) {
    qDebug() << " CMenu ::mousePressEvent(QMouseEvent *e)  " << QRandomGenerator::global()->bounded(1000);
    // Emitted ahead of QMenu's own handling, so directly connected slots run before the press can
    // trigger an action.
    emit mousePressSignal();
    QMenu::mousePressEvent(event);
}

void CMenu::focusOutEvent(QFocusEvent* event) {
    qDebug() << " void CMenu::focusOutEvent(QFocusEvent *ev) ";
    emit focusOutSignal();
    QWidget::focusOutEvent(event);
}
