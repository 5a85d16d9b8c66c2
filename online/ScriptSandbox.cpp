#include "online/ScriptSandbox.h"

#include "online/OnlineLog.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <chrono>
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
    bool push(QJSEngine* engine, int limitMs) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frames.size() >= size_t(maxNesting)) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        settle(now);
        m_frames.push_back({engine, std::chrono::milliseconds(limitMs > 0 ? limitMs : 0), {}, false});
        if (limitMs > 0 && now + m_frames.back().limit < m_wakeAt) {
            m_wake.notify_one();
        }
        return true;
    }

    // Ends the innermost run; true when it ran out of time.
    bool pop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        settle(Clock::now());
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame.overran) {
            // The engine stays stopped while an outer run on it is out of
            // time too; otherwise it may run again.
            bool outerOverran = false;
            for (const Frame& f : m_frames) {
                outerOverran = outerOverran || (f.engine == frame.engine && f.overran);
            }
            if (!outerOverran) {
                frame.engine->setInterrupted(false);
            }
        }
        return frame.overran;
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
        std::chrono::milliseconds limit; // 0: none
        Clock::duration used;
        bool overran;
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

    Clock::time_point nextDeadline(Clock::time_point now) const {
        Clock::time_point next = Clock::time_point::max();
        for (size_t i = activeFrom(); i < m_frames.size(); ++i) {
            const Frame& f = m_frames[i];
            if (f.limit.count() > 0 && !f.overran) {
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
            for (size_t i = activeFrom(); i < m_frames.size(); ++i) {
                Frame& f = m_frames[i];
                if (f.limit.count() > 0 && !f.overran && f.used >= f.limit) {
                    f.overran = true;
                    f.engine->setInterrupted(true); // thread-safe
                }
            }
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
    if (!m_watchdog->push(m_engine.get(), m_timeLimitMs)) {
        qCWarning(lcOnline).noquote() << "Script error:" << what << "nested too deep; not run";
        return m_engine->newErrorObject(QJSValue::RangeError, QStringLiteral("Scripts nested too deep"));
    }
    QJSValue result = m_engine->evaluate(script, QString(), 1);
    const bool overran = m_watchdog->pop();
    if (overran) {
        qCWarning(lcOnline).noquote() << "Script error:" << what << "ran longer than" << m_timeLimitMs
                                      << "ms and was stopped";
        return m_engine->newErrorObject(QJSValue::GenericError, QStringLiteral("Script ran out of time"));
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

ScriptSandbox::WaitScope::WaitScope() : m_watchdog(Watchdog::existing()) {
    if (m_watchdog) {
        m_watchdog->pause();
    }
}

ScriptSandbox::WaitScope::~WaitScope() {
    if (m_watchdog) {
        m_watchdog->resume();
    }
}
