#pragma once
// Two stacked push buttons that act as one ribbon control.
//
// The widget itself comes with the composite controls; the static pause
// below is what the columnar popup menu waits before it shows itself.

#include <QWidget>

class AweasomeDoubleButtonVertical : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Waits ms milliseconds in a local event loop (events keep running),
    // ended by a single-shot timer that is deleted afterwards.
    static void wait(int ms);
};
