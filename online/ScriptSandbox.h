#pragma once
// The JavaScript engine in which parser scripts run. A plain QJSEngine with
// no extensions (no console, no file, process or network access); the one
// object scripts reach is the tools object published as the global "PTools".
//
// Every run has a time limit on the script's own running time. The waits
// the program itself bounds (a fetch a script asked for, a page the host
// waits for) do not count there: a WaitScope stops that clock of every
// script on the call stack, in every sandbox, while it lives. Every run also
// has an overall limit on the time from its start to its end, waits
// included, so a script that fetches in a loop ends too; a run started
// inside another ends no later than the outer one. A run that outlives a
// limit, or that stopRuns() stopped, is interrupted, the waits it is in end,
// and it is logged as a "Script error:".
//
// Main thread only (one watchdog thread does the timing).

#include <QJSValue>
#include <QString>

class QEventLoop;

#include <memory>

class QJSEngine;
class QObject;

class ScriptSandbox {
public:
    class Watchdog; // shared by all sandboxes; internal

    static constexpr int defaultTimeLimitMs = 5000;
    // Three minutes: a run that asks for the item page and two pictures
    // waits up to four times 30 s.
    static constexpr int defaultWallLimitMs = 180000;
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
    // The overall limit of each run, waits included; 0 or less: none.
    void setWallLimit(int ms) { m_wallLimitMs = ms; }
    int wallLimit() const { return m_wallLimitMs; }

    // Stops every running script, in every sandbox: each is interrupted, the
    // waits it is in end at once, and its run ends with the error "Script
    // stopped". Nothing happens when no script runs. The look-up dialogs'
    // Cancel and Close call it.
    static void stopRuns();
    // Why the running scripts may not go on: "Script ran out of time" or
    // "Script stopped"; empty while they may, and when none runs. The host
    // starts no fetch for a run that may not go on.
    static QString stopReason();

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
    // their running time does not count (their overall time does). Runs
    // started meanwhile are timed as usual.
    class WaitScope {
    public:
        // `loop` (may be null) is the loop that waits: stopRuns() quits it
        // when the wait belongs to a running script.
        explicit WaitScope(QEventLoop* loop = nullptr);
        ~WaitScope();
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;
        // How long a wait of timeoutMs may last within the overall limits
        // of the running scripts: timeoutMs, less when a limit comes first,
        // 0 when they may not go on.
        int limit(int timeoutMs) const;

    private:
        std::shared_ptr<Watchdog> m_watchdog;
        QEventLoop* m_loop = nullptr;
    };

private:
    std::unique_ptr<QJSEngine> m_engine;
    std::shared_ptr<Watchdog> m_watchdog;
    int m_timeLimitMs = defaultTimeLimitMs;
    int m_wallLimitMs = defaultWallLimitMs;
};
