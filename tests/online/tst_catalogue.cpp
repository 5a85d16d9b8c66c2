// The catalogue import and sync dialog: the links field questions, the id
// filter and the records sync deletes, progress.
#include "online/CDazIdArozoduvazDlg.h"
#include "online/OnlineSettings.h"
#include "platform/BoundedReply.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/common/StringFieldsDatabase.h"
#include "tests/online/OnlineFixture.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

namespace {

// Drives the catalogue dialog, mode 0 for import and mode 1 for sync, on an in-memory database,
// with callbacks answering its questions instead of message boxes. A case builds a Catalogue, adds
// records, then either calls one dialog step directly or lets runSync take the script through list
// and item requests to a local HTTP server. The texts asked, the ids handed to checkedLinkSink and
// the records left over stay in the object, where the case compares them. Cases that need the
// server start it first, because the script text is built from its address.
struct Catalogue {
    Catalogue(int mode, bool linksField, const QString& mapping, const QString& siteHost = QString())
        : df(nullptr, &settings, false) {
        // The folder is removed before the dialog exists, so files left there by an earlier case
        // cannot change this one.
        QDir(settings.getLocalDataPath() + "/TavrinHX/").removeRecursively();
        if (!siteHost.isEmpty()) {
            // The host has to be in the settings before runSyncAt builds its OnlineSettings from
            // them. Without a host the property stays unset, which is the situation syncDeletes
            // needs.
            settings.valueMap.insert(OnlineSettings::catalogueSiteHostKey, siteHost);
        }
        if (linksField) {
            // The order gives title index 0 and links index 1. The literal 1 in record(), links()
            // and the linksFieldIndex checks depends on it.
            hxtest::addStringFields(df, {"title", "links"});
        } else {
            hxtest::addStringFields(df, {"title"});
        }
        if (!mapping.isEmpty()) {
            // An empty mapping leaves the property absent, which differs from a stored mapping
            // whose Links row names no field.
            df.doc.docProperties.insert("parserSetting", mapping);
        }
        frame = std::make_unique<CDazIdArozoduvazDlgWin>(&df, mode, nullptr);
        dlg = frame->content;
        // Stands in for a modal question, which would block the test. The text and the OK label
        // are kept as "text|ok", and the preset answer is returned at once.
        dlg->ask = [this](const QString&, const QString& text, const QString& ok, const QString&) {
            asked << text + "|" + ok;
            return answer;
        };
        dlg->inform = [this](const QString& title, const QString& text) { asked << title + "|" + text; };
        // Here the ids are recorded and go no further, so checkLinks can be tested without a
        // script run. runSyncAt installs a sink that also passes them on.
        dlg->checkedLinkSink = [this](const QStringList& ids) { fetched = ids; };
    }
    ~Catalogue() {
        // The records were allocated in record() or by the dialog. freeDataLine gets the line
        // while it is still allocated, and delete then releases the struct itself.
        for (CDataFile::slinedata* r : qAsConst(df.doc.records)) {
            df.freeDataLine(r);
            delete r;
        }
        // df is destroyed after this body, so its list must not keep pointers to the deleted
        // records.
        df.doc.records.clear();
    }
    // Appends a record with the given links value. The line has to be constructed before a value
    // is set, and the destructor frees it. Use it with linksField true, as index 1 is the links
    // field.
    void record(const QString& links) {
        auto* r = new CDataFile::slinedata;
        df.construcDataLine(r);
        r->setStringValue(1, links, CDataFile::etString, "links");
        df.doc.records.append(r);
    }
    // Returns the links values in record order, so comparing the list checks the order of the
    // records as well as their content.
    QStringList links() {
        QStringList values;
        for (CDataFile::slinedata* r : qAsConst(df.doc.records)) {
            values << r->getStringValue(1, CDataFile::etString, "links");
        }
        return values;
    }
    // A sync of the category "Coins" against the local catalogue server:
    // the list is the ids the server's "/list" gives, each item's detail
    // comes from "/detail/<id>", and an item's link is its address on the
    // catalogue site. Waits until the run ended (success, error or abort).
    void runSync(hxtest::HttpServer& server) { runSyncAt(server.url(), server.port()); }
    // The same with the catalogue at `base`, the scripts allowed to reach
    // 127.0.0.1:`port`, and the script step that reads the list.
    void runSyncAt(const QString& base, quint16 port,
                   const QString& listStep = "PTools.setSearchResult(['img'], ['name'], PTools.resImage.split(','))") {
        dlg->script->setScript(onlinetest::makeSet(
            "parser.prh",
            {{"Init", {"PTools.setParserIndex({Coins: 'coins'})"}},
             {"Colnect",
              {"", "", listStep, "PTools.setFields({Country: 'C', Themes: 'T'}, '', '')", "",
               QString("PTools.setRequest('%1/list', 'https://colnect.test/en/coins/coin/', '%1/detail/')").arg(base),
               "", ""}}}));
        Script::Waits waits;
        // Short waits keep the failure cases quick. The 5000 ms for an item is the "5 s" in the
        // expected text of the silent item case, so the two change together.
        waits.syncItemMs = 5000;
        waits.pageMs = 2000;
        waits.getMs = 2000;
        dlg->script->setWaits(waits);
        OnlineSettings online = OnlineSettings::from(&settings);
        // Port 0 adds no local host, which lets a case run with the server's address not permitted
        // to scripts.
        if (port != 0) {
            online.scriptLocalHosts << QString("127.0.0.1:%1").arg(port);
        }
        dlg->script->setOnlineSettings(online);
        // The list is refilled from the script just set, so that index 0 is its sole category,
        // Coins.
        dlg->categoryList->clear();
        dlg->categoryList->addItems(dlg->script->getParserIndex());
        dlg->categoryList->setCurrentIndex(0);
        // Replaces the recording sink of the constructor. Without the setCheckedLink call the
        // script would not learn which ids to fetch.
        dlg->checkedLinkSink = [this](const QStringList& ids) {
            fetched = ids;
            dlg->script->setCheckedLink(ids);
        };
        // The window must be visible before the wait below, because a hidden window counts there
        // as a finished run.
        frame->show();
        dlg->onStart();
        // A run ends by hiding the window or by putting a text in asked. The result is not checked
        // here; callers judge the outcome and the elapsed time.
        QTest::qWaitFor([this] { return !frame->isVisible() || !asked.isEmpty(); }, 30000);
        // Lets events still queued at the end of the run be handled before the case looks at the
        // records.
        QTest::qWait(100);
    }
    // Declaration order matters: df takes a pointer to settings and frame a pointer to df, so each
    // is built after what it uses and destroyed before it.
    CAppSettings settings{nullptr, nullptr};
    CDataFile df;
    std::unique_ptr<CDazIdArozoduvazDlgWin> frame;
    CDazIdArozoduvazDlg* dlg = nullptr;
    QStringList asked;
    // The start value tells a sink that was not called from one called with an empty list.
    QStringList fetched{"none"};
    // 0 picks the OK button of a question, and -1 cancels it, as linksMissing does.
    int answer = 0;
};

} // namespace

// Qt Test runs the private slots as cases and feeds a case from the slot of the same name ending
// in _data. Each case builds its own Catalogue, so no records carry over.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void construction();
    void linksNotSet();
    void linksMissing();
    void importAll();
    void syncDeletes();
    void syncKeyedRule();
    void syncFailureKeepsRecords_data();
    void syncFailureKeepsRecords();
    void runEndsWithTheReason_data();
    void runEndsWithTheReason();
    void progress();
    void appendsNewItems();
    void abortEndsAScriptWait_data();
    void abortEndsAScriptWait();
};

void TestCatalogue::construction() {
    Catalogue imp(0, true, "");
    QCOMPARE(imp.frame->size(), QSize(560, 180));
    QCOMPARE(imp.frame->windowTitle(), QString("Import from Colnect"));
    // isHidden tells whether the box itself was hidden. isVisible would be false in both modes,
    // because the window is not shown here.
    QVERIFY(imp.dlg->onlyNewCheck->isChecked() && !imp.dlg->onlyNewCheck->isHidden());
    Catalogue sync(1, true, "");
    QCOMPARE(sync.frame->windowTitle(), QString("Sync with Colnect"));
    QVERIFY(sync.dlg->onlyNewCheck->isHidden());
    QCOMPARE(sync.dlg->progressLabel->text(), QString("0/0"));
}

// A "links" field exists but the mapping names none: "Set Default" points
// the row at it and starts again.
void TestCatalogue::linksNotSet() {
    // The third part of a mapping row is the field id. It is empty here, so the row for Links
    // points at no field although the database has one.
    Catalogue c(1, true, "2[,]Links[,]");
    c.dlg->onStart();
    // One entry means that the start repeated after "Set Default" found the field and did not ask
    // again.
    QCOMPARE(c.asked, QStringList{"Links field is not set!|Set Default"});
    QCOMPARE(c.dlg->linksFieldIndex, 1);
    QVERIFY(c.df.doc.docProperties.value("parserSetting").contains("2[,]Links[,]links"));
}

void TestCatalogue::linksMissing() {
    Catalogue imp(0, false, "2[,]Links[,]");
    imp.dlg->onStart();
    QCOMPARE(imp.asked, QStringList{"Links field is missing!|Continue"});
    // With no links field there is nothing to compare new items with, so continuing turns the
    // "only new" choice off in both the flag and the box.
    QVERIFY(!imp.dlg->onlyNew && !imp.dlg->onlyNewCheck->isChecked());

    Catalogue cancel(0, false, "2[,]Links[,]");
    // Cancelling leaves onlyNew on and the start button usable, so the import can be tried again.
    cancel.answer = -1;
    cancel.dlg->onStart();
    QVERIFY(cancel.dlg->onlyNew);
    QVERIFY(cancel.dlg->startButton->isEnabled());

    // Sync cannot go on without links, so it reports through inform, with a title in front,
    // instead of offering "Continue".
    Catalogue sync(1, false, "2[,]Links[,]");
    sync.dlg->onStart();
    QCOMPARE(sync.asked, QStringList{"Error|Links field is missing!"});
    QVERIFY(sync.dlg->startButton->isEnabled());
}

void TestCatalogue::importAll() {
    Catalogue c(0, true, "");
    c.record("x");
    // onStart is not called here, so the flag is set directly. With it off the ids pass
    // unfiltered, whatever the record's links value holds.
    c.dlg->onlyNew = false;
    c.dlg->checkLinks({"1", "2", "3"});
    QCOMPARE(c.fetched, (QStringList{"1", "2", "3"}));
    QCOMPARE(c.df.doc.records.size(), 1);
}

// Without the catalogue's site no link reads as a key: only records with an
// empty links value go; free text stays; every id is fetched. The records
// go only when the run ends well.
void TestCatalogue::syncDeletes() {
    Catalogue c(1, true, "");
    c.record("");
    c.record("my own note");
    c.record("");
    // The index is set by hand because checkLinks is called without onStart.
    c.dlg->linksFieldIndex = 1;
    c.dlg->checkLinks({"5", "6"});
    QCOMPARE(c.fetched, (QStringList{"5", "6"}));
    // checkLinks only marks: all three records are still in the list, with the two empty ones
    // counted as pending and none as deleted.
    QCOMPARE(c.df.doc.records.size(), 3);
    QCOMPARE(c.dlg->pendingDeletionCount(), 2);
    QCOMPARE(c.dlg->deletedCount(), 0);
    QCOMPARE(c.dlg->completion, 0);
    QVERIFY(!c.df.localData.modified);
    // The success message is what carries out the pending deletions, sets completion to 1 and
    // marks the database modified.
    c.dlg->messageSuccessful("done");
    QCOMPARE(c.links(), QStringList{"my own note"});
    QCOMPARE(c.dlg->deletedCount(), 2);
    QCOMPARE(c.dlg->completion, 1);
    QVERIFY(c.df.localData.modified);
}

// With the catalogue's site set a link names an item of a category: an
// absent id of the synced category goes, a listed one stays (two records
// with one listed key both stay), links of another category and free text
// stay, an empty link goes; only the ids no record holds are fetched.
void TestCatalogue::syncKeyedRule() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/list", {200, "text/plain", "101,102,103"});
    // 103 is the one id with a detail reply, since records already hold 101 and 102.
    server.setReply("/detail/103", {200, "application/json", "[\"Item 103\"]"});
    Catalogue c(1, true, "2[,]Links[,]links", "colnect.test");
    c.record("https://colnect.test/en/coins/coin/101-Eagle");
    c.record("https://colnect.test/en/coins/coin/999");
    // The address is found behind the "Colnect(Coins)(English):" prefix too, so this record and
    // the next share key 102 and both stay.
    c.record("Colnect(Coins)(English):https://colnect.test/en/coins/coin/102");
    c.record("https://colnect.test/en/coins/coin/102");
    c.record("https://colnect.test/en/stamps/stamp/5");
    c.record("my own note");
    c.record("");
    c.runSync(server);
    QCOMPARE(c.asked, QStringList());
    QCOMPARE(c.fetched, QStringList{"103"});
    QCOMPARE(server.requestCount("/detail/103"), 1);
    // Of seven records, 999 and the empty link go and 103 is appended, which leaves six. The
    // survivors keep their order and the new one comes last.
    QCOMPARE(c.links(), (QStringList{"https://colnect.test/en/coins/coin/101-Eagle",
                                     "Colnect(Coins)(English):https://colnect.test/en/coins/coin/102",
                                     "https://colnect.test/en/coins/coin/102", "https://colnect.test/en/stamps/stamp/5",
                                     "my own note", "Colnect(Coins)():https://colnect.test/en/coins/coin/103"}));
    QCOMPARE(c.dlg->deletedCount(), 2);
    QCOMPARE(c.dlg->addedCount(), 1);
    QVERIFY(c.dlg->completion != 0);
    QVERIFY(!c.frame->isVisible());
    QVERIFY(c.df.localData.modified);
}

// A sync that fails or is cancelled part way leaves every record as it
// was: nothing deleted, nothing added, the database not changed.
void TestCatalogue::syncFailureKeepsRecords_data() {
    QTest::addColumn<QString>("failure");
    // An empty message stands for no box at all, as cancelling is the user's own act and not an
    // error.
    QTest::addColumn<QString>("message");
    QTest::addRow("server error on an item") << "item error"
                                             << "Error|Items not synchronized: 1 (the server answered 500 X)";
    QTest::addRow("item never answers") << "item silent"
                                        << "Error|Items not synchronized: 1 (no answer within 5 s)";
    QTest::addRow("server error on the list") << "list error"
                                              << "Error|Connection ERROR: the server answered 500 X";
    QTest::addRow("cancel") << "cancel" << "";
}
void TestCatalogue::syncFailureKeepsRecords() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    hxtest::HttpServer server;
    QVERIFY(server.start());
    // 101 is already held by a record, so a good list leaves 103, 104 and 105 to fetch.
    server.setReply("/list", {failure == "list error" ? 500 : 200, "text/plain", "101,103,104,105"});
    for (const char* id : {"103", "104", "105"}) {
        server.setReply(QByteArray("/detail/") + id, {200, "application/json", QByteArray("[\"Item ") + id + "\"]"});
    }
    if (failure == "item error") {
        // The failing item is the middle one, so 103 has already been delivered when the run
        // breaks off. This shows that a delivered item is dropped as well.
        server.setReply("/detail/104", {500, "text/plain", "oops"});
    } else if (failure == "item silent" || failure == "cancel") {
        // 8 s outlasts the 5 s item wait, so the silent case times out. For the cancel case it
        // keeps 104 open while the abort arrives.
        server.setReplyDelay("/detail/104", 8000);
    }
    Catalogue c(1, true, "2[,]Links[,]links", "colnect.test");
    c.record("https://colnect.test/en/coins/coin/101");
    c.record("https://colnect.test/en/coins/coin/999");
    c.record("");
    c.record("https://colnect.test/en/stamps/stamp/5");
    // A copy of the pointers shows that the same record objects remain in the same order;
    // linksBefore covers what is in them.
    const QVector<CDataFile::slinedata*> before = c.df.doc.records;
    const QStringList linksBefore = c.links();
    if (failure == "cancel") {
        QObject::connect(&server, &hxtest::HttpServer::requestReceived, &server, [&] {
            if (server.requests().last().path == "/detail/104") {
                // The abort comes from a timer so that it does not run inside the server's signal
                // handler. With the dialog as context the timer does nothing once the dialog is
                // gone.
                QTimer::singleShot(50, c.dlg, [&] { c.dlg->onAbort(); });
            }
        });
    }
    QElapsedTimer clock;
    clock.start();
    c.runSync(server);
    // The limit is below the 30 s of the wait in runSyncAt, so passing it shows that the run ended
    // by itself.
    QVERIFY(clock.elapsed() < 20000);
    QCOMPARE(c.asked, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(c.df.doc.records, before);
    QCOMPARE(c.links(), linksBefore);
    QCOMPARE(c.dlg->deletedCount(), 0);
    QCOMPARE(c.dlg->addedCount(), 0);
    QCOMPARE(c.dlg->completion, 0);
    QVERIFY(!c.df.localData.modified);
    // A failed list gives no ids. In the other cases the single request for 103 proves that the
    // run got as far as the items.
    if (failure != "list error") {
        QCOMPARE(server.requestCount("/detail/103"), 1);
    }
}

// A run that cannot fetch the list ends at once or when its wait runs out,
// says why in a box and in the dialog, and gives the controls back; nothing
// in the database changes.
void TestCatalogue::runEndsWithTheReason_data() {
    QTest::addColumn<QString>("catalogue");
    // The message is compared as the start of the text, so a row may leave out a tail it does not
    // fix, as the "not allowed" row does.
    QTest::addColumn<QString>("message");
    QTest::addRow("no catalogue scripts") << "none"
                                          << "The catalogue scripts are not installed.";
    QTest::addRow("nothing listens on the port") << "closed port"
                                                 << "Connection ERROR: Connection refused";
    QTest::addRow("the server never answers") << "silent"
                                              << "Connection ERROR: The answer took longer than 2 s.";
    QTest::addRow("the address is not reachable for scripts") << "not allowed"
                                                              << "Connection ERROR: ";
    QTest::addRow("the script cannot read the list") << "unreadable"
                                                     << "The catalogue's answer could not be read as a list.";
}
void TestCatalogue::runEndsWithTheReason() {
    QFETCH(QString, catalogue);
    QFETCH(QString, message);
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/list", {200, "text/plain", "101,102"});
    if (catalogue == "silent") {
        server.setReplyDelay("/list", 30000);
    }
    // The reply bounds are shared by the whole process. They are kept here and put back after the
    // run, so later cases do not inherit the short time limit.
    const hxplatform::ReplyBounds pageBounds = hxplatform::replyBounds(hxplatform::ReplyKind::Page);
    hxplatform::setReplyBounds(hxplatform::ReplyKind::Page, {pageBounds.maxBytes, 1500});
    Catalogue c(1, true, "2[,]Links[,]links", "colnect.test");
    c.record("https://colnect.test/en/coins/coin/101");
    const QStringList linksBefore = c.links();
    QElapsedTimer clock;
    clock.start();
    if (catalogue == "none") {
        // runSyncAt would install a script set, so this case starts the dialog directly to run it
        // with none.
        c.frame->show();
        c.dlg->onStart();
        (void)QTest::qWaitFor([&c] { return !c.asked.isEmpty(); }, 5000);
    } else if (catalogue == "closed port") {
        // Listening for a moment yields a port number that was free. After close nothing accepts
        // there, and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // The port is still allowed for scripts, so the failure comes from the connection and not
        // from the permission check.
        c.runSyncAt(QString("http://127.0.0.1:%1").arg(port), port);
    } else if (catalogue == "not allowed") {
        c.runSyncAt(server.url(), 0);
    } else if (catalogue == "unreadable") {
        // This step reads the answer but does not call setSearchResult, so the run has a reply and
        // no list.
        c.runSyncAt(server.url(), server.port(), "var nothing = PTools.resImage;");
    } else {
        c.runSync(server);
    }
    hxplatform::setReplyBounds(hxplatform::ReplyKind::Page, pageBounds);
    QVERIFY(clock.elapsed() < 15000);
    QCOMPARE(c.asked.size(), 1);
    QVERIFY2(c.asked.at(0).startsWith("Error|" + message), qPrintable(c.asked.at(0)));
    // The dialog shows the same reason as the box, without the "Error" title.
    QCOMPARE("Error|" + c.dlg->progressLabel->text(), c.asked.at(0));
    QVERIFY(c.frame->isVisible());
    // The list type is spelled out because the widgets have different classes and a plain braced
    // list would not deduce a common one.
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.dlg->startButton, c.dlg->abortButton, c.dlg->loginEdit, c.dlg->categoryList,
                                         c.dlg->localizationList, c.dlg->wishListCheck}) {
        QVERIFY(w->isEnabled());
    }
    QCOMPARE(c.dlg->completion, 0);
    QCOMPARE(c.links(), linksBefore);
    QVERIFY(!c.df.localData.modified);
    // No item may be requested when no list was accepted, not even 102, which no record holds.
    QCOMPARE(server.requestCount("/detail/101") + server.requestCount("/detail/102"), 0);
}

void TestCatalogue::progress() {
    Catalogue c(0, true, "");
    c.dlg->progressSync(42.25, "3/7");
    QCOMPARE(c.dlg->progressBar->value(), 42);
    // The bar takes the whole number while the text keeps one decimal, so 42.25 gives 42 and
    // "42.3%".
    QCOMPARE(c.dlg->progressBar->format(), QString("42.3%"));
    // NaN stands for no percentage: the label moves on to 4/7 and the bar keeps its 42.
    c.dlg->progressSync(qQNaN(), "4/7");
    QCOMPARE(c.dlg->progressLabel->text(), QString("4/7"));
    QCOMPARE(c.dlg->progressBar->value(), 42);
}

// A delivered item a record already links to is skipped, also one appended
// earlier in the same run; "only new" off appends every item.
void TestCatalogue::appendsNewItems() {
    Catalogue c(1, true, "");
    c.record("L");
    c.dlg->linksFieldIndex = 1;
    // L is held by the record, the first M is new, and the second M matches the record just
    // appended. One of three items is added, giving two records.
    for (const char* link : {"L", "M", "M"}) {
        c.dlg->foundValues = {{"Title", "Item"}, {"Links", link}};
        c.dlg->getFields();
    }
    QCOMPARE(c.df.doc.records.size(), 2);
    QCOMPARE(c.df.doc.records.at(1)->getStringValue(1, CDataFile::etString, "links"), QString("M"));
    QCOMPARE(c.dlg->addedCount(), 1);
    // Appending by itself leaves completion at -1, unlike the 1 that follows messageSuccessful.
    QCOMPARE(c.dlg->completion, -1);

    Catalogue all(0, true, "");
    all.record("L");
    // With the filter off the same link L is stored a second time.
    all.dlg->onlyNew = false;
    all.dlg->foundValues = {{"Links", "L"}};
    all.dlg->getFields();
    QCOMPARE(all.df.doc.records.size(), 2);
}

// Abort, or closing the window, while the list script waits on its own
// fetch ends the wait and the run: the script goes no further, no item is
// fetched, no error is shown and no record changes.
void TestCatalogue::abortEndsAScriptWait_data() {
    QTest::addColumn<bool>("closeWindow");
    QTest::addRow("Abort") << false;
    QTest::addRow("the window closed") << true;
}
void TestCatalogue::abortEndsAScriptWait() {
    QFETCH(bool, closeWindow);
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/list", {200, "text/plain", "101,102"});
    server.setReply("/slow", {200, "text/plain", "page"});
    // The 8 s delay keeps the script inside makeGetRequest when the abort arrives 50 ms after the
    // request.
    server.setReplyDelay("/slow", 8000);
    // 102 could be fetched without trouble, so a count of 0 below is due to the abort and not to a
    // missing reply.
    server.setReply("/detail/102", {200, "application/json", "[\"Item 102\"]"});
    Catalogue c(1, true, "2[,]Links[,]links", "colnect.test");
    c.record("https://colnect.test/en/coins/coin/101");
    const QStringList linksBefore = c.links();
    QObject::connect(&server, &hxtest::HttpServer::requestReceived, &server, [&] {
        if (server.requests().last().path == "/slow") {
            QTimer::singleShot(50, c.dlg, [&] {
                if (closeWindow) {
                    c.frame->close();
                } else {
                    // click() does nothing on a disabled button, so this also needs Abort to be
                    // enabled during the run.
                    c.dlg->abortButton->click();
                }
            });
        }
    });
    QElapsedTimer clock;
    clock.start();
    // setSearchResult follows the slow request in the same step. If the script went on after the
    // abort, it would deliver the list and 102 would be requested.
    c.runSyncAt(server.url(), server.port(),
                QString("PTools.makeGetRequest('%1'); "
                        "PTools.setSearchResult(['img'], ['name'], PTools.resImage.split(','))")
                    .arg(server.url("/slow")));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requestCount("/slow"), 1);
    QCOMPARE(server.requestCount("/detail/102"), 0);
    // An empty list also rules out that the 2 s limit for script requests ended the wait, as that
    // would have been reported as an error.
    QCOMPARE(c.asked, QStringList());
    QCOMPARE(c.links(), linksBefore);
    QCOMPARE(c.dlg->completion, 0);
    QVERIFY(!c.df.localData.modified);
}

HX_TEST(TestCatalogue)
#include "tst_catalogue.moc"
