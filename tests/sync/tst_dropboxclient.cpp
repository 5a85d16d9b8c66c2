// The cloud API client against the local fake of the service: request
// shapes, the reply dispatch with its error table, waits and redirects.
#include "tests/common/HxTest.h"
#include "tests/sync/DropboxFake.h"

#include "platform/BoundedReply.h"
#include "sync/QDropbox.h"
#include "sync/QDropboxFile.h"
#include "tests/common/HxHttpServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTimer>

namespace {

// Drives the client against a scripted local HTTP service and checks both the requests it sends
// and what it makes of the answers. Before each test row the fake, the client and a 10 s guard
// timer are set up afresh; a test then usually installs reply rules, makes a call, and reads the
// recorded requests, the error and the signals. Waiting calls keep handling events, so timers fire
// during a wait. The guard uses this to abort a wait that would not end, which turns a hang into a
// failed check.
QJsonObject replyRule(const QString& path, int status, const QString& body)
{
    return QJsonObject{{"path", path}, {"status", status}, {"body", body}};
}

} // namespace

// The client with every reply text it reads as JSON counted.
class CountingDropbox : public QDropbox {
public:
    using QDropbox::QDropbox;
    // Texts handed to parseReply, in order of arrival. A reply parsed twice appears twice.
    QStringList readReplies;

protected:
    // Notes the text and then lets the base class parse it; without that call json would stay
    // unfilled and the client would have nothing to read.
    void parseReply(QDropboxJson& json, const QString& text) override {
        readReplies << text;
        QDropbox::parseReply(json, text);
    }
};

class TestDropboxClient : public QObject {
    Q_OBJECT
    DropboxFake fake;
    // Held by its derived type so that tests can reach readReplies.
    std::unique_ptr<CountingDropbox> client;

    // Ends a wait that would otherwise last; true when it had to.
    bool guardFired = false;
    // Its slot uses client, so the timer must go before the client does.
    std::unique_ptr<QTimer> guard;

private slots:
    void initTestCase() {
        QVERIFY(fake.start());
    }
    void init() {
        QVERIFY(fake.reset());
        // Files put by an earlier row would otherwise show up in listings, and pathsNameTheirFile
        // counts the entries.
        QVERIFY(fake.clearStore());
        // The allocation is 2 GiB, one more than a signed 32-bit number can hold. It is written as
        // a double because an int literal of that size would not fit.
        QVERIFY(fake.config({{"tokens", QJsonArray{"test-token"}}, {"allocated", 2147483648.0}}));
        client = std::make_unique<CountingDropbox>(QStringLiteral("KEY"), QStringLiteral("SECRET"),
                                                   QDropbox::SignPlainText, fake.baseUrl());
        // Content and authorisation calls have addresses of their own besides the base address
        // given to the constructor. All of them must lead to the fake, or a test would leave the
        // machine.
        client->setContentUrl(fake.baseUrl());
        client->setAuthUrl(fake.baseUrl());
        client->setToken(QStringLiteral("test-token"));
        guardFired = false;
        guard = std::make_unique<QTimer>();
        guard->setSingleShot(true);
        // Sets the flag before aborting, so a test can tell a wait that ended by itself from one
        // cut short here.
        connect(guard.get(), &QTimer::timeout, this, [this] {
            guardFired = true;
            client->abortConnection();
        });
        // One span of 10 s covers the whole row, not each call, so a row with several waits has to
        // finish all of them within it.
        guard->start(10000);
    }
    void cleanup() {
        // The timer goes first, so its slot cannot run on a client that is already destroyed.
        guard.reset();
        client.reset();
    }

    void requestPaths_data() {
        // Number that picks the method in the switch of requestPaths, since the calls differ in
        // their parameters. It has to match the case labels there.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("contentType");
        QTest::addRow("list folder") << 0 << "/2/files/list_folder" << "application/json";
        QTest::addRow("metadata") << 1 << "/2/files/get_metadata" << "application/json";
        QTest::addRow("shared link") << 2 << "/2/sharing/create_shared_link_with_settings" << "application/json";
        QTest::addRow("link settings") << 3 << "/2/sharing/modify_shared_link_settings" << "application/json";
        QTest::addRow("revisions") << 4 << "/2/files/list_revisions" << "application/json";
        // The two account calls name no file and are expected to go out without a content type.
        QTest::addRow("account") << 5 << "/2/users/get_current_account" << "";
        QTest::addRow("space usage") << 6 << "/2/users/get_space_usage" << "";
    }
    void requestPaths() {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(QString, contentType);
        // Gives the calls that name a file something to find.
        QVERIFY(fake.put("/Hoardex/a.hxsync", "abc"));
        const QString file = QStringLiteral("/Hoardex/a.hxsync");
        switch (call) {
        // The last argument makes the call wait, so the request is already recorded when the
        // checks below run.
        case 0: client->requestListFolder(file, true); break;
        case 1: client->requestMetadata(file, true); break;
        case 2: client->requestSharedLink(file, true); break;
        case 3: client->requestGetSharedLink(file, true); break;
        case 4: client->requestRevisions(file, 3, true); break;
        case 5: client->requestAccountInfo(true); break;
        default: client->requestSpaceUsage(true); break;
        }
        QVERIFY(!guardFired);
        const auto sent = fake.requests(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(sent.first().value("authorization").toString(), QStringLiteral("Bearer test-token"));
        QCOMPARE(sent.first().value("content_type").toString(), contentType);
        // The call asks for 3 revisions, yet the body is expected to carry a limit of 10.
        if (call == 4) {
            QCOMPARE(QJsonDocument::fromJson(sent.first().value("body").toString().toUtf8())["limit"].toInt(), 10);
        }
    }

    void listFolderBody_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sent");
        // The client adds the leading slash itself, so callers may pass a folder with or without
        // one.
        QTest::addRow("without the leading slash") << "Hoardex" << "/Hoardex";
        // An empty path becomes "/", which follows from the same rule.
        QTest::addRow("empty") << "" << "/";
        // The quote must arrive as \" or it would end the JSON string early.
        QTest::addRow("a quote") << "Ho\"ard" << "/Ho\\\"ard";
    }
    void listFolderBody() {
        QFETCH(QString, path);
        QFETCH(QString, sent);
        client->requestListFolderAndWait(path);
        const auto requests = fake.requests("/2/files/list_folder");
        QCOMPARE(requests.size(), 1);
        // The body is compared character for character, including the run of 47 blanks, so even a
        // change of spacing in the client's template fails here.
        const QString expected = QStringLiteral(" { \"path\" : \"") + sent +
                                 QStringLiteral("\", \"include_media_info\" : false, \"recursive\": false,") +
                                 QString(47, ' ') +
                                 QStringLiteral("\"include_deleted\" : false, \"include_has_explicit_shared_members\" : false }");
        QCOMPARE(requests.first().value("body").toString(), expected);
    }

    // A name holding a quote, "#", "&" or a blank names that file and no other.
    void pathsNameTheirFile() {
        const QString name = QStringLiteral("/Hoardex/a \"b\" #1 & c\u00e9.hxsync");
        QVERIFY(fake.put(name, "12345"));
        // A decoy: this is exactly what the name above becomes when cut at its first quote. It
        // holds one byte and the real file five, so a cut path shows in the size as well as in the
        // name.
        QVERIFY(fake.put("/Hoardex/a ", "x"));
        const QDropboxFileInfo info = client->requestMetadataAndWait(name);
        QVERIFY(info.isValid());
        QCOMPARE(info.getPathDisplay(), name);
        QCOMPARE(info.getSize(), quint64(5));
        const QDropboxFileInfo listing = client->requestListFolderAndWait(QStringLiteral("/Hoardex"));
        // The real file and the decoy.
        QCOMPARE(listing.contents().size(), 2);
    }

    // One account call makes two requests, one for the account and one for the space usage, and
    // merges both answers into a single record.
    void accountMerge() {
        fake.rule(replyRule("/2/users/get_current_account", 200, "{\"a\": 1}"));
        fake.rule(replyRule("/2/users/get_space_usage", 200, "{\"allocation\": {\"allocated\": 9}, \"used\": 5}"));
        const QDropboxAccount account = client->requestAccountInfoAndWait();
        QCOMPARE(account.getAllocatedSpace(), quint64(9));
        QCOMPARE(account.getUsedSpace(), quint64(5));
        // The real shape, with an allocation of 2 TiB.
        QVERIFY(fake.config({{"allocated", 2199023255552.0}, {"used", 3}}));
        // These expectations hold only when the two rules above were used up by the first call, so
        // that the fake now answers from its own configuration.
        const QDropboxAccount real = client->requestAccountInfoAndWait();
        // The value is 2 to the power of 41, far past 32 bits, so a conversion through int
        // anywhere on the way would show.
        QCOMPARE(real.getAllocatedSpace(), quint64(2199023255552ull));
        QCOMPARE(real.getUsedSpace(), quint64(3));
        QCOMPARE(real.getEmail(), QStringLiteral("franz@example.com"));
        // An allocation keeps its number's text, whatever its size or sign.
        for (const QString number : {"-123123123123123123123123123123", "123123123123123123123123123123"}) {
            // Thirty digits fit neither a 64-bit integer nor, exactly, a double. The text survives
            // only if the number is copied as written and never converted.
            fake.rule(replyRule("/2/users/get_space_usage", 200,
                                "{\"allocation\": {\"allocated\": " + number + "}, \"used\": 5}"));
            // Looks at the merged record's own JSON, where the allocation appears under the key
            // "allocated2".
            const QString written = client->requestAccountInfoAndWait().strContent();
            QVERIFY2(written.contains("\"allocated2\": " + number), qPrintable(written));
        }
        // A failed space request gives no figures rather than wrong ones.
        fake.rule(replyRule("/2/users/get_space_usage", 503, "{}"));
        // The account request itself succeeds here; only the second one fails, and the space reads
        // as 0.
        QCOMPARE(client->requestAccountInfoAndWait().getAllocatedSpace(), quint64(0));
    }

    // The service's answers read the same whatever their layout: compact,
    // indented as JSON libraries write them, or with blanks around them.
    void answersInAnyLayout_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");
        const QJsonObject file{{".tag", "file"},
                               {"name", "a b.hxsync"},
                               {"path_display", "/Hoardex/a b.hxsync"},
                               {"rev", "r1"},
                               {"size", 2199023255552.0},
                               {"client_modified", "2015-05-12T15:50:38Z"}};
        // One file and one folder. The folder has no revision and no size, to show what the client
        // gives for missing fields.
        const QJsonObject listing{
            {"entries", QJsonArray{file, QJsonObject{{".tag", "folder"}, {"name", "f"}, {"path_display", "/Hoardex/f"}}}},
            {"cursor", "c1"},
            {"has_more", false}};
        const QJsonObject upload{{"upload_id", "U1"}, {"name", "a.hxsync"}, {"size", 3}};
        const QJsonObject token{{"access_token", "T9"}, {"token_type", "bearer"}, {"uid", "77"}};
        const QStringList fileRead{"file a b.hxsync /Hoardex/a b.hxsync r1 2199023255552 2015-05-12T15:50:38Z"};
        // The position of an entry in this table is the call number that answersInAnyLayout
        // switches on, so a new entry goes at the end together with a new case.
        const struct {
            const char* name;
            QJsonObject answer;
            QStringList expected;
        } calls[] = {
            {"listing", listing, QStringList{"file a b.hxsync /Hoardex/a b.hxsync r1 2199023255552",
                                             "folder f /Hoardex/f  0"}},
            {"metadata", file, fileRead},
            {"upload", upload, QStringList{"U1"}},
            {"token", token, QStringList{"T9 77"}},
        };
        int call = 0;
        for (const auto& c : calls) {
            const QJsonDocument document(c.answer);
            const QString compact = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
            QTest::addRow("%s, compact", c.name) << call << compact << c.expected;
            QTest::addRow("%s, indented", c.name)
                << call << QString::fromUtf8(document.toJson(QJsonDocument::Indented)) << c.expected;
            // Blanks, tabs and line ends before and after the value are legal JSON and must not
            // make the reply look like something else.
            QTest::addRow("%s, blanks around", c.name) << call << " \r\n\t" + compact + "\n  " << c.expected;
            // Raised once per answer, after its three layouts, so the rows run 0, 0, 0, 1, 1, 1
            // and so on.
            ++call;
        }
    }
    void answersInAnyLayout() {
        QFETCH(int, call);
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        // Flattens a record into one line for comparison. A missing revision leaves two blanks in
        // a row and a missing size reads as 0, which is why the folder is expected as "folder f
        // /Hoardex/f  0".
        const auto describe = [](const QDropboxFileInfo& info) {
            return QStringList{info.getTag(), info.getName(), info.getPathDisplay(), info.getRevision(),
                               QString::number(info.getSize())}
                .join(' ');
        };
        QStringList read;
        switch (call) {
        case 0: {
            QVERIFY(fake.rule(replyRule("/2/files/list_folder", 200, body)));
            for (const QDropboxFileInfo& entry : client->requestListFolderAndWait("/Hoardex").contents()) {
                read << describe(entry);
            }
            break;
        }
        case 1: {
            QVERIFY(fake.rule(replyRule("/2/files/get_metadata", 200, body)));
            const QDropboxFileInfo info = client->requestMetadataAndWait("/Hoardex/a b.hxsync");
            // Only this case adds the modification time, so the expected text for the same file is
            // longer here than in the listing.
            read << describe(info) + ' ' + info.getClientModified().toString(Qt::ISODate);
            break;
        }
        case 2: {
            QVERIFY(fake.rule(replyRule("/2/files/upload", 200, body)));
            // The upload reply is reached through the file class: the data is written first, and
            // after flush the id from the answer can be read.
            QDropboxFile file(client.get());
            file.setFilename("/Hoardex/a.hxsync");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("abc");
            QVERIFY(file.flush());
            read << file.getUploadID();
            break;
        }
        default:
            // init configures no codes in this class, so the exchange gets its token from this
            // rule.
            QVERIFY(fake.rule(replyRule("/oauth2/token", 200, body)));
            QVERIFY(client->requestAccessTokenAndWait("good-code", true));
            read << client->token() + ' ' + client->getTokenUid();
            break;
        }
        QVERIFY(!guardFired);
        QCOMPARE(read, expected);
    }

    // Each reply is parsed once, in the dispatch, whatever steps read it
    // afterwards (the records made from it are not replies).
    void eachReplyParsedOnce_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Spread over several lines on purpose: readReplies is compared with this exact text, so a
        // reply that was reformatted before parsing would not match.
        const QString file = QStringLiteral("{\n  \".tag\": \"file\",\n  \"name\": \"a.hxsync\",\n"
                                            "  \"path_display\": \"/Hoardex/a.hxsync\",\n  \"size\": 3\n}");
        QTest::addRow("listing, waiting") << 0 << "/2/files/list_folder"
                                          << "{\n  \"entries\": [\n" + file + "\n  ],\n  \"has_more\": false\n}";
        // Same body as the waiting row; the two differ in who consumes the reply, the waiting
        // caller or the signal path.
        QTest::addRow("listing") << 1 << "/2/files/list_folder"
                                 << "{\n  \"entries\": [\n" + file + "\n  ],\n  \"has_more\": false\n}";
        QTest::addRow("metadata, waiting") << 2 << "/2/files/get_metadata" << file;
        QTest::addRow("metadata") << 3 << "/2/files/get_metadata" << file;
        QTest::addRow("account") << 4 << "/2/users/get_current_account"
                                 << "{\n  \"email\": \"franz@example.com\",\n  \"name\": {\"display_name\": \"F\"}\n}";
        QTest::addRow("space usage") << 5 << "/2/users/get_space_usage"
                                     << "{\n  \"used\": 5,\n  \"allocation\": {\"allocated\": 9}\n}";
        QTest::addRow("revisions") << 6 << "/2/files/list_revisions"
                                   << "{\n  \"is_deleted\": false,\n  \"entries\": [\n" + file + "\n  ]\n}";
    }
    void eachReplyParsedOnce() {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QVERIFY(fake.rule(replyRule(path, 200, body)));
        const QString name = QStringLiteral("/Hoardex/a.hxsync");
        switch (call) {
        case 0: QVERIFY(client->requestListFolderAndWait(name).isValid()); break;
        // A call with false returns before its reply is there, so its result is only visible in
        // readReplies later on.
        case 1: client->requestListFolder(name, false); break;
        case 2: QVERIFY(client->requestMetadataAndWait(name).isValid()); break;
        case 3: client->requestMetadata(name, false); break;
        case 4: client->requestAccountInfo(true); break;
        case 5: client->requestSpaceUsage(true); break;
        default: client->requestRevisionsAndWait(name, 3); break;
        }
        // Polls, since a non-waiting request may not have reached the fake yet. One request also
        // rules out that the client asked twice.
        QTRY_COMPARE(fake.requests(path).size(), 1);
        // A non-waiting call's reply is read on a later turn; once it is,
        // a further turn reads it no more.
        QTRY_COMPARE_WITH_TIMEOUT(client->readReplies, QStringList{body}, 10000);
        // Gives a late second parse the chance to happen before the list is compared again.
        QCoreApplication::processEvents();
        QVERIFY(!guardFired);
        QCOMPARE(client->readReplies, QStringList{body});
    }

    // One row per answer to a blocking listing: the error left, the signals
    // and whether the wait ended by itself.
    void errorTable_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // Value that error() holds after the call, as the number of the QDropbox::Error constant.
        // It can differ from the signalled one in the next column.
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("errorSignal"); // -1: no errorOccured
        QTest::addColumn<bool>("relogin"); // requestTokenFinished came
        QTest::addColumn<bool>("notFound");
        QTest::addColumn<bool>("tokenExpiredSignal");
        QTest::addColumn<bool>("record"); // a listing record came back
        const QString json = QStringLiteral("{\"error_summary\": \"x/\", \"error\": {\".tag\": \"x\"}}");
        // Error 7 is signalled and a token request completes, yet error() reads 0 once the call
        // returns. The two columns therefore have to be checked separately.
        QTest::addRow("400") << 400 << json << 0 << 7 << true << false << false << false;
        // Leads to a new token request as well, but without any errorOccured.
        QTest::addRow("401 with a JSON body") << 401 << json << 0 << -1 << true << false << false << false;
        QTest::addRow("403") << 403 << json << 8 << 8 << false << false << false << false;
        // Reported through fileNotFound alone; neither the error value nor errorOccured tells of
        // it.
        QTest::addRow("404") << 404 << json << 0 << -1 << false << true << false << false;
        QTest::addRow("405") << 405 << json << 9 << 9 << false << false << false << false;
        QTest::addRow("503") << 503 << json << 10 << 10 << false << false << false << false;
        QTest::addRow("507") << 507 << json << 11 << 11 << false << false << false << false;
        QTest::addRow("409 with JSON is an answer") << 409 << json << 0 << -1 << false << false << false << true;
        // The body decides here: the 409 row shows that JSON with an error status can count as an
        // answer, while plain text with 500 gives the general error 1.
        QTest::addRow("500 without JSON") << 500 << "oops" << 1 << 1 << false << false << false << false;
        // Arrives with status 200, so it is recognised by its text. The error is stored, but
        // tokenExpired is emitted in place of errorOccured.
        QTest::addRow("token not found") << 200 << "Access token not found." << 12 << -1 << false << false << true
                                         << false;
        QTest::addRow("not JSON") << 200 << "<html>" << 5 << 5 << false << false << false << false;
    }
    void errorTable() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, error);
        QFETCH(int, errorSignal);
        QFETCH(bool, relogin);
        QFETCH(bool, notFound);
        QFETCH(bool, tokenExpiredSignal);
        QFETCH(bool, record);
        QVERIFY(fake.rule(replyRule("/2/files/list_folder", status, body)));
        // All four spies exist before the call, because the signals come while it is still
        // waiting.
        QSignalSpy errors(client.get(), &QDropbox::errorOccured);
        QSignalSpy tokens(client.get(), &QDropbox::requestTokenFinished);
        QSignalSpy missing(client.get(), &QDropbox::fileNotFound);
        QSignalSpy expired(client.get(), &QDropbox::tokenExpired);
        const QDropboxFileInfo listing = client->requestListFolderAndWait(QStringLiteral("Hoardex"));
        // Checked first: an abort by the guard also gives an invalid listing, and the later checks
        // could then pass or fail for the wrong reason.
        QVERIFY2(!guardFired, "the wait did not end");
        QCOMPARE(int(client->error()), error);
        // At most one signal per failed call, so a listener that shows a message does so once.
        QCOMPARE(errors.size(), errorSignal < 0 ? 0 : 1);
        if (errorSignal >= 0) {
            QCOMPARE(errors.first().first().value<QDropbox::Error>(), QDropbox::Error(errorSignal));
        }
        // Only whether a token request finished matters here, not how many did.
        QCOMPARE(tokens.size() > 0, relogin);
        QCOMPARE(missing.size(), notFound ? 1 : 0);
        QCOMPARE(expired.size(), tokenExpiredSignal ? 1 : 0);
        QCOMPARE(listing.isValid(), record);
        // The success flag and the returned record must agree, as callers may look at either.
        QCOMPARE(client->getRequestListFolderSuccess(), record);
    }

    // A call whose own request failed returns nothing, not an earlier reply.
    void failedCallReturnsNoEarlierReply() {
        QVERIFY(fake.put("/Hoardex/a.hxsync", "abc"));
        // Puts a good listing into the client first; without it the last check could not tell an
        // empty result from a stale one.
        QVERIFY(client->requestListFolderAndWait(QStringLiteral("Hoardex")).isDir());
        QVERIFY(fake.rule(replyRule("/2/files/list_folder", 503, "{}")));
        QVERIFY(!client->requestListFolderAndWait(QStringLiteral("Hoardex")).isValid());
    }

    void unknownMethod() {
        QSignalSpy errors(client.get(), &QDropbox::errorOccured);
        // The lower-case "get" is not accepted as a method. The call returns -1 in place of a
        // request number.
        QCOMPARE(client->sendRequest(QUrl(fake.baseUrl() + "/x"), QStringLiteral("get"), QByteArray(), QString(),
                                     QString(), QString(), QString()),
                 -1);
        QCOMPARE(client->error(), QDropbox::ErrQueryMethod);
        QCOMPARE(errors.size(), 1);
        // Nothing was sent: the method is checked before the network is used.
        QCOMPARE(fake.log().size(), 0);
    }

    void redirects_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("answered");
        QTest::addRow("one redirect is followed") << 1 << true;
        QTest::addRow("a second one is not") << 2 << false;
    }
    void redirects() {
        QFETCH(int, hops);
        QFETCH(bool, answered);
        // The Location header holds only a path, so the client has to resolve it against the
        // address it had asked.
        fake.rule(QJsonObject{{"path", "/2/files/get_metadata"}, {"status", 302}, {"body", ""},
                              {"headers", QJsonObject{{"Location", "/hop1"}}}});
        if (hops == 2) {
            fake.rule(QJsonObject{{"path", "/hop1"}, {"status", 302}, {"body", ""},
                                  {"headers", QJsonObject{{"Location", "/hop2"}}}});
        }
        // The proper answer waits at the end of the chain. With two hops it lies at /hop2, where
        // the client is expected not to arrive.
        fake.rule(replyRule(hops == 2 ? "/hop2" : "/hop1", 200, "{\"name\": \"moved\"}"));
        QSignalSpy finished(client.get(), &QDropbox::operationFinished);
        QSignalSpy metadata(client.get(), &QDropbox::metadataReceived);
        QSignalSpy errors(client.get(), &QDropbox::errorOccured);
        // Runs without waiting, so the outcome is read from the signals.
        client->requestMetadata(QStringLiteral("/a"), false);
        QTRY_VERIFY(finished.size() > 0);
        QCOMPARE(metadata.size(), answered ? 1 : 0);
        // A second redirect is given up with ErrStrayReply, and operationFinished still comes, so
        // a listener is not left hanging.
        QCOMPARE(client->error(), answered ? QDropbox::ErrNone : QDropbox::ErrStrayReply);
        if (answered) {
            // The followed request has to report under the number the caller knows, not under one
            // of its own.
            QCOMPARE(finished.first().first().toInt(), 1); // the first request's number
        } else {
            // Takes the last signal, so an earlier one would not disturb the check.
            QCOMPARE(errors.last().first().value<QDropbox::Error>(), QDropbox::ErrStrayReply);
        }
    }

    void refusedConnectionEndsWaitAtOnce() {
        // Listening briefly makes the system pick a free port; after closing, a connection to it
        // is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close, as a closed server reports port 0.
        const quint16 port = closed.serverPort();
        closed.close();
        client->setApiUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!client->requestListFolderAndWait(QStringLiteral("Hoardex")).isValid());
        QVERIFY(!guardFired);
        QCOMPARE(client->error(), QDropbox::ErrNetwork);
        // Well below the guard's 10 s, so the refusal itself must have ended the wait.
        QVERIFY(timer.elapsed() < 5000);
    }

    // An API answer that passes its bounds ends the wait at once with the
    // bound's text, not at the owner's guard.
    void boundedAnswers_data() {
        QTest::addColumn<hxtest::HttpReply>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("timeLimitMs");
        const hxtest::HttpReply huge = hxtest::hugeAnnouncedReply(' ');
        const hxtest::HttpReply endless = hxtest::endlessReply('[');
        const hxtest::HttpReply trickle = hxtest::trickleReply('{');
        // The first two rows allow 30 s, more than the guard does, so only the size bound can end
        // them in time. The third stays tiny and can only run into its limit of 2 s.
        QTest::addRow("3 GB announced") << huge << "The answer is larger than 4 MB." << 30000;
        QTest::addRow("an endless chunked body") << endless << "The answer is larger than 4 MB." << 30000;
        QTest::addRow("a byte a second") << trickle << "The answer took longer than 2 s." << 2000;
    }
    void boundedAnswers() {
        QFETCH(hxtest::HttpReply, answer);
        QFETCH(QString, error);
        QFETCH(int, timeLimitMs);
        // The bounds belong to a kind of reply and not to this client, so the old ones are kept
        // and put back at the end for the tests that follow. The size bound is 4 * 1024 * 1024 =
        // 4194304 bytes, the "4 MB" of the messages.
        const hxplatform::ReplyBounds previous =
            hxplatform::setReplyBounds(hxplatform::ReplyKind::CloudApi, {4 * 1024 * 1024, timeLimitMs});
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/2/files/list_folder", answer);
        // Only the API address moves to this server; the others still lead to the fake.
        client->setApiUrl(server.url());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!client->requestListFolderAndWait(QStringLiteral("Hoardex")).isValid());
        QVERIFY(!guardFired); // the guard would end it after 10 s
        QCOMPARE(client->error(), QDropbox::ErrNetwork);
        // The error code is the same as for a refused connection, so the text is what tells a
        // passed bound apart.
        QCOMPARE(client->errorString(), error);
        hxplatform::setReplyBounds(hxplatform::ReplyKind::CloudApi, previous);
    }

    void hostsOutsideTheRuleGetNothing_data() {
        QTest::addColumn<QString>("host");
        // Plain http is fine for the local fake but not for a foreign host.
        QTest::addRow("http to another host") << "http://example.com";
        // The host is local here, so it is the scheme that is turned down.
        QTest::addRow("ftp") << "ftp://127.0.0.1";
        QTest::addRow("empty") << "";
    }
    void hostsOutsideTheRuleGetNothing() {
        QFETCH(QString, host);
        client->setApiUrl(host);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!client->requestListFolderAndWait(QStringLiteral("Hoardex")).isValid());
        QVERIFY(!guardFired);
        // A short limit, because a refused host must fail without a connection attempt that could
        // run into a timeout.
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(client->error(), QDropbox::ErrNetwork);
    }

    void abortEndsTheWait() {
        // The answer would come after 3 s and the abort comes after 200 ms. Ending in under 2.5 s
        // therefore proves that the abort ended the wait and not the reply.
        fake.rule(QJsonObject{{"path", "/2/files/list_folder"}, {"delay_ms", 3000}, {"status", 200}, {"body", "{}"}});
        QTimer::singleShot(200, client.get(), &QDropbox::abortConnection);
        QSignalSpy processed(client.get(), &QDropbox::networkReplyFinishedProcessed);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!client->requestListFolderAndWait(QStringLiteral("Hoardex")).isValid());
        QVERIFY(timer.elapsed() < 2500);
        // Polls, as the signal for the aborted reply may follow only after the call has returned.
        QTRY_COMPARE(processed.size(), 1);
        // The argument is false for a reply that did not succeed.
        QCOMPARE(processed.first().first().toBool(), false);
    }

    void revisions() {
        QVERIFY(fake.put("/Hoardex/a.hxsync", "abc"));
        const auto list = client->requestRevisionsAndWait(QStringLiteral("/Hoardex/a.hxsync"), 3);
        // The service answers an object: there is no top-level array.
        QCOMPARE(list.size(), 0);
        // A bare array is the shape this call does read: one record per element, in the order
        // received.
        fake.rule(replyRule("/2/files/list_revisions", 200, "[{\"rev\": \"1\"}, {\"rev\": \"2\"}]"));
        const auto bare = client->requestRevisionsAndWait(QStringLiteral("/Hoardex/a.hxsync"), 3);
        QCOMPARE(bare.size(), 2);
        QCOMPARE(bare.at(1).getRevision(), QStringLiteral("2"));
    }

    void sharedLink() {
        // The fake builds its link from the path, so the blank comes back as %20 and shows that
        // the whole name arrived.
        QCOMPARE(client->requestSharedLinkAndWaitString(QStringLiteral("/a b")),
                 QStringLiteral("https://www.example.com/s/abc/a%20b"));
        // When a link exists already, the client does not fail but asks the settings call for it
        // and returns the link from there.
        fake.rule(replyRule("/2/sharing/create_shared_link_with_settings", 409,
                            "{\"error_summary\": \"shared_link_already_exists/\"}"));
        QCOMPARE(client->requestSharedLinkAndWaitString(QStringLiteral("/c")),
                 QStringLiteral("https://www.example.com/s/abc/c"));
        // One request in total: the first call got its link directly, and only the second took the
        // detour.
        QCOMPARE(fake.requests("/2/sharing/modify_shared_link_settings").size(), 1);
    }
};

HX_TEST(TestDropboxClient)
#include "tst_dropboxclient.moc"
