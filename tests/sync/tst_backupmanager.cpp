// The backup manager: which backups it lists for each known database, and
// restoring one from it.
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/database/FolderFixtures.h"

#include "database/CDataFile.h"
#include "platform/StandardFolders.h"
#include "settings/CAppSettings.h"
#include "sync/BackupCommands.h"
#include "sync/CBackupManagerDlg.h"
#include "sync/CBackupManagerDlgWin.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"

#include <QPushButton>
#include <QTemporaryDir>

using namespace folderfixtures;

// Drives the backup manager window over a prepared set of databases and backups. init() lays out
// the files anew for each test; most tests then open the window, call checkDir() to fill the list,
// pick a row or a database, and press a button. A BoxAnswerer replies to the boxes this raises.
// Results are read from the dialog's fields and from the files on disk, which carry marks telling
// a backup from the current database.
class TestBackupManager : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> df;

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Writes one backup folder with its database file and one image. The base name ends at the
    // first dot, so "Coins.hx2" holds Coins.hx and the folder Coins. The folder's name is appended
    // to the header and is also the image's content, which makes the backups differ, so a test can
    // tell which one was restored.
    void makeBackup(const QString& folder, const HeaderSpec& header = HeaderSpec()) {
        const QString base = folder.left(folder.indexOf('.'));
        writeFile(path("backups/") + folder + "/" + base + ".hx", headerBytes(header) + folder.toUtf8());
        writeFile(path("backups/") + folder + "/" + base + "/img00000001.jpg", folder.toUtf8());
    }

    // The backup list as its texts' names (the part before the date).
    QStringList listed(CBackupManagerDlg* content) {
        QStringList out;
        for (int i = 0; i < content->backupList()->count(); ++i) {
            // The item carries an index into foundBackups(), which need not equal its row once the
            // list is filtered by database. The backup's name is the folder around the file:
            // ".../Coins.hx2/Coins.hx" gives "Coins.hx2".
            const int index = content->backupList()->item(i)->data(Qt::UserRole).toInt();
            out << QFileInfo(content->foundBackups().at(index).filePath).dir().dirName();
        }
        return out;
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        settings = std::make_unique<CAppSettings>(nullptr);
        settings->backupFolder = path("backups/");
        // The seven bytes "current" at the end mark the live database. Tests in which nothing may
        // be restored look for them afterwards.
        writeFile(path("db/Coins.hx"), headerBytes(HeaderSpec()) + QByteArray("current"));
        // No backup has an image of this number, so its absence after a restore shows that the old
        // image folder was replaced and not merged.
        writeFile(path("db/Coins/img00000009.jpg"), "current");
        HeaderSpec stamps;
        stamps.name = "Stamps";
        // A different id from that of Coins, whose header is the default one, so that backups of
        // Coins are not taken for backups of Stamps.
        stamps.cfuid = "id-2";
        writeFile(path("db/Stamps.hx"), headerBytes(stamps));
        // Missing.hx is not written anywhere. The database box is expected to leave it out.
        settings->databases = QStringList{path("db/Coins.hx"), path("db/Stamps.hx"), path("db/Missing.hx")};
        df = std::make_unique<CDataFile>(nullptr, settings.get(), false);

        for (const char* n : {"0", "1", "2", "3", "4"}) {
            makeBackup(QStringLiteral("Coins.hx") + n);
        }
        // Has the same header as the Coins backups but another base name. It is expected under
        // "All" and not under Coins.
        makeBackup("Coins_69b4d341.hx0");
        // A folder with a two-digit number, which the expected lists do not contain.
        makeBackup("Coins.hx10");
        HeaderSpec oldStamps;
        // A header with another magic is refused, so Old.hx0 must not be listed either.
        oldStamps.magic = "StampsHoardexFile->";
        makeBackup("Old.hx0", oldStamps);
        writeFile(path("backups/Loose.hx1"), "a file, not a backup folder");
    }
    void cleanup() {
        df.reset();
        settings.reset();
    }

    void listsBackupsPerDatabase() {
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CBackupManagerDlg* content = frame.getContent();
        content->checkDir(QString());
        QCOMPARE(frame.size(), QSize(400, 500));
        QCOMPARE(content->size(), QSize(400, 500));
        QCOMPARE(frame.windowTitle(), QString("Backup Manager"));
        AweasomeComboBox* combo = content->databaseCombo();
        // Coins, Stamps and "All". The last entry carries 1000 as its data, although its index is
        // 2.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QString("Coins"));
        QCOMPARE(combo->itemText(2), QString("All"));
        QCOMPARE(combo->itemData(2).toInt(), 1000);
        QCOMPARE(combo->currentIndex(), 2);
        // Three of the things init() put into the folder are absent here: Coins.hx10, Old.hx0 and
        // the plain file Loose.hx1.
        const QStringList all{"Coins.hx0", "Coins.hx1", "Coins.hx2", "Coins.hx3", "Coins.hx4", "Coins_69b4d341.hx0"};
        QCOMPARE(listed(content), all);
        QVERIFY(content->backupList()->item(0)->text().startsWith("Coins("));

        combo->setCurrentIndex(0);
        // The first five entries. Coins_69b4d341.hx0 drops out although its header is that of
        // Coins, so the header alone does not decide which database a backup is listed under.
        QCOMPARE(listed(content), all.mid(0, 5));
        // Choosing a category from code has to move the combo box along. Stamps has no backups, so
        // its list is empty.
        content->setCurrentCat(1);
        QCOMPARE(combo->currentIndex(), 1);
        QVERIFY(listed(content).isEmpty());
        // There is no seventh database here; a number out of range must give an empty list and not
        // a crash.
        content->setCategories(7);
        QVERIFY(listed(content).isEmpty());
    }

    // The restore chooser opens in the backup folder, or the documents
    // folder when that does not exist.
    void restoreChooserStartsInTheBackupFolder_data() {
        QTest::addColumn<bool>("exists");
        QTest::addRow("backup folder") << true;
        QTest::addRow("backup folder missing") << false;
    }
    void restoreChooserStartsInTheBackupFolder() {
        QFETCH(bool, exists);
        if (!exists) {
            // A folder that is not created, which leaves the documents folder as the expected
            // start.
            settings->backupFolder = path("nowhere/");
        }
        QVERIFY(QDir().mkpath(hxplatform::documentsFolder()));
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        BoxAnswerer answer;
        // Cancels the chooser, since the test asks just where it opened.
        answer.folders = QStringList{QString()};
        frame.getContent()->OnRestoreFromPath();
        QCOMPARE(answer.startFolders.size(), 1);
        QCOMPARE(answer.startFolders.first(),
                 QDir::cleanPath(exists ? path("backups") : hxplatform::documentsFolder()));
    }

    // A backup made by hand into another folder is listed when the manager
    // is opened again, beside those of the backup folder.
    void backupMadeElsewhereIsListed() {
        // init() sets no file path or name on the database, because the other tests work from the
        // files alone. This one makes a real backup from it, so the column, the path and the name
        // are filled in first.
        df->doc.docHeader.append(CDataFile::sdtype());
        df->doc.docHeader.last().type = CDataFile::etString;
        df->doc.docHeader.last().fieldId = "title";
        df->construcDataLine(df->doc.defaultLine);
        df->setCFilePath(path("db"));
        df->setCFileName("Coins.hx");
        df->localData.docFolder = path("db/");
        QDir().mkpath(path("elsewhere"));
        {
            BoxAnswerer answer;
            answer.folders = QStringList{path("elsewhere")};
            QVERIFY(backupNow(df.get(), settings.get(), nullptr, BackupStatusLine{}));
        }
        // The name of the new backup is read back from the disk, so the test does not depend on
        // how it is formed.
        const QStringList made = QDir(path("elsewhere")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CBackupManagerDlg* content = frame.getContent();
        content->checkDir(QString());
        QVERIFY2(listed(content).contains(made.first()), qPrintable(listed(content).join(',')));
        QVERIFY(listed(content).contains("Coins.hx0"));
    }

    void headerOfOtherMagicRefused() {
        CBackupManagerDlg::sDBFile info;
        // The same info object is used for both calls. The values checked below come from the
        // second one, which reads a default header: id "id-1" and three items.
        QVERIFY(!CBackupManagerDlg::loadDBInfo(path("backups/Old.hx0/Old.hx"), info));
        QVERIFY(CBackupManagerDlg::loadDBInfo(path("backups/Coins.hx1/Coins.hx"), info));
        QCOMPARE(info.cfuid, QString("id-1"));
        QCOMPARE(info.itemCount, 3);
        QVERIFY(info.created.isValid());
    }

    void restoreFromTheList() {
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CBackupManagerDlg* content = frame.getContent();
        content->checkDir(QString());
        // Shown so that the later check means something: a window that was never visible could not
        // be seen to close.
        frame.show();
        content->backupList()->setCurrentRow(2); // Coins.hx2
        BoxAnswerer answer;
        content->restoreButton()->click();
        // One box, the overwrite warning, which the answerer accepts by default.
        QCOMPARE(answer.texts.size(), 1);
        QVERIFY(answer.texts.first().startsWith("Warning: Your current database will be overwritten!"));
        QCOMPARE(content->restored, 1);
        QVERIFY(!frame.isVisible());
        // The whole file is compared. Its tail "Coins.hx2" differs from that of the other backups,
        // so restoring the wrong row would be noticed.
        QCOMPARE(readAll(path("db/Coins.hx")), readAll(path("backups/Coins.hx2/Coins.hx")));
        // img00000009.jpg of the current database must be gone.
        QCOMPARE(treeOf(path("db/Coins")), QStringList{"img00000001.jpg"});
    }

    // The restored database file is reported, so the window can open it:
    // the one known database of the backup's id, or the new folder a
    // backup of an unknown database went into.
    void restoredFileNamesTheTarget_data() {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("target");
        QTest::addRow("the known database") << true << "db/Coins.hx";
        QTest::addRow("a new folder") << false << "restore/Coins.hx/Coins.hx";
    }
    void restoredFileNamesTheTarget() {
        QFETCH(bool, known);
        QFETCH(QString, target);
        if (!known) {
            // With Stamps as the one known database, the Coins backups belong to no known
            // database, and the restore has to ask for a folder.
            settings->databases = QStringList{path("db/Stamps.hx")};
        }
        QDir().mkpath(path("restore"));
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CBackupManagerDlg* content = frame.getContent();
        content->checkDir(QString());
        frame.show();
        const int row = known ? 2 : 0; // Coins.hx2 among Coins' backups, Coins.hx0 under "All"
        content->backupList()->setCurrentRow(row);
        BoxAnswerer answer;
        answer.folders = QStringList{path("restore")};
        content->restoreButton()->click();
        QCOMPARE(content->restored, 1);
        QCOMPARE(content->restoredFile, path(target));
        QVERIFY(QFileInfo(content->restoredFile).isFile());
        // A known target needs no chooser. An unknown one needs exactly one, and the backup goes
        // into a new folder Coins.hx below the chosen "restore".
        QCOMPARE(answer.choosersSeen, known ? 0 : 1);
    }

    void restoreAnsweredNo() {
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CBackupManagerDlg* content = frame.getContent();
        content->checkDir(QString());
        frame.show();
        content->backupList()->setCurrentRow(0);
        // Refusing the overwrite warning must leave the database as it was and the window open for
        // another choice.
        BoxAnswerer answer(false);
        content->restoreButton()->click();
        QCOMPARE(content->restored, 0);
        QVERIFY(frame.isVisible());
        QCOMPARE(readAll(path("db/Coins.hx")).right(7), QByteArray("current"));
    }

    void twoCopiesOfTheDatabase() {
        // The copy has the same default header and so the same id as db/Coins.hx, which makes the
        // target of a restore ambiguous.
        writeFile(path("copy/Coins.hx"), headerBytes(HeaderSpec()));
        settings->databases.append(path("copy/Coins.hx"));
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CBackupManagerDlg* content = frame.getContent();
        content->checkDir(QString());
        frame.show();
        // The box now holds Coins, Stamps, Coins and "All", so index 2 is the copy and "All" has
        // moved to 3.
        content->databaseCombo()->setCurrentIndex(2); // the second Coins
        QCOMPARE(content->backupList()->count(), 5);
        content->backupList()->setCurrentRow(0);
        BoxAnswerer answer;
        content->restoreButton()->click();
        // The overwrite warning comes first and is accepted, then the notice about several copies.
        // Nothing is restored, yet the window closes, unlike after a refused warning.
        QCOMPARE(answer.texts.size(), 2);
        QVERIFY(answer.texts.at(1).startsWith("Information: Multiple Copies of same database detected!"));
        QCOMPARE(content->restored, 0);
        QVERIFY(!frame.isVisible());
        QCOMPARE(readAll(path("db/Coins.hx")).right(7), QByteArray("current"));
    }

    void restoreFromCustomPath() {
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        CBackupManagerDlg* content = frame.getContent();
        content->checkDir(QString());
        BoxAnswerer answer; // cancels the first chooser
        content->restoreFromPathButton()->click();
        QCOMPARE(answer.choosersSeen, 1);
        // A cancelled chooser keeps the list as it was, with the six backups found under "All".
        QCOMPARE(content->backupList()->count(), 6);

        writeFile(path("elsewhere/Coins.hx7/Coins.hx"), headerBytes(HeaderSpec()));
        // The empty first entry stands for the chooser already cancelled above, so the second
        // chooser gets "elsewhere".
        answer.folders = QStringList{QString(), path("elsewhere")};
        // Moved away from "All" on purpose: the check below then shows that picking a folder
        // switches back to it.
        content->databaseCombo()->setCurrentIndex(0);
        content->restoreFromPathButton()->click();
        QCOMPARE(answer.choosersSeen, 2);
        QCOMPARE(content->databaseCombo()->currentIndex(), 2);
        // The backups of the picked folder replace those of the backup folder and are not added to
        // them.
        QCOMPARE(listed(content), QStringList{"Coins.hx7"});
    }

    void looksRight() {
        CBackupManagerDlgWin frame(df.get(), settings.get(), nullptr);
        frame.getContent()->checkDir(QString());
        frame.getContent()->backupList()->setCurrentRow(1);
        frame.show();
        // Waits until the window is really on screen before its picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QImage shot = frame.grab().toImage();
        // The picture is measured in device pixels, so this also expects a display scale of 1.
        QCOMPARE(shot.size(), QSize(400, 500));
        // Setting HX_SHOTS to a folder keeps the picture there for looking at by eye. Without it
        // nothing is written.
        if (qEnvironmentVariableIsSet("HX_SHOTS")) {
            shot.save(qEnvironmentVariable("HX_SHOTS") + "/backupmanager.png");
        }
    }
};

HX_TEST(TestBackupManager)
#include "tst_backupmanager.moc"
