// The guard of the web pages: which requests of a page it refuses, judged
// by the address asked for and the page (or frame) that asked.
#include "tests/common/HxTest.h"

#include "preview/WebRequestGuard.h"
#include "settings/CAppSettings.h"

class TestRequestGuard : public QObject {
    Q_OBJECT
private slots:
    void requests_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("refused");
        // The web, from a web page or a page of the program.
        QTest::addRow("web from web") << "https://93.184.216.34/a.png" << "https://93.184.216.34/" << false;
        QTest::addRow("web from a file page") << "http://93.184.216.34/" << "file:///tmp/item.html" << false;
        // This computer and its network, whoever asks.
        QTest::addRow("loopback from web") << "http://127.0.0.1:9/" << "https://93.184.216.34/" << true;
        QTest::addRow("loopback from a file page") << "http://127.0.0.1:9/" << "file:///tmp/item.html" << true;
        QTest::addRow("private") << "https://192.168.1.1/" << "https://93.184.216.34/" << true;
        QTest::addRow("link-local") << "http://169.254.169.254/" << "https://93.184.216.34/" << true;
        QTest::addRow("unique-local") << "http://[fd00::5]/" << "https://93.184.216.34/" << true;
        QTest::addRow("IPv4-compatible") << "http://[::127.0.0.1]/" << "https://93.184.216.34/" << true;
        QTest::addRow("web socket") << "ws://10.0.0.1/s" << "https://93.184.216.34/" << true;
        QTest::addRow("localhost") << "http://localhost:9/" << "https://93.184.216.34/" << true;
        QTest::addRow("a.localhost") << "http://a.LOCALHOST/" << "https://93.184.216.34/" << true;
        // Names are left to the connection gate, which resolves them off the
        // page's thread: the guard resolves none, so it never waits.
        QTest::addRow("a name that does not resolve") << "http://n1.slow.test/" << "https://93.184.216.34/" << false;
        QTest::addRow("a name, web socket") << "ws://service.test:9/" << "https://93.184.216.34/" << false;
        QTest::addRow("listed host and port") << "http://127.0.0.1:8080/" << "https://93.184.216.34/" << false;
        QTest::addRow("listed host, other port") << "http://127.0.0.1:8081/" << "https://93.184.216.34/" << true;
        // Local schemes: refused to pages from the network only.
        QTest::addRow("file from web") << "file:///etc/passwd" << "http://93.184.216.34/" << true;
        QTest::addRow("ftp from web") << "ftp://93.184.216.34/x" << "https://93.184.216.34/" << true;
        QTest::addRow("data from web") << "data:text/html,x" << "https://93.184.216.34/" << true;
        QTest::addRow("file from a file page") << "file:///tmp/pic.jpg" << "file:///tmp/item.html" << false;
        QTest::addRow("data from a file page") << "data:image/png;base64,AA==" << "file:///tmp/item.html" << false;
        QTest::addRow("qrc from a file page") << "qrc:/hx/a.png" << "file:///tmp/item.html" << false;
        QTest::addRow("file from a text page") << "file:///tmp/pic.jpg" << "" << false;
    }
    void requests() {
        QFETCH(QString, url);
        QFETCH(QString, from);
        QFETCH(bool, refused);
        WebRequestGuard guard;
        guard.setListedHosts([] { return QStringList{"127.0.0.1:8080"}; });
        const QString reason = guard.refusal(QUrl(url), QUrl(from));
        QCOMPARE(!reason.isEmpty(), refused);
    }

    // Without a lister nothing local is let through; a settings object lists
    // the user's hosts while it lives.
    void listedFromSettings() {
        const QUrl url("http://127.0.0.1:8080/");
        const QUrl from("https://93.184.216.34/");
        WebRequestGuard guard;
        QVERIFY(!guard.refusal(url, from).isEmpty());
        auto settings = std::make_unique<CAppSettings>();
        settings->valueMap.insert(CAppSettings::scriptLocalHostsKey, "nas.local; 127.0.0.1:8080");
        guard.setListedHosts(settings.get(), {"127.0.0.2:1"});
        QCOMPARE(guard.refusal(url, from), QString());
        QCOMPARE(guard.refusal(QUrl("http://127.0.0.2:1/"), from), QString());
        settings.reset();
        QVERIFY(!guard.refusal(url, from).isEmpty());
        QCOMPARE(guard.refusal(QUrl("http://127.0.0.2:1/"), from), QString());
    }
};

HX_TEST(TestRequestGuard)
#include "tst_requestguard.moc"
