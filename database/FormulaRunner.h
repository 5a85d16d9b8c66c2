#pragma once
// Runs formula scripts on a QJSEngine owned by someone else (the database),
// with a time limit, and binds record values as global variables.

#include <QHash>
#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QJSEngine;
class QLocale;

class FormulaRunner {
public:
    // The engine must outlive the runner. No host objects or extensions are
    // installed: scripts see only the standard library and the bound values.
    explicit FormulaRunner(QJSEngine* engine);
    ~FormulaRunner();
    FormulaRunner(const FormulaRunner&) = delete;
    FormulaRunner& operator=(const FormulaRunner&) = delete;

    static constexpr int defaultTimeLimitMs = 250;

    // A run that takes longer than this is interrupted and gives the error
    // result. Values of 0 or less switch the limit off.
    void setTimeLimit(int ms);
    int timeLimit() const { return m_timeLimitMs; }

    // Evaluates the script at global scope, like QJSEngine::evaluate with no
    // file name and line 1, and returns its completion value (an error value
    // when it does not parse, throws or runs out of time). A script that ran
    // out of time once is not run again by this runner: later calls return
    // the same error at once, so a runaway formula cannot stall a database
    // of many records for hours.
    QJSValue evaluate(const QString& script);
    // Whether the last evaluate() gave the time-limit error.
    bool lastTimedOut() const { return m_lastTimedOut; }

    // One time budget shared by every run from beginBudget() to endBudget()
    // (the recomputation of a whole file as it loads): each run may take at
    // most what is left of it, and once it is spent no script runs until
    // endBudget(); evaluate() then gives the time-limit error at once. Every
    // run adds `perRunUs` to the budget, so that ordinary formulas over a
    // large collection never spend it. Only a run that reaches the time
    // limit of its own marks its script as running out of time: a script the
    // budget cut short or kept from running runs again once the budget has
    // ended.
    void beginBudget(int ms, int perRunUs);
    void endBudget();
    bool budgetActive() const { return m_budget.active; }
    bool budgetSpent() const { return m_budget.active && m_budget.spent; }

    // Sets the global variables names[i] = values[i] in order, with the same
    // effect as QJSValue::setProperty on the global object, through one
    // generated script call (far cheaper than one setProperty per value).
    void setGlobals(const QStringList& names, const QVector<QJSValue>& values);

    // Whether binding only the variables a script names gives the same
    // results as binding every field: false once any script run on this
    // engine could reach global variables without naming them (through the
    // global object, eval, a stored function or an escaped name), since such
    // a script may read any variable, now or later.
    bool mayBindNamedOnly(const QString& script);

    // The variables one script is given over one list of fields: indexes of
    // the fields bound and their variable names. Kept for the last few
    // scripts, so a recomputation over many records works the list out once.
    struct BindingPlan {
        QString script;
        QVector<int> types;
        QStringList fieldIds;
        bool bindAll = false;
        QVector<int> indexes;
        QStringList names;
    };
    // The plan cached for this script whose fields `sameFields` accepts, or
    // nullptr.
    BindingPlan* cachedPlan(const QString& script, const std::function<bool(const BindingPlan&)>& sameFields);
    // Stores a new plan (replacing the oldest) and returns it.
    BindingPlan& storePlan(BindingPlan plan);

    // Reads a number out of a text whatever its group and decimal separators,
    // with the separators of the given locale (single precision).
    static float toNumber(const QString& text, const QLocale& locale);

private:
    struct Watchdog;
    QJSValue compiledFor(const QString& script);
    QJSValue timedOutError() const;
    void arm(int ms);
    bool disarm();

    QJSEngine* m_engine = nullptr;
    int m_timeLimitMs = defaultTimeLimitMs;
    bool m_lastTimedOut = false;
    // Script text -> compiled function giving its completion value, or an
    // undefined value when the script must go through evaluate().
    QHash<QString, QJSValue> m_compiled;
    QHash<QString, bool> m_timedOutScripts;
    QStringList m_binderNames;
    QJSValue m_binder;
    // Keeping the last result alive makes the next evaluation several times
    // cheaper in this engine version.
    QJSValue m_lastResult;
    bool m_bindAll = false;
    QString m_lastCheckedScript;
    QVector<BindingPlan> m_plans;
    int m_nextPlan = 0;
    std::unique_ptr<Watchdog> m_watchdog;
    struct Budget {
        bool active = false;
        bool spent = false;
        qint64 allowedNs = 0;
        qint64 perRunNs = 0;
        qint64 usedNs = 0;
    } m_budget;
};
