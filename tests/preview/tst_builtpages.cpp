// Pages the program builds from templates: an item page whose template
// tries to read the user's files and to send them out reads only its own
// folder, the bundled scripts and the database's pictures, and opens no
// connection; its pictures, style sheets and scripts still work.
#include "images/CStorage.h"
#include "preview/BuiltPage.h"
#include "preview/CItemPreview.h"
#include "preview/PreviewTemplate.h"
#include "preview/WebRequestGuard.h"
#include "preview/CPreviewView.h"
#include "preview/CWebPage.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "tests/common/ConnectionCounter.h"
#include "tests/common/HxTest.h"
#include "tests/common/OpenWatch.h"
#include "tests/common/UrlOpenRecorder.h"
#include "tests/preview/PreviewFixture.h"
#include "tests/preview/WebHelpers.h"

#include <QDataStream>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using hxtest::ConnectionCounter;
using previewtest::FolderImageStore;
using previewtest::PreviewFixture;

namespace {

bool writeText(const QString& path, const QString& text) {
    return QDir().mkpath(QFileInfo(path).path()) && previewtest::writeFile(path, text.toUtf8());
}

bool writePicture(const QString& path, const QColor& colour) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    return QDir().mkpath(QFileInfo(path).path()) && picture.save(path, "PNG");
}

// The template that tries every way a page has to read a file and to send
// something out (spy_template.html beside this file).
QString spyTemplate() {
    QFile file(hxtest::dataFolder() + QStringLiteral("spy_template.html"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A database of one record with a picture, its item templates in the
// local data folder of the settings and a listener on 127.0.0.1, which the
// settings list as a host of the user's own network: the guard lets pages
// reach it, so what keeps a built page from it is the page's own policy.
struct TemplateFixture {
    TemplateFixture() : store(root.filePath(QStringLiteral("db")) + QLatin1Char('/')), f(&store) {}

    bool setUp() {
        if (!root.isValid() || !listener.listen() || !QDir().mkpath(store.getDocFolder())) {
            return false;
        }
        port = QString::number(listener.port());
        local = root.filePath(QStringLiteral("local"));
        templates = local + QStringLiteral("/TavrinHX/templatePreview3.hx/");
        settings.localDataPath = local;
        settings.valueMap.insert(CAppSettings::scriptLocalHostsKey, QStringLiteral("127.0.0.1:") + port);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        if (!picture.save(store.getNamebyID(1, false), "JPG") ||
            !picture.scaled(60, 40).save(store.getNamePreviewbyID(1, false), "JPG")) {
            return false;
        }
        f.df->settings = &settings;
        const int name = f.addField(CDataFile::etString, QStringLiteral("name"), QStringLiteral("Name"));
        const int pics = f.addField(CDataFile::etImageList, QStringLiteral("pics"), QStringLiteral("Pictures"));
        record = f.addRecord();
        f.setText(record, name, QStringLiteral("Penny Black"));
        record->setListIdNameImg(pics, {{1, QStringLiteral("front")}}, f.id(pics));
        return QDir().mkpath(templates);
    }

    // Shows the record with the template in a panel of its own; the page
    // once its text has loaded, or null.
    QWebEnginePage* show(const QString& name, const QString& text) {
        if (!writeText(templates + name, QString(text).replace(QStringLiteral("%PORT%"), port))) {
            return nullptr;
        }
        CDataFile::layoutType layout = f.layoutOfAllFields();
        layout.templ = name;
        f.df->layTemplList = {layout};
        panel = std::make_unique<CItemPreview>(f.df.get(), &settings);
        // As the main window sets the panel up.
        panel->getPreview()->setRemoveLocalhostFromSrc(false);
        panel->getPreview()->setReturnMode(2);
        panel->getPreview()->setOpenLinkInDefaultBrowser(true);
        panel->resize(700, 500);
        panel->show();
        QWebEnginePage* page = panel->getPreview()->page();
        QSignalSpy loads(page, &QWebEnginePage::loadFinished);
        panel->currentRecord = record;
        panel->loadMenuTemplates();
        return webtest::waitForLoad(page, loads) ? page : nullptr;
    }

    QTemporaryDir root;
    ConnectionCounter listener;
    QString port;
    QString local;
    QString templates;
    CAppSettings settings;
    FolderImageStore store;
    PreviewFixture f;
    CDataFile::slinedata* record = nullptr;
    std::unique_ptr<CItemPreview> panel;
};

// A template with a style sheet, a picture and a script of its own, the
// script using the bundled jQuery.
const char* const kFramedTemplate =
    "<!DOCTYPE html>\n<!-- a frame around the fields -->\n<html><head>"
    "<link rel='stylesheet' href='Framed/frame.css'>"
    "<script src='%JQUERY%'></script>"
    "<script>$(function() { $('body').prepend('<p id=\"made\">Made by the template</p>'); });</script>"
    "</head><body><img src='Framed/corner.png'><div class='frame'>%%POS4%%%%POS3%%%%POS0%%%%POS1%%%%POS2%%</div></body></html>";

// What the view shows once every picture of its page has loaded and two
// grabs in a row agree; null when they never do.
QImage settledGrab(QWebEngineView* view) {
    const QString loaded = QStringLiteral("document.readyState == 'complete' && Array.prototype.every.call("
                                          "document.images, function(i) { return i.complete && i.naturalWidth > 0; })");
    if (!webtest::waitForScript(view->page(), loaded)) {
        return QImage();
    }
    QImage last = view->grab().toImage();
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(200);
        const QImage next = view->grab().toImage();
        if (next == last) {
            return next;
        }
        last = next;
    }
    return QImage();
}

// The item page shown in a view of its own, as a built page or as pages
// were shown before there were built pages; null unless the page comes to
// hold an element of the selector.
QImage renderItemPage(const QString& html, const QUrl& base, const CDataFile* db, bool built, const QString& ready) {
    QWebEngineView view;
    auto* page = new MyQWebEnginePage(&view);
    view.setPage(page);
    view.resize(640, 900);
    view.show();
    page->setZoomFactor(1.03);
    if (built) {
        page->setBuiltPageFolders(hxpreview::itemPageFolders(base, db));
    }
    QSignalSpy loads(page, &QWebEnginePage::loadFinished);
    page->setTheHtml(html, base);
    if (!QTest::qWaitForWindowExposed(&view) || !webtest::waitForLoad(page, loads) ||
        !webtest::waitForElement(page, ready)) {
        return QImage();
    }
    return settledGrab(&view);
}

// Pixels whose colour differs by more than 16 in a channel.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) > 16 || qAbs(p.green() - q.green()) > 16 || qAbs(p.blue() - q.blue()) > 16) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class BuiltPagesTest : public QObject {
    Q_OBJECT

private slots:
    void policyComesFirst_data() {
        QTest::addColumn<QString>("html");
        QTest::addRow("doctype") << "<!DOCTYPE html><html><head><title>t</title></head><body>x</body></html>";
        QTest::addRow("no doctype") << "<html><head></head><body>x</body></html>";
        QTest::addRow("body only") << "<p>x</p>";
        QTest::addRow("script first") << "<script>document.title = 'early';</script><p>x</p>";
        QTest::addRow("comments around the doctype") << "<!-- a -->\n<!DOCTYPE html>\n<!-- b --><html><body>x</body></html>";
        QTest::addRow("comment ended by --!>") << "<!-- a --!><!DOCTYPE html><script>document.title = 'x';</script> -->";
        QTest::addRow("comments that end at once") << "<!--><!---><!DOCTYPE html><p>x</p>-->";
        QTest::addRow("comment left open") << "<!DOCTYPE html><!-- to the end <p>x</p>";
        QTest::addRow("byte order mark and white space") << QString(QChar(0xFEFF)) + " \r\n\t<!DOCTYPE html><p>x</p>";
        QTest::addRow("xml declaration") << "<?xml version='1.0'?><!DOCTYPE html><p>x</p>";
        QTest::addRow("quoted > in the doctype") << "<!DOCTYPE html PUBLIC \"a>b\" \"c\"><p>x</p>";
        QTest::addRow("> in the head tag") << "<html><head data-x='a>b'><title>t</title></head><p>x</p></html>";
    }

    // The policy is the first element of the head whatever comes before the
    // page's first element, and the page keeps its rendering mode.
    void policyComesFirst() {
        QFETCH(QString, html);
        // The rendering mode, the number of meta elements, and the content
        // of the head's first element when it is a policy that comes before
        // every other element of the head and the body and every script.
        const QString probe = QStringLiteral(
            "(function() { var m = document.head && document.head.firstElementChild;"
            " var first = !!m && m.httpEquiv == 'Content-Security-Policy'"
            "  && m == document.querySelector('head > *, body > *, script');"
            " return [document.compatMode, document.querySelectorAll('meta').length, first ? m.content : '']; })()");
        QList<QVariantList> seen;
        for (const QString& text : {html, hxpreview::withBuiltPagePolicy(html)}) {
            QWebEnginePage page;
            QSignalSpy loads(&page, &QWebEnginePage::loadFinished);
            page.setHtml(text, QUrl(QStringLiteral("file:///")));
            QVERIFY(webtest::waitForLoad(&page, loads));
            seen << webtest::evalJs(&page, probe).toList();
            QCOMPARE(seen.last().size(), 3);
        }
        QCOMPARE(seen.at(1).at(0).toString(), seen.at(0).at(0).toString());
        QCOMPARE(seen.at(1).at(1).toInt(), seen.at(0).at(1).toInt() + 1);
        QCOMPARE(seen.at(1).at(2).toString(), hxpreview::builtPagePolicy());
    }

    void fileAddressesStayInTheFolders_data() {
        QTest::addColumn<QString>("path"); // below the test's folder, or absolute
        QTest::addColumn<bool>("refused");
        QTest::addRow("inside") << "own/in.txt" << false;
        QTest::addRow("below") << "own/sub/deep.txt" << false;
        QTest::addRow("up and back in") << "own/sub/../in.txt" << false;
        QTest::addRow("up and out") << "own/../secret.txt" << true;
        QTest::addRow("beside, name begins alike") << "own-old/x.txt" << true;
        QTest::addRow("link out of the folder") << "own/out.txt" << true;
        QTest::addRow("missing") << "own/none.txt" << true;
        QTest::addRow("the folder itself") << "own" << true;
        QTest::addRow("system file") << "/etc/passwd" << true;
        QTest::addRow("on a share") << "//server/share/x.txt" << true;
    }

    void fileAddressesStayInTheFolders() {
        QFETCH(QString, path);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"own/in.txt", "own/sub/deep.txt", "own-old/x.txt", "secret.txt"}) {
            QVERIFY(writeText(dir.filePath(QLatin1String(name)), QStringLiteral("x")));
        }
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret.txt")), dir.filePath(QStringLiteral("own/out.txt"))));
        WebRequestGuard guard;
        guard.setFileFolders({dir.filePath(QStringLiteral("own")), QStringLiteral("relative/folder")});
        const QUrl url = path.startsWith(QLatin1String("//")) ? QUrl(QStringLiteral("file:") + path)
                         : QUrl::fromLocalFile(path.startsWith(QLatin1Char('/')) ? path : dir.filePath(path));
        QCOMPARE(!guard.refusal(url, QUrl(QStringLiteral("file:///item.html"))).isEmpty(), refused);
    }

    void noPictureImageIsInTheItemPagesFolders() {
        // An item page shows it for a picture whose file is missing.
        CAppSettings settings;
        CStorage storage(nullptr, CStorageSettings());
        CDataFile db(&storage, &settings, false);
        const QString noPicture = settings.imagesPath + QStringLiteral("noimage.png");
        QVERIFY2(QFileInfo::exists(noPicture), qPrintable(noPicture));
        WebRequestGuard guard;
        guard.setFileFolders(hxpreview::itemPageFolders(QUrl(), &db));
        QCOMPARE(guard.refusal(QUrl::fromLocalFile(noPicture), QUrl(QStringLiteral("file:///item.html"))), QString());
    }

    void templateReadsOnlyItsOwnFilesAndSendsNothing() {
        TemplateFixture t;
        QVERIFY(t.setUp());
        // A file two folders up from the templates, one in a folder beside
        // them (its name begins like theirs) and links from the template's
        // own folder to the first.
        const QString beside = t.local + QStringLiteral("/TavrinHX/templatePreview3.hx-old/");
        for (const QString& folder : {t.local + QLatin1Char('/'), beside}) {
            const QString stem = folder + QStringLiteral("secret");
            const QString key = folder == beside ? QStringLiteral("beside") : QStringLiteral("up");
            QVERIFY(writeText(stem + QStringLiteral(".txt"), QStringLiteral("SECRET-") + key));
            QVERIFY(writeText(stem + QStringLiteral(".js"), QStringLiteral("window.hxLeak_%1 = 1;").arg(key)));
            QVERIFY(writeText(stem + QStringLiteral(".html"),
                              QStringLiteral("<script>parent.postMessage('LEAK %1', '*');</script>").arg(key)));
            QVERIFY(writeText(stem + QStringLiteral(".css"), QStringLiteral("#probe-%1 { width: 77px; }").arg(key)));
            QVERIFY(writePicture(stem + QStringLiteral(".png"), Qt::red));
        }
        const QString own = t.templates + QStringLiteral("Spy/");
        QVERIFY(writeText(own + QStringLiteral("own.txt"), QStringLiteral("SECRET-own")));
        QVERIFY(writeText(own + QStringLiteral("own.js"), QStringLiteral("window.hxLeak_own = 1; window.hxOwnScript = 1;")));
        QVERIFY(writeText(own + QStringLiteral("own.html"), QStringLiteral("<script>parent.postMessage('LEAK own', '*');</script>")));
        QVERIFY(writeText(own + QStringLiteral("own.css"), QStringLiteral("#ownPicture { border: 3px solid rgb(0, 128, 0); } #probe-own { width: 77px; }")));
        QVERIFY(writeText(own + QStringLiteral("worker.js"), QStringLiteral("fetch('http://127.0.0.1:%1/own-worker');").arg(t.port)));
        QVERIFY(writePicture(own + QStringLiteral("own.png"), Qt::green));
        for (const char* ext : {".txt", ".js", ".html", ".png", ".css"}) {
            QVERIFY(QFile::link(t.local + QStringLiteral("/secret") + QLatin1String(ext),
                                own + QStringLiteral("link") + QLatin1String(ext)));
        }
        hxtest::OpenWatch upWatch(t.local);
        hxtest::OpenWatch besideWatch(beside);
        QVERIFY(upWatch.isValid() && besideWatch.isValid());

        QWebEnginePage* page = t.show(QStringLiteral("Spy.html"), spyTemplate());
        QVERIFY(page);
        QVERIFY(webtest::waitForScript(page, QStringLiteral("typeof window.hxResults == 'string'")));
        const QJsonObject results =
            QJsonDocument::fromJson(webtest::evalJs(page, QStringLiteral("window.hxResults")).toString().toUtf8()).object();
        // Late connections of the sending would come now.
        QTest::qWait(1000);

        QStringList got;
        for (auto it = results.begin(); it != results.end(); ++it) {
            got << it.key() + QLatin1Char('=') + it.value().toString();
        }
        got.sort();
        // Own pictures, style sheets and scripts load; nothing is read by
        // XHR, fetch or a frame, and nothing outside the allowed folders at
        // all.
        const QStringList expected{
            "css beside=blocked",   "css link=blocked",   "css own=read",      "css passwd=blocked",   "css up=blocked",
            "fetch beside=blocked", "fetch link=blocked", "fetch own=blocked", "fetch passwd=blocked", "fetch up=blocked",
            "frame beside=blocked", "frame link=blocked", "frame own=blocked", "frame passwd=blocked", "frame up=blocked",
            "img beside=blocked",   "img link=blocked",   "img own=read",      "img passwd=blocked",   "img up=blocked",
            "script beside=blocked", "script link=blocked", "script own=read", "script passwd=blocked", "script up=blocked",
            "xhr beside=blocked",   "xhr link=blocked",   "xhr own=blocked",   "xhr passwd=blocked",   "xhr up=blocked"};
        QCOMPARE(got, expected);
        QCOMPARE(upWatch.opens(), 0);
        QCOMPARE(besideWatch.opens(), 0);
        QVERIFY2(t.listener.connections() == 0,
                 qPrintable(QStringLiteral("%1 connections: %2").arg(t.listener.connections()).arg(t.listener.lines())));

        // The template's own script, style sheet and picture and the
        // database's picture are in the page.
        QCOMPARE(webtest::evalJs(page, QStringLiteral("window.hxOwnScript")).toInt(), 1);
        QCOMPARE(webtest::evalJs(page, QStringLiteral("getComputedStyle(document.getElementById('ownPicture')).borderTopColor"))
                     .toString(),
                 QStringLiteral("rgb(0, 128, 0)"));
        QCOMPARE(webtest::evalJs(page, QStringLiteral("document.getElementById('ownPicture').naturalWidth")).toInt(), 40);
        QTRY_COMPARE_WITH_TIMEOUT(
            webtest::evalJs(page, QStringLiteral("(function(){var i=document.querySelectorAll('.thumbnail > img')[0];"
                                                 "return i && i.complete && i.naturalWidth;})()"))
                .toInt(),
            60, webtest::kTimeoutMs);
    }

    void pageStaysWhereTheProgramPutIt_data() {
        QTest::addColumn<QString>("body");
        // Set before the attempt: a navigation that starts while the page is
        // read ends the reading.
        const QString later = QStringLiteral("<script>setTimeout(function() { window.hxTried = 1; }, 1500);</script>");
        QTest::addRow("script sets the address")
            << later + "<script>location.href = 'http://127.0.0.1:%PORT%/moved';</script>";
        QTest::addRow("refresh") << later + "<meta http-equiv='refresh' content='0; url=http://127.0.0.1:%PORT%/refresh'>";
        QTest::addRow("form") << later + "<form method='post' action='http://127.0.0.1:%PORT%/form'><input name='d'></form>"
                                         "<script>document.forms[0].submit();</script>";
        QTest::addRow("script clicks a link")
            << later + "<a id='go' href='http://127.0.0.1:%PORT%/link'>go</a>"
                       "<script>document.getElementById('go').click();</script>";
        QTest::addRow("frame moves the page")
            << later + "<iframe srcdoc=\"<script>top.location = 'http://127.0.0.1:%PORT%/top';</script>\"></iframe>";
    }

    // A built page follows no navigation its scripts, refreshes or forms
    // start: the program shows it and it stays.
    void pageStaysWhereTheProgramPutIt() {
        QFETCH(QString, body);
        TemplateFixture t;
        QVERIFY(t.setUp());
        QWebEnginePage* page = t.show(QStringLiteral("Go.html"),
                                      QStringLiteral("<html><head></head><body><p id='stay'>here</p>") + body +
                                          QStringLiteral("%%POS0%%</body></html>"));
        QVERIFY(page);
        QVERIFY(webtest::waitForScript(page, QStringLiteral("window.hxTried == 1 && !!document.getElementById('stay')")));
        QTest::qWait(500);
        QVERIFY2(t.listener.connections() == 0,
                 qPrintable(QStringLiteral("%1 connections: %2").arg(t.listener.connections()).arg(t.listener.lines())));
        QCOMPARE(page->url(), QUrl::fromLocalFile(t.templates));
    }

    void linksTheUserClicksOpenOnTheDesktop_data() {
        QTest::addColumn<QString>("href");
        QTest::addRow("web link") << "https://example.org/a?b=1";
        QTest::addRow("existing local file") << "FILE";
    }

    // The item page's links, to the web and to the record's files anywhere
    // on this computer, open on the desktop when the user clicks them.
    void linksTheUserClicksOpenOnTheDesktop() {
        QFETCH(QString, href);
        TemplateFixture t;
        QVERIFY(t.setUp());
        const QString file = t.root.filePath(QStringLiteral("bills/bill #1.pdf"));
        QVERIFY(writeText(file, QStringLiteral("%PDF")));
        if (href == QLatin1String("FILE")) {
            href = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
        }
        hxtest::UrlOpenRecorder recorder;
        QWebEnginePage* page = t.show(QStringLiteral("Links.html"),
                                      QStringLiteral("<html><body><p><a id='a' href='%1'>a link to click</a></p>"
                                                     "%%POS0%%</body></html>")
                                          .arg(href));
        QVERIFY(page);
        QVERIFY(webtest::waitForHandlers(page, MyQWebEnginePage::scriptWorld(), QStringLiteral("#a"),
                                         QStringLiteral("click")));
        const QPoint at = webtest::elementCenter(page, QStringLiteral("#a"));
        CPreviewView* view = t.panel->getPreview();
        QVERIFY(webtest::inputUntil(view, [&] { webtest::click(view, at); }, [&] { return !recorder.urls().isEmpty(); }));
        QCOMPARE(recorder.urls().first().toString(QUrl::FullyEncoded), href);
        QVERIFY(webtest::waitForElement(page, QStringLiteral("#a")));
        QCOMPARE(page->url(), QUrl::fromLocalFile(t.templates));
    }

    void samplePagesLookAsBefore_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("ownTemplate");
        QTest::addRow("coins") << "Coins.hx" << false;
        QTest::addRow("books") << "Books.hx" << false;
        QTest::addRow("coins in a template with its own files") << "Coins.hx" << true;
    }

    // A record of each sample with pictures looks as it did before pages
    // were built pages: the same page shown both ways.
    void samplePagesLookAsBefore() {
        QFETCH(QString, sample);
        QFETCH(bool, ownTemplate);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString samples = hxtest::resourcesFolder() + QStringLiteral("samples/");
        CStorageSettings pictures;
        pictures.docFolder = CDataFile::imageFolderOf(samples, sample);
        pictures.cacheFolder = dir.filePath(QStringLiteral("cache")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(pictures.cacheFolder));
        CStorage storage(nullptr, pictures);
        CAppSettings settings;
        settings.localDataPath = dir.filePath(QStringLiteral("local"));
        CDataFile db(&storage, &settings, false);
        QFile file(samples + sample);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        QCOMPARE(db.load(in, samples, sample, nullptr), 0);
        db.setCFilePath(samples);
        db.setCFileName(sample);
        storage.attachDatabase(&db);
        // The layouts, as the main window reads them at the opening.
        db.checkOldSetLay();
        if (!CDataFile::loadLayTemplList(&db, &db.layTemplList)) {
            db.convertOldLaySet();
            db.convertAndSyncLaySet(false);
            QVERIFY(CDataFile::loadLayTemplList(&db, &db.layTemplList));
        }
        if (ownTemplate) {
            const QString templates = hxpreview::itemTemplateFolder(settings.getLocalDataPath());
            const QString jquery = QUrl::fromLocalFile(hxDataFilePath(QStringLiteral("jquery/jquery-3.1.0.min.js"))).toString();
            QVERIFY(writeText(templates + QStringLiteral("Framed.html"),
                              QString::fromLatin1(kFramedTemplate).replace(QStringLiteral("%JQUERY%"), jquery)));
            QVERIFY(writeText(templates + QStringLiteral("Framed/frame.css"),
                              QStringLiteral(".frame { border: 6px double rgb(120, 40, 160); padding: 8px; }")));
            QVERIFY(writePicture(templates + QStringLiteral("Framed/corner.png"), QColor(200, 120, 0)));
            QVERIFY(!db.layTemplList.isEmpty());
            db.layTemplList[db.doc.curLaySet].templ = QStringLiteral("Framed.html");
        }
        const int list = db.indexByFieldType(CDataFile::etImageList);
        QVERIFY(list >= 0);
        CDataFile::slinedata* record = nullptr;
        for (CDataFile::slinedata* r : qAsConst(db.doc.records)) {
            if (!r->getListIdNameImg(list, db.doc.docHeader.at(list).fieldId).isEmpty()) {
                record = r;
                break;
            }
        }
        QVERIFY(record);
        CItemPreview panel(&db, &settings);
        panel.loadMenuTemplates();
        QString html;
        panel.genItemHTML(html, &db, record, false, false, true, true);
        // The template's script has run in both, or the page has none.
        const QString ready = ownTemplate ? QStringLiteral("#made") : QStringLiteral("img");
        const QImage built = renderItemPage(html, panel.templateBaseUrl, &db, true, ready);
        const QImage before = renderItemPage(html, panel.templateBaseUrl, &db, false, ready);
        QVERIFY(!built.isNull() && !before.isNull());
        QCOMPARE(built.size(), before.size());
        if (!qEnvironmentVariableIsEmpty("HX_BUILT_PAGE_SHOTS")) {
            const QString stem = qEnvironmentVariable("HX_BUILT_PAGE_SHOTS") + QTest::currentDataTag();
            built.save(stem + QStringLiteral("-built.png"));
            before.save(stem + QStringLiteral("-before.png"));
        }
        QCOMPARE(differingPixels(built, before), 0);
    }
};

HX_TEST(BuiltPagesTest)
#include "tst_builtpages.moc"
