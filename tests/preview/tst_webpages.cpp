// The click-reporting pages and the two web views, driven like a user.
#include "preview/CPreviewView.h"
#include "preview/CWView.h"
#include "preview/CWebPage.h"
#include "platform/ConnectionGate.h"
#include "preview/PictureFetcher.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/common/UrlOpenRecorder.h"
#include "tests/preview/PreviewFixture.h"
#include "tests/preview/WebHelpers.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// A click-reporting page that keeps the console messages its scripts log:
// a link click's report is the page's own sign that the click was handled.
class ProbedPage : public MyQWebEnginePage {
public:
    using MyQWebEnginePage::MyQWebEnginePage;
    // The text may sit anywhere in a message, and messages are kept for the page's whole life. A
    // true result therefore means "logged at some time since the page was made", not "logged since
    // the last click".
    bool reported(const QString& what) const {
        return std::any_of(messages.cbegin(), messages.cend(), [&](const QString& m) { return m.contains(what); });
    }
    // In order of arrival, and never cleared here.
    QStringList messages;

protected:
    // The message is stored and then handed to the base class within one call. A test that polls
    // reported() from the event loop thus sees the message only after the base class has dealt
    // with it. Dropping the forward would cut the base class off from its own console messages.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override {
        messages << message;
        MyQWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
    }
};

// A top-level view of a fixed size with a click-reporting page.
struct ClickView {
    // The page is built with a pointer to the view, so view has to stay declared before page:
    // members are constructed in declaration order. The view is shown at once because the tests
    // send mouse input to points inside it.
    ClickView() : page(new ProbedPage(&view)) {
        view.setPage(page);
        view.resize(600, 400);
        view.show();
    }
    QWebEngineView view;
    ProbedPage* page;
};

// Waits for the injected click script's handlers of `type` on `selector`.
bool clickScriptReady(MyQWebEnginePage* page, const QString& selector, const QString& type) {
    // The handlers are looked for in the script world of the click script, not among the page's
    // own scripts. Input sent before they are in place would go unreported, so tests call this
    // between the load and the click.
    return webtest::waitForHandlers(page, MyQWebEnginePage::scriptWorld(), selector, type);
}

} // namespace

// QtTest runs initTestCase before the first test and cleanupTestCase after the last. The tests
// build their own servers, views and recorders, and share only the address check and the gate
// listing set up there.
class WebPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(!MyQWebEnginePage::jQueryPrefix().startsWith(QLatin1Char('\n')));
        // The test servers are the one host the clicked pictures may come from.
        hxpreview::setOutsideAddressCheck([](const QUrl& url) {
            return url.host() == QLatin1String("127.0.0.1") ? QString() : QStringLiteral("Refused");
        });
        gateListing = std::make_unique<hxplatform::ListedHostsRegistration>(QStringList{"127.0.0.1"});
    }
    void cleanupTestCase() {
        // The check is set through a free function and would outlive this test object if it were
        // not taken back here.
        hxpreview::setOutsideAddressCheck(nullptr);
        gateListing.reset();
    }

    // resizeMinHeigh takes a width and a least height. With 380 and 300, content of 1234 pixels
    // gives a height of 1234, while content of 100 gives 300. The view starts at 400 by 50, so
    // neither result can be left over from the start.
    void heightFollowsTheContent() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        // The zero margin matters: the browser's default body margin would add to the 1234 pixels
        // and break the exact comparison.
        server.setReply("/tall", {200, "text/html", "<html><body style='margin:0'><div style='height:1234px'></div>"
                                                    "</body></html>"});
        server.setReply("/short", {200, "text/html", "<html><body style='margin:0'><div id='d' style='height:100px'>"
                                                     "</div></body></html>"});
        CDataFile db(nullptr, nullptr, true);
        CPreviewView view(&db);
        view.resize(400, 50);
        view.show();

        webtest::listServer(view.page(), server);
        // The spy is attached before load() so that the finishing signal cannot be missed.
        QSignalSpy loads(view.page(), &QWebEnginePage::loadFinished);
        view.page()->load(QUrl(server.url("/tall")));
        QVERIFY(webtest::waitForLoad(view.page(), loads));
        view.resizeMinHeigh(380, 300);
        QTRY_COMPARE_WITH_TIMEOUT(view.height(), 1234, webtest::kTimeoutMs);
        QCOMPARE(view.width(), 380);

        // Without clearing, the signal of the first page would still be in the spy and could end
        // the wait for the second page at once.
        loads.clear();
        view.page()->load(QUrl(server.url("/short")));
        QVERIFY(webtest::waitForLoad(view.page(), loads));
        view.resizeMinHeigh(380, 300);
        // The height of 300 has to be seen before the content grows, otherwise the later 700 could
        // come from the first measurement instead of the recheck.
        QTRY_COMPARE_WITH_TIMEOUT(view.height(), 300, webtest::kTimeoutMs);
        // The page grows within the second: the one recheck takes it up.
        webtest::evalJs(view.page(), QStringLiteral("document.getElementById('d').style.height='700px'; 1"));
        QTRY_COMPARE_WITH_TIMEOUT(view.height(), 700, webtest::kTimeoutMs);
        // There is no second recheck.
        webtest::evalJs(view.page(), QStringLiteral("document.getElementById('d').style.height='900px'; 1"));
        // That nothing happens cannot be polled for, so the test waits well past the second in
        // which the one recheck falls.
        QTest::qWait(2500);
        QCOMPARE(view.height(), 700);
    }

    // In mode 1 the expected host and src are separate, with src just as the attribute has it,
    // blank included. In mode 2 the host is empty and src is a whole file address made from
    // data-srcFull, whose &#39; the HTML parser has turned into an apostrophe.
    void doubleAndRightClicksReportTheImage_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("rightButton");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("src");
        QTest::addRow("mode 1, double click") << 1 << false << "file://" << "pics/a b.png";
        QTest::addRow("mode 1, right click") << 1 << true << "file://" << "pics/a b.png";
        QTest::addRow("mode 2, double click") << 2 << false << "" << "file:///data/John's coins/img1.jpg";
    }

    void doubleAndRightClicksReportTheImage() {
        QFETCH(int, mode);
        QFETCH(bool, rightButton);
        QFETCH(QString, host);
        QFETCH(QString, src);
        ClickView v;
        v.page->RemoveLocalhostFromSrc = false;
        // Both settings are made before setTheHtml, so the page is loaded with them in place.
        v.page->setReturn_mode(mode);
        QSignalSpy clicks(v.page, &MyQWebEnginePage::imageClicked);
        QSignalSpy loads(v.page, &QWebEnginePage::loadFinished);
        // The closing slash of the base address makes the relative src resolve inside the
        // temporary directory; without it the directory's own name would be replaced. The picture
        // need not exist, since width and height give it an area to click.
        v.page->setTheHtml(QStringLiteral("<html><body><img id='i' src='pics/a b.png' width='80' height='60' "
                                          "data-srcFull='/data/John&#39;s coins/img1.jpg'></body></html>"),
                           QUrl::fromLocalFile(QDir::tempPath() + QLatin1Char('/')));
        QVERIFY(webtest::waitForLoad(v.page, loads));
        // The wait is for the event this row uses, as the handler of one event says nothing about
        // the other.
        QVERIFY(clickScriptReady(v.page, QStringLiteral("#i"), rightButton ? "contextmenu" : "dblclick"));
        const QPoint at = webtest::elementCenter(v.page, QStringLiteral("#i"));
        QVERIFY(webtest::inputUntil(
            &v.view,
            [&] {
                if (rightButton) {
                    webtest::click(&v.view, at, Qt::RightButton);
                } else {
                    webtest::doubleClick(&v.view, at);
                }
            },
            [&] { return !clicks.isEmpty(); }));
        // Only the first report is compared, so a click sent more than once does no harm.
        QCOMPARE(clicks.first().at(0).toString(), host);
        QCOMPARE(clicks.first().at(1).toString(), src);
    }

    void imagesAddedLaterReportToo() {
        ClickView v;
        v.page->RemoveLocalhostFromSrc = false;
        QSignalSpy clicks(v.page, &MyQWebEnginePage::imageClicked);
        QSignalSpy loads(v.page, &QWebEnginePage::loadFinished);
        v.page->setTheHtml(QStringLiteral("<html><body><p>x</p></body></html>"), QUrl());
        QVERIFY(webtest::waitForLoad(v.page, loads));
        // The closing 1 makes a plain number the result of the script instead of the appended
        // node. The set width and height give the image a clickable area although l.png does not
        // load.
        webtest::evalJs(v.page, QStringLiteral("var i = document.createElement('img'); i.id = 'late'; i.src = 'l.png';"
                                               "i.width = 50; i.height = 50; document.body.appendChild(i); 1"));
        // The script binds images added later once the page is quiet.
        QVERIFY(clickScriptReady(v.page, QStringLiteral("#late"), QStringLiteral("dblclick")));
        const QPoint at = webtest::elementCenter(v.page, QStringLiteral("#late"));
        QVERIFY(webtest::inputUntil(
            &v.view, [&] { webtest::doubleClick(&v.view, at); }, [&] { return !clicks.isEmpty(); }));
        QCOMPARE(clicks.first().at(1).toString(), QStringLiteral("l.png"));
    }

    void linkClicksOpenOnTheDesktop_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opened");
        QTest::addRow("https") << "https://example.org/a?b=1" << true;
        QTest::addRow("mailto") << "mailto:someone@example.org" << true;
        QTest::addRow("javascript") << "javascript:void(0)" << false;
        // A placeholder: the path is known only once the test has made its temporary directory.
        QTest::addRow("existing file") << "EXISTING" << true;
        QTest::addRow("missing file") << "file:///nonexistent/file.pdf" << false;
    }

    // A click is awaited through the page's report, since the rows that open nothing give no other
    // sign that it arrived. The text looked for has a blank before ClickLink, so something must
    // precede that word in the message.
    void linkClicksOpenOnTheDesktop() {
        QFETCH(QString, href);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        // The blank and the # test the encoding. A bare # would begin a fragment and cut the name
        // short; fully encoded, the address ends in bill%20%231.pdf.
        const QString file = dir.filePath(QStringLiteral("bill #1.pdf"));
        QVERIFY(previewtest::writeFile(file, "%PDF"));
        if (href == QLatin1String("EXISTING")) {
            href = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
        }
        hxtest::UrlOpenRecorder recorder;
        ClickView v;
        v.page->OpenLinkInDefaultBrowser = true;
        QSignalSpy loads(v.page, &QWebEnginePage::loadFinished);
        v.page->setTheHtml(QStringLiteral("<html><body><a id='a' href='%1'>a link to click</a></body></html>").arg(href),
                           QUrl());
        QVERIFY(webtest::waitForLoad(v.page, loads));
        QVERIFY(clickScriptReady(v.page, QStringLiteral("#a"), QStringLiteral("click")));
        const QPoint at = webtest::elementCenter(v.page, QStringLiteral("#a"));
        // The page reports the click whatever it links to; the report is
        // handled at once, so the desktop has been asked, or not, by then.
        QVERIFY(webtest::inputUntil(
            &v.view, [&] { webtest::click(&v.view, at); }, [&] { return v.page->reported(QStringLiteral(" ClickLink ")); }));
        if (opened) {
            QVERIFY(!recorder.urls().isEmpty());
            // Both sides are in fully encoded form, so the file row is compared as bill%20%231.pdf
            // and not in a decoded spelling.
            QCOMPARE(recorder.urls().first().toString(QUrl::FullyEncoded), href);
        } else {
            QVERIFY(recorder.urls().isEmpty());
        }
        // The page itself did not follow the link (polled: a busy machine can
        // leave a single script call unanswered).
        QVERIFY(webtest::waitForElement(v.page, QStringLiteral("#a")));
    }

    void forgedMessagesOpenNothing() {
        hxtest::UrlOpenRecorder recorder;
        ClickView v;
        v.page->OpenLinkInDefaultBrowser = true;
        v.page->RemoveLocalhostFromSrc = false;
        QSignalSpy clicks(v.page, &MyQWebEnginePage::imageClicked);
        QSignalSpy loads(v.page, &QWebEnginePage::loadFinished);
        v.page->setTheHtml(QStringLiteral("<html><body><a id='a' href='https://evil.example/'>x</a>"
                                          "<img id='i' src='x.png'></body></html>"),
                           QUrl());
        QVERIFY(webtest::waitForLoad(v.page, loads));
        QVERIFY(clickScriptReady(v.page, QStringLiteral("#a"), QStringLiteral("click")));
        // With the click script in place, a script of the page logs the
        // protocol's messages and clicks the link and the image itself,
        // many times over.
        webtest::evalJs(v.page, QStringLiteral("window.hxRuns = 0; setInterval(function() { ++window.hxRuns;"
                                               "console.log('ClickLink https://evil.example/');"
                                               "console.log('ClckImgSrcdomain x ClckImgSrc y');"
                                               "document.getElementById('a').click();"
                                               "document.getElementById('i').dispatchEvent("
                                               "new MouseEvent('dblclick', {bubbles: true}));"
                                               "}, 50); 1"));
        // The empty checks below mean something only after the script has had its chances. Each
        // run logs both messages and sends both clicks before another can start, so a count of 20,
        // about a second at 50 ms each, stands for 20 full tries.
        QVERIFY(webtest::waitForScript(v.page, QStringLiteral("window.hxRuns >= 20")));
        // Shows that the logged text did reach the page object, so the empty results below are not
        // due to lost messages.
        QVERIFY(v.page->reported(QStringLiteral("ClickLink https://evil.example/")));
        QVERIFY(recorder.urls().isEmpty());
        QVERIFY(clicks.isEmpty());
    }

    // OpenLinkInDefaultBrowser is left at its default. No click report is expected then, so the
    // test needs the input probe to know that the click arrived.
    void linkFlagOffOpensNothing() {
        hxtest::UrlOpenRecorder recorder;
        ClickView v;
        QSignalSpy loads(v.page, &QWebEnginePage::loadFinished);
        // The link leads to an anchor, so following it stays in the same document.
        v.page->setTheHtml(QStringLiteral("<html><body><a id='a' href='#here'>a link to click</a></body></html>"),
                           QUrl());
        QVERIFY(webtest::waitForLoad(v.page, loads));
        // The probe goes in after the load, into the document that will be clicked, and before the
        // click it has to notice.
        QVERIFY(webtest::armInputProbe(v.page));
        const QPoint at = webtest::elementCenter(v.page, QStringLiteral("#a"));
        // The page received the click (and followed its own anchor).
        QVERIFY(webtest::inputUntil(
            &v.view, [&] { webtest::click(&v.view, at); }, [&] { return webtest::inputSeen(v.page) > 0; }));
        QVERIFY(!v.page->reported(QStringLiteral("ClickLink")));
        QVERIFY(recorder.urls().isEmpty());
    }

    void linkPageReportsInsteadOfFollowing() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/start", {200, "text/html", "<html><body><a id='a' href='/next'>next page</a></body></html>"});
        QWebEngineView view;
        LinkWebEnginePage page;
        view.setPage(&page);
        view.resize(400, 300);
        view.show();
        webtest::listServer(&page, server);
        QSignalSpy links(&page, &LinkWebEnginePage::linkClicked);
        QSignalSpy loads(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(server.url("/start")));
        QVERIFY(webtest::waitForLoad(&page, loads));
        const QPoint at = webtest::elementCenter(&page, QStringLiteral("#a"));
        QVERIFY(webtest::inputUntil(&view, [&] { webtest::click(&view, at); }, [&] { return !links.isEmpty(); }));
        // The signal carries the resolved address: the href /next arrives as the server's full
        // address, while the page stays at /start.
        QCOMPARE(links.first().at(0).toUrl(), QUrl(server.url("/next")));
        QCOMPARE(page.url(), QUrl(server.url("/start")));
        // The page is declared after the view and so is destroyed first; detaching it keeps the
        // view from holding a page that is gone.
        view.setPage(nullptr);
    }

    void webViewFetchesTheClickedPicture() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/pic.png", {200, "image/png", hxtest::pngBytes(8, 6)});
        CWView view(nullptr);
        view.resize(500, 300);
        view.show();
        view.initPage();
        MyQWebEnginePage* page = view.getMypage();
        QVERIFY(page);
        // A second initPage must keep the existing page, or pointers and signal connections taken
        // from the first one would go stale.
        view.initPage();
        QCOMPARE(view.getMypage(), page);
        QSignalSpy pictures(&view, &CWView::imageClicked);
        QSignalSpy loads(page, &QWebEnginePage::loadFinished);
        view.setHtml(QStringLiteral("<html><body><img id='i' src='%1' width='60' height='40'></body></html>")
                         .arg(server.url("/pic.png")));
        QVERIFY(webtest::waitForLoad(page, loads));
        const QPoint at = webtest::elementCenter(page, QStringLiteral("#i"));
        QVERIFY(webtest::inputUntil(&view, [&] { webtest::doubleClick(&view, at); },
                                    [&] { return !pictures.isEmpty(); }));
        // 8 by 6 is the size of the served picture, not the 60 by 40 at which the page shows it,
        // so the signal carries the picture itself and not a grab of the screen.
        QCOMPARE(pictures.first().at(0).value<QPixmap>().size(), QSize(8, 6));
    }

    // The server holds the picture back for 3000 ms: a limit of 300 ms gives a null pixmap, and
    // the longer limit gives the picture through the same network manager. A reply that is no
    // picture gives null as well.
    void slowPicturesTimeOut() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/slow.png", {200, "image/png", hxtest::pngBytes(8, 6)});
        server.setReplyDelay("/slow.png", 3000);
        server.setReply("/text", {200, "text/plain", "no picture"});
        QNetworkAccessManager network;
        QVERIFY(hxpreview::getImagePixmap(&network, QUrl(server.url("/slow.png")), 300).isNull());
        QVERIFY(hxpreview::getImagePixmap(&network, QUrl(server.url("/text"))).isNull());
        QCOMPARE(hxpreview::getImagePixmap(&network, QUrl(server.url("/slow.png")), webtest::kTimeoutMs).size(),
                 QSize(8, 6));
        // One request for the call that timed out and one for the call that succeeded: neither
        // tried again by itself.
        QCOMPARE(server.requestCount("/slow.png"), 2);
    }

    // The fetched column tells whether the server is asked, not whether a picture results. The
    // data address is false here and still yields a picture, because its bytes are in the address.
    void webViewResolvesAndRefuses_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fetched");
        QTest::addRow("relative to the page") << "pic.png" << true;
        QTest::addRow("absolute path") << "/pic.png" << true;
        QTest::addRow("data address")
            << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(hxtest::pngBytes(8, 6).toBase64()) << false;
        QTest::addRow("local file, capital scheme") << "FILE:///etc/passwd" << false;
        QTest::addRow("local picture") << "LOCALPICTURE" << false;
    }

    // Calls emitImageClicked directly, without a mouse click. The signal is expected once by the
    // time the call returns, even for a refused address, which is reported with a null pixmap.
    void webViewResolvesAndRefuses() {
        QFETCH(QString, path);
        QFETCH(bool, fetched);
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("local.png"));
        // The local file is a valid picture, so a null result for it comes from the refusal and
        // not from unreadable data.
        QVERIFY(previewtest::writeFile(local, hxtest::pngBytes(8, 6)));
        if (path == QLatin1String("LOCALPICTURE")) {
            path = QUrl::fromLocalFile(local).toString();
        }
        hxtest::HttpServer server;
        QVERIFY(server.start());
        // The same picture is served under two paths so that the request counts tell how the
        // address was resolved. From /dir/page.html, pic.png becomes /dir/pic.png, while /pic.png
        // stays at the root.
        server.setReply("/pic.png", {200, "image/png", hxtest::pngBytes(8, 6)});
        server.setReply("/dir/pic.png", {200, "image/png", hxtest::pngBytes(8, 6)});
        server.setReply("/dir/page.html", {200, "text/html", "<html><body>page</body></html>"});
        CWView view(nullptr);
        view.initPage();
        webtest::listServer(view.getMypage(), server);
        QSignalSpy loads(&view, &QWebEngineView::loadFinished);
        view.setUrl(QUrl(server.url("/dir/page.html")));
        QVERIFY(webtest::waitForLoad(view.getMypage(), loads));
        QSignalSpy pictures(&view, &CWView::imageClicked);
        // The page's own loads (its icon among them) are left out.
        const int before = server.requestCount("/pic.png") + server.requestCount("/dir/pic.png");
        view.emitImageClicked(server.url(), path);
        QCOMPARE(pictures.size(), 1);
        const bool isData = path.startsWith(QLatin1String("data:"));
        // Null is expected only when the picture was neither fetched nor held in the address. For
        // a local file both are false, giving null; for the data row isData is true, giving a
        // picture.
        QCOMPARE(pictures.first().at(0).value<QPixmap>().isNull(), !fetched && !isData);
        QCOMPARE(server.requestCount("/pic.png") + server.requestCount("/dir/pic.png") - before, fetched ? 1 : 0);
        if (fetched) {
            const QByteArray expected = path.startsWith(QLatin1Char('/')) ? "/pic.png" : "/dir/pic.png";
            QCOMPARE(server.requestCount(expected), 1);
        }
    }

private:
    // A member, because the listing has to last beyond initTestCase; cleanupTestCase ends it by
    // destroying the registration.
    std::unique_ptr<hxplatform::ListedHostsRegistration> gateListing;
};

HX_TEST(WebPagesTest)
#include "tst_webpages.moc"
