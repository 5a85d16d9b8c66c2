#pragma once
// Disables a control while the action it started runs a nested event loop
// (a file chooser, a message box), so a second click cannot start it again;
// enables it again on leaving the scope, unless the control is gone.

#include <QPointer>
#include <QWidget>

class BusyGuard {
public:
    explicit BusyGuard(QWidget* control) : control(control), wasEnabled(control && control->isEnabled()) {
        if (wasEnabled) {
            control->setEnabled(false);
        }
    }
    ~BusyGuard() {
        if (wasEnabled && control) {
            control->setEnabled(true);
        }
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    QPointer<QWidget> control;
    bool wasEnabled;
};
