// Automatic and manual backups with their rotation, and restoring a backup
// over its database or into a new folder; failed copies leave the old
// backups and the target as they were.
#include "tests/common/HeldDisk.h"
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/database/FolderFixtures.h"
#include "tests/database/RecordingImageStore.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/time.h>

using namespace folderfixtures;

namespace {

// Sets a file's or folder's modification time some days back.
void ageBy(const QString& path, int days) {
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(days) * 86400;
    // Access and modification time are both set, in whole seconds; 0 days makes the path look
    // touched just now.
    const struct timeval times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    QVERIFY(utimes(QFile::encodeName(path).constData(), times) == 0);
}

// The name is 204 characters, fine in an ordinary folder. Below a folder of 3880 characters,
// Coins.hx0/Coins/ and this name make 3880 + 1 + 9 + 7 + 204 = 4101, over Linux's path limit of
// 4096, while img00000001.jpg still fits.
const QString kLongName = QString(200, QLatin1Char('L')) + QStringLiteral(".jpg");

} // namespace

// Each test, and each data row, gets an emptied folder, new settings and a new database object
// from init(). The image store is one object for the whole run; openDatabase points it at the
// current picture folder.
class TestBackup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<BehaviourFixture> f;
    std::unique_ptr<CAppSettings> settings;
    RecordingImageStore store;

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    // Ends in a slash, so callers append folder names directly.
    QString backups() const { return path("backups/"); }

    // The open database db/Coins.hx (id "id-1") with two pictures.
    void openDatabase(const QString& folder = QStringLiteral("db")) {
        HeaderSpec h;
        // The bytes after the header tell this file from makeBackup's, which holds the header
        // alone, so comparing contents shows which of the two a copy came from.
        writeFile(path(folder + "/Coins.hx"), headerBytes(h) + QByteArray("records"));
        writeFile(path(folder + "/Coins/img00000001.jpg"), "one");
        writeFile(path(folder + "/Coins/custom-files/a.pdf"), "pdf");
        f->df->setCFilePath(path(folder));
        // The file name carries its extension here, while doc.fileName below does not;
        // localData.docFolder and the store's folder both end in a slash.
        f->df->setCFileName("Coins.hx");
        f->df->localData.docFolder = path(folder + "/");
        f->df->doc.fileName = "Coins";
        store.docFolder = path(folder + "/Coins/");
    }

    // A backup folder with a marker file naming it.
    void makeBackup(const QString& folderName, const QString& marker) {
        // The default header has the id "id-1", the same as the open database's, so the backup
        // counts as one of this database.
        writeFile(backups() + folderName + "/Coins.hx", headerBytes(HeaderSpec()));
        writeFile(backups() + folderName + "/Coins/" + marker, marker.toUtf8());
    }

    QString markerOf(const QString& folderName) {
        // Folders such as custom-files are not listed. A copy of the open database therefore reads
        // "img00000001.jpg", and a folder without Coins/ gives an empty string.
        const QStringList files = QDir(backups() + folderName + "/Coins").entryList(QDir::Files);
        return files.join(',');
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // Nothing of an earlier test or row may remain, since many tests compare whole folder
        // listings. The temporary folder itself goes too and is made again.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        settings = std::make_unique<CAppSettings>(nullptr);
        settings->backupCount = 3;
        settings->backupFolder = backups();
        // Starts empty, so that a restore meets only the databases the test itself lists.
        settings->databases.clear();
        f = std::make_unique<BehaviourFixture>();
        // The field has to exist before open() and addRecord(), which build their records from the
        // field list.
        f->addField(CDataFile::etString, "title");
        f->open();
        // One record is needed: a database without any is not due for a backup.
        f->addRecord();
        f->df->storage = &store;
        f->df->settings = settings.get();
        openDatabase();
    }
    void cleanup() {
        // The store belongs to this class, so the database lets go of it before it is destroyed.
        // The database also goes before the settings, whose plain pointer it was given.
        f->df->storage = nullptr;
        f.reset();
        settings.reset();
    }

    void backupDue_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("due");
        QTest::addRow("no backup yet") << "" << true;
        QTest::addRow("backups off") << "off" << false;
        QTest::addRow("no records") << "empty" << false;
        QTest::addRow("no database open") << "closed" << false;
        QTest::addRow("newest backup made today") << "today" << false;
        // Any of the database's numbers touched today is enough, even when number 0 is days old.
        QTest::addRow("only an older number touched today") << "older today" << false;
        // "old" matches no branch of the test, so the backups keep their ages of 3 and 5 days.
        QTest::addRow("every backup older") << "old" << true;
        QTest::addRow("another database's backup today") << "other" << true;
    }
    void backupDue() {
        QFETCH(QString, setup);
        makeBackup("Coins.hx0", "a");
        makeBackup("Coins.hx1", "b");
        // Ageing comes after the files are written, because creating an entry in a folder sets
        // that folder's time to now. Without it every row would find a backup of today.
        ageBy(backups() + "Coins.hx0", 3);
        ageBy(backups() + "Coins.hx1", 5);
        if (setup == "off") {
            settings->backupCount = 0;
        } else if (setup == "empty") {
            // The list holds plain pointers, so the records are deleted before it is cleared.
            qDeleteAll(f->df->doc.records);
            f->df->doc.records.clear();
        } else if (setup == "closed") {
            f->df->setCFileName(QString());
        } else if (setup == "today") {
            ageBy(backups() + "Coins.hx0", 0);
        } else if (setup == "older today") {
            ageBy(backups() + "Coins.hx1", 0);
        } else if (setup == "other") {
            // Made just now, but under another database's name, so it must not count for Coins.
            writeFile(backups() + "Stamps.hx0/Stamps.hx");
        }
        // The row without backups lacks the folder itself, not only the entries in it.
        if (setup.isEmpty()) {
            QDir(backups()).removeRecursively();
        }
        QTEST(f->df->checkForBackup(), "due");
    }

    void backupFolderGetsSlash() {
        settings->backupFolder = path("backups");
        QVERIFY(f->df->checkForBackup());
        // The corrected folder is written back to the settings, not just used for this one check.
        QCOMPARE(settings->backupFolder, backups());
    }

    void rotation() {
        makeBackup("Coins.hx0", "n0");
        makeBackup("Coins.hx1", "n1");
        makeBackup("Coins.hx2", "n2");
        // With a count of 3 the numbers in use are 0 to 2; 5 lies outside them and is neither
        // moved nor removed.
        makeBackup("Coins.hx5", "n5"); // left from a larger count
        QVERIFY(f->df->doBackup());
        // Hidden entries are listed too, so a journal folder or half-made copy left behind would
        // show.
        QCOMPARE(QDir(backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"Coins.hx0", "Coins.hx1", "Coins.hx2", "Coins.hx5"}));
        QCOMPARE(treeOf(backups() + "Coins.hx0"),
                 (QStringList{"Coins/", "Coins/custom-files/", "Coins/custom-files/a.pdf", "Coins/img00000001.jpg",
                              "Coins.hx"}));
        QCOMPARE(readAll(backups() + "Coins.hx0/Coins.hx"), readAll(path("db/Coins.hx")));
        // Each earlier backup moves up by one: n0 from 0 to 1, n1 from 1 to 2, and n2, the oldest
        // of the three, is gone.
        QCOMPARE(markerOf("Coins.hx1"), QString("n0"));
        QCOMPARE(markerOf("Coins.hx2"), QString("n1"));
        QCOMPARE(markerOf("Coins.hx5"), QString("n5"));
    }

    // A link in the image folder to a file outside it does not bring that
    // file into the backup, and the backup is still made.
    void backupLeavesOutLinksOutOfTheFolder() {
        writeFile(path("private/key.txt"), "secret");
        // The link's target exists and can be read, so it is left out for where it leads and not
        // for being broken.
        QVERIFY(QFile::link(path("private/key.txt"), path("db/Coins/img00000002.jpg")));
        QVERIFY(f->df->doBackup());
        QCOMPARE(treeOf(backups() + "Coins.hx0"),
                 (QStringList{"Coins/", "Coins/custom-files/", "Coins/custom-files/a.pdf", "Coins/img00000001.jpg",
                              "Coins.hx"}));
    }

    void rotationOfOne() {
        settings->backupCount = 1;
        makeBackup("Coins.hx0", "n0");
        QVERIFY(f->df->doBackup());
        QCOMPARE(QDir(backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"Coins.hx0"});
        // The marker is now the database's own picture: the new copy took number 0 and n0 was
        // dropped, with no number 1 to move to.
        QCOMPARE(markerOf("Coins.hx0"), QString("img00000001.jpg"));
    }

    void backupIntoImageFolderRefused() {
        // The folder lies inside the pictures that a backup copies, so the backup would become
        // part of its own source.
        settings->backupFolder = path("db/Coins/backups/");
        // Has to live before the call: the error box is modal and would otherwise wait for a user.
        BoxAnswerer answer;
        QVERIFY(!f->df->doBackup());
        QCOMPARE(answer.texts, QStringList{"Error: Wrong backup folder!"});
        // The refusal comes before the folder is created.
        QVERIFY(!QFileInfo::exists(path("db/Coins/backups")));
    }

    void failedBackupKeepsTheOldOnes() {
        // Long enough that the picture with the long name cannot be copied below it, while the
        // earlier backups' short names still fit.
        const QString deep = deepFolder(path("deep"), 3880);
        settings->backupFolder = deep + "/";
        for (const char* n : {"0", "1", "2"}) {
            writeFile(deep + "/Coins.hx" + n + "/Coins/m" + n, n);
        }
        writeFile(path("db/Coins/") + kLongName, "long");
        BoxAnswerer answer;
        QVERIFY(!f->df->doBackup());
        QCOMPARE(answer.texts, QStringList{"Error: Can't create Backup!"});
        // All three keep their own numbers and no partial copy is left, hidden or not; the markers
        // below show that none was moved.
        QCOMPARE(QDir(deep).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"Coins.hx0", "Coins.hx1", "Coins.hx2"}));
        QCOMPARE(QDir(deep + "/Coins.hx0/Coins").entryList(QDir::Files), QStringList{"m0"});
        QCOMPARE(QDir(deep + "/Coins.hx2/Coins").entryList(QDir::Files), QStringList{"m2"});
    }

    // Backups are written by the writer aside from the window: the window's
    // events run while the copy is held, and nothing of the backup is in
    // place until it is whole.
    // A child process writing the day's backup (three kept, the oldest
    // rotated out) is killed at each step of it in turn. What it leaves
    // never shows a half-made backup under a backup's name, and once the
    // next open has looked at the backups (checkForBackup) they are either
    // the earlier ones under their own numbers, or the new one with the
    // earlier ones moved up, and nothing else.
    void killedBackupLeavesTheEarlierOnes() {
        const QString db = path("db/Coins.hx");
        // The two allowed outcomes in full. In the second, n2 has been rotated out.
        const QStringList before{"Coins.hx0:n0", "Coins.hx1:n1", "Coins.hx2:n2"};
        const QStringList after{"Coins.hx0:new", "Coins.hx1:n0", "Coins.hx2:n1"};
        const QStringList newTree = treeOf(path("db/Coins"));
        // What the backup folder holds, a folder a line: a backup by its
        // marker, or "new" when it is a whole copy of the database.
        const auto contents = [&] {
            QStringList entries;
            const QStringList names =
                QDir(backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& name : names) {
                // A file, such as a journal, has no Coins folder and gets "?", so anything left
                // over makes the listing differ from both outcomes.
                const QString marker = markerOf(name);
                // "new" needs both the full picture tree and the same database bytes.
                const bool whole = treeOf(backups() + name + "/Coins") == newTree &&
                                   readAll(backups() + name + "/Coins.hx") == readAll(db);
                entries << name + ":" + (whole ? QString("new") : marker.isEmpty() ? QString("?") : marker);
            }
            return entries;
        };
        int undone = 0;
        int finished = 0;
        // The number of steps is not known beforehand: the loop ends when the child gets through
        // without being killed.
        for (int step = 1;; ++step) {
            // Every step starts from the same three backups, whatever the last kill left.
            QDir(backups()).removeRecursively();
            makeBackup("Coins.hx0", "n0");
            makeBackup("Coins.hx1", "n1");
            makeBackup("Coins.hx2", "n2");
            for (const QString& name : {"Coins.hx0", "Coins.hx1", "Coins.hx2"}) {
                // Put two days back, as fresh folders would pass for a backup made today.
                ageBy(backups() + name, 2);
            }
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The child is this same test program, told through its environment what to back up,
            // where, how many to keep and at which step to die.
            env.insert("HX_BACKUP_WRITER", db);
            env.insert("HX_BACKUP_FOLDER", backups());
            env.insert("HX_BACKUP_COUNT", "3");
            env.insert("HX_BACKUP_KILL_AT", QString::number(step));
            // Needs no display.
            env.insert("QT_QPA_PLATFORM", "offscreen");
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {"BackupKillWriter"});
            QVERIFY(child.waitForStarted(30000));
            QVERIFY(child.waitForFinished(60000));
            const QByteArray said = child.readAllStandardOutput();
            // A child ended by a signal reports CrashExit, so a normal exit means the step number
            // lies past the last one.
            if (child.exitStatus() == QProcess::NormalExit) {
                // Past the last step: the backup was written whole.
                QVERIFY2(said.contains("done"), said.constData());
                QCOMPARE(contents(), after);
                break;
            }
            // Stops the loop should the child be killed at every number it is given.
            QVERIFY2(step < 100, "the backup was killed at more steps than it has");
            // Under a backup's name only whole backups, at every step.
            for (const QString& entry : contents()) {
                // Only names such as Coins.hx0 are held to this. A journal or a temporary or
                // parked folder may still be there until the next look at the backups.
                if (QRegularExpression("^Coins\\.hx\\d").match(entry).hasMatch()) {
                    QVERIFY2(!entry.endsWith(":?"), qPrintable(QString("step %1: %2").arg(step).arg(entry)));
                }
            }
            // Called for its tidying; whether a backup is due does not matter here.
            f->df->checkForBackup();
            const QStringList left = contents();
            QVERIFY2(left == before || left == after,
                     qPrintable(QString("killed at step %1: %2").arg(step).arg(left.join(' '))));
            // Adds to one of two counters, chosen by which outcome was found.
            ++(left == before ? undone : finished);
        }
        qInfo("killed at %d steps: %d undone, %d finished", undone + finished, undone, finished);
        // The steps reach both sides of the new backup's placing.
        QVERIFY(undone >= 3);
        QVERIFY(finished >= 1);
    }

    // A journal left by a stop is finished from what the program knows: its
    // tokens name no path, and a journal that is not one stays untouched.
    void rotationJournalIsReadStrictly_data() {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QStringList>("left");
        // Everything the test writes apart from the journal itself.
        const QStringList all{"Coins.hx0", "Coins.hx1", "Coins.old-def", "Coins.tmp-abc", "victim"};
        // Number 2 was parked as old-def, and hx1 had not moved yet. Undoing puts old-def back as
        // hx2 and removes the new copy and the journal.
        QTest::addRow("stopped before the new one was placed")
            << QByteArray("hoardex backup rotation 1\nnew abc\nold def\nmove 2 old\nmove 1 2\n")
            << QStringList{"Coins.hx0", "Coins.hx1", "Coins.hx2", "victim"};
        // Once placed, the rotation goes forward: the parked backup and the journal are removed,
        // and nothing returns to number 2.
        QTest::addRow("stopped after it was placed")
            << QByteArray("hoardex backup rotation 1\nnew abc\nold def\nmove 2 old\nplaced\n")
            << QStringList{"Coins.hx0", "Coins.hx1", "Coins.tmp-abc", "victim"};
        // The journal is dropped without being acted on; even the valid token def on its next line
        // has no effect.
        QTest::addRow("a token naming a path") << QByteArray("hoardex backup rotation 1\nnew ../victim\nold def\n")
                                               << QStringList{"Coins.hx0", "Coins.hx1", "Coins.old-def", "Coins.tmp-abc",
                                                              "victim"};
        // Without the right first line the file is not taken for a journal, so it stays along with
        // everything else.
        QTest::addRow("not a rotation's journal") << QByteArray("something else\nnew abc\n") << (all + QStringList{"Coins.rotating"});
    }
    void rotationJournalIsReadStrictly() {
        QFETCH(QByteArray, journal);
        QFETCH(QStringList, left);
        makeBackup("Coins.hx0", "n0");
        makeBackup("Coins.hx1", "n1");
        makeBackup("Coins.old-def", "n2");
        makeBackup("Coins.tmp-abc", "new");
        writeFile(backups() + "victim/keep", "keep");
        writeFile(backups() + "Coins.rotating", journal);
        f->df->checkForBackup();
        // The last row appends Coins.rotating after victim, while the folder is listed by name.
        left.sort();
        QCOMPARE(QDir(backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), left);
        QCOMPARE(readAll(backups() + "victim/keep"), QByteArray("keep"));
    }

    // The finishing of a stopped rotation (here the removal of the parked
    // oldest backup) runs on the writer, the window's events turning.
    void rotationIsFinishedAside() {
        makeBackup("Coins.hx0", "new");
        makeBackup("Coins.hx1", "n0");
        makeBackup("Coins.old-def", "n1");
        // The folders match a rotation with every move done: n1 parked, n0 at 1, the new one at 0.
        // Only the parked folder is still to be removed.
        writeFile(backups() + "Coins.rotating", "hoardex backup rotation 1\nnew abc\nold def\nmove 1 old\nmove 0 1\n"
                                                "move new 0\nplaced\n");
        bool parkedDuring = false;
        // The callback looks at the disk while the work is held, when the parked backup must still
        // exist.
        hxtest::HeldUntilTurn held([&] { parkedDuring = QFileInfo::exists(backups() + "Coins.old-def"); });
        f->df->checkForBackup();
        held.done();
        QVERIFY2(held.turned(), "the window's events did not run while the rotation was finished");
        QVERIFY(parkedDuring);
        QCOMPARE(QDir(backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"Coins.hx0", "Coins.hx1"}));
    }

    void backupIsWrittenAside_data() {
        QTest::addColumn<bool>("manual");
        QTest::addRow("the day's backup") << false;
        QTest::addRow("Backup now") << true;
    }
    void backupIsWrittenAside() {
        QFETCH(bool, manual);
        makeBackup("Coins.hx0", "m0");
        // Number 1 is missing on purpose, so the rotation meets a gap.
        makeBackup("Coins.hx2", "m2");
        QStringList during;
        hxtest::HeldUntilTurn held([&] {
            during = QDir(manual ? path("manual") : backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        });
        const bool written = manual ? f->df->manualBackup(path("manual")) : f->df->doBackup();
        held.done();
        QVERIFY2(held.turned(), "the window's events did not run while the backup was written");
        QVERIFY(written);
        // While the copy is held, the manual folder shows nothing and the day's backups still have
        // their old numbers.
        QCOMPARE(during, manual ? QStringList() : (QStringList{"Coins.hx0", "Coins.hx2"}));
        if (manual) {
            QCOMPARE(QDir(path("manual")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        } else {
            // m0 moves to 1 and m2, at the last of the three numbers, is dropped; nothing stood at
            // 1 to take its place.
            QCOMPARE(QDir(backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                     (QStringList{"Coins.hx0", "Coins.hx1"}));
            QCOMPARE(markerOf("Coins.hx0"), QString("img00000001.jpg"));
            QCOMPARE(markerOf("Coins.hx1"), QString("m0"));
        }
    }

    void manualBackupName() {
        // The stamp is the time in seconds written in hex: 1773458241 is 69b4d341.
        QCOMPARE(CDataFile::manualBackupName("Coins", 1773458241), QString("Coins_69b4d341.hx0"));
    }

    void manualBackup_data() {
        QTest::addColumn<bool>("ofOpenDatabase");
        QTest::addRow("the open database") << true;
        QTest::addRow("a database file") << false;
    }
    void manualBackup() {
        QFETCH(bool, ofOpenDatabase);
        if (!ofOpenDatabase) {
            // With no database open, the other overload has to work from the file's path alone.
            f->df->setCFileName(QString());
        }
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(ofOpenDatabase ? f->df->manualBackup(path("manual"))
                               : f->df->manualBackup(path("db/Coins.hx"), path("manual")));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const QStringList made = QDir(path("manual")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(made.size(), 1);
        bool found = false;
        // The name holds the second it was made in, which may pass during the call, so every
        // second from before to after is tried.
        for (qint64 s = before; s <= after; ++s) {
            found = found || made.first() == CDataFile::manualBackupName("Coins", s);
        }
        QVERIFY2(found, qPrintable(made.first()));
        // Takes off ".hx0": Coins_69b4d341.hx0 leaves Coins_69b4d341, the name the database file
        // and its picture folder carry inside.
        const QString stem = made.first().chopped(4);
        QCOMPARE(treeOf(path("manual/") + made.first()),
                 (QStringList{stem + "/", stem + "/custom-files/", stem + "/custom-files/a.pdf",
                              stem + "/img00000001.jpg", stem + ".hx"}));
        // Only the names change; the bytes are copied as they are.
        QCOMPARE(readAll(path("manual/") + made.first() + "/" + stem + ".hx"), readAll(path("db/Coins.hx")));
    }

    void failedManualBackupLeavesNothing() {
        const QString deep = deepFolder(path("deep"), 3880);
        writeFile(path("db/Coins/") + kLongName, "long");
        BoxAnswerer answer;
        QVERIFY(!f->df->manualBackup(deep));
        QCOMPARE(answer.texts, QStringList{"Error: Can't create Backup!"});
        // The chosen folder was there before and stays, but empty, hidden entries included.
        QVERIFY(QDir(deep).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    }

    void restoreOverKnownDatabase() {
        settings->databases = QStringList{path("db/Coins.hx")};
        makeBackup("Coins.hx1", "old.jpg");
        // Written over makeBackup's bare header, so that the restored file can be told from the
        // one it replaces.
        writeFile(backups() + "Coins.hx1/Coins.hx", headerBytes(HeaderSpec()) + QByteArray("older records"));
        QCOMPARE(f->df->restoreBackup(backups() + "Coins.hx1/Coins.hx"), 0);
        QCOMPARE(readAll(path("db/Coins.hx")), readAll(backups() + "Coins.hx1/Coins.hx"));
        // The picture folder is replaced and not merged: img00000001.jpg and custom-files are
        // gone.
        QCOMPARE(treeOf(path("db")), (QStringList{"Coins/", "Coins/old.jpg", "Coins.hx"}));
        // The path was listed already and is not added twice.
        QCOMPARE(settings->databases, QStringList{path("db/Coins.hx")});
    }

    void restoreIntoNewFolder() {
        // Takes the name Coins in the chosen folder, so the restore has to find another.
        writeFile(path("target/Coins.hx"), "someone else's");
        writeFile(backups() + "Coins_69b4d341.hx0/Coins_69b4d341/img00000001.jpg", "pic");
        writeFile(backups() + "Coins_69b4d341.hx0/Coins_69b4d341.hx", headerBytes(HeaderSpec()));
        BoxAnswerer answer;
        answer.folders = QStringList{path("target")};
        QCOMPARE(f->df->restoreBackup(backups() + "Coins_69b4d341.hx0/Coins_69b4d341.hx"), 0);
        QCOMPARE(answer.choosersSeen, 1);
        // The stamp is dropped and a 1 added because Coins.hx is taken. The new folder, the file
        // and the picture folder all use the name Coins1.
        QCOMPARE(treeOf(path("target")), (QStringList{"Coins.hx", "Coins1.hx/", "Coins1.hx/Coins1/",
                                                      "Coins1.hx/Coins1/img00000001.jpg", "Coins1.hx/Coins1.hx"}));
        QCOMPARE(settings->databases, QStringList{path("target/Coins1.hx/Coins1.hx")});
        QCOMPARE(readAll(path("target/Coins.hx")), QByteArray("someone else's"));
    }

    void restoreCancelledOrRefused_data() {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<int>("result");
        QTest::addRow("folder choice cancelled") << "Coins.hx0/Coins.hx" << -1;
        QTest::addRow("not a database") << "Junk.hx0/Junk.hx" << -1;
        QTest::addRow("no id") << "NoId.hx0/NoId.hx" << -1;
        // No file is written for this row, so the path leads nowhere.
        QTest::addRow("missing") << "Missing.hx0/Missing.hx" << -1;
    }
    void restoreCancelledOrRefused() {
        QFETCH(QString, backup);
        makeBackup("Coins.hx0", "a.jpg");
        writeFile(backups() + "Junk.hx0/Junk.hx", "not a database at all");
        HeaderSpec noId;
        noId.cfuid.clear();
        writeFile(backups() + "NoId.hx0/NoId.hx", headerBytes(noId));
        // Taken once all the backups are written. It covers the database, the backups and any new
        // folder, so a refused restore must leave no trace at all.
        const QStringList before = treeOf(m_dir.path());
        BoxAnswerer answer; // cancels the folder chooser
        QTEST(f->df->restoreBackup(backups() + backup), "result");
        QCOMPARE(treeOf(m_dir.path()), before);
    }

    void restoreWithTwoCopiesOfTheDatabase() {
        writeFile(path("copy/Coins.hx"), headerBytes(HeaderSpec()));
        // Both files have the id "id-1", so the id alone does not settle which one to restore
        // over.
        settings->databases = QStringList{path("db/Coins.hx"), path("copy/Coins.hx")};
        makeBackup("Coins.hx0", "a.jpg");
        f->df->setCFileName(QString()); // neither is open
        const QStringList before = treeOf(m_dir.path());
        // The result 1 differs from the -1 of a refusal, and neither copy is touched.
        QCOMPARE(f->df->restoreBackup(backups() + "Coins.hx0/Coins.hx"), 1);
        QCOMPARE(treeOf(m_dir.path()), before);

        f->df->setCFileName("Coins.hx"); // db/Coins.hx is open: it is the target
        QCOMPARE(f->df->restoreBackup(backups() + "Coins.hx0/Coins.hx"), 0);
        QCOMPARE(treeOf(path("db")), (QStringList{"Coins/", "Coins/a.jpg", "Coins.hx"}));
        // The copy that is not open keeps its single file.
        QCOMPARE(treeOf(path("copy")), QStringList{"Coins.hx"});
    }

    void failedRestoreKeepsTheTarget() {
        // The target is the deep one here: 3900 + 7 for /Coins/ + 204 = 4111 characters is too
        // long for the backup's long picture name.
        const QString deep = deepFolder(path("deep"), 3900);
        // openDatabase puts the temporary folder in front itself, so that part and its slash are
        // cut off.
        openDatabase(deep.mid(m_dir.path().size() + 1));
        settings->databases = QStringList{deep + "/Coins.hx"};
        makeBackup("Coins.hx0", "a.jpg");
        writeFile(backups() + "Coins.hx0/Coins/" + kLongName, "long");
        const QByteArray file = readAll(deep + "/Coins.hx");
        const QStringList images = treeOf(deep);
        // A copy that fails part way gives -2, apart from the -1 of a refused or cancelled
        // restore.
        QCOMPARE(f->df->restoreBackup(backups() + "Coins.hx0/Coins.hx"), -2);
        QCOMPARE(readAll(deep + "/Coins.hx"), file);
        // The listing includes hidden entries, so pictures already copied or set aside would show
        // up.
        QCOMPARE(treeOf(deep), images);
    }
};

HX_TEST(TestBackup)
#include "tst_backup.moc"
