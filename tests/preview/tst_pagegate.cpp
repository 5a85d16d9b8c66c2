// The item view's page and every connection of the web engine: a listed
// site opened in the item view, whose page tries sockets,
// workers and redirects to another service of this computer opens no
// connection to that service, while the site's own content loads.
#include "database/CDataFile.h"
#include "preview/CPreviewView.h"
#include "preview/CWebPage.h"
#include "tests/common/HxEscapeSite.h"
#include "tests/common/HxLocalService.h"
#include "tests/common/HxTest.h"
#include "tests/preview/WebHelpers.h"

class TestPageGatePreview : public QObject {
    Q_OBJECT
private slots:
    void followedLinkReachesNoService() {
        hxtest::LocalService service;
        QVERIFY(service.start());
        hxtest::HttpServer site;
        QVERIFY(site.start());
        hxtest::EscapeSite::serve(site, service.port());
        CDataFile db(nullptr, nullptr, true);
        CPreviewView view(&db);
        view.resize(600, 400);
        view.show();
        webtest::listServer(view.page(), site);
        for (int run = 0; run < 3; ++run) {
            hxtest::TestNames names;
            // A site opened in the item view, as a followed link opens it.
            const hxtest::EscapeResult result =
                hxtest::runEscapePage([&] { view.page()->load(QUrl(site.url("/escape"))); }, site, service,
                                      hxtest::EscapeSite::settledPaths(true));
            QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
            QVERIFY2(result.connections == 0, qPrintable(result.serviceLog.join(QStringLiteral(" | "))));
        }
    }
};

HX_TEST(TestPageGatePreview)
#include "tst_pagegate.moc"
