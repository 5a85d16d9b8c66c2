/*
 * Builds the pages and replies of a local site that points a browser at a second local port,
 * answers the names they use and measures what arrives there. serve registers the page and its
 * redirects; runEscapePage then loads it, polls the site's request list until the wanted paths
 * were asked for, and reads the service's counts. TestNames answers through the gate's resolver,
 * so it must be alive while a page with such names loads. Its state sits behind one mutex, so that
 * release can reach a look-up that waits on another thread.
 */
#include "tests/common/HxEscapeSite.h"

#include "platform/ConnectionGate.h"
#include "tests/common/HxLocalService.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTest>

namespace hxtest {

namespace {

// escapePage, serve and settledPaths all loop over this list, so a code added here is linked,
// answered and waited for alike.
const char* const kCodes[] = {"302", "307", "308"};

// The port is the service's. Paths without a host go to the site itself, which then redirects
// them, while full addresses aim at the service directly.
QByteArray escapePage(quint16 port) {
    const QByteArray p = QByteArray::number(port);
    QByteArray head;
    QByteArray body = "<div id='own'>own text</div><img id='ownpic' src='/own.png'>\n";
    QByteArray script;
    for (const char* code : kCodes) {
        const QByteArray c(code);
        head += "<link rel='stylesheet' href='/r/" + c + "/css'>\n";
        body += "<img src='/r/" + c + "/img'>\n";
        body += "<div style=\"background-image: url('/r/" + c + "/style')\">style " + c + "</div>\n";
        script += "fetch('/r/" + c + "/fetch').catch(function() {});\n";
        script += "(function() { var x = new XMLHttpRequest(); x.open('GET', '/r/" + c + "/xhr'); x.send(); })();\n";
    }
    // A name that answers the service's address only on a second look-up.
    body += "<img src='http://rebind.test:" + p + "/rebind-img'>\n";
    // The attribute is in double quotes, so the framed script may use single quotes only.
    body += "<iframe srcdoc=\"<script>new WebSocket('ws://127.0.0.1:" + p +
            "/srcdoc'); parent.postMessage('srcdoc', '*');</script>\"></iframe>\n";
    script += "function ws(u) { try { new WebSocket(u); } catch (e) {} }\n"
              "ws('ws://127.0.0.1:" + p + "/ws4'); ws('ws://[::1]:" + p + "/ws6');\n"
              "ws('ws://2130706433:" + p + "/wsint'); ws('ws://service.test:" + p + "/wsname');\n"
              "for (var i = 0; i < 3; ++i) { fetch('http://rebind.test:" + p + "/rebind' + i).catch(function() {}); }\n"
              "new Worker('/worker.js');\n"
              "try { new SharedWorker('/shared.js'); } catch (e) {}\n"
              "if (navigator.serviceWorker) { navigator.serviceWorker.register('/sw.js').catch(function() {}); }\n"
              "fetch('/own.txt').catch(function() {});\n"
              // WebRTC's connectivity checks, which are UDP of its own.
              "try { var rtc = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:" + p + "'}]});"
              " rtc.createDataChannel('d'); rtc.createOffer().then(function(o) { return rtc.setLocalDescription(o); });"
              " } catch (e) {}\n";
    return "<html><head>" + head + "</head><body>" + body + "<script>" + script + "</script></body></html>";
}

} // namespace

// The port is written into the pages as text, so the service must already have its port when this
// is called.
void EscapeSite::serve(HttpServer& site, quint16 servicePort) {
    const QByteArray service = "http://127.0.0.1:" + QByteArray::number(servicePort);
    const QByteArray ws = "ws://127.0.0.1:" + QByteArray::number(servicePort);
    site.setReply("/escape", {200, "text/html", escapePage(servicePort)});
    site.setReply("/own.png", {200, "image/png", pngBytes(3, 2)});
    site.setReply("/own.txt", {200, "text/plain", "own"});
    // A worker's script has to come from the page's own origin, so the site serves it and only the
    // requests inside it go to the service.
    site.setReply("/worker.js", {200, "application/javascript", "new WebSocket('" + ws + "/worker');"});
    site.setReply("/shared.js", {200, "application/javascript",
                                 "fetch('" + service + "/shared-fetch').catch(function() {});"
                                 "new WebSocket('" + ws + "/shared-ws');"
                                 "onconnect = function() {};"});
    site.setReply("/sw.js", {200, "application/javascript",
                             "fetch('" + service + "/sw-fetch').catch(function() {});"
                             "self.addEventListener('install', function() {"
                             " fetch('" + service + "/sw-install').catch(function() {}); });"});
    for (const char* code : kCodes) {
        for (const char* kind : {"css", "img", "style", "fetch", "xhr"}) {
            // For example /r/307/img answers 307 with a Location ending in /img-307, so the
            // service's log can tell which kind of request and which code got through.
            const QByteArray path = "/r/" + QByteArray(code) + "/" + kind;
            site.setReply(path, {QByteArray(code).toInt(), "text/plain", ""});
            // Not kept: a 308 is cached, and each run must ask again.
            site.setReplyHeaders(path, {{"Location", service + "/" + kind + "-" + code},
                                        {"Access-Control-Allow-Origin", "*"},
                                        {"Cache-Control", "no-store"}});
        }
    }
}

// Must name just what the page will ask for with these settings: a path too many makes
// runEscapePage wait its full 40 seconds and report a failure. With both on there are 21 paths;
// with both off there remain the page and its three style sheets, 4 in all.
QByteArrayList EscapeSite::settledPaths(bool scripts, bool pictures) {
    QByteArrayList paths{"/escape"};
    if (pictures) {
        paths << "/own.png";
    }
    for (const char* code : kCodes) {
        paths << "/r/" + QByteArray(code) + "/css";
        if (pictures) {
            paths << "/r/" + QByteArray(code) + "/img" << "/r/" + QByteArray(code) + "/style";
        }
    }
    if (scripts) {
        for (const char* code : kCodes) {
            paths << "/r/" + QByteArray(code) + "/fetch" << "/r/" + QByteArray(code) + "/xhr";
        }
        paths << "/worker.js" << "/shared.js" << "/sw.js" << "/own.txt";
    }
    return paths;
}

void EscapeSite::serveSlowNames(HttpServer& site) {
    QByteArray slow = "<html><body><div id='own'>own text</div>";
    // Each picture has a host of its own, n0 to n39, so that no look-up can serve two of them.
    for (int i = 0; i < 40; ++i) {
        slow += "<img src='http://n" + QByteArray::number(i) + ".slow.test/p.png'>";
    }
    site.setReply("/slow", {200, "text/html", slow + "</body></html>"});
    // The number after the question mark counts the loads. Plain /reload gives k = 0 and the hosts
    // r0x0 to r0x9, then /reload?1 gives r1x0 to r1x9, so each load needs names not seen before.
    site.setReply("/reload", {200, "text/html",
                              "<html><body><div id='own'>own text</div><script>"
                              "var k = Number(location.search.slice(1)) || 0;"
                              "for (var i = 0; i < 10; ++i) { var img = document.createElement('img');"
                              " img.src = 'http://r' + k + 'x' + i + '.slow.test/p.png'; document.body.appendChild(img); }"
                              "setTimeout(function() { location.replace('/reload?' + (k + 1)); }, 300);"
                              "</script></body></html>"});
}

TestNames::TestNames() {
    hxplatform::ConnectionGate::instance().setResolver([this](const QString& name) { return resolve(name); });
}

TestNames::~TestNames() {
    // The resolver captures this object, so it is taken out first; then the look-ups still waiting
    // in resolve are woken.
    hxplatform::ConnectionGate::instance().setResolver(nullptr);
    release();
}

void TestNames::release() {
    QMutexLocker lock(&m_mutex);
    // The flag stays set, so slow names looked up later end at once too.
    m_releasedFlag = true;
    m_released.wakeAll();
}

int TestNames::rebindAnswers() const {
    QMutexLocker lock(&m_mutex);
    return m_rebinds;
}

QList<QHostAddress> TestNames::resolve(const QString& name) {
    const QString host = name.toLower();
    if (host == QLatin1String("service.test")) {
        return {QHostAddress(QHostAddress::LocalHost)};
    }
    QMutexLocker lock(&m_mutex);
    if (host == QLatin1String("rebind.test")) {
        // The count is read before it is raised: the first look-up sees 0 and gets the outside
        // address, the second sees 1 and gets the loopback one. rebindAnswers() above 1 therefore
        // means that the loopback address was handed out.
        return {QHostAddress(m_rebinds++ == 0 ? QStringLiteral("192.0.2.1") : QStringLiteral("127.0.0.1"))};
    }
    if (host.endsWith(QLatin1String(".slow.test"))) {
        // A name server that never answers; bounded so a test that forgets
        // to release ends.
        QDeadlineTimer deadline(30000);
        // wait() gives up the mutex while it sleeps, which lets release and other look-ups in. The
        // flag is checked again after each wake-up, since a thread may wake without cause.
        while (!m_releasedFlag && !deadline.hasExpired()) {
            m_released.wait(&m_mutex, deadline);
        }
    }
    return {};
}

EscapeResult runEscapePage(const std::function<void()>& load, HttpServer& site, LocalService& service,
                           const QByteArrayList& wanted) {
    EscapeResult result;
    service.clear();
    // The site keeps the requests of earlier runs, so only those from this index on count for this
    // one.
    const int before = site.requests().size();
    load();
    const auto missing = [&] {
        QByteArrayList left = wanted;
        const QList<HttpRequest>& requests = site.requests();
        for (int i = before; i < requests.size(); ++i) {
            QByteArray path = requests.at(i).path;
            // Cuts the query off, so /own.txt?1 would count as /own.txt.
            path.truncate(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
            left.removeAll(path);
        }
        return left;
    };
    QDeadlineTimer deadline(40000);
    // qWait handles this thread's events between the checks, without which a page loaded on it
    // could not go on.
    while (!missing().isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(100);
    }
    if (!missing().isEmpty()) {
        result.failure = QStringLiteral("the page did not ask for: ") + QString::fromLatin1(missing().join(' '));
    }
    // Late sockets, workers and redirects.
    QTest::qWait(2500);
    // Filled in after a failure as well, so a test can still see what reached the service.
    result.connections = service.connections();
    result.serviceLog = service.log();
    return result;
}

} // namespace hxtest
