#pragma once
// The main thread's longest gap while it lives: how late a 10 ms timer
// fired at worst, the lateness a user feels as a frozen window.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace hxtest {

class MainThreadGaps {
public:
    MainThreadGaps() {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last - kIntervalMs);
            m_last = now;
        });
        m_last = m_clock.elapsed();
        m_timer.start();
    }
    // Milliseconds the timer was late at worst, so far.
    qint64 longestMs() const { return m_longest; }

private:
    static constexpr int kIntervalMs = 10;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace hxtest
