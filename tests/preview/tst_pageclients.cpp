// Web pages as clients of the connection gate: each reaches only the hosts
// it lists itself, and pages whose names never answer keep none of the
// program's own fetches waiting.
#include "platform/BoundedReply.h"
#include "platform/ConnectionGate.h"
#include "preview/CWebPage.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/common/OwnFetches.h"
#include "tests/preview/WebHelpers.h"

#include <QAtomicInt>
#include <QAuthenticator>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <vector>

using hxplatform::ConnectionGate;

namespace {

// A resolver for the test while it lives; the system's comes back after.
struct FakeResolver {
    explicit FakeResolver(ConnectionGate::Resolver resolver) {
        ConnectionGate::instance().setResolver(std::move(resolver));
    }
    ~FakeResolver() { ConnectionGate::instance().setResolver(nullptr); }
};

// A page of `Page`'s class in a view of its own.
template <class Page>
struct ShownPage {
    ShownPage() : page(new Page(&view)) {
        view.setPage(page);
        view.resize(500, 300);
        view.show();
    }
    void list(const QStringList& entries) {
        page->requestGuard()->setListedHosts([entries] { return entries; });
    }
    QWebEngineView view;
    Page* page;
};

QByteArray picturesPage(const QString& prefix, int count) {
    QByteArray html = "<!DOCTYPE html><html><body>";
    for (int i = 0; i < count; ++i) {
        html += QStringLiteral("<img src=\"http://%1%2.never.test/p.png\" width=4 height=4>").arg(prefix).arg(i).toLatin1();
    }
    return html + "</body></html>";
}

} // namespace

class TestPageClients : public QObject {
    Q_OBJECT
private slots:
    // Two pages at once, of the item view's and of the gallery's kind: the
    // one that lists the local fake reaches it, the other is refused by the
    // gate, whichever lists it.
    void eachPageReachesOnlyItsListedHosts_data() {
        QTest::addColumn<bool>("itemViewLists");
        QTest::addRow("the item view lists it") << true;
        QTest::addRow("the gallery lists it") << false;
    }
    void eachPageReachesOnlyItsListedHosts() {
        QFETCH(bool, itemViewLists);
        hxtest::HttpServer fake;
        QVERIFY(fake.start());
        fake.setReply("/listed", {200, "text/html", "<html><body>listed</body></html>"});
        fake.setReply("/unlisted", {200, "text/html", "<html><body>unlisted</body></html>"});
        const FakeResolver resolver([](const QString&) { return QList<QHostAddress>{QHostAddress::LocalHost}; });
        const QString entry = QStringLiteral("fake.test:%1").arg(fake.port());
        ShownPage<MyQWebEnginePage> item;
        ShownPage<LinkWebEnginePage> gallery;
        QWebEnginePage* listing = itemViewLists ? static_cast<QWebEnginePage*>(item.page) : gallery.page;
        QWebEnginePage* other = itemViewLists ? static_cast<QWebEnginePage*>(gallery.page) : item.page;
        (itemViewLists ? static_cast<CWebPage*>(item.page) : gallery.page)->requestGuard()->setListedHosts([entry] {
            return QStringList{entry};
        });
        QSignalSpy refused(&ConnectionGate::instance(), &ConnectionGate::refused);
        QSignalSpy listingLoads(listing, &QWebEnginePage::loadFinished);
        listing->load(QUrl(QStringLiteral("http://%1/listed").arg(entry)));
        other->load(QUrl(QStringLiteral("http://%1/unlisted").arg(entry)));
        QVERIFY(webtest::waitForLoad(listing, listingLoads));
        QCOMPARE(listingLoads.last().at(0).toBool(), true);
        QCOMPARE(webtest::evalJs(listing, QStringLiteral("document.body.textContent")).toString(),
                 QStringLiteral("listed"));
        QTRY_VERIFY_WITH_TIMEOUT(!refused.isEmpty(), webtest::kTimeoutMs);
        QCOMPARE(refused.first().at(0).toString(), QStringLiteral("fake.test"));
        QVERIFY(refused.first().at(1).toString().contains(QLatin1String("is on this computer or its local network")));
        QCOMPARE(fake.requestCount("/listed"), 1);
        QCOMPARE(fake.requestCount("/unlisted"), 0);
    }

    // Pages of 400 pictures each at names that never answer, shown with
    // scripts off in the item view and in the gallery, and a burst of 200
    // tunnels to such names: every fetch of the program's own goes through
    // while they wait, and after.
    void pagesOfSilentNamesLeaveOwnFetchesAlone() {
        hxtest::HttpServer site;
        QVERIFY(site.start());
        site.setReply("/item", {200, "text/html", picturesPage(QStringLiteral("item"), 400)});
        site.setReply("/gallery", {200, "text/html", picturesPage(QStringLiteral("gallery"), 400)});
        site.setReply("/own", {200, "text/plain", "hello"});
        QSemaphore release;
        QAtomicInt waiting{0};
        QAtomicInt asked{0};
        const FakeResolver resolver([&](const QString& name) {
            if (name.endsWith(QLatin1String(".never.test"))) {
                asked.fetchAndAddOrdered(1);
                waiting.fetchAndAddOrdered(1);
                release.tryAcquire(1, 120000);
                waiting.fetchAndAddOrdered(-1);
                return QList<QHostAddress>();
            }
            return QList<QHostAddress>{QHostAddress::LocalHost};
        });
        const auto releaseAll = qScopeGuard([&release, &waiting] {
            release.release(100000);
            QTRY_COMPARE_WITH_TIMEOUT(waiting.loadAcquire(), 0, 30000);
        });
        const QString siteEntry = QStringLiteral("site.test:%1").arg(site.port());
        auto item = std::make_unique<ShownPage<MyQWebEnginePage>>();
        auto gallery = std::make_unique<ShownPage<LinkWebEnginePage>>();
        for (QWebEnginePage* page : {static_cast<QWebEnginePage*>(item->page), static_cast<QWebEnginePage*>(gallery->page)}) {
            page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        }
        item->list({siteEntry});
        gallery->list({siteEntry});
        item->page->load(QUrl(QStringLiteral("http://%1/item").arg(siteEntry)));
        gallery->page->load(QUrl(QStringLiteral("http://%1/gallery").arg(siteEntry)));
        // Both pages came and ask for their pictures, each a few at once.
        QTRY_VERIFY_WITH_TIMEOUT(site.requestCount("/item") == 1 && site.requestCount("/gallery") == 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(waiting.loadAcquire() >= 2 * ConnectionGate::kLookupsPerPage, 60000);
        // 200 tunnels at once, as ten more pages would open them.
        std::vector<std::unique_ptr<CWebPage>> burstPages;
        std::vector<std::unique_ptr<QTcpSocket>> tunnels;
        for (int i = 0; i < 200; ++i) {
            if (i % 20 == 0) {
                burstPages.push_back(std::make_unique<CWebPage>());
            }
            QAuthenticator auth;
            emit burstPages.back()->proxyAuthenticationRequired(QUrl(), &auth, QStringLiteral("127.0.0.1"));
            QVERIFY(!auth.password().isEmpty());
            tunnels.push_back(std::make_unique<QTcpSocket>());
            tunnels.back()->connectToHost(QHostAddress::LocalHost, ConnectionGate::instance().port());
            tunnels.back()->write("CONNECT burst" + QByteArray::number(i) + ".never.test:443 HTTP/1.1\r\n" +
                                  "Proxy-Authorization: Basic " +
                                  (auth.user() + QLatin1Char(':') + auth.password()).toUtf8().toBase64() + "\r\n\r\n");
        }
        // The pages' look-ups are all taken by names that never answer.
        QTRY_COMPARE_WITH_TIMEOUT(waiting.loadAcquire(), ConnectionGate::kPageLookupThreads, 60000);
        const QString own = QStringLiteral("http://own.test:%1/own").arg(site.port());
        QStringList failures = hxtest::ownFetchesWhile(QUrl(own), 8);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(waiting.loadAcquire(), ConnectionGate::kPageLookupThreads);
        tunnels.clear();
        burstPages.clear();
        item.reset();
        gallery.reset();
        failures = hxtest::ownFetchesWhile(QUrl(own), 3);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        qInfo().noquote() << QStringLiteral("names asked by the pages: %1").arg(asked.loadAcquire());
    }
};

HX_TEST(TestPageClients)
#include "tst_pageclients.moc"
