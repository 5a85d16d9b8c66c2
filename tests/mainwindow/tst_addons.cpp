// The add-on downloads against a local server: the parser list and file,
// the template list, templates and their assets, what is refused, and the
// Details menu of item templates.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CTab.h"
#include "platform/BoundedReply.h"
#include "settings/AddOnBounds.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxHostileServer.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeMenuActionWidget.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/CProgressDialog.h"

#include <QActionGroup>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <memory>

namespace {

const QByteArray kParserList = "/hx/desk-parsers/3/index.php";
const QByteArray kTemplateList = "/hx/layouts3/index.php";

// A parser file: magic, format 2, version, name and one parser of `script`.
QByteArray parserFile(const QString& version, const QString& name, const QString& script = "var a = 1;") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(12);
    out << qint32(0x00707273) << qint32(2) << version << name << qint32(1) << QStringLiteral("Look-up")
        << QStringList{script};
    return bytes;
}

QByteArray readAddonFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeAddonFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The local data folder of the test settings, an installed parser file
// (version "5" of "Set") and installed templates; the server holds the
// lists. The window is made by start(), which starts the chain.
struct AddOns {
    hxtest::HttpServer server;
    std::unique_ptr<CDedorazor> content;
    QString local;
    QStringList templateRequests; // template and asset paths asked for, in order
    bool progressAtTemplateList = false;

    AddOns() {
        CAppSettings s;
        s.loadSettings();
        local = s.getLocalDataPath() + "/TavrinHX/";
        QDir(local).removeRecursively();
        writeAddonFile(local + "parser.prh", parserFile("5", "Set"));
        server.setReply(kParserList, {200, "text/plain", "x[,]5[,]Set[,]parser-new.prh"});
        server.setReply(kTemplateList, {200, "text/plain", ""});
        QObject::connect(&server, &hxtest::HttpServer::requestReceived, &server, [this] {
            const QByteArray path = server.requests().last().path;
            if (path == kTemplateList && content) {
                progressAtTemplateList = content->loadingBarData->isVisible();
            } else if (path.startsWith("/hx/layouts3/")) {
                templateRequests << QString::fromLatin1(path.mid(13));
            }
        });
    }
    ~AddOns() {
        content.reset();
        QDir(local).removeRecursively();
        QFile::remove(CAppSettings().settingsFilePath());
    }
    QString templates() const { return local + "templatePreview3.hx/"; }
    // Stores the settings, makes the window and waits until the chain ran:
    // the template menu was rebuilt, or nothing more is asked for.
    bool start(qint64 maxBytes = 0, int timeoutMs = 0) {
        if (!server.start()) {
            return false;
        }
        CAppSettings s;
        s.loadSettings();
        s.valueMap.insert(CDedorazor::addOnHostKey, server.url());
        if (maxBytes > 0) {
            s.valueMap.insert(addOnMaxBytesKey(), QString::number(maxBytes));
        }
        s.updateCheck = 0;
        if (!s.saveSettings()) {
            return false;
        }
        content = std::make_unique<CDedorazor>(nullptr);
        if (timeoutMs > 0) {
            content->addOnWatchdogMs = timeoutMs;
            content->addOnFileTimeoutMs = timeoutMs;
        }
        return settle();
    }
    bool settle() {
        QSignalSpy ended(content.get(), &CDedorazor::itemTemplatesLoaded);
        int seen = -1;
        // Ends with the chain, or when nothing was asked for 4 s (longer
        // than any time limit the tests set).
        for (int quiet = 0; ended.isEmpty() && quiet < 40; ++quiet) {
            if (server.requests().size() != seen) {
                seen = server.requests().size();
                quiet = 0;
            }
            QTest::qWait(100);
        }
        QTest::qWait(50);
        return true;
    }
    void forcedUpdate() {
        content->onForcedUpdate();
        settle();
    }
};

// Every file below folder, by its path relative to it, sorted.
QStringList addonFilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

QList<QByteArray> requestPaths(const hxtest::HttpServer& server) {
    QList<QByteArray> paths;
    for (const hxtest::HttpRequest& request : server.requests()) {
        paths << request.path;
    }
    return paths;
}

} // namespace

class TestAddOns : public QObject {
    Q_OBJECT
private slots:
    // A host that sends faster than this thread reads, and bodies that would
    // inflate to a gigabyte: the lists (read as replies of the chain) and
    // the template files (read one by one) hold to the add-on bound.
    void hostileHostHeldToTheBound_data() {
        QTest::addColumn<hxtest::HostileServer::Answer>("answer");
        QTest::addColumn<bool>("templateFile");
        using Answer = hxtest::HostileServer::Answer;
        QTest::addRow("list, fast host") << Answer::Flood << false;
        QTest::addRow("list, gzip bomb") << Answer::GzipBomb << false;
        QTest::addRow("template file, fast host") << Answer::Flood << true;
        QTest::addRow("template file, deflate bomb") << Answer::DeflateBomb << true;
    }
    void hostileHostHeldToTheBound() {
        QFETCH(hxtest::HostileServer::Answer, answer);
        QFETCH(bool, templateFile);
        const qint64 limit = 4 * 1024 * 1024;
        AddOns a;
        QVERIFY(a.start(limit));
        hxtest::HostileServer host(answer);
        QVERIFY(host.start());
        const QString base = host.url(QString());
        a.content->settings->valueMap.insert(CDedorazor::addOnHostKey, base);
        QVERIFY(hxtest::resetPeak());
        const qint64 peakBefore = hxtest::peakResidentBytes();
        QByteArray body;
        bool passed = true;
        if (templateFile) {
            body = a.content->qerRequest(base + "/hx/layouts3/A.html", &passed);
        } else {
            QNetworkReply* reply = a.content->sendAddOnRequest(a.content->addOnUrl(base + "/hx/layouts3/index.php"));
            QVERIFY(reply);
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait(30000));
            passed = a.content->readCheckedReply(reply, &body);
            QCOMPARE(hxplatform::boundError(reply).isEmpty(), answer != hxtest::HostileServer::Answer::Flood);
            delete reply;
        }
        QVERIFY(!passed);
        QVERIFY(body.isEmpty());
        QCOMPARE(host.requests(), 1);
        const qint64 grown = hxtest::peakResidentBytes() - peakBefore;
        QVERIFY2(grown < limit + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::addRow("plain") << "Classic.html" << true;
        QTest::addRow("blank, dash, underscore") << "My card_2-b.png" << true;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("dot") << "." << false;
        QTest::addRow("dot dot") << ".." << false;
        QTest::addRow("parent folder") << "../x.html" << false;
        QTest::addRow("sub-folder") << "a/b.png" << false;
        QTest::addRow("backslash") << "a\\b.png" << false;
        QTest::addRow("absolute") << "/etc/passwd" << false;
        QTest::addRow("not ASCII") << "K\u00e4se.html" << false;
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(CDedorazor::isSafeAddOnName(name), safe);
    }

    void parserCheck_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("passes");
        QTest::addRow("a parser file") << parserFile("6", "Set") << true;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("not a parser file") << QByteArray("<html>nothing here</html>") << false;
        QTest::addRow("cut short") << parserFile("6", "Set").left(20) << false;
        QTest::addRow("script does not compile") << parserFile("6", "Set", "function ( {") << false;
        // Compiled, never run: a script that would throw when run passes.
        QTest::addRow("script throws when run") << parserFile("6", "Set", "throw new Error('x');") << true;
        QTest::addRow("script leaving its function") << parserFile("6", "Set", "}); (function(){") << false;
    }
    void parserCheck() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, passes);
        QCOMPARE(CDedorazor::parserFilePasses(bytes), passes);
    }

    // The parser list decides whether the parser file is fetched: the same
    // version and name fetch nothing and show no progress; another version
    // fetches the first record's file only and installs it.
    void parserList_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("fetched");
        QTest::addColumn<QString>("installed");
        QTest::addRow("same version and name") << QByteArray("x[,]5[,]Set[,]parser-new.prh") << QByteArray() << "5";
        QTest::addRow("newer version") << QByteArray("x[,]6[,]Set[,]parser-new.prh")
                                       << QByteArray("/hx/desk-parsers/3/parser-new.prh") << "6";
        QTest::addRow("other name") << QByteArray("x[,]5[,]Other[,]parser-new.prh")
                                    << QByteArray("/hx/desk-parsers/3/parser-new.prh") << "6";
        QTest::addRow("first [n] record only") << QByteArray("x[,]6[,]Set[,]parser-new.prh[n]x[,]7[,]Set[,]p2.prh")
                                               << QByteArray("/hx/desk-parsers/3/parser-new.prh") << "6";
    }
    void parserList() {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, fetched);
        QFETCH(QString, installed);
        AddOns a;
        a.server.setReply(kParserList, {200, "text/plain", list});
        a.server.setReply("/hx/desk-parsers/3/parser-new.prh", {200, "application/octet-stream", parserFile("6", "Set")});
        QVERIFY(a.start());
        QList<QByteArray> expected{kParserList};
        if (!fetched.isEmpty()) {
            expected << fetched;
        }
        expected << kTemplateList;
        QCOMPARE(requestPaths(a.server), expected);
        QCOMPARE(a.progressAtTemplateList, !fetched.isEmpty());
        QCOMPARE(readAddonFile(a.local + "parser.prh"), parserFile(installed, "Set"));
        QVERIFY(!a.content->loadingBarData->isVisible());
    }

    // "Update Scripts" fetches the parser file even when it is current.
    void forcedUpdateInstalls() {
        AddOns a;
        a.server.setReply("/hx/desk-parsers/3/parser-new.prh", {200, "application/octet-stream", parserFile("5", "Set", "var b;")});
        QVERIFY(a.start());
        QCOMPARE(a.server.requestCount("/hx/desk-parsers/3/parser-new.prh"), 0);
        a.forcedUpdate();
        QCOMPARE(a.server.requestCount("/hx/desk-parsers/3/parser-new.prh"), 1);
        QCOMPARE(readAddonFile(a.local + "parser.prh"), parserFile("5", "Set", "var b;"));
    }

    // A parser file that fails the check leaves the installed one; the
    // chain goes on to the templates.
    void badParserFileKeepsTheInstalledOne_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<qint64>("maxBytes");
        const QByteArray good = parserFile("6", "Set");
        QTest::addRow("server error") << 500 << good << qint64(-1) << 0 << qint64(0);
        QTest::addRow("cut short") << 200 << good.left(good.size() - 10) << qint64(good.size()) << 0 << qint64(0);
        QTest::addRow("over the size bound") << 200 << good << qint64(-1) << 0 << qint64(good.size() - 1);
        QTest::addRow("not readable") << 200 << QByteArray("garbage bytes") << qint64(-1) << 0 << qint64(0);
        QTest::addRow("script does not compile") << 200 << parserFile("6", "Set", "if (") << qint64(-1) << 0 << qint64(0);
        QTest::addRow("empty") << 200 << QByteArray() << qint64(-1) << 0 << qint64(0);
        QTest::addRow("timed out") << 200 << good << qint64(-1) << 30000 << qint64(0);
    }
    void badParserFileKeepsTheInstalledOne() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, declared);
        QFETCH(int, delayMs);
        QFETCH(qint64, maxBytes);
        AddOns a;
        a.server.setReply(kParserList, {200, "text/plain", "x[,]6[,]Set[,]parser-new.prh"});
        hxtest::HttpReply reply{status, "application/octet-stream", body};
        reply.declaredLength = declared;
        a.server.setReply("/hx/desk-parsers/3/parser-new.prh", reply);
        a.server.setReplyDelay("/hx/desk-parsers/3/parser-new.prh", delayMs);
        QVERIFY(a.start(maxBytes, delayMs > 0 ? 2000 : 0));
        QCOMPARE(readAddonFile(a.local + "parser.prh"), parserFile("5", "Set"));
        // A time-out stops the chain; any other failure goes on.
        QCOMPARE(a.server.requestCount(kTemplateList), delayMs > 0 ? 0 : 1);
        QVERIFY(!a.content->loadingBarData->isVisible());
    }

    // The parser list's own failures end the chain: no template list.
    void parserListFailuresEndTheChain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("server error") << 500 << QByteArray("x[,]6[,]Set[,]p.prh");
        QTest::addRow("no list") << 200 << QByteArray("<html></html>\r\n");
        QTest::addRow("three fields") << 200 << QByteArray("x[,]6[,]Set");
    }
    void parserListFailuresEndTheChain() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        AddOns a;
        a.server.setReply(kParserList, {status, "text/plain", body});
        QVERIFY(a.start());
        QCOMPARE(requestPaths(a.server), QList<QByteArray>{kParserList});
    }

    // Which templates the list brings: nothing when all are known, all of
    // them when one is new; assets into the template's folder; names that
    // could leave the folder are skipped.
    void templateList_data() {
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QStringList>("written");
        QTest::addRow("all known") << QStringList{"A.html", "B.html"} << QByteArray("A.html[#]B.html") << QStringList()
                                   << QStringList();
        QTest::addRow("one new of three") << QStringList{"A.html", "B.html"} << QByteArray("A.html[#]B.html[#]C.html")
                                          << QStringList{"A.html", "B.html", "C.html"}
                                          << QStringList{"A.html", "B.html", "C.html"};
        QTest::addRow("assets") << QStringList() << QByteArray("Classic.html[,]a.png[|]b.css")
                                << QStringList{"Classic.html", "Classic/a.png", "Classic/b.css"}
                                << QStringList{"Classic.html", "Classic/a.png", "Classic/b.css"};
        QTest::addRow("no assets: an empty folder") << QStringList() << QByteArray("Classic.html")
                                                    << QStringList{"Classic.html"}
                                                    << QStringList{"Classic.html", "Classic/"};
        QTest::addRow("names leaving the folder")
            << QStringList() << QByteArray("../x.html[#]a/b.html[#]Ok.html[,]../e.png[|]c/d.png[|]f.png")
            << QStringList{"Ok.html", "Ok/f.png"} << QStringList{"Ok.html", "Ok/f.png"};
        QTest::addRow("not a template name") << QStringList() << QByteArray("notes.txt[#].html") << QStringList()
                                             << QStringList();
        QTest::addRow("empty list") << QStringList() << QByteArray() << QStringList() << QStringList();
    }
    void templateList() {
        QFETCH(QStringList, known);
        QFETCH(QByteArray, list);
        QFETCH(QStringList, fetched);
        QFETCH(QStringList, written);
        AddOns a;
        for (const QString& name : known) {
            QVERIFY(writeAddonFile(a.templates() + name, "installed"));
        }
        a.server.setReply(kTemplateList, {200, "text/plain", list});
        for (const QString& path : fetched) {
            a.server.setReply("/hx/layouts3/" + path.toLatin1(), {200, "text/html", "new " + path.toLatin1()});
        }
        QVERIFY(a.start());
        QCOMPARE(a.templateRequests, fetched);
        for (const QString& path : written) {
            if (path.endsWith('/')) {
                QVERIFY2(QDir(a.templates() + path).isEmpty(), qPrintable(path));
            } else {
                QCOMPARE(readAddonFile(a.templates() + path), "new " + path.toLatin1());
            }
        }
        for (const QString& name : known) {
            QCOMPARE(readAddonFile(a.templates() + name), written.contains(name) ? "new " + name.toLatin1() : QByteArray("installed"));
        }
        QVERIFY(!QFile::exists(a.local + "x.html"));
        QVERIFY(!a.content->loadingBarData->isVisible());
    }

    void liesInside_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::addRow("file in it") << "/a/b/" << "/a/b/c.html" << true;
        QTest::addRow("folder without slash") << "/a/b" << "/a/b/c/d.png" << true;
        QTest::addRow("the folder itself") << "/a/b/" << "/a/b/" << false;
        QTest::addRow("the folder through a dot") << "/a/b/" << "/a/b/." << false;
        QTest::addRow("parent") << "/a/b/" << "/a/b/../parser.prh" << false;
        QTest::addRow("down and out again") << "/a/b/" << "/a/b/c/../../x" << false;
        QTest::addRow("sibling with the same start") << "/a/b" << "/a/bc/x" << false;
        QTest::addRow("dot in between") << "/a/b/" << "/a/b/./c" << true;
        QTest::addRow("folder not clean") << "/a/x/../b/" << "/a/b/c" << true;
    }
    void liesInside() {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(CDedorazor::liesInside(folder, path), inside);
    }

    // A template's name also names its asset folder: a name whose folder
    // would be empty, "." or ".." is skipped with its assets, so an asset
    // never lands next to the installed parser file or over another
    // template. The server answers every other path.
    void namesBecomingPaths_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("files");
        const QStringList installed{"parser.prh"};
        QTest::addRow("...html") << QByteArray("...html[,]parser.prh") << installed;
        QTest::addRow("..html") << QByteArray("..html[,]A.html[|]parser.prh") << installed;
        QTest::addRow(".html") << QByteArray(".html[,]parser.prh") << installed;
        QTest::addRow("a/..html") << QByteArray("a/..html[,]parser.prh") << installed;
        QTest::addRow("asset parser.prh stays in its folder")
            << QByteArray("Ok.html[,]parser.prh")
            << QStringList{"parser.prh", "templatePreview3.hx/Ok.html", "templatePreview3.hx/Ok/parser.prh"};
        QTest::addRow("bad names beside a good one")
            << QByteArray("...html[,]parser.prh[#]Ok.html[#]..html[,]Ok.html")
            << QStringList{"parser.prh", "templatePreview3.hx/Ok.html"};
    }
    void namesBecomingPaths() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, files);
        AddOns a;
        a.server.setReply(kTemplateList, {200, "text/plain", list});
        a.server.defaultReply = {200, "text/html", "served"};
        QVERIFY(a.start());
        QCOMPARE(readAddonFile(a.local + "parser.prh"), parserFile("5", "Set"));
        QCOMPARE(addonFilesBelow(a.local), files);
        for (const QString& file : files) {
            if (file != "parser.prh") {
                QCOMPARE(readAddonFile(a.local + file), QByteArray("served"));
            }
        }
        QVERIFY(!a.content->loadingBarData->isVisible());
    }

    // A template that fails the check leaves the installed one; the others
    // are still written.
    void badTemplateKeepsTheInstalledOne_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addRow("server error") << 500 << qint64(-1) << 0 << qint64(0);
        QTest::addRow("cut short") << 200 << qint64(400) << 0 << qint64(0);
        QTest::addRow("over the size bound") << 200 << qint64(-1) << 0 << qint64(100);
        // Far past the file's time limit, which leaves the other files time
        // to come on a busy computer.
        QTest::addRow("timed out") << 200 << qint64(-1) << 30000 << qint64(0);
    }
    void badTemplateKeepsTheInstalledOne() {
        QFETCH(int, status);
        QFETCH(qint64, declared);
        QFETCH(int, delayMs);
        QFETCH(qint64, maxBytes);
        AddOns a;
        QVERIFY(writeAddonFile(a.templates() + "A.html", "installed"));
        a.server.setReply(kTemplateList, {200, "text/plain", "A.html[#]B.html"});
        hxtest::HttpReply bad{status, "text/html", QByteArray(200, 'x')};
        bad.declaredLength = declared;
        a.server.setReply("/hx/layouts3/A.html", bad);
        a.server.setReplyDelay("/hx/layouts3/A.html", delayMs);
        a.server.setReply("/hx/layouts3/B.html", {200, "text/html", "new B"});
        QVERIFY(a.start(maxBytes, delayMs > 0 ? 2000 : 0));
        QCOMPARE(readAddonFile(a.templates() + "A.html"), QByteArray("installed"));
        QCOMPARE(readAddonFile(a.templates() + "B.html"), QByteArray("new B"));
    }

    // A template list that fails ends the step; nothing is touched.
    void templateListErrorTouchesNothing() {
        AddOns a;
        QVERIFY(writeAddonFile(a.templates() + "A.html", "installed"));
        a.server.setReply(kTemplateList, {500, "text/plain", "A.html[#]B.html"});
        QVERIFY(a.start());
        QVERIFY(a.templateRequests.isEmpty());
        QCOMPARE(readAddonFile(a.templates() + "A.html"), QByteArray("installed"));
        QVERIFY(!a.content->loadingBarData->isVisible());
    }

    // A forced update brings every listed template again and keeps the
    // ones the list does not name.
    void forcedUpdateKeepsUnlistedTemplates() {
        AddOns a;
        QVERIFY(writeAddonFile(a.templates() + "A.html", "installed A"));
        QVERIFY(writeAddonFile(a.templates() + "Mine.html", "my own"));
        a.server.setReply(kTemplateList, {200, "text/plain", "A.html"});
        a.server.setReply("/hx/layouts3/A.html", {200, "text/html", "new A"});
        QVERIFY(a.start());
        QVERIFY(a.templateRequests.isEmpty());
        a.forcedUpdate();
        QCOMPARE(a.templateRequests, QStringList{"A.html"});
        QCOMPARE(readAddonFile(a.templates() + "A.html"), QByteArray("new A"));
        QCOMPARE(readAddonFile(a.templates() + "Mine.html"), QByteArray("my own"));
    }

    // A host that is not the add-on host is never asked.
    void onlyTheAddOnHost() {
        AddOns a;
        QVERIFY(a.start());
        QCOMPARE(a.content->addOnUrl("http://192.0.2.1/hx/layouts3/A.html"), QUrl());
        QCOMPARE(a.content->addOnUrl(a.server.url("/x")), QUrl(a.server.url("/x")));
        bool ok = true;
        QVERIFY(a.content->qerRequest("https://example.org/hx/layouts3/A.html", &ok).isEmpty());
        QVERIFY(!ok);
    }

    // The Details menu: Manager, Default and the templates by name, case
    // ignored; the current layout's template is checked, and choosing an
    // entry stores it as that layout's template.
    void templateMenu() {
        AddOns a;
        for (const char* name : {"b.html", "A.html"}) {
            QVERIFY(writeAddonFile(a.templates() + name, "page"));
        }
        QVERIFY(a.start());
        CDataFile* db = a.content->datafile;
        CDataFile::layoutType layout;
        layout.name = "Default";
        layout.templ = "b.html";
        db->layTemplList = {layout};
        db->doc.curLaySet = 3; // past the end: becomes 0
        a.content->OnUpdateTemplatesSet();
        QCOMPARE(db->doc.curLaySet, 0);
        QStringList texts;
        QStringList checked;
        for (QAction* action : a.content->layoutActionGroup->actions()) {
            auto* entry = qobject_cast<AweasomeAction*>(action);
            QVERIFY(entry);
            texts << entry->text();
            if (entry->isChecked()) {
                checked << entry->text();
            }
        }
        QCOMPARE(texts, (QStringList{"Default  ", "A  ", "b  "}));
        QCOMPARE(checked, QStringList{"b  "});
        auto* pick = static_cast<AweasomeAction*>(a.content->layoutActionGroup->actions().at(1));
        // As a press on its row does it.
        emit pick->triggered(false);
        QCOMPARE(db->layTemplList.first().templ, QStringLiteral("A.html"));
        QVERIFY(db->doc.laySet.join(QString()).contains("A.html"));

        // A template that is gone checks nothing; a second build holds one set.
        db->layTemplList.first().templ = "Gone.html";
        a.content->OnUpdateTemplatesSet();
        QCOMPARE(a.content->layoutActionGroup->actions().size(), 3);
        for (QAction* action : a.content->layoutActionGroup->actions()) {
            QVERIFY(!static_cast<AweasomeAction*>(action)->isChecked());
        }
    }

    // A press on an entry's row in the shown menu chooses the template; the
    // menu is rebuilt meanwhile, and the pressed row outlives the press.
    void pressingATemplateRow() {
        AddOns a;
        for (const char* name : {"A.html", "B.html"}) {
            QVERIFY(writeAddonFile(a.templates() + name, "<html><body>%%POS0%%</body></html>"));
        }
        QVERIFY(a.start());
        CDataFile* db = a.content->datafile;
        CDataFile::layoutType layout;
        layout.name = "Default";
        db->layTemplList = {layout};
        a.content->OnUpdateTemplatesSet();
        AweasomePopupMenuColumnar* menu = a.content->pTab->m_pDetailsMenu;
        menu->show(true);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        auto* entry = static_cast<AweasomeAction*>(a.content->layoutActionGroup->actions().at(2));
        QPointer<AweasomeMenuActionWidget> row = entry->getWidget();
        QVERIFY(row && row->isVisible());
        // The preview asks for the menu again when its template changed.
        connect(entry, &QAction::triggered, a.content.get(), &CDedorazor::OnUpdateTemplatesSet);
        // What the row's press handler does; the row goes on with the press
        // after this returns, so it must still exist.
        emit row->signalMousePress();
        QVERIFY(row);
        QCOMPARE(db->layTemplList.first().templ, QStringLiteral("B.html"));
        QPointer<AweasomeAction> pressed(entry);
        QTest::qWait(50);
        QVERIFY(!pressed); // the entries of the old build go once the press is over
        QCOMPARE(a.content->layoutActionGroup->actions().size(), 3);
    }

    // Without layouts the menu holds Manager and Default, and Default is
    // not connected.
    void templateMenuWithoutLayouts() {
        AddOns a;
        QVERIFY(writeAddonFile(a.templates() + "A.html", "page"));
        QVERIFY(a.start());
        a.content->datafile->layTemplList.clear();
        a.content->OnUpdateTemplatesSet();
        QVERIFY(a.content->layoutActionGroup->actions().isEmpty());
        QCOMPARE(a.content->templateMenuEntries.size(), 2); // separator and Default
    }
};

HX_TEST(TestAddOns)
#include "tst_addons.moc"
