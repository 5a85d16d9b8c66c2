// The main window's backup commands: "Backup now" with its status lines, the
// backup manager (save question, autosave held, the restored database
// opened) and the automatic backup after a database was opened.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "sync/CBackupManagerDlg.h"
#include "sync/CBackupManagerDlgWin.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/database/FolderFixtures.h"
#include "tests/mainwindow/SampleFixture.h"
#include "widgets/AweasomeListWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace folderfixtures;

namespace {

// Turns the fixture's result into a bool for QVERIFY: an empty result counts as a failed copy, so
// a test stops before it works on a missing database.
bool copySample(const QString& name, const QString& folder) {
    return !samplefixture::copySample(name, folder).isEmpty();
}

// OnOpenDoc is given no path, so folder and name have to be in the data file before the call.
// "/t/Coins.hx" is split into "/t" and "Coins.hx".
void openFile(CDedorazor& content, const QString& path) {
    const QFileInfo file(path);
    content.datafile->setCFilePath(file.absolutePath());
    content.datafile->setCFileName(file.fileName());
    content.OnOpenDoc(true);
}

// A folder that does not exist yet gives an empty list rather than an error, so callers can poll
// this while a backup is still to be written.
QStringList subfolders(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Searches the whole list for an exact text, so a false result means the line is nowhere in it,
// not just that another line stands first.
bool statusShows(CDedorazor& content, const QString& text) {
    for (const CStatusWidget::sMessage& message : content.pStatusWidget->messages()) {
        if (message.text == text) {
            return true;
        }
    }
    return false;
}

// Acts on the backup manager once it runs modally: `act` picks a backup
// and restores it, or closes the manager.
class ManagerDriver : public QObject {
public:
    // OnBackupManager returns only after the manager has closed, so a test has to create its
    // driver before that call. The timer keeps ticking in the dialog's own event loop and looks
    // for the manager every 20 ms.
    explicit ManagerDriver(std::function<void(CBackupManagerDlg*)> act) : m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // While a message box or folder chooser lies over the manager, the active modal widget
            // is of another type, the cast gives null and the tick does nothing.
            auto* frame = qobject_cast<CBackupManagerDlgWin*>(QApplication::activeModalWidget());
            // `act` may open further dialogs whose event loops let this timer tick again before
            // `act` has returned. The busy flag keeps such a tick from starting `act` a second
            // time on the same manager.
            if (frame && frame->isVisible() && !m_busy) {
                ++runs;
                m_busy = true;
                m_act(frame->getContent());
                m_busy = false;
            }
        });
        m_timer.start(20);
    }
    // Tests expect exactly 1: 0 means the manager never showed, and more means it was still open
    // on a later tick after `act` had returned.
    int runs = 0;

private:
    std::function<void(CBackupManagerDlg*)> m_act;
    QTimer m_timer;
    bool m_busy = false;
};

// Selects the listed backup held in the folder `folderName` and restores it.
void restoreListed(CBackupManagerDlg* manager, const QString& folderName) {
    for (int i = 0; i < manager->backupList()->count(); ++i) {
        // The item carries its index into foundBackups(), so the row number is not used for the
        // lookup and the two orders may differ.
        const int index = manager->backupList()->item(i)->data(Qt::UserRole).toInt();
        // Compares the folder directly around the file: "backups/Coins.hx0/Coins.hx" gives
        // "Coins.hx0".
        if (QFileInfo(manager->foundBackups().at(index).filePath).dir().dirName() == folderName) {
            manager->backupList()->setCurrentRow(i);
            manager->restoreButton()->click();
            return;
        }
    }
    // Without a match the manager still has to close, or OnBackupManager would never return. The
    // test then fails at its later comparisons instead of hanging.
    manager->window()->close();
}

const QString kRestored = QStringLiteral("Backup database restored!");

} // namespace

class TestDedorazorBackup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row too, so backup folders and database lists pointing
    // into a deleted temporary folder do not reach the next run.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void backupNow_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addRow("a folder chosen") << true;
        QTest::addRow("chooser cancelled") << false;
    }
    void backupNow() {
        QFETCH(bool, chosen);
        QTemporaryDir dir;
        writeFile(dir.filePath("db/Coins.hx"), headerBytes(HeaderSpec()));
        writeFile(dir.filePath("db/Coins/img00000001.jpg"), "one");
        QDir().mkpath(dir.filePath("manual"));
        CDedorazor content(nullptr);
        // The data file is filled by hand instead of through OnOpenDoc, so the automatic backup
        // that follows an opening plays no part here.
        CDataFile* data = content.datafile;
        CDataFile::sdtype field;
        field.type = CDataFile::etString;
        field.fieldId = "title";
        data->doc.docHeader.append(field);
        data->construcDataLine(data->doc.defaultLine);
        data->setCFilePath(dir.filePath("db"));
        data->setCFileName("Coins.hx");

        BoxAnswerer answer;
        // One entry answers the one chooser expected; a null string plays the cancelled chooser.
        answer.folders = QStringList{chosen ? dir.filePath("manual") : QString()};
        content.manualBackupNow();
        QCOMPARE(answer.choosersSeen, 1);
        const QStringList made = QDir(dir.filePath("manual")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), chosen ? 1 : 0);
        if (chosen) {
            // Only the start of the folder name is checked, as the part after "Coins_" is not
            // fixed by the test.
            QVERIFY(made.first().startsWith("Coins_"));
            QCOMPARE(content.pStatusWidget->messages().first().text, QString("Backing up database...done"));
        }
        if (!chosen) {
            // Looks at all lines and only at their beginning, so a line left from a started but
            // unfinished backup would fail as well.
            for (const CStatusWidget::sMessage& message : content.pStatusWidget->messages()) {
                QVERIFY(!message.text.startsWith("Backing up"));
            }
        }
    }

    // Unsaved changes are offered for saving before the manager runs; the
    // autosave is held while it runs; closing it restores and opens nothing.
    void managerAsksToSaveFirst_data() {
        QTest::addColumn<bool>("modified");
        // The number the question returns: 0 is Yes and 1 is No. In the last row no question comes
        // up, so its 0 is never used.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stillModified");
        QTest::addRow("unsaved, Yes saves") << true << 0 << true << false;
        QTest::addRow("unsaved, No keeps them unsaved") << true << 1 << true << true;
        QTest::addRow("nothing unsaved") << false << 0 << false << false;
    }
    void managerAsksToSaveFirst() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QTemporaryDir dir;
        QVERIFY(copySample("Coins.hx", dir.path()));
        CDedorazor content(nullptr);
        content.settings->backupCount = 0;
        content.settings->backupFolder = dir.filePath("backups/");
        openFile(content, dir.filePath("Coins.hx"));
        QVERIFY(!content.datafile->isDocEmpty());
        // Only the flag is set, after the opening; the contents stay as loaded, so the flag alone
        // decides whether the question appears.
        content.datafile->localData.modified = modified;

        QStringList questions;
        content.setAskFunction([&](const QString& text, const QString& title) {
            questions << title + ": " + text;
            return answer;
        });
        // Has to be sampled inside the driver, because the hold is already released when
        // OnBackupManager returns. Starting at false, it also fails the test if the manager never
        // ran.
        bool suspendedWhileShown = false;
        ManagerDriver driver([&](CBackupManagerDlg* manager) {
            suspendedWhileShown = content.autoSaveSuspended;
            manager->window()->close();
        });
        content.OnBackupManager();
        QCOMPARE(driver.runs, 1);
        const QStringList expected{"Warning: All unsaved data will be lost!\r\nWould you like to save changes?"};
        QCOMPARE(questions, asked ? expected : QStringList());
        QTEST(content.datafile->localData.modified, "stillModified");
        QVERIFY(suspendedWhileShown);
        QVERIFY(!content.autoSaveSuspended);
        QVERIFY(!statusShows(content, kRestored));
    }

    // A backup restored over the open database replaces what was saved
    // since, and the window shows the restored contents.
    void restoreOverTheOpenDatabase() {
        QTemporaryDir dir;
        QVERIFY(copySample("Coins.hx", dir.path()));
        CDedorazor content(nullptr);
        content.settings->backupCount = 3;
        content.settings->backupFolder = dir.filePath("backups/");
        // The database is listed as known, so the restore goes back over this file; with an empty
        // list, as in the next test, a folder is asked for instead.
        content.settings->databases = QStringList{dir.filePath("Coins.hx")};
        openFile(content, dir.filePath("Coins.hx"));
        // The backup is written only after the opening has returned. Waiting for it here makes
        // sure it holds the original contents and not the change saved below.
        QTRY_COMPARE(subfolders(dir.filePath("backups")), QStringList{"Coins.hx0"});
        const int records = content.datafile->doc.records.size();
        content.datafile->doc.docName = "Changed";
        content.OnSaveDoc();
        // Makes sure file and backup really differ; otherwise the equality checked after the
        // restore would prove nothing.
        QVERIFY(readAll(dir.filePath("Coins.hx")) != readAll(dir.filePath("backups/Coins.hx0/Coins.hx")));

        BoxAnswerer boxes;
        ManagerDriver driver([](CBackupManagerDlg* manager) { restoreListed(manager, "Coins.hx0"); });
        content.OnBackupManager();
        QCOMPARE(driver.runs, 1);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().startsWith("Warning: Your current database will be overwritten!"));
        QCOMPARE(readAll(dir.filePath("Coins.hx")), readAll(dir.filePath("backups/Coins.hx0/Coins.hx")));
        // The name in memory was "Changed", so "Coins" shows that the window loaded the file again
        // and did not merely have it replaced on disk.
        QCOMPARE(content.datafile->doc.docName, QString("Coins"));
        QCOMPARE(content.datafile->doc.records.size(), records);
        QCOMPARE(content.pStatusWidget->messages().first().text, kRestored);
    }

    // A backup of a database the program does not know goes into a new
    // folder the user picks, and the window opens it from there.
    void restoreIntoNewFolderOpensIt() {
        QTemporaryDir dir;
        // The sample is copied straight into a folder named like a backup, so the manager finds
        // one without any backup having run.
        QVERIFY(copySample("Coins.hx", dir.filePath("backups/Coins.hx0")));
        QDir().mkpath(dir.filePath("restore"));
        CDedorazor content(nullptr);
        content.settings->backupCount = 0;
        content.settings->backupFolder = dir.filePath("backups/");
        // The first start registers sample databases; the list is emptied so that the backup's
        // database counts as unknown.
        content.settings->databases.clear();
        QVERIFY(content.datafile->isDocEmpty());

        BoxAnswerer boxes;
        boxes.folders = QStringList{dir.filePath("restore")};
        ManagerDriver driver([](CBackupManagerDlg* manager) { restoreListed(manager, "Coins.hx0"); });
        content.OnBackupManager();
        QCOMPARE(driver.runs, 1);
        QCOMPARE(boxes.choosersSeen, 1);
        // The restore makes a folder named after the file inside the picked one, with the images
        // in "Coins" beside the database: "restore" becomes "restore/Coins.hx/Coins.hx".
        const QString restored = dir.filePath("restore/Coins.hx/Coins.hx");
        QCOMPARE(content.settings->databases, QStringList{restored});
        QCOMPARE(readAll(restored), readAll(dir.filePath("backups/Coins.hx0/Coins.hx")));
        QCOMPARE(QDir(dir.filePath("restore/Coins.hx/Coins")).entryList(QDir::Files).size(),
                 QDir(dir.filePath("backups/Coins.hx0/Coins")).entryList(QDir::Files).size());
        QVERIFY(!content.datafile->isDocEmpty());
        QCOMPARE(QFileInfo(content.datafile->getCFilePath() + "/" + content.datafile->getCFileName()).absoluteFilePath(),
                 QFileInfo(restored).absoluteFilePath());
        QCOMPARE(content.datafile->doc.docName, QString("Coins"));
        QVERIFY(!content.datafile->doc.records.isEmpty());
        QCOMPARE(content.pStatusWidget->messages().first().text, kRestored);
    }

    // Opening a database with records writes the day's backup; a backup
    // folder that cannot take it is offered for changing once, and the
    // next opening the same day writes nothing more.
    void openingWritesTheDailyBackup_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("boxes");
        QTest::addRow("a usable folder") << "backups/" << QStringList{};
        // Two boxes in this order: the error, then the one asking for another folder.
        QTest::addRow("inside the image folder") << "Coins/inside/"
                                                 << QStringList{"Error: Wrong backup folder!", "Backup folder: Backup folder"};
    }
    void openingWritesTheDailyBackup() {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(copySample("Coins.hx", dir.path()));
        CDedorazor content(nullptr);
        content.settings->backupCount = 3;
        content.settings->backupFolder = dir.filePath(folder);
        BoxAnswerer boxes;
        boxes.onBox = [&](CInfoDlgWin* box) {
            // Runs for each box, but only the one with a path field gets the usable folder typed
            // in; the plain error box has none.
            if (QLineEdit* edit = box->getContent()->pathEdit) {
                edit->setText(dir.filePath("backups/"));
            }
        };
        openFile(content, dir.filePath("Coins.hx"));
        QVERIFY(!content.datafile->isDocEmpty());
        // The collection shows at once; the backup follows.
        QVERIFY2(!QFileInfo::exists(dir.filePath("backups/Coins.hx0")), "the open waited for the day's backup");
        QTRY_COMPARE(subfolders(dir.filePath("backups")), QStringList{"Coins.hx0"});
        QTEST(boxes.texts, "boxes");
        // In the second row this shows that the folder typed into the box replaced the unusable
        // one in the settings.
        QCOMPARE(content.settings->backupFolder, dir.filePath("backups/"));
        QCOMPARE(readAll(dir.filePath("backups/Coins.hx0/Coins.hx")), readAll(dir.filePath("Coins.hx")));
        QCOMPARE(QDir(dir.filePath("backups/Coins.hx0/Coins")).entryList(QDir::Files),
                 QDir(dir.filePath("Coins")).entryList(QDir::Files));

        boxes.texts.clear();
        openFile(content, dir.filePath("Coins.hx"));
        // That something does not happen cannot be polled for, so the event loop runs for 100 ms
        // to give a deferred second backup the chance to show up.
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(subfolders(dir.filePath("backups")), QStringList{"Coins.hx0"});
    }
};

HX_TEST(TestDedorazorBackup)
#include "tst_dedorazorbackup.moc"
