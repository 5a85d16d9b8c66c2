// Download of a sync package and its installation beside or over the known
// database it belongs to. Nothing installed changes before the whole package
// is in the working folder and read to its end; every step of a replacement
// is checked, and a failed one puts the old files back from the backup. A
// journal in the settings folder follows the replacement's phases, so that
// one cut short is finished or undone at the next start or sync.
#include "sync/CDropBoxManager.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "sync/QDropbox.h"
#include "sync/QDropboxFile.h"
#include "sync/SyncInstall.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <cmath>

namespace {

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

QString parentFolder(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

bool CDropBoxManager::sync(QString path) {
    if (!dropboxFile) {
        return false;
    }
    disconnect(dropboxFile, &QDropboxFile::progressByte, this, &CDropBoxManager::calcProgressDownloadBase);
    disconnect(dropboxFile, &QDropboxFile::progressDropboxFile, this, &CDropBoxManager::calcProgressDownloadPacket);
    if (!dataFile) {
        return false;
    }
    // An earlier install cut short is set right before anything is fetched.
    QString kept;
    if (!finishCutInstall(dataFile->settings, &kept)) {
        emit error(tr_(QStringLiteral("Synchronization failed")) + QStringLiteral("\n") +
                   tr_(QStringLiteral("The earlier database is kept in")) + QStringLiteral(" ") + kept);
        return false;
    }
    headOnly = true;
    reader.reset(true);
    corruptionReported = false;
    baseSize = 0;
    dropboxFile->useUploadSession = true;
    dropboxFile->setFilename(path);
    emit progressDropBoxManager(0);
    emit setProgresTitle(tr_(QStringLiteral("Get info")));
    connect(dropboxFile, &QDropboxFile::progressByte, this, &CDropBoxManager::calcProgressDownloadBase);
    timeoutTimer.start(transferGuardMs);
    dropboxFile->streamDownload = true;
    const bool opened = dropboxFile->open(QIODevice::ReadOnly);
    dropboxFile->streamDownload = false;
    if (!opened) {
        connectError();
        return false;
    }
    timeoutTimer.stop();
    remotePath = path;
    dropboxFile->closeSending(QString(), QString());
    if (dropboxFile->aborted) {
        return false;
    }
    disconnect(dropboxFile, &QDropboxFile::progressByte, this, &CDropBoxManager::calcProgressDownloadBase);
    emit progressDropBoxManager(100);
    pause(100);
    const QByteArray head = reader.database();
    reader.clearDatabase();
    if (head.isEmpty()) {
        return false;
    }
    packageDbFileName = reader.dbFileName();
    CAppSettings* settings = dataFile->settings;
    const QString noImage = settings ? settings->imagesPath + QStringLiteral("noimage.png") : QString();
    CDataFile::sDBFile package;
    if (!CDataFile::loadDBPreview(QString(), package, noImage, &head)) {
        emit error(tr_(QStringLiteral("Data is corrupted!")));
        return false;
    }
    int count = 0;
    QString match;
    for (const QString& known : settings ? settings->databases : QStringList()) {
        CDataFile::sDBFile info;
        if (CDataFile::loadDBPreview(known, info, noImage, nullptr) && info.cfuid == package.cfuid) {
            ++count;
            match = known;
        }
    }
    pathRequested = true;
    if (count != 1) {
        emit requestPath(package.docName, QFileInfo(packageDbFileName).baseName(), false);
        return true;
    }
    pathRequested = false;
    openAfterSync.clear();
    const QString folder = parentFolder(parentFolder(match));
    if (!syncNewDB(folder + QLatin1Char('/'), QFileInfo(match).baseName(), match, false)) {
        emit progressDropBoxManager(100);
        return false;
    }
    if (dropboxFile->aborted) {
        return false;
    }
    emit openDoc(openAfterSync.isEmpty() ? match : openAfterSync);
    emit complite(tr_(QStringLiteral("Synchronization successful")));
    return true;
}

// Removes the working folder and says that the install failed (unless the
// reader has said why already). Returns false for the caller to return.
bool CDropBoxManager::fail(const QString& workFolder, const QString& message) {
    if (halted) {
        return false; // stopped as if killed: nothing more is done
    }
    if (!workFolder.isEmpty()) {
        CDataFile::removeDir(workFolder, nullptr, nullptr);
    }
    reader.reset(false);
    if (!message.isEmpty()) {
        emit error(message);
    } else if (!corruptionReported) {
        emit error(tr_(QStringLiteral("Synchronization failed")));
    }
    return false;
}

bool CDropBoxManager::syncNewDB(QString path, QString dbName, QString foolPath, bool bUpgradeFile) {
    if (!dropboxFile || !dataFile) {
        return false;
    }
    halted = false;
    // Working and package folders take the package's own extension.
    const QString ext = syncpackage::extensionOf(packageDbFileName);
    const bool loose = !foolPath.isEmpty() && QFileInfo(foolPath).fileName() != QFileInfo(parentFolder(foolPath)).fileName();
    if (loose) {
        path = parentFolder(foolPath);
    }
    connect(dropboxFile, &QDropboxFile::progressDropboxFile, this, &CDropBoxManager::calcProgressDownloadPacket,
            Qt::UniqueConnection);
    emit progressDropBoxManager(0);
    pause(100);
    emit setProgresTitle(tr_(QStringLiteral("Downloading")));
    workName = dbName;
    headOnly = false;
    corruptionReported = false;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    path.replace(QStringLiteral("//"), QStringLiteral("/"));

    QString work = path + dbName + ext;
    if (exists(work)) {
        QString found;
        for (int i = 0; i < 100 && found.isEmpty(); ++i) {
            const QString name = workName + QString::number(i);
            const QString candidate = loose ? path + name + ext : path + dbName + ext + QLatin1Char('/') + dbName + ext +
                                                                      QString::number(i);
            if (!exists(candidate)) {
                found = candidate;
                if (loose) {
                    dbName = name;
                }
            }
        }
        if (found.isEmpty()) {
            return fail(QString());
        }
        work = found;
    }
    workName = dbName;
    workFolder = QFileInfo(work);
    if (!QDir().mkpath(work) || dropboxFile->aborted) {
        return fail(work);
    }

    reader.reset(false);
    reader.setTarget(work, workName);
    dropboxFile->useUploadSession = true;
    dropboxFile->setFilename(remotePath);
    // Streamed, so that the reader writes each file as its bytes come and the
    // package is never held whole.
    dropboxFile->streamDownload = true;
    const bool opened = dropboxFile->open(QIODevice::ReadOnly);
    dropboxFile->streamDownload = false;
    if (!opened) {
        return fail(work);
    }
    dropboxFile->closeSending(QString(), QString());
    if (dropboxFile->aborted || reader.unreadBytes() > 0 || !reader.complete()) {
        if (!dropboxFile->aborted && reader.unreadBytes() > 0) {
            corruptionReported = true;
            emit error(tr_(QStringLiteral("Data is corrupted!")));
        }
        return fail(work);
    }
    emit progressDropBoxManager(100);
    emit lock();
    pause(100);

    const QString target = path + dbName + ext;
    const QString installed = target + QLatin1Char('/') + dbName + ext;
    if (loose) {
        if (!replaceLooseFile(work, target, foolPath)) {
            return false;
        }
    } else if (target != work) {
        if (!replaceInPackageFolder(work, target, dbName, ext)) {
            return false;
        }
    }
    reader.reset(false);
    emit addDB(installed);
    CDataFile::convertToHX7File(dataFile->storage, dataFile->settings, installed,
                                qobject_cast<QWidget*>(parentObject), false, bUpgradeFile);
    if (pathRequested) {
        emit openDoc(installed);
        emit complite(tr_(QStringLiteral("Synchronization successful")));
    }
    return true;
}

// Runs one file step of an install; false when it failed (or a test made
// it fail before it ran, or stopped the install after it).
bool CDropBoxManager::step(const QString& name, const std::function<bool()>& operation) {
    if (halted) {
        return false;
    }
    const bool ok = !(failStep && failStep(name)) && operation();
    if (!ok) {
        qDebug() << "CDropBoxManager::syncNewDB step failed:" << name;
    } else if (stopAfterStep && stopAfterStep(name)) {
        halted = true;
        return false;
    }
    return ok;
}

QString CDropBoxManager::journalFile() const {
    CAppSettings* settings = dataFile ? dataFile->settings : nullptr;
    return settings ? syncinstall::journalPath(settings->getLocalDataPath()) : QString();
}

// Writes the plan's phase into the journal.
bool CDropBoxManager::note(syncinstall::Plan& plan, syncinstall::Phase phase, const QString& stepName) {
    plan.phase = phase;
    return step(stepName, [&] { return syncinstall::writeJournal(journalFile(), plan); });
}

// A step of a replacement failed: the old database and its pictures are put
// back and the journal goes; when that fails both stay for the next start.
bool CDropBoxManager::undo(const syncinstall::Plan& plan) {
    if (halted) {
        return false;
    }
    CAppSettings* settings = dataFile->settings;
    if (!syncinstall::rollBack(plan, settings ? &settings->databases : nullptr)) {
        return fail(QString(), tr_(QStringLiteral("Synchronization failed")) + QStringLiteral("\n") +
                                   tr_(QStringLiteral("The earlier database is kept in")) + QStringLiteral(" ") +
                                   QFileInfo(plan.savedDatabase()).absolutePath());
    }
    if (plan.kind == syncinstall::Kind::LooseFile && settings) {
        settings->saveSettings();
    }
    QFile::remove(journalFile());
    return fail(QString());
}

// The new database and its pictures are in place: the backup and the
// working folder go, and then the journal.
bool CDropBoxManager::endReplacement(syncinstall::Plan& plan) {
    if (!note(plan, syncinstall::Phase::Done, QStringLiteral("note the replacement done"))) {
        return undo(plan);
    }
    CAppSettings* settings = dataFile->settings;
    if (!step(QStringLiteral("clean up"),
              [&] { return syncinstall::finish(plan, settings ? &settings->databases : nullptr); })) {
        qDebug() << "CDropBoxManager::syncNewDB: left-overs of the install remain in" << plan.work << plan.backup();
    }
    if (halted) {
        return false;
    }
    step(QStringLiteral("remove journal"), [&] { return QFile::remove(journalFile()); });
    return !halted;
}

bool CDropBoxManager::finishCutInstall(CAppSettings* settings, QString* kept) {
    if (!settings) {
        return true;
    }
    const QString journal = syncinstall::journalPath(settings->getLocalDataPath());
    if (!QFileInfo::exists(journal)) {
        return true;
    }
    syncinstall::Plan plan;
    QString why;
    if (!syncinstall::readJournal(journal, settings->databases, plan, why)) {
        // Written whole by a rename, so it is never cut; what is not a
        // journal of a known database's install cannot say what to undo, and
        // nothing it names is touched.
        qWarning() << "CDropBoxManager: ignored" << why;
        QFile::remove(journal);
        return true;
    }
    const QStringList before = settings->databases;
    if (plan.phase == syncinstall::Phase::Done) {
        if (!syncinstall::finish(plan, &settings->databases)) {
            qWarning() << "CDropBoxManager: left-overs of an install remain in" << plan.work << plan.backup();
        }
    } else if (!syncinstall::rollBack(plan, &settings->databases)) {
        qWarning() << "CDropBoxManager: an install cut short could not be undone; the earlier database is kept in"
                   << plan.backup();
        if (kept) {
            *kept = QFileInfo(plan.savedDatabase()).absolutePath();
        }
        return false;
    }
    qDebug() << "CDropBoxManager: an install cut short was"
             << (plan.phase == syncinstall::Phase::Done ? "finished:" : "undone:") << plan.installed();
    QFile::remove(journal);
    if (settings->databases != before && !settings->saveSettings()) {
        qWarning() << "CDropBoxManager:" << settings->errorString();
    }
    return true;
}

// The database lies in its package folder target, the new one in the
// numbered working folder inside it. The current file and images are copied
// to target/backUp first. The new database file is then written beside the
// installed one, synced and renamed over it, so that at every moment the
// installed file is the old one or the new one, whole; the image folders
// change places by renames. The journal follows each phase.
bool CDropBoxManager::replaceInPackageFolder(const QString& work, const QString& target, const QString& name,
                                             const QString& ext) {
    syncinstall::Plan plan;
    plan.kind = syncinstall::Kind::PackageFolder;
    plan.work = work;
    plan.target = target;
    plan.name = name;
    plan.ext = ext;
    plan.database = plan.installed();
    plan.hadDatabase = exists(plan.database);
    plan.hadImages = exists(plan.images()) || QFileInfo(plan.images()).isSymLink();
    // A backup without a journal is left from an install that ended.
    if (exists(plan.backup()) &&
        !step(QStringLiteral("remove old backup"), [&] { return CDataFile::rmDir(plan.backup()); })) {
        return fail(work);
    }
    if (!note(plan, syncinstall::Phase::Backup, QStringLiteral("note the backup begun"))) {
        return fail(work);
    }
    if (!step(QStringLiteral("make backup"), [&] { return QDir().mkpath(plan.savedImages()); })) {
        return undo(plan);
    }
    if (plan.hadDatabase && !step(QStringLiteral("back up database"),
                                  [&] { return QFile::copy(plan.database, plan.savedDatabase()); })) {
        qDebug() << "copy operation failed!!!" << plan.database << plan.savedDatabase();
        return undo(plan);
    }
    if (plan.hadImages && !step(QStringLiteral("back up images"), [&] {
            return CDataFile::cpDir(plan.images(), plan.savedImages(), nullptr, nullptr);
        })) {
        return undo(plan);
    }
    if (!note(plan, syncinstall::Phase::Replace, QStringLiteral("note the replacement begun"))) {
        return undo(plan);
    }
    if (plan.hadImages && !step(QStringLiteral("move images aside"),
                                [&] { return QDir().rename(plan.images(), plan.asideImages()); })) {
        return undo(plan);
    }
    if (!step(QStringLiteral("place images"), [&] {
            // A rename within the package folder; a copy where that fails.
            if (!exists(plan.newImages())) {
                return QDir().mkdir(plan.images());
            }
            return QDir().rename(plan.newImages(), plan.images()) ||
                   CDataFile::cpDir(plan.newImages(), plan.images(), nullptr, nullptr);
        })) {
        return undo(plan);
    }
    if (!step(QStringLiteral("replace database"),
              [&] { return syncinstall::replaceFileWhole(plan.newDatabase(), plan.database); })) {
        return undo(plan);
    }
    return endReplacement(plan);
}

// The database lies loose in a folder (D/coins.hx with D/coins); the working
// folder D/coins0.hx becomes its package folder. The loose file, its newest
// restore copy and its image folder are copied into target/backUp before
// they are removed (the pictures moved aside by a rename), and put back when
// a step fails. The known list names the new path, saved, before the
// journal says the replacement is done.
bool CDropBoxManager::replaceLooseFile(const QString& work, const QString& target, const QString& foolPath) {
    syncinstall::Plan plan;
    plan.kind = syncinstall::Kind::LooseFile;
    plan.work = work;
    plan.target = target;
    plan.name = QFileInfo(target).completeBaseName();
    plan.ext = QStringLiteral(".") + QFileInfo(target).suffix();
    plan.database = foolPath;
    plan.hadDatabase = exists(foolPath);
    const QString restoreCopy = foolPath + QStringLiteral(".000");
    plan.hadRestoreCopy = exists(restoreCopy);
    plan.hadImages = exists(plan.images());
    if (!note(plan, syncinstall::Phase::Backup, QStringLiteral("note the backup begun"))) {
        return fail(work);
    }
    if (!step(QStringLiteral("make backup"), [&] { return QDir().mkpath(plan.backup()); })) {
        return undo(plan);
    }
    if (plan.hadDatabase &&
        !step(QStringLiteral("back up database"), [&] { return QFile::copy(foolPath, plan.savedDatabase()); })) {
        return undo(plan);
    }
    if (plan.hadRestoreCopy && !step(QStringLiteral("back up restore copy"),
                                     [&] { return QFile::copy(restoreCopy, plan.savedRestoreCopy()); })) {
        return undo(plan);
    }
    if (plan.hadImages && !step(QStringLiteral("back up images"), [&] {
            return CDataFile::cpDir(plan.images(), plan.savedImages(), nullptr, nullptr);
        })) {
        return undo(plan);
    }
    if (!note(plan, syncinstall::Phase::Replace, QStringLiteral("note the replacement begun"))) {
        return undo(plan);
    }
    if (plan.hadDatabase && !step(QStringLiteral("remove database"), [&] { return QFile::remove(foolPath); })) {
        return undo(plan);
    }
    if (plan.hadRestoreCopy &&
        !step(QStringLiteral("remove restore copy"), [&] { return QFile::remove(restoreCopy); })) {
        return undo(plan);
    }
    if (plan.hadImages && !step(QStringLiteral("remove images"),
                                [&] { return QDir().rename(plan.images(), plan.asideImages()); })) {
        return undo(plan);
    }
    CAppSettings* settings = dataFile->settings;
    if (!step(QStringLiteral("register database"), [&] {
            if (!settings) {
                return true;
            }
            const int index = settings->databases.indexOf(foolPath);
            if (index >= 0) {
                settings->databases[index] = plan.installed();
            }
            return settings->saveSettings();
        })) {
        return undo(plan);
    }
    openAfterSync = plan.installed();
    return endReplacement(plan);
}

void CDropBoxManager::calcProgressDownloadBase(double val) {
    if (!dropboxFile || dropboxFile->aborted) {
        return;
    }
    const qint64 size = reader.baseSize();
    if (size <= 0) {
        if (val > 0 && val < 100) {
            emit progressDropBoxManager(val);
        }
        return;
    }
    const int p = int(100.0 / double(size) * val);
    if (p >= 1 && p <= 99) {
        emit progressDropBoxManager(p);
    }
}

void CDropBoxManager::calcProgressDownloadPacket(double val) {
    if (!dropboxFile || dropboxFile->aborted) {
        return;
    }
    const double shown = 0.99 * val;
    if (std::isfinite(shown) && shown > 0 && shown < 100) {
        emit progressDropBoxManager(shown);
    }
}
