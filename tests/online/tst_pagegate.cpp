// The parser page and every connection of the web engine: nothing a page
// does (sockets, workers, redirects, names that answer this computer's
// address) opens a connection to another service of this computer, and
// names whose look-up never ends leave the window's thread free.
#include "online/ParserHtml.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "tests/common/HxEscapeSite.h"
#include "tests/common/HxLocalService.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/online/OnlineFixture.h"

using namespace onlinetest;

namespace {

struct ParserPage {
    ParserPage() {
        site.start();
        const QStringList listed{localHost(site)};
        parser.webPage()->requestGuard()->setListedHosts([listed] { return listed; });
        parser.setType(REQUEST_DETAIL);
    }
    void load(const QString& path) {
        parser.setPage(site.url(path), makeSet("p", {{"Site", {"PTools.setRequest({step: 'ran'})"}}}), 0, 0);
    }
    hxtest::HttpServer site;
    ParserHtml parser;
};

} // namespace

class TestPageGate : public QObject {
    Q_OBJECT
private slots:
    void parserPageReachesNoService();
    void slowNamesLeaveTheWindowFree_data();
    void slowNamesLeaveTheWindowFree();
};

void TestPageGate::parserPageReachesNoService() {
    hxtest::LocalService service;
    QVERIFY(service.start());
    ParserPage page;
    hxtest::EscapeSite::serve(page.site, service.port());
    for (int run = 0; run < 3; ++run) {
        hxtest::TestNames names;
        QStringList steps;
        QObject context;
        connect(&page.parser, &ParserHtml::finishParserDetail, &context,
                [&steps](const QMap<QString, QString>& data) { steps << data.value("step"); });
        const hxtest::EscapeResult result =
            hxtest::runEscapePage([&page] { page.load(QStringLiteral("/escape")); }, page.site, service,
                                   hxtest::EscapeSite::settledPaths(true));
        QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
        QVERIFY2(result.connections == 0, qPrintable(result.serviceLog.join(QStringLiteral(" | "))));
        // The page's own content came, and the parser's step ran on it.
        QTRY_VERIFY_WITH_TIMEOUT(!steps.isEmpty(), 20000);
        QCOMPARE(steps.first(), QString("ran"));
    }
}

void TestPageGate::slowNamesLeaveTheWindowFree_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("runMs");
    QTest::addRow("40 names that never resolve") << "/slow" << 6000;
    QTest::addRow("a page that reloads with new names") << "/reload" << 10000;
}

void TestPageGate::slowNamesLeaveTheWindowFree() {
    QFETCH(QString, path);
    QFETCH(int, runMs);
    hxtest::TestNames names;
    ParserPage page;
    hxtest::EscapeSite::serveSlowNames(page.site);
    // The engine's first page is made before the measure: it starts its
    // processes on this thread once.
    page.load(QStringLiteral("/nothing"));
    QTRY_VERIFY_WITH_TIMEOUT(page.site.requestCount("/nothing") == 1, 20000);
    QTest::qWait(500);
    // A window that waits for names stands still for seconds in every
    // attempt; a busy machine's own hiccups (some hundred milliseconds under
    // a heavy load) stay well below the bound and do not come back each
    // time, so one attempt of three within it is enough.
    QStringList attempts;
    bool free = false;
    for (int attempt = 0; attempt < 3 && !free; ++attempt) {
        const int before = page.site.requestCount(path.toUtf8());
        hxtest::MainThreadGaps gaps;
        page.load(path + QStringLiteral("?%1").arg(attempt * 1000));
        QTest::qWait(runMs);
        const qint64 longest = gaps.longestMs();
        const int pages = page.site.requestCount(path.toUtf8()) - before;
        QVERIFY(pages >= 1);
        if (path == QLatin1String("/reload")) {
            QVERIFY2(pages >= 5, qPrintable(QString::number(pages))); // it kept loading new pages
        }
        attempts << QString::number(longest);
        free = longest < 1000;
    }
    names.release();
    QVERIFY2(free, qPrintable(QStringLiteral("the window stood still (ms): ") + attempts.join(' ')));
}

HX_TEST(TestPageGate)
#include "tst_pagegate.moc"
