// The walk over a loaded page: counts asked in the program's own script
// world, one step per element below body, depth first.
#include "online/PageWalk.h"
#include "preview/CWebPage.h"
#include "tests/common/HxTest.h"

#include <QSignalSpy>
#include <QWebEngineSettings>

// Loads small pages into a CWebPage, lets a PageWalk run over each and compares its totals with
// the number of times its callback fired. The walk must be finished when run() returns, because
// the totals are read straight after it. The text of a single count is checked separately, without
// a page.
class TestPageWalk : public QObject {
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void requestText();
};

void TestPageWalk::walk_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("javaScript");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("steps");
    QTest::addRow("empty body") << "<body></body>" << true << 1 << 0;
    // One count goes to body and one to each element below it, so requests are steps plus one:
    // body has 1 child, div 2, each p 0, which makes 4 counts for 3 elements.
    QTest::addRow("one holding two") << "<body><div><p>a</p><p>b</p></div></body>" << true << 4 << 3;
    QTest::addRow("JavaScript off") << "<body><div><p>a</p><p>b</p></div></body>" << false << 4 << 3;
    // The page's own "$" answers nothing: the counts go through the program's copy.
    QTest::addRow("page sets its own $") << "<body><script>var $ = function() { return 7; };</script><i></i></body>"
                                         << true << 3 << 2;
}

void TestPageWalk::walk() {
    QFETCH(QString, html);
    QFETCH(bool, javaScript);
    QFETCH(int, requests);
    QFETCH(int, steps);
    CWebPage page;
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, javaScript);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl("http://127.0.0.1/"));
    QVERIFY(loaded.wait(20000));
    int runs = 0;
    PageWalk walk(&page, [&runs] { ++runs; }, "failed");
    walk.run();
    QCOMPARE(walk.requests(), requests);
    QCOMPARE(walk.steps(), steps);
    QCOMPARE(runs, steps);
}

void TestPageWalk::requestText() {
    // Each number in the path is a zero-based child index, applied from body downwards. The second
    // argument leads the text only when the path is empty, which is the count for body itself.
    QCOMPARE(PageWalk::countRequest({0, 1}, "JQ;"),
             QString("qt.jQuery('body').children().eq(0).children().eq(1).children().length"));
    QCOMPARE(PageWalk::countRequest({}, "JQ;"), QString("JQ;qt.jQuery('body').children().length"));
}

HX_TEST(TestPageWalk)
#include "tst_pagewalk.moc"
