// The window's catalogue, book updater and cloud commands: which ask, which
// run their dialog (with autosave held), how the views follow the outcome,
// and the cloud commands against the local fake of the cloud service.
#include "tests/common/HxTest.h"
#include "tests/mainwindow/RecordingStatsFace.h"
#include "tests/sync/DropboxFake.h"

#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CTab.h"
#include "online/CBookUpdateDlg.h"
#include "online/CDazIdArozoduvazDlg.h"
#include "platform/DesktopServices.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "sync/CDropBoxManager.h"
#include "sync/CDropBoxManagerDlg.h"
#include "sync/DropboxEndpoints.h"
#include "views/CDataGrid.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomePushButton.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using C = CDataFile;

// A window with a database of one kind holding the given titles, saved in
// a folder of its own. The cloud hosts point at the fake.
struct OnlineWindow {
    // db is initialised from content, so content has to stay declared above it; members are built
    // in declaration order.
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    C* db = content->datafile;
    QTemporaryDir dir;
    QStringList asked; // the questions' titles and texts
    int answer = 0;    // 0 yes, -1 no
    QStringList messages; // "title: text" of the information boxes
    QStringList statsLog;

    // The database is built in memory and then given the temporary folder and a file name, so a
    // test that needs a file on disk calls saveDocument itself before it goes on.
    OnlineWindow(int kind, const QStringList& titles, const QString& cloudHost = QString()) {
        for (const QString& key :
             {sDropboxEndpoints::apiHostKey, sDropboxEndpoints::contentHostKey, sDropboxEndpoints::authHostKey}) {
            // The API, content and authorisation hosts all get the same address, so that whichever
            // of them a command calls, the request lands in the one fake server and its log.
            content->settings->valueMap.insert(key, cloudHost);
        }
        // The lambda holds this and reads answer when the question comes up. A test may therefore
        // set answer after construction, as long as it does so before it starts the command.
        content->setAskFunction([this](const QString& text, const QString& title) {
            asked << title + ": " + text;
            return answer;
        });
        content->setInfoFunction([this](const QString& text, const QString& title) { messages << title + ": " + text; });
        content->itemPreview->setStatsFace(std::make_unique<RecordingStatsFace>(&statsLog));
        // A negative kind stops here and leaves the window without a database, while the hosts and
        // the recording hooks above are already in place for the cloud tests.
        if (kind < 0) {
            return;
        }
        db->doc.docType = kind;
        db->doc.docName = QStringLiteral("Online");
        C::sdtype def;
        def.type = C::etString;
        def.fieldId = QStringLiteral("title");
        def.caption = QStringLiteral("Title");
        def.inList = 1;
        // The header holds this one field, which is why append() and the tests address a record's
        // title as value 0. It is added before the default line and the records are built.
        db->doc.docHeader.append(def);
        db->construcDataLine(db->doc.defaultLine);
        for (const QString& title : titles) {
            append(title);
        }
        db->setCFilePath(dir.path());
        db->setCFileName(QStringLiteral("Online.hx"));
        db->OnChectDBToUStaticID();
        db->genLocalData();
        // This brings the records into the grid, so rows() matches the given titles as soon as the
        // window is built.
        content->UpdateList(true, false, QString());
    }
    // Adds the record to the document but leaves the grid alone. Tests rely on that gap: after an
    // append, rows() grows only once the command under test has rebuilt the list, so the count
    // tells whether it did.
    void append(const QString& title) {
        auto* r = new C::slinedata;
        db->construcDataLine(r);
        r->setStringValue(0, title, C::etString, "title");
        // The list takes the raw pointer, and nothing in this struct deletes the record
        // afterwards.
        db->doc.records.append(r);
        db->OnChectDBToUStaticID();
    }
    CDataGridView* grid() const { return content->listWidget->gridView; }
    int rows() const { return grid()->model()->rowCount(); }
    QString cell(int row) const { return grid()->model()->index(row, 0).data().toString(); }
    // The old selection is cleared once, and then each row is added to what is already selected.
    // With {0, 2} rows 0 and 2 end up selected and row 1 does not.
    void selectRows(const QList<int>& rows) {
        grid()->clearSelection();
        for (int row : rows) {
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

// The search goes through all descendants of the menu, so an action owned by a submenu is found
// too. The text must match exactly, including any mnemonic or dots; without a match the result is
// null and the caller has to check it.
QAction* menuEntry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->findChildren<QAction*>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Gives the SHA-256 as lower-case hex, the form the package report is compared with. A file that
// cannot be opened gives an empty array and no failure of its own.
QByteArray fileSha(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                                          : QByteArray();
}

} // namespace

// One fake cloud server runs for the whole class, and each test builds its own window against it
// or without it. Most tests replace the running of a dialog with a lambda, which looks at the
// dialog, sets the outcome field the command reads afterwards, and returns. The assertions then
// compare the questions asked, the state of the views and what reached the fake.
class TestOnlineCommands : public QObject {
    Q_OBJECT
    DropboxFake fake;
    // Holds the opener that was in force before the tests, so that cleanupTestCase can put it
    // back.
    hxplatform::UrlOpener previousOpener;

private slots:
    void initTestCase() {
        QVERIFY(fake.start());
        // The replacement reports success without opening anything, so a login step that opens a
        // link goes on and no browser starts.
        previousOpener = hxplatform::setUrlOpener([](const QUrl&) { return true; });
    }
    void cleanupTestCase() { hxplatform::setUrlOpener(std::move(previousOpener)); }
    // The fake outlives a single test, so its log, its stored files and its accepted tokens are
    // set again each time. "test-token" is the value the tests put into the settings when they
    // want to count as logged in.
    void init() {
        QVERIFY(fake.reset());
        QVERIFY(fake.clearStore());
        QVERIFY(fake.config({{"tokens", QJsonArray{"test-token"}}, {"codes", QJsonArray{"good-code-with-22-chars"}}}));
        // This flag is static and belongs to no window. A test that cancels the login would
        // otherwise leave it set for the next one.
        CDropBoxManager::setWasLoginCanceled(false);
    }
    // Removes the settings file so that the next window does not start from values this test left
    // on disk.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // The ribbon's entries and the item menu's "Update Selected" reach the
    // commands: the first thing each does (a question or its dialog).
    void entriesReachTheCommands_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entry");
        // The expected text is a prefix of the first event: "ask: " with the question's title and
        // text, or "dialog: " with the class name of the dialog.
        QTest::addColumn<QString>("first");
        QTest::addRow("Sync with Colnect") << 22 << "sync colnect" << "ask: Warning: Are You sure?";
        QTest::addRow("Import from Colnect") << 22 << "import colnect" << "dialog: CDazIdArozoduvazDlgWin";
        QTest::addRow("Import from Dropbox") << 22 << "import dropbox" << "ask: Warning: Your current database";
        QTest::addRow("Send to Dropbox") << 22 << "send dropbox" << "ask: Warning: Would you like to save";
        QTest::addRow("Update Selected") << 100 << "update selected" << "dialog: CBookUpdateDlgWin";
    }
    void entriesReachTheCommands() {
        QFETCH(int, kind);
        QFETCH(QString, entry);
        QFETCH(QString, first);
        OnlineWindow w(kind, {"A"}, fake.baseUrl());
        w.content->settings->dropboxToken = QStringLiteral("test-token");
        w.db->localData.modified = true;
        // Every question is refused, so a command that asks stops there, and the question is the
        // first event to be checked.
        w.answer = -1;
        QStringList events;
        // The runner notes the class of the dialog and returns at once, so no dialog waits for
        // input.
        w.content->setOnlineDialogRunner(
            [&](QDialog* frame) { events << QString("dialog: ") + frame->metaObject()->className(); });
        CTab* tab = w.content->pTab;
        // An entry missing from the menu gives a null action here, which the check below turns
        // into a failure before anything is emitted.
        const QMap<QString, QAction*> entries{{"sync colnect", tab->m_pSyncColnectAction},
                                              {"import colnect", tab->m_pImportColnectAction},
                                              {"import dropbox", tab->m_pImportDropboxAction},
                                              {"send dropbox", tab->m_pSendDropboxAction},
                                              {"update selected", menuEntry(w.content->pItemMenu, "Update Selected")}};
        QVERIFY(entries.value(entry));
        // Emitting the signal directly tests the connection from the action to its command,
        // whatever the action's enabled or visible state is for this kind.
        emit entries.value(entry)->triggered(true);
        // Questions are kept apart from dialogs, so they are put in front of them here: if
        // anything was asked, events.first() is a question. With several questions the last one
        // would come first.
        for (const QString& question : w.asked) {
            events.prepend("ask: " + question);
        }
        QVERIFY2(!events.isEmpty() && events.first().startsWith(first), qPrintable(events.join(" | ")));
    }

    // ---- catalogue ----

    void catalogueCommands_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("mode"); // -1: no dialog
        QTest::addRow("books: sync does nothing") << 100 << true << 0 << false << -1;
        QTest::addRow("books: import does nothing") << 100 << false << 0 << false << -1;
        QTest::addRow("coins: sync refused") << 22 << true << -1 << true << -1;
        QTest::addRow("coins: sync confirmed") << 22 << true << 0 << true << 1;
        // The import rows answer No on purpose. If the import did ask, the refusal would show up
        // in the list of questions.
        QTest::addRow("coins: import asks nothing") << 22 << false << -1 << false << 0;
        QTest::addRow("stamps: import") << 23 << false << -1 << false << 0;
    }
    void catalogueCommands() {
        QFETCH(int, kind);
        QFETCH(bool, sync);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(int, mode);
        OnlineWindow w(kind, {"A"});
        w.answer = answer;
        QList<int> modes;
        bool heldWhileRunning = false;
        // The check inside the lambda returns from the lambda alone. After a wrong dialog class
        // the test goes on, with the failure recorded and modes left empty.
        w.content->setOnlineDialogRunner([&](QDialog* frame) {
            auto* catalogue = qobject_cast<CDazIdArozoduvazDlgWin*>(frame);
            QVERIFY(catalogue);
            modes << catalogue->content->mode;
            // The flag has to be read while the dialog runs, because by the time the command
            // returns it has been released again.
            heldWhileRunning = w.content->autoSaveSuspended;
        });
        sync ? w.content->onSyncColnect() : w.content->onImportColnect();
        const QString question = "Warning: Are You sure?\r\nSynchronization will erase items absent in\r\nColnect collection";
        // Comparing whole lists also catches a question asked twice, as well as one asked where
        // none is expected.
        QCOMPARE(w.asked, asks ? QStringList{question} : QStringList());
        QCOMPARE(modes, mode < 0 ? QList<int>() : QList<int>{mode});
        // Autosave must be held exactly when a dialog ran. For the two book rows mode is -1, the
        // lambda is not entered and the flag stays false.
        QCOMPARE(heldWhileRunning, mode >= 0);
        QVERIFY(!w.content->autoSaveSuspended);
    }

    // The views are refreshed only when the run changed records.
    void catalogueRefreshesOnChange_data() {
        QTest::addColumn<int>("completion");
        QTest::addColumn<int>("rows");
        QTest::addRow("success") << 1 << 2;
        QTest::addRow("changed, then stopped") << -1 << 2;
        QTest::addRow("nothing changed") << 0 << 1;
    }
    void catalogueRefreshesOnChange() {
        QFETCH(int, completion);
        QFETCH(int, rows);
        OnlineWindow w(22, {"A"});
        QCOMPARE(w.rows(), 1);
        w.content->setOnlineDialogRunner([&](QDialog* frame) {
            // The record is appended in all three cases, even for completion 0. The count of 1 in
            // that row therefore means a grid that was not refreshed, not a missing record.
            w.append("Imported");
            qobject_cast<CDazIdArozoduvazDlgWin*>(frame)->content->completion = completion;
        });
        w.content->onImportColnect();
        QCOMPARE(w.rows(), rows);
    }

    // ---- book updater ----

    void bookUpdater_data() {
        QTest::addColumn<int>("retCode");
        QTest::addColumn<int>("rows");
        // The window starts with three records and the runner adds a fourth: 4 means the grid was
        // rebuilt after the run, 3 that it was left as it was.
        QTest::addRow("a run: the grid is rebuilt") << 1 << 4;
        QTest::addRow("closed without running: nothing rebuilt") << 0 << 3;
    }
    void bookUpdater() {
        QFETCH(int, retCode);
        QFETCH(int, rows);
        OnlineWindow w(100, {"A", "B", "C"});
        // Leaving out the middle row makes the expected count of 2 differ both from all the rows
        // and from the range between the first and the last.
        w.selectRows({0, 2});
        // Starts at a count no table can have, so a runner that was not called is not mistaken for
        // an empty table.
        int tableRows = -1;
        bool held = false;
        w.content->setOnlineDialogRunner([&](QDialog* frame) {
            auto* updater = qobject_cast<CBookUpdateDlgWin*>(frame);
            QVERIFY(updater);
            tableRows = updater->content->itemList->rowCount();
            held = w.content->autoSaveSuspended;
            // A record the grid does not show yet tells whether it was rebuilt.
            w.append("D");
            updater->content->retCode = retCode;
        });
        w.content->OnBookUpdater();
        QCOMPARE(tableRows, 2); // the grid's selection
        QVERIFY(held);
        QVERIFY(!w.content->autoSaveSuspended);
        QCOMPARE(w.rows(), rows);
    }

    // ---- cloud: fetching a database ----

    // A database is open and the user refuses: no dialog, no request, and
    // through the manager's bar the bar stays.
    void fetchRefused() {
        OnlineWindow w(22, {"A"}, fake.baseUrl());
        w.answer = -1;
        // The bar has to be showing first, or the last check could not tell that the refusal left
        // it in place.
        w.content->showDatabaseManagerTopBar();
        bool ran = false;
        w.content->setOnlineDialogRunner([&](QDialog*) { ran = true; });
        w.content->onSyncDropBoxWraper();
        QCOMPARE(w.asked, QStringList{"Warning: Your current database will be overwritten!\r\n"
                                      "Would you like to proceed with previous DB restoration?"});
        QVERIFY(!ran);
        QVERIFY(fake.log().isEmpty());
        // isHidden() is used because the window itself is not shown: isVisible() would be false
        // for every child, while isHidden() reports whether the widget itself was hidden.
        QVERIFY(!w.content->pDbManagerBar->isHidden());
    }

    // Without a database nothing is asked; the dialog lists the fake's
    // packages; after a fetch the window leaves the manager.
    void fetchWithoutDatabase_data() {
        QTest::addColumn<bool>("fetched");
        QTest::addRow("fetched") << true;
        QTest::addRow("closed without fetching") << false;
    }
    void fetchWithoutDatabase() {
        QFETCH(bool, fetched);
        // The package is stored before the command starts, since its listing is expected to be
        // complete when the runner receives the dialog.
        QVERIFY(fake.put("/Hoardex/coins_Coins_id-1.hxsync", "a"));
        OnlineWindow w(-1, {}, fake.baseUrl());
        w.content->settings->dropboxToken = QStringLiteral("test-token");
        w.content->showDatabaseManagerTopBar();
        // Disabled beforehand, so that an enabled button afterwards can only come from the
        // command.
        w.content->pSaveButton->setEnabled(false);
        int listed = -1;
        w.content->setOnlineDialogRunner([&](QDialog* frame) {
            auto* cloud = qobject_cast<CDropBoxManagerDlgWin*>(frame);
            QVERIFY(cloud);
            listed = cloud->content()->packageTable()->rowCount();
            // Setting syncDone stands for the result of a fetch without downloading anything. The
            // command reads it once the runner returns and decides from it whether to leave the
            // manager.
            cloud->content()->syncDone = fetched;
        });
        w.content->onSyncDropBoxWraper();
        QVERIFY(w.asked.isEmpty());
        QCOMPARE(listed, 1);
        // The save button, the bar and the two add buttons must change together: all four follow a
        // fetch, and none does when the dialog is just closed.
        QCOMPARE(w.content->pSaveButton->isEnabled(), fetched);
        QCOMPARE(w.content->pDbManagerBar->isHidden(), fetched);
        QCOMPARE(!w.content->pAddButton->isHidden(), fetched);
        QCOMPARE(!w.content->pAddWebButton->isHidden(), fetched);
    }

    // A failed listing (the login the dialog asks for was cancelled) shows
    // no dialog and fetches nothing.
    void fetchListingFails() {
        OnlineWindow w(-1, {}, fake.baseUrl());
        // The login prompt blocks inside onSyncDropBox() with an event loop of its own, so it has
        // to be cancelled from a timer that fires within that loop. No token is set in this test,
        // which is what brings the prompt up.
        QTimer canceller;
        int prompts = 0;
        connect(&canceller, &QTimer::timeout, this, [&] {
            auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Rejecting hides the dialog, so the visibility check keeps a later tick from counting
            // the same prompt twice.
            if (prompt && prompt->isVisible()) {
                ++prompts;
                prompt->reject();
            }
        });
        canceller.start(20);
        bool ran = false;
        w.content->setOnlineDialogRunner([&](QDialog*) { ran = true; });
        QVERIFY(!w.content->onSyncDropBox());
        QCOMPARE(prompts, 1);
        QVERIFY(!ran);
    }

    // ---- cloud: sending the open database ----

    // The upload carries the database file as it is on disk: saved first on
    // Yes, as last saved on No.
    void sendUploadsTheSavedFile_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addRow("save first") << 0 << true;
        QTest::addRow("send as last saved") << -1 << false;
    }
    void sendUploadsTheSavedFile() {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        OnlineWindow w(22, {"First"}, fake.baseUrl());
        w.content->settings->dropboxToken = QStringLiteral("test-token");
        // The first save gives the file whose hash is compared later, and gives the No case
        // something to send.
        QVERIFY(w.content->saveDocument(false));
        const QString dbPath = w.dir.path() + "/Online.hx";
        const QByteArray before = fileSha(dbPath);
        // The change is made in memory only, so the hash on disk differs afterwards just when the
        // command saved first.
        w.db->doc.records.at(0)->setStringValue(0, "Changed", C::etString, "title");
        w.db->localData.modified = true;
        w.answer = answer;
        w.content->OnSendDropBox();
        QCOMPARE(w.asked, QStringList{"Warning: Would you like to save changes before sending?"});
        QCOMPARE(fileSha(dbPath) != before, saved);
        QCOMPARE(w.messages, QStringList{"Message: Synchronization successful"});
        const QStringList packages = QDir(fake.store() + "/Hoardex").entryList({"*.hxsync"});
        QCOMPARE(packages.size(), 1);
        QByteArray out;
        // The script unpacks the uploaded package and its output is parsed as JSON below; the exit
        // code must be 0.
        QCOMPARE(hxtest::runPythonAt(HX_TEST_SOURCE_ROOT "/tests/sync/syncpackage.py",
                                     {"read", fake.store() + "/Hoardex/" + packages.first()}, &out, nullptr, 60000),
                 0);
        const QJsonObject package = QJsonDocument::fromJson(out).object();
        QCOMPARE(package["name"].toString(), QString("Online.hx"));
        // The hash in the package is compared with the file as it is now. On Yes that is the newly
        // saved state, on No still the earlier one.
        QCOMPARE(package["database"].toObject()["sha256"].toString().toLatin1(), fileSha(dbPath));
        QVERIFY(!w.content->autoSaveSuspended);
        // One manager serves every send.
        CDropBoxManager* manager = w.content->dropBoxManager;
        QVERIFY(manager);
        w.content->OnSendDropBox();
        QCOMPARE(w.content->dropBoxManager, manager);
    }

    // Without a token the upload asks for the code: the prompt's layout,
    // and what Done and Cancel hand to the manager. A refused code asks
    // again; Cancel ends the upload.
    void codePrompt_data() {
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("tokenRequests");
        // The empty code costs one token request, which the fake refuses, and so brings the second
        // prompt, where the test cancels: two prompts, one request. Cancelling at once gives one
        // prompt and no request.
        QTest::addRow("Done with an empty code, then Cancel") << true << 2 << 1;
        QTest::addRow("Cancel") << false << 1 << 0;
    }
    void codePrompt() {
        QFETCH(bool, done);
        QFETCH(int, prompts);
        QFETCH(int, tokenRequests);
        OnlineWindow w(22, {"First"}, fake.baseUrl());
        QVERIFY(w.content->saveDocument(false));
        QStringList seen;
        w.content->setOnlineDialogRunner([&](QDialog* prompt) {
            seen << prompt->windowTitle();
            QPushButton* doneButton = nullptr;
            QPushButton* cancelButton = nullptr;
            // A button whose text is not "Done" is taken for Cancel, so this works as long as the
            // prompt has these two buttons.
            for (QPushButton* b : prompt->findChildren<QPushButton*>()) {
                (b->text() == "Done" ? doneButton : cancelButton) = b;
            }
            QVERIFY(doneButton && cancelButton);
            // Every prompt after the first is cancelled. Pressing Done again would be refused
            // again and keep the upload asking.
            if (seen.size() > 1) {
                cancelButton->click();
                return;
            }
            QCOMPARE(prompt->size(), QSize(640, 225));
            // The pair of buttons is centred: 80 + 6 + 80 is 166 wide, and (640 - 166) / 2 gives
            // 237 for Cancel; Done follows at 237 + 80 + 6 = 323. The edit field is centred too,
            // as (640 - 384) / 2 is 128.
            QCOMPARE(doneButton->geometry(), QRect(323, 197, 80, 23));
            QCOMPARE(cancelButton->geometry(), QRect(237, 197, 80, 23));
            QCOMPARE(w.content->dropBoxCodeEdit->geometry(), QRect(128, 150, 384, 15));
            QVERIFY(w.content->dropBoxCodeEdit->text().isEmpty());
            QVERIFY(prompt->findChild<QLabel*>()->text().contains("PASTE DROPBOX CODE HERE:"));
            (done ? doneButton : cancelButton)->click();
        });
        w.content->OnSendDropBox();
        QCOMPARE(seen.size(), prompts);
        QCOMPARE(seen.first(), QString("Dropbox"));
        QCOMPARE(fake.requests("/oauth2/token").size(), tokenRequests);
        if (done) {
            QCOMPARE(w.content->dropBoxManager->getCodeTokenObtain(), QString());
        }
        // Neither way out may leave a token in the settings or a package in the store.
        QVERIFY(w.content->settings->dropboxToken.isEmpty());
        QVERIFY(QDir(fake.store() + "/Hoardex").entryList({"*.hxsync"}).isEmpty());
    }

    // The link of the prompt is shown as text, never as markup.
    void codePromptEscapesTheLink() {
        // The prompt is raised directly with a made-up link, so no upload and no cloud host are
        // needed.
        OnlineWindow w(22, {"First"});
        QString text;
        w.content->setOnlineDialogRunner([&](QDialog* prompt) { text = prompt->findChild<QLabel*>()->text(); });
        w.content->dropBoxTokenExpired("https://127.0.0.1/auth?a=1&b=<i>");
        // The ampersand and both angle brackets must arrive as entities. Left raw, the tag at the
        // end would be taken as italics by a label showing rich text and drop out of the visible
        // link.
        QVERIFY(text.contains("https://127.0.0.1/auth?a=1&amp;b=&lt;i&gt;"));
        QVERIFY(!text.contains("<i>"));
    }
};
HX_TEST(TestOnlineCommands)
#include "tst_onlinecommands.moc"
