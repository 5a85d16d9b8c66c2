/*
 * Walks the page by recursion, with each step blocking on an asynchronous answer. run() calls
 * walkChildren() with the empty path; that asks childCount() for a number, runs the step callback
 * for each child and recurses with the child's index appended. childCount() spins a nested event
 * loop, so other events of the program are handled while a walk is under way. The step count is
 * shared by all levels and is not reset, so a second run() on the same object goes on from the
 * first one's total.
 */
#include "online/PageWalk.h"

#include "online/OnlineLog.h"
#include "preview/CWebPage.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

PageWalk::PageWalk(QWebEnginePage* page, std::function<void()> runStep, QString failureLine)
    : m_page(page), m_runStep(std::move(runStep)), m_failureLine(std::move(failureLine)) {}

void PageWalk::run() {
    walkChildren({});
}

// The path {2, 0} gives qt.jQuery('body').children().eq(2).children().eq(0).children().length.
// Only the request for the body carries the prefix, so it has to be the first one a page gets.
QString PageWalk::countRequest(const QVector<int>& path, const QString& jQueryPrefix) {
    QString request = path.isEmpty() ? jQueryPrefix : QString();
    request += QStringLiteral("qt.jQuery('body')");
    for (int n : path) {
        request += QStringLiteral(".children().eq(") + QString::number(n) + QLatin1Char(')');
    }
    return request + QStringLiteral(".children().length");
}

void PageWalk::walkChildren(const QVector<int>& path) {
    if (path.size() > maxDepth) {
        return;
    }
    const int count = childCount(path);
    // The page is tested again on each pass because the step or the recursion may have destroyed
    // it.
    for (int i = 0; i < count && m_page && m_steps < maxElements; ++i) {
        ++m_steps;
        m_runStep();
        QVector<int> child = path;
        child.append(i);
        walkChildren(child);
    }
}

int PageWalk::childCount(const QVector<int>& path) {
    if (!m_page) {
        return 0;
    }
    ++m_requests;
    // The answer goes only to the request still waiting for it: a late one
    // finds its state released or marked done.
    struct Answer {
        bool done = false;
        QVariant value;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    std::weak_ptr<Answer> weak = answer;
    m_page->runJavaScript(countRequest(path, MyQWebEnginePage::jQueryPrefix()), MyQWebEnginePage::scriptWorld(),
                          [weak](const QVariant& value) {
                              if (auto a = weak.lock(); a && !a->done) {
                                  a->done = true;
                                  a->value = value;
                                  a->loop.quit();
                              }
                          });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &answer->loop, &QEventLoop::quit);
    QObject::connect(m_page.data(), &QObject::destroyed, &answer->loop, &QEventLoop::quit);
    bound.start(answerMs);
    // An answer that came before exec() has already called quit(), which has no effect on a loop
    // not yet running; entering it then would wait out the whole time limit.
    if (!answer->done) {
        answer->loop.exec();
    }
    answer->done = true;
    bool ok = false;
    const int n = answer->value.type() == QVariant::Double || answer->value.type() == QVariant::Int
                      ? answer->value.toInt(&ok)
                      : 0;
    // A timeout leaves the value invalid and ok false, so the element counts as childless and the
    // walk goes on with its siblings.
    if (!ok || n < 0) {
        qCDebug(lcOnline).noquote() << m_failureLine;
        return 0;
    }
    return n;
}
