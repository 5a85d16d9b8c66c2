// Saving the open database: the temporary file, the restore copies graded by
// age, duplicate removal, failures that must leave the last good file, the
// copy and template commands, and the question at exit.
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "platform/DiskWriter.h"
#include "settings/CAppSettings.h"
#include "structure/CLoadTemplateDlgWin.h"
#include "tests/common/HeldDisk.h"
#include "tests/common/HxTest.h"
#include "tests/mainwindow/SampleFixture.h"
#include "widgets/CProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

const QString kName = QStringLiteral("Coins.hx");

void addField(CDataFile* data) {
    CDataFile::sdtype field;
    field.type = CDataFile::etString;
    field.fieldId = QStringLiteral("title");
    field.caption = QStringLiteral("Title");
    field.inList = 1;
    data->doc.docHeader.append(field);
    data->construcDataLine(data->doc.defaultLine);
}

void setText(CDataFile* data, const QString& text) {
    if (data->doc.records.isEmpty()) {
        auto* record = new CDataFile::slinedata;
        data->construcDataLine(record);
        data->doc.records.append(record);
    }
    data->doc.records.first()->setStringValue(0, text, CDataFile::etString, QStringLiteral("title"));
    data->localData.modified = true;
}

// One field, one record holding `text`, named folder/Coins.hx.
void openSaveDatabase(CDedorazor& content, const QString& folder, const QString& text) {
    CDataFile* data = content.datafile;
    addField(data);
    setText(data, text);
    data->doc.docName = QStringLiteral("Coins");
    data->doc.cfuid = QStringLiteral("c0ffee");
    data->setCFilePath(folder);
    data->setCFileName(kName);
    content.setInfoFunction([](const QString& text, const QString&) { QFAIL(qPrintable("unexpected box: " + text)); });
}

// The bytes of a database file whose one record holds `text`.
QByteArray databaseBytes(const QString& text) {
    CDataFile data(nullptr, nullptr, false);
    addField(&data);
    setText(&data, text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    data.save(out, QStringLiteral("/nowhere/"), kName, false, true);
    return buffer.data();
}

QByteArray readSavedFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeDatedFile(const QString& path, const QByteArray& bytes, qint64 timeMs) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    // Written out first: a later flush would set the time again.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(timeMs), QFileDevice::FileModificationTime));
}

void setTime(const QString& path, qint64 timeMs) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(timeMs), QFileDevice::FileModificationTime));
}

qint64 timeOf(const QString& path) {
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

// The record text of a database file read with our reader; empty when it
// does not load.
QString recordText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QDataStream in(&file);
    CDataFile data(nullptr, nullptr, false);
    const QFileInfo info(path);
    if (data.load(in, info.absolutePath() + "/", info.fileName(), nullptr) != 0 || data.doc.records.isEmpty()) {
        return QString();
    }
    return data.fieldToText(data.doc.records.first(), 0, false, false);
}

// `count` records holding "r0", "r1", ... in the one-field database of
// openSaveDatabase.
void fillRecords(CDataFile* data, int count) {
    setText(data, QStringLiteral("r0"));
    for (int i = 1; i < count; ++i) {
        auto* record = new CDataFile::slinedata;
        data->construcDataLine(record);
        record->setStringValue(0, QStringLiteral("r%1").arg(i), CDataFile::etString, QStringLiteral("title"));
        data->doc.records.append(record);
    }
}

// Every record's text of a database file; one "unreadable" when it does not load.
QStringList recordTexts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("unreadable")};
    }
    QDataStream in(&file);
    CDataFile data(nullptr, nullptr, false);
    const QFileInfo info(path);
    if (data.load(in, info.absolutePath() + "/", info.fileName(), nullptr) != 0) {
        return {QStringLiteral("unreadable")};
    }
    QStringList texts;
    for (CDataFile::slinedata* record : qAsConst(data.doc.records)) {
        texts << data.fieldToText(record, 0, false, false);
    }
    return texts;
}

QStringList numberedTexts(int count, int skipped = -1) {
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        if (i != skipped) {
            texts << QStringLiteral("r%1").arg(i);
        }
    }
    return texts;
}

QStringList saveStatusTexts(const CDedorazor& content) {
    QStringList texts;
    for (const CStatusWidget::sMessage& m : content.pStatusWidget->messages()) {
        texts << m.text;
    }
    return texts;
}

// The names of the restore copies and side copies beside the database.
QStringList copiesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList({kName + ".0*"}, QDir::Files, QDir::Name);
    return names;
}

const qint64 kAges[6] = {0, 60000, 900000, 3600000, 10800000, 86400000};

} // namespace

class TestSave : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void saveWritesStatusAndClearsFlag() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "first");
        content.OnSaveDoc();
        const QStringList texts = saveStatusTexts(content);
        QVERIFY2(texts.contains("Saving database...done"), qPrintable(texts.join('|')));
        QVERIFY(!content.datafile->localData.modified);
        QCOMPARE(recordText(dir.filePath(kName)), QString("first"));
        QVERIFY(!QFile::exists(dir.filePath(kName + ".tmp")));
        // The first save of a new database makes no restore copy.
        QCOMPARE(copiesIn(dir.path()), QStringList());
    }

    // The view state is written into the database before the file.
    void viewStateIsStored() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "x");
        content.gridRowHeight = 0x1A0 | 40; // only the low 8 bits are kept
        QVERIFY(content.saveDocument(false));
        QCOMPARE(content.datafile->doc.viewScale, 0xA0 | 40);
        QVERIFY(content.datafile->doc.docProperties.contains("StyleID"));
    }

    // A version moves up into slot s once it is at least the slot's minimum
    // age older than the database was just before the save; 1 ms younger
    // leaves the slot alone.
    void slotAges_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("moves");
        for (int s = 1; s <= 5; ++s) {
            QTest::addRow("slot %d at its minimum age", s) << s << kAges[s] << true;
            QTest::addRow("slot %d one ms short", s) << s << kAges[s] - 1 << false;
        }
    }
    void slotAges() {
        QFETCH(int, slot);
        QFETCH(qint64, age);
        QFETCH(bool, moves);
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 30LL * 86400000;
        const QString below = db + QString(".%1").arg(slot - 1, 3, 10, QChar('0'));
        const QString target = db + QString(".%1").arg(slot, 3, 10, QChar('0'));
        writeDatedFile(db, databaseBytes("current"), t);
        writeDatedFile(below + ".tmphx", databaseBytes("old"), t - age);
        if (slot >= 2) {
            writeDatedFile(below, databaseBytes("middle"), t - 1000);
        }
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "new");
        content.OnSaveDoc();

        QCOMPARE(recordText(db), QString("new"));
        QCOMPARE(recordText(db + ".000"), QString("current"));
        QCOMPARE(timeOf(db + ".000"), t);
        if (moves) {
            QCOMPARE(recordText(target), QString("old"));
            QCOMPARE(timeOf(target), t - age);
            // The side copy below is made again from its own slot.
            QCOMPARE(recordText(below + ".tmphx"), slot >= 2 ? QString("middle") : QString("current"));
        } else {
            QVERIFY(!QFile::exists(target));
            QCOMPARE(recordText(below + ".tmphx"), QString("old"));
        }
    }

    // Two saves within a minute: ".000" holds the version before the last
    // save and nothing reaches ".001".
    void twiceWithinAMinute() {
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 86400000;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "v1");
        content.OnSaveDoc();
        setTime(db, t);
        setText(content.datafile, "v2");
        content.OnSaveDoc();
        setTime(db, t + 30000);
        setText(content.datafile, "v3");
        content.OnSaveDoc();
        QCOMPARE(recordText(db), QString("v3"));
        QCOMPARE(recordText(db + ".000"), QString("v2"));
        QCOMPARE(recordText(db + ".000.tmphx"), QString("v1"));
        QCOMPARE(copiesIn(dir.path()), QStringList({kName + ".000", kName + ".000.tmphx"}));
    }

    // The versions kept beside the database are files of their own once the
    // save is done: a program that rewrites the database in place afterwards
    // (a sync tool, an editor) leaves every restore and side copy as it was.
    // A database reached through a symbolic link gets copies that are
    // regular files holding the linked file's version and time.
    void keptVersionsAreIndependentOfTheDatabase_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::addRow("database file") << false;
        QTest::addRow("symbolic link to the database") << true;
    }
    void keptVersionsAreIndependentOfTheDatabase() {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 86400000;
        if (throughLink) {
            QVERIFY(QDir(dir.path()).mkdir("real"));
            writeDatedFile(dir.filePath("real/" + kName), databaseBytes("v1"), t);
            QVERIFY(QFile::link(dir.filePath("real/" + kName), db));
        } else {
            writeDatedFile(db, databaseBytes("v1"), t);
        }
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "v2");
        content.OnSaveDoc();
        setTime(db, t + 30000);
        setText(content.datafile, "v3");
        content.OnSaveDoc();
        QCOMPARE(recordText(db + ".000"), QString("v2"));
        QCOMPARE(recordText(db + ".000.tmphx"), QString("v1"));
        QCOMPARE(timeOf(db + ".000.tmphx"), t);
        for (const char* name : {".000", ".000.tmphx"}) {
            QVERIFY2(!QFileInfo(db + name).isSymLink(), name);
        }

        // Rewritten in place, truncated and with a new time.
        writeDatedFile(db, databaseBytes("elsewhere"), t + 90000);
        QCOMPARE(recordText(db + ".000"), QString("v2"));
        QCOMPARE(timeOf(db + ".000"), t + 30000);
        QCOMPARE(recordText(db + ".000.tmphx"), QString("v1"));
        QCOMPARE(timeOf(db + ".000.tmphx"), t);
        if (throughLink) {
            QCOMPARE(recordText(dir.filePath("real/" + kName)), QString("v1"));
        }
    }

    // A day between saves carries one version up through every slot; the
    // duplicates go and only the highest slot keeps it.
    void duplicatesKeepTheHighestSlot() {
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        const qint64 day = 86400000;
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 10 * day;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "v1");
        content.OnSaveDoc();
        setTime(db, t);
        setText(content.datafile, "v2");
        content.OnSaveDoc();
        setTime(db, t + day);
        setText(content.datafile, "v3");
        content.OnSaveDoc();

        QCOMPARE(recordText(db), QString("v3"));
        QCOMPARE(recordText(db + ".000"), QString("v2"));
        QCOMPARE(recordText(db + ".005"), QString("v1"));
        QCOMPARE(timeOf(db + ".005"), t);
        for (const char* gone : {".001", ".002", ".003", ".004", ".001.tmphx", ".002.tmphx", ".003.tmphx", ".004.tmphx"}) {
            QVERIFY2(!QFile::exists(db + gone), gone);
        }
        QCOMPARE(recordText(db + ".000.tmphx"), QString("v2"));
    }

    // A side copy whose header does not read is dropped instead of moving
    // up, the rotation stops there, and the new version still replaces the
    // database.
    void unreadableVersionIsDropped() {
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 86400000;
        writeDatedFile(db, databaseBytes("current"), t);
        writeDatedFile(db + ".000.tmphx", "not a database at all", t - 120000);
        writeDatedFile(db + ".001", databaseBytes("older"), t - 200000);
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "new");
        content.OnSaveDoc();
        QCOMPARE(recordText(db), QString("new"));
        QCOMPARE(recordText(db + ".000"), QString("current"));
        QVERIFY(!QFile::exists(db + ".000.tmphx"));
        QCOMPARE(recordText(db + ".001"), QString("older"));
    }

    // The temporary file cannot be made: "Can't save DB!", and the database
    // file, its copies and the unsaved-changes flag stay as they were.
    void unwritableTemporaryFile_data() {
        QTest::addColumn<bool>("parentIsFile");
        QTest::addRow("folder below a regular file") << true;
        QTest::addRow("a folder in the temporary file's place") << false;
    }
    void unwritableTemporaryFile() {
        QFETCH(bool, parentIsFile);
        QTemporaryDir dir;
        QString folder = dir.path();
        const QByteArray old = databaseBytes("old");
        if (parentIsFile) {
            writeDatedFile(dir.filePath("plain"), "a file", QDateTime::currentMSecsSinceEpoch());
            folder = dir.filePath("plain/sub");
        } else {
            writeDatedFile(dir.filePath(kName), old, QDateTime::currentMSecsSinceEpoch() - 100000);
            QVERIFY(QDir(dir.path()).mkdir(kName + ".tmp"));
        }
        CDedorazor content(nullptr);
        openSaveDatabase(content, folder, "new");
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString& title) { boxes << title + ": " + text; });
        content.OnSaveDoc();
        QCOMPARE(boxes, QStringList{"Error: Can't save DB!"});
        QVERIFY(content.datafile->localData.modified);
        QVERIFY(!content.errorString().isEmpty());
        QVERIFY(saveStatusTexts(content).contains("Saving database...failed"));
        if (!parentIsFile) {
            QCOMPARE(readSavedFile(dir.filePath(kName)), old);
            QCOMPARE(copiesIn(dir.path()), QStringList());
        }
    }

    // A disk that fills up part way through the write (the file-size limit
    // makes write(2) fail as a full disk does).
    void diskFullPartWay() {
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        const QByteArray old = databaseBytes("old");
        writeDatedFile(db, old, QDateTime::currentMSecsSinceEpoch() - 100000);
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), QString(200000, QChar('x')));
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString&) { boxes << text; });

        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool savedOk = content.saveDocument(false);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!savedOk);
        QCOMPARE(boxes, QStringList{"Can't save DB!"});
        QCOMPARE(readSavedFile(db), old);
        QCOMPARE(recordText(db), QString("old"));
        QVERIFY(!QFile::exists(db + ".tmp"));
        QCOMPARE(copiesIn(dir.path()), QStringList());
        QVERIFY(content.datafile->localData.modified);
        // With room again the same database saves.
        QVERIFY(content.saveDocument(false));
        QCOMPARE(recordText(db), QString(200000, QChar('x')));
        QCOMPARE(recordText(db + ".000"), QString("old"));
    }

    // A child process saving 200 versions one after the other, killed with
    // SIGKILL at random points and started again from the version on disk:
    // after every kill the database loads and holds the version being saved
    // or the one before, and every restore and side copy loads and holds an
    // older version.
    void killedDuringSavesLeavesAWholeDatabase() {
        // A kill is not a power cut: what is written stays in the page cache,
        // so a memory file system tests the same and keeps the 200 fsynced
        // saves quick.
        const bool memory = QFileInfo("/dev/shm").isDir() && QFileInfo("/dev/shm").isWritable();
        QTemporaryDir dir(memory ? QStringLiteral("/dev/shm/hx-savekill-XXXXXX") : QString());
        QVERIFY(dir.isValid());
        const QString db = dir.filePath(kName);
        const int last = 200;
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);
        const auto versionOf = [](const QString& path) {
            const QString text = recordText(path);
            bool ok = false;
            const int n = text.startsWith('v') ? text.mid(1).toInt(&ok) : -1;
            return ok ? n : -1;
        };
        int onDisk = 0;
        int kills = 0;
        while (onDisk < last) {
            QProcess writer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HX_SAVE_WRITER", db);
            env.insert("HX_SAVE_WRITER_FROM", QString::number(onDisk + 1));
            env.insert("HX_SAVE_WRITER_TO", QString::number(last));
            // The writer shows no window.
            env.insert("QT_QPA_PLATFORM", "offscreen");
            writer.setProcessEnvironment(env);
            writer.setProcessChannelMode(QProcess::SeparateChannels);
            writer.start(QCoreApplication::applicationFilePath(), {"SaveKillWriter"});
            QVERIFY(writer.waitForStarted(30000));
            // Killed once this version is announced, after a random pause.
            const int killAt = onDisk + 35 + int(random.bounded(30u));
            int saving = onDisk;
            int saved = onDisk;
            QByteArray pending;
            const auto readLines = [&] {
                pending += writer.readAllStandardOutput();
                int end;
                while ((end = pending.indexOf('\n')) >= 0) {
                    const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
                    pending.remove(0, end + 1);
                    if (words.size() != 2) {
                        continue;
                    }
                    if (words[0] == "saving") {
                        saving = words[1].toInt();
                    } else if (words[0] == "saved") {
                        saved = words[1].toInt();
                    } else if (words[0] == "failed") {
                        QFAIL(qPrintable("save failed: " + words[1]));
                    }
                }
            };
            bool killed = false;
            while (writer.state() != QProcess::NotRunning) {
                writer.waitForReadyRead(100);
                readLines();
                if (saving >= killAt) {
                    // Anywhere in the save or just after it: a save takes a few ms.
                    QThread::usleep(random.bounded(12000u));
                    writer.kill();
                    killed = true;
                    break;
                }
            }
            if (writer.state() != QProcess::NotRunning) {
                QVERIFY(writer.waitForFinished(30000));
            }
            readLines();
            if (!killed) {
                QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
                QCOMPARE(saved, last);
            } else {
                ++kills;
            }
            const int version = versionOf(db);
            const QByteArray context = QString("seed %1, kill %2, saving %3, saved %4, on disk %5")
                                           .arg(seed).arg(kills).arg(saving).arg(saved).arg(version).toUtf8();
            if (saved == saving) {
                QVERIFY2(version == saved, context.constData());
            } else {
                QVERIFY2(version == saving || version == saving - 1, context.constData());
            }
            for (const QString& name : copiesIn(dir.path())) {
                const int copy = versionOf(dir.filePath(name));
                QVERIFY2(copy >= 1 && copy <= version, (context + ", " + name.toUtf8()).constData());
            }
            onDisk = version;
        }
        QVERIFY(kills >= 1);
        QCOMPARE(versionOf(db), last);
        // The oldest slot has been reached: versions are dated 1,000,000 ms apart.
        QVERIFY(QFile::exists(db + ".005"));
    }

    // The online gallery: unsaved changes are offered for saving first, the
    // gallery runs with the content as its parent, and closing it brings the
    // database manager back unless a template download started.
    void loadTemplate_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("download");
        // Declined changes stay unsaved, so the manager asks again.
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("saved");
        QTest::addRow("changes, yes") << true << true << 0 << false << 1 << true;
        QTest::addRow("changes, no") << true << true << 1 << false << 2 << false;
        QTest::addRow("no changes") << true << false << 0 << false << 0 << false;
        QTest::addRow("no database") << false << false << 0 << false << 0 << false;
        QTest::addRow("download started") << true << false << 0 << true << 0 << false;
    }
    void loadTemplate() {
        QFETCH(bool, open);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, download);
        QFETCH(int, asked);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        content.settings->firstStart = false; // not a first start: the preferences step stays out
        if (open) {
            openSaveDatabase(content, dir.path(), "x");
            content.datafile->localData.modified = modified;
        }
        QStringList questions;
        content.setAskFunction([&](const QString& text, const QString&) {
            questions << text;
            return answer;
        });
        int runs = 0;
        content.setGalleryRunner([&](CLoadTemplateDlgWin* gallery) {
            ++runs;
            QCOMPARE(gallery->parentWidget(), &content);
            QCOMPARE(gallery->windowTitle(), QString("Load Template"));
            if (download) {
                gallery->connectOnOpenDoc(false);
            }
        });
        content.OnLoadTemplate();
        QCOMPARE(runs, 1);
        QCOMPARE(questions.size(), asked);
        QCOMPARE(questions.count("Would you like to save changes?"), asked);
        QCOMPARE(QFile::exists(dir.filePath(kName)), saved);
        QCOMPARE(content.datafile->localData.modified, modified && !saved);
        QCOMPARE(content.managerRunning, !download);
    }

    // A save that fails before the gallery or the database manager keeps
    // the database open with its changes: neither runs.
    void failedSaveKeepsTheDatabase_data() {
        QTest::addColumn<bool>("gallery");
        QTest::addRow("Load Template") << true;
        QTest::addRow("Open") << false;
    }
    void failedSaveKeepsTheDatabase() {
        QFETCH(bool, gallery);
        QTemporaryDir dir;
        writeDatedFile(dir.filePath("file"), "a file", QDateTime::currentMSecsSinceEpoch());
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.filePath("file/sub"), "x");
        content.datafile->localData.modified = true;
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString&) { boxes << text; });
        content.setAskFunction([](const QString&, const QString&) { return 0; });
        int runs = 0;
        content.setGalleryRunner([&](CLoadTemplateDlgWin*) { ++runs; });
        if (gallery) {
            content.OnLoadTemplate();
        } else {
            content.OnOpenDoc(false);
        }
        QCOMPARE(boxes, QStringList{"Can't save DB!"});
        QCOMPARE(runs, 0);
        QVERIFY(!content.managerRunning);
        QVERIFY(!content.autoSaveSuspended);
        QCOMPARE(content.datafile->doc.docName, QString("Coins"));
        QVERIFY(content.datafile->localData.modified);
    }

    // A template copy writes no records and leaves the open database's
    // identity, folders and unsaved-changes flag as they were.
    void templateKeepsTheOpenDatabase() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.filePath("db"), "kept");
        QVERIFY(QDir().mkpath(dir.filePath("db")));
        QVERIFY(content.saveDocument(false));
        content.datafile->localData.modified = true;
        const QString imageFolder = content.m_pStorage->getDocFolder();
        const QString cacheFolder = content.m_pStorage->getCacheFolder();
        content.setSaveNameFunction([&](const QString& caption, const QString&, const QString& filter) {
            [&] {
                QCOMPARE(caption, QString("Save Template"));
                QCOMPARE(filter, QString("Hoardex Files (*.hx)"));
            }();
            return dir.filePath("Shape");
        });
        content.OnSaveTemplate();

        const QString target = dir.filePath("Shape/Shape.hx");
        QVERIFY(QFile::exists(target));
        QVERIFY(QFileInfo(dir.filePath("Shape/Shape")).isDir());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        CDataFile copy(nullptr, nullptr, false);
        QCOMPARE(copy.load(in, dir.filePath("Shape") + "/", "Shape.hx", nullptr), 0);
        QCOMPARE(copy.doc.records.size(), 0);
        QCOMPARE(copy.doc.docHeader.size(), 1);
        QCOMPARE(copy.doc.docName, QString("Coins Template"));
        QVERIFY(copy.doc.cfuid != QString("c0ffee") && !copy.doc.cfuid.isEmpty());

        CDataFile* open = content.datafile;
        QCOMPARE(open->doc.docName, QString("Coins"));
        QCOMPARE(open->doc.cfuid, QString("c0ffee"));
        QCOMPARE(open->getCFilePath(), dir.filePath("db"));
        QCOMPARE(open->getCFileName(), kName);
        QVERIFY(open->localData.modified);
        QCOMPARE(content.m_pStorage->getDocFolder(), imageFolder);
        QCOMPARE(content.m_pStorage->getCacheFolder(), cacheFolder);
    }

    // "Save As" copies the pictures and goes on with the copy; a copy that
    // cannot be written leaves the open database as it was.
    void saveAsSwitchesToTheCopy_data() {
        QTest::addColumn<bool>("writable");
        QTest::addRow("written") << true;
        QTest::addRow("target cannot be written") << false;
    }
    void saveAsSwitchesToTheCopy() {
        QFETCH(bool, writable);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.filePath("db"), "copied");
        QVERIFY(QDir().mkpath(dir.filePath("db/Coins")));
        writeDatedFile(dir.filePath("db/Coins/1.jpg"), "picture", QDateTime::currentMSecsSinceEpoch());
        QVERIFY(content.saveDocument(false));
        if (!writable) {
            // The package folder's place is taken by a file: nothing can be made in it.
            writeDatedFile(dir.filePath("Copy"), "in the way", QDateTime::currentMSecsSinceEpoch());
        }
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString&) { boxes << text; });
        content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return dir.filePath("Copy"); });
        content.datafile->localData.modified = true;
        content.OnSaveCopy();

        CDataFile* open = content.datafile;
        if (writable) {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(recordText(dir.filePath("Copy/Copy.hx")), QString("copied"));
            QCOMPARE(readSavedFile(dir.filePath("Copy/Copy/1.jpg")), QByteArray("picture"));
            QCOMPARE(open->getCFilePath(), dir.filePath("Copy"));
            QCOMPARE(open->getCFileName(), QString("Copy.hx"));
            QCOMPARE(open->doc.docName, QString("Coins New"));
            QVERIFY(open->doc.cfuid != QString("c0ffee"));
            QVERIFY(!open->localData.modified);
            QVERIFY(content.m_pStorage->getDocFolder().startsWith(dir.filePath("Copy/Copy")));
            QVERIFY(content.settings->databases.contains(dir.filePath("Copy/Copy.hx")));
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes.first().startsWith("Can't create folder!"));
            QCOMPARE(open->getCFilePath(), dir.filePath("db"));
            QCOMPARE(open->getCFileName(), kName);
            QCOMPARE(open->doc.docName, QString("Coins"));
            QCOMPARE(open->doc.cfuid, QString("c0ffee"));
            QVERIFY(open->localData.modified);
            QVERIFY(content.m_pStorage->getDocFolder().startsWith(dir.filePath("db/Coins")));
        }
    }

    // "Save As" copies the pictures aside: the window's events run while the
    // copy is held, and the copy's picture folder takes its name only once
    // whole.
    void saveAsCopiesThePicturesAside() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.filePath("db"), "copied");
        QVERIFY(QDir().mkpath(dir.filePath("db/Coins/sub")));
        writeDatedFile(dir.filePath("db/Coins/1.jpg"), "picture", QDateTime::currentMSecsSinceEpoch());
        writeDatedFile(dir.filePath("db/Coins/sub/2.jpg"), "second", QDateTime::currentMSecsSinceEpoch());
        QVERIFY(content.saveDocument(false));
        content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return dir.filePath("Copy"); });
        bool picturesDuring = true;
        hxtest::HeldUntilTurn held([&] { picturesDuring = QFileInfo::exists(dir.filePath("Copy/Copy/1.jpg")); });
        content.OnSaveCopy();
        held.done();
        QVERIFY2(held.turned(), "the window's events did not run during Save As");
        QVERIFY2(!picturesDuring, "the pictures were copied before the window's events ran");
        QCOMPARE(readSavedFile(dir.filePath("Copy/Copy/1.jpg")), QByteArray("picture"));
        QCOMPARE(readSavedFile(dir.filePath("Copy/Copy/sub/2.jpg")), QByteArray("second"));
        QCOMPARE(recordText(dir.filePath("Copy/Copy.hx")), QString("copied"));
        QCOMPARE(QDir(dir.filePath("Copy")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 (QStringList{"Copy", "Copy.hx"}));
    }

    // A picture that cannot be copied (its name too long at the target) is
    // told as before, and nothing of the copy is left under its name.
    void failedPictureCopyLeavesNoCopy() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.filePath("db"), "copied");
        QVERIFY(QDir().mkpath(dir.filePath("db/Coins")));
        writeDatedFile(dir.filePath("db/Coins/1.jpg"), "picture", QDateTime::currentMSecsSinceEpoch());
        writeDatedFile(dir.filePath("db/Coins/") + QString(250, QLatin1Char('L')) + ".jpg", "long",
                       QDateTime::currentMSecsSinceEpoch());
        QVERIFY(content.saveDocument(false));
        QString deep = dir.filePath("deep");
        while (deep.size() < 3880 - 201) {
            deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        }
        deep += QLatin1Char('/') + QString(3880 - deep.size() - 1, QLatin1Char('e'));
        QVERIFY(QDir().mkpath(deep));
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString&) { boxes << text; });
        content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return deep + "/Copy"; });
        content.OnSaveCopy();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("Can't copy images!"), qPrintable(boxes.first()));
        QCOMPARE(QDir(deep + "/Copy").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QCOMPARE(content.datafile->getCFilePath(), dir.filePath("db"));
        QCOMPARE(readSavedFile(dir.filePath("db/Coins/1.jpg")), QByteArray("picture"));
    }

    void cancelledSaveAsChangesNothing() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "x");
        content.setSaveNameFunction([](const QString&, const QString&, const QString&) { return QString(); });
        content.OnSaveCopy();
        QCOMPARE(content.datafile->getCFilePath(), dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // The question at exit: Yes saves, No leaves the file alone, Cancel (or a
    // closed box) and a failed save keep the program running.
    void exitQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("saved");
        QTest::addRow("yes") << 0 << true << true << true;
        QTest::addRow("no") << 1 << true << true << false;
        QTest::addRow("cancel or closed") << -1 << true << false << false;
        QTest::addRow("yes, but the save fails") << 0 << false << false << false;
    }
    void exitQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, writable);
        QFETCH(bool, ends);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "changed");
        if (!writable) {
            QVERIFY(QDir(dir.path()).mkdir(kName + ".tmp"));
        }
        content.setInfoFunction([](const QString&, const QString&) {});
        QStringList asked;
        content.setChoiceFunction([&](const QString& text, const QString& title) {
            asked << title + ": " + text;
            return answer;
        });
        int quits = 0;
        content.setQuitFunction([&quits] { ++quits; });
        QCOMPARE(content.OnExit(), ends);
        QCOMPARE(quits, ends ? 1 : 0);
        QCOMPARE(asked, QStringList{"Warning: Save changes?"});
        QCOMPARE(QFile::exists(dir.filePath(kName)), saved);
        QCOMPARE(content.datafile->localData.modified, !saved);
    }

    // The ribbon's Save As and Save Template entries reach the copy command.
    void ribbonEntriesReachTheCopyCommands() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "x");
        QStringList captions;
        content.setSaveNameFunction([&](const QString& caption, const QString&, const QString&) {
            captions << caption;
            return QString();
        });
        emit content.pTab->m_pSaveAsAction->triggered(true);
        emit content.pTab->m_pSaveTemplateAction->triggered(true);
        QCOMPARE(captions, QStringList({"Save as", "Save Template"}));
    }

    void exitWithoutChangesAsksNothing() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "x");
        content.datafile->localData.modified = false;
        bool asked = false;
        content.setChoiceFunction([&](const QString&, const QString&) { return asked = true, -1; });
        content.setQuitFunction([] {});
        QVERIFY(content.OnExit());
        QVERIFY(!asked);
    }

    // A save on a disk that holds the writer: the window's events run while
    // the file is written, the status line says so, and the file before
    // stays until the new one is whole. What comes meanwhile: an autosave of
    // a later change waits for the save and follows it; a close waits for
    // the save and asks nothing once it is in place.
    void windowTurnsWhileTheSaveIsWritten_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addRow("nothing") << "nothing";
        QTest::addRow("an autosave of a later change") << "autosave";
        QTest::addRow("the window closed") << "close";
    }
    void windowTurnsWhileTheSaveIsWritten() {
        QFETCH(QString, meanwhile);
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "old");
        QVERIFY(content.saveDocument(false));
        setText(content.datafile, "new");
        hxplatform::DiskWriter* writer = hxplatform::DiskWriter::shared();
        QSemaphore go;
        // Held until the window lets it go; at worst ten seconds, so the
        // code before fails instead of hanging.
        writer->setBeforeRequestHook([&go] { go.tryAcquire(1, 10000); });
        bool turned = false;
        QString fileDuring;
        QStringList statusDuring;
        QString fileAtQuit;
        int asked = 0;
        content.setChoiceFunction([&asked](const QString&, const QString&) { return ++asked, -1; });
        content.setQuitFunction([&] { fileAtQuit = recordText(db); });
        QTimer::singleShot(0, &content, [&] {
            turned = true;
            fileDuring = recordText(db);
            statusDuring = saveStatusTexts(content);
            go.release(1000);
            if (meanwhile == "autosave") {
                setText(content.datafile, "later");
                content.OnAutoSave();
            } else if (meanwhile == "close") {
                QVERIFY(content.OnExit());
            }
        });
        content.OnSaveDoc();
        writer->setBeforeRequestHook({});
        QVERIFY2(turned, "the window's events did not run during the save");
        QCOMPARE(fileDuring, QString("old"));
        QVERIFY2(statusDuring.contains("Saving database..."), qPrintable(statusDuring.join('|')));
        QVERIFY(saveStatusTexts(content).contains("Saving database...done"));
        QCOMPARE(content.datafile->localData.modified, meanwhile == "autosave");
        QVERIFY(!QFile::exists(db + ".tmp"));
        if (meanwhile == "autosave") {
            QTRY_VERIFY(saveStatusTexts(content).contains("Auto saving...done"));
            QCOMPARE(recordText(db), QString("later"));
            QVERIFY(!content.datafile->localData.modified);
        } else {
            QCOMPARE(recordText(db), QString("new"));
        }
        if (meanwhile == "close") {
            QCOMPARE(fileAtQuit, QString("new"));
            QCOMPARE(asked, 0);
        }
    }

    // The bytes are made a few records at a time with the window turning
    // between; what happens meanwhile must leave a file that is one state of
    // the collection, and the saves in their order.
    void windowTurnsWhileTheBytesAreMade_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("modifiedAfter");
        QTest::addRow("nothing") << "nothing" << numberedTexts(40) << false;
        QTest::addRow("a record changed") << "change" << (QStringList{"later"} + numberedTexts(40).mid(1)) << false;
        // Removed without marking the collection: the released record shows.
        QTest::addRow("a record removed") << "remove" << numberedTexts(40, 39) << false;
        QTest::addRow("an autosave of a later change") << "autosave"
                                                       << (QStringList{"later"} + numberedTexts(40).mid(1)) << false;
        QTest::addRow("the window closed") << "close" << numberedTexts(40) << false;
    }
    void windowTurnsWhileTheBytesAreMade() {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, expected);
        QFETCH(bool, modifiedAfter);
        QTemporaryDir dir;
        const QString db = dir.filePath(kName);
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.path(), "old");
        QVERIFY(content.saveDocument(false));
        fillRecords(content.datafile, 40);
        content.datafile->localData.modified = true;
        content.setSaveSliceRecords(5);
        bool turned = false;
        QStringList fileDuring;
        QStringList fileAtQuit;
        int asked = 0;
        content.setChoiceFunction([&asked](const QString&, const QString&) { return ++asked, -1; });
        content.setQuitFunction([&] { fileAtQuit = recordTexts(db); });
        QTimer::singleShot(0, &content, [&] {
            turned = true;
            fileDuring = recordTexts(db);
            CDataFile* data = content.datafile;
            if (meanwhile == "change" || meanwhile == "autosave") {
                setText(data, "later");
                if (meanwhile == "autosave") {
                    content.OnAutoSave();
                }
            } else if (meanwhile == "remove") {
                CDataFile::slinedata* last = data->doc.records.takeLast();
                data->freeDataLine(last);
                delete last;
            } else if (meanwhile == "close") {
                QVERIFY(content.OnExit());
            }
        });
        content.OnSaveDoc();
        QVERIFY2(turned, "the window's events did not run during the save");
        QCOMPARE(fileDuring, QStringList{"old"});
        QVERIFY(saveStatusTexts(content).contains("Saving database...done"));
        // The autosave waits for the save, which holds its change already.
        QTest::qWait(50);
        QCOMPARE(recordTexts(db), expected);
        QCOMPARE(content.datafile->localData.modified, modifiedAfter);
        QVERIFY(!QFile::exists(db + ".tmp"));
        if (meanwhile == "close") {
            QCOMPARE(fileAtQuit, expected);
            QCOMPARE(asked, 0);
        }
    }

    // The file made a record at a time is the one the whole save makes, for
    // each sample collection.
    void slicedSaveWritesTheWholeSavesBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slice");
        QTest::addRow("coins, a record a slice") << "Coins.hx" << 1;
        QTest::addRow("coins, by time") << "Coins.hx" << 0;
        QTest::addRow("books, a record a slice") << "Books.hx" << 1;
        QTest::addRow("books, seven records a slice") << "Books.hx" << 7;
    }
    void slicedSaveWritesTheWholeSavesBytes() {
        QFETCH(QString, name);
        QFETCH(int, slice);
        QTemporaryDir dir;
        QVERIFY(!samplefixture::copySample(name, dir.path()).isEmpty());
        CDedorazor content(nullptr);
        content.setInfoFunction([](const QString& text, const QString&) { QFAIL(qPrintable("unexpected box: " + text)); });
        content.datafile->setCFilePath(dir.path());
        content.datafile->setCFileName(name);
        QVERIFY(content.loadDocument(false));
        QVERIFY(content.datafile->doc.records.size() >= 30);
        content.setSaveSliceRecords(slice);
        content.datafile->localData.modified = true;
        QVERIFY(content.saveDocument(false));
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        QDataStream out(&whole);
        QVERIFY(content.datafile->save(out, dir.path() + "/", name, false, true));
        const QByteArray saved = readSavedFile(dir.filePath(name));
        QCOMPARE(saved.size(), whole.data().size());
        QVERIFY(saved == whole.data());
    }

    // Save As shows its box while the collection's bytes are made and
    // written, after the pictures are copied, and the box moves.
    void saveAsShowsTheSaveInItsBox() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openSaveDatabase(content, dir.filePath("db"), "old");
        QVERIFY(QDir().mkpath(dir.filePath("db/Coins")));
        fillRecords(content.datafile, 40);
        QVERIFY(content.saveDocument(false));
        content.setSaveSliceRecords(5);
        content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return dir.filePath("Copy"); });
        QList<double> shown;
        QPointer<CProgressDialog> saveBox;
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, &content, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CProgressDialog*>(window);
                if (box && box->isVisible() && box->labelWidget()->text().startsWith("Saving database")) {
                    saveBox = box;
                    if (shown.isEmpty() || shown.last() != box->getDoubleValue()) {
                        shown << box->getDoubleValue();
                    }
                }
            }
        });
        look.start();
        content.OnSaveCopy();
        look.stop();
        QCOMPARE(recordTexts(dir.filePath("Copy/Copy.hx")), numberedTexts(40));
        QString seen;
        for (double v : qAsConst(shown)) {
            seen += QString::number(v) + QLatin1Char(' ');
        }
        // Several values while the records were made (the first half) ...
        const auto making = std::count_if(shown.cbegin(), shown.cend(), [](double v) { return v > 0 && v < 49; });
        QVERIFY2(making >= 2, qPrintable("the save's box showed: " + seen));
        // ... and the last, once the bytes were written (the second half);
        // the box closed with the save and is deleted later.
        QVERIFY(saveBox);
        QVERIFY(!saveBox->isVisible());
        QVERIFY2(saveBox->getDoubleValue() > 95, qPrintable(QString::number(saveBox->getDoubleValue())));
    }
};
HX_TEST(TestSave)
#include "tst_save.moc"
