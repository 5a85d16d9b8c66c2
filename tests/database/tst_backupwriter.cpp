// A child process for the kill test of the rotating backup (TestBackup):
// writes one backup of a database and ends itself with SIGKILL at the n-th
// step of the rotation, as a kill from outside would. Registered only when
// HX_BACKUP_WRITER names the database file, so a normal run never sees it.
//
// Environment: HX_BACKUP_WRITER = the database file (its image folder beside
// it); HX_BACKUP_FOLDER = the backup folder; HX_BACKUP_COUNT = the backups
// kept; HX_BACKUP_KILL_AT = the step to be killed at (1 is the first).
// Output: "done" when the backup ended without the kill, "failed" when it
// failed.
#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"
#include "tests/database/RecordingImageStore.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>

class BackupKillWriter : public QObject {
    Q_OBJECT
private slots:
    void run() {
        const QFileInfo db(qEnvironmentVariable("HX_BACKUP_WRITER"));
        const int killAt = qEnvironmentVariableIntValue("HX_BACKUP_KILL_AT");
        CAppSettings settings(nullptr);
        settings.backupCount = qEnvironmentVariableIntValue("HX_BACKUP_COUNT");
        settings.backupFolder = qEnvironmentVariable("HX_BACKUP_FOLDER");
        RecordingImageStore store;
        store.docFolder = db.absolutePath() + QLatin1Char('/') + db.baseName() + QLatin1Char('/');
        BehaviourFixture f;
        f.addField(CDataFile::etString, QStringLiteral("title"));
        f.open();
        f.addRecord();
        f.df->storage = &store;
        f.df->settings = &settings;
        f.df->setCFilePath(db.absolutePath());
        f.df->setCFileName(db.fileName());
        static std::atomic<int> steps{0};
        CDataFile::setBackupStepHook([killAt] {
            if (++steps == killAt) {
                std::raise(SIGKILL);
            }
        });
        const bool written = f.df->doBackup();
        CDataFile::setBackupStepHook({});
        f.df->storage = nullptr;
        f.df->settings = nullptr;
        std::fprintf(stdout, "%s\n", written ? "done" : "failed");
        std::fflush(stdout);
    }
};

[[maybe_unused]] static const int kBackupWriterRegistered =
    qEnvironmentVariableIsSet("HX_BACKUP_WRITER")
        ? hxtest::registerTest("BackupKillWriter", [] { return static_cast<QObject*>(new BackupKillWriter); })
        : 0;

#include "tst_backupwriter.moc"
