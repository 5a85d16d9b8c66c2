// Download of a sync package and its installation beside or over the known
// database it belongs to. Nothing installed changes before the whole package
// is in the install's own work folder and read to its end; every step of a
// replacement is checked, and a failed one puts the old files back from the
// work folder. A journal in the settings folder holds the install's id and
// phase, so that one cut short is finished or undone at the next start or
// sync from what its work folder holds.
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

// Links count as present: they are moved, never followed.
bool exists(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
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

namespace {

// Where the install of dbName into the folder path (ending with "/") puts
// the package folder. Over a loose file that folder is new, named by the
// first free number; otherwise an existing package folder is filled, or a
// new one made. False when no place is free.
bool planInstall(const QString& path, const QString& dbName, const QString& looseFile, const QString& ext,
                 syncinstall::Plan& plan) {
    plan.id = syncinstall::newId();
    plan.ext = ext;
    plan.name = dbName;
    if (!looseFile.isEmpty()) {
        plan.form = syncinstall::Form::LooseFile;
        plan.database = looseFile;
        for (int i = 0; i < 100 && exists(path + plan.name + ext); ++i) {
            plan.name = dbName + QString::number(i);
        }
        plan.target = QDir::cleanPath(path + plan.name + ext);
        return !exists(plan.target);
    }
    plan.target = QDir::cleanPath(path + dbName + ext);
    if (exists(plan.target)) {
        plan.form = syncinstall::Form::PackageFolder;
        plan.database = plan.installed();
        return QFileInfo(plan.target).isDir();
    }
    plan.form = syncinstall::Form::NewFolder;
    return true;
}

QString placeStep(const syncinstall::Item& item) {
    // A file replaced whole (its old bytes kept as a copy) or something put
    // where the old one was moved away, or nothing was.
    return (item.aside.isEmpty() && !item.saved.isEmpty() ? QStringLiteral("replace ") : QStringLiteral("place ")) +
           item.label;
}

} // namespace

// Undoes what the install did (by its phase and what its work folder holds),
// and says that the install failed unless the reader has said why already.
// Returns false for the caller to return.
bool CDropBoxManager::fail(const syncinstall::Plan& plan, syncinstall::Phase phase, const QString& message) {
    if (halted) {
        return false; // stopped as if killed: nothing more is done
    }
    QString said = message;
    CAppSettings* settings = dataFile ? dataFile->settings : nullptr;
    if (!plan.id.isEmpty()) {
        if (!syncinstall::rollBack(plan, phase, settings ? settings->databases : QStringList())) {
            // The journal stays, so that the next start tries again.
            said = tr_(QStringLiteral("Synchronization failed")) + QStringLiteral("\n") +
                   tr_(QStringLiteral("The earlier database is kept in")) + QStringLiteral(" ") + plan.work();
        } else if (plan.replaces()) {
            QFile::remove(journalFile());
        }
    }
    reader.reset(false);
    if (!said.isEmpty()) {
        emit error(said);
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
    // The package folder takes the package's own extension.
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
    headOnly = false;
    corruptionReported = false;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    path.replace(QStringLiteral("//"), QStringLiteral("/"));

    syncinstall::Plan plan;
    if (!planInstall(path, dbName, loose ? foolPath : QString(), ext, plan)) {
        return fail(syncinstall::Plan(), syncinstall::Phase::Backup);
    }
    workName = plan.name;
    if (plan.replaces() && !note(plan, syncinstall::Phase::Backup, QStringLiteral("note the install begun"))) {
        return fail(plan, syncinstall::Phase::Backup);
    }
    if (!step(QStringLiteral("make work folder"), [&] { return syncinstall::makeWorkFolder(plan); }) ||
        dropboxFile->aborted) {
        return fail(plan, syncinstall::Phase::Backup);
    }

    reader.reset(false);
    reader.setTarget(plan.download(), plan.name);
    dropboxFile->useUploadSession = true;
    dropboxFile->setFilename(remotePath);
    // Streamed, so that the reader writes each file as its bytes come and the
    // package is never held whole.
    dropboxFile->streamDownload = true;
    const bool opened = dropboxFile->open(QIODevice::ReadOnly);
    dropboxFile->streamDownload = false;
    if (!opened) {
        return fail(plan, syncinstall::Phase::Backup);
    }
    dropboxFile->closeSending(QString(), QString());
    // The files the reader handed to the writer are on disk before the work
    // folder is installed or removed.
    reader.awaitWrites();
    if (dropboxFile->aborted || reader.unreadBytes() > 0 || !reader.complete()) {
        if (!dropboxFile->aborted && reader.unreadBytes() > 0) {
            corruptionReported = true;
            emit error(tr_(QStringLiteral("Data is corrupted!")));
        }
        return fail(plan, syncinstall::Phase::Backup);
    }
    // A package without pictures still gets its image folder.
    if (!QDir().mkpath(plan.download() + QLatin1Char('/') + plan.name)) {
        return fail(plan, syncinstall::Phase::Backup);
    }
    emit progressDropBoxManager(100);
    emit lock();
    pause(100);

    if (!install(plan, foolPath)) {
        return false;
    }
    reader.reset(false);
    emit addDB(plan.installed());
    CDataFile::convertToHX7File(dataFile->storage, dataFile->settings, plan.installed(),
                                qobject_cast<QWidget*>(parentObject), false, bUpgradeFile);
    if (pathRequested) {
        emit openDoc(plan.installed());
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

// Writes the install's id and phase into the journal.
bool CDropBoxManager::note(const syncinstall::Plan& plan, syncinstall::Phase phase, const QString& stepName) {
    const QString journal = journalFile();
    return step(stepName, [&] { return journal.isEmpty() || syncinstall::writeJournal(journal, plan.id, phase); });
}

// The downloaded package is whole in the work folder. What it replaces is
// copied into the backup; then it is moved into the work folder and the
// download put in its place, the database file of a package folder by one
// rename, so that at every moment it is the old one or the new one, whole.
// The journal follows the phases. A loose file's new path is registered
// once everything is in place. replaced is the known list's entry of the
// database replaced.
bool CDropBoxManager::install(const syncinstall::Plan& plan, const QString& replaced) {
    using syncinstall::Phase;
    const QList<syncinstall::Item> items = plan.items();
    if (plan.replaces() && !step(QStringLiteral("make backup"), [&] {
            return QDir().mkpath(plan.backup()) && QDir().mkpath(plan.work() + QStringLiteral("/replaced"));
        })) {
        return fail(plan, Phase::Backup);
    }
    for (const syncinstall::Item& item : items) {
        if (!item.saved.isEmpty() && exists(item.place) &&
            !step(QStringLiteral("back up ") + item.label, [&] {
                return QFileInfo(item.place).isDir() ? CDataFile::cpDir(item.place, item.saved, nullptr, nullptr)
                                                     : QFile::copy(item.place, item.saved);
            })) {
            return fail(plan, Phase::Backup);
        }
    }
    if (plan.replaces() && !note(plan, Phase::Replace, QStringLiteral("note the replacement begun"))) {
        return fail(plan, Phase::Backup);
    }
    for (const syncinstall::Item& item : items) {
        if (!item.aside.isEmpty() && exists(item.place) &&
            !step(QStringLiteral("move ") + item.label + QStringLiteral(" aside"),
                  [&] { return QDir().rename(item.place, item.aside); })) {
            return fail(plan, Phase::Replace);
        }
    }
    for (const syncinstall::Item& item : items) {
        if (!item.fresh.isEmpty() && !step(placeStep(item), [&] {
                return item.aside.isEmpty() && !item.saved.isEmpty()
                           ? syncinstall::renameOver(item.fresh, item.place)
                           : !exists(item.place) && QDir().rename(item.fresh, item.place);
            })) {
            return fail(plan, Phase::Replace);
        }
    }
    if (plan.replaces() && !note(plan, Phase::Done, QStringLiteral("note the replacement done"))) {
        return fail(plan, Phase::Replace);
    }
    if (plan.form == syncinstall::Form::LooseFile) {
        CAppSettings* settings = dataFile->settings;
        openAfterSync = plan.installed();
        if (!step(QStringLiteral("register database"), [&] {
                if (!settings) {
                    return true;
                }
                syncinstall::registerInstalled(plan, replaced, &settings->databases);
                return settings->saveSettings();
            })) {
            // Everything is in place; the next start registers it and cleans up.
            qDebug() << "CDropBoxManager::syncNewDB: the known list is not saved yet; the journal stays";
            return !halted;
        }
    }
    if (!step(QStringLiteral("clean up"), [&] { return syncinstall::removeWorkFolder(plan); })) {
        if (halted) {
            return false;
        }
        qDebug() << "CDropBoxManager::syncNewDB: left-overs of the install remain in" << plan.work();
    }
    if (plan.replaces()) {
        step(QStringLiteral("remove journal"), [&] { return QFile::remove(journalFile()); });
    }
    return !halted;
}

bool CDropBoxManager::finishCutInstall(CAppSettings* settings, QString* kept) {
    if (!settings) {
        return true;
    }
    const QString journal = syncinstall::journalPath(settings->getLocalDataPath());
    if (!QFileInfo::exists(journal) && !QFileInfo(journal).isSymLink()) {
        return true;
    }
    syncinstall::Found found;
    QString why;
    if (!syncinstall::findInstall(journal, settings->databases, found, why)) {
        // What leads to no work folder of its own install cannot say what to
        // undo: it is kept beside for a look, and nothing is touched.
        const QString aside = journal + QStringLiteral(".set-aside");
        QFile::remove(aside);
        if (!QFile::rename(journal, aside)) {
            QFile::remove(journal);
        }
        qWarning() << "CDropBoxManager: set aside" << journal << "-" << why << "- nothing was changed";
        return true;
    }
    const syncinstall::Plan& plan = found.plan;
    if (found.phase == syncinstall::Phase::Done) {
        if (syncinstall::registerInstalled(plan, found.anchor, &settings->databases) && !settings->saveSettings()) {
            qWarning() << "CDropBoxManager:" << settings->errorString() << "- the install is finished at the next start";
            return true;
        }
        if (!syncinstall::removeWorkFolder(plan)) {
            qWarning() << "CDropBoxManager: left-overs of an install remain in" << plan.work();
        }
    } else if (!syncinstall::rollBack(plan, found.phase, settings->databases)) {
        qWarning() << "CDropBoxManager: an install cut short could not be undone; the earlier database is kept in"
                   << plan.work();
        if (kept) {
            *kept = plan.work();
        }
        return false;
    }
    qDebug() << "CDropBoxManager: an install cut short was"
             << (found.phase == syncinstall::Phase::Done ? "finished:" : "undone:") << plan.installed();
    QFile::remove(journal);
    return true;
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
