#pragma once
// The walk of the look-up dialogs over a loaded web page: a step script runs
// once for every element below `body`, in document order, depth first, each
// time before the walk goes into that element's children. The element counts
// are asked in the program's isolated script world through its own copy of
// jQuery (`qt.jQuery`), so page scripts cannot answer them and a page with
// JavaScript off or without a `$` of its own is still walked.
//
// Bounds: each answer waits at most 5,000 ms (none counts as 0); at most 64
// levels and 10,000 elements are walked. The page is held weakly: a page
// destroyed during the walk (a script may replace it) ends the walk.

#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class QWebEnginePage;

class PageWalk {
public:
    static constexpr int maxDepth = 64;
    static constexpr int maxElements = 10000;
    static constexpr int answerMs = 5000;

    // `runStep` runs the step script once; `failureLine` is logged when a
    // count does not come back as a number.
    PageWalk(QWebEnginePage* page, std::function<void()> runStep, QString failureLine);

    // Walks the whole page; returns when done.
    void run();
    // Walks the children of the element at `path` (empty: `body`).
    void walkChildren(const QVector<int>& path);

    int requests() const { return m_requests; }
    int steps() const { return m_steps; }

    // The count request for a path; the empty path carries the jQuery copy.
    static QString countRequest(const QVector<int>& path, const QString& jQueryPrefix);

private:
    int childCount(const QVector<int>& path);

    QPointer<QWebEnginePage> m_page;
    std::function<void()> m_runStep;
    QString m_failureLine;
    int m_requests = 0;
    int m_steps = 0;
};
