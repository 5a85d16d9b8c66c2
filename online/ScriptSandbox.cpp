#include "online/ScriptSandbox.h"

#include "online/OnlineLog.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// Times the runs of all sandboxes. Runs nest (a step may start another step,
// in its own engine or another's, directly or while it waits), so the
// watchdog keeps them as a stack of frames. Each frame counts the time it
// was running; a wait stops the frames below it. The main thread only takes
// an uncontended lock per run and wakes the watchdog only when a run ends
// sooner than the watchdog's next planned look.
class ScriptSandbox::Watchdog {
public:
    // How a run ended.
    enum class End { InTime, OutOfTime, Stopped };

    Watchdog() : m_thread([this] { loop(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // Starts timing a run; false when runs are nested too deep.
    bool push(QJSEngine* engine, int limitMs, int wallMs) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frames.size() >= size_t(maxNesting)) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        settle(now);
        Clock::time_point deadline = wallMs > 0 ? now + std::chrono::milliseconds(wallMs) : Clock::time_point::max();
        if (!m_frames.empty()) {
            deadline = std::min(deadline, m_frames.back().deadline);
        }
        m_frames.push_back({engine, std::chrono::milliseconds(limitMs > 0 ? limitMs : 0), {}, deadline, End::InTime});
        if (nextDeadline(now) < m_wakeAt) {
            m_wake.notify_one();
        }
        return true;
    }

    // Ends the innermost run and says how it ended.
    End pop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point now = Clock::now();
        settle(now);
        expire(now);
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame.end != End::InTime) {
            // The engine stays stopped while an outer run on it is stopped
            // too; otherwise it may run again.
            bool outerStopped = false;
            for (const Frame& f : m_frames) {
                outerStopped = outerStopped || (f.engine == frame.engine && f.end != End::InTime);
            }
            if (!outerStopped) {
                frame.engine->setInterrupted(false);
            }
        }
        return frame.end;
    }

    void pause() {
        std::lock_guard<std::mutex> lock(m_mutex);
        settle(Clock::now());
        m_pauses.push_back(m_frames.size());
    }

    void resume() {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point now = Clock::now();
        settle(now);
        if (!m_pauses.empty()) {
            m_pauses.pop_back();
        }
        if (nextDeadline(now) < m_wakeAt) {
            m_wake.notify_one();
        }
    }

    // A wait of a running script registers its loop, so a stop can end it.
    bool addWait(QEventLoop* loop) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frames.empty() || !loop) {
            return false;
        }
        m_waits.push_back(loop);
        return true;
    }
    void removeWait(QEventLoop* loop) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waits.erase(std::remove(m_waits.begin(), m_waits.end(), loop), m_waits.end());
    }

    // Stops every run; returns the loops of their waits, to be quit.
    std::vector<QEventLoop*> stopAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Frame& f : m_frames) {
            if (f.end == End::InTime) {
                f.end = End::Stopped;
                f.engine->setInterrupted(true);
            }
        }
        return m_frames.empty() ? std::vector<QEventLoop*>() : m_waits;
    }

    End state() {
        std::lock_guard<std::mutex> lock(m_mutex);
        expire(Clock::now());
        End end = End::InTime;
        for (const Frame& f : m_frames) {
            if (f.end != End::InTime) {
                end = f.end;
            }
        }
        return end;
    }

    // Milliseconds left before the first overall limit of the running
    // scripts; -1 when none applies.
    int wallLeft() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frames.empty()) {
            return -1;
        }
        const Clock::time_point deadline = m_frames.back().deadline; // the nearest, by construction
        if (deadline == Clock::time_point::max()) {
            return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return int(std::max<long long>(0, std::min<long long>(left, INT_MAX)));
    }

    // The watchdog of the sandboxes that live; a new one when none does.
    static std::shared_ptr<Watchdog> shared() {
        std::shared_ptr<Watchdog> watchdog = current().lock();
        if (!watchdog) {
            watchdog = std::make_shared<Watchdog>();
            current() = watchdog;
        }
        return watchdog;
    }
    // The same, or null when no sandbox lives (nothing is being timed).
    static std::shared_ptr<Watchdog> existing() { return current().lock(); }

private:
    static std::weak_ptr<Watchdog>& current() {
        static std::weak_ptr<Watchdog> watchdog; // main thread only
        return watchdog;
    }

    struct Frame {
        QJSEngine* engine;
        std::chrono::milliseconds limit; // running time; 0: none
        Clock::duration used;
        Clock::time_point deadline; // overall; max: none
        End end;
    };

    size_t activeFrom() const { return m_pauses.empty() ? 0 : m_pauses.back(); }

    // Adds the time since the last settlement to every running frame.
    void settle(Clock::time_point now) {
        const Clock::duration spent = now - m_settledAt;
        m_settledAt = now;
        for (size_t i = activeFrom(); i < m_frames.size(); ++i) {
            m_frames[i].used += spent;
        }
    }

    // Stops the frames whose running time or overall time is up.
    void expire(Clock::time_point now) {
        for (size_t i = 0; i < m_frames.size(); ++i) {
            Frame& f = m_frames[i];
            const bool running = i >= activeFrom();
            if (f.end == End::InTime &&
                (now >= f.deadline || (running && f.limit.count() > 0 && f.used >= f.limit))) {
                f.end = End::OutOfTime;
                f.engine->setInterrupted(true); // thread-safe
            }
        }
    }

    Clock::time_point nextDeadline(Clock::time_point now) const {
        Clock::time_point next = Clock::time_point::max();
        for (size_t i = 0; i < m_frames.size(); ++i) {
            const Frame& f = m_frames[i];
            if (f.end != End::InTime) {
                continue;
            }
            next = std::min(next, f.deadline);
            if (i >= activeFrom() && f.limit.count() > 0) {
                next = std::min(next, now + std::max(Clock::duration::zero(), f.limit - f.used));
            }
        }
        return next;
    }

    void loop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            const Clock::time_point now = Clock::now();
            settle(now);
            expire(now);
            m_wakeAt = nextDeadline(now);
            if (m_wakeAt == Clock::time_point::max()) {
                m_wake.wait(lock);
            } else {
                m_wake.wait_until(lock, m_wakeAt);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Frame> m_frames;
    std::vector<size_t> m_pauses; // number of frames when each wait began
    std::vector<QEventLoop*> m_waits; // loops of the running scripts' waits
    Clock::time_point m_settledAt = Clock::now();
    Clock::time_point m_wakeAt = Clock::time_point::max();
    bool m_stop = false;
    std::thread m_thread; // last: starts after the members above exist
};

ScriptSandbox::ScriptSandbox(QObject* tools)
    : m_engine(std::make_unique<QJSEngine>()), m_watchdog(Watchdog::shared()) {
    // A tools object without a parent would otherwise belong to the engine,
    // which deletes it when it collects garbage.
    QQmlEngine::setObjectOwnership(tools, QQmlEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("PTools"), m_engine->newQObject(tools));
}

ScriptSandbox::~ScriptSandbox() = default;

QJSValue ScriptSandbox::run(const QString& script, const QString& what) {
    qCDebug(lcOnline).noquote() << "Script run:" << what << "length" << script.size();
    if (!m_watchdog->push(m_engine.get(), m_timeLimitMs, m_wallLimitMs)) {
        qCWarning(lcOnline).noquote() << "Script error:" << what << "nested too deep; not run";
        return m_engine->newErrorObject(QJSValue::RangeError, QStringLiteral("Scripts nested too deep"));
    }
    QJSValue result = m_engine->evaluate(script, QString(), 1);
    switch (m_watchdog->pop()) {
    case Watchdog::End::OutOfTime:
        qCWarning(lcOnline).noquote() << "Script error:" << what << "ran longer than" << m_timeLimitMs
                                      << "ms, or longer than" << m_wallLimitMs << "ms with its waits, and was stopped";
        return m_engine->newErrorObject(QJSValue::GenericError, QStringLiteral("Script ran out of time"));
    case Watchdog::End::Stopped:
        qCWarning(lcOnline).noquote() << "Script error:" << what << "was stopped";
        return m_engine->newErrorObject(QJSValue::GenericError, QStringLiteral("Script stopped"));
    case Watchdog::End::InTime:
        break;
    }
    if (result.isError()) {
        qCWarning(lcOnline).noquote() << "Script error:" << what << errorSummary(result);
    }
    return result;
}

QString ScriptSandbox::errorSummary(const QJSValue& error) {
    QString kind = error.property(QStringLiteral("name")).toString();
    if (kind.isEmpty() || kind == QLatin1String("undefined")) {
        kind = QStringLiteral("Error");
    }
    const QJSValue line = error.property(QStringLiteral("lineNumber"));
    return line.isNumber() ? kind + QStringLiteral(" at line ") + QString::number(line.toInt()) : kind;
}

void ScriptSandbox::stopRuns() {
    const std::shared_ptr<Watchdog> watchdog = Watchdog::existing();
    if (!watchdog) {
        return;
    }
    for (QEventLoop* loop : watchdog->stopAll()) {
        loop->quit();
    }
}

QString ScriptSandbox::stopReason() {
    const std::shared_ptr<Watchdog> watchdog = Watchdog::existing();
    switch (watchdog ? watchdog->state() : Watchdog::End::InTime) {
    case Watchdog::End::OutOfTime:
        return QStringLiteral("Script ran out of time");
    case Watchdog::End::Stopped:
        return QStringLiteral("Script stopped");
    case Watchdog::End::InTime:
        break;
    }
    return QString();
}

ScriptSandbox::WaitScope::WaitScope(QEventLoop* loop) : m_watchdog(Watchdog::existing()) {
    if (m_watchdog) {
        m_watchdog->pause();
        if (m_watchdog->addWait(loop)) {
            m_loop = loop;
        }
    }
}

ScriptSandbox::WaitScope::~WaitScope() {
    if (m_watchdog) {
        if (m_loop) {
            m_watchdog->removeWait(m_loop);
        }
        m_watchdog->resume();
    }
}

int ScriptSandbox::WaitScope::limit(int timeoutMs) const {
    if (!m_watchdog) {
        return timeoutMs;
    }
    if (m_watchdog->state() != Watchdog::End::InTime) {
        return 0;
    }
    const int left = m_watchdog->wallLeft();
    return left < 0 ? timeoutMs : std::min(timeoutMs, left);
}
