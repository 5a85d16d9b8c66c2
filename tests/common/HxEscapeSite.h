#pragma once
// A listed site on 127.0.0.1 whose page tries every way a web page has of
// reaching another service of this computer, for the web pages' tests:
// WebSockets to the service by every spelling of its address (and from
// dedicated, shared and framed scripts), shared and service workers'
// fetches, and pictures, style sheets, a style attribute's url(), fetch and
// XMLHttpRequest redirected to it with 302, 307 and 308, WebRTC's
// connectivity checks (UDP) to it, plus names the
// test resolver answers with the service's address (at once, or after an
// outside address first). The page's own content (a text, a picture, a
// fetch of its own site) must still load.
//
// The names, answered by the resolver of TestNames:
//   service.test      127.0.0.1
//   rebind.test       192.0.2.1 the first time, 127.0.0.1 after
//   *.slow.test       no answer (the resolver waits until released)

#include "tests/common/HxHttpServer.h"

#include <QByteArrayList>
#include <QHostAddress>
#include <QMutex>
#include <QWaitCondition>

#include <functional>

class QWebEnginePage;

namespace hxtest {

class LocalService;

struct EscapeSite {
    // Serves the page at "/escape" and what it names on `site`, aimed at
    // the service's port.
    static void serve(HttpServer& site, quint16 servicePort);
    // The site's paths the page asks for once it has run, with its scripts
    // and pictures on or off.
    static QByteArrayList settledPaths(bool scripts, bool pictures = true);
    // Serves "/slow": 40 pictures of names that never resolve; and
    // "/reload": a page that shows new such names and loads itself again
    // every 300 ms.
    static void serveSlowNames(HttpServer& site);
};

// Replaces the gate's resolver with the names above while it lives.
class TestNames {
public:
    TestNames();
    ~TestNames();
    // Lets every waiting look-up of a slow name end, unanswered.
    void release();
    int rebindAnswers() const;

private:
    QList<QHostAddress> resolve(const QString& name);
    mutable QMutex m_mutex;
    QWaitCondition m_released;
    bool m_releasedFlag = false;
    int m_rebinds = 0;
};

// Loads the escape page with `load`, waits until it has settled (the paths
// of settledPaths asked for, its own picture among them, then a while for
// late sockets and workers), and gives the service's connections during the
// run; failure says what the page did not ask for.
struct EscapeResult {
    int connections = 0;
    QStringList serviceLog;
    QString failure;
};
EscapeResult runEscapePage(const std::function<void()>& load, HttpServer& site, LocalService& service,
                           const QByteArrayList& settled);

} // namespace hxtest
