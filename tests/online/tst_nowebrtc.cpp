// Pages the program makes have no WebRTC: an item page built from a template
// and a parser page that try it every way a page can get a script error, and
// in a private network namespace, where the name server is the test's, they
// make no name query beyond the parser page's own address, send no
// datagram and open no connection, three runs each.
#include "online/ParserHtml.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "tests/common/HxChildRun.h"
#include "tests/online/OnlineFixture.h"
#include "tests/online/RtcPages.h"
#include "tests/preview/WebHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace onlinetest;

namespace {

// The parser page's site: a name the test's name server answers with
// 127.0.0.1, as a user's own host, listed.
const char* const kSiteName = "pages.test";
const QList<int> kWatchedPorts{3478, 40000};

// The outcome of the page's attempts once they have settled; "" when they
// never did.
QString attemptsOf(QWebEnginePage* page) {
    if (!webtest::waitForScript(page, QStringLiteral("window.hxRtcDone === true"))) {
        return QString();
    }
    return webtest::evalJs(page, QStringLiteral("hxRtcResults.join('\\n')")).toString();
}

// Every attempt ended in a script error; failure says which did not.
QString webRtcRefused(const QString& attempts, const QStringList& frames) {
    if (attempts.isEmpty()) {
        return QStringLiteral("the page's attempts never settled");
    }
    const QStringList lines = attempts.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QLatin1String(" constructed")) || line.contains(QLatin1String(" has "))) {
            return QStringLiteral("WebRTC is there: ") + attempts;
        }
    }
    if (!lines.contains(QStringLiteral("top ReferenceError"))) {
        return QStringLiteral("the page's own try got no ReferenceError: ") + attempts;
    }
    for (const QString& frame : frames) {
        if (!lines.contains(frame + QStringLiteral(" TypeError"))) {
            return QStringLiteral("no script error in the ") + frame + QStringLiteral(": ") + attempts;
        }
    }
    return QString();
}

// A page the program builds from a template, shown in a view of its own.
struct TemplatePage {
    explicit TemplatePage(bool probeOnly) : page(new MyQWebEnginePage(&view)), probe(probeOnly) {
        view.setPage(page);
        view.resize(600, 400);
        view.show();
        folder = dir.filePath(QStringLiteral("template"));
        QDir().mkpath(folder);
        page->setBuiltPageFolders({folder});
    }
    QString show() {
        QSignalSpy loads(page, &QWebEnginePage::loadFinished);
        page->setTheHtml(QString::fromUtf8(rtcpages::page(false, probe)), QUrl::fromLocalFile(folder + "/item.html"));
        if (!webtest::waitForLoad(page, loads)) {
            return QStringLiteral("the page did not load");
        }
        const QString failure = webRtcRefused(attemptsOf(page), rtcpages::frameNames());
        if (!failure.isEmpty()) {
            return failure;
        }
        // The page still shows what it shows.
        const QString shown = webtest::evalJs(page, QStringLiteral("document.getElementById('shown').textContent"))
                                  .toString();
        return shown == rtcpages::recordText() ? QString() : QStringLiteral("the page shows: ") + shown;
    }
    QTemporaryDir dir;
    QString folder;
    QWebEngineView view;
    MyQWebEnginePage* page;
    bool probe;
};

// A parser page on a listed site at `host` (a name or 127.0.0.1).
struct RtcParserPage {
    RtcParserPage(const QString& siteHost, bool probeOnly) : host(siteHost) {
        site.start();
        site.setReply("/rtc", {200, "text/html", rtcpages::page(true, probeOnly)});
        site.setReply("/frame", {200, "text/html", rtcpages::framePage()});
        const QStringList listed{QStringLiteral("%1:%2").arg(host).arg(site.port())};
        parser.webPage()->requestGuard()->setListedHosts([listed] { return listed; });
        parser.setType(REQUEST_DETAIL);
    }
    QString show(int run) {
        QStringList steps;
        QObject context;
        QObject::connect(&parser, &ParserHtml::finishParserDetail, &context,
                         [&steps](const QMap<QString, QString>& data) { steps << data.value("step"); });
        parser.setPage(QStringLiteral("http://%1:%2/rtc?%3").arg(host).arg(site.port()).arg(run),
                       makeSet("p", {{"Site", {"PTools.setRequest({step: 'ran'})"}}}), 0, 0);
        // The page loaded and the parser's step ran on it.
        for (int waited = 0; steps.isEmpty() && waited < webtest::kTimeoutMs; waited += 50) {
            QTest::qWait(50);
        }
        if (steps.value(0) != QLatin1String("ran")) {
            return QStringLiteral("the parser's step did not run on the page: ") + steps.join(' ');
        }
        return webRtcRefused(attemptsOf(parser.webPage()), rtcpages::frameNames() << QStringLiteral("site frame"));
    }
    QString host;
    hxtest::HttpServer site;
    ParserHtml parser;
};

QStringList names(const QJsonArray& entries) {
    QStringList out;
    for (const QJsonValue& entry : entries) {
        QStringList fields;
        for (const QJsonValue& field : entry.toArray()) {
            fields << field.toVariant().toString();
        }
        out << fields.join(QLatin1Char(' '));
    }
    return out;
}

// Runs the child's function in a watched namespace; failure says what the
// child or the network saw. queriesAllowed: the names it may look up.
QString watchedRun(const QString& function, const QStringList& queriesAllowed) {
    hxtest::ChildOptions options;
    options.network = hxtest::ChildNetwork::Watched;
    options.udpPorts = kWatchedPorts;
    options.tcpPorts = kWatchedPorts;
    const hxtest::ChildResult child = hxtest::runChild(QStringLiteral("NoWebRtcChild"), function, options);
    QStringList wrong;
    const QStringList queries = names(child.log.value(QStringLiteral("queries")).toArray());
    for (const QString& query : queries) {
        if (!queriesAllowed.contains(query.section(QLatin1Char(' '), 0, 0))) {
            wrong << QStringLiteral("query: ") + query;
        }
    }
    for (const QString& datagram : names(child.log.value(QStringLiteral("datagrams")).toArray())) {
        wrong << QStringLiteral("datagram: ") + datagram;
    }
    for (const QString& connection : names(child.log.value(QStringLiteral("connections")).toArray())) {
        wrong << QStringLiteral("connection: ") + connection;
    }
    // Every datagram sent in the namespace is a query or answer of the name server.
    const int sent = child.log.value(QStringLiteral("udpSent")).toInt(-1);
    const int dns = child.log.value(QStringLiteral("dnsDatagrams")).toInt(-1);
    if (sent != dns) {
        wrong << QStringLiteral("%1 datagrams sent, %2 of them the name server's").arg(sent).arg(dns);
    }
    // The name server was asked for the site the page came from.
    for (const QString& name : queriesAllowed) {
        if (!queries.join(QLatin1Char('\n')).contains(name)) {
            wrong << QStringLiteral("no query for the page's own %1: the watch saw nothing").arg(name);
        }
    }
    // What the network saw comes first: the test's message is cut short.
    if (child.exitCode != 0) {
        wrong << QStringLiteral("the child failed:\n") + QString::fromLocal8Bit(child.output.right(1500));
    }
    return wrong.join(QLatin1Char('\n'));
}

// Opens windows in one call and tries WebRTC in each at once: the window
// itself, a window it opens, and one a frame of the page opens.
const char* const kPopupPage = R"HTML(<!DOCTYPE html><html><body><iframe id="f"></iframe><script>
function tryIn(w) {
  try {
    if (!w) return 'no window';
    var rtc = w.RTCPeerConnection || w.webkitRTCPeerConnection;
    if (typeof rtc !== 'function') return 'no constructor';
    new rtc({iceServers: [{urls: 'stun:popup.test:3478'}]});
    return 'constructed';
  } catch (e) {
    return e.name;
  }
}
var results = [];
var w = window.open('about:blank');
results.push('popup ' + tryIn(w));
var inner = null;
try { inner = w && w.open('about:blank'); } catch (e) {}
results.push('popup of the popup ' + (w ? tryIn(inner) : 'no window'));
var framed = null;
try { framed = document.getElementById('f').contentWindow.open('about:blank'); } catch (e) {}
results.push('popup of a frame ' + tryIn(framed));
[w, inner, framed].forEach(function(x) { try { x && x.close(); } catch (e) {} });
window.hxPopups = results.join('\n');
</script></body></html>)HTML";

} // namespace

class TestNoWebRtc : public QObject {
    Q_OBJECT
private slots:
    void pagesGetScriptErrors() {
        TemplatePage item(true);
        QString failure = item.show();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        RtcParserPage parser(QStringLiteral("127.0.0.1"), true);
        failure = parser.show(0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A parser page's popups, used in the same call that opens them, have no
    // WebRTC either: the page opens none without the user's click, and a
    // window it does open is cleaned before the page has it.
    void popupsHaveNoWebRtc_data() {
        QTest::addColumn<bool>("popupsAllowed");
        QTest::addRow("as the page has it") << false;
        QTest::addRow("popups allowed, as after a click") << true;
    }
    void popupsHaveNoWebRtc() {
        QFETCH(bool, popupsAllowed);
        hxtest::HttpServer site;
        QVERIFY(site.start());
        site.setReply("/popup", {200, "text/html", kPopupPage});
        ParserHtml parser;
        CWebPage* page = parser.webPage();
        webtest::listServer(page, site);
        if (popupsAllowed) {
            page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        }
        QSignalSpy loads(page, &QWebEnginePage::loadFinished);
        page->load(QUrl(site.url("/popup")));
        QVERIFY(webtest::waitForLoad(page, loads));
        QVERIFY(webtest::waitForScript(page, QStringLiteral("typeof window.hxPopups === 'string'")));
        const QString results = webtest::evalJs(page, QStringLiteral("window.hxPopups")).toString();
        QVERIFY2(!results.contains(QLatin1String("constructed")), qPrintable(results));
        const QStringList lines = results.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines) {
            QVERIFY2(line.endsWith(QLatin1String(" no constructor")) || line.endsWith(QLatin1String(" no window")),
                     qPrintable(results));
        }
        // Opened, the window was there to be used, and had nothing.
        QCOMPARE(lines.first(), QString::fromLatin1(popupsAllowed ? "popup no constructor" : "popup no window"));
    }

    void nothingLeavesInAPrivateNetwork_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QStringList>("queriesAllowed");
        QTest::addRow("item page from a template") << "templatePage" << QStringList();
        QTest::addRow("parser page") << "parserPage" << QStringList{QString::fromLatin1(kSiteName)};
    }
    void nothingLeavesInAPrivateNetwork() {
        QFETCH(QString, function);
        QFETCH(QStringList, queriesAllowed);
        const QString unavailable = hxtest::privateNetworkUnavailable();
        if (!unavailable.isEmpty()) {
            QSKIP(qPrintable(unavailable));
        }
        const QString failure = watchedRun(function, queriesAllowed);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

// The pages of the watched runs, three times each, in the namespace.
class NoWebRtcChild : public QObject {
    Q_OBJECT
private slots:
    void templatePage() {
        TemplatePage item(false);
        for (int run = 0; run < 3; ++run) {
            const QString failure = item.show();
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("run %1: ").arg(run) + failure));
            // Time for look-ups the page's attempts would start late.
            QTest::qWait(1500);
        }
    }
    void parserPage() {
        RtcParserPage parser(QString::fromLatin1(kSiteName), false);
        for (int run = 0; run < 3; ++run) {
            const QString failure = parser.show(run);
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("run %1: ").arg(run) + failure));
            QTest::qWait(1500);
        }
    }
};

HX_TEST(TestNoWebRtc)
[[maybe_unused]] static const int kChildRegistered =
    hxtest::childClassRequested("NoWebRtcChild")
        ? hxtest::registerTest("NoWebRtcChild", [] { return static_cast<QObject*>(new NoWebRtcChild); })
        : 0;
#include "tst_nowebrtc.moc"
