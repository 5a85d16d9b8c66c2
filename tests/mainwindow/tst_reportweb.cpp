// What the report pages do in a browser: the full report asks to be printed
// and prints one page per item; exported pages show a record's markup as
// text and run none of it, and their pictures load.
#include "tests/mainwindow/ReportWindow.h"
#include "tests/preview/WebHelpers.h"

#include <QFile>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using reportwindow::ReportWindow;
using reportwindow::run;

namespace {

// A record value that would run a script and fetch "x" if it became markup.
const QString kScriptValue = QStringLiteral("<img src=x onerror=\"window.hxRan = 1\"><script>window.hxRan = 2</script>");

// A page of its own off-the-record profile, so no test sees another's cache.
struct Browser {
    QWebEngineProfile profile;
    QWebEnginePage page{&profile};

    bool load(const QString& path) {
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl::fromLocalFile(path));
        return loaded.wait(webtest::kTimeoutMs) && loaded.first().first().toBool();
    }
    QVariant eval(const QString& script) { return webtest::evalJs(&page, script); }
};

// The page count pdfinfo reads from a PDF; -1 when it reads none.
int pdfPages(const QString& path) {
    for (const QString& line : run("pdfinfo", {path}).split('\n')) {
        if (line.startsWith("Pages:")) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

// The PDF the browser prints of its page, written to `path`.
bool printToPdf(Browser& browser, const QString& path) {
    QByteArray pdf;
    bool done = false;
    browser.page.printToPdf([&](const QByteArray& bytes) {
        pdf = bytes;
        done = true;
    });
    for (int waited = 0; !done && waited < webtest::kTimeoutMs; waited += 50) {
        QTest::qWait(50);
    }
    QFile file(path);
    return !pdf.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

} // namespace

class TestReportWeb : public QObject {
    Q_OBJECT
private slots:
    // The full report of three items asks the browser to print it and
    // prints as three pages.
    void fullReportPrintsItself() {
        ReportWindow w;
        for (const char* name : {"A", "B", "C"}) {
            w.record(name, 0);
        }
        w.show();
        w.content->OnGenFullPDFReport();
        const QString path = w.saveName + ".html";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), webtest::kTimeoutMs);

        Browser browser;
        QSignalSpy printAsked(&browser.page, &QWebEnginePage::printRequested);
        QVERIFY(browser.load(path));
        QVERIFY(printAsked.wait(webtest::kTimeoutMs) || printAsked.count() == 1);
        QCOMPARE(printAsked.count(), 1);
        const QString pdf = w.dir.filePath("printed.pdf");
        QVERIFY(printToPdf(browser, pdf));
        QCOMPARE(pdfPages(pdf), 3);
    }

    // A value holding markup is shown as its text on every page that shows
    // it; nothing of it runs or is fetched.
    void exportedMarkupRunsNothing_data() {
        QTest::addColumn<QString>("page"); // the page of the export to load
        QTest::addRow("index") << "index";
        QTest::addRow("item page") << "item";
        QTest::addRow("full report") << "full";
    }
    void exportedMarkupRunsNothing() {
        QFETCH(QString, page);
        ReportWindow w;
        w.record(kScriptValue, 1, kScriptValue);
        w.show();
        QString path;
        if (page == QLatin1String("full")) {
            w.content->OnGenFullPDFReport();
            path = w.saveName + ".html";
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), webtest::kTimeoutMs);
        } else {
            const QString folder = w.dir.filePath("export");
            w.content->setFolderFunction([&](const QString&, const QString&) { return folder; });
            w.content->genHTMLReport(false);
            path = page == QLatin1String("index")
                       ? folder + "/index.html"
                       : folder + "/items/item" + QString::number(w.db->doc.records[0]->key) + ".html";
        }
        Browser browser;
        QVERIFY2(browser.load(path), qPrintable(path));
        QVERIFY(browser.eval("document.body.innerText").toString().contains("<img src=x onerror="));
        QCOMPARE(browser.eval("document.querySelectorAll('script, img[src=\"x\"]').length").toInt(), 0);
        QTest::qWait(300); // a picture's error would have run by now
        QCOMPARE(browser.eval("String(window.hxRan)").toString(), QStringLiteral("undefined"));
    }

    // The pictures of an item page are copied beside it and load.
    void itemPagePicturesLoad() {
        ReportWindow w;
        w.add(CDataFile::etImageList, "pictures", "Pictures");
        CDataFile::slinedata* r = w.record("With pictures", 0);
        QList<idNameImg> images;
        for (const int id : {7, 8}) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(id == 7 ? Qt::red : Qt::blue);
            QVERIFY(picture.save(w.content->m_pStorage->getNamebyID(id, false), "JPG"));
            images.append({id, QStringLiteral("p%1").arg(id)});
        }
        r->setListIdNameImg(4, images, "pictures");
        w.show();
        CDataFile::layoutType layout;
        layout.name = QStringLiteral("Default");
        layout.fields << previewtest::PreviewFixture::layoutField(0, QStringLiteral("name"))
                      << previewtest::PreviewFixture::layoutField(0, QStringLiteral("pictures"));
        w.db->layTemplList = {layout};
        w.content->itemPreview->loadMenuTemplates();
        const QString folder = w.dir.filePath("export");
        w.content->setFolderFunction([&](const QString&, const QString&) { return folder; });
        w.content->genHTMLReport(false);

        Browser browser;
        QVERIFY(browser.load(folder + "/items/item" + QString::number(r->key) + ".html"));
        const QString loaded = QStringLiteral(
            "(function() { var all = Array.from(document.images).filter(function(i) {"
            " return i.src.indexOf('/images/img') >= 0; });"
            " return all.length + ':' + all.every(function(i) { return i.complete && i.naturalWidth > 0; }); })()");
        QTRY_COMPARE_WITH_TIMEOUT(browser.eval(loaded).toString().section(':', 1), QStringLiteral("true"),
                                  webtest::kTimeoutMs);
        QVERIFY2(browser.eval(loaded).toString().section(':', 0, 0).toInt() >= 2,
                 qPrintable(browser.eval(loaded).toString()));
    }
};

HX_TEST(TestReportWeb)
#include "tst_reportweb.moc"
