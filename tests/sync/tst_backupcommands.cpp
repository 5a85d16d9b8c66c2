// The main window's backup commands: the backup offered after opening a
// database and "Backup now" with its status lines.
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/database/FolderFixtures.h"

#include "database/CDataFile.h"
#include "platform/StandardFolders.h"
#include "settings/CAppSettings.h"
#include "sync/BackupCommands.h"

#include <QLineEdit>
#include <QTemporaryDir>

using namespace folderfixtures;

// Runs the backup commands against real folders in a temporary directory. init() builds fresh
// settings, database files and an open database before each test, and the tests then change a
// setting or two, call backupAfterOpening() or backupNow(), and compare the folders left on disk.
// A BoxAnswerer answers the message boxes and folder choosers in place of a user and records what
// they showed.
class TestBackupCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> df;

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // The temporary directory is shared by all tests of the class, so it is emptied and made
        // again here. Otherwise a backup left by one test would be counted by the next, and the
        // check that no backup folder exists would fail.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        settings = std::make_unique<CAppSettings>(nullptr);
        settings->backupCount = 2;
        settings->backupFolder = path("backups/");
        writeFile(path("db/Coins.hx"), headerBytes(HeaderSpec()));
        // The source of the image that backupOnceADay() expects to find in the backup.
        writeFile(path("db/Coins/img00000001.jpg"), "one");

        // An open database with one record, read from no file.
        df = std::make_unique<CDataFile>(nullptr, settings.get(), false);
        CDataFile::sdtype title;
        title.type = CDataFile::etString;
        title.fieldId = "title";
        df->doc.docHeader.append(title);
        df->construcDataLine(df->doc.defaultLine);
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        df->doc.records.append(record);
        // Points the database built in memory at the files written above, so a backup has a file
        // and an image folder to work from.
        df->setCFilePath(path("db"));
        df->setCFileName("Coins.hx");
        df->localData.docFolder = path("db/");
    }
    void cleanup() {
        // The database was given a plain pointer to the settings, so it goes first.
        df.reset();
        settings.reset();
    }

    void backupOnceADay() {
        QVERIFY(backupAfterOpening(df.get(), settings.get(), nullptr));
        QCOMPARE(treeOf(path("backups")), (QStringList{"Coins.hx0/", "Coins.hx0/Coins/", "Coins.hx0/Coins/img00000001.jpg",
                                                       "Coins.hx0/Coins.hx"}));
        // The second call on the same day makes no new folder and still returns true: having
        // nothing to do counts as success.
        QVERIFY(backupAfterOpening(df.get(), settings.get(), nullptr));
        QCOMPARE(QDir(path("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Coins.hx0"});
    }

    void offAtCountZero() {
        // A count of zero turns the backup off. The call still returns true, and not even the
        // backup folder is made.
        settings->backupCount = 0;
        QVERIFY(backupAfterOpening(df.get(), settings.get(), nullptr));
        QVERIFY(!QFileInfo::exists(path("backups")));
    }

    void failedBackupOffersAnotherFolder() {
        // This target lies inside the database's own image folder, db/Coins, and is refused. An
        // error box and then a box asking for another folder follow.
        settings->backupFolder = path("db/Coins/inside/");
        BoxAnswerer answer;
        answer.onBox = [this](CInfoDlgWin* box) {
            // The hook runs for the error box too, so the path is typed in just where a box has a
            // path field.
            if (QLineEdit* edit = box->getContent()->pathEdit) {
                edit->setText(path("good/"));
            }
        };
        QVERIFY(backupAfterOpening(df.get(), settings.get(), nullptr));
        QCOMPARE(answer.texts, (QStringList{"Error: Wrong backup folder!", "Backup folder: Backup folder"}));
        // The replacement folder is kept in the settings as well as used for this backup.
        QCOMPARE(settings->backupFolder, path("good/"));
        QVERIFY(QFileInfo::exists(path("good/Coins.hx0/Coins.hx")));
    }

    void givingUpEndsTheOffer() {
        settings->backupFolder = path("db/Coins/inside/");
        // The same two boxes appear as in the test above, but they are answered with no, and the
        // call returns false.
        BoxAnswerer answer(false);
        QVERIFY(!backupAfterOpening(df.get(), settings.get(), nullptr));
        QCOMPARE(answer.texts.size(), 2);
    }

    void backupNowWithStatus_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("status");
        const QString busy = "Backing up database...";
        // The columns are the folder picked in the chooser, whether a backup results, and the
        // status calls expected. Cancelling leaves the status untouched, while a refused folder
        // replaces the busy text with the same text plus the error.
        QTest::addRow("a folder chosen") << "manual" << true << QStringList{"add " + busy, "replace " + busy + "done"};
        QTest::addRow("cancelled") << "" << false << QStringList{};
        QTest::addRow("into the image folder") << "db/Coins" << false
                                               << QStringList{"add " + busy, "replace " + busy + "Can't create Backup!"};
    }
    void backupNowWithStatus() {
        QFETCH(QString, folder);
        QFETCH(bool, written);
        QDir().mkpath(path("manual"));
        QStringList status;
        // The prefixes record which of the two callbacks ran, so the comparison covers their order
        // as well as their texts.
        BackupStatusLine line{[&status](const QString& text) { status << "add " + text; },
                              [&status](const QString& text) { status << "replace " + text; }};
        BoxAnswerer answer;
        answer.folders = QStringList{folder.isEmpty() ? QString() : path(folder)};
        QCOMPARE(backupNow(df.get(), settings.get(), nullptr, line), written);
        QTEST(status, "status");
        // Checked for all rows: the cancelled and the refused backup must leave this folder empty.
        QCOMPARE(QDir(path("manual")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), written ? 1 : 0);
    }

    // "Backup now" opens its chooser in the backup folder, or in the
    // documents folder when that is not set or does not exist yet; never in
    // the working folder.
    void chooserStartsInTheBackupFolder_data() {
        QTest::addColumn<QString>("backupFolder"); // relative to the test folder; "" for none
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("inDocuments");
        QTest::addRow("backup folder") << "backups/" << true << false;
        QTest::addRow("backup folder not made yet") << "backups/" << false << true;
        QTest::addRow("no backup folder") << "" << false << true;
    }
    void chooserStartsInTheBackupFolder() {
        QFETCH(QString, backupFolder);
        QFETCH(bool, exists);
        QFETCH(bool, inDocuments);
        // init() has just emptied the test folder, so "backups/" does not exist unless it is made
        // below.
        settings->backupFolder = backupFolder.isEmpty() ? QString() : path(backupFolder);
        if (exists) {
            QDir().mkpath(settings->backupFolder);
        }
        QVERIFY(QDir().mkpath(hxplatform::documentsFolder()));
        // If the working folder were the documents folder, a chooser wrongly opened in the working
        // folder would still pass.
        QVERIFY(QDir::current() != QDir(hxplatform::documentsFolder()));
        BoxAnswerer answer;
        // The one chooser is cancelled, so backupNow() returns false; the test is about where it
        // opened.
        answer.folders = QStringList{QString()};
        QVERIFY(!backupNow(df.get(), settings.get(), nullptr, BackupStatusLine{}));
        QCOMPARE(answer.startFolders.size(), 1);
        // cleanPath() drops the trailing slash, so a setting ending in "backups/" is compared as
        // "backups".
        QCOMPARE(answer.startFolders.first(),
                 QDir::cleanPath(inDocuments ? hxplatform::documentsFolder() : settings->backupFolder));
    }
};

HX_TEST(TestBackupCommands)
#include "tst_backupcommands.moc"
