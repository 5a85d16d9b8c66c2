// The XML reply parser and the page parser, driven directly.
#include "online/ParserHtml.h"
#include "online/XmlSaxHandler.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "tests/online/OnlineFixture.h"

#include <QSignalSpy>

using namespace onlinetest;

// The signal arguments are read back out of QVariants with value<>(), which needs both types
// declared.
Q_DECLARE_METATYPE(ParserRows)
Q_DECLARE_METATYPE(ParserRowData)

namespace {

// QMap iterates in key order, so the pairs come out sorted by key, whatever order a script added
// them in.
QString printRows(const ParserRows& rows) {
    QStringList out;
    for (const auto& row : rows) {
        QStringList pairs;
        for (auto it = row.begin(); it != row.end(); ++it) {
            pairs << it.key() + "=" + it.value();
        }
        out << pairs.join(',');
    }
    return out.join(" | ");
}

// Step 0 and 1: record what the element in hand is called and holds.
const char* kCollect = "var n = PTools.nameXml(0);"
                       "if (PTools.currentData.trim() != '') PTools.addData(n, PTools.currentData);";

} // namespace

// Both parsers report through signals of the same names: finishParserCommon with a list of rows,
// finishParserDetail with one map. The request type decides which of the two is sent. The XML
// parser has answered when setData() returns; the page parser answers later, through the event
// loop.
class TestReplyParsers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void xmlRows_data();
    void xmlRows();
    void xmlQueries_data();
    void xmlQueries();
    void isbnTest_data();
    void isbnTest();
    void xmlBeforeSetScript();
    void pageBeforeType();
    void pageRows();
    void secondPageStepRuns();
    void refusedPageRunsStep();
    void pageStaysOffLocalServices();
    void inertQueries();
};

void TestReplyParsers::initTestCase() {
    // QSignalSpy finds argument types by the name written in the signal, so the containers are
    // registered under their spelled-out template names as well.
    qRegisterMetaType<ParserRows>("QList<QMap<QString,QString> >");
    qRegisterMetaType<ParserRowData>("QMap<QString,QString>");
}

void TestReplyParsers::xmlRows_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("rows"); // "-": no signal
    // A row is finished by the end of its Item. The last field comes after the third Item, no
    // further one closes it, and a=4 is dropped.
    QTest::addRow("three items, a field after the last")
        << 0 << QByteArray("<r><Item><a>1</a></Item><Item><a>2</a><b>x</b></Item><Item><a>3</a></Item><a>4</a></r>")
        << "a=1 | a=2,b=x | a=3";
    // The end of p:Item does not finish a row, so a=1 stays in the open one and goes out together
    // with b=2 when the plain Item ends.
    QTest::addRow("prefixed Item closes no row")
        << 0 << QByteArray("<r xmlns:p='urn:p'><p:Item><a>1</a></p:Item><Item><b>2</b></Item></r>") << "a=1,b=2";
    // No Item ends here, so no row is made, but the document is well-formed and the signal still
    // comes, with an empty list. That differs from "-", where no signal comes.
    QTest::addRow("item is case sensitive") << 0 << QByteArray("<r><item><a>1</a></item></r>") << "";
    QTest::addRow("detail is one map") << 1 << QByteArray("<r><Item><a>1</a></Item><Item><b>2</b></Item></r>")
                                       << "a=1,b=2";
    QTest::addRow("later value wins") << 1 << QByteArray("<r><a>1</a><a>2</a></r>") << "a=2";
    QTest::addRow("entities decoded") << 1 << QByteArray("<r><a>x &amp; y</a></r>") << "a=x & y";
    // The value was read before the fault turned up, yet nothing is reported: a document gives its
    // full result or none.
    QTest::addRow("not well-formed") << 1 << QByteArray("<r><a>1</a>") << "-";
    QTest::addRow("empty body") << 0 << QByteArray() << "-";
}

void TestReplyParsers::xmlRows() {
    QFETCH(int, mode);
    QFETCH(QByteArray, xml);
    QFETCH(QString, rows);
    XmlSaxHandler handler;
    // The last argument is the index of the parser to use in the set: ParserXml comes second here,
    // after Init. The tests below build sets with that one parser and pass 0.
    handler.setScript(makeSet("parser.prb", {{"Init", {""}}, {"ParserXml", {kCollect, kCollect}}}), 1);
    QSignalSpy list(&handler, &XmlSaxHandler::finishParserCommon);
    QSignalSpy detail(&handler, &XmlSaxHandler::finishParserDetail);
    handler.setData(xml, REQUEST_TYPE(mode));
    // The sum makes sure that the other signal did not come as well; the comparison after it
    // checks that the right one did.
    QCOMPARE(list.count() + detail.count(), rows == "-" ? 0 : 1);
    if (rows == "-") {
        return;
    }
    QCOMPARE(mode == 0 ? list.count() : detail.count(), 1);
    const ParserRows got = mode == 0 ? list.at(0).at(0).value<ParserRows>()
                                     : ParserRows{detail.at(0).at(0).value<ParserRowData>()};
    QCOMPARE(printRows(got), rows);
}

void TestReplyParsers::xmlQueries_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::addRow("own name") << "PTools.nameXml(0)" << "c";
    // Level 0 is the element in hand and level 1 its parent. The name keeps its prefix, unlike
    // attributes, which are found by their local name alone.
    QTest::addRow("parent") << "PTools.nameXml(1)" << "p:b";
    QTest::addRow("beyond the root") << "PTools.nameXml(9) + '|'" << "|";
    QTest::addRow("prefixed attribute by local name") << "PTools.attrXmlValue(1, 'kind')" << "stamp";
    QTest::addRow("missing attribute") << "PTools.attrXmlValue(0, 'kind') + '|'" << "|";
    QTest::addRow("text") << "PTools.currentData" << "hello";
}

void TestReplyParsers::xmlQueries() {
    QFETCH(QString, expression);
    QFETCH(QString, value);
    XmlSaxHandler handler;
    // The step runs for the outer elements too. Without the condition they would write "v" as
    // well, and the later value would win.
    const QString step = "if (PTools.currentData == 'hello') PTools.addData('v', " + expression + ");";
    handler.setScript(makeSet("parser.prb", {{"ParserXml", {step, step}}}), 0);
    QSignalSpy detail(&handler, &XmlSaxHandler::finishParserDetail);
    handler.setData("<a xmlns:p='urn:p' xmlns:q='urn:q'><p:b q:kind='stamp'><c>hello</c></p:b></a>", REQUEST_DETAIL);
    QCOMPARE(detail.count(), 1);
    QCOMPARE(detail.at(0).at(0).value<ParserRowData>().value("v"), value);
}

void TestReplyParsers::isbnTest_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("same");
    QTest::addRow("no reference") << "" << "123" << true;
    // With no reference set, any reported number counts as the same.
    QTest::addRow("identical") << "9780306406157" << "9780306406157" << true;
    // The two numbers are compared as text. They are the long and the short form of one ISBN, and
    // no conversion between them takes place.
    QTest::addRow("ten-digit form") << "9780306406157" << "0306406152" << false;
}

void TestReplyParsers::isbnTest() {
    QFETCH(QString, reference);
    QFETCH(QString, reported);
    QFETCH(bool, same);
    XmlSaxHandler handler;
    const QString step = "PTools.setCurrentIsbn('" + reported + "'); PTools.addData('same', PTools.isIsbn());";
    handler.setScript(makeSet("parser.prb", {{"ParserXml", {step, step}}}), 0);
    handler.setEtalonIsbn(reference);
    QSignalSpy detail(&handler, &XmlSaxHandler::finishParserDetail);
    handler.setData("<a>x</a>", REQUEST_DETAIL);
    QCOMPARE(detail.at(0).at(0).value<ParserRowData>().value("same"), QString(same ? "true" : "false"));
    // The reference holds for one document only.
    handler.setData("<a>x</a>", REQUEST_DETAIL);
    // The first document used up the reference, so the second has none and any number matches. In
    // the ten-digit row the answer turns from false to true.
    QCOMPARE(detail.at(1).at(0).value<ParserRowData>().value("same"), QString("true"));
}

void TestReplyParsers::xmlBeforeSetScript() {
    XmlSaxHandler handler;
    QSignalSpy list(&handler, &XmlSaxHandler::finishParserCommon);
    handler.setData("<r><Item/></r>", REQUEST_LIST);
    QCOMPARE(list.count(), 0);
}

namespace {

struct PageFixture {
    PageFixture() {
        server.setReply("/a", {200, "text/html", "<html><body>a</body></html>"});
        server.setReply("/b", {200, "text/html", "<html><body>b</body></html>"});
        server.start();
        // As the look-ups list the user's hosts.
        const QStringList listed{localHost(server)};
        // The list is captured by value because the guard asks for it after this constructor has
        // returned.
        parser.webPage()->requestGuard()->setListedHosts([listed] { return listed; });
    }
    // The parser is declared after the server and so destroyed before it, which keeps the server
    // up for as long as a page may still be loading.
    hxtest::HttpServer server;
    ParserHtml parser;
};

} // namespace

void TestReplyParsers::pageBeforeType() {
    PageFixture f;
    QSignalSpy list(&f.parser, &ParserHtml::finishParserCommon);
    // setType() has not been called, so the page must not even be requested. The half second gives
    // a wrong request or signal time to arrive.
    f.parser.setPage(f.server.url("/a"), makeSet("p", {{"Site", {"PTools.setRequest([])"}}}), 0, 0);
    QTest::qWait(500);
    QCOMPARE(list.count(), 0);
    QCOMPARE(f.server.requests().size(), 0);
}

void TestReplyParsers::pageRows() {
    PageFixture f;
    QSignalSpy list(&f.parser, &ParserHtml::finishParserCommon);
    f.parser.setType(REQUEST_LIST);
    f.parser.setPage(f.server.url("/a"),
                     makeSet("p", {{"Site", {"PTools.setRequest([{id: 5, name: 'x', nested: {a: 1}}, {ok: false}])"}}}),
                     0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 1, 20000);
    // Numbers and booleans are turned into text, while a nested object has none to give and leaves
    // its key with an empty value.
    QCOMPARE(printRows(list.at(0).at(0).value<ParserRows>()), QString("id=5,name=x,nested= | ok=false"));
}

void TestReplyParsers::secondPageStepRuns() {
    PageFixture f;
    QSignalSpy detail(&f.parser, &ParserHtml::finishParserDetail);
    f.parser.setType(REQUEST_DETAIL);
    const scriptStruct set = makeSet("p", {{"Site", {"PTools.setRequest({step: 'first'})",
                                                    "PTools.setRequest({step: 'second'})"}}});
    f.parser.setPage(f.server.url("/a"), set, 0, 0);
    // The last argument picks the script of the site, here the second. The call comes before the
    // first page can have loaded and must replace it, so no result of the first step may appear.
    f.parser.setPage(f.server.url("/b"), set, 0, 1);
    QTRY_VERIFY_WITH_TIMEOUT(detail.count() >= 1, 20000);
    QTest::qWait(500);
    for (const auto& call : detail) {
        QCOMPARE(call.at(0).value<ParserRowData>().value("step"), QString("second"));
    }
}

void TestReplyParsers::refusedPageRunsStep() {
    PageFixture f;
    QSignalSpy detail(&f.parser, &ParserHtml::finishParserDetail);
    f.parser.setType(REQUEST_DETAIL);
    f.parser.setPage("file:///etc/hostname",
                     makeSet("p", {{"Site", {"PTools.setRequest({step: 'ran'})"}}}), 0, 0);
    // The step runs even though the address is refused, but not from within setPage(): the signal
    // comes through the event loop, and a caller can rely on setPage() returning first.
    QCOMPARE(detail.count(), 0);
    QTRY_COMPARE(detail.count(), 1);
    // An empty address shows that the web page never went to the refused one.
    QCOMPARE(f.parser.webPage()->url(), QUrl());
}

// A parser page from a listed host reads its own elements, but nothing it
// names on this computer's other services is requested: not its style
// sheet, pictures, frame, fetch or XMLHttpRequest, not a name that stands
// for this computer, and not a redirect of the page itself there.
void TestReplyParsers::pageStaysOffLocalServices() {
    hxtest::HttpServer service; // on this computer, not listed
    QVERIFY(service.start());
    const QString local = QStringLiteral("127.0.0.1:%1").arg(service.port());
    // The same service is named in three ways: by its IPv4 address (%1, with port), as localhost
    // and as an IPv4-mapped IPv6 address (%2 is the port alone). A check of the host's spelling
    // alone would miss the last two.
    const QString page =
        QStringLiteral("<html><head><link rel='stylesheet' href='http://%1/style.css'></head><body>"
                       "<div id='own'>own text</div><img id='pic' src='/own.png'>"
                       "<img src='http://%1/img.png'><img src='http://localhost:%2/name.png'>"
                       "<img src='http://[::ffff:127.0.0.1]:%2/mapped.png'>"
                       "<iframe src='http://%1/frame'></iframe>"
                       "<script>fetch('http://%1/fetch').catch(function() {});"
                       "var x = new XMLHttpRequest(); x.open('GET', 'http://%1/xhr'); x.send();</script>"
                       "</body></html>")
            .arg(local)
            .arg(service.port());
    PageFixture f;
    f.server.setReply("/page", {200, "text/html", page.toUtf8()});
    // The picture is 3 pixels wide, and naturalWidth stays 0 until an image has loaded, so reading
    // 3 later proves that the page's own host is still served.
    f.server.setReply("/own.png", {200, "image/png", hxtest::pngBytes(3, 2)});
    f.server.setReply("/go", {302, "text/plain", ""});
    f.server.setReplyHeaders("/go", {{"Location", QStringLiteral("http://%1/page").arg(local).toUtf8()}});
    QSignalSpy refused(f.parser.webPage()->requestGuard(), &WebRequestGuard::requestRefused);
    QSignalSpy detail(&f.parser, &ParserHtml::finishParserDetail);
    f.parser.setType(REQUEST_DETAIL);
    const scriptStruct set = makeSet("p", {{"Site", {"PTools.setRequest({step: 'ran'})"}}});
    f.parser.setPage(f.server.url("/page"), set, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(detail.count(), 1, 20000);
    const auto run = [&f](const QString& js) {
        QVariant answer;
        bool answered = false;
        f.parser.webPage()->runJavaScript(js, [&](const QVariant& v) {
            answer = v;
            answered = true;
        });
        // On failure QTRY_VERIFY_WITH_TIMEOUT leaves with a plain return, which does not compile
        // in a lambda that returns a QVariant. The inner void lambda gives it a place to return
        // from.
        [&answered] { QTRY_VERIFY_WITH_TIMEOUT(answered, 10000); }();
        return answer;
    };
    QCOMPARE(run("document.getElementById('own').textContent").toString(), QString("own text"));
    QTRY_COMPARE_WITH_TIMEOUT(run("document.getElementById('pic').naturalWidth").toInt(), 3, 10000);
    // The page's own redirect to the service.
    f.parser.setPage(f.server.url("/go"), set, 0, 0);
    // The second signal shows that the step also runs after a refused redirect, so a look-up is
    // not left waiting.
    QTRY_COMPARE_WITH_TIMEOUT(detail.count(), 2, 20000);
    // The listed server must have handed out its redirect; otherwise an untouched service would
    // prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(f.server.requestCount("/go") == 1, 10000);
    QTest::qWait(1000); // late fetches and frames
    QStringList seen;
    for (const hxtest::HttpRequest& request : service.requests()) {
        seen << QString::fromUtf8(request.path);
    }
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(' ')));
    QStringList refusedPaths;
    for (const auto& call : refused) {
        refusedPaths << call.at(0).toUrl().path();
    }
    // Each path must appear among the refusals, so the silence at the service comes from the guard
    // and not from a page that never tried. The entry "/page" stands for the redirect, as the
    // listed server's own page was let through.
    for (const char* path : {"/style.css", "/img.png", "/name.png", "/mapped.png", "/frame", "/fetch", "/xhr",
                             "/page"}) {
        QVERIFY2(refusedPaths.contains(QLatin1String(path)), path);
    }
}

// Element queries on the page parser give empty results, zero or an empty list, whatever they are
// asked, from C++ and from a script alike.
void TestReplyParsers::inertQueries() {
    ParserHtml parser;
    QCOMPARE(parser.getElements(1, 2, "div", "class", "x"), QStringList());
    QCOMPARE(parser.getAtribute(1, 2, "a", "href"), QString());
    QCOMPARE(parser.findAllElements("div"), 0);
    QCOMPARE(parser.findAllElements(1, 2, "div", "class"), 0);
    QSignalSpy list(&parser, &ParserHtml::finishParserCommon);
    parser.setType(REQUEST_LIST);
    // An empty address still runs the step. The array holds two plain values instead of objects,
    // and each becomes a row, so a size of 2 shows that both queries returned without an error.
    parser.setPage("", makeSet("p", {{"Site", {"PTools.setRequest([PTools.findAllElements(0, 1, 'a'),"
                                               " PTools.getElements(0, 1, 'a').length])"}}}),
                   0, 0);
    QTRY_COMPARE(list.count(), 1);
    QCOMPARE(list.at(0).at(0).value<ParserRows>().size(), 2);
}

HX_TEST(TestReplyParsers)
#include "tst_replyparsers.moc"
