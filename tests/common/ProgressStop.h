#pragma once
// Stop clicked in a command's progress box part-way through its run, as a
// user clicks it: while the object lives, the first turn of the event loop
// that finds a shown progress box with its bar at `fraction` of its range or
// beyond clicks the box's visible Cancel button.

#include "widgets/CProgressDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

namespace hxtest {

class ProgressStop {
public:
    explicit ProgressStop(double fraction) : m_fraction(fraction) {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { poll(); });
        m_poll.start(0);
    }
    bool clicked() const { return m_value >= 0; }
    // The bar's value and range when Stop was clicked.
    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    // Milliseconds since the click.
    double sinceClickMs() const { return m_clock.isValid() ? m_clock.nsecsElapsed() / 1e6 : -1; }

private:
    void poll() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<CProgressDialog*>(window);
            if (!box || !box->isVisible() || box->value() < m_fraction * box->maximum()) {
                continue;
            }
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->text() == QLatin1String("Cancel")) {
                    m_poll.stop();
                    m_value = box->value();
                    m_maximum = box->maximum();
                    m_clock.start();
                    button->click();
                    return;
                }
            }
        }
    }

    double m_fraction = 0;
    int m_value = -1;
    int m_maximum = 0;
    QTimer m_poll;
    QElapsedTimer m_clock;
};

} // namespace hxtest
