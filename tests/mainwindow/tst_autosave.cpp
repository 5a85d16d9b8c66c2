// Autosave: the interval, suspension while a modal dialog runs, the save
// that fell due meanwhile, and saving only what changed.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One field, one record, a file name in folder: an open, changed database.
void openDatabase(CDedorazor& content, const QString& folder) {
    CDataFile* data = content.datafile;
    CDataFile::sdtype field;
    field.type = CDataFile::etString;
    field.fieldId = QStringLiteral("title");
    data->doc.docHeader.append(field);
    data->construcDataLine(data->doc.defaultLine);
    auto* record = new CDataFile::slinedata;
    data->construcDataLine(record);
    record->setStringValue(0, QStringLiteral("Saved automatically"), CDataFile::etString, QStringLiteral("title"));
    data->doc.records.append(record);
    data->doc.docName = QStringLiteral("Auto");
    data->setCFilePath(folder);
    data->setCFileName(QStringLiteral("Auto.hx"));
    data->localData.modified = true;
}

void storeMinutes(int minutes) {
    CAppSettings s;
    s.loadSettings();
    s.autoSaveMinutes = minutes;
    s.updateCheck = 0;
    QVERIFY(s.saveSettings());
}

QStringList statusTexts(const CDedorazor& content) {
    QStringList texts;
    for (const CStatusWidget::sMessage& m : content.pStatusWidget->messages()) {
        texts << m.text;
    }
    return texts;
}

} // namespace

class TestAutoSave : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void interval_data() {
        QTest::addColumn<int>("minutes");
        QTest::addRow("three minutes") << 3;
        QTest::addRow("one minute") << 1;
        QTest::addRow("off") << 0;
    }
    void interval() {
        QFETCH(int, minutes);
        storeMinutes(minutes);
        CDedorazor content(nullptr);
        QCOMPARE(content.pAutoSaveTimer->isActive(), minutes > 0);
        if (minutes > 0) {
            QCOMPARE(content.pAutoSaveTimer->interval(), minutes * 60000);
        }
        content.stopTmr();
        content.startTmr();
        QCOMPARE(content.pAutoSaveTimer->isActive(), minutes > 0);
    }

    // A short interval saves a changed database, then nothing while it
    // stays unchanged.
    void savesOnlyChanges() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openDatabase(content, dir.path());
        const QString path = dir.filePath("Auto.hx");
        content.pAutoSaveTimer->start(20);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!content.datafile->localData.modified, 20000);
        QVERIFY(statusTexts(content).contains("Auto saving...done"));
        QVERIFY(!QFile::exists(path + ".tmp"));

        CDataFile reread(nullptr, nullptr, false);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        QCOMPARE(reread.load(in, dir.path() + "/", "Auto.hx", nullptr), 0);
        QCOMPARE(reread.doc.records.size(), 1);
        QCOMPARE(reread.fieldToText(reread.doc.records.first(), 0, false, false), QString("Saved automatically"));
        file.close();

        QVERIFY(QFile::remove(path));
        QTest::qWait(300);
        QVERIFY(!QFile::exists(path));
    }

    // While suspended a timeout only marks the save as due; resuming saves
    // at once and starts the interval anew.
    void dueSaveRunsOnResume() {
        storeMinutes(5);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openDatabase(content, dir.path());
        const QString path = dir.filePath("Auto.hx");
        {
            CDedorazor::AutoSaveSuspension suspended(&content);
            QVERIFY(content.autoSaveSuspended);
            content.pAutoSaveTimer->start(20);
            QTRY_VERIFY_WITH_TIMEOUT(content.datafile->saveAfterClosing, 20000);
            QTest::qWait(100);
            QVERIFY(!QFile::exists(path));
        }
        QVERIFY(!content.autoSaveSuspended);
        QVERIFY(QFile::exists(path));
        QVERIFY(!content.datafile->saveAfterClosing);
        QCOMPARE(content.pAutoSaveTimer->interval(), 5 * 60000);
    }

    // The guard resumes autosave on every way out of its scope.
    void guardResumesOnEarlyExit() {
        CDedorazor content(nullptr);
        const auto command = [&](bool leaveEarly) {
            CDedorazor::AutoSaveSuspension suspended(&content);
            if (leaveEarly) {
                return 1;
            }
            return 0;
        };
        QCOMPARE(command(true), 1);
        QVERIFY(!content.autoSaveSuspended);
        QCOMPARE(command(false), 0);
        QVERIFY(!content.autoSaveSuspended);
    }

    // A save that cannot be written says so and leaves the database changed.
    void failedSaveIsReported() {
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        CDedorazor content(nullptr);
        // No folder can be made below a regular file, not even by root.
        openDatabase(content, dir.filePath("plain/sub"));
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString&) { boxes << text; });
        content.OnAutoSave();
        QVERIFY(statusTexts(content).contains("Auto saving...failed"));
        QCOMPARE(boxes, QStringList{"Can't save DB!"});
        QVERIFY(content.datafile->localData.modified);
        QVERIFY(!content.errorString().isEmpty());
    }

    // With no records nothing is written, and the lines still appear.
    void emptyDatabaseWritesNothing() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openDatabase(content, dir.path());
        qDeleteAll(content.datafile->doc.records);
        content.datafile->doc.records.clear();
        content.OnAutoSave();
        QVERIFY(!QFile::exists(dir.filePath("Auto.hx")));
        QVERIFY(statusTexts(content).contains("Auto saving...done"));
    }
};
HX_TEST(TestAutoSave)
#include "tst_autosave.moc"
