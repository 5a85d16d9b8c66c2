// The sync manager against the local fake of the service: login and token
// keeping, listing, upload of the open database, and installation of a
// downloaded package beside or over a known database.
#include "tests/common/HxTest.h"
#include "tests/database/FolderFixtures.h"
#include "tests/sync/DropboxFake.h"

#include "database/CDataFile.h"
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "sync/CDropBoxManager.h"
#include "sync/DropboxEndpoints.h"
#include "sync/QDropbox.h"
#include "sync/SyncPackage.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace folderfixtures;

namespace {

// Drives the sync manager against a fake service that stores packages locally and logs requests,
// then checks return values, emitted signals, the request log and the files left on disk. init()
// empties the fake and both temporary folders before a test, then builds settings, data file and
// manager in that order, because the data file points to the settings and the manager to the data
// file. Install tests put a package in the fake drive, call sync() and compare folder trees. Hooks
// on named steps make an install fail or stop there, and finishCutInstall() then plays the next
// start of the program.
QByteArray header(const QString& cfuid, const QString& name = QStringLiteral("Coins"), int count = 3) {
    HeaderSpec spec;
    spec.cfuid = cfuid;
    spec.name = name;
    spec.count = count;
    return headerBytes(spec);
}

} // namespace

// One object serves the whole run, so what a test leaves in these members reaches the next one
// unless init() resets it. The fake and the two temporary folders live as long as the object; the
// store, settings, data file and manager are built anew for a test.
class TestDropboxManager : public QObject {
    Q_OBJECT
    DropboxFake fake;
    // Plays the user's HOME. Its path stays the same for the whole run while init() empties the
    // folder, so the paths that the _data functions write into their rows still hold when the test
    // bodies run.
    QTemporaryDir m_dir;
    QTemporaryDir m_outside; // a folder outside the test's HOME
    // Shared because several settings objects can use it: a test that plays a restart builds new
    // CAppSettings on the same store, as a second run of the program would find the same saved
    // credentials.
    std::shared_ptr<MemoryCredentialStore> store;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> df;
    std::unique_ptr<CDropBoxManager> manager;
    // Texts from both the error and the complite signal, in order of arrival. Comparing the whole
    // list therefore proves that one text was shown and that no second one, good or bad, came with
    // it.
    QStringList messages;
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Everything below each root, byte for byte (sizes and hashes), as the
    // independent lister sees it; skip leaves out paths below a root.
    void listTree(const QStringList& roots, QStringList& lines, const QStringList& skip = {}) {
        // The result goes out through a reference because QCOMPARE and QVERIFY return from the
        // enclosing function when they fail, which needs a void function. Such a failure ends just
        // this helper: the caller runs on with lines as they then are, though the test is already
        // marked as failed.
        QStringList args = roots;
        for (const QString& s : skip) {
            args << QStringLiteral("--skip") << s;
        }
        QByteArray out;
        QByteArray err;
        QCOMPARE(hxtest::runPython(QStringLiteral("tree_listing.py"), args, &out, &err), 0);
        lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An empty listing counts as a failure. Otherwise two empty listings, one before and one
        // after, would compare equal and prove nothing.
        QVERIFY2(!lines.isEmpty(), err.constData());
    }
    void listTree(const QString& root, QStringList& lines, const QStringList& skip = {}) {
        listTree(QStringList{root}, lines, skip);
    }

    // Replaces the manager with a new one on the same data file. Tests that change the token or
    // the hosts call it again, so that the manager under test starts out with the changed
    // settings. The signals are connected after init(), so texts emitted inside init() are not
    // recorded, and messages is not emptied here.
    void makeManager() {
        manager = std::make_unique<CDropBoxManager>();
        manager->setGuardTimes(20000, 20000);
        manager->init(df.get());
        connect(manager.get(), &CDropBoxManager::error, this, [this](const QString& m) { messages << m; });
        connect(manager.get(), &CDropBoxManager::complite, this, [this](const QString& m) { messages << m; });
    }

    // A package in the drive made from a database file and its images.
    void putPackage(const QString& drivePath, const QByteArray& db, const QMap<QString, QByteArray>& images,
                    const QByteArray& tail = QByteArray()) {
        // The source is named coins.hx whatever the drive path is, so the package carries the name
        // "coins". That is where the name offered in noMatchOrTwoAsksForAPlace comes from.
        const QString source = path("source/coins.hx");
        // Pictures of an earlier call must go first, because the search below takes in what lies
        // in source/coins and would pack them into this package too.
        QDir(path("source")).removeRecursively();
        writeFile(source, db);
        for (auto it = images.begin(); it != images.end(); ++it) {
            writeFile(path("source/coins/") + it.key(), it.value());
        }
        const syncpackage::Writer writer(source, syncpackage::search(path("source/coins")));
        QByteArray package;
        QString error;
        // The writer hands over the package in pieces, which are gathered here in memory. The tail
        // is added after the writer has finished, so a non-empty tail gives a whole package with
        // bytes behind it, as the "trailing bytes" row needs.
        QVERIFY(writer.write([&](QByteArray& piece) {
            package += piece;
            return true;
        }, error));
        QVERIFY(fake.put(drivePath, package + tail));
    }

private slots:
    // The fake is started once and keeps its state between tests, which is why init() has to reset
    // it.
    void initTestCase() {
        QVERIFY(fake.start());
    }
    void init() {
        // reset() empties the request log but not the stored files:
        // fileOverThePackageLimitIsRefused still reads its earlier package after calling it. So
        // clearStore() is needed as well, or packages of the last test would show up in this one.
        QVERIFY(fake.reset());
        QVERIFY(fake.clearStore());
        QVERIFY(fake.config({{"tokens", QJsonArray{"test-token"}}, {"codes", QJsonArray{"good-code"}},
                             {"allocated", 2147483648.0}, {"used", QJsonValue()}}));
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        QDir(m_outside.path()).removeRecursively();
        QDir().mkpath(m_outside.path());
        messages.clear();
        store = std::make_shared<MemoryCredentialStore>();
        settings = std::make_unique<CAppSettings>(nullptr, store);
        // Puts the settings file and the install journal below the emptied folder, so no journal
        // of an earlier test is found by this one.
        settings->localDataPath = path("appdata");
        // API, content and authorization requests all go to the fake. unreachableServiceSaysWhy
        // changes the same three keys.
        for (const QString& key : {sDropboxEndpoints::apiHostKey, sDropboxEndpoints::contentHostKey,
                                   sDropboxEndpoints::authHostKey}) {
            settings->valueMap.insert(key, fake.baseUrl());
        }
        settings->dropboxToken = QStringLiteral("test-token");
        settings->dropboxTokenSecret = QStringLiteral("test-token");
        df = std::make_unique<CDataFile>(nullptr, settings.get(), false);
        // The id, the document name and the file name together make the package name: "My
        // coins.hx" gives Mycoins, "Coins & Medals" gives Coins_Medals, and with the id the upload
        // goes to Mycoins_Coins_Medals_id-1.hxsync. Changing one of them here breaks the paths
        // written out in the upload tests.
        df->doc.cfuid = QStringLiteral("id-1");
        df->doc.docName = QStringLiteral("Coins & Medals");
        df->setCFilePath(path("open"));
        df->setCFileName(QStringLiteral("My coins.hx"));
        writeFile(path("open/My coins.hx"), header("id-1"));
        // Comes last, since the manager is given the data file and starts from the token and hosts
        // set above.
        makeManager();
    }
    // Reverse order of init(): the manager holds a plain pointer to the data file, and the data
    // file one to the settings, so neither may outlive what it points to.
    void cleanup() {
        manager.reset();
        df.reset();
        settings.reset();
    }

    // Login and tokens.

    void loginKeepsTheTokenInTheCredentialStore() {
        // init() has already set the very token that the fake hands out. Without clearing it, the
        // comparison with settings->dropboxToken below would hold even if the login had done
        // nothing.
        settings->dropboxToken.clear();
        settings->dropboxTokenSecret.clear();
        makeManager();
        QVERIFY(manager->requestAccessToken(QStringLiteral("good-code")));
        QString kept;
        QVERIFY(store->read(QStringLiteral("dropboxToken"), kept));
        QCOMPARE(kept, QStringLiteral("test-token"));
        QCOMPARE(settings->dropboxToken, QStringLiteral("test-token"));
        QByteArray out;
        QCOMPARE(hxtest::runPython(hxtest::dataFolder() + "../settings/hxset.py", {"read", settings->settingsFilePath()},
                                   &out),
                 0);
        // The file must have been read and have content, or the next check would pass on empty
        // output. That check is the real one: the token must not stand in the settings file as
        // plain text.
        QVERIFY(!out.isEmpty());
        QVERIFY(!out.contains("test-token"));
    }

    void refusedCodeKeepsTheStoredToken() {
        settings->dropboxToken = QStringLiteral("old-token");
        settings->dropboxTokenSecret = QStringLiteral("old-token");
        // Saving puts the old token into the credential store, so the test can tell a store left
        // alone from one that was emptied or overwritten by the refused login.
        QVERIFY(settings->saveSettings());
        makeManager();
        QSignalSpy rows(manager.get(), &CDropBoxManager::addData);
        QVERIFY(!manager->requestAccessToken(QStringLiteral("bad-code")));
        QCOMPARE(settings->dropboxToken, QStringLiteral("old-token"));
        QString kept;
        store->read(QStringLiteral("dropboxToken"), kept);
        QCOMPARE(kept, QStringLiteral("old-token"));
        // A refused code must not go on to a listing, so no row is shown.
        QCOMPARE(rows.size(), 0);
    }

    // Logging out clears the token and emits the expiry signal once, with the address of the page
    // where the user links the program again. The host in it comes from authHostKey, so here it is
    // the fake's.
    void logOutAsksForTheLink() {
        QSignalSpy expired(manager.get(), &CDropBoxManager::signalTokenExpired);
        manager->logOut();
        QCOMPARE(expired.size(), 1);
        QCOMPARE(expired.first().first().toString(),
                 fake.baseUrl() + QStringLiteral("/oauth2/authorize?client_id=r7tkq2nw8zy5xjd&response_type=code"));
        QCOMPARE(settings->dropboxToken, QString());
    }

    void refusedTokenListingAsksForTheLink() {
        settings->dropboxToken = QStringLiteral("expired");
        settings->dropboxTokenSecret = QStringLiteral("expired");
        makeManager();
        QSignalSpy expired(manager.get(), &CDropBoxManager::signalTokenExpired);
        // getDataList() returns true although the token is refused. The refusal shows through the
        // expiry signal and the "List Empty" text instead, so a caller can't learn of it from the
        // return value.
        QVERIFY(manager->getDataList());
        QVERIFY(expired.size() >= 1);
        QVERIFY(messages.contains("List Empty"));
    }

    void twoExpiryNoticesOneTokenRequest() {
        // The first two listing requests are answered with status 200 and the expiry text as the
        // body, so the notice has to be recognized by its text and not by the status. Two notices
        // must still lead to a single token request.
        QVERIFY(fake.rule({{"path", "/2/files/list_folder"}, {"status", 200}, {"body", "Access token not found."},
                           {"count", 2}}));
        manager->getDataList();
        QTRY_COMPARE_WITH_TIMEOUT(fake.requests("/2/files/list_folder").size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fake.requests("/1/oauth/request_token").size(), 1, 10000);
        // The waits above end as soon as the counts are reached. Handling the pending events and
        // counting once more catches an extra request that was already on its way.
        QCoreApplication::processEvents();
        QCOMPARE(fake.requests("/1/oauth/request_token").size(), 1);
        QCOMPARE(fake.requests("/2/files/list_folder").size(), 2);
    }

    // Listing.

    void listing() {
        // Four files and three expected rows: notes.txt is left out because it has neither package
        // ending. The other three cover the open database, the second ending .shxsync, and an id
        // that merely begins like the open one.
        QVERIFY(fake.put("/Hoardex/Mycoins_Coins_Medals_id-1.hxsync", "x"));
        QVERIFY(fake.put("/Hoardex/a_b_c.shxsync", "yy"));
        QVERIFY(fake.put("/Hoardex/other_id-10.hxsync", "z")); // holds the id, is not it
        QVERIFY(fake.put("/Hoardex/notes.txt", "n"));
        QSignalSpy rows(manager.get(), &CDropBoxManager::addData);
        QVERIFY(manager->getDataList());
        QCOMPARE(rows.size(), 3);
        // Rows are looked up by path, so the test doesn't depend on the order in which they
        // arrive.
        QMap<QString, QList<QVariant>> byPath;
        for (const auto& row : rows) {
            byPath.insert(row.at(0).toString(), row);
        }
        // The part after the last underscore is the id and the rest is the name: a_b_c.shxsync
        // gives the name "a_b" and ends its description with ", ID:c".
        QCOMPARE(byPath["/Hoardex/a_b_c.shxsync"].at(1).toString(), QStringLiteral("a_b"));
        QVERIFY(byPath["/Hoardex/a_b_c.shxsync"].at(2).toString().endsWith(", ID:c"));
        // The fourth value marks the package of the open database, whose id is id-1. It takes the
        // whole id to match: id-10 contains id-1 as text and must still give false.
        QCOMPARE(byPath["/Hoardex/Mycoins_Coins_Medals_id-1.hxsync"].at(3).toBool(), true);
        QCOMPARE(byPath["/Hoardex/other_id-10.hxsync"].at(3).toBool(), false);
        QCOMPARE(byPath["/Hoardex/a_b_c.shxsync"].at(3).toBool(), false);
    }

    // An empty folder is a normal answer, so no text is shown. A refused token differs: it gives
    // "List Empty" and asks for the link.
    void emptyFolderShowsNothing() {
        QSignalSpy rows(manager.get(), &CDropBoxManager::addData);
        QVERIFY(manager->getDataList());
        QCOMPARE(rows.size(), 0);
        QVERIFY(messages.isEmpty());
    }

    // Upload.

    void uploadInPieces() {
        // Seven pictures of 4,000,000 bytes make 28,000,000 bytes, enough to need several pieces.
        // Their fill bytes differ, 'b' for img1 up to 'h' for img7.
        for (int i = 1; i <= 7; ++i) {
            writeFile(path("open/My coins/img%1.jpg").arg(i), QByteArray(4000000, char('a' + i)));
        }
        manager->msterSyncCyrBD();
        QCOMPARE(messages, QStringList{"Synchronization successful"});
        // One session carries the whole package: a start, three appended pieces and the finish
        // that puts it in place. These counts follow from the 28,000,000 bytes above and the
        // manager's piece size, so a change to either needs new numbers here.
        QCOMPARE(fake.requests("/2/files/upload_session/start").size(), 1);
        QCOMPARE(fake.requests("/2/files/upload_session/append_v2").size(), 3);
        QCOMPARE(fake.requests("/2/files/upload_session/finish").size(), 1);
        const QString stored = fake.store() + "/Hoardex/Mycoins_Coins_Medals_id-1.hxsync";
        QByteArray out;
        // The stored package is read by a separate script and not by the program's own reader, so
        // a mistake shared by writer and reader would still show. The seven entries are the
        // pictures; the database is not among them.
        QCOMPARE(hxtest::runPython("syncpackage.py", {"read", stored}, &out), 0);
        const QJsonObject read = QJsonDocument::fromJson(out).object();
        QCOMPARE(read["name"].toString(), QStringLiteral("My coins.hx"));
        QCOMPARE(read["entries"].toArray().size(), 7);
    }

    void spaceQuestion_data() {
        QTest::addColumn<double>("used");
        QTest::addColumn<bool>("asked");
        // Free space is allocated less used: 2,000,000,000 - 1,995,000,000 = 5,000,000, too little
        // for 9,368,576. In the second row 10,000,000 are free, which is enough, so no question is
        // put.
        QTest::addRow("5,000,000 free against 9,368,576 needed") << 1995000000.0 << true;
        QTest::addRow("10,000,000 free") << 1990000000.0 << false;
    }
    void spaceQuestion() {
        QFETCH(double, used);
        QFETCH(bool, asked);
        // The header's length is taken off the filler, so the database is exactly 5,000,000 bytes.
        // With the picture of 3,000,000 that makes 8,000,000, and the manager asks for 9,368,576,
        // which is 1,368,576 more than the files themselves.
        writeFile(path("open/My coins.hx"), header("id-1") + QByteArray(5000000 - header("id-1").size(), 'd'));
        writeFile(path("open/My coins/img1.jpg"), QByteArray(3000000, 'i'));
        QVERIFY(fake.config({{"allocated", 2000000000.0}, {"used", used}}));
        QStringList questions;
        // Answering false declines the upload, and the test then expects that no upload session
        // was begun. The question must name both the space needed and the space free.
        manager->setFullDriveQuestion([&](const QString& title, const QString& text) {
            questions << title + "|" + text;
            return false;
        });
        manager->msterSyncCyrBD();
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(questions.first().startsWith("Dropbox is full|"));
            QVERIFY(questions.first().contains(CDataFile::sizeToUserStr(9368576)));
            QVERIFY(questions.first().contains(CDataFile::sizeToUserStr(5000000)));
            QCOMPARE(fake.requests("/2/files/upload_session/start").size(), 0);
        } else {
            QCOMPARE(messages, QStringList{"Synchronization successful"});
        }
    }

    // An upload that cannot reach the service says why, once.
    void unreachableServiceSaysWhy() {
        // Listening on a port the system picks and then closing it gives an address where nothing
        // answers, so the connection is refused at once. The port has to be read before close().
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        for (const QString& key : {sDropboxEndpoints::apiHostKey, sDropboxEndpoints::contentHostKey,
                                   sDropboxEndpoints::authHostKey}) {
            settings->valueMap.insert(key, address);
        }
        makeManager();
        manager->msterSyncCyrBD();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith("Connection ERROR\n"), qPrintable(messages.first()));
        // Something must follow the heading: the text has to carry the reason for the failure,
        // whose wording is left open because it depends on the platform.
        QVERIFY(messages.first().size() > QString("Connection ERROR\n").size());
    }

    // The package name depends on the names and the id but not on the content, so the second
    // upload lands on the same path. One file in the folder shows it replaced the first, and the
    // text "changed" shows whose content stayed.
    void secondUploadReplaces() {
        manager->msterSyncCyrBD();
        writeFile(path("open/My coins.hx"), header("id-1") + "changed");
        manager->msterSyncCyrBD();
        QCOMPARE(messages, (QStringList{"Synchronization successful", "Synchronization successful"}));
        QCOMPARE(QDir(fake.store() + "/Hoardex").entryList(QDir::Files).size(), 1);
        QVERIFY(fake.get("/Hoardex/Mycoins_Coins_Medals_id-1.hxsync").contains("changed"));
    }

    // A refused piece or finish leaves the earlier package as it was.
    void refusedPieceKeepsEarlierPackage_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addRow("409 on a piece") << QJsonObject{{"path", "/2/files/upload_session/append_v2"}, {"status", 409},
                                                      {"body", "{\"error_summary\": \"x/\"}"}};
        QTest::addRow("500 on a piece") << QJsonObject{{"path", "/2/files/upload_session/append_v2"}, {"status", 500},
                                                      {"body", "oops"}};
        QTest::addRow("dropped piece") << QJsonObject{{"path", "/2/files/upload_session/append_v2"}, {"drop", true},
                                                     {"count", -1}};
        QTest::addRow("refused finish") << QJsonObject{{"path", "/2/files/upload_session/finish"}, {"status", 500},
                                                      {"body", "oops"}};
    }
    void refusedPieceKeepsEarlierPackage() {
        QFETCH(QJsonObject, rule);
        const QByteArray earlier("the earlier package");
        QVERIFY(fake.put("/Hoardex/Mycoins_Coins_Medals_id-1.hxsync", earlier));
        // Three pictures of 4,000,000 bytes make the package large enough to need an appended
        // piece, so the rules on append_v2 are met. A small package could go through without
        // touching them.
        for (int i = 1; i <= 3; ++i) {
            writeFile(path("open/My coins/img%1.jpg").arg(i), QByteArray(4000000, 'p'));
        }
        writeFile(path("open/My coins/img4.jpg"), "last");
        QVERIFY(fake.rule(rule));
        manager->msterSyncCyrBD();
        QCOMPARE(messages, QStringList{"Synchronization failed"});
        QCOMPARE(fake.get("/Hoardex/Mycoins_Coins_Medals_id-1.hxsync"), earlier);
        // After a failed piece the finish must not be sent, since it is the request that would
        // replace the earlier package. The "refused finish" row is left out because there the
        // finish itself is sent and refused.
        if (!rule["path"].toString().endsWith("finish")) {
            QCOMPARE(fake.requests("/2/files/upload_session/finish").size(), 0);
        }
    }

    // A file over the package reader's field limit (a sparse file here)
    // would make a package that can never be installed: the upload is
    // refused with the file and the limit named, and nothing is sent.
    void fileOverThePackageLimitIsRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addRow("picture") << "open/My coins/img2.jpg";
        QTest::addRow("database") << "open/My coins.hx";
    }
    void fileOverThePackageLimitIsRefused() {
        QFETCH(QString, file);
        const QByteArray earlier("the earlier package");
        QVERIFY(fake.put("/Hoardex/Mycoins_Coins_Medals_id-1.hxsync", earlier));
        writeFile(path("open/My coins/img1.jpg"), "small");
        writeFile(path("open/My coins/img2.jpg"), "small");
        // Opened for reading and writing so that content already there is kept: the database keeps
        // its header and just grows. One byte over the limit is the smallest size that must be
        // refused.
        QFile big(path(file));
        QVERIFY(big.open(QIODevice::ReadWrite));
        QVERIFY(big.resize(syncpackage::maxFieldLength + 1));
        big.close();
        // Clears the log after the files are prepared, so the count of zero below speaks of the
        // upload alone. The earlier package stays in the store.
        QVERIFY(fake.reset());
        manager->msterSyncCyrBD();
        QCOMPARE(messages, QStringList{QDir::toNativeSeparators(path(file)) +
                                       " is larger than the 200,000,000 bytes a sync package can hold: nothing was "
                                       "uploaded."});
        QCOMPARE(fake.log().size(), 0);
        QCOMPARE(fake.get("/Hoardex/Mycoins_Coins_Medals_id-1.hxsync"), earlier);
    }

    // Install.

    void installOverLooseFile() {
        // The old form on disk: database, restore copy and picture folder lie side by side in D.
        // The header's id, id-7, is the one in the package, and the path is in the known list,
        // which together make this the database to replace.
        writeFile(path("D/coins.hx"), header("id-7"));
        writeFile(path("D/coins.hx.000"), "restore copy");
        writeFile(path("D/coins/old.jpg"), "old");
        settings->databases = QStringList{path("D/coins.hx")};
        putPackage("/Hoardex/coins_Coins_id-7.hxsync", header("id-7") + "new", {{"new.jpg", "new"}});
        QSignalSpy opened(manager.get(), &CDropBoxManager::openDoc);
        QVERIFY(manager->sync("/Hoardex/coins_Coins_id-7.hxsync"));
        // The loose files give way to a package folder under a new name with 0 added, coins0.hx,
        // which holds the database and its pictures under that same name. Nothing of the old form
        // remains, the restore copy included.
        QCOMPARE(treeOf(path("D")), (QStringList{"coins0.hx/", "coins0.hx/coins0/", "coins0.hx/coins0/new.jpg",
                                                "coins0.hx/coins0.hx"}));
        QCOMPARE(readAll(path("D/coins0.hx/coins0.hx")), header("id-7") + "new");
        // The path has changed, so the known list must follow and the document to open must be the
        // new file. An entry left on the old path would name a file that is gone.
        QCOMPARE(settings->databases, QStringList{path("D/coins0.hx/coins0.hx")});
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), path("D/coins0.hx/coins0.hx"));
        QCOMPARE(messages, QStringList{"Synchronization successful"});
    }

    // A database that already lies in a package folder is replaced where it is, so its path and
    // its entry in the known list hold. old.jpg must go: the picture folder is exchanged as a
    // whole and not merged.
    void installInPackageFolder() {
        writeFile(path("D/coins.hx/coins.hx"), header("id-7"));
        writeFile(path("D/coins.hx/coins/old.jpg"), "old");
        settings->databases = QStringList{path("D/coins.hx/coins.hx")};
        putPackage("/Hoardex/coins_Coins_id-7.hxsync", header("id-7") + "new", {{"new.jpg", "new"}});
        QVERIFY(manager->sync("/Hoardex/coins_Coins_id-7.hxsync"));
        QCOMPARE(treeOf(path("D")), (QStringList{"coins.hx/", "coins.hx/coins/", "coins.hx/coins/new.jpg",
                                                "coins.hx/coins.hx"}));
        QCOMPARE(readAll(path("D/coins.hx/coins.hx")), header("id-7") + "new");
        QCOMPARE(messages, QStringList{"Synchronization successful"});
    }

    void noMatchOrTwoAsksForAPlace_data() {
        QTest::addColumn<int>("matches");
        QTest::addRow("no match") << 0;
        QTest::addRow("two matches") << 2;
    }
    void noMatchOrTwoAsksForAPlace() {
        QFETCH(int, matches);
        // For two matches this makes K0/coins.hx and K1/coins.hx with the same id, so the id alone
        // can't tell which one to replace. With no match there is no place to install to, and both
        // cases end in the same question.
        for (int i = 0; i < matches; ++i) {
            writeFile(path("K%1/coins.hx").arg(i), header("id-7"));
            settings->databases << path("K%1/coins.hx").arg(i);
        }
        putPackage("/Hoardex/coins_Coins_id-7.hxsync", header("id-7", "Coins"), {{"a.jpg", QByteArray(100000, 'a')}});
        QSignalSpy asked(manager.get(), &CDropBoxManager::requestPath);
        // True here means that the package was fetched and a place is being asked for; nothing is
        // installed yet. The signal offers the document name from the header, "Coins", and the
        // file name from the package, "coins".
        QVERIFY(manager->sync("/Hoardex/coins_Coins_id-7.hxsync"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("Coins"));
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("coins"));
        QCOMPARE(fake.requests("/2/files/download").size(), 1);
        // The place the user picks gets a package folder.
        QVERIFY(manager->syncNewDB(path("N"), QStringLiteral("picked")));
        // The picked name takes the place of the packed one throughout: package folder, database
        // and picture folder are all called "picked", though the package was made from coins.hx.
        QCOMPARE(treeOf(path("N")), (QStringList{"picked.hx/", "picked.hx/picked/", "picked.hx/picked/a.jpg",
                                                "picked.hx/picked.hx"}));
    }

    // A damaged or missing package leaves the local database as it was.
    void badDownloadsChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // An empty message in a row means no fixed text is expected. Those rows then check just
        // that success was not reported.
        QTest::addRow("wrong magic") << "magic" << "Data is corrupted!";
        QTest::addRow("trailing bytes") << "trailing" << "Data is corrupted!";
        QTest::addRow("no data") << "nodata" << "";
        QTest::addRow("cancel") << "cancel" << "";
    }
    void badDownloadsChangeNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        writeFile(path("D/coins.hx"), header("id-7"));
        writeFile(path("D/coins/old.jpg"), "old");
        settings->databases = QStringList{path("D/coins.hx")};
        const QStringList before = treeOf(path("D"));
        // The database bytes differ from the local ones and the picture has another name, so even
        // a partly installed package would show in the comparisons at the end.
        putPackage("/Hoardex/p_id-7.hxsync", header("id-7") + "new", {{"a.jpg", QByteArray(300000, 'a')}},
                   kind == "trailing" ? QByteArray("xx") : QByteArray());
        if (kind == "magic") {
            QByteArray bytes = fake.get("/Hoardex/p_id-7.hxsync");
            // Overwrites the first four bytes, so the length and the rest of the package stay
            // right and the opening mark alone gives the damage away.
            bytes.replace(0, 4, "cnys");
            QVERIFY(fake.put("/Hoardex/p_id-7.hxsync", bytes));
        } else if (kind == "nodata") {
            QVERIFY(fake.rule({{"path", "/2/files/download"}, {"after", 1}, {"status", 500}, {"body", "oops"}}));
        } else if (kind == "cancel") {
            // The package is a little over 300,000 bytes. Sent 10,000 at a time with 50 ms between
            // pieces it takes about 1.5 seconds, so a cancel after 300 ms falls in the middle of
            // the transfer.
            QVERIFY(fake.rule({{"path", "/2/files/download"}, {"after", 1}, {"chunk", 10000}, {"chunk_delay_ms", 50}}));
            connect(manager.get(), &CDropBoxManager::setProgresTitle, this, [this](const QString& title) {
                // The title marks the start of the download, so the delay counts from there and
                // not from the call of sync(). With the manager as the timer's context, the call
                // is dropped if the manager is gone by then.
                if (title == "Downloading") {
                    QTimer::singleShot(300, manager.get(), &CDropBoxManager::cancelConnect);
                }
            });
        }
        QVERIFY(!manager->sync("/Hoardex/p_id-7.hxsync"));
        QCOMPARE(treeOf(path("D")), before);
        QCOMPARE(readAll(path("D/coins.hx")), header("id-7"));
        if (!message.isEmpty()) {
            // Counted and not just searched for, so the user is told once and not again by a later
            // stage of the same failure.
            QCOMPARE(messages.count(message), 1);
        } else {
            QVERIFY(!messages.contains("Synchronization successful"));
        }
    }

    // At every step of a replacement the installed database is the old file
    // or the new one, whole and never missing, so a kill at any point leaves
    // one of them.
    void replacementKeepsAWholeDatabaseAtEveryStep() {
        const QString db = path("D/coins.hx/coins.hx");
        const QByteArray oldBytes = header("id-7");
        const QByteArray newBytes = header("id-7") + "new";
        writeFile(db, oldBytes);
        writeFile(path("D/coins.hx/coins/old.jpg"), "old");
        settings->databases = QStringList{db};
        putPackage("/Hoardex/p_id-7.hxsync", newBytes, {{"new.jpg", "new"}});
        QStringList seen;
        // The hook is used here to watch: it is called with the name of a step, reads the
        // installed database at that moment, and returns false so that the step goes ahead. A
        // missing or half-written file matches neither content and is noted as "neither".
        manager->setFailStep([&](const QString& step) {
            const QByteArray now = readAll(db);
            seen << step + (now == oldBytes ? ": old" : now == newBytes ? ": new" : ": neither");
            return false;
        });
        QVERIFY(manager->sync("/Hoardex/p_id-7.hxsync"));
        QCOMPARE(readAll(db), newBytes);
        QCOMPARE(treeOf(path("D")), (QStringList{"coins.hx/", "coins.hx/coins/", "coins.hx/coins/new.jpg",
                                                "coins.hx/coins.hx"}));
        // Guards against an empty result: if the hook were not called, the search for "neither"
        // would pass without having looked at anything.
        QVERIFY(seen.size() >= 4);
        QVERIFY2(!seen.join('\n').contains("neither"), qPrintable(seen.join('\n')));
    }

    // Each step of a replacement made to fail: the old database stays or is
    // put back, and the user is told.
    void failedReplacementStep_data() {
        QTest::addColumn<bool>("loose");
        QTest::addColumn<QString>("step");
        // In a package folder the new database takes the old one's place in a single step,
        // "replace database", so there is no step that moves it aside. The names must match the
        // manager's own: a name it doesn't use would never fail, and sync() would then succeed and
        // break the test.
        for (const char* step : {"note the install begun", "make work folder", "make backup", "back up images",
                                 "back up database", "note the replacement begun", "move images aside",
                                 "place images", "replace database", "note the replacement done"}) {
            QTest::addRow("package folder: %s", step) << false << step;
        }
        // A loose database does get moved aside, along with its restore copy and pictures, because
        // the new one arrives as a package folder under another name. The last step here can still
        // be undone: if noting the end fails, the old files are put back.
        for (const char* step : {"note the install begun", "make work folder", "make backup", "back up database",
                                 "back up restore copy", "back up images", "note the replacement begun",
                                 "move database aside", "move restore copy aside", "move images aside",
                                 "place package folder", "note the replacement done"}) {
            QTest::addRow("loose file: %s", step) << true << step;
        }
    }
    void failedReplacementStep() {
        QFETCH(bool, loose);
        QFETCH(QString, step);
        const QString db = loose ? path("D/coins.hx") : path("D/coins.hx/coins.hx");
        const QString images = loose ? path("D/coins") : path("D/coins.hx/coins");
        writeFile(db, header("id-7"));
        writeFile(db + ".000", "restore copy");
        writeFile(images + "/old.jpg", "old");
        settings->databases = QStringList{db};
        QStringList before;
        // The full listing with sizes and hashes is used here and not treeOf(), which gives names
        // alone: a file put back with the wrong content would have the right name.
        listTree(path("D"), before);
        putPackage("/Hoardex/p_id-7.hxsync", header("id-7") + "new", {{"new.jpg", "new"}});
        // Returning true makes the named step fail while the program goes on running, so the
        // manager itself must undo the work. setStopAfterStep, used further down, leaves things
        // lying as a killed program would.
        manager->setFailStep([step](const QString& name) { return name == step; });
        QVERIFY(!manager->sync("/Hoardex/p_id-7.hxsync"));
        QStringList after;
        listTree(path("D"), after);
        QCOMPARE(after, before);
        QCOMPARE(settings->databases, QStringList{db});
        // The undoing is complete, so no journal may stay behind to make the next start act on it.
        QVERIFY(!QFileInfo::exists(path("appdata/sync-install.journal")));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().startsWith("Synchronization failed"));
    }

    // An install stopped after each of its steps, as if the program were
    // killed there, then the program started again (or the sync run again):
    // the old database with its own pictures or the new one with its own,
    // nothing of the install left over, and the saved known list names it.
    void installCutShortIsSetRight_data() {
        QTest::addColumn<bool>("loose");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("kept"); // "old" or "new" after a start
        QTest::addColumn<bool>("bySync");
        // The order matters and must be the manager's own, since the expected result is worked out
        // from a step's position in the list.
        const QStringList packageSteps{"note the install begun", "make work folder", "make backup",
                                       "back up images", "back up database", "note the replacement begun",
                                       "move images aside", "place images", "replace database",
                                       "note the replacement done", "clean up", "remove journal"};
        const QStringList looseSteps{"note the install begun", "make work folder", "make backup", "back up database",
                                     "back up restore copy", "back up images", "note the replacement begun",
                                     "move database aside", "move restore copy aside", "move images aside",
                                     "place package folder", "note the replacement done", "register database",
                                     "clean up", "remove journal"};
        for (const bool loose : {false, true}) {
            const QStringList& steps = loose ? looseSteps : packageSteps;
            const char* kind = loose ? "loose file" : "package folder";
            for (const QString& step : steps) {
                // Noting the replacement done is the turning point: cut before it, the old
                // database comes back; cut from it on, the new one stays. For a package folder
                // "replace database" still gives "old" although the new file is already in place,
                // and "note the replacement done" gives "new".
                const bool done = steps.indexOf(step) >= steps.indexOf("note the replacement done");
                QTest::addRow("%s, %s, start", kind, qPrintable(step)) << loose << step << (done ? "new" : "old")
                                                                      << false;
            }
            // Running the sync again ends with the new database wherever the first run was cut,
            // because it first settles the cut install and then installs the package. "place
            // images" is no step of a loose install, hence the check that the list has it.
            for (const char* step : {"back up images", "place images", "note the replacement done"}) {
                if (steps.contains(step)) {
                    QTest::addRow("%s, %s, sync", kind, step) << loose << QString(step) << "new" << true;
                }
            }
            if (loose) {
                QTest::addRow("%s, move images aside, sync", kind) << loose << QString("move images aside") << "new"
                                                                   << true;
            }
        }
    }
    void installCutShortIsSetRight() {
        QFETCH(bool, loose);
        QFETCH(QString, step);
        QFETCH(QString, kept);
        QFETCH(bool, bySync);
        const QString db = loose ? path("D/coins.hx") : path("D/coins.hx/coins.hx");
        const QString images = loose ? path("D/coins") : path("D/coins.hx/coins");
        writeFile(db, header("id-7"));
        if (loose) {
            writeFile(db + ".000", "restore copy");
        }
        writeFile(images + "/old.jpg", "old");
        settings->databases = QStringList{db};
        // The restart below reads its known list from the saved file, so the list must be on disk
        // before the install begins.
        QVERIFY(settings->saveSettings());
        QStringList oldTree;
        listTree(path("D"), oldTree);
        const QString newDb = loose ? path("D/coins0.hx/coins0.hx") : db;
        // A loose database becomes the package folder coins0.hx, while one in a package folder
        // keeps its place, so the two forms need different expected trees and paths.
        const QStringList newTree = loose ? QStringList{"coins0.hx/", "coins0.hx/coins0/", "coins0.hx/coins0/new.jpg",
                                                        "coins0.hx/coins0.hx"}
                                          : QStringList{"coins.hx/", "coins.hx/coins/", "coins.hx/coins/new.jpg",
                                                        "coins.hx/coins.hx"};
        putPackage("/Hoardex/p_id-7.hxsync", header("id-7") + "new", {{"new.jpg", "new"}});
        QStringList seen;
        // Called after a step has been done; returning true ends the install there with nothing
        // undone and nothing tidied. The names are gathered to show how far it came.
        manager->setStopAfterStep([&](const QString& name) {
            seen << name;
            return name == step;
        });
        QVERIFY(!manager->sync("/Hoardex/p_id-7.hxsync"));
        // sync() also returns false for an ordinary failure. That the last name seen is the wanted
        // step proves that the install was stopped there and not refused earlier.
        QVERIFY2(seen.last() == step, qPrintable(seen.join(", ")));

        std::unique_ptr<CAppSettings> next;
        if (bySync) {
            // Without taking the hook away, the second run would stop at the same step again.
            manager->setStopAfterStep(nullptr);
            QVERIFY(manager->sync("/Hoardex/p_id-7.hxsync"));
            QCOMPARE(messages.last(), QStringLiteral("Synchronization successful"));
        } else {
            // The next start: the settings as saved, then the start-up's check.
            next = std::make_unique<CAppSettings>(nullptr, store);
            // A new settings object knows nothing that was not saved. It gets the same folder and
            // credential store, so it finds the journal and the known list just as the cut install
            // left them on disk.
            next->localDataPath = path("appdata");
            QVERIFY(next->loadSettings());
            // Cut before its work folder was made or after it was removed, the
            // install left a journal that leads nowhere: it is set aside.
            if (step == "note the install begun" || step == "clean up") {
                // The message is announced for these two steps alone, because QTest fails a test
                // whose announced message doesn't come. After "remove journal" there is no journal
                // left to warn about.
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("set aside .*sync-install.journal"));
            }
            QVERIFY(CDropBoxManager::finishCutInstall(next.get()));
        }
        const QStringList known = bySync ? settings->databases : next->databases;
        if (kept == "old") {
            QStringList now;
            listTree(path("D"), now);
            QCOMPARE(now, oldTree);
            QCOMPARE(known, QStringList{db});
        } else {
            // For a loose install cut right after "note the replacement done" the saved list still
            // names the old path, so the start-up check has to enter coins0.hx/coins0.hx itself.
            QCOMPARE(treeOf(path("D")), newTree);
            QCOMPARE(readAll(newDb), header("id-7") + "new");
            QCOMPARE(known, QStringList{newDb});
        }
        QVERIFY(!QFileInfo::exists(path("appdata/sync-install.journal")));
        // The start after that finds nothing more to do.
        CAppSettings again(nullptr, store);
        // Loading the settings once more shows that the corrected list was saved and not just
        // changed in memory. The second check must return true without a journal and leave the
        // list alone.
        again.localDataPath = path("appdata");
        QVERIFY(again.loadSettings());
        QCOMPARE(again.databases, known);
        QVERIFY(CDropBoxManager::finishCutInstall(&again));
        QCOMPARE(again.databases, known);
    }

    // A journal that is damaged or names places an install never uses is
    // set aside: nothing is removed, and the start goes on.
    void foreignJournalRemovesNothing_data() {
        QTest::addColumn<QByteArray>("journal");
        // The length is given because the first byte is zero: without it the array would end
        // before its first byte. The zero, the \x01 and the seven letters make nine.
        QTest::addRow("not a journal") << QByteArray("\x00\x01garbage", 9);
        QTest::addRow("cut short") << QByteArray("{\"install\": \"00000000000000a1\", \"phase\": ");
        QTest::addRow("a working folder that is no package folder")
            << QJsonDocument(QJsonObject{{"kind", "loose"}, {"phase", "backup"}, {"work", path("D")},
                                         {"target", path("D")}, {"name", "coins"}, {"ext", ".hx"},
                                         {"database", path("coins.hx")}})
                   .toJson();
        QTest::addRow("a working folder outside the package folder")
            << QJsonDocument(QJsonObject{{"kind", "package"}, {"phase", "replace"}, {"work", path("D")},
                                         {"target", path("P/coins.hx")}, {"name", "coins"}, {"ext", ".hx"},
                                         {"database", path("P/coins.hx/coins.hx")}, {"hadDatabase", true}})
                   .toJson();
    }
    void foreignJournalRemovesNothing() {
        QFETCH(QByteArray, journal);
        writeFile(path("D/keep.jpg"), "keep");
        writeFile(path("P/coins.hx/coins.hx"), header("id-7"));
        settings->databases = QStringList{path("P/coins.hx/coins.hx")};
        writeFile(path("appdata/sync-install.journal"), journal);
        QStringList before;
        // The appdata folder is skipped because the journal there is meant to change its name. It
        // is checked by itself at the end.
        listTree(m_dir.path(), before, {"appdata"});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("set aside .*sync-install.journal"));
        // True although the journal was unusable: setting it aside settles the matter, and the
        // program may start.
        QVERIFY(CDropBoxManager::finishCutInstall(settings.get()));
        QStringList after;
        listTree(m_dir.path(), after, {"appdata"});
        QCOMPARE(after, before);
        QVERIFY(!QFileInfo::exists(path("appdata/sync-install.journal")));
        // The journal is renamed and not deleted, and its bytes stay as they were.
        QCOMPARE(readAll(path("appdata/sync-install.journal.set-aside")), journal);
    }

    // Journals forged to make the start-up's recovery act elsewhere. Beside
    // them lie the databases collectors keep: HOME/Coins.hx with its pictures
    // in HOME/Coins, HOME/Documents.hx beside the user's HOME/Documents, a
    // package folder HOME/Coins2.hx, HOME/Coins.shx, the same HOME through a
    // link, files named ".x", a folder outside HOME, shops of planted files
    // named like work folders, old and new. Each journal is set aside with a
    // warning, and nothing in HOME or outside it changes, byte for byte.
    void forgedJournalTouchesNothing_data() {
        // A row holds a journal alone; the files around it are planted by the test body and are
        // the same for all rows. A row added here may therefore need its folder planted there.
        QTest::addColumn<QByteArray>("journal");
        const QString out = m_outside.path();
        const auto bytes = [](const QJsonObject& object) { return QJsonDocument(object).toJson(); };
        // Journals as the install wrote them before it had work folders of its own.
        const auto loose = [&](const QString& phase, const QString& folder, const QString& name,
                               const QString& database, bool hadImages = true, const QString& ext = ".hx") {
            // The work folder and the target are the same folder in these journals, and they name
            // full paths. Obeying them would mean acting on whatever folder a journal points to.
            return bytes(QJsonObject{{"kind", "loose"}, {"phase", phase}, {"work", folder}, {"target", folder},
                                     {"name", name}, {"ext", ext}, {"database", database}, {"hadDatabase", true},
                                     {"hadImages", hadImages}, {"hadRestoreCopy", true}});
        };
        // Here the work folder is given apart from the target, so a row can point it at a folder
        // of its own choice. The database path is put together from target and name: Coins2.hx and
        // Coins2 give Coins2.hx/Coins2.hx.
        const auto package = [&](const QString& phase, const QString& target, const QString& work,
                                 const QString& name = "coins", bool hadImages = true) {
            return bytes(QJsonObject{{"kind", "package"}, {"phase", phase}, {"work", work}, {"target", target},
                                     {"name", name}, {"ext", ".hx"}, {"database", target + "/" + name + ".hx"},
                                     {"hadDatabase", true}, {"hadImages", hadImages}});
        };
        // Journals of the form the install writes now.
        const auto journal = [&](const QString& id, const QString& phase) {
            // This form carries no path at all, just an id and a phase. The places must then be
            // found from the known databases and the id, which is why the rows below vary the work
            // folders on disk and not the journal's words.
            return bytes(QJsonObject{{"install", id}, {"phase", phase}});
        };

        // The databases collectors keep, with the journals that deleted or replaced their pictures.
        QTest::addRow("pictures before: none") << loose("replace", path("Coins0.hx"), "Coins0", path("Coins.hx"), false);
        // Same files as the row above but another phase. An undo and a finish touch different
        // folders, so both phases are tried.
        QTest::addRow("pictures before: none, done") << loose("done", path("Coins0.hx"), "Coins0", path("Coins.hx"), false);
        QTest::addRow("work = target = another database")
            << loose("backup", path("Coins2.hx"), "Coins2", path("Coins.hx"));
        QTest::addRow("a planted replacement folder") << loose("replace", path("Coins0.hx"), "Coins0", path("Coins.hx"));
        QTest::addRow("work = target = the folder of Coins.shx")
            << loose("backup", path("Coins.shx"), "Coins", path("Coins.hx"), true, ".shx");
        QTest::addRow("Documents.hx, pictures before: none")
            << loose("replace", path("Documents0.hx"), "Documents0", path("Documents.hx"), false);
        QTest::addRow("Documents.hx, done") << loose("done", path("Documents0.hx"), "Documents0", path("Documents.hx"));
        QTest::addRow("a linked folder, pictures before: none")
            << loose("replace", path("link/Coins0.hx"), "Coins0", path("link/Coins.hx"), false);
        QTest::addRow("a linked folder, work = target = another database")
            << loose("backup", path("link/Coins2.hx"), "Coins2", path("link/Coins.hx"));
        QTest::addRow("a package folder, pictures before: none")
            << package("replace", path("Coins2.hx"), path("Coins2.hx/Coins2.hx0"), "Coins2", false);

        // The last round's: a folder outside HOME, a known ".x", names alike, a missing folder, a link.
        QTest::addRow("a folder outside HOME") << package("backup", out + "/coins.hx", out + "/coins.hx/coins.hx0");
        QTest::addRow("a known .x, whose image folder is its parent")
            << loose("replace", path("L/x.hx"), "x", path("L/.x"));
        QTest::addRow("a folder named like a known database's, coins.hx-trip")
            << loose("backup", path("L/coins.hx-trip"), "coins", path("L/coins.hx"));
        QTest::addRow("a planted replacement of a folder no known database owns")
            << loose("replace", path("Docs/victim0.hx"), "victim0", path("Docs/victim.hx"));
        QTest::addRow("a known database whose folder is missing")
            << package("replace", path("Gone/coins.hx"), path("Gone/coins.hx/coins.hx0"));
        QTest::addRow("HOME/.x") << loose("replace", path("x.hx"), "x", path(".x"));
        QTest::addRow("a working folder that links outside")
            << package("replace", path("P/coins.hx"), path("P/coins.hx/coins.hx0"));

        // Journals of the present form whose work folder is not the install's own (planted below).
        QTest::addRow("no work folder") << journal("00000000000000a1", "replace");
        // From here on the ids differ by their last digits, a1 to a8, and the test body plants a
        // work folder with one flaw for a2 to a8. For a1 nothing is planted, so the journal leads
        // nowhere.
        QTest::addRow("a work folder without a marker") << journal("00000000000000a2", "replace");
        QTest::addRow("a marker of another install") << journal("00000000000000a3", "replace");
        QTest::addRow("a work folder that is a link to a marked one") << journal("00000000000000a4", "replace");
        QTest::addRow("a marker that is a link") << journal("00000000000000a5", "replace");
        QTest::addRow("a marked folder where no known database's install works")
            << journal("00000000000000a6", "replace");
        QTest::addRow("a marked folder for another database's package folder")
            << journal("00000000000000a7", "replace");
        // The phase says the new database is installed, while the planted work folder still holds
        // it under new/. The two contradict each other, so the journal is not followed.
        QTest::addRow("done, but nothing was put in place") << journal("00000000000000a8", "done");
        // The id becomes part of a folder name, so one holding path separators could lead to
        // another place.
        QTest::addRow("an id that is a path") << journal("../../Coins", "replace");
        // Uses the marked folder a8, so the id leads to a real folder and the phase is what
        // doesn't fit.
        QTest::addRow("an unknown phase") << journal("00000000000000a8", "undo");
    }
    void forgedJournalTouchesNothing() {
        QFETCH(QByteArray, journal);
        const QString out = m_outside.path();
        // What collectors keep.
        writeFile(path("Coins.hx"), header("id-7"));
        // With its restore copy and picture folder, Coins.hx is a complete loose database, the one
        // most of the older journals name.
        writeFile(path("Coins.hx.000"), "restore copy");
        writeFile(path("Coins/a.jpg"), "a");
        writeFile(path("Coins/custom/b.jpg"), "b");
        writeFile(path("Coins2.hx/Coins2.hx"), header("id-8"));
        writeFile(path("Coins2.hx/Coins2/c.jpg"), "c");
        writeFile(path("Coins.shx/Coins.shx"), header("id-9"));
        writeFile(path("Coins.shx/Coins/d.jpg"), "d");
        writeFile(path("Documents.hx"), header("id-10"));
        writeFile(path("Documents/letter.odt"), "letter");
        writeFile(path("Documents/taxes/2026.pdf"), "taxes");
        // Makes a second way to the same files: link/Coins.hx is Coins.hx reached by another path,
        // and both are put in the known list.
        QVERIFY(QFile::link(m_dir.path(), path("link")));
        writeFile(path("P/coins.hx/coins.hx"), header("id-7"));
        writeFile(path("P/coins.hx/coins/a.jpg"), "a");
        writeFile(path("L/coins.hx"), header("id-8"));
        writeFile(path("L/coins/b.jpg"), "b");
        writeFile(path("L/.x"), header("id-9"));
        writeFile(path("L/coins.hx-trip/trip.jpg"), "trip");
        writeFile(path("Docs/victim.hx"), "victim");
        writeFile(path("Docs/victim/v.jpg"), "v");
        writeFile(path("notes.txt"), "mine");
        // Planted in the shape of the old work folders.
        writeFile(path("Coins0.hx/replaced images/planted.jpg"), "planted");
        // Gives the old journals something to find: the backup and the replaced pictures that an
        // undo would copy over the user's own files if it trusted these folders.
        writeFile(path("Coins0.hx/backUp/Coins.hx"), "planted");
        writeFile(path("Documents0.hx/backUp/Documents.hx"), "planted");
        writeFile(path("Docs/victim0.hx/replaced images/planted.jpg"), "planted");
        writeFile(path("Docs/victim0.hx/backUp/victim.hx"), "planted");
        writeFile(out + "/coins.hx/coins.hx", header("id-7"));
        writeFile(out + "/coins.hx/coins.hx0/w.jpg", "w");
        writeFile(out + "/coins.hx/backUp/coins.hx/coins.hx", "old");
        writeFile(out + "/linked/replaced images/z.jpg", "z");
        // The old work folder's place inside the package folder is here a link that leads out of
        // HOME, so following it would reach files in the outside folder.
        QVERIFY(QFile::link(out + "/linked", path("P/coins.hx/coins.hx0")));
        // Planted in the shape of the present ones: "<package folder>.install-<id>".
        const auto plantWork = [&](const QString& folder, const QByteArray& marker) {
            // Fills a folder as an install's work folder would be filled. An empty marker means
            // that no install-id file is written at all, which is the flaw of a2 and the start for
            // a5.
            writeFile(folder + "/backUp/Coins.hx", "planted");
            writeFile(folder + "/replaced/Coins/planted.jpg", "planted");
            if (!marker.isEmpty()) {
                writeFile(folder + "/install-id", marker);
            }
        };
        plantWork(path("Coins0.hx.install-00000000000000a2"), QByteArray());
        // The folder's name says a3 but its marker holds another id, so name and marker must both
        // agree with the journal.
        plantWork(path("Coins0.hx.install-00000000000000a3"), "00000000000000ff");
        plantWork(out + "/marked4", "00000000000000a4");
        // The folder it leads to has the right marker, so the flaw here is that the work folder
        // itself is a link.
        QVERIFY(QFile::link(out + "/marked4", path("Coins0.hx.install-00000000000000a4")));
        plantWork(path("Coins0.hx.install-00000000000000a5"), QByteArray());
        writeFile(out + "/id5", "00000000000000a5");
        // The marker's content is right as well, but it is read through a link to a file outside
        // HOME.
        QVERIFY(QFile::link(out + "/id5", path("Coins0.hx.install-00000000000000a5/install-id")));
        // The marker is right but the place is not: the folder lies in Documents, where no
        // database of the known list would be installed.
        plantWork(path("Documents/Coins0.hx.install-00000000000000a6"), "00000000000000a6");
        writeFile(path("Documents/Coins0.hx.install-00000000000000a6/new/Coins0.hx"), "planted");
        // It stands beside Coins2.hx, which is a known database's package folder, but its planted
        // content is named after Coins.
        plantWork(path("Coins2.hx.install-00000000000000a7"), "00000000000000a7");
        plantWork(path("Coins0.hx.install-00000000000000a8"), "00000000000000a8");
        writeFile(path("Coins0.hx.install-00000000000000a8/new/Coins0.hx"), "planted");
        writeFile(path("Coins0.hx.install-00000000000000a8/new/Coins0/planted.jpg"), "planted");

        // The planted databases are made known, so a journal is not turned down merely for naming
        // an unknown one. Docs/victim.hx is left out on purpose, and Gone/coins.hx/coins.hx is
        // known though its folder is never made.
        settings->databases = QStringList{path("Coins.hx"),          path("Coins2.hx/Coins2.hx"),
                                          path("Coins.shx/Coins.shx"), path("Documents.hx"),
                                          path("link/Coins.hx"),     path("P/coins.hx/coins.hx"),
                                          path("L/coins.hx"),        path("L/.x"),
                                          path("Gone/coins.hx/coins.hx")};
        const QStringList known = settings->databases;
        // Saved before the first listing, so the settings file is part of the comparison and a
        // changed known list on disk would show up there.
        QVERIFY(settings->saveSettings());
        writeFile(path("appdata/sync-install.journal"), journal);
        // The settings folder is listed too: only the journal may go aside.
        const QStringList journals{"appdata/sync-install.journal", "appdata/sync-install.journal.set-aside"};
        QStringList before;
        // Both roots are listed, so a change reached through a link to the outside folder is found
        // too. The two journal names are skipped because one of them is expected to turn into the
        // other.
        listTree({m_dir.path(), out}, before, journals);

        // The warning is required: QTest fails the test if it doesn't come, so a journal that was
        // silently ignored would not pass either.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("set aside .*sync-install.journal"));
        QVERIFY(CDropBoxManager::finishCutInstall(settings.get()));

        QStringList after;
        listTree({m_dir.path(), out}, after, journals);
        QCOMPARE(after, before);
        QCOMPARE(settings->databases, known);
        QVERIFY(!QFileInfo::exists(path("appdata/sync-install.journal")));
    }

    // The journal of a real install cut short must agree with the install's
    // work folder: one with another id, or one that says the install is done
    // while its work folder says it is not, is set aside and nothing is
    // touched. The true journal then still undoes the install.
    void journalMustAgreeWithItsWorkFolder_data() {
        // Two forgeries for either form of database. Both start from a real journal and a real
        // work folder, so a single wrong value is all that sets them apart from the true case.
        QTest::addColumn<bool>("loose");
        QTest::addColumn<QString>("forgery");
        for (const bool loose : {false, true}) {
            const char* kind = loose ? "loose file" : "package folder";
            QTest::addRow("%s, another id", kind) << loose << "id";
            QTest::addRow("%s, done too early", kind) << loose << "done";
        }
    }
    void journalMustAgreeWithItsWorkFolder() {
        QFETCH(bool, loose);
        QFETCH(QString, forgery);
        const QString db = loose ? path("D/coins.hx") : path("D/coins.hx/coins.hx");
        const QString images = loose ? path("D/coins") : path("D/coins.hx/coins");
        writeFile(db, header("id-7"));
        writeFile(images + "/old.jpg", "old");
        settings->databases = QStringList{db};
        QStringList before;
        listTree(path("D"), before);
        putPackage("/Hoardex/p_id-7.hxsync", header("id-7") + "new", {{"new.jpg", "new"}});
        // Stops in the middle of the replacement: the old pictures are already moved away and the
        // new ones not yet in place. Both following false journals or undoing the install would
        // therefore change files in D.
        manager->setStopAfterStep([](const QString& name) { return name == "move images aside"; });
        QVERIFY(!manager->sync("/Hoardex/p_id-7.hxsync"));
        const QString journalPath = path("appdata/sync-install.journal");
        const QByteArray real = readAll(journalPath);
        QJsonObject forged = QJsonDocument::fromJson(real).object();
        // Makes sure the key exists, so that the insert below replaces the real id and doesn't
        // just add an unknown key to a journal of another form.
        QVERIFY(forged.contains("install"));
        if (forgery == "id") {
            // Well formed like a real id, but no work folder carries it.
            forged.insert("install", "0123456789abcdef");
        } else {
            // Believing this would finish the install and give up the old files while the new ones
            // are still in the work folder.
            forged.insert("phase", "done");
        }
        writeFile(journalPath, QJsonDocument(forged).toJson());
        QStringList cut;
        // The state after the cut is the yardstick for the forged journal: it must leave even a
        // half-done install exactly so, since the true journal needs these files to undo it.
        listTree(path("D"), cut);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("set aside .*sync-install.journal"));
        QVERIFY(CDropBoxManager::finishCutInstall(settings.get()));
        QStringList now;
        listTree(path("D"), now);
        QCOMPARE(now, cut);

        // The forged journal was moved aside, so the real one is written back in its place. This
        // time no warning is announced, and the old tree must return with its hashes.
        writeFile(journalPath, real);
        QVERIFY(CDropBoxManager::finishCutInstall(settings.get()));
        listTree(path("D"), now);
        QCOMPARE(now, before);
        QCOMPARE(settings->databases, QStringList{db});
    }
};

HX_TEST(TestDropboxManager)
#include "tst_dropboxmanager.moc"
