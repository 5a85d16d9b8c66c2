// The main window's "Backup now" command: folder chooser, backup and status
// lines.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/database/FolderFixtures.h"

#include <QTemporaryDir>

using namespace folderfixtures;

class TestDedorazorBackup : public QObject {
    Q_OBJECT
private slots:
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
        CDataFile* data = content.datafile;
        CDataFile::sdtype field;
        field.type = CDataFile::etString;
        field.fieldId = "title";
        data->doc.docHeader.append(field);
        data->construcDataLine(data->doc.defaultLine);
        data->setCFilePath(dir.filePath("db"));
        data->setCFileName("Coins.hx");

        BoxAnswerer answer;
        answer.folders = QStringList{chosen ? dir.filePath("manual") : QString()};
        content.manualBackupNow();
        QCOMPARE(answer.choosersSeen, 1);
        const QStringList made = QDir(dir.filePath("manual")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), chosen ? 1 : 0);
        if (chosen) {
            QVERIFY(made.first().startsWith("Coins_"));
            QCOMPARE(content.pStatusWidget->messages().first().text, QString("Backing up database...done"));
        }
        if (!chosen) {
            for (const CStatusWidget::sMessage& message : content.pStatusWidget->messages()) {
                QVERIFY(!message.text.startsWith("Backing up"));
            }
        }
    }
};

HX_TEST(TestDedorazorBackup)
#include "tst_dedorazorbackup.moc"
