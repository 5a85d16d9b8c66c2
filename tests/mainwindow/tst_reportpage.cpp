// The report page the window loads before it writes the print of items is
// built from the item template: the template's scripts open no connection
// there, and the saved page is the one the browser always got.
#include "preview/PreviewTemplate.h"
#include "settings/CAppSettings.h"
#include "tests/common/ConnectionCounter.h"
#include "tests/mainwindow/ReportWindow.h"
#include "tests/preview/WebHelpers.h"

#include <QFile>

using reportwindow::ReportWindow;

class TestReportPage : public QObject {
    Q_OBJECT
private slots:
    void templateScriptsReachNothing() {
        hxtest::ConnectionCounter listener;
        QVERIFY(listener.listen());
        const QString port = QString::number(listener.port());
        ReportWindow w;
        CAppSettings* settings = w.content->settings;
        settings->localDataPath = w.dir.filePath(QStringLiteral("local"));
        // Listed as a host of the user's network: the page's request check
        // lets it through, so what stops the scripts is the page's policy.
        settings->valueMap.insert(CAppSettings::scriptLocalHostsKey, QStringLiteral("127.0.0.1:") + port);
        const QString folder = hxpreview::itemTemplateFolder(settings->getLocalDataPath());
        QVERIFY(QDir().mkpath(folder));
        const QString sender = QStringLiteral(
            "<script>var l = '127.0.0.1:%1';"
            " try { new WebSocket('ws://' + l + '/ws'); } catch (e) {}"
            " try { fetch('http://' + l + '/fetch').catch(function() {}); } catch (e) {}"
            " new Image().src = 'http://' + l + '/img';</script>")
                                   .arg(port);
        QVERIFY(previewtest::writeFile(folder + QStringLiteral("Send.html"),
                                       (QStringLiteral("<html><head></head><body>%%POS0%%") + sender +
                                        QStringLiteral("</body></html>"))
                                           .toUtf8()));
        w.record(QStringLiteral("A"), 0);
        w.show();
        w.db->layTemplList[0].templ = QStringLiteral("Send.html");
        w.content->itemPreview->loadMenuTemplates();

        w.grid()->selectRow(0);
        w.content->OnPrintPreview(); // returns once its page has loaded
        QCOMPARE(w.opened.urls().size(), 1);
        const QString path = w.opened.urls().first().toLocalFile();
        // Late connections would come now.
        QTest::qWait(1500);
        QVERIFY2(listener.connections() == 0,
                 qPrintable(QStringLiteral("%1 connections: %2").arg(listener.connections()).arg(listener.lines())));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        QVERIFY(text.contains(sender.toUtf8()));
        QVERIFY(!text.contains("Content-Security-Policy"));
    }
};

HX_TEST(TestReportPage)
#include "tst_reportpage.moc"
