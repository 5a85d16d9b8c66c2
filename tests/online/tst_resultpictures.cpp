// Pictures that results and pages name come from the web, not from this
// computer or its network: the look-up results' fetch and the web views'
// picture click check the address and every redirect before any request.
#include "online/OnlineNet.h"
#include "online/Script.h"
#include "platform/ConnectionGate.h"
#include "platform/NetworkAccess.h"
#include "preview/PictureFetcher.h"
#include "tests/online/OnlineFixture.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

using namespace onlinetest;

class TestResultPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("hx.preview.pictures=false")); }
    void cleanupTestCase() { hxpreview::setOutsideAddressCheck(nullptr); }

    // %1: the port of a service on this computer nobody listed; %2: the
    // address of the host the user listed.
    void outsideAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        QTest::addRow("127.0.0.1") << "http://127.0.0.1:%1/p.png" << false;
        QTest::addRow("[::1]") << "http://[::1]:%1/p.png" << false;
        QTest::addRow("decimal address") << "http://2130706433:%1/p.png" << false;
        QTest::addRow("listed host redirecting to a local one") << "%2/redirect" << false;
        QTest::addRow("listed host redirecting to itself") << "%2/again" << true;
        QTest::addRow("listed host") << "%2/ok.png" << true;
    }
    void outsideAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        hxtest::HttpServer service; // on this computer, not listed
        QVERIFY(service.start());
        service.setReply("/p.png", {200, "image/png", hxtest::pngBytes(8, 6)});
        hxtest::HttpServer listed;
        QVERIFY(listed.start());
        listed.setReply("/ok.png", {200, "image/png", hxtest::pngBytes(8, 6)});
        listed.setReply("/redirect", {302, "text/plain", ""});
        listed.setReplyHeaders("/redirect", {{"Location", service.url("/p.png").toUtf8()}});
        listed.setReply("/again", {302, "text/plain", ""});
        listed.setReplyHeaders("/again", {{"Location", "/ok.png"}});
        OnlineSettings settings;
        settings.scriptLocalHosts << localHost(listed);
        const hxplatform::ListedHostsRegistration gateListing(OnlineNet::listedHosts(settings));
        const hxpreview::AddressCheck check = [&settings](const QUrl& url) {
            return OnlineNet::scriptFetchRefusal(url, settings);
        };
        const QString url =
            QString(address).replace("%1", QString::number(service.port())).replace("%2", listed.url());

        // A result's picture.
        hxplatform::PictureBudget budget;
        QString why;
        const QPixmap result = Script::getImagePixmap(url, check, budget, QSize(), &why);
        QCOMPARE(!result.isNull(), fetched);
        QCOMPARE(why.isEmpty(), fetched);
        if (!fetched) {
            QVERIFY2(why.startsWith("Refused:"), qPrintable(why));
        }
        // A picture clicked in a web view, under the check the window installs.
        hxpreview::setOutsideAddressCheck(check);
        QNetworkAccessManager network;
        QCOMPARE(!hxpreview::getImagePixmap(&network, QUrl(url)).isNull(), fetched);

        QTest::qWait(50);
        QVERIFY(service.requests().isEmpty());
        QCOMPARE(listed.requestCount("/ok.png"), fetched ? 2 : 0);
    }

    // A name that answers an outside address first and this computer's
    // after: a result's picture and a clicked one each resolve it once, at
    // the gate, and connect to what was checked; the service on this
    // computer sees no connection.
    void rebindingNameNeverReachesTheService() {
        QTcpServer service;
        QVERIFY(service.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&service, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = service.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
        QAtomicInt lookups{0};
        hxplatform::ConnectionGate::instance().setResolver([&lookups](const QString&) {
            const bool first = lookups.fetchAndAddOrdered(1) % 2 == 0;
            return QList<QHostAddress>{QHostAddress(first ? QStringLiteral("192.0.2.1") : QStringLiteral("127.0.0.1"))};
        });
        struct Restore {
            ~Restore() { hxplatform::ConnectionGate::instance().setResolver(nullptr); }
        } restore;
        const QString url = QStringLiteral("http://rebind.test:%1/p.png").arg(service.serverPort());
        OnlineSettings settings;
        const hxpreview::AddressCheck check = [&settings](const QUrl& address) {
            return OnlineNet::scriptFetchRefusal(address, settings);
        };
        for (int round = 0; round < 2; ++round) {
            hxplatform::PictureBudget budget;
            QString why;
            QVERIFY(Script::getImagePixmap(url, check, budget, QSize(), &why).isNull());
            hxpreview::setOutsideAddressCheck(check);
            hxplatform::NetworkAccess network(hxplatform::ReplyKind::Picture); // as a web view's
            QVERIFY(hxpreview::getImagePixmap(&network, QUrl(url), 3000).isNull());
            hxpreview::setOutsideAddressCheck(nullptr);
        }
        QTRY_COMPARE(lookups.loadAcquire(), 4);
        QTest::qWait(100);
        QCOMPARE(connections, 0);
    }

    // Without an installed check a clicked picture is not fetched at all.
    void noCheckNoFetch() {
        hxtest::HttpServer listed;
        QVERIFY(listed.start());
        listed.setReply("/ok.png", {200, "image/png", hxtest::pngBytes(8, 6)});
        hxpreview::setOutsideAddressCheck(nullptr);
        QNetworkAccessManager network;
        QVERIFY(hxpreview::getImagePixmap(&network, QUrl(listed.url("/ok.png"))).isNull());
        QTest::qWait(50);
        QVERIFY(listed.requests().isEmpty());
    }

    // A chain of redirects ends after the most that are followed.
    void redirectLoopEnds() {
        hxtest::HttpServer listed;
        QVERIFY(listed.start());
        listed.setReply("/loop", {302, "text/plain", ""});
        listed.setReplyHeaders("/loop", {{"Location", "/loop"}});
        OnlineSettings settings;
        settings.scriptLocalHosts << localHost(listed);
        const hxplatform::ListedHostsRegistration gateListing(OnlineNet::listedHosts(settings));
        hxplatform::PictureBudget budget;
        QString why;
        const QPixmap picture = Script::getImagePixmap(
            listed.url("/loop"), [&settings](const QUrl& url) { return OnlineNet::scriptFetchRefusal(url, settings); },
            budget, QSize(), &why);
        QVERIFY(picture.isNull());
        QVERIFY2(why.contains("redirects"), qPrintable(why));
        QCOMPARE(listed.requestCount("/loop"), hxpreview::maxPictureRedirects + 1);
    }
};

HX_TEST(TestResultPictures)
#include "tst_resultpictures.moc"
