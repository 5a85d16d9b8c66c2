#pragma once
// Waiting for web pages and driving them like a user in the web tests.

#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "tests/common/HxHttpServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

namespace webtest {

// Lets the page reach the test server, as a user lists a host of their own
// network.
inline void listServer(QWebEnginePage* page, const hxtest::HttpServer& server) {
    const QStringList listed{QStringLiteral("127.0.0.1:%1").arg(server.port())};
    if (auto* own = qobject_cast<CWebPage*>(page)) {
        own->requestGuard()->setListedHosts([listed] { return listed; });
    }
}

// Generous: the machine running the tests may be busy.
constexpr int kTimeoutMs = 20000;

// The result of a script run in a world of the page (0: the page's own).
inline QVariant evalJs(QWebEnginePage* page, const QString& script, quint32 world = 0) {
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page->runJavaScript(script, world, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    if (!done) {
        loop.exec();
    }
    return result;
}

// Polls a script until it gives true, at most kTimeoutMs.
inline bool waitForScript(QWebEnginePage* page, const QString& script, quint32 world = 0) {
    for (int i = 0; i < kTimeoutMs / 50; ++i) {
        if (evalJs(page, script, world).toBool()) {
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

// Waits until the click script the page injected into `world` has bound its
// handlers: `type` events on every element of `selector` (the elements must
// exist). This is the page's own sign that a click is reported, not a time.
inline bool waitForHandlers(QWebEnginePage* page, quint32 world, const QString& selector, const QString& type) {
    const QString script =
        QStringLiteral("(function() { if (typeof qt === 'undefined' || !qt.jQuery || !qt.jQuery.isReady) return false;"
                       " var all = qt.jQuery('%1').toArray(); return all.length > 0 && all.every(function(e) {"
                       " var ev = qt.jQuery._data(e, 'events'); return !!(ev && ev['%2']); }); })()")
            .arg(selector, type);
    return waitForScript(page, script, world);
}

// Counts, in the page's own world, the presses and clicks the page receives,
// so a test knows its input arrived instead of waiting for a time.
inline bool armInputProbe(QWebEnginePage* page) {
    return evalJs(page, QStringLiteral("window.hxInput = 0; ['mouseup', 'click', 'dblclick', 'contextmenu'].forEach("
                                       "function(t) { document.addEventListener(t, function() { ++window.hxInput; },"
                                       " true); }); 1"))
               .toInt() == 1;
}

inline int inputSeen(QWebEnginePage* page) {
    return evalJs(page, QStringLiteral("window.hxInput || 0")).toInt();
}

// Waits until the page's document is complete and holds the given element.
inline bool waitForElement(QWebEnginePage* page, const QString& selector) {
    const QString script = QStringLiteral("document.readyState == 'complete' && !!document.querySelector('%1')").arg(selector);
    for (int i = 0; i < kTimeoutMs / 100; ++i) {
        if (evalJs(page, script).toBool()) {
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

// Centre of an element in view coordinates.
inline QPoint elementCenter(QWebEnginePage* page, const QString& selector) {
    const QVariantList box =
        evalJs(page, QStringLiteral("(function(){var r=document.querySelector('%1').getBoundingClientRect();"
                                    "return [r.left + r.width/2, r.top + r.height/2];})()")
                         .arg(selector))
            .toList();
    const double zoom = page->zoomFactor();
    return box.size() == 2 ? QPoint(int(box.at(0).toDouble() * zoom), int(box.at(1).toDouble() * zoom)) : QPoint();
}

// The widget that receives the view's input.
inline QWidget* inputWidget(QWebEngineView* view) {
    return view->focusProxy() ? view->focusProxy() : view;
}

// The web engine counts clicks from the presses and their time stamps and
// ignores Qt's double-click event, so a double click is two quick clicks.
// QTest's own clicks are kept apart in time on purpose, so these events
// carry time stamps of their own.
inline void doubleClick(QWebEngineView* view, const QPoint& at) {
    QWidget* target = inputWidget(view);
    QTest::lastMouseTimestamp += 1000;
    for (int i = 0; i < 2; ++i) {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        press.setTimestamp(ulong(++QTest::lastMouseTimestamp));
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        release.setTimestamp(ulong(++QTest::lastMouseTimestamp));
        QCoreApplication::sendEvent(target, &release);
    }
    QTest::lastMouseTimestamp += 1000;
}

inline void click(QWebEngineView* view, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(inputWidget(view), button, Qt::NoModifier, at);
}

// Makes the user's input until `done` holds: the window is exposed first,
// and an input that a busy machine lost (the engine's input path was not
// ready yet) is repeated, at most three times.
inline bool inputUntil(QWebEngineView* view, const std::function<void()>& input, const std::function<bool()>& done) {
    if (!QTest::qWaitForWindowExposed(view->window(), kTimeoutMs)) {
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        input();
        for (int i = 0; i < kTimeoutMs / 3 / 50; ++i) {
            if (done()) {
                return true;
            }
            QTest::qWait(50);
        }
    }
    return done();
}

// Waits for the page to finish loading the text handed over with setTheHtml
// (or any load), then for one round trip to the page: scripts run in the
// order they were sent, so the click script is in place afterwards.
inline bool waitForLoad(QWebEnginePage* page, QSignalSpy& loads) {
    if (loads.isEmpty() && !loads.wait(kTimeoutMs)) {
        return false;
    }
    return evalJs(page, QStringLiteral("1")).toInt() == 1;
}

} // namespace webtest
