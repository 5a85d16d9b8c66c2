#pragma once
// Removals as slow as a busy disk's, and the times at which the code that
// runs them reports its pace: for the tests that require a long run of
// removals to turn the window's events by time, not only by count.

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <functional>

namespace hxtest {

struct SlowRemovals {
    using Paced = std::function<void(int removed, int total)>;

    int delayMs = 4;
    int removals = 0;
    QList<qint64> at;  // ms from the start at each paced call, and at the return
    QStringList calls; // "ms:removed" of each call, for a failure's message
    qint64 longest = 0; // the longest stretch without a call

    // The removal hook: each removal waits `delayMs` first.
    std::function<bool(const QString&)> remover() {
        return [this](const QString& path) {
            ++removals;
            QThread::msleep(delayMs);
            return QFile::remove(path);
        };
    }

    // Runs `work`, handing it the pace callback, and times the calls.
    void run(const std::function<void(const Paced&)>& work) {
        QElapsedTimer clock;
        clock.start();
        work([this, &clock](int removed, int) {
            at << clock.elapsed();
            calls << QStringLiteral("%1:%2").arg(at.last()).arg(removed);
        });
        at << clock.elapsed();
        for (int i = 0; i < at.size(); ++i) {
            longest = std::max(longest, at.at(i) - (i > 0 ? at.at(i - 1) : 0));
        }
    }
};

} // namespace hxtest
