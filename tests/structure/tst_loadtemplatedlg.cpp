// The online template gallery: template links and image names, the
// downloads into the template buffers, the checks of the database file and
// when closing the gallery brings the database manager back.
#include "database/CDataFile.h"
#include "platform/BoundedReply.h"
#include "settings/AddOnBounds.h"
#include "settings/CAppSettings.h"
#include "structure/CLoadTemplateDlg.h"
#include "structure/CLoadTemplateDlgWin.h"
#include "tests/common/HxEscapeSite.h"
#include "tests/common/HxLocalService.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxHttpsSite.h"
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"
#include "tests/database/BoxAnswerer.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Stands for the main window's content: counts calls of its OnOpenDoc().
class ManagerHost : public QWidget {
    Q_OBJECT
public:
    int opened = 0;
public slots:
    void OnOpenDoc(bool skip = false) {
        Q_UNUSED(skip);
        ++opened;
    }
};

QByteArray databaseBytes() {
    CDataFile data(nullptr, nullptr, false);
    CDataFile::sdtype field;
    field.type = CDataFile::etString;
    field.fieldId = QStringLiteral("title");
    field.caption = QStringLiteral("Title");
    data.doc.docHeader.append(field);
    data.construcDataLine(data.doc.defaultLine);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    data.save(out, QStringLiteral("/nowhere/"), QStringLiteral("T.hx"), false, true);
    return buffer.data();
}

// A PNG of noise, which does not compress: about 4 bytes a pixel.
QByteArray noisePng(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixel(x, y, QRandomGenerator::global()->generate());
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The gallery with its host setting (none when empty) and download bound
// (the default when 0).
struct Gallery {
    CAppSettings settings;
    CDataFile data{nullptr, &settings, false};
    ManagerHost host;
    CLoadTemplateDlgWin* frame = nullptr;
    CLoadTemplateDlg* content = nullptr;
    TemplateBuffers buffers;
    int created = 0;

    explicit Gallery(const QString& galleryHost = QString(), qint64 maxBytes = 0) {
        if (!galleryHost.isEmpty()) {
            settings.valueMap.insert(CLoadTemplateDlg::hostKey, galleryHost);
        }
        if (maxBytes > 0) {
            settings.valueMap.insert(addOnMaxBytesKey(), QString::number(maxBytes));
        }
        frame = new CLoadTemplateDlgWin(&data, &host);
        content = frame->getContent();
        content->setTemplateTarget(&buffers, [this] { ++created; });
        frame->show();
    }
    QString pageText() {
        QString text;
        bool done = false;
        content->view->page()->toPlainText([&](const QString& shown) {
            text = shown;
            done = true;
        });
        QTest::qWaitFor([&] { return done; }, 10000);
        return text;
    }
    ~Gallery() { delete frame; }
    void close() {
        delete frame;
        frame = nullptr;
    }
};

} // namespace

class TestLoadTemplateDlg : public QObject {
    Q_OBJECT
private slots:
    void templateLinks_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isTemplate");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("two images") << "https://h/hxtemplates/coins.hx?coins/img1.jpg,coins/img2.jpg" << true
                                    << QStringList{"coins/img1.jpg", "coins/img2.jpg"};
        QTest::addRow("marker in capitals") << "https://h/hxtemplates/Coins.HX?a.jpg" << true << QStringList{"a.jpg"};
        QTest::addRow("ends with the marker") << "https://h/coins.hx?" << true << QStringList{""};
        QTest::addRow("empty parts kept") << "https://h/c.hx?a,,b" << true << QStringList{"a", "", "b"};
        QTest::addRow("first marker counts") << "https://h/c.hx?a.hx?b" << true << QStringList{"a.hx?b"};
        QTest::addRow("database without list") << "https://h/coins.hx" << false << QStringList{};
        QTest::addRow("ordinary page") << "https://h/hxtemplates/page2.html" << false << QStringList{};
    }
    void templateLinks() {
        QFETCH(QString, address);
        QFETCH(bool, isTemplate);
        QFETCH(QStringList, names);
        QCOMPARE(CLoadTemplateDlg::isTemplateLink(address), isTemplate);
        QCOMPARE(CLoadTemplateDlg::imageNames(address), names);
    }

    void imageFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addRow("from /img on") << "coins/img0a1b2c3d.jpg" << "img0a1b2c3d.jpg";
        QTest::addRow("climbing out") << "x/img../../y" << "y";
        QTest::addRow("capital IMG") << "a/IMG5.png" << "IMG5.png";
        QTest::addRow("without /img") << "pictures/front.jpg" << "front.jpg";
        QTest::addRow("backslash") << "a\\b\\c.jpg" << "c.jpg";
        QTest::addRow("empty") << "" << "";
        QTest::addRow("dot dot") << "a/.." << "";
        QTest::addRow("dot") << "." << "";
        QTest::addRow("ends with a slash") << "a/img1/" << "";
    }
    void imageFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(CLoadTemplateDlg::imageFileName(name), file);
    }

    // The frame as built: title, sizes and the address of the gallery page.
    void frameAndPage() {
        Gallery g("templates.example.org");
        QCOMPARE(g.frame->windowTitle(), QString("Load Template"));
        QCOMPARE(g.frame->minimumSize(), QSize(800, 570));
        QCOMPARE(g.content->base, QString("https://templates.example.org/hxtemplates/"));
        g.frame->resize(900, 600);
        QCOMPARE(g.content->size(), QSize(900, 600));
        QCOMPARE(g.content->view->size(), QSize(900, 600));
        QCOMPARE(CLoadTemplateDlg::baseAddress("templates.example.org"),
                 QString("https://templates.example.org/hxtemplates/"));
        QCOMPARE(CLoadTemplateDlg::baseAddress(" "), QString());
    }

    // Without a gallery host the view shows a notice and loads nothing; a
    // template link is refused without a request.
    void noHostShowsANotice() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        BoxAnswerer answerer;
        Gallery g;
        QVERIFY(g.content->base.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(g.pageText(), QString("No template gallery is set up."), 10000);
        QVERIFY2(!g.content->view->url().toString().contains("hxtemplates"), qPrintable(g.content->view->url().toString()));
        g.content->loadPage(QUrl(server.url("/hxtemplates/coins.hx?coins/img1.png")));
        g.content->downloadTeplate(QUrl("https:///hxtemplates/coins.hx?coins/img1.png"));
        QCOMPARE(answerer.texts, QStringList({"Error: Template load ERROR!", "Error: Template load ERROR!"}));
        QCOMPARE(server.requests().size(), 0);
    }

    // A template link is taken from the gallery's own host only: a link to
    // another server, found on whatever page, gets the error, and neither
    // that server nor the gallery is asked for anything.
    void linksFromTheGalleryHostOnly_data() {
        QTest::addColumn<QString>("link"); // %1: the gallery's port, %2: the other server's
        QTest::addRow("another server") << "https://127.0.0.1:%2/hxtemplates/coins.hx?coins/img1.png";
        QTest::addRow("the gallery host under another name") << "https://localhost:%1/hxtemplates/coins.hx?coins/img1.png";
        QTest::addRow("plain http to the gallery host") << "http://127.0.0.1:%1/hxtemplates/coins.hx?coins/img1.png";
        QTest::addRow("user part before the host") << "https://u@127.0.0.1:%1/hxtemplates/coins.hx?coins/img1.png";
    }
    void linksFromTheGalleryHostOnly() {
        QFETCH(QString, link);
        QTemporaryDir dir;
        const QString www = dir.path() + "/gallery/www";
        const QString other = dir.path() + "/other/www";
        const QByteArray database = databaseBytes();
        QVERIFY(writeFile(www + "/hxtemplates/coins.hx", database));
        QVERIFY(writeFile(www + "/hxtemplates/coins/img1.png", hxtest::pngBytes()));
        QVERIFY(writeFile(other + "/hxtemplates/coins.hx", databaseBytes()));
        hxtest::HttpsSite gallery(www);
        hxtest::HttpsSite elsewhere(other);
        if (!gallery.start() || !elsewhere.start()) {
            QSKIP("no openssl or python3 HTTPS server here");
        }
        BoxAnswerer answerer;
        Gallery g(gallery.host());
        link.replace("%1", QString::number(gallery.port)).replace("%2", QString::number(elsewhere.port));
        g.content->loadPage(QUrl(link));
        QCOMPARE(answerer.texts, QStringList{"Error: Template load ERROR!"});
        QVERIFY(!g.frame->isVisible());
        QTest::qWait(300);
        QCOMPARE(elsewhere.requests(), QString());
        QVERIFY2(!gallery.requests().contains("coins"), qPrintable(gallery.requests()));
        QCOMPARE(g.created, 0);
        QVERIFY(g.buffers.images.isEmpty());
        g.close();
        QCOMPARE(g.host.opened, 1);
    }

    // Every download is bounded: an image or a database file over the bound
    // ends the template with the error, nothing is kept, and after an image
    // over it the database file is not asked for.
    void downloadsAreBounded_data() {
        QTest::addColumn<QString>("images");
        QTest::addColumn<int>("bound"); // 0: the database's size - 1, 1: just above it, 2: the default
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("databaseAsked");
        QTest::addRow("within the bound") << "coins/img1.png" << 2 << true << true;
        QTest::addRow("database over the bound") << "coins/img1.png" << 0 << false << true;
        QTest::addRow("image over the bound") << "coins/img1.png,coins/img2.png" << 1 << false << false;
    }
    void downloadsAreBounded() {
        QFETCH(QString, images);
        QFETCH(int, bound);
        QFETCH(bool, accepted);
        QFETCH(bool, databaseAsked);
        QTemporaryDir dir;
        const QString www = dir.path() + "/www";
        const QByteArray database = databaseBytes();
        const QByteArray big = noisePng(200);
        QVERIFY(hxtest::pngBytes().size() < database.size() - 1);
        QVERIFY(big.size() > database.size() + 10);
        QVERIFY(writeFile(www + "/hxtemplates/coins.hx", database));
        QVERIFY(writeFile(www + "/hxtemplates/coins/img1.png", hxtest::pngBytes()));
        QVERIFY(writeFile(www + "/hxtemplates/coins/img2.png", big));
        hxtest::HttpsSite site(www);
        if (!site.start()) {
            QSKIP("no openssl or python3 HTTPS server here");
        }
        const qint64 maxBytes = bound == 0 ? database.size() - 1 : bound == 1 ? database.size() + 10 : 0;
        BoxAnswerer answerer;
        Gallery g(site.host(), maxBytes);
        g.content->loadPage(QUrl(site.address("hxtemplates/coins.hx?" + images)));
        QTRY_VERIFY_WITH_TIMEOUT(!g.frame->isVisible(), 20000);
        QCOMPARE(g.created, accepted ? 1 : 0);
        QCOMPARE(g.buffers.bytes, accepted ? database : QByteArray());
        QCOMPARE(g.buffers.images.size(), accepted ? 1 : 0);
        QCOMPARE(answerer.texts, accepted ? QStringList() : QStringList{"Error: Template load ERROR!"});
        QCOMPARE(site.requests().contains("/hxtemplates/coins.hx?"), databaseAsked);
    }

    // A gallery host that sends faster than this thread reads, for a
    // picture and for the database: each download holds to the bound
    // (4 MB here) and fails the template.
    void fastHostHeldToTheBound_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("databaseAsked");
        QTest::addRow("picture") << "hxtemplates/coins.hx?flood/img1.png" << false;
        QTest::addRow("database") << "hxtemplates/flood.hx?" << true;
    }
    void fastHostHeldToTheBound() {
        QFETCH(QString, link);
        QFETCH(bool, databaseAsked);
        QTemporaryDir dir;
        const QString www = dir.path() + "/www";
        const QByteArray database = databaseBytes();
        QVERIFY(writeFile(www + "/hxtemplates/coins.hx", database));
        hxtest::HttpsSite site(www);
        if (!site.start()) {
            QSKIP("no openssl or python3 HTTPS server here");
        }
        const qint64 limit = 4 * 1024 * 1024;
        BoxAnswerer answerer;
        Gallery g(site.host(), limit);
        QTest::qWait(500); // the gallery page itself has been asked for
        QVERIFY(hxtest::resetPeak());
        const qint64 peakBefore = hxtest::peakResidentBytes();
        g.content->loadPage(QUrl(site.address(link)));
        QTRY_VERIFY_WITH_TIMEOUT(!g.frame->isVisible(), 60000);
        const qint64 grown = hxtest::peakResidentBytes() - peakBefore;
        QVERIFY2(grown < limit + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
        QCOMPARE(g.created, 0);
        QCOMPARE(answerer.texts, QStringList{"Error: Template load ERROR!"});
        QCOMPARE(site.requests().contains("/hxtemplates/flood.hx?"), databaseAsked);
    }

    // A database that comes a byte a second is given up at the add-on
    // time limit (2 s here), with the error.
    void databaseDownloadHasATimeLimit() {
        QTemporaryDir dir;
        const QString www = dir.path() + "/www";
        QVERIFY(QDir().mkpath(www + "/hxtemplates"));
        hxtest::HttpsSite site(www);
        if (!site.start()) {
            QSKIP("no openssl or python3 HTTPS server here");
        }
        struct ShortTimeLimit {
            hxplatform::ReplyBounds saved = hxplatform::setReplyBounds(
                hxplatform::ReplyKind::AddOn, {hxplatform::replyBounds(hxplatform::ReplyKind::AddOn).maxBytes, 2000});
            ~ShortTimeLimit() { hxplatform::setReplyBounds(hxplatform::ReplyKind::AddOn, saved); }
        } shortTimeLimit;
        BoxAnswerer answerer;
        Gallery g(site.host());
        QElapsedTimer clock;
        clock.start();
        g.content->loadPage(QUrl(site.address("hxtemplates/trickle.hx?")));
        QTRY_VERIFY_WITH_TIMEOUT(!g.frame->isVisible(), 20000);
        QVERIFY2(clock.elapsed() < 15000, "hang guard");
        QCOMPARE(g.created, 0);
        QCOMPARE(answerer.texts, QStringList{"Error: Template load ERROR!"});
    }

    // Closing before any template click brings the manager back.
    void closingBringsTheManagerBack() {
        Gallery g;
        g.content->slotExit();
        QVERIFY(!g.frame->isVisible());
        g.close();
        QCOMPARE(g.host.opened, 1);
    }

    // A template link that is not HTTPS: the error, the gallery closes,
    // nothing is requested, and the manager still comes back.
    void plainHttpTemplateIsRefused() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        BoxAnswerer answerer;
        Gallery g;
        g.content->base = server.url("/t/");
        g.content->loadPage(QUrl(server.url("/t/coins.hx?coins/img1.png")));
        QCOMPARE(answerer.texts, QStringList{"Error: Template load ERROR!"});
        QVERIFY(!g.frame->isVisible());
        QCOMPARE(server.requests().size(), 0);
        g.close();
        QCOMPARE(g.host.opened, 1);
    }

    // The images of a template link are fetched one after the other at the
    // gallery address, then decoded while the window goes on; those that
    // fail are left out. The database file is then asked for at the clicked
    // address, and the new database is created from it with the pictures;
    // the manager does not come back.
    void imagesAreDownloaded() {
        QTemporaryDir dir;
        const QString www = dir.path() + "/www";
        QVERIFY(writeFile(www + "/hxtemplates/coins/img1.png", hxtest::pngBytes()));
        QVERIFY(writeFile(www + "/hxtemplates/coins/bad.png", "not an image"));
        QVERIFY(writeFile(www + "/hxtemplates/coins/img3.png", hxtest::pngBytes()));
        const QByteArray database = databaseBytes();
        QVERIFY(writeFile(www + "/hxtemplates/coins.hx", database));
        hxtest::HttpsSite site(www);
        if (!site.start()) {
            QSKIP("no openssl or python3 HTTPS server here");
        }
        BoxAnswerer answerer;
        Gallery g(site.host());
        g.buffers.images.append(qMakePair(QString("old.png"), QByteArray("old")));
        g.content->loadPage(QUrl(site.address("hxtemplates/coins.hx?coins/img1.png,coins/missing.png,"
                                              "coins/bad.png,coins/img3.png,x/img../../y.png")));
        const QString asked = site.requests();
        for (const char* path : {"/hxtemplates/coins/img1.png", "/hxtemplates/coins/missing.png",
                                 "/hxtemplates/coins/bad.png", "/hxtemplates/coins/img3.png"}) {
            QCOMPARE(asked.count(QString(path) + "\n"), 1);
        }
        QCOMPARE(g.content->images.size(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(g.created, 1, 20000);
        QCOMPARE(g.buffers.images.size(), 2);
        QCOMPARE(g.buffers.images.at(0).first, QString("img1.png"));
        QCOMPARE(g.buffers.images.at(0).second, hxtest::pngBytes());
        QCOMPARE(g.buffers.images.at(1).first, QString("img3.png"));
        QCOMPARE(g.buffers.bytes, database);
        QVERIFY(answerer.texts.isEmpty());
        QVERIFY(!g.frame->isVisible());
        g.close();
        QCOMPARE(g.host.opened, 0);
    }

    // The database file's reply: only a readable database becomes the
    // template bytes and starts the creation.
    void databaseFileIsChecked_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("database") << 200 << databaseBytes() << true;
        QTest::addRow("not a database") << 200 << QByteArray("<html>sorry</html>") << false;
        QTest::addRow("empty") << 200 << QByteArray() << false;
        QTest::addRow("HTTP error") << 404 << databaseBytes() << false;
    }
    void databaseFileIsChecked() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/t/coins.hx", {status, "application/octet-stream", body});
        BoxAnswerer answerer;
        Gallery g;
        g.buffers.bytes = "left over";
        g.content->network->get(QNetworkRequest(QUrl(server.url("/t/coins.hx?"))));
        QTRY_VERIFY_WITH_TIMEOUT(!g.frame->isVisible(), 20000);
        QCOMPARE(g.created, accepted ? 1 : 0);
        QCOMPARE(g.buffers.bytes, accepted ? body : QByteArray());
        QCOMPARE(answerer.texts, accepted ? QStringList() : QStringList{"Error: Template load ERROR!"});
    }

    // The gallery's page (scripts off) from its own host on this computer:
    // pictures, style sheets and a style attribute's url() redirected to
    // another service there open no connection to it, while the page's
    // own picture loads.
    void galleryPageReachesNoService() {
        hxtest::LocalService service;
        QVERIFY(service.start());
        hxtest::HttpServer site;
        QVERIFY(site.start());
        hxtest::EscapeSite::serve(site, service.port());
        Gallery g(QStringLiteral("127.0.0.1:%1").arg(site.port()));
        for (int run = 0; run < 3; ++run) {
            hxtest::TestNames names;
            const hxtest::EscapeResult result =
                hxtest::runEscapePage([&] { g.content->view->load(QUrl(site.url("/escape"))); }, site, service,
                                      hxtest::EscapeSite::settledPaths(false));
            QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
            QVERIFY2(result.connections == 0, qPrintable(result.serviceLog.join(QStringLiteral(" | "))));
        }
    }
};

HX_TEST(TestLoadTemplateDlg)
#include "tst_loadtemplatedlg.moc"
