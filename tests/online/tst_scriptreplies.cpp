// Look-ups against recorded replies from a local server: what the host
// sends, how it reads the replies and the order of its signals.
#include "online/OnlineLog.h"
#include "tests/common/HxHostileServer.h"
#include "tests/common/OpenWatch.h"
#include "tests/common/PeakMemory.h"
#include "tests/online/OnlineFixture.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace onlinetest;

namespace {

// A 200 answer of plain text. Tests that need another status, content type or a streamed body
// build the HttpReply themselves.
hxtest::HttpReply text(const QByteArray& body) {
    return {200, "text/plain", body};
}

// Every message logged while it lives, with the online category's debug
// lines switched on; each goes on to the handler installed before.
class OnlineLogCapture {
public:
    // The debug state is read in the initialiser list, before the body switches it on, so the
    // destructor can put back what was there. The pointer is set before the handler is installed,
    // so that handle() finds its object from the first message on.
    OnlineLogCapture() : m_debugWas(lcOnline().isDebugEnabled()) {
        current() = this;
        // lcOnline() gives a const category and setEnabled() is not const, hence the cast.
        const_cast<QLoggingCategory&>(lcOnline()).setEnabled(QtDebugMsg, true);
        m_previous = qInstallMessageHandler(&OnlineLogCapture::handle);
    }
    // Undone with the handler first: once the earlier handler is back, new messages no longer come
    // here, and only then is the pointer to this object cleared.
    ~OnlineLogCapture() {
        qInstallMessageHandler(m_previous);
        const_cast<QLoggingCategory&>(lcOnline()).setEnabled(QtDebugMsg, m_debugWas);
        current() = nullptr;
    }
    QStringList lines;

private:
    // Qt's message handler is a plain function without a user pointer, so the object it writes to
    // has to be found through a static. There is one slot, so one capture can live at a time; a
    // second would take the lines of the first.
    static OnlineLogCapture*& current() {
        static OnlineLogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (OnlineLogCapture* c = current()) {
            c->lines << message;
            if (c->m_previous) {
                c->m_previous(type, context, message);
            }
        }
    }
    QtMessageHandler m_previous = nullptr;
    bool m_debugWas;
};

} // namespace

// Each test function, and each data row, runs against its own local server, host and signal
// recorder, made anew by init(). A test sets the server's replies, installs a script set, calls
// the host as the user interface would, then compares the recorded signals, as texts and in order,
// with the expected list. Calls that answer later are waited for with QTRY_ macros; those that
// return their result are compared at once.
class TestScriptReplies : public QObject {
    Q_OBJECT
private slots:
    void init();
    void catalogueFoundNothing_data();
    void catalogueFoundNothing();
    void catalogueSearch();
    void syncSearch();
    void catalogueDetail_data();
    void catalogueDetail();
    void itemPageWhenNeeded_data();
    void itemPageWhenNeeded();
    void fieldList_data();
    void fieldList();
    void syncLoop();
    void syncLoopMissingItem();
    void syncLoopAborted();
    void olderSearchDropped();
    void eachReplyOnce();
    void refusedAddressesSendNothing();
    void userAgent_data();
    void userAgent();
    void rating_data();
    void rating();
    void itemPageRedirect_data();
    void itemPageRedirect();
    void plainGet();
    void boundedReplies_data();
    void boundedReplies();
    void ratingOfFourGigabytes();
    void boundedSearchReply();
    void linkKey_data();
    void linkKey();
    void productServiceStoredLists();
    void productServiceXml();
    void productServiceDetail();
    void sitePages();
    void signedLookupLogsNoSecrets();
    void scriptBuiltAddressLogsHostOnly();
    void descriptionFetchesNothing_data();
    void descriptionFetchesNothing();

private:
    // Members are destroyed in reverse order, so the recorder goes first, then the host it listens
    // to, and the server last, when no host is left to talk to it.
    std::unique_ptr<hxtest::HttpServer> server;
    std::unique_ptr<Host> host;
    std::unique_ptr<SignalRecorder> rec;
    void useCatalogue() {
        (*host)->setScript(catalogueSet(server->url()));
    }
    // Sets the item, page and GET waits to one value and leaves whatever else Waits holds at its
    // default. Despite the name, boundedReplies uses it to make the waits long.
    void shortWaits(int ms) {
        Script::Waits w;
        w.syncItemMs = w.pageMs = w.getMs = ms;
        (*host)->setWaits(w);
    }
    // A sync whose catalogue list holds the ids 1..n.
    bool startSync(int n) {
        // For n = 3 this serves /detail/1 to /detail/3 and the list body "1,2,3". The script set
        // must be installed before, by useCatalogue() or setScript(), since setSyncColnect() runs
        // it. No detail is asked for yet: that begins with setCheckedLink() or addWebId().
        QStringList ids;
        for (int i = 1; i <= n; ++i) {
            ids << QString::number(i);
            server->setReply(("/detail/" + QString::number(i)).toUtf8(), text(R"(["a","b"])"));
        }
        server->setReply("/list", text(ids.join(',').toUtf8()));
        (*host)->setSyncColnect("Colnect", "stamps", "English", "me", false);
        // The links arrive by signal once the list has been read. False after 10 s without them,
        // so callers wrap the call in QVERIFY.
        return QTest::qWaitFor([this] { return !rec->lastLinks.isEmpty(); }, 10000);
    }
};

// A failed QVERIFY in init() makes Qt Test skip the test function, so no test runs without its
// server. The recorder comes last because it attaches to the host's script.
void TestScriptReplies::init() {
    server = std::make_unique<hxtest::HttpServer>();
    QVERIFY(server->start());
    host = std::make_unique<Host>();
    // Opens the local server to the script's requests. Tests that need other settings replace
    // these afterwards: userAgent calls allowServer() again, linkKey and ratingOfFourGigabytes
    // call setOnlineSettings().
    allowServer(*host->script, *server);
    rec = std::make_unique<SignalRecorder>(host->script.get());
}

void TestScriptReplies::catalogueFoundNothing_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QStringList>("events");
    // Both kinds of look-up report an empty result and then the status text. A sync adds an error
    // after them, whose wording depends on the body.
    const QStringList none{"searchResult()", "statusMes(Not found)"};
    QTest::addRow("[] in a sync") << QByteArray("[]") << true << (QStringList(none) << "error(List is empty)");
    QTest::addRow("No... in a sync") << QByteArray("No such user") << true << (QStringList(none) << "error(Wrong login)");
    // Only "[]" counts as an empty list in a sync. An empty body, like any of the refusal texts
    // here, is reported as a wrong login.
    QTest::addRow("empty in a sync") << QByteArray("") << true << (QStringList(none) << "error(Wrong login)");
    QTest::addRow("not found marker") << QByteArray("Dedorazor Not Found") << true
                                      << (QStringList(none) << "error(Wrong login)");
    QTest::addRow("[] in a search") << QByteArray("[]") << false << none;
    // The length is given because QByteArray would otherwise stop at the zero byte: 2 + 1 + 4 = 7.
    // The outcome equals that of plain "[]", so the host reads a text up to its first zero byte.
    QTest::addRow("text after a zero byte") << QByteArray("[]\0rest", 7) << false << none;
}

void TestScriptReplies::catalogueFoundNothing() {
    QFETCH(QByteArray, body);
    QFETCH(bool, sync);
    QFETCH(QStringList, events);
    useCatalogue();
    // A sync asks for /list, a search for the name it was given, here /title. Both get the same
    // body, so the row's flag alone decides how it is read.
    server->setReply("/list", text(body));
    server->setReply("/title", text(body));
    if (sync) {
        (*host)->setSyncColnect("Colnect", "stamps", "English", "me", true);
    } else {
        (*host)->setNameAndCode("title", "", "Colnect", "stamps", "English");
    }
    // Compares the whole list, so an extra signal or another order fails as well.
    QTRY_COMPARE(rec->events, events);
}

void TestScriptReplies::catalogueSearch() {
    useCatalogue();
    server->setReply("/title", text("7,8"));
    (*host)->setNameAndCode("title", "", "Colnect", "stamps", "English");
    // The comma-separated ids of the body are passed on as they came, and a successful search
    // sends an empty status text.
    QTRY_COMPARE(rec->events, QStringList({"searchResult(7,8)", "statusMes()"}));
    QCOMPARE(server->requestCount("/title"), 1);
}

void TestScriptReplies::syncSearch() {
    useCatalogue();
    QVERIFY(startSync(3));
    // The progress for the new total comes before the links, and nothing is counted as done yet.
    QCOMPARE(rec->events, QStringList({"progress(0,0/3)", "checkLinks(1,2,3)"}));
    QCOMPARE((*host)->getSyncTotal(), 3);
    QCOMPARE((*host)->getTypeCollect(), QString("collection"));
}

void TestScriptReplies::catalogueDetail_data() {
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("events");
    // A null entry separates two items and becomes an empty row: five entries give "a|b||c|d".
    // Outside a sync the interface is blocked while the detail is fetched and then released.
    QTest::addRow("two items of two texts") << false << QByteArray(R"(["a","b",null,"c","d"])") << "a|b||c|d"
                                            << QStringList{"blockInterface(true)", "blockInterface(false)"};
    QTest::addRow("in a sync") << true << QByteArray(R"(["a","b"])") << "a|b"
                               << QStringList{"fieldsClose()", "blockInterface(false)"};
    // An empty answer still has to release the interface, otherwise it would stay blocked after a
    // failed fetch.
    QTest::addRow("nothing came") << false << QByteArray() << ""
                                  << QStringList{"blockInterface(true)", "blockInterface(false)"};
}

void TestScriptReplies::catalogueDetail() {
    QFETCH(bool, sync);
    QFETCH(QByteArray, body);
    QFETCH(QString, rows);
    QFETCH(QStringList, events);
    useCatalogue();
    server->setReply("/detail/42", text(body));
    if (sync) {
        // What is under test here is the sync state this leaves behind: the list holds only id 1,
        // yet id 42 can be asked for and gets the signals of a sync.
        QVERIFY(startSync(1));
    } else {
        server->setReply("/title", text("42"));
        (*host)->setNameAndCode("title", "", "Colnect", "stamps", "English");
        // Waits for both signals of the search, so that neither can arrive after the clear() below
        // and spoil the comparison.
        QTRY_COMPARE(rec->events.size(), 2);
    }
    rec->events.clear();
    (*host)->addWebId("42");
    QTRY_COMPARE(rec->events, events);
    const auto pres = (*host)->getPres();
    QCOMPARE(pres.values.value("Row"), rows);
    // The rows are split at the bars: "a|b||c|d" has four bars and so five rows. Without any text
    // there is one empty row, not none.
    QCOMPARE((*host)->getRowsData().size(), rows.isEmpty() ? 1 : rows.count('|') + 1);
    // The stored link carries catalogue, category and language in front of the item's address.
    // linkKey reads ids back out of links in this form.
    QCOMPARE(pres.values.value("Links"), QString("Colnect(stamps)(English):%1/item/42").arg(server->url()));
}

void TestScriptReplies::itemPageWhenNeeded_data() {
    QTest::addColumn<QString>("fields");
    // How often the item's page is expected to be requested: 0 when the script's own fields are
    // enough, 1 when something has to be looked up there.
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("country");
    QTest::addRow("country and themes given") << "{Country: 'C', Themes: 'T'}" << 0 << "C";
    // A Watermark field that is present but empty causes the fetch although the country is known;
    // the first row, without that field, causes none. The script's country is kept and not
    // replaced by the page's.
    QTest::addRow("an empty watermark asks") << "{Country: 'C', Themes: 'T', Watermark: ''}" << 1 << "C";
    QTest::addRow("no country") << "{Themes: 'T'}" << 1 << "Peru";
    // Escaped twice, for C++ and for the script: four backslashes here are two in the script
    // source and one in the string it makes, a\b. The host removes that one, which leaves "ab".
    QTest::addRow("backslashes go") << "{Country: 'a\\\\b', Themes: 'T'}" << 0 << "ab";
}

void TestScriptReplies::itemPageWhenNeeded() {
    QFETCH(QString, fields);
    QFETCH(int, pages);
    QFETCH(QString, country);
    scriptStruct set = catalogueSet(server->url());
    // Only the step that hands over the fields is replaced; the other steps are those of the usual
    // catalogue set.
    set.parsers[1].scripts[3] = "PTools.setFields(" + fields + ", '', '')";
    (*host)->setScript(set);
    // The item's address answers with a redirect to /page/5, which names the country. "Peru" in
    // the result therefore shows that the redirect was followed and the page read.
    server->setReply("/item/5", {302, "text/plain", ""});
    server->setReplyHeaders("/item/5", {{"Location", server->url("/page/5").toUtf8()}});
    server->setReply("/page/5", {200, "text/html", "<html><b>Peru</b></html>"});
    server->setReply("/detail/5", text(R"(["x"])"));
    QVERIFY(startSync(1));
    (*host)->addWebId("5");
    // The sync detail ends with this signal, after any item page has been dealt with, so the
    // request count and the values are final from here on.
    QTRY_VERIFY(rec->events.contains("blockInterface(false)"));
    QCOMPARE(server->requestCount("/item/5"), pages);
    QCOMPARE((*host)->getPres().values.value("Country"), country);
    QVERIFY((*host)->getPres().values.contains("Themes"));
}

void TestScriptReplies::fieldList_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("signal");
    // With a language other than English the first "Name En" is removed and a later one stays: of
    // Name, Name En, Year, Name En the last three shrink to Year, Name En.
    QTest::addRow("German drops one Name En") << "German" << QByteArray(R"(["Name","Name En","Year","Name En"])")
                                              << QStringList{"Name", "Year", "Name En"} << true;
    QTest::addRow("English keeps it") << "English" << QByteArray(R"(["Name","Name En"])")
                                      << QStringList{"Name", "Name En"} << true;
    // A body as short as "[1]" is treated as no list at all: the fields stay empty and no signal
    // is sent.
    QTest::addRow("three characters") << "English" << QByteArray("[1]") << QStringList() << false;
}

void TestScriptReplies::fieldList() {
    QFETCH(QString, lang);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, fields);
    QFETCH(bool, signal);
    useCatalogue();
    server->setReply("/fields", text(body));
    (*host)->setLang(lang);
    (*host)->setFieldsColnect("stamps");
    // Waits for the request first, so that the check for a missing signal below is not passed
    // merely because nothing had been sent yet.
    QTRY_COMPARE(server->requestCount("/fields"), 1);
    if (signal) {
        QTRY_COMPARE(rec->events, QStringList{"finishParserFieldColnect()"});
    } else {
        // The absence of a signal can't be waited for, so the reply gets 200 ms in which a wrong
        // signal would show.
        QTest::qWait(200);
        QVERIFY(rec->events.isEmpty());
    }
    QCOMPARE((*host)->getListFields(), fields);
}

void TestScriptReplies::syncLoop() {
    useCatalogue();
    QVERIFY(startSync(10));
    // Drops the signals of startSync(), which are covered by syncSearch.
    rec->events.clear();
    (*host)->setCheckedLink({"7", "8", "9", "10"});
    // The loop has run to its end when setCheckedLink() returns, so no waiting is needed. Four of
    // ten links are checked; the other six count as done, which is why progress starts at 6/10 =
    // 60 and each item adds 10. Every item closes its fields and releases the interface before it
    // is counted.
    QCOMPARE(rec->events, QStringList({"decimalSpacesChanged(0)", "progress(60,6/10)", "fieldsClose()",
                                       "blockInterface(false)", "progress(70,7/10)", "fieldsClose()",
                                       "blockInterface(false)", "progress(80,8/10)", "fieldsClose()",
                                       "blockInterface(false)", "progress(90,9/10)", "fieldsClose()",
                                       "blockInterface(false)", "progress(100,10/10)",
                                       "messageSuccessful(Synchronization was successful)"}));
}

// An item whose detail never came is counted, and its late reply does not
// stand in for the next item's.
void TestScriptReplies::syncLoopMissingItem() {
    useCatalogue();
    // The waits are long enough for the items that answer on a busy
    // computer, and item 2 answers well after its wait.
    shortWaits(2000);
    QVERIFY(startSync(3));
    // Item 2 answers 2 s after its wait has run out, while the loop is at item 3 or already
    // finished.
    server->setReplyDelay("/detail/2", 4000);
    rec->events.clear();
    QElapsedTimer clock;
    clock.start();
    (*host)->setCheckedLink({"1", "2", "3"});
    // One missing item is enough to replace the success message by the error, which gives the
    // number of items missed and the wait that shortWaits() set, 2000 ms as "2 s".
    QVERIFY(!rec->events.filter("messageSuccessful").size());
    QCOMPARE(rec->events.filter("error"), QStringList{"error(Items not synchronized: 1 (no answer within 2 s))"});
    // Items 1 and 3. The missed item does not close any fields.
    QCOMPARE(rec->events.filter("fieldsClose").size(), 2);
    // Past the late reply.
    QTest::qWait(int(qMax<qint64>(0, 5000 - clock.elapsed())));
    // Still two: the answer to item 2 came in meanwhile and was not taken for a finished item.
    QCOMPARE(rec->events.filter("fieldsClose").size(), 2);
}

void TestScriptReplies::syncLoopAborted() {
    useCatalogue();
    QVERIFY(startSync(4));
    // The slot runs inside the emit, so the abort reaches the loop in the middle of its work, just
    // after the second item was counted.
    connect(host->script.get(), &Script::progress, this, [this](double, QString mes) {
        if (mes == "2/4") {
            (*host)->abort();
        }
    });
    rec->events.clear();
    (*host)->setCheckedLink({"1", "2", "3", "4"});
    // No "3/4" appears: after the abort no further item is counted, and progress jumps to the full
    // 4/4 so that it doesn't stay half-way.
    QCOMPARE(rec->events.filter("progress"), QStringList({"progress(0,0/4)", "progress(25,1/4)", "progress(50,2/4)",
                                                          "progress(100,4/4)"}));
    // An aborted sync is neither a success nor a failure, so it ends without either message.
    QVERIFY(rec->events.filter("messageSuccessful").isEmpty());
    QVERIFY(rec->events.filter("error").isEmpty());
}

void TestScriptReplies::olderSearchDropped() {
    useCatalogue();
    server->setReply("/slow", text("1"));
    // The delay keeps the first search unanswered while the second is started and finishes, so the
    // two are in flight together.
    server->setReplyDelay("/slow", 400);
    server->setReply("/fast", text("2"));
    (*host)->setNameAndCode("slow", "", "Colnect", "stamps", "English");
    (*host)->setNameAndCode("fast", "", "Colnect", "stamps", "English");
    QTRY_COMPARE(rec->events, QStringList({"searchResult(2)", "statusMes()"}));
    // Longer than the 400 ms delay, so an answer to the older search would have shown up by now.
    QTest::qWait(700);
    // The first search really went out; its result is missing because it was dropped, not because
    // it was never asked for.
    QCOMPARE(server->requestCount("/slow"), 1);
    QCOMPARE(rec->events, QStringList({"searchResult(2)", "statusMes()"}));
}

// A search and a detail in flight on the same manager each reach their
// own handler, once.
void TestScriptReplies::eachReplyOnce() {
    useCatalogue();
    server->setReply("/title", text("5"));
    // Makes the detail, started second, finish first. The expected order below then shows that
    // each reply is handled by its own kind and not by the order of the requests.
    server->setReplyDelay("/title", 300);
    server->setReply("/detail/5", text(R"(["d"])"));
    (*host)->setNameAndCode("title", "", "Colnect", "stamps", "English");
    (*host)->addWebId("5");
    QTRY_COMPARE(rec->events.size(), 4);
    // Time for a second handling of either reply to add signals; the count of four alone would be
    // reached before it.
    QTest::qWait(300);
    QCOMPARE(rec->events, QStringList({"blockInterface(true)", "blockInterface(false)", "searchResult(5)",
                                       "statusMes()"}));
    QCOMPARE((*host)->getRowsData(), QStringList{"d"});
}

void TestScriptReplies::refusedAddressesSendNothing() {
    scriptStruct set = catalogueSet(server->url());
    // Neither address the script hands over is http or https. The first is used up by the search
    // below, and the detail asked for after it has nothing it may fetch either.
    set.parsers[1].scripts[1] = "PTools.setRequest('file:///etc/hostname', '', 'ftp://127.0.0.1/')";
    (*host)->setScript(set);
    (*host)->setNameAndCode("title", "", "Colnect", "stamps", "English");
    QVERIFY(rec->events.isEmpty()); // answered later, as a reply would be
    // A refused search ends like one that found nothing, so whoever waits for its signals is not
    // left waiting.
    QTRY_COMPARE(rec->events, QStringList({"searchResult()", "statusMes(Not found)"}));
    rec->events.clear();
    (*host)->addWebId("1");
    QTRY_COMPARE(rec->events, QStringList({"blockInterface(true)", "blockInterface(false)"}));
    // A refused address gives an empty text, whereas a request that was sent and failed gives the
    // error's text, as plainGet shows.
    QCOMPARE((*host)->makeGetRequest("file:///etc/hostname"), QString());
    (*host)->getImg("file:///usr/share/pixmaps/debian-logo.png");
    (*host)->getImg("data:image/png;base64," + QString::fromLatin1(hxtest::pngBytes().toBase64()));
    // Pictures are refused both from a local file and from a data: address, even though the latter
    // holds a valid PNG.
    QVERIFY((*host)->getPres().images.isEmpty());
    QVERIFY(server->requests().isEmpty());
}

void TestScriptReplies::userAgent_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("agent");
    QTest::addRow("desktop") << "" << "/title" << OnlineSettings::defaultDesktopUserAgent.toUtf8();
    QTest::addRow("the proxy") << "/colnect_api" << "/colnect_api/title" << QByteArray("HX-Proxy/1");
    // The proxy is configured here too, but the request goes to a path outside its endpoint and so
    // keeps the desktop agent. Host and port alone don't make a request a proxy request.
    QTest::addRow("another path") << "/colnect_api" << "/title" << OnlineSettings::defaultDesktopUserAgent.toUtf8();
}

void TestScriptReplies::userAgent() {
    QFETCH(QString, endpoint);
    QFETCH(QString, path);
    QFETCH(QByteArray, agent);
    OnlineSettings settings;
    settings.catalogueProxyEndpoint = endpoint.isEmpty() ? QString() : "127.0.0.1:" + QString::number(server->port()) + endpoint;
    settings.catalogueProxyUserAgent = "HX-Proxy/1";
    allowServer(*host->script, *server, settings);
    useCatalogue();
    (*host)->setNameAndCode(path.mid(1), "", "Colnect", "stamps", "English");
    // The search name is the path without its leading slash, since the script set adds that. No
    // reply is set for the path: the headers are recorded whatever the answer.
    QTRY_COMPARE(server->requests().size(), 1);
    QCOMPARE(server->requests().first().headers.value("user-agent"), agent);
    QCOMPARE(server->requests().first().headers.value("accept"),
             QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
}

void TestScriptReplies::rating_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("reg2");
    QTest::addColumn<QString>("rating");
    // The script's first pattern finds "Rated 4.5" on the page, the second takes the number out of
    // it. The number is rounded to a whole one with halves going up: 4.5 gives 5 and 4.49 gives 4.
    QTest::addRow("4.5") << "/r" << QByteArray("<p>Rated 4.5 of 5</p>") << "[0-9.]+" << "5";
    QTest::addRow("4.49") << "/r" << QByteArray("<p>Rated 4.49 of 5</p>") << "[0-9.]+" << "4";
    // Two failures differ: if the first pattern matches but the second finds nothing in it, the
    // rating is 0; if the first finds nothing, or there is no page to read, it is 1.
    QTest::addRow("no number") << "/r" << QByteArray("<p>Rated 4.5 of 5</p>") << "x+" << "0";
    QTest::addRow("no match") << "/r" << QByteArray("<p>no stars</p>") << "[0-9.]+" << "1";
    // The server is running; it just has no reply for /none.
    QTest::addRow("server down") << "/none" << QByteArray() << "[0-9.]+" << "1";
    QTest::addRow("empty address") << "" << QByteArray() << "[0-9.]+" << "1";
}

void TestScriptReplies::rating() {
    QFETCH(QString, path);
    QFETCH(QByteArray, page);
    QFETCH(QString, reg2);
    QFETCH(QString, rating);
    server->setReply("/r", {200, "text/html", page});
    (*host)->setScript(makeSet("parser.prh", {{"Init", {""}},
                                              {"Other", {QStringLiteral("PTools.setReg('Rated [0-9.]+', '%1');"
                                                                        "PTools.setCurrentScriptVariable('ran')")
                                                             .arg(reg2)}}}));
    QCOMPARE((*host)->getRating(path.isEmpty() ? QString() : server->url(path)), rating);
    // The variable is set by the script itself, so it tells whether the script ran. It runs even
    // when the page could not be fetched, but not for an empty address.
    QCOMPARE((*host)->getCurrentScriptVariable().toString(), path.isEmpty() ? QString() : QString("ran"));
}

void TestScriptReplies::itemPageRedirect_data() {
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("country");
    QTest::addRow("followed by hand") << QByteArray("/page/7") << "Peru";
    QTest::addRow("to a file") << QByteArray("file:///etc/hostname") << "";
    // The item then answers 200 with a bold text of its own, "Not here". The country stays empty,
    // so that text is not taken for it.
    QTest::addRow("no redirect") << QByteArray() << "";
}

void TestScriptReplies::itemPageRedirect() {
    QFETCH(QByteArray, location);
    QFETCH(QString, country);
    useCatalogue();
    server->setReply("/item/7", {location.isEmpty() ? 200 : 302, "text/html", "<b>Not here</b>"});
    if (!location.isEmpty()) {
        // A relative Location such as "/page/7" has to be resolved against the item's address
        // before it can be followed.
        server->setReplyHeaders("/item/7", {{"Location", location}});
    }
    server->setReply("/page/7", {200, "text/html", "<html><b>Peru</b></html>"});
    (*host)->getCountry(server->url("/item/7"));
    // Compared without waiting: getCountry() returns after the item's page and any redirect have
    // been dealt with.
    QCOMPARE((*host)->getCountryText(), country);
    QCOMPARE(server->requestCount("/page/7"), country.isEmpty() ? 0 : 1);
    QCOMPARE(server->requestCount("/item/7"), 1);
}

void TestScriptReplies::plainGet() {
    // The wait is long enough for /page on a busy computer; /silent answers
    // far later than it.
    shortWaits(2000);
    // 4 + 1 + 6 = 11 bytes. The script gets "body", the part before the zero byte.
    server->setReply("/page", text(QByteArray("body\0hidden", 11)));
    server->setReply("/silent", text("late"));
    server->setReplyDelay("/silent", 30000);
    QCOMPARE((*host)->makeGetRequest(server->url("/page")), QString("body"));
    QElapsedTimer timer;
    timer.start();
    // A GET that outlasts its wait is cancelled, and the error's text is handed over in place of a
    // body.
    QCOMPARE((*host)->makeGetRequest(server->url("/silent")), QString("Operation canceled"));
    // Well above the 2 s wait to allow for a busy computer, yet below the 30 s after which /silent
    // would answer. Passing shows that the wait ended the call and not the reply.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE((*host)->makeGetRequest(server->url("/missing")).isEmpty(), false); // the error text
}

// Hostile answers to a script's plain GET, a rating page and an item
// picture: each ends with its bound (the time limit shortened to 2 s), and
// nothing of the answer reaches the script.
void TestScriptReplies::boundedReplies_data() {
    QTest::addColumn<hxtest::HttpReply>("answer");
    QTest::addColumn<QString>("error");
    const hxtest::HttpReply huge = hxtest::hugeAnnouncedReply('x');
    const hxtest::HttpReply endless = hxtest::endlessReply('y');
    const hxtest::HttpReply trickle = hxtest::trickleReply('z');
    QTest::addColumn<int>("timeLimitMs");
    // The size rows get 20 s so that the 4 MB bound is what stops them; the slow row sends far too
    // little to reach 4 MB in its 2 s, so there the time bound does.
    QTest::addRow("3 GB announced") << huge << "The answer is larger than 4 MB." << 20000;
    QTest::addRow("an endless chunked body") << endless << "The answer is larger than 4 MB." << 20000;
    QTest::addRow("a byte a second") << trickle << "The answer took longer than 2 s." << 2000;
}

void TestScriptReplies::boundedReplies() {
    QFETCH(hxtest::HttpReply, answer);
    QFETCH(QString, error);
    QFETCH(int, timeLimitMs);
    shortWaits(30000); // the bounds end each wait, not the waits' own time-outs
    // setReplyBounds() returns the bounds it replaces. They belong to the process and not to this
    // host, so they are kept and put back at the end; later tests read them.
    const hxplatform::ReplyBounds pages =
        hxplatform::setReplyBounds(hxplatform::ReplyKind::Page, {4 * 1024 * 1024, timeLimitMs});
    const hxplatform::ReplyBounds pictures =
        hxplatform::setReplyBounds(hxplatform::ReplyKind::Picture, {4 * 1024 * 1024, timeLimitMs});
    server->setReply("/hostile", answer);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE((*host)->makeGetRequest(server->url("/hostile")), error);
    QVERIFY2(clock.elapsed() < timeLimitMs + 4000, "hang guard");
    (*host)->setScript(makeSet("parser.prh", {{"Init", {""}}, {"Other", {"PTools.setReg('z+', 'z+')"}}}));
    // The patterns would match the z bytes of the slow reply if any part of it were handed on. "1"
    // is the rating of a page without a match.
    QCOMPARE((*host)->getRating(server->url("/hostile")), QString("1"));
    (*host)->getImg(server->url("/hostile"));
    QVERIFY((*host)->getPres().images.isEmpty());
    // Three fetches have been made by now, GET, rating and picture, each with its own time limit.
    // The allowance for the slow row is 3 * 2 + 12 = 18 s.
    QVERIFY2(clock.elapsed() < 3 * timeLimitMs + 12000, "hang guard");
    hxplatform::setReplyBounds(hxplatform::ReplyKind::Page, pages);
    hxplatform::setReplyBounds(hxplatform::ReplyKind::Picture, pictures);
}

// A rating page of 4 GB in one chunk, written at once as fast as the socket
// takes it: the look-up ends with the page bound's error, holding about the
// bound, and the sender is cut off long before it is through.
namespace {
// Where keepOnlineDebug() collects; null means that nothing is collected. A message handler is a
// plain function, so both values have to be globals.
QStringList* g_onlineDebug = nullptr;
QtMessageHandler g_previousHandler = nullptr;
void keepOnlineDebug(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Keeps only the online category's messages. Every message still goes on to the handler that
    // was there before.
    if (g_onlineDebug && context.category && qstrcmp(context.category, "hx.online") == 0) {
        g_onlineDebug->append(message);
    }
    g_previousHandler(type, context, message);
}
} // namespace

void TestScriptReplies::ratingOfFourGigabytes() {
    hxtest::HostileServer sender(hxtest::HostileServer::Answer::UnpacedChunk);
    sender.setTotalBytes(4LL * 1024 * 1024 * 1024);
    QVERIFY(sender.start());
    OnlineSettings settings;
    // The sender is a server of its own, not the one init() opened to the script, so its host has
    // to be allowed as well.
    settings.scriptLocalHosts << sender.host();
    (*host)->setOnlineSettings(settings);
    (*host)->setScript(makeSet("parser.prh", {{"Init", {""}}, {"Other", {"PTools.setReg('z+', 'z+')"}}}));
    // Without the reset an earlier, higher peak of the process would cover the growth measured
    // here.
    QVERIFY2(hxtest::resetPeak(), "the peak could not be reset");
    QStringList debug;
    g_onlineDebug = &debug;
    g_previousHandler = qInstallMessageHandler(keepOnlineDebug);
    const qint64 before = hxtest::peakResidentBytes();
    QElapsedTimer clock;
    clock.start();
    const QString rating = (*host)->getRating(sender.url());
    const qint64 grown = hxtest::peakResidentBytes() - before;
    // The handler and the pointer are put back before the first check: a failed check returns from
    // the function at once, and the pointer would then still refer to the local list.
    qInstallMessageHandler(g_previousHandler);
    g_onlineDebug = nullptr;
    QCOMPARE(rating, QString("1"));
    const qint64 limit = hxplatform::replyBounds(hxplatform::ReplyKind::Page).maxBytes;
    // The memory may grow by the page bound and 8 MB for everything else, which is nowhere near
    // the 4 GB offered.
    QVERIFY2(grown < limit + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
    QVERIFY2(debug.contains("page not read: " + QStringLiteral("The answer is larger than %1.")
                                                     .arg(hxplatform::byteLimitText(limit))),
             qPrintable(debug.join('\n')));
    // Less than a quarter of the 4 GB left the sender, so the connection was cut and the rest not
    // merely read and thrown away.
    QVERIFY2(sender.sentBytes() < 1024LL * 1024 * 1024, qPrintable(QString::number(sender.sentBytes())));
    QVERIFY2(clock.elapsed() < 60000, "hang guard");
}

// A search reply that passes its bound reaches the look-up as no result,
// and the status line says why.
void TestScriptReplies::boundedSearchReply() {
    const hxplatform::ReplyBounds pages = hxplatform::setReplyBounds(hxplatform::ReplyKind::Page, {1024, 5000});
    useCatalogue();
    hxtest::HttpReply endless;
    // One chunk is four times the 1024-byte bound, so the first is already too much.
    endless.streamChunk = QByteArray(4096, '[');
    server->setReply("/title", endless);
    (*host)->setNameAndCode("title", "", "Colnect", "stamps", "English");
    QTRY_VERIFY(rec->events.contains("statusMes(The answer is larger than 1024 bytes.)"));
    // The look-up ends with the same empty result as one that found nothing; only the status text
    // differs.
    QVERIFY(rec->events.contains("searchResult()"));
    hxplatform::setReplyBounds(hxplatform::ReplyKind::Page, pages);
}

void TestScriptReplies::linkKey_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("allowPlain");
    QTest::addColumn<QString>("id");
    // The prefix that stored links carry is accepted, and the id ends at the last digit:
    // "12345-Bird" gives 12345.
    QTest::addRow("https") << "Colnect(stamps)(English):https://colnect.test/en/stamps/stamp/12345-Bird" << false
                           << "12345";
    QTest::addRow("http, one argument") << "http://colnect.test/de/stamps/stamp/77" << true << "77";
    // The same link as in the row above; only the flag decides whether http is accepted.
    QTest::addRow("http, plain refused") << "http://colnect.test/de/stamps/stamp/77" << false << "";
    QTest::addRow("other category") << "https://colnect.test/en/coins/coin/5" << true << "";
    // An x stands where the host has its dot. Were the host put into a pattern unescaped, the dot
    // would match any character and this link would pass.
    QTest::addRow("dot is literal") << "https://colnectxtest/en/stamps/stamp/5" << true << "";
    QTest::addRow("no digits") << "https://colnect.test/en/stamps/stamp/x" << true << "";
}

void TestScriptReplies::linkKey() {
    QFETCH(QString, link);
    QFETCH(bool, allowPlain);
    QFETCH(QString, id);
    OnlineSettings settings;
    settings.catalogueSiteHost = "colnect.test";
    (*host)->setOnlineSettings(settings);
    (*host)->setScript(makeSet("parser.prs", {{"Init", {"PTools.setParserListColnect({s: 'stamps'})"}},
                                              {"Colnect", {"", "", "", "", "", "", "", ""}}}));
    (*host)->setFieldsColnect("s");
    // The key is looked for under the category chosen above: "s" is mapped to "stamps" by the Init
    // script. That is why the coins link gives no id.
    QCOMPARE((*host)->keyColnectLinks(link, allowPlain), id);
    if (allowPlain) {
        // Calling without the second argument is the same as allowing http.
        QCOMPARE((*host)->keyColnectLinks(link), id);
    }
}

void TestScriptReplies::productServiceStoredLists() {
    // The script hands over the finished lists itself. The reply fetched from /aws is an empty
    // element, so the id "A1" can only come from these lists.
    const QString search = QStringLiteral("PTools.setRequestAmazonCommon('%1/aws');"
                                          "PTools.setAmazonCommonData(['i1'], ['n1'], ['A1'])")
                               .arg(server->url());
    (*host)->setScript(makeSet("parser.prh", {{"Init", {""}}, {"Amazon", {"", "", "", "", search, ""}}}));
    server->setReply("/aws", text("<xml/>"));
    (*host)->setNameAndCode("title", "", "Amazon", "All", "US");
    QTRY_COMPARE(rec->events, QStringList{"searchResult(A1)"});
}

namespace {

// Run for the elements of a search reply: collects the ids, and the names where there are any.
// PTools.nameXml(0) is the name of the current element, PTools.currentData its text.
const char* kXmlStep0 = "var n = PTools.nameXml(0);"
                        "if (n == 'ASIN') PTools.addData('id', PTools.currentData);"
                        "if (n == 'Title') PTools.addData('name', PTools.currentData);";
// Run for the elements of a detail reply: stores the listed elements under their own names and
// leaves out the rest.
const char* kXmlStep1 = "var n = PTools.nameXml(0);"
                        "if (n == 'Title' || n == 'Links' || n == 'HasReviews' || n == 'IFrameURL' || n == 'imgUrl')"
                        " PTools.addData(n, PTools.currentData);";

} // namespace

void TestScriptReplies::productServiceXml() {
    const QString search = QStringLiteral("PTools.setRequest('%1/aws')").arg(server->url());
    (*host)->setScript(makeSet("parser.prb", {{"Init", {""}},
                                              {"ParserXml", {kXmlStep0, kXmlStep1}},
                                              {"Amazon", {"", search, "", ""}}}));
    server->setReply("/aws", {200, "text/xml",
                              "<Items><Item><ASIN>1</ASIN><Title>a</Title></Item><Item><ASIN>2</ASIN></Item>"
                              "<Item><ASIN>3</ASIN></Item><ASIN>4</ASIN></Items>"});
    (*host)->setNameAndCode("title", "", "Amazon", "All", "US");
    // Items without a Title still count, and the ASIN 4 is left out because it stands outside any
    // Item.
    QTRY_COMPARE(rec->events, QStringList({"searchResult(1,2,3)", "statusMes()"}));
}

void TestScriptReplies::productServiceDetail() {
    // No search precedes the detail here, so the test sets the operation and the language itself;
    // they return as "Amazon(US)" in front of the stored link.
    const QString detail = QStringLiteral("PTools.setRequestAmazonDetail('%1/awsdetail')").arg(server->url());
    (*host)->setScript(makeSet("parser.prb",
                               {{"Init", {""}},
                                {"ParserXml", {kXmlStep0, kXmlStep1}},
                                {"Amazon", {"", "", detail, "", "PTools.detailData = {Extra: 'x'}"}},
                                {"Other", {"PTools.setReg('Rated [0-9.]+', '[0-9.]+')"}}}));
    // arg() replaces the lowest-numbered marker, so both %1 are filled and the %3F in the link
    // stays. HasReviews and IFrameURL lead to a further fetch of /stars, imgUrl to one of /img.
    server->setReply("/awsdetail",
                     {200, "text/xml",
                      QStringLiteral("<Item><Title>Dune</Title><Links>https://shop.test/dp/1%3Fa%3Fb</Links>"
                                     "<HasReviews>true</HasReviews><IFrameURL>%1/stars</IFrameURL>"
                                     "<imgUrl>%1/img</imgUrl></Item>")
                          .arg(server->url())
                          .toUtf8()});
    server->setReply("/stars", text("Rated 3.7"));
    server->setReply("/img", {200, "image/png", hxtest::pngBytes()});
    (*host)->setTypeOperation("Amazon");
    (*host)->setLang("US");
    (*host)->addWebId("B01");
    QTRY_COMPARE(rec->events, QStringList({"blockInterface(true)", "blockInterface(false)", "fieldsClose()"}));
    const auto pres = (*host)->getPres();
    QCOMPARE(pres.images.size(), 1);
    QCOMPARE(pres.values.value("Title"), QString("Dune"));
    // Set by the Amazon set's last step. Assigning detailData there adds to the values, since
    // Title from the reply is still present.
    QCOMPARE(pres.values.value("Extra"), QString("x"));
    // 3.7 from the /stars page, rounded as in the rating test.
    QCOMPARE(pres.values.value("Rating"), QString("4"));
    // The link ends before the first encoded question mark, %3F, so everything from there on is
    // dropped.
    QCOMPARE(pres.values.value("Links"), QString("Amazon(US):https://shop.test/dp/1"));
    // The picture's address is used up by fetching the picture and is not kept as a value.
    QVERIFY(!pres.values.contains("imgUrl"));
    QCOMPARE((*host)->getIdType(), QString("ASIN"));
}

void TestScriptReplies::sitePages() {
    server->setReply("/page", {200, "text/html", "<html><body>list</body></html>"});
    server->setReply("/detail", {200, "text/html", "<html><body>item</body></html>"});
    server->setReply("/img", {200, "image/png", hxtest::pngBytes()});
    const QString base = server->url();
    (*host)->setScript(makeSet(
        "parser.prh",
        {{"Init", {""}},
         {"Site",
          {"",
           "",
           QStringLiteral("PTools.setRequest('%1/page?q=' + PTools.searchName)").arg(base),
           "PTools.setRequest([{image: 'i', name: 'n', id: 5}, {name: 'm', id: true}])",
           QStringLiteral("PTools.requestDetail = '%1/detail'").arg(base),
           QStringLiteral("PTools.setRequest({Title: 'T', Year: 1999, imgUrl: '%1/img', List: [1]})").arg(base),
           "var d = PTools.detailData; d.Extra = 'x'; PTools.detailData = d"}}}));
    (*host)->setNameAndCode("", "123", "Site", "", "");
    // Ids may be of any simple script type: the number 5 and the boolean true arrive as the texts
    // "5" and "true".
    QTRY_COMPARE_WITH_TIMEOUT(rec->events, QStringList({"searchResult(5,true)", "statusMes()"}), 20000);
    // The name was empty, so the code 123 took its place as PTools.searchName.
    QCOMPARE(server->requests().first().path, QByteArray("/page?q=123"));
    rec->events.clear();
    (*host)->addWebId("5");
    QTRY_COMPARE_WITH_TIMEOUT(rec->events, QStringList({"blockInterface(false)", "fieldsClose()"}), 20000);
    const auto pres = (*host)->getPres();
    QCOMPARE(pres.values.value("Title"), QString("T"));
    QCOMPARE(pres.values.value("Year"), QString("1999"));
    QCOMPARE(pres.values.value("Extra"), QString("x"));
    // Numbers become text, but an array such as [1] leaves no text behind.
    QCOMPARE(pres.values.value("List"), QString(""));
    QCOMPARE(pres.images.size(), 1);
}

// A signed search, a refused fetch with a token in its query, a field
// choice and a failing script: the log names steps and hosts, never a query,
// a key, a signature, a token or what a script made.
void TestScriptReplies::signedLookupLogsNoSecrets() {
    const QString base = server->url();
    // Puts recognisable words in each place a script can hold something private: the query, the
    // signing key, the field choice and the address of a fetch that is answered with 403.
    const QString search =
        QStringLiteral("var query = 'AWSAccessKeyId=AKIDSECRETKEY1&Keywords=' + PTools.searchName;"
                       "var sig = PTools.cryptoHMacSHA256('GET/aws' + query, 'hmac-key-secret');"
                       "PTools.setRequestAmazonCommon('%1/aws?' + query + '&Signature=' + sig);"
                       "PTools.setParserSel(['field-token-x1']);"
                       "PTools.makeGetRequest('%1/denied?access_token=tok-in-query-2');"
                       "PTools.setAmazonCommonData(['i1'], ['n1'], ['A1'])")
            .arg(base);
    const QString detail =
        QStringLiteral("PTools.setRequestAmazonDetail('%1/awsdetail?ItemId=' + PTools.itemId +"
                       " '&Signature=' + PTools.cryptoHMacSHA256(PTools.itemId, 'hmac-key-secret'))")
            .arg(base);
    (*host)->setScript(makeSet("parser.prh", {{"Init", {""}},
                                              {"Amazon", {"", "", detail, "", search, ""}},
                                              {"Leak", {"var made = 'err-secret-77'; made.noSuchCall()"}}}));
    server->setReply("/aws", text("<xml/>"));
    server->setReply("/denied", {403, "text/plain", "no"});
    server->setReply("/awsdetail", text("<xml/>"));
    // Computed from the same input the script signs, 'GET/aws' plus the query with the search name
    // "title", so that the exact signature can be looked for in the log.
    const QString signature = (*host)->cryptoHMacSHA256("GET/awsAWSAccessKeyId=AKIDSECRETKEY1&Keywords=title",
                                                        "hmac-key-secret");
    const QString detailSignature = (*host)->cryptoHMacSHA256("B01", "hmac-key-secret");
    QStringList lines;
    {
        OnlineLogCapture log;
        hxtest::WarningCounter errors(QStringLiteral("Script error:"));
        (*host)->setTypeOperation("Leak");
        // Choosing the operation runs its script at once. The error is thrown while a variable
        // holds err-secret-77, and it must be reported without that text.
        QCOMPARE(errors.count(), 1);
        (*host)->setNameAndCode("title", "", "Amazon", "All", "US");
        QTRY_COMPARE(rec->events, QStringList{"searchResult(A1)"});
        (*host)->addWebId("B01");
        // The three are /aws, /denied and /awsdetail. The short wait after them leaves time for
        // what is logged when the last reply comes in.
        QTRY_VERIFY(server->requests().size() >= 3);
        QTest::qWait(50);
        lines = log.lines;
    }
    // Shows that something was captured. On an empty log the checks below would pass without
    // meaning anything.
    QVERIFY(lines.join('\n').contains(QUrl(base).host()));
    for (const QString& secret : {QStringLiteral("AKIDSECRETKEY1"), QStringLiteral("hmac-key-secret"), signature,
                                  detailSignature, QStringLiteral("Signature="), QStringLiteral("Keywords="),
                                  QStringLiteral("field-token-x1"), QStringLiteral("tok-in-query-2"),
                                  QStringLiteral("access_token"), QStringLiteral("err-secret-77")}) {
        for (const QString& line : qAsConst(lines)) {
            QVERIFY2(!line.contains(secret), qPrintable(secret + " in: " + line));
        }
    }
}

// A search and a detail whose script-built paths carry a token: the log
// names the host they went to, never the path.
void TestScriptReplies::scriptBuiltAddressLogsHostOnly() {
    useCatalogue();
    // The search name becomes the path and the id in the reply becomes part of the detail's path.
    // Both begin with "tok-", so one check covers the two addresses.
    server->setReply("/tok-in-path-3", text("tok-item-4"));
    server->setReply("/detail/tok-item-4", text(R"(["a"])"));
    QStringList lines;
    {
        OnlineLogCapture log;
        (*host)->setNameAndCode("tok-in-path-3", "", "Colnect", "stamps", "English");
        QTRY_COMPARE(server->requestCount("/tok-in-path-3"), 1);
        // The search has to be finished before the detail is asked for, so that both of its
        // signals are in.
        QTRY_COMPARE(rec->events.size(), 2);
        (*host)->addWebId("tok-item-4");
        QTRY_COMPARE(server->requestCount("/detail/tok-item-4"), 1);
        QTRY_VERIFY(rec->events.contains("blockInterface(false)"));
        lines = log.lines;
    }
    // As above, the host must appear, or the check for the paths would hold for an empty log as
    // well.
    QVERIFY(lines.join('\n').contains(QUrl(server->url()).host()));
    for (const QString& line : qAsConst(lines)) {
        QVERIFY2(!line.contains("tok-"), qPrintable(line));
    }
}

void TestScriptReplies::descriptionFetchesNothing_data() {
    QTest::addColumn<bool>("pipe");
    QTest::addRow("file") << false;
    QTest::addRow("pipe") << true;
}

// The product service's description is HTML from the reply: it becomes
// plain text without the files or pipes it names being read.
void TestScriptReplies::descriptionFetchesNothing() {
    QFETCH(bool, pipe);
    hxtest::ResourceTraps traps;
    QVERIFY(traps.isValid());
    // The path of a file or of a pipe, depending on the row. A reader that opens the pipe could
    // also block on it, which a plain file does not show.
    const QString target = traps.target(pipe);
    const QString detail = QStringLiteral("PTools.setRequestAmazonDetail('%1/awsdetail')").arg(server->url());
    (*host)->setScript(makeSet(
        "parser.prb",
        {{"Init", {""}},
         {"ParserXml",
          {kXmlStep0, "var n = PTools.nameXml(0); if (n == 'Title' || n == 'Description')"
                      " PTools.addData(n, PTools.currentData);"}},
         {"Amazon", {"", "", detail, "", ""}}}));
    // The HTML is escaped so that the XML reader sees it as the text of Description and not as
    // elements. It names the target twice, as a style sheet and as a background picture, the two
    // ways a rich-text reader might load it.
    server->setReply("/awsdetail", {200, "text/xml",
                                    QStringLiteral("<Item><Title>Dune</Title><Description>&lt;html&gt;&lt;head&gt;&lt;link "
                                                   "rel=\"stylesheet\" href=\"%1\"&gt;&lt;/head&gt;&lt;body&gt;&lt;p "
                                                   "style=\"background-image: url(%1)\"&gt;Sand&lt;/p&gt;&lt;/body&gt;"
                                                   "&lt;/html&gt;</Description></Item>")
                                        .arg(target)
                                        .toUtf8()});
    (*host)->setTypeOperation("Amazon");
    (*host)->setLang("US");
    (*host)->addWebId("B01");
    // The last signal of a product detail, so the description has been converted by the time the
    // traps are checked.
    QTRY_VERIFY_WITH_TIMEOUT(rec->events.contains("fieldsClose()"), 10000);
    QVERIFY(!traps.pipeReleased());
    QCOMPARE(traps.opens(), 0);
    // Only the paragraph's text remains; tags, style and both addresses are gone.
    QCOMPARE((*host)->getPres().values.value("Description"), QString("Sand"));
}

// A Q_OBJECT class declared in a .cpp needs its moc output included in that same file, after the
// class, hence the include below.
HX_TEST(TestScriptReplies)
#include "tst_scriptreplies.moc"
