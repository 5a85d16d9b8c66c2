// The cloud sync dialog over the local fake of the service: its size, the
// rows and their colours, the login prompt, messages and Escape.
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/database/FolderFixtures.h"
#include "tests/sync/DropboxFake.h"

#include "database/CDataFile.h"
#include "platform/CredentialStore.h"
#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "sync/CDropBoxManager.h"
#include "sync/CDropBoxManagerDlg.h"
#include "sync/DropboxEndpoints.h"
#include "views/CDataGrid.h"
#include "widgets/PasteLineEdit.h"

#include <QPushButton>
#include <QTemporaryDir>

using namespace folderfixtures;

// Drives the cloud sync dialog against a local fake service, so listing, login and import run
// without a network. Before each test, init gives the fake one valid token and one login code,
// points the settings at it and builds an open database with id "id-1". Constructing the frame
// already performs the listing and, without a token, the login prompt. Packages, tokens and prompt
// handlers must therefore be in place before the frame is created.
class TestDropboxManagerDlg : public QObject {
    Q_OBJECT
    DropboxFake fake;
    // One folder serves the whole run and is not emptied between tests, so the tests keep apart by
    // using different subfolders.
    QTemporaryDir m_dir;
    // Declared before df because df holds a raw pointer to it; members are destroyed in reverse
    // order.
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> df;
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Runs f on the login prompt as soon as it is shown.
    void onPrompt(std::function<void(CDropBoxManagerDlg*, QDialog*)> f, CDropBoxManagerDlg** dlg) {
        // The prompt is modal and blocks inside the frame's constructor, so the caller cannot act
        // on it directly. A polling timer still fires in the prompt's own event loop. It must be
        // started before the frame is built.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [=] {
            auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (prompt && prompt->isVisible() && prompt->findChild<PasteLineEdit*>()) {
                // Stopped before f runs, so an event loop entered by f cannot trigger it a second
                // time. The timer is inside its own signal here, hence deleteLater.
                timer->stop();
                timer->deleteLater();
                f(*dlg, prompt);
            }
        });
        timer->start(20);
    }

private slots:
    void initTestCase() {
        QVERIFY(fake.start());
        // Stands in for the browser: opening a page reports success and starts nothing.
        hxplatform::setUrlOpener([](const QUrl&) { return true; });
    }
    void init() {
        QVERIFY(fake.reset());
        QVERIFY(fake.clearStore());
        QVERIFY(fake.config({{"tokens", QJsonArray{"test-token"}}, {"codes", QJsonArray{"good-code-with-22-chars"}}}));
        settings = std::make_unique<CAppSettings>(nullptr, std::make_shared<MemoryCredentialStore>());
        // All three hosts lead to the fake, so no request of the dialog leaves the machine.
        for (const QString& key : {sDropboxEndpoints::apiHostKey, sDropboxEndpoints::contentHostKey,
                                   sDropboxEndpoints::authHostKey}) {
            settings->valueMap.insert(key, fake.baseUrl());
        }
        settings->dropboxToken = QStringLiteral("test-token");
        df = std::make_unique<CDataFile>(nullptr, settings.get(), false);
        df->doc.cfuid = QStringLiteral("id-1");
        df->doc.docName = QStringLiteral("Coins");
        CDataFile::sdtype title;
        title.type = CDataFile::etString;
        title.fieldId = "title";
        df->doc.docHeader.append(title);
        // Built after the title column is appended, so the header is already there when the
        // default line is made.
        df->construcDataLine(df->doc.defaultLine);
        df->setCFilePath(path("open"));
        df->setCFileName(QStringLiteral("coins.hx"));
        // The flag is static and outlives a dialog; without this, a cancelled login in one test
        // could affect the next.
        CDropBoxManager::setWasLoginCanceled(false);
    }
    void cleanup() {
        // The data file goes first, while the settings it points to still exist.
        df.reset();
        settings.reset();
    }

    void layoutAndRows() {
        QVERIFY(fake.put("/Hoardex/coins_Coins_id-1.hxsync", "a"));
        QVERIFY(fake.put("/Hoardex/other_Other_id-10.hxsync", "b"));
        CDropBoxManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CDropBoxManagerDlg* dlg = frame.content();
        QVERIFY(dlg->getNeedParentExec());
        QCOMPARE(frame.size(), QSize(580, 400));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(frame.minimumSize(), frame.maximumSize());
        CDataGrid* table = dlg->packageTable();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->currentRow(), 0);
        QVERIFY(dlg->importButtonWidget()->isEnabled());
        // Keyed by package path, so the check does not depend on the order of the rows.
        QMap<QString, QColor> colours;
        for (int row = 0; row < 2; ++row) {
            colours.insert(table->item(row, 0)->text(), table->item(row, 0)->background().color());
        }
        // The open database's package is cyan, the one whose id only holds it is not.
        QCOMPARE(colours.value("/Hoardex/coins_Coins_id-1.hxsync"), QColor(Qt::cyan));
        QCOMPARE(colours.value("/Hoardex/other_Other_id-10.hxsync"), QColor(Qt::white));
        frame.show();
        frame.grab().save(QDir::tempPath() + "/hx-dropbox-dialog.png");
    }

    void escapeDoesNotClose() {
        CDropBoxManagerDlgWin frame(df.get(), settings.get(), nullptr);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::keyClick(&frame, Qt::Key_Escape);
        QVERIFY(frame.isVisible());
    }

    void onlySuccessCloses() {
        // Created before the frame so that message boxes are answered instead of blocking the
        // test; texts grows by one per message.
        BoxAnswerer answerer;
        CDropBoxManagerDlgWin frame(df.get(), settings.get(), nullptr);
        frame.show();
        frame.content()->OnMessage("Connection ERROR");
        QVERIFY(frame.isVisible());
        frame.content()->OnMessage("Synchronization failed");
        QVERIFY(frame.isVisible());
        frame.content()->OnMessage("Synchronization successful");
        QVERIFY(!frame.isVisible());
        QCOMPARE(answerer.texts.size(), 3);
    }

    // No token: the first listing raises the prompt; cancelling it keeps the
    // dialog from being shown.
    void cancelledLoginShowsNothing() {
        // Must be cleared before the frame exists, since the listing starts in its constructor.
        settings->dropboxToken.clear();
        CDropBoxManagerDlg* dlg = nullptr;
        QSize promptSize;
        onPrompt([&](CDropBoxManagerDlg*, QDialog* prompt) {
            promptSize = prompt->size();
            prompt->reject();
        }, &dlg);
        CDropBoxManagerDlgWin frame(df.get(), settings.get(), nullptr);
        QCOMPARE(promptSize, QSize(640, 225));
        QVERIFY(!frame.content()->getNeedParentExec());
        QCOMPARE(frame.content()->packageTable()->rowCount(), 0);
    }

    // A pasted code holding a blank waits for Done; Done submits it.
    void pastedCodeWithABlank() {
        settings->dropboxToken.clear();
        QVERIFY(fake.put("/Hoardex/coins_Coins_id-1.hxsync", "a"));
        CDropBoxManagerDlg* dlg = nullptr;
        // Starts as true so that the test fails if the prompt never appears and the callback never
        // runs.
        bool submittedByItself = true;
        onPrompt([&](CDropBoxManagerDlg*, QDialog* prompt) {
            auto* edit = prompt->findChild<PasteLineEdit*>();
            // At 27 characters this is longer than the good code, so the blanks, not a short
            // length, are what hold it back.
            edit->setText("good code with a blank 1234");
            // setText is not a paste, so the paste signal is raised by hand.
            emit edit->textPastedAutoSignal();
            submittedByItself = !fake.requests("/oauth2/token").isEmpty();
            edit->setText("good-code-with-22-chars");
            for (auto* button : prompt->findChildren<QPushButton*>()) {
                // Found by its label: if that text changes, nothing is clicked and the prompt
                // stays open with the timer already stopped.
                if (button->text() == "Done") {
                    button->click();
                }
            }
        }, &dlg);
        CDropBoxManagerDlgWin frame(df.get(), settings.get(), nullptr);
        QVERIFY(!submittedByItself);
        // Exactly one request shows that only the good code was sent, never the one with blanks.
        QCOMPARE(fake.requests("/oauth2/token").size(), 1);
        QCOMPARE(settings->dropboxToken, QStringLiteral("test-token"));
        QCOMPARE(frame.content()->packageTable()->rowCount(), 1);
    }

    // Import of a package no known database has: the place is asked, the
    // package installed there, registered and opened.
    void importToAChosenPlace() {
        writeFile(path("src/coins.hx"), headerBytes(HeaderSpec()));
        writeFile(path("src/coins/a.jpg"), "picture");
        QByteArray package;
        QString error;
        // The pieces are joined in memory because the fake stores a package as a whole.
        syncpackage::Writer(path("src/coins.hx"), syncpackage::search(path("src/coins")))
            .write([&](QByteArray& piece) {
                package += piece;
                return true;
            }, error);
        QVERIFY(fake.put("/Hoardex/coins_Coins_id-1.hxsync", package));
        BoxAnswerer answerer;
        CDropBoxManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CDropBoxManagerDlg* dlg = frame.content();
        int opened = 0;
        dlg->setOpenFunction([&] { ++opened; });
        // Only folder is changed; name keeps the value the dialog proposes, which must not be
        // empty. A wrong database name returns false and gives no place.
        dlg->setPlaceChooser([&](const QString& dbName, QString& folder, QString& name) {
            folder = path("chosen");
            return dbName == "Coins" && !name.isEmpty();
        });
        frame.show();
        dlg->OnSync();
        QVERIFY(dlg->syncDone);
        QCOMPARE(opened, 1);
        // The install adds a folder named after the file: "chosen" becomes chosen/coins.hx, and
        // the database inside it is chosen/coins.hx/coins.hx. Pictures sit beside it in coins, as
        // in the source.
        QCOMPARE(df->getCFilePath(), path("chosen/coins.hx"));
        QVERIFY(settings->databases.contains(path("chosen/coins.hx/coins.hx")));
        QCOMPARE(readAll(path("chosen/coins.hx/coins/a.jpg")), QByteArray("picture"));
        QVERIFY(answerer.texts.last().contains("Synchronization successful"));
        QVERIFY(!frame.isVisible());
    }
};

HX_TEST(TestDropboxManagerDlg)
#include "tst_dropboxmanagerdlg.moc"
