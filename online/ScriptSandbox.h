#pragma once
// The JavaScript engine in which parser scripts run. A plain QJSEngine with
// no extensions (no console, no file, process or network access); the one
// object scripts reach is the tools object published as the global "PTools".
//
// Every run has a time limit on the script's own running time. The waits
// the program itself bounds (a fetch a script asked for, a page the host
// waits for) do not count: a WaitScope stops the clock of every script on
// the call stack, in every sandbox, while it lives. A run that outlives its
// limit is interrupted and logged as a "Script error:".
//
// Main thread only (one watchdog thread does the timing).

#include <QJSValue>
#include <QString>

#include <memory>

class QJSEngine;
class QObject;

class ScriptSandbox {
public:
    class Watchdog; // shared by all sandboxes; internal

    static constexpr int defaultTimeLimitMs = 5000;
    // Runs nested deeper than this (a step that starts itself through the
    // tools object) are refused, so a script cannot exhaust the stack.
    static constexpr int maxNesting = 16;

    // `tools` is published as "PTools"; it must outlive the sandbox and
    // stays owned by C++ (the engine never deletes it).
    explicit ScriptSandbox(QObject* tools);
    ~ScriptSandbox();
    ScriptSandbox(const ScriptSandbox&) = delete;
    ScriptSandbox& operator=(const ScriptSandbox&) = delete;

    // 0 or less switches the limit off.
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    int timeLimit() const { return m_timeLimitMs; }

    // Evaluates a script (no file name, first line 1). `what` names it in
    // the log ("parser Colnect step 3"); the log gives that and the script's
    // length, never its text or result. A script that throws, does not
    // parse, runs out of time or nests too deep gives an error value, and
    // the error is logged as "Script error:" with errorSummary().
    QJSValue run(const QString& script, const QString& what);

    // An error value as the log gives it: its kind and line ("TypeError at
    // line 3"). Its message is left out, as it may quote the script's values.
    static QString errorSummary(const QJSValue& error);

    QJSEngine* engine() const { return m_engine.get(); }

    // While one lives, the scripts that are running wait for the program:
    // their time does not count. Runs started meanwhile are timed as usual.
    class WaitScope {
    public:
        WaitScope();
        ~WaitScope();
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        std::shared_ptr<Watchdog> m_watchdog;
    };

private:
    std::unique_ptr<QJSEngine> m_engine;
    std::shared_ptr<Watchdog> m_watchdog;
    int m_timeLimitMs = defaultTimeLimitMs;
};
