// Databases handed over by the desktop or a second start.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QDir>
#include <QFile>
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

} // namespace

class TestDedorazor : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void handedOver_data() {
        QTest::addColumn<QString>("text"); // "%1" stands for the temporary folder
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::addRow("plain path") << "%1/My Collection.hx" << "My Collection.hx" << "%1";
        QTest::addRow("file URL, percent-encoded") << "file://%1/My%20Collection.hx" << "My Collection.hx" << "%1";
        QTest::addRow("package folder resolves to the file inside") << "%1/Pack.hx" << "Pack.hx" << "%1/Pack.hx";
        QTest::addRow("file inside a package does not resolve again")
            << "%1/Pack.hx/Pack.hx" << "Pack.hx" << "%1/Pack.hx";
        // The suffix test is case-sensitive.
        QTest::addRow("upper-case suffix ignored") << "file://%1/My.HX" << "" << "";
        QTest::addRow("other file ignored") << "%1/notes.txt" << "" << "";
        QTest::addRow("empty") << "" << "" << "";
    }
    void handedOver() {
        QFETCH(QString, text);
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Pack.hx"));
        touch(dir.filePath("Pack.hx/Pack.hx"));
        CDedorazor content(nullptr);
        const auto inDir = [&](QString s) { return s.replace("%1", dir.path()); };
        content.listenUPDParam(inDir(text));
        QCOMPARE(content.datafile->getCFileName(), fileName);
        QCOMPARE(content.datafile->getCFilePath(), inDir(folder));
        if (!fileName.isEmpty()) {
            QVERIFY(content.settings->databases.contains(inDir(folder) + "/" + fileName));
        } else {
            // The first start registers the sample databases; nothing of the folder joins them.
            QVERIFY(!content.settings->databases.join('\n').contains(dir.path()));
        }
    }

    // While a modal dialog runs (autosave suspended) nothing is taken.
    void ignoredWhileSuspended() {
        QTemporaryDir dir;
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
    // later save writes it over the other file.
    void openDatabaseKeepsItsName_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addRow("modified, answer no") << true << -1 << 1;
        QTest::addRow("modified, answer yes") << true << 0 << 1;
        QTest::addRow("unchanged: no question") << false << 0 << 0;
    }
    void openDatabaseKeepsItsName() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openContentDatabase(content, dir.path(), modified);
        QStringList asked;
        content.setAskFunction([&](const QString& text, const QString& title) {
            asked << title + ": " + text;
            return answer;
        });
        QList<QStringList> launches;
        content.setRelauncher([&](const QString&, const QStringList& arguments) { launches << arguments; });
        content.listenUPDParam("file://" + dir.filePath("Other.hx"));
        // The handed-over file opens in a new process.
        QCOMPARE(launches, (QList<QStringList>{{"HXRelaunched", QDir(dir.path()).absolutePath(), "Other.hx"}}));
        QCOMPARE(asked.size(), questions);
        if (questions) {
            QCOMPARE(asked.first(), QString("Warning: Would you like to save changes?"));
        }
        QCOMPARE(content.datafile->getCFileName(), QString("Open.hx"));
        QVERIFY(content.settings->databases.contains(dir.filePath("Other.hx")));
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
