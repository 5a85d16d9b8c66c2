// The item preview panel: faces, sizes, the layout menu and record pages.
#include "preview/CItemPreview.h"
#include "preview/CPreviewView.h"
#include "preview/CWebPage.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/preview/PreviewFixture.h"
#include "tests/preview/WebHelpers.h"
#include "widgets/CFastEdit.h"
#include "widgets/ScrollArea.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

using previewtest::PreviewFixture;

namespace {

// A statistics face that counts what the panel asks of it.
class CountingStatsFace : public IStatsFace {
public:
    // The widget is created without a parent and is not deleted here, so its life depends on the
    // parent it is given later. The log is borrowed and must be valid whenever the panel calls the
    // face.
    explicit CountingStatsFace(QStringList* log) : m_widget(new QWidget), m_log(log) {}
    QWidget* widget() override { return m_widget; }
    // A bool passed to arg() is written as a number, so clearing with all set logs "clear 1".
    void clearCache(bool all) override { *m_log << QStringLiteral("clear %1").arg(all); }
    void updateStat() override { *m_log << QStringLiteral("update"); }
    // Logs 1 only when the rectangle passed in equals the frame of the parent's top-level window,
    // and 0 otherwise. The parent is dereferenced, so it must not be null.
    void runStatsDialog(QWidget* parent, const QRect& over) override {
        *m_log << QStringLiteral("dialog %1").arg(over == parent->window()->frameGeometry());
    }

private:
    QWidget* m_widget;
    QStringList* m_log;
};

// Turns the asynchronous toPlainText() into a plain call by waiting until its callback has run.
// When no answer comes within kTimeoutMs the result is an empty string, so a comparison fails
// instead of hanging.
QString pageText(QWebEnginePage* page) {
    QString text;
    bool done = false;
    page->toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    // qWait() runs the event loop, which is what lets the callback arrive; a plain sleep would
    // never set done. Each round is 50 ms, so the number of rounds is the timeout divided by 50.
    for (int i = 0; !done && i < webtest::kTimeoutMs / 50; ++i) {
        QTest::qWait(50);
    }
    return text;
}

} // namespace

// Each test builds its own fixture and panel, so no state passes from one test to the next. A slot
// ending in _data fills the table from which the test of the same name fetches its row.
class ItemPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void welcomePage() {
        PreviewFixture f;
        CItemPreview panel(f.df.get(), nullptr);
        panel.resize(500, 400);
        panel.show();
        QWebEnginePage* page = panel.getPreview()->page();
        // The spy is connected before the page is requested, so the end of that load cannot be
        // missed.
        QSignalSpy loads(page, &QWebEnginePage::loadFinished);
        panel.setDefaulText();
        QVERIFY(webtest::waitForLoad(page, loads));
        QCOMPARE(pageText(page).trimmed(), QStringLiteral("Welcome to Tavrin Hoardex!"));
        // The plain text alone would not show the markup; this checks that the heading is the
        // whole body.
        QCOMPARE(webtest::evalJs(page, QStringLiteral("document.body.innerHTML")).toString(),
                 QStringLiteral("<h3>Welcome to Tavrin Hoardex!</h3>"));
        // Without a record the page stays.
        panel.setCurrentItem(f.df.get(), nullptr);
        QCOMPARE(pageText(page).trimmed(), QStringLiteral("Welcome to Tavrin Hoardex!"));
    }

    // The view is made on first use; the page asked for before it (the
    // last one asked) is the one it shows, and the window's setup runs on it.
    void pageAskedBeforeTheView_data() {
        QTest::addColumn<QStringList>("asked"); // "welcome" or a page's HTML
        QTest::addColumn<QString>("shown");
        const QString page = QStringLiteral("<html><body>Page</body></html>");
        const QString welcome = QStringLiteral("Welcome to Tavrin Hoardex!");
        QTest::addRow("the welcome page") << QStringList{"welcome"} << welcome;
        QTest::addRow("a page") << QStringList{page} << "Page";
        // This row and the next ask for the same two pages in opposite orders, so they show that
        // the order decides and not the kind of page.
        QTest::addRow("the welcome page, then a page") << QStringList{"welcome", page} << "Page";
        QTest::addRow("a page, then the welcome page") << QStringList{page, "welcome"} << welcome;
    }
    void pageAskedBeforeTheView() {
        QFETCH(QStringList, asked);
        QFETCH(QString, shown);
        PreviewFixture f;
        CItemPreview panel(f.df.get(), nullptr);
        panel.resize(500, 400);
        panel.show();
        QList<CPreviewView*> setUp;
        // The hook records each view it is given, so the list shows both how often it ran and with
        // which view.
        panel.setPreviewSetup([&setUp](CPreviewView* view) { setUp << view; });
        for (const QString& page : asked) {
            if (page == QLatin1String("welcome")) {
                panel.setDefaulText();
            } else {
                panel.setPreviewHTML(page, QUrl());
            }
        }
        // Neither asking for a page nor setting the hook may create the view; only getPreview()
        // below does.
        QVERIFY(!panel.hasPreview());
        QVERIFY(setUp.isEmpty());
        CPreviewView* view = panel.getPreview();
        // One entry equal to the returned view means the setup ran exactly once, and had already
        // run when getPreview() returned. The next line checks that a second call reuses the view.
        QCOMPARE(setUp, QList<CPreviewView*>{view});
        QCOMPARE(panel.getPreview(), view);
        // The view did not exist when the page was asked for, so no spy could be attached in time.
        // The text is polled until the load has finished.
        QTRY_COMPARE_WITH_TIMEOUT(pageText(view->page()).trimmed(), shown, webtest::kTimeoutMs);
    }

    void resizeBurstRefitsOnce() {
        PreviewFixture f;
        CItemPreview panel(f.df.get(), nullptr);
        panel.resize(500, 300);
        panel.show();
        QWebEnginePage* page = panel.getPreview()->page();
        QSignalSpy loads(page, &QWebEnginePage::loadFinished);
        // The content is far taller than the 300 pixel panel, so the scroll bar gets a range in
        // which 100 to 104 are valid positions.
        panel.setPreviewHTML(QStringLiteral("<html><body><div style='height:3000px'>tall</div></body></html>"), QUrl());
        QVERIFY(webtest::waitForLoad(page, loads));
        // The view grows to fit its page some time after the load ends. The limit of 2000 leaves
        // slack below the 3000 pixels of content.
        QTRY_VERIFY_WITH_TIMEOUT(panel.getPreview()->height() > 2000, webtest::kTimeoutMs);

        // A QScrollArea puts its widget inside a viewport, so the area is two parents up from the
        // view. The cast gives null if that nesting changes.
        auto* area = qobject_cast<QScrollArea*>(panel.getPreview()->parentWidget()->parentWidget());
        QVERIFY(area);
        QScrollBar* bar = area->verticalScrollBar();
        // Five requests about 50 ms apart take some 200 ms, well under the 500 ms delay, so the
        // first one should not fire before the last is made.
        for (int i = 0; i < 5; ++i) {
            // There is no wait after the last request, so the checks below see its timer still
            // pending.
            if (i > 0) {
                QTest::qWait(50);
            }
            bar->setValue(100 + i);
            panel.updateHtmlPreivewSizeAfter(500);
        }
        // Only the last request is pending.
        const QList<QTimer*> timers = panel.findChildren<QTimer*>(QStringLiteral("resizeDelayTimer"));
        QCOMPARE(timers.size(), 1);
        QVERIFY(timers.first()->isActive());
        QCOMPARE(timers.first()->interval(), 500);
        QVERIFY(timers.first()->isSingleShot());
        // The bar still holds the last value set, 100 + 4, so no refit has happened during the
        // burst.
        QCOMPARE(bar->value(), 104);
        // The refit puts the scroll bar back at the top.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, webtest::kTimeoutMs);
        QVERIFY(!timers.first()->isActive());
    }

    void layoutMenuListsTheLayouts() {
        PreviewFixture f;
        f.addField(CDataFile::etString, QStringLiteral("name"));
        for (const char* name : {"Default", "Big", "Small"}) {
            CDataFile::layoutType layout = f.layoutOfAllFields();
            layout.name = QString::fromLatin1(name);
            f.df->layTemplList << layout;
        }
        // With three layouts the valid indexes are 0 to 2. The stored 5 is out of range and has to
        // fall back to 0, both in the menu and in the document.
        f.df->doc.curLaySet = 5;
        CItemPreview panel(f.df.get(), nullptr);
        QSignalSpy builds(&panel, &CItemPreview::signalLoadTemplate);
        panel.loadMenuTemplates();
        QStringList names;
        for (QAction* action : panel.layoutMenu->actions()) {
            // The star marks the checked action, so one comparison covers the names, their order
            // and the current layout.
            names << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
        }
        QCOMPARE(names, (QStringList{"Default *", "Big", "Small"}));
        QCOMPARE(f.df->doc.curLaySet, 0);
        // Filling the menu also builds the template of the current layout, and does so once.
        QCOMPARE(builds.size(), 1);
        QVERIFY(panel.currentTemplate.contains(QLatin1String("%%%VARname,1%%%")));

        // Choosing another layout makes it the current one.
        panel.layoutMenu->actions().at(2)->trigger();
        QCOMPARE(f.df->doc.curLaySet, 2);
        QCOMPARE(builds.size(), 2);
        panel.loadMenuTemplates();
        QVERIFY(panel.layoutMenu->actions().at(2)->isChecked());
        // Still three actions after a second fill, so the menu is emptied first and not appended
        // to.
        QCOMPARE(panel.layoutMenu->actions().size(), 3);
    }

    // Goes through three states: no fields, where no template is announced; fields but no layouts,
    // where an empty template is announced; and a layout passed in directly, which is built.
    void templateNeedsFieldsAndLayouts() {
        PreviewFixture f;
        CItemPreview panel(f.df.get(), nullptr);
        QSignalSpy builds(&panel, &CItemPreview::signalLoadTemplate);
        panel.OnTemplateChange();
        QCOMPARE(builds.size(), 0);
        f.addField(CDataFile::etString, QStringLiteral("name"));
        panel.loadMenuTemplates();
        QVERIFY(panel.layoutMenu->actions().isEmpty());
        panel.OnTemplateChange();
        // The count covers loadMenuTemplates() as well, so with no layouts that call announced
        // nothing and the one signal comes from OnTemplateChange().
        QCOMPARE(builds.size(), 1);
        QVERIFY(panel.currentTemplate.isEmpty());
        // A layout being edited need not be one of the database's.
        const CDataFile::layoutType edited = f.layoutOfAllFields(4);
        panel.OnTemplateChange(&edited);
        QVERIFY(panel.currentTemplate.contains(QLatin1String("<div id=\"div_pos4\"><div align=")));
    }

    void statisticsHeight_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("viewHeight");
        QTest::addColumn<bool>("barOn");
        // The two rows sit on either side of the switch. At 280 the view is 6 pixels lower than
        // the panel and the bar is always on; at 281 it is 4 pixels lower and the bar is not
        // forced.
        QTest::addRow("280 pixels") << 280 << 274 << true;
        QTest::addRow("281 pixels") << 281 << 277 << false;
    }

    void statisticsHeight() {
        QFETCH(int, height);
        QFETCH(int, viewHeight);
        QFETCH(bool, barOn);
        PreviewFixture f;
        CAppSettings settings;
        CItemPreview panel(f.df.get(), &settings);
        panel.resize(400, height);
        // The panel is not shown in this test, so the fitting is asked for directly and does not
        // wait for a resize event.
        panel.updateSize();
        QCOMPARE(panel.statsView->height(), viewHeight);
        QCOMPARE(panel.statsScrollArea->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, barOn);
    }

    void facesReplaceOneAnother() {
        PreviewFixture f;
        CItemPreview panel(f.df.get(), nullptr);
        QStringList log;
        panel.setStatsFace(std::make_unique<CountingStatsFace>(&log));
        QStringList hooks;
        // The first hook stops autosave and the second starts it again, so their order in the
        // braces matters.
        panel.setAutosaveHooks({[&] { hooks << QStringLiteral("stop"); }, [&] { hooks << QStringLiteral("start"); }});
        panel.resize(600, 500);
        panel.show();
        auto* previewArea = panel.getPreview()->parentWidget()->parentWidget();
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents, which is what switching faces changes.
        QVERIFY(!previewArea->isHidden());
        QVERIFY(panel.statsScrollArea->isHidden());
        QVERIFY(!panel.isFastEditActive());

        panel.OnStat();
        QVERIFY(previewArea->isHidden());
        QVERIFY(!panel.statsScrollArea->isHidden());
        // Showing the statistics asks for one update and does not clear the cache.
        QCOMPARE(log, QStringList{"update"});

        panel.OnFastEdit(nullptr, true);
        QVERIFY(panel.isFastEditActive());
        QVERIFY(panel.statsScrollArea->isHidden());
        // Without an editor there is nothing to picture, so the label has no pixmap although the
        // face is active.
        QVERIFY(panel.fastEditLabel->pixmap(Qt::ReturnByValue).isNull());

        QWidget editor;
        editor.setStyleSheet(QStringLiteral("background: red;"));
        panel.OnFastEdit(&editor, true);
        // The panel moves the editor into the label, so the editor's previous parent, if it had
        // one, no longer holds it.
        QCOMPARE(editor.parentWidget(), panel.fastEditLabel);
        QCOMPARE(panel.hostedEditor, &editor);
        QVERIFY(!panel.fastEditLabel->pixmap(Qt::ReturnByValue).isNull());
        // A parent deletes its children and this editor lives on the stack, so it is taken back
        // before the face changes again.
        editor.setParent(nullptr);

        panel.OnDetails();
        QVERIFY(!previewArea->isHidden());
        QVERIFY(!panel.isFastEditActive());

        // Drops the "update" left by OnStat(), so that only the calls made for the dialog are
        // compared.
        log.clear();
        panel.slotStatsDialog();
        // The cache is cleared completely before the update, and both come before the dialog
        // opens. The hooks write to a separate list, so this shows their own order but not how
        // they interleave with the face's calls.
        QCOMPARE(log, (QStringList{"clear 1", "update", "dialog 1"}));
        QCOMPARE(hooks, (QStringList{"stop", "start"}));
    }

    void recordPageAndImageClicks() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        previewtest::FolderImageStore store(dir.path() + QStringLiteral("/"));
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        // The full picture is 120 pixels wide and its preview 60, so the width the page reports
        // later tells which file was loaded. Both are stored under ID 1, the ID the record refers
        // to below.
        QVERIFY(picture.save(store.getNamebyID(1, false), "JPG"));
        QVERIFY(picture.scaled(60, 40).save(store.getNamePreviewbyID(1, false), "JPG"));

        PreviewFixture f(&store);
        const int name = f.addField(CDataFile::etString, QStringLiteral("name"), QStringLiteral("Name"));
        const int pics = f.addField(CDataFile::etImageList, QStringLiteral("pics"), QStringLiteral("Pictures"));
        CDataFile::slinedata* record = f.addRecord();
        f.setText(record, name, QStringLiteral("Penny Black"));
        record->setListIdNameImg(pics, {{1, QStringLiteral("front")}}, f.id(pics));
        f.df->layTemplList << f.layoutOfAllFields();

        CItemPreview panel(f.df.get(), nullptr);
        panel.getPreview()->setRemoveLocalhostFromSrc(false);
        panel.getPreview()->setReturnMode(2);
        panel.getPreview()->setOpenLinkInDefaultBrowser(true);
        panel.resize(700, 500);
        panel.show();
        QSignalSpy clicks(&panel, &CItemPreview::imageClicked);
        QWebEnginePage* page = panel.getPreview()->page();
        QSignalSpy loads(page, &QWebEnginePage::loadFinished);
        // The record has to be set before the menu is filled, because filling it builds the
        // template and so starts the page load that is waited for.
        panel.currentRecord = record;
        panel.loadMenuTemplates();
        QVERIFY(webtest::waitForLoad(page, loads));
        QVERIFY(pageText(page).contains(QLatin1String("Penny Black")));
        // The thumbnail loaded from its file.
        const QString loaded = QStringLiteral("(function(){var i=document.querySelectorAll('.thumbnail > img')[0];"
                                              "return i && i.complete && i.naturalWidth;})()");
        // The script gives nothing or false until the image exists and is complete, and toInt()
        // makes 0 of either, so the check repeats until the preview's width of 60 comes back.
        QTRY_COMPARE_WITH_TIMEOUT(webtest::evalJs(page, loaded).toInt(), 60, webtest::kTimeoutMs);
        // The page is as tall as the panel (it is shorter).
        QTRY_COMPARE_WITH_TIMEOUT(panel.getPreview()->height(), panel.getPreview()->parentWidget()->parentWidget()->height(),
                                  webtest::kTimeoutMs);

        const QPoint at = webtest::elementCenter(page, QStringLiteral(".thumbnail > img"));
        QVERIFY(webtest::inputUntil(
            panel.getPreview(), [&] { webtest::doubleClick(panel.getPreview(), at); },
            [&] { return !clicks.isEmpty(); }));
        // Only the first signal is read, so further clicks do not matter.
        QCOMPARE(clicks.first().at(0).toString(), QString());
        // The click lands on the small preview, but the signal carries the path of the full
        // picture.
        QCOMPARE(clicks.first().at(1).toString(), QStringLiteral("file://") + store.getNamebyID(1, false));

        // Setting this variable to a file path saves a picture of the panel there for viewing by
        // eye. In a normal run it is empty and the step is skipped.
        if (!qEnvironmentVariableIsEmpty("HX_PREVIEW_SHOT")) {
            QTest::qWait(500);
            panel.grab().save(qEnvironmentVariable("HX_PREVIEW_SHOT"));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
HX_TEST(ItemPreviewTest)
#include "tst_itempreview.moc"
