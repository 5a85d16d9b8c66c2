// What the content does once it is built: first-start copies, the update
// and news checks against a local server, and their rules.
#include "mainwindow/CDedorazor.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Writes a settings file that the next content reads.
void storeSettings(const std::function<void(CAppSettings&)>& change) {
    // The stored settings are loaded first, so the change is applied on top of them and values it
    // does not touch are written back as loaded.
    CAppSettings s;
    s.loadSettings();
    change(s);
    // A failing QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test function carries on.
    QVERIFY(s.saveSettings());
}

} // namespace

// The cases share the settings file and the default documents folder on disk, so they rely on the
// cleanup between them. Settings have to be stored before a CDedorazor is built, since the
// start-up work under test begins with its construction.
class TestStartupTasks : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and after each data row, also when the row
    // failed. It deletes the whole default documents folder, whatever it holds, so no row sees
    // files or settings left by the one before.
    void cleanup() {
        QFile::remove(CAppSettings().settingsFilePath());
        QDir(CAppSettings::getDefaultDocFolder()).removeRecursively();
    }

    // An empty url means the host is refused. The rows accept https for a remote machine, but
    // plain http only for loopback hosts, with the port kept.
    void remoteUrl_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::addRow("no host: nothing is sent") << "" << "";
        QTest::addRow("blank host") << "  " << "";
        QTest::addRow("https") << "https://updates.example.org" << "https://updates.example.org/hxupd2.php";
        QTest::addRow("http to another machine") << "http://updates.example.org" << "";
        QTest::addRow("http to the loopback address") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/hxupd2.php";
        QTest::addRow("http to localhost") << "http://localhost:81" << "http://localhost:81/hxupd2.php";
        QTest::addRow("http to the IPv6 loopback") << "http://[::1]:81" << "http://[::1]:81/hxupd2.php";
        QTest::addRow("other scheme") << "ftp://updates.example.org" << "";
        QTest::addRow("no host part") << "https://" << "";
    }
    void remoteUrl() {
        // An empty QUrl turns into an empty string, so refused and accepted hosts go through the
        // same comparison.
        QFETCH(QString, host);
        QFETCH(QString, url);
        QCOMPARE(CDedorazor::remoteUrl(host, "/hxupd2.php").toString(), url);
    }

    void updateCheckDue_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("due");
        // Choice 0 stays not due even after 9600 hours, so elapsed time alone must not trigger a
        // check.
        QTest::addRow("never") << 0 << 24 * 400 << false;
        QTest::addRow("every day, 25 hours ago") << 1 << 25 << true;
        QTest::addRow("every day, 12 hours ago") << 1 << 12 << false;
        QTest::addRow("once a week, 3 days ago") << 2 << 72 << false;
        QTest::addRow("once a week, 8 days ago") << 2 << 24 * 8 << true;
        // This row and the next put the monthly limit between 29 and 31 days; the exact limit is
        // not fixed here.
        QTest::addRow("once a month, 29 days ago") << 3 << 24 * 29 << false;
        QTest::addRow("once a month, 31 days ago") << 3 << 24 * 31 << true;
        QTest::addRow("unknown choice") << 7 << 24 * 400 << false;
    }
    void updateCheckDue() {
        QFETCH(int, choice);
        QFETCH(int, hoursAgo);
        QFETCH(bool, due);
        const QDateTime now = QDateTime::currentDateTime();
        // The current time is passed in, so the gap is exact: 25 hours is 90000 seconds, just over
        // the 86400 of a day.
        QCOMPARE(CDedorazor::isUpdateCheckDue(choice, now.addSecs(-3600 * hoursAgo), now), due);
        // A null date stands for no earlier check. That makes choices 1 to 3 due at once, while 0
        // and the unknown 7 stay not due.
        QCOMPARE(CDedorazor::isUpdateCheckDue(choice, QDateTime(), now), choice >= 1 && choice <= 3);
    }

    void templatesNeedCopy_data() {
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("copy");
        // Extra local names do not count: only a missing shipped name or a refresh calls for a
        // copy.
        QTest::addRow("shipped files plus one of the user's") << QStringList{"a.html", "b.html", "mine.html"} << false
                                                              << false;
        QTest::addRow("one shipped file missing") << QStringList{"a.html", "mine.html"} << false << true;
        QTest::addRow("nothing local") << QStringList{} << false << true;
        QTest::addRow("refresh asked for") << QStringList{"a.html", "b.html"} << true << true;
    }
    void templatesNeedCopy() {
        QFETCH(QStringList, local);
        QFETCH(bool, refresh);
        QFETCH(bool, copy);
        QCOMPARE(CDedorazor::templatesNeedCopy(local, {"a.html", "b.html"}, refresh), copy);
    }

    // The first start copies the samples into the documents folder and
    // knows them; a later start copies nothing.
    void firstStartCopiesSamples() {
        // Cleanup runs only after a test, so the first-start state is set up here as well.
        QFile::remove(CAppSettings().settingsFilePath());
        const QString docs = CAppSettings::getDefaultDocFolder();
        QDir(docs).removeRecursively();
        {
            CDedorazor content(nullptr);
            // The size of a missing file is 0, so this covers both existence and content.
            QVERIFY(QFileInfo(docs + "Coins.hx").size() > 0);
            QVERIFY(QFileInfo(docs + "Books.hx").size() > 0);
            QVERIFY(QFileInfo(docs + "Coins").isDir());
            QVERIFY(content.settings->databases.contains(docs + "Coins.hx"));
            QVERIFY(content.settings->databases.contains(docs + "Books.hx"));
        }
        // The deleted sample acts as a probe: if the second start copied again, the file would be
        // back.
        QFile::remove(docs + "Books.hx");
        CDedorazor again(nullptr);
        QVERIFY(!QFileInfo::exists(docs + "Books.hx"));
    }

    // With the update host pointed at a local server the start-up sends
    // the check (when it is due) and the news request, with their headers.
    void updateCheckRequests_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("daysAgo");
        // The total per start: 2 is check plus news, 1 is news only.
        QTest::addColumn<int>("requests");
        QTest::addRow("once a week, 8 days ago: check and news") << 2 << 8 << 2;
        QTest::addRow("once a week, 3 days ago: news only") << 2 << 3 << 1;
        QTest::addRow("every day, 2 days ago") << 1 << 2 << 2;
        QTest::addRow("once a month, 20 days ago") << 3 << 20 << 1;
        QTest::addRow("never: news only") << 0 << 100 << 1;
    }
    void updateCheckRequests() {
        QFETCH(int, choice);
        QFETCH(int, daysAgo);
        QFETCH(int, requests);
        hxtest::HttpServer server;
        QVERIFY(server.start());
        // Check and news use the same path, so both get this reply.
        server.setReply("/hxupd2.php", {200, "text/plain", "70101;x"});
        const QDateTime last = QDateTime::currentDateTime().addDays(-daysAgo);
        storeSettings([&](CAppSettings& s) {
            s.valueMap.insert(CDedorazor::updateHostKey, server.url());
            s.updateCheck = choice;
            s.lastUpdateCheck = last;
        });
        CDedorazor content(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), requests, 20000);
        // The wait above ends as soon as the count is reached. The extra 300 ms let a surplus
        // request arrive, so a news-only row fails if a check follows.
        QTest::qWait(300);
        QCOMPARE(server.requests().size(), requests);
        for (const hxtest::HttpRequest& r : server.requests()) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.path, QByteArray("/hxupd2.php"));
            QCOMPARE(r.headers.value("user-agent"), QByteArray("Check for updates"));
            QCOMPARE(r.headers.value("accept"),
                     QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        }
        // A well-formed reply to the check records the time of the check.
        if (requests == 2) {
            // The time starts at the old value and changes only once the reply is handled, hence
            // the polling. With a last check 8 days ago, the new time must be later than 7 days
            // ago, which the unchanged value cannot meet.
            QTRY_VERIFY_WITH_TIMEOUT(content.settings->lastUpdateCheck > last.addDays(1), 20000);
        }
    }

    // No host, or a plain-http host elsewhere: nothing leaves the program.
    void noHostSendsNothing_data() {
        QTest::addColumn<QString>("host");
        QTest::addRow("empty") << "";
        // The address is from a range reserved for documentation, so it is neither loopback nor a
        // real host.
        QTest::addRow("plain http elsewhere") << "http://192.0.2.1:1";
    }
    void noHostSendsNothing() {
        QFETCH(QString, host);
        hxtest::HttpServer server;
        QVERIFY(server.start());
        storeSettings([&](CAppSettings& s) {
            s.valueMap.insert(CDedorazor::updateHostKey, host);
            s.valueMap.insert(CDedorazor::addOnHostKey, host);
            // Daily checks with the last one a year ago make the check due, so the schedule cannot
            // be what holds it back.
            s.updateCheck = 1;
            s.lastUpdateCheck = QDateTime::currentDateTime().addYears(-1);
        });
        CDedorazor content(nullptr);
        QTest::qWait(500);
        QVERIFY(server.requests().isEmpty());
        QVERIFY(content.addOnSources.isEmpty());
    }

    // The add-on host gives the parser index its address.
    void addOnIndexRequested() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        storeSettings([&](CAppSettings& s) {
            s.valueMap.insert(CDedorazor::addOnHostKey, server.url());
            // Choice 0 keeps the update check out, so the one request expected below is the parser
            // index.
            s.updateCheck = 0;
        });
        CDedorazor content(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 20000);
        QCOMPARE(server.requests().first().path, QByteArray("/hx/desk-parsers/3/index.php"));
        QVERIFY(content.addOnSources.isEmpty());
    }
};
HX_TEST(TestStartupTasks)
#include "tst_startuptasks.moc"
