#include "database/FormulaRunner.h"

#include <QJSEngine>
#include <QLocale>
#include <QRegularExpression>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

bool isIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Position of the first character that is neither blank nor inside a comment.
int firstSignificant(const QString& s) {
    int i = 0;
    const int n = s.size();
    while (i < n) {
        if (s.at(i).isSpace()) {
            ++i;
        } else if (s.midRef(i, 2) == QLatin1String("//")) {
            while (i < n && s.at(i) != QLatin1Char('\n')) {
                ++i;
            }
        } else if (s.midRef(i, 2) == QLatin1String("/*")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

bool startsWithWord(const QString& s, int at, QLatin1String word) {
    if (s.midRef(at, word.size()) != word) {
        return false;
    }
    const int after = at + word.size();
    return after >= s.size() || !isIdentifierChar(s.at(after));
}

// Whether a script that parses as one expression has the same completion
// value and effects as that expression returned from a sloppy function:
// scripts whose first token would start a declaration or a block, and scripts
// that could see the function's own scope, are left to evaluate().
bool mayWrapAsExpression(const QString& script) {
    if (script.contains(QLatin1String("arguments")) || script.contains(QLatin1String("eval")) ||
        script.contains(QLatin1String("new.target"))) {
        return false;
    }
    const int at = firstSignificant(script);
    if (at >= script.size() || script.at(at) == QLatin1Char('{')) {
        return false;
    }
    for (const char* word : {"function", "class", "async", "let"}) {
        if (startsWithWord(script, at, QLatin1String(word))) {
            return false;
        }
    }
    return true;
}

QString withoutTrailingSemicolons(QString script) {
    int end = script.size();
    while (end > 0 && (script.at(end - 1).isSpace() || script.at(end - 1) == QLatin1Char(';'))) {
        --end;
    }
    script.truncate(end);
    return script;
}

// Texts through which a script can reach a global variable without writing
// its name, or keep code that does so for later runs.
bool mayReachGlobalsIndirectly(const QString& script) {
    static const char* const words[] = {"this", "globalThis", "eval", "Function", "function", "=>",
                                        "constructor", "with", "\\", "Reflect", "Proxy", "import"};
    for (const char* word : words) {
        if (script.contains(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}

} // namespace

// One thread per runner that interrupts the engine when a run outlives the
// limit. The evaluating thread only takes an uncontended lock per run; the
// watchdog wakes about once per limit while runs go on and sleeps otherwise.
struct FormulaRunner::Watchdog {
    explicit Watchdog(QJSEngine* engine) : engine(engine), thread([this] { run(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_one();
        thread.join();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop) {
            if (!armed) {
                idle = true;
                wake.wait(lock);
                idle = false;
                continue;
            }
            const auto deadline = armedAt + limit;
            if (Clock::now() < deadline) {
                wake.wait_until(lock, deadline);
                continue; // re-check: the run may have ended or been replaced
            }
            if (!timedOut) {
                timedOut = true;
                engine->setInterrupted(true);
            }
            wake.wait(lock);
        }
    }

    QJSEngine* engine;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool armed = false;
    bool idle = false;
    bool timedOut = false;
    Clock::time_point armedAt;
    std::chrono::milliseconds limit{defaultTimeLimitMs};
    std::thread thread; // last: starts after the members above exist
};

FormulaRunner::FormulaRunner(QJSEngine* engine) : m_engine(engine) {}

FormulaRunner::~FormulaRunner() = default;

void FormulaRunner::setTimeLimit(int ms) {
    m_timeLimitMs = ms;
    m_timedOutScripts.clear();
}

void FormulaRunner::beginBudget(int ms, int perRunUs) {
    m_budget = Budget();
    m_budget.active = true;
    m_budget.allowedNs = qint64(qMax(0, ms)) * 1000000;
    m_budget.perRunNs = qint64(qMax(0, perRunUs)) * 1000;
}

void FormulaRunner::endBudget() {
    m_budget = Budget();
}

void FormulaRunner::arm(int ms) {
    if (ms <= 0) {
        return;
    }
    if (!m_watchdog) {
        m_watchdog = std::make_unique<Watchdog>(m_engine);
    }
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(m_watchdog->mutex);
        m_watchdog->armed = true;
        m_watchdog->timedOut = false;
        m_watchdog->armedAt = Clock::now();
        m_watchdog->limit = std::chrono::milliseconds(ms);
        notify = m_watchdog->idle;
    }
    if (notify) {
        m_watchdog->wake.notify_one();
    }
}

bool FormulaRunner::disarm() {
    if (!m_watchdog) {
        return false;
    }
    bool timedOut = false;
    {
        std::lock_guard<std::mutex> lock(m_watchdog->mutex);
        m_watchdog->armed = false;
        timedOut = m_watchdog->timedOut;
        m_watchdog->timedOut = false;
    }
    if (timedOut) {
        // The watchdog only interrupts while armed, so once disarmed the
        // engine can be released for the next run.
        m_engine->setInterrupted(false);
        m_watchdog->wake.notify_one();
    }
    return timedOut;
}

QJSValue FormulaRunner::timedOutError() const {
    return m_engine->newErrorObject(QJSValue::GenericError, QStringLiteral("Interrupted"));
}

QJSValue FormulaRunner::compiledFor(const QString& script) {
    const auto found = m_compiled.constFind(script);
    if (found != m_compiled.constEnd()) {
        return found.value();
    }
    // Compiling a script costs far more than running a small one, so a
    // script that is one expression is compiled once into a function that
    // returns it. Both checks are prefixed by "throw" so that nothing runs
    // while they parse; the script must parse as a function body (so it is
    // a valid program) and as a parenthesised expression.
    QJSValue compiled;
    const QString expression = withoutTrailingSemicolons(script);
    if (mayWrapAsExpression(expression)) {
        const QString asBody = QStringLiteral("throw 0;\n(function(){\n") + script + QStringLiteral("\n})");
        const QString wrapper = QStringLiteral("(function(){ return (\n") + expression + QStringLiteral("\n); })");
        if (!m_engine->evaluate(asBody).isError() &&
            !m_engine->evaluate(QStringLiteral("throw 0;\n") + wrapper).isError()) {
            const QJSValue function = m_engine->evaluate(wrapper);
            if (function.isCallable()) {
                compiled = function;
            }
        }
    }
    if (m_compiled.size() >= 256) {
        m_compiled.clear();
    }
    m_compiled.insert(script, compiled);
    return compiled;
}

QJSValue FormulaRunner::evaluate(const QString& script) {
    // Any script run here may leave code behind that reads globals later.
    mayBindNamedOnly(script);
    int limitMs = m_timeLimitMs;
    bool cutByBudget = false;
    if (m_budget.active && !m_budget.spent) {
        m_budget.allowedNs += m_budget.perRunNs;
        const qint64 leftMs = (m_budget.allowedNs - m_budget.usedNs) / 1000000;
        if (leftMs < 1) {
            m_budget.spent = true;
        } else if (limitMs <= 0 || leftMs < limitMs) {
            limitMs = int(leftMs);
            cutByBudget = true;
        }
    }
    if (m_timedOutScripts.contains(script) || budgetSpent()) {
        m_lastTimedOut = true;
        m_lastResult = timedOutError();
        return m_lastResult;
    }
    const auto started = Clock::now();
    QJSValue function = compiledFor(script);
    arm(limitMs);
    QJSValue result = function.isCallable() ? function.call() : m_engine->evaluate(script, QString(), 1);
    m_lastTimedOut = disarm();
    if (m_budget.active) {
        m_budget.usedNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started).count();
        if (m_budget.usedNs >= m_budget.allowedNs || (m_lastTimedOut && cutByBudget)) {
            m_budget.spent = true;
        }
    }
    if (m_lastTimedOut) {
        if (!cutByBudget) {
            m_timedOutScripts.insert(script, true);
        }
        result = timedOutError();
    }
    m_lastResult = result;
    return result;
}

bool FormulaRunner::mayBindNamedOnly(const QString& script) {
    if (!m_bindAll && script != m_lastCheckedScript) {
        m_bindAll = mayReachGlobalsIndirectly(script);
        m_lastCheckedScript = script;
    }
    return !m_bindAll;
}

FormulaRunner::BindingPlan* FormulaRunner::cachedPlan(const QString& script,
                                                      const std::function<bool(const BindingPlan&)>& sameFields) {
    for (BindingPlan& plan : m_plans) {
        if (plan.bindAll == m_bindAll && plan.script == script && sameFields(plan)) {
            return &plan;
        }
    }
    return nullptr;
}

FormulaRunner::BindingPlan& FormulaRunner::storePlan(BindingPlan plan) {
    constexpr int kPlans = 4;
    if (m_plans.size() < kPlans) {
        m_plans.append(std::move(plan));
        return m_plans.last();
    }
    BindingPlan& slot = m_plans[m_nextPlan];
    m_nextPlan = (m_nextPlan + 1) % kPlans;
    slot = std::move(plan);
    return slot;
}

void FormulaRunner::setGlobals(const QStringList& names, const QVector<QJSValue>& values) {
    if (names.isEmpty()) {
        return;
    }
    if (names != m_binderNames || !m_binder.isCallable()) {
        // function(a0, a1, ...) { g["name0"] = a0; ... } with the names as
        // JSON string literals, so any field id is a safe property key.
        QString source = QStringLiteral("(function(){ var g = this; return function(");
        for (int i = 0; i < names.size(); ++i) {
            source += (i ? QStringLiteral(",a") : QStringLiteral("a")) + QString::number(i);
        }
        source += QStringLiteral("){");
        for (int i = 0; i < names.size(); ++i) {
            QString literal = names.at(i);
            literal.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            QString escaped;
            for (const QChar c : qAsConst(literal)) {
                if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029) {
                    escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                } else {
                    escaped += c;
                }
            }
            source += QStringLiteral("g[\"") + escaped + QStringLiteral("\"]=a") + QString::number(i) +
                      QLatin1Char(';');
        }
        source += QStringLiteral("}; })()");
        m_binder = m_engine->evaluate(source);
        m_binderNames = names;
    }
    if (!m_binder.isCallable()) {
        // Cannot happen with escaped names; fall back to plain properties.
        QJSValue global = m_engine->globalObject();
        for (int i = 0; i < names.size() && i < values.size(); ++i) {
            global.setProperty(names.at(i), values.at(i));
        }
        return;
    }
    QJSValueList arguments;
    arguments.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        arguments.append(i < values.size() ? values.at(i) : QJSValue());
    }
    m_binder.call(arguments);
}

float FormulaRunner::toNumber(const QString& text, const QLocale& locale) {
    bool ok = false;
    const float whole = locale.toFloat(text, &ok);
    if (ok) {
        return whole;
    }
    static const QRegularExpression digitRuns(QStringLiteral("[\\d]+(?:[,|.|`|'| ]?[\\d]+)*"));
    const QRegularExpressionMatch runs = digitRuns.match(text);
    if (!runs.hasMatch()) {
        return 0;
    }
    QString m = runs.captured(0);
    const QString group = QRegularExpression::escape(QString(locale.groupSeparator()));
    const QString decimal = QRegularExpression::escape(QString(locale.decimalPoint()));
    const QRegularExpression localeForm(QStringLiteral("[\\d]+(?:[") + group + QStringLiteral("]?[\\d]+)*(?:[") +
                                        decimal + QStringLiteral("]?[\\d]+)?"));
    const QRegularExpressionMatch inLocale = localeForm.match(m);
    if (!inLocale.hasMatch()) {
        return 0;
    }
    if (inLocale.captured(0) == m) {
        const float value = locale.toFloat(m, &ok);
        if (ok) {
            return value;
        }
    }

    QVector<int> separators;
    for (int i = 0; i < m.size(); ++i) {
        if (!m.at(i).isDigit()) {
            separators.append(i);
        }
    }
    if (!separators.isEmpty()) {
        const QChar first = m.at(separators.first());
        for (int k = 1; k + 1 < separators.size(); ++k) {
            if (m.at(separators.at(k)) != first) {
                return 0;
            }
        }
        const int lastPos = separators.last();
        const QChar last = m.at(lastPos);
        const QChar g = locale.groupSeparator();
        const QChar d = locale.decimalPoint();
        if (separators.size() == 1) {
            m[lastPos] = (lastPos == m.size() - 4) ? g : d;
        } else if (last != first) {
            const int lastS = separators.at(separators.size() - 2);
            if (lastPos - lastS == 4) {
                for (int k = 0; k + 1 < separators.size(); ++k) {
                    m[separators.at(k)] = g;
                }
                m[lastPos] = d;
            }
        } else {
            if (lastPos != m.size() - 4) {
                return 0;
            }
            for (const int at : qAsConst(separators)) {
                m[at] = g;
            }
        }
    }
    const float value = locale.toFloat(m, &ok);
    return ok ? value : 0;
}
