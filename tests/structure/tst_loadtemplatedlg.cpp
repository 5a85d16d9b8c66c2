// The online template gallery: template links and image names, the
// downloads into the template buffers, the checks of the database file and
// when closing the gallery brings the database manager back.
#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "structure/CLoadTemplateDlg.h"
#include "structure/CLoadTemplateDlgWin.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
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

struct Gallery {
    CAppSettings settings;
    CDataFile data{nullptr, &settings, false};
    ManagerHost host;
    CLoadTemplateDlgWin* frame = new CLoadTemplateDlgWin(&data, &host);
    CLoadTemplateDlg* content = frame->getContent();
    TemplateBuffers buffers;
    int created = 0;

    Gallery() {
        content->setTemplateTarget(&buffers, [this] { ++created; });
        frame->show();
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
        Gallery g;
        QCOMPARE(g.frame->windowTitle(), QString("Load Template"));
        QCOMPARE(g.frame->minimumSize(), QSize(800, 570));
        QCOMPARE(g.content->base, QString("https:///hxtemplates/"));
        g.frame->resize(900, 600);
        QCOMPARE(g.content->size(), QSize(900, 600));
        QCOMPARE(g.content->view->size(), QSize(900, 600));
        QCOMPARE(CLoadTemplateDlg::baseAddress("templates.example.org"),
                 QString("https://templates.example.org/hxtemplates/"));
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
    // gallery address; those that fail are left out. The database file is
    // then asked for at the clicked address; that fails here, so nothing is
    // created, and the manager does not come back.
    void imagesAreDownloaded() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/t/coins/img1.png", {200, "image/png", hxtest::pngBytes()});
        server.setReply("/t/coins/bad.png", {200, "image/png", "not an image"});
        server.setReply("/t/coins/img3.png", {200, "image/png", hxtest::pngBytes()});
        BoxAnswerer answerer;
        Gallery g;
        g.content->base = server.url("/t/");
        g.buffers.images.append(qMakePair(QString("old.png"), QByteArray("old")));
        // Port 1 of this machine refuses at once.
        g.content->loadPage(QUrl("https://127.0.0.1:1/hxtemplates/coins.hx?coins/img1.png,coins/missing.png,"
                                 "coins/bad.png,coins/img3.png,x/img../../y.png"));
        QCOMPARE(server.requestCount("/t/coins/img1.png"), 1);
        QCOMPARE(server.requestCount("/t/coins/missing.png"), 1);
        QCOMPARE(server.requestCount("/t/coins/bad.png"), 1);
        QCOMPARE(server.requestCount("/t/coins/img3.png"), 1);
        QCOMPARE(g.buffers.images.size(), 2);
        QCOMPARE(g.buffers.images.at(0).first, QString("img1.png"));
        QCOMPARE(g.buffers.images.at(0).second, hxtest::pngBytes());
        QCOMPARE(g.buffers.images.at(1).first, QString("img3.png"));
        QCOMPARE(g.content->images.size(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.texts, QStringList{"Error: Template load ERROR!"}, 20000);
        QVERIFY(g.buffers.bytes.isEmpty());
        QCOMPARE(g.created, 0);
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
};

HX_TEST(TestLoadTemplateDlg)
#include "tst_loadtemplatedlg.moc"
