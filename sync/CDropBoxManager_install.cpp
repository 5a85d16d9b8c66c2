// Download of a sync package and its installation beside or over the known
// database it belongs to. Nothing installed changes before the whole package
// is in the working folder and read to its end; every step of a replacement
// is checked, and a failed one puts the old files back from the backup.
#include "sync/CDropBoxManager.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "sync/QDropbox.h"
#include "sync/QDropboxFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace {

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

QString parentFolder(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Writes a copy of `from` beside `to`, syncs it to the disk and renames it
// over `to` (QSaveFile); `to` is untouched until that rename.
bool replaceFileWhole(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    QSaveFile copy(to);
    if (!copy.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block;
    while (!source.atEnd()) {
        block = source.read(1 << 20);
        if (block.isEmpty() && source.error() != QFileDevice::NoError) {
            copy.cancelWriting();
            return false;
        }
        if (copy.write(block) != block.size()) {
            copy.cancelWriting();
            return false;
        }
    }
    return copy.commit();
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
// it fail before it ran).
bool CDropBoxManager::step(const QString& name, const std::function<bool()>& operation) const {
    const bool ok = !(failStep && failStep(name)) && operation();
    if (!ok) {
        qDebug() << "CDropBoxManager::syncNewDB step failed:" << name;
    }
    return ok;
}

// The database lies in its package folder target, the new one in the
// numbered working folder inside it. The current file and images are copied
// to target/backUp first. The new database file is then written beside the
// installed one, synced and renamed over it, so that at every moment the
// installed file is the old one or the new one, whole; the image folders
// change places by renames.
bool CDropBoxManager::replaceInPackageFolder(const QString& work, const QString& target, const QString& name,
                                             const QString& ext) {
    const QString backup = target + QStringLiteral("/backUp");
    const QString saved = backup + QLatin1Char('/') + name + ext;
    const QString dbFile = target + QLatin1Char('/') + name + ext;
    const QString images = target + QLatin1Char('/') + name;
    const QString savedDb = saved + QLatin1Char('/') + name + ext;
    const QString savedImages = saved + QLatin1Char('/') + name;
    const QString newDb = work + QLatin1Char('/') + name + ext;
    const QString newImages = work + QLatin1Char('/') + name;
    // Inside the working folder, so that it goes with it.
    const QString oldImages = work + QStringLiteral("/replaced images");
    if (exists(backup) && !step(QStringLiteral("remove old backup"), [&] { return CDataFile::rmDir(backup); })) {
        return fail(work);
    }
    const auto cleanupB = [&] {
        CDataFile::removeDir(backup, nullptr, nullptr);
        return fail(work);
    };
    if (!step(QStringLiteral("make backup"), [&] { return QDir().mkpath(savedImages); })) {
        return cleanupB();
    }
    if (exists(dbFile) && !step(QStringLiteral("back up database"), [&] { return QFile::copy(dbFile, savedDb); })) {
        qDebug() << "copy operation failed!!!" << dbFile << savedDb;
        return cleanupB();
    }
    if (exists(images) && !step(QStringLiteral("back up images"), [&] { return CDataFile::cpDir(images, savedImages, nullptr, nullptr); })) {
        return cleanupB();
    }
    // From here the current images are being replaced: a failure puts them
    // back (the database file is only ever replaced whole, last).
    const bool hadImages = exists(images) || QFileInfo(images).isSymLink();
    const auto putImagesBack = [&] {
        bool restored = !exists(images) || CDataFile::removeDir(images, nullptr, nullptr);
        restored = restored && (!hadImages || QDir().rename(oldImages, images) ||
                                (exists(savedImages) && CDataFile::cpDir(savedImages, images, nullptr, nullptr)));
        CDataFile::removeDir(work, nullptr, nullptr);
        if (restored) {
            CDataFile::removeDir(backup, nullptr, nullptr);
            return fail(QString());
        }
        return fail(QString(), tr_(QStringLiteral("Synchronization failed")) + QStringLiteral("\n") +
                                   tr_(QStringLiteral("The earlier database is kept in")) + QStringLiteral(" ") + saved);
    };
    if (hadImages && !step(QStringLiteral("move images aside"), [&] { return QDir().rename(images, oldImages); })) {
        return cleanupB();
    }
    if (!step(QStringLiteral("place images"), [&] {
            // A rename within the package folder; a copy where that fails.
            if (!exists(newImages)) {
                return QDir().mkdir(images);
            }
            return QDir().rename(newImages, images) || CDataFile::cpDir(newImages, images, nullptr, nullptr);
        })) {
        return putImagesBack();
    }
    if (!step(QStringLiteral("replace database"), [&] { return replaceFileWhole(newDb, dbFile); })) {
        return putImagesBack();
    }
    CDataFile::removeDir(work, nullptr, nullptr);
    CDataFile::removeDir(backup, nullptr, nullptr);
    return true;
}

// The database lies loose in a folder (D/coins.hx with D/coins); the working
// folder D/coins0.hx becomes its package folder. The loose file, its newest
// restore copy and its image folder are copied into target/backUp before
// they are removed, and put back when a removal fails.
bool CDropBoxManager::replaceLooseFile(const QString& work, const QString& target, const QString& foolPath) {
    const QFileInfo old(foolPath);
    const QString oldImages = old.absolutePath() + QLatin1Char('/') + old.baseName();
    const QString restoreCopy = foolPath + QStringLiteral(".000");
    const QString backup = target + QStringLiteral("/backUp");
    const QString savedDb = backup + QLatin1Char('/') + old.fileName();
    const QString savedCopy = savedDb + QStringLiteral(".000");
    const QString savedImages = backup + QLatin1Char('/') + old.baseName();
    if (!step(QStringLiteral("make backup"), [&] { return QDir().mkpath(backup); })) {
        return fail(work);
    }
    if (exists(foolPath) && !step(QStringLiteral("back up database"), [&] { return QFile::copy(foolPath, savedDb); })) {
        return fail(work);
    }
    if (exists(restoreCopy) && !step(QStringLiteral("back up restore copy"), [&] { return QFile::copy(restoreCopy, savedCopy); })) {
        return fail(work);
    }
    if (exists(oldImages) &&
        !step(QStringLiteral("back up images"), [&] { return CDataFile::cpDir(oldImages, savedImages, nullptr, nullptr); })) {
        return fail(work);
    }
    const auto putBack = [&] {
        bool restored = exists(foolPath) || !exists(savedDb) || QFile::copy(savedDb, foolPath);
        restored = restored && (exists(restoreCopy) || !exists(savedCopy) || QFile::copy(savedCopy, restoreCopy));
        restored = restored && (!exists(savedImages) || CDataFile::cpDir(savedImages, oldImages, nullptr, nullptr));
        if (restored) {
            return fail(work);
        }
        // The backup lies in the working folder: keep it and say where.
        return fail(QString(), tr_(QStringLiteral("Synchronization failed")) + QStringLiteral("\n") +
                                   tr_(QStringLiteral("The earlier database is kept in")) + QStringLiteral(" ") + backup);
    };
    if (exists(foolPath) && !step(QStringLiteral("remove database"), [&] { return QFile::remove(foolPath); })) {
        return putBack();
    }
    if (exists(restoreCopy) && !step(QStringLiteral("remove restore copy"), [&] { return QFile::remove(restoreCopy); })) {
        return putBack();
    }
    if (exists(oldImages) && !step(QStringLiteral("remove images"), [&] { return CDataFile::removeDir(oldImages, nullptr, nullptr); })) {
        return putBack();
    }
    const QString installed = target + QLatin1Char('/') + QFileInfo(target).fileName();
    if (CAppSettings* settings = dataFile->settings) {
        const int index = settings->databases.indexOf(foolPath);
        if (index >= 0) {
            settings->databases[index] = installed;
        }
    }
    openAfterSync = installed;
    CDataFile::removeDir(backup, nullptr, nullptr);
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
