// The web search page of the entry form against a local server: a site
// search fills the table of found pictures, a clicked picture joins the main
// image list (not past its limit), addresses holding markup run nothing,
// "Open URL", the stamp layout, the repaint timer and the page kept across a
// rebuild of the form.

#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/WebSearchSites.h"
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "platform/ConnectionGate.h"
#include "preview/CWView.h"
#include "preview/PictureFetcher.h"
#include "preview/CWebPage.h"
#include "settings/CAppSettings.h"
#include "tests/common/HeldDisk.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/preview/WebHelpers.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

// A result page of n pictures as eBay marks them, and one picture that is
// no search result.
QByteArray resultPage(const hxtest::HttpServer& server, int n) {
    // The logo comes first on purpose: a collector that took it would put it at the head of the
    // links and raise the count by one.
    QByteArray html = "<html><body><img src='/logo.png'>";
    for (int i = 0; i < n; ++i) {
        html += "<img src='" + server.url(QString("/thumbs/p%1.png").arg(i)).toUtf8() + "'>";
    }
    return html + "</body></html>";
}

// One entry window with its own settings, storage and data file in a temporary folder. Members are
// destroyed in reverse order, so the window goes first and the folder last; moving them would let
// the window outlive objects it was given pointers to.
struct Form {
    QTemporaryDir dir;
    std::unique_ptr<CAppSettings> settings = std::make_unique<CAppSettings>(nullptr, nullptr);
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> df;
    std::unique_ptr<CEntryDlgWin> win;
    CDataFile::slinedata* record = nullptr;

    explicit Form(int docType = 0, MyQWebEnginePage* kept = nullptr) {
        QDir(dir.path()).mkpath("db");
        QDir(dir.path()).mkpath("cache");
        CStorageSettings s;
        s.docFolder = dir.path() + "/db/";
        s.cacheFolder = dir.path() + "/cache/";
        storage = std::make_unique<CStorage>(nullptr, s);
        df = std::make_unique<CDataFile>(nullptr, settings.get(), false);
        df->setCFileName("web.hx");
        df->setCFilePath(dir.path());
        df->doc.docType = docType;
        df->doc.forms.append(CDataFile::sForm{"Page 1", QIcon()});
        // The positions in this list are the field indexes used below: 0 is the title and 3 the
        // id.
        const QList<QPair<CDataFile::EntryTypes, QString>> fields{
            {CDataFile::etString, "title"}, {CDataFile::etIcon, "icon"}, {CDataFile::etImageList, "images"},
            {CDataFile::etString, "id"}};
        for (int k = 0; k < fields.size(); ++k) {
            CDataFile::sdtype def;
            def.type = fields.at(k).first;
            def.fieldId = def.caption = fields.at(k).second;
            def.page = 1;
            // Two numbers are packed into one value. The high byte runs 1, 5, 9, 13 for k from 0
            // to 3, a step of 4 against the 3 in the high byte of editSize, so the fields do not
            // overlap; the low byte stays 12.
            def.editPos = ((k * 4 + 1) << 8) | 12;
            def.editSize = (3 << 8) | 40;
            def.captionSize = 0x0210;
            df->doc.docHeader.append(def);
        }
        // The default line is built only after the last field has joined docHeader.
        df->construcDataLine(df->doc.defaultLine);
        win = std::make_unique<CEntryDlgWin>(nullptr, storage.get(), settings.get(), false);
        // The kept page must be set before the first updateLayout(), so that the layout can take
        // it over. With null the form has no web view until its tab is shown.
        form()->m_pKeptWebPage = kept;
        form()->updateLayout(df.get(), true);
        record = new CDataFile::slinedata;
        df->construcDataLine(record);
        df->doc.records.append(record);
        // Title and id together make the search phrase the form starts with, "Thaler 1780 KM-22".
        record->setStringValue(0, "Thaler 1780", CDataFile::etString, "title");
        record->setStringValue(3, "KM-22", CDataFile::etString, "id");
        form()->updateLayout(df.get(), record, false, 0, false, true, true);
    }
    CEntryDlg* form() const { return win->m_pEntryDlg; }
    CImageManager* images() const { return form()->mainImageManager(); }
    // The web search is the last entry of the tab list, after the pages of the form.
    int webTab() const { return form()->m_pTabList->count() - 1; }
    // Shows the form on its web search tab.
    bool showWebTab() {
        win->resize(1100, 760);
        win->show();
        // Choosing the tab is what creates the web view of a form without a kept page, so the view
        // is checked only after this.
        form()->m_pTabList->setCurrentRow(webTab());
        return QTest::qWaitForWindowExposed(win.get()) && form()->m_pWview;
    }
    // Dereferences the view unchecked, so showWebTab() must have succeeded first.
    QWebEnginePage* viewPage() const { return form()->m_pWview->page(); }
};

} // namespace

// Drives the real form and web engine against one local server. The server is shared by all slots,
// so replies, delays and request counts carry over from one to the next, while each test builds
// its own Form. Results in the page are read by running JavaScript in it, and most waits poll up
// to webtest::kTimeoutMs.
class TestWebSearchPage : public QObject {
    Q_OBJECT
    hxtest::HttpServer server;
    // A member and not a local of initTestCase(), so that it lives as long as the test object.
    hxplatform::ListedHostsRegistration gateListing;

    // Runs a search and waits for its table to be shown.
    bool searchFor(Form& f, QPushButton* button, int pictures) {
        f.form()->m_webEdits.at(0)->setText("Thaler 1780");
        button->click();
        // The count is 0 while the processing page or the site's own page is shown, so this turns
        // true only with the finished table.
        const QString done =
            QString("document.querySelectorAll('img.img_click_really_catch').length == %1").arg(pictures);
        for (int i = 0; i < webtest::kTimeoutMs / 100; ++i) {
            // Both signs are needed: the table is in the page and the form has given its button
            // back, so the search is over for the form too.
            if (webtest::evalJs(f.viewPage(), done).toBool() && button->isEnabled()) {
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

private slots:
    // The installed check captures this object, so it must be taken out before the object is
    // destroyed.
    void cleanupTestCase() { hxpreview::setOutsideAddressCheck(nullptr); }
    void initTestCase() {
        QVERIFY(server.start());
        // The test server is the one host the clicked pictures may come from,
        // for the window's check and for the connection gate.
        gateListing.set({QStringLiteral("127.0.0.1:%1").arg(server.port())});
        // An empty string accepts the address and any other text refuses it. An address that names
        // no port gives -1 here and is refused as well.
        hxpreview::setOutsideAddressCheck([this](const QUrl& url) {
            return url.port() == server.port() ? QString() : QStringLiteral("Refused");
        });
        // Each picture has its own width, 30 + i, so a stored picture tells which address it was
        // fetched from.
        for (int i = 0; i < 40; ++i) {
            server.setReply(QString("/thumbs/p%1.png").arg(i).toUtf8(),
                            {200, "image/png", hxtest::pngBytes(30 + i, 20)});
        }
        server.setReply("/logo.png", {200, "image/png", hxtest::pngBytes(5, 5)});
        server.setReply("/page.html", {200, "text/html", "<html><body><p id='p'>opened</p></body></html>"});
    }

    void phraseAndStartPage() {
        Form f;
        // Title and id are joined by one blank.
        QCOMPARE(f.form()->m_webEdits.at(0)->text(), QString("Thaler 1780 KM-22"));
        QCOMPARE(f.form()->m_webEdits.at(1)->text(), QString("https://duckduckgo.com/"));
        // Nothing of the web engine until the page is shown.
        QVERIFY(!f.form()->getWview());
    }

    void stampLayout_data() {
        QTest::addColumn<int>("docType");
        QTest::addColumn<bool>("amazon");
        QTest::addColumn<QPoint>("eBay");
        QTest::addColumn<QPoint>("delcampe");
        QTest::addRow("coins") << 22 << true << QPoint(8, 45) << QPoint(88, 45);
        // For stamps the Amazon button goes away and the other two trade places.
        QTest::addRow("stamps") << 23 << false << QPoint(88, 45) << QPoint(8, 45);
    }
    void stampLayout() {
        QFETCH(int, docType);
        QFETCH(bool, amazon);
        QFETCH(QPoint, eBay);
        QFETCH(QPoint, delcampe);
        Form f(docType);
        // isHidden() is used because this window is never shown: isVisible() would be false for
        // every button.
        QCOMPARE(!f.form()->m_pAmazonButton->isHidden(), amazon);
        QCOMPARE(f.form()->m_pEBayButton->pos(), eBay);
        QCOMPARE(f.form()->m_pDelcampeButton->pos(), delcampe);
    }

    void searchFillsTableAndClickAddsPicture() {
        // The reply is set for the bare path; the query that the search adds is checked further
        // down.
        server.setReply("/sch/i.html", {200, "text/html", resultPage(server, 7)});
        Form f;
        // The search reads its host from the settings, so without this entry it would go to the
        // real site.
        f.settings->valueMap.insert(WebSearch::kEBayHostKey, server.url());
        QVERIFY(f.showWebTab());
        QVERIFY(f.form()->m_pWviewUpdateTimer->isActive());
        QVERIFY(searchFor(f, f.form()->m_pEBayButton, 7));
        // Seven pictures are padded to 10 cells in rows of 4, 4 and 2, hence three rows.
        QCOMPARE(webtest::evalJs(f.viewPage(), "document.querySelectorAll('td').length").toInt(), 10);
        QCOMPARE(webtest::evalJs(f.viewPage(), "document.querySelectorAll('tr').length").toInt(), 3);
        // The first link is p0, so the logo at the top of the page was not collected.
        QCOMPARE(f.form()->m_imageLinks.first(), server.url("/thumbs/p0.png"));
        // The screenshot is taken only when this environment variable names a folder; the test's
        // result does not depend on it.
        const QString shots = qEnvironmentVariable("HX_SHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(1000);
            QDir().mkpath(shots);
            f.win->grab().save(QDir(shots).filePath("web-search-results.png"));
        }
        QByteArray search;
        // The loop keeps the last matching request, because the shared server may hold requests
        // from earlier tests.
        for (const hxtest::HttpRequest& request : server.requests()) {
            if (request.path.startsWith("/sch/")) {
                search = request.path;
            }
        }
        QVERIFY2(search.startsWith("/sch/i.html?_nkw=Thaler+1780&_sacat=See-All-Categories&_trksid=p"),
                 search.constData());
        // The tracking numbers are drawn below 9999, 999 and 9999.
        const QRegularExpressionMatch tracking =
            QRegularExpression("_trksid=p(\\d+)\\.c0\\.m(\\d+)\\.l(\\d+)$").match(QString::fromLatin1(search));
        QVERIFY2(tracking.hasMatch(), search.constData());
        QVERIFY(tracking.captured(1).toInt() < 9999);
        QVERIFY(tracking.captured(2).toInt() < 999);
        QVERIFY(tracking.captured(3).toInt() < 9999);

        // The page reports a clicked picture by its address; the view fetches it.
        QSignalSpy clicked(f.form()->m_pWview, &CWView::imageClicked);
        emit f.form()->m_pWview->getMypage()->imageClicked(server.url(), server.url("/thumbs/p3.png"));
        QTRY_COMPARE_WITH_TIMEOUT(f.images()->m_images.size(), 1, webtest::kTimeoutMs);
        QCOMPARE(clicked.count(), 1);
        // Width 33 is 30 + 3, so it was p3 that was fetched and stored.
        QCOMPARE(f.storage->getImage(f.images()->m_images.first().id)->width(), 33);

        // Another tab stops the repaints.
        f.form()->m_pTabList->setCurrentRow(0);
        QVERIFY(!f.form()->m_pWviewUpdateTimer->isActive());
    }

    // A clicked picture is written by the disk writer while the form's
    // events run; its row comes once its file is in place, and a write that
    // fails is told and adds no row.
    void clickedPictureWrittenAside_data() {
        QTest::addColumn<bool>("folderGone");
        QTest::addRow("written") << false;
        QTest::addRow("folder gone while held") << true;
    }
    void clickedPictureWrittenAside() {
        QFETCH(bool, folderGone);
        Form f;
        QVERIFY(f.showWebTab());
        QString text;
        if (folderGone) {
            // The handler must be in place before the click, since the modal box would otherwise
            // wait for someone to close it.
            hxtest::whenModal<CInfoDlgWin>([&text](CInfoDlgWin* box) {
                for (QLabel* label : box->findChildren<QLabel*>()) {
                    text += label->text() + " ";
                }
                box->close();
            });
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        }
        // Holds the write back until release(), which gives the poll below time to look at the
        // form and the folder with the write still pending.
        hxtest::HeldDisk disk;
        QList<int> rowsWhileHeld;
        // Starts as a list that is not empty, so the comparison with an empty list fails if the
        // poll never ran.
        QStringList filesWhileHeld{"(the form's events did not run)"};
        QTimer poll;
        poll.setInterval(2);
        connect(&poll, &QTimer::timeout, this, [&] {
            // Waits until a write has been requested, then acts once: the entry added to
            // rowsWhileHeld blocks later ticks.
            if (disk.requests == 0 || !rowsWhileHeld.isEmpty()) {
                return;
            }
            rowsWhileHeld << f.images()->m_pImgList->count();
            filesWhileHeld = QDir(f.dir.path() + "/db").entryList(QDir::Files);
            // The folder goes only after the write was requested, so it is the write itself that
            // fails.
            if (folderGone) {
                QDir(f.dir.path() + "/db").removeRecursively();
            }
            // Comes last, as the rows and files must be read before the write may go on.
            disk.release();
        });
        poll.start();
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        // Returns only after the write has ended but runs events meanwhile, which is how the poll
        // gets its turn inside this call.
        f.form()->OnWebClick(picture);
        poll.stop();
        QVERIFY2(!rowsWhileHeld.isEmpty(), "the picture was not written by the disk writer while the form's events ran");
        QCOMPARE(rowsWhileHeld, QList<int>{0});
        QCOMPARE(filesWhileHeld, QStringList());
        if (folderGone) {
            QTRY_VERIFY_WITH_TIMEOUT(text.contains("corrupted or is too large"), webtest::kTimeoutMs);
            QCOMPARE(f.images()->m_images.size(), 0);
            return;
        }
        QCOMPARE(f.images()->m_images.size(), 1);
        const QString file = f.storage->getNamebyID(f.images()->m_images.first().id, false);
        QVERIFY(QFileInfo::exists(file));
        // The picture is read from the file and not through the storage, which shows that the file
        // on disk is complete.
        QCOMPARE(QImage(file).size(), QSize(30, 20));
    }

    void fullListShowsMessage() {
        Form f;
        QVERIFY(f.showWebTab());
        for (int i = 0; i < CImageManager::maxImages; ++i) {
            // The ids are made up and have no picture in the storage; only the number of entries
            // matters here.
            f.images()->addImage(idNameImg{1000 + i, QString::number(i)}, false);
        }
        QString text;
        hxtest::whenModal<CInfoDlgWin>([&text](CInfoDlgWin* box) {
            for (QLabel* label : box->findChildren<QLabel*>()) {
                text += label->text() + " ";
            }
            box->close();
        });
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        f.form()->OnWebClick(picture);
        QVERIFY2(text.contains("You have added max number of images!"), qPrintable(text));
        QCOMPARE(f.images()->m_images.size(), CImageManager::maxImages);
        // Capture with a full list does nothing, without a message.
        f.form()->OnWebCaptured();
        QCOMPARE(f.images()->m_images.size(), CImageManager::maxImages);
    }

    void markupInAddressRunsNothing() {
        // Put into the page unescaped, the quote would end the src attribute and the script
        // element would follow it. Escaped, everything stays one long address.
        const QByteArray evil = server.url("/thumbs/p1.png").toUtf8() + "\"><script>window.hacked=1</script>";
        Form f;
        QVERIFY(f.showWebTab());
        // The links as a hostile result page could hand them over.
        f.form()->m_imageLinks = QStringList{QString::fromUtf8(evil), "javascript:window.hacked=2"};
        QSignalSpy loads(f.form()->m_pWview, &QWebEngineView::loadFinished);
        // Called directly, this builds the table from m_imageLinks without any site being
        // searched.
        f.form()->pageFinishedProcess();
        QVERIFY(webtest::waitForLoad(f.viewPage(), loads));
        QCOMPARE(webtest::evalJs(f.viewPage(), "document.querySelectorAll('script').length").toInt(), 0);
        QCOMPARE(webtest::evalJs(f.viewPage(), "typeof window.hacked").toString(), QString("undefined"));
        // The javascript address also keeps its image element, with an empty src, so there are
        // two.
        QCOMPARE(webtest::evalJs(f.viewPage(), "document.querySelectorAll('img').length").toInt(), 2);
        // The first picture is broken: its address is not the server's picture.
        QTRY_VERIFY_WITH_TIMEOUT(
            webtest::evalJs(f.viewPage(), "var i=document.querySelector('img'); i.complete && i.naturalWidth==0")
                .toBool(),
            webtest::kTimeoutMs);
    }

    void openUrlPrependsHttp() {
        Form f;
        QVERIFY(f.showWebTab());
        // Earlier tests may have loaded this page from the shared server, so only the increase by
        // one is checked.
        const int before = server.requestCount("/page.html");
        f.form()->m_webEdits.at(1)->setText(server.url("/page.html").mid(7)); // without "http://"
        QSignalSpy loads(f.form()->m_pWview, &QWebEngineView::loadFinished);
        f.form()->m_pOpenUrlButton->click();
        QVERIFY(webtest::waitForLoad(f.viewPage(), loads));
        QCOMPARE(f.viewPage()->url().toString(), server.url("/page.html"));
        QCOMPARE(server.requestCount("/page.html"), before + 1);
        // The click script is in place in the program's own world of the page.
        bool done = false;
        bool injected = false;
        // The answer comes later through the callback, which writes to local variables by
        // reference, so the test waits for done before it reads them.
        f.viewPage()->runJavaScript("typeof theClick === 'function'", MyQWebEnginePage::scriptWorld(),
                                    [&](const QVariant& v) {
                                        injected = v.toBool();
                                        done = true;
                                    });
        QTRY_VERIFY_WITH_TIMEOUT(done, webtest::kTimeoutMs);
        QVERIFY(injected);
    }

    // Back returns to the page opened before; Capture stores a picture of
    // the whole view and adds it at the end of the item's images.
    void backAndCapture() {
        Form f;
        QVERIFY(f.showWebTab());
        QSignalSpy loads(f.form()->m_pWview, &QWebEngineView::loadFinished);
        // Two addresses are opened so that the history has a page to go back to.
        for (const char* path : {"/page.html", "/thumbs/p0.png"}) {
            f.form()->m_webEdits.at(1)->setText(server.url(path));
            // Without this the first page's signal could pass for the second page's load.
            loads.clear();
            f.form()->m_pOpenUrlButton->click();
            QVERIFY(webtest::waitForLoad(f.viewPage(), loads));
        }
        QCOMPARE(f.viewPage()->url().toString(), server.url("/thumbs/p0.png"));
        f.form()->m_pWebBackButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.viewPage()->url().toString(), server.url("/page.html"), webtest::kTimeoutMs);

        f.form()->OnWebCaptured();
        QCOMPARE(f.images()->m_images.size(), 1);
        const QImage* stored = f.storage->getImage(f.images()->m_images.first().id);
        QVERIFY(stored && !stored->isNull());
        QCOMPARE(stored->size(), f.form()->m_pWview->size());
    }

    void failedSearchShowsMessage() {
        Form f;
        // Nothing listens on the discard port of the loopback.
        f.settings->valueMap.insert(WebSearch::kDelcampeHostKey, "http://127.0.0.1:9");
        QVERIFY(f.showWebTab());
        f.form()->m_webEdits.at(0)->setText("x");
        f.form()->m_pDelcampeButton->click();
        // The button is disabled at once by the click and comes back only when the search has
        // failed.
        QVERIFY(!f.form()->m_pDelcampeButton->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(f.form()->m_pDelcampeButton->isEnabled(), webtest::kTimeoutMs);
        // A timer left running would later ask about a search that is already over.
        QVERIFY(!f.form()->m_pPageTimeoutTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(webtest::evalJs(f.viewPage(), "document.body ? document.body.innerText : ''")
                                     .toString()
                                     .contains("Unable to complete request!"),
                                 webtest::kTimeoutMs);
    }

    // A result page still loading brings the question: No waits on, Yes
    // stops the load and gives the buttons back.
    void slowSearchQuestion() {
        server.setReply("/en_US/collections/search", {200, "text/html", resultPage(server, 2)});
        // The delay keeps the load pending while both questions are asked and answered.
        server.setReplyDelay("/en_US/collections/search", 8000);
        Form f;
        f.settings->valueMap.insert(WebSearch::kDelcampeHostKey, server.url());
        QVERIFY(f.showWebTab());
        f.form()->m_webEdits.at(0)->setText("slow");
        f.form()->m_pDelcampeButton->click();
        QVERIFY(f.form()->m_pPageTimeoutTimer->isActive());
        // Stopped so that the question comes only from the direct pageTimeout() calls, each with
        // its handler already waiting.
        f.form()->m_pPageTimeoutTimer->stop();

        hxtest::whenModal<CInfoDlgWin>([](CInfoDlgWin* box) { hxtest::buttonWithText(box, "No")->click(); });
        f.form()->pageTimeout();
        // No starts the timer again, so the question would return later, and the button stays
        // disabled because the search goes on.
        QVERIFY(f.form()->m_pPageTimeoutTimer->isActive());
        QVERIFY(!f.form()->m_pDelcampeButton->isEnabled());
        f.form()->m_pPageTimeoutTimer->stop();

        hxtest::whenModal<CInfoDlgWin>([](CInfoDlgWin* box) { hxtest::buttonWithText(box, "Yes")->click(); });
        f.form()->pageTimeout();
        QVERIFY(f.form()->m_pDelcampeButton->isEnabled());
        QVERIFY(!f.form()->m_pPageTimeoutTimer->isActive());
        // A load stopped by the user ends on the same message as a search that failed.
        QTRY_VERIFY_WITH_TIMEOUT(webtest::evalJs(f.viewPage(), "document.body ? document.body.innerText : ''")
                                     .toString()
                                     .contains("Unable to complete request!"),
                                 webtest::kTimeoutMs);
        // The delay is taken back because the server is shared with the tests that follow.
        server.setReplyDelay("/en_US/collections/search", 0);
    }

    // The main window hands the page of one form to the next: it is shown
    // again, and a click reaches the new form once.
    void pageKeptAcrossRebuild() {
        // Declared outside the block because the page has to outlive the first form.
        MyQWebEnginePage* page = nullptr;
        {
            Form first;
            QVERIFY(first.showWebTab());
            // After this call the end of the first form must leave the page alive, although its
            // view still shows it, as the comparison below checks.
            page = first.form()->takeWebPage();
            QVERIFY(page);
            QCOMPARE(page, first.form()->getWview()->getMypage());
        }
        Form second(0, page);
        // With a kept page the view exists right after construction, unlike in a new form, where
        // it waits for the tab.
        QVERIFY(second.form()->getWview());
        QCOMPARE(second.form()->getWview()->getMypage(), page);
        QCOMPARE(second.form()->getWview()->page(), static_cast<QWebEnginePage*>(page));
        QVERIFY(second.showWebTab());
        emit page->imageClicked(server.url(), server.url("/thumbs/p2.png"));
        QTRY_COMPARE_WITH_TIMEOUT(second.images()->m_images.size(), 1, webtest::kTimeoutMs);
        // The wait above ends as soon as there is one picture. The extra 200 ms let a second one
        // arrive, as would happen if the click were handled twice.
        QTest::qWait(200);
        QCOMPARE(second.images()->m_images.size(), 1);
    }
};

HX_TEST(TestWebSearchPage)
#include "tst_websearchpage.moc"
