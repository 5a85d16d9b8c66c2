#pragma once
// Counts the style changes a widget itself receives: one for each sheet set
// on it, and for each sheet set on a widget above it.

#include <QEvent>
#include <QObject>
#include <QWidget>

class StyleChanges : public QObject {
public:
    explicit StyleChanges(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::StyleChange ? 1 : 0;
        return false;
    }
};
