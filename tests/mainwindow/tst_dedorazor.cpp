// Databases handed over by the desktop or a second start.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Makes the content's database look open: one field and a file name.
void openContentDatabase(CDedorazor& content, const QString& folder, bool modified) {
    CDataFile* data = content.datafile;
    CDataFile::sdtype field;
    field.type = 3;
    field.fieldId = QStringLiteral("f0");
    data->doc.docHeader.append(field);
    data->construcDataLine(data->doc.defaultLine);
    data->setCFilePath(folder);
    data->setCFileName(QStringLiteral("Open.hx"));
    data->localData.modified = modified;
}

void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// The start of a database file as the reader knows it: the magic of its
// kind ("HoardexFile->", or the older "StampsHoardexFile->" and
// "BooksHoardexFile->") as a C string, then the format version.
void writeSignature(const QString& path, const char* magic = "HoardexFile->", qint32 version = 535) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setVersion(12);
    out << magic << version << QStringLiteral("name");
}

} // namespace

class TestDedorazor : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // What the desktop, a second start or the command line hands over
    // while no database is open: a database, known by its signature
    // whatever its name, becomes the current file; any other file gets one
    // box naming it and why.
    void handedOver_data() {
        QTest::addColumn<QString>("text"); // "%1" stands for the temporary folder
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("told"); // the reason the box gives
        QTest::addRow("plain path") << "%1/My Collection.hx" << "My Collection.hx" << "%1" << "";
        QTest::addRow("file URL, percent-encoded") << "file://%1/My%20Collection.hx" << "My Collection.hx" << "%1"
                                                   << "";
        QTest::addRow("package folder resolves to the file inside") << "%1/Pack.hx" << "Pack.hx" << "%1/Pack.hx"
                                                                    << "";
        QTest::addRow("file inside a package does not resolve again")
            << "%1/Pack.hx/Pack.hx" << "Pack.hx" << "%1/Pack.hx" << "";
        QTest::addRow("renamed database") << "%1/Coins.dat" << "Coins.dat" << "%1" << "";
        QTest::addRow("renamed copy without suffix") << "file://%1/Coins%20copy" << "Coins copy" << "%1" << "";
        QTest::addRow("upper-case suffix") << "file://%1/My.HX" << "My.HX" << "%1" << "";
        QTest::addRow("older stamps file") << "%1/Old.shx" << "Old.shx" << "%1" << "";
        QTest::addRow("older books file") << "%1/Old.bhx" << "Old.bhx" << "%1" << "";
        QTest::addRow("text file") << "%1/notes.txt" << "" << "" << "it is not a Hoardex database";
        QTest::addRow("text file named as a database") << "%1/notes.hx" << "" << "" << "it is not a Hoardex database";
        QTest::addRow("missing file") << "%1/Gone.hx" << "" << "" << "the file does not exist";
        QTest::addRow("newer database") << "%1/Newer.hx" << "" << "" << "newer version";
        QTest::addRow("empty") << "" << "" << "" << "";
    }
    void handedOver() {
        QFETCH(QString, text);
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        QFETCH(QString, told);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Pack.hx"));
        touch(dir.filePath("Pack.hx/Pack.hx"));
        for (const char* name : {"My Collection.hx", "Coins.dat", "Coins copy", "My.HX", "Pack.hx/Pack.hx"}) {
            writeSignature(dir.filePath(name));
        }
        writeSignature(dir.filePath("Old.shx"), "StampsHoardexFile->", 534);
        writeSignature(dir.filePath("Old.bhx"), "BooksHoardexFile->", 530);
        writeSignature(dir.filePath("Newer.hx"), "HoardexFile->", 536);
        for (const char* name : {"notes.txt", "notes.hx"}) {
            QFile notes(dir.filePath(name));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("Shopping: stamp hinges, a loupe.\n");
        }
        CDedorazor content(nullptr);
        QStringList boxes;
        content.setInfoFunction([&boxes](const QString& message, const QString&) { boxes << message; });
        const auto inDir = [&](QString s) { return s.replace("%1", dir.path()); };
        if (!told.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Not opened:"));
        }
        content.listenUPDParam(inDir(text));
        QCOMPARE(content.datafile->getCFileName(), fileName);
        QCOMPARE(content.datafile->getCFilePath(), inDir(folder));
        if (!fileName.isEmpty()) {
            QVERIFY(content.settings->databases.contains(inDir(folder) + "/" + fileName));
        } else {
            // The first start registers the sample databases; nothing of the folder joins them.
            QVERIFY(!content.settings->databases.join('\n').contains(dir.path()));
        }
        if (told.isEmpty()) {
            QCOMPARE(boxes, QStringList());
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().contains(QFileInfo(inDir(text)).fileName()), qPrintable(boxes.first()));
            QVERIFY2(boxes.first().contains(told), qPrintable(boxes.first()));
        }
    }

    // While a modal dialog runs (autosave suspended) nothing is taken.
    void ignoredWhileSuspended() {
        QTemporaryDir dir;
        writeSignature(dir.filePath("A.hx"));
        CDedorazor content(nullptr);
        content.stopTmr();
        content.listenUPDParam(dir.filePath("A.hx"));
        QVERIFY(content.datafile->getCFileName().isEmpty());
        content.startTmr();
        content.listenUPDParam(dir.filePath("A.hx"));
        QCOMPARE(content.datafile->getCFileName(), QString("A.hx"));
    }

    // A modified open database is offered for saving; the handed-over file
    // is registered but the open database keeps its own file name, so no
    // later save writes it over the other file. Cancel, or closing the box,
    // keeps the open database with its changes and opens nothing.
    void openDatabaseKeepsItsName_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<bool>("saveFails");
        QTest::addRow("modified, answer no") << true << 1 << 1 << true << false;
        QTest::addRow("modified, answer yes") << true << 0 << 1 << true << false;
        QTest::addRow("modified, answer yes, the save fails") << true << 0 << 1 << false << true;
        QTest::addRow("modified, cancel or box closed") << true << -1 << 1 << false << false;
        QTest::addRow("unchanged: no question") << false << 0 << 0 << true << false;
    }
    void openDatabaseKeepsItsName() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, launched);
        QFETCH(bool, saveFails);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        // A database whose folder lies under a file cannot be saved, even by
        // a user who may write anywhere.
        touch(dir.filePath("file"));
        openContentDatabase(content, saveFails ? dir.filePath("file/sub") : dir.path(), modified);
        QStringList told;
        content.setInfoFunction([&](const QString& text, const QString&) { told << text; });
        QStringList asked;
        content.setChoiceFunction([&](const QString& text, const QString& title) {
            asked << title + ": " + text;
            return answer;
        });
        QList<QStringList> launches;
        content.setRelauncher([&](const QString&, const QStringList& arguments) { launches << arguments; });
        writeSignature(dir.filePath("Other.hx"));
        content.listenUPDParam("file://" + dir.filePath("Other.hx"));
        // The handed-over file opens in a new process.
        const QList<QStringList> relaunch{{"HXRelaunched", QDir(dir.path()).absolutePath(), "Other.hx"}};
        QCOMPARE(launches, launched ? relaunch : QList<QStringList>());
        QCOMPARE(asked.size(), questions);
        if (questions) {
            QCOMPARE(asked.first(), QString("Warning: Would you like to save changes?"));
        }
        QCOMPARE(content.datafile->getCFileName(), QString("Open.hx"));
        QCOMPARE(content.datafile->localData.modified, modified && (answer != 0 || saveFails));
        QCOMPARE(told, saveFails ? QStringList{"Can't save DB!"} : QStringList());
        QCOMPARE(content.settings->databases.contains(dir.filePath("Other.hx")), launched);
        // Staying, the window takes the next file handed over.
        QCOMPARE(content.autoSaveSuspended, launched && questions > 0);
    }

    // Handed over to a running window (a second start, the desktop), with a
    // database open or the manager shown: a database of any name opens in a
    // new process; a file that is none gets its box, and the open database
    // stays as it is.
    void handedOverWhileOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told");
        QTest::addRow("renamed database") << "Coins.dat" << "";
        QTest::addRow("older stamps file") << "Stamps.shx" << "";
        QTest::addRow("renamed database, none open") << "Coins.dat" << "";
        QTest::addRow("text file") << "notes.txt" << "it is not a Hoardex database";
        QTest::addRow("folder") << "Folder" << "it is a folder";
    }
    void handedOverWhileOpen() {
        QFETCH(QString, name);
        QFETCH(QString, told);
        QTemporaryDir dir;
        writeSignature(dir.filePath("Coins.dat"));
        writeSignature(dir.filePath("Stamps.shx"), "StampsHoardexFile->", 534);
        QVERIFY(QDir(dir.path()).mkdir("Folder"));
        {
            QFile notes(dir.filePath("notes.txt"));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("HoardexFile");
        }
        const bool noneOpen = QByteArray(QTest::currentDataTag()).endsWith("none open");
        CDedorazor content(nullptr);
        if (noneOpen) {
            content.OnLUTimer(); // the window runs: its start-up tick has passed, the manager shows
        } else {
            openContentDatabase(content, dir.path(), true);
        }
        QStringList asked;
        content.setChoiceFunction([&](const QString& text, const QString&) {
            asked << text;
            return 1; // no: open the other without saving
        });
        QStringList boxes;
        content.setInfoFunction([&boxes](const QString& message, const QString&) { boxes << message; });
        QList<QStringList> launches;
        content.setRelauncher([&](const QString&, const QStringList& arguments) { launches << arguments; });
        if (!told.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Not opened:"));
        }
        content.listenUPDParam(dir.filePath(name));
        QCOMPARE(content.datafile->getCFileName(), noneOpen ? QString() : QString("Open.hx"));
        QCOMPARE(content.datafile->localData.modified, !noneOpen);
        if (told.isEmpty()) {
            QCOMPARE(launches, (QList<QStringList>{{"HXRelaunched", QDir(dir.path()).absolutePath(), name}}));
            QCOMPARE(boxes, QStringList());
            QCOMPARE(asked.size(), noneOpen ? 0 : 1); // the changes are offered for saving first
        } else {
            QCOMPARE(launches, QList<QStringList>());
            QCOMPARE(asked, QStringList()); // nothing to open: no question
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().contains(name) && boxes.first().contains(told), qPrintable(boxes.first()));
        }
    }

    // The first start writes the settings file during construction.
    void firstStartWritesSettings() {
        const QString path = CAppSettings().settingsFilePath();
        QFile::remove(path);
        {
            CDedorazor content(nullptr);
            QVERIFY(QFile::exists(path));
        }
        QVERIFY(QFile::exists(path));
    }

    // Log sending goes through the sender start-up installs; asked for by
    // the user it says what came of it, silent it says nothing.
    void sendLogsUsesTheSender_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QStringList>("told");
        QTest::addRow("silent, not sent") << true << false << QStringList{};
        QTest::addRow("sent") << false << true << QStringList{"Message: Log sent"};
        QTest::addRow("not sent, with the reason")
            << false << false << QStringList{"Message: The logs were not sent.\r\nNo report address is set."};
    }
    void sendLogsUsesTheSender() {
        QFETCH(bool, silent);
        QFETCH(bool, sent);
        CDedorazor content(nullptr);
        QStringList told;
        content.setInfoFunction([&](const QString& text, const QString& title) { told << title + ": " + text; });
        int calls = 0;
        content.setLogSender([&](std::function<void(bool, const QString&)> finished) {
            ++calls;
            finished(sent, sent ? QString() : QStringLiteral("No report address is set."));
        });
        content.OnSendLogs(silent);
        QCOMPARE(calls, 1);
        QTEST(told, "told");
    }
};
HX_TEST(TestDedorazor)
#include "tst_dedorazor.moc"
