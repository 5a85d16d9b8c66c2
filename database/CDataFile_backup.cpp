// Backups of a database (a folder holding a copy of the database file and of
// its image folder) and the restoration of one over the database it belongs
// to. Every copy is first written under a temporary name beside its target
// and checked; only a complete copy is renamed into place, and what it
// replaces is kept until that rename has succeeded.
#include "database/CDataFile.h"
#include "database/IImageStore.h"
#include "settings/CAppSettings.h"
#include "settings/FileFunctions.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/FileChoosers.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

QString normalised(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.contains(QLatin1String("//"))) {
        path.replace(QLatin1String("//"), QLatin1String("/"));
    }
    return path;
}

QString withoutLastChar(QString path) {
    path.chop(1);
    return path;
}

void ensureTrailingSeparator(QString& folder) {
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) {
        folder += QLatin1Char('/');
    }
}

// A name beside `stem` that nothing uses yet. The suffix keeps it out of the
// backup patterns ("B.hx*", "*.hx?") and of the restore copies ("*.NNN").
QString freeTempName(const QString& stem, const QString& kind) {
    for (;;) {
        const QString candidate = stem + QLatin1Char('.') + kind + QLatin1Char('-') +
                                  QString::number(QRandomGenerator::global()->generate(), 36);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
            return candidate;
        }
    }
}

// Whether every visible file below `from` (the entries cpDir copies) is in
// `to` with the same size.
bool treeMatches(const QString& from, const QString& to) {
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QFileInfo copy(to + QLatin1Char('/') + entry.fileName());
        // The copy leaves out links to folders and to files outside the tree.
        if (entry.isSymLink() && (entry.isDir() || !copy.exists())) {
            continue;
        }
        if (entry.isDir()) {
            if (!copy.isDir() || !treeMatches(entry.absoluteFilePath(), copy.absoluteFilePath())) {
                return false;
            }
        } else if (entry.isFile() && (!copy.isFile() || copy.size() != entry.size())) {
            return false;
        }
    }
    return true;
}

// The open database's image folder with its final "/": the store's, or the
// one beside the file when no store is attached.
QString openImageFolder(IImageStore* storage, const QString& folder, const QString& fileName) {
    if (storage && !storage->getDocFolder().isEmpty()) {
        return storage->getDocFolder();
    }
    return CDataFile::imageFolderOf(folder + QLatin1Char('/'), fileName);
}

bool copyFileChecked(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to) && QFileInfo(to).size() == QFileInfo(from).size();
}

void showError(CAppSettings* settings, const char* text) {
    CInfoDlgWin::showInfoMessageBox(StaticTranslate::t(QStringLiteral("Error")),
                                    StaticTranslate::t(QString::fromLatin1(text)), settings, nullptr);
}

// One step of a backup: its own progress is told as its share of the whole.
class BackupStep : public hxplatform::DiskWriter::Work {
public:
    BackupStep(hxplatform::DiskWriter::Work& whole, qint64 total) : m_whole(whole), m_total(qMax<qint64>(total, 1)) {}
    void step(qint64 offset, qint64 span) {
        m_offset = offset;
        m_span = span;
        m_whole.progress(m_offset, m_total);
    }
    bool cancelled() const override { return m_whole.cancelled(); }
    void progress(qint64 done, qint64 total) override {
        const qint64 part = total > 0 ? qint64(double(m_span) * double(done) / double(total)) : 0;
        m_whole.progress(m_offset + part, m_total);
    }

private:
    hxplatform::DiskWriter::Work& m_whole;
    qint64 m_total;
    qint64 m_offset = 0;
    qint64 m_span = 0;
};

// The share of a backup's progress given to the removal of the oldest one.
qint64 removalShare(qint64 copied) {
    return qMax<qint64>(copied / 10, 1);
}

// Writes the image folder as `base` and the database file as `base` + ".hx"
// into a new temporary folder beside `target`, and checks both copies. Runs
// on the disk writer. Returns the temporary folder, or an empty string after
// a failure (the temporary folder is then gone).
QString writeBackupCopy(BackupStep& work, const QString& images, const QString& dbFile, const QString& target,
                        const QString& base, qint64 imageBytes) {
    const QString temp = freeTempName(QFileInfo(target).absolutePath() + QLatin1Char('/') + base,
                                      QStringLiteral("tmp"));
    if (!QDir().mkdir(temp)) {
        return QString();
    }
    const QString imageCopy = temp + QLatin1Char('/') + base;
    const QString fileCopy = imageCopy + QStringLiteral(".hx");
    work.step(0, imageBytes);
    bool ok = CDataFile::copyTreeHere(images, imageCopy, work) && treeMatches(images, imageCopy);
    if (ok) {
        work.step(imageBytes, QFileInfo(dbFile).size());
        ok = CDataFile::copyFileHere(dbFile, fileCopy, work);
    }
    if (!ok) {
        CDataFile::removeDir(temp, nullptr, nullptr);
        return QString();
    }
    return temp;
}

// Folder renames that can be undone in reverse order.
class RenameLog {
public:
    bool rename(const QString& from, const QString& to) {
        if (!QDir().rename(from, to)) {
            return false;
        }
        m_done.append({from, to});
        return true;
    }
    void undo() {
        for (int i = m_done.size() - 1; i >= 0; --i) {
            QDir().rename(m_done.at(i).second, m_done.at(i).first);
        }
        m_done.clear();
    }

private:
    QList<QPair<QString, QString>> m_done;
};

bool replaceFile(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step; the old file stays until then.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A manual backup of the database file `dbFile` (base name `base`, image
// folder `images`) into `folder`.
bool writeManualBackup(CAppSettings* settings, const QString& dbFile, const QString& base, const QString& images,
                       const QString& folder) {
    const QString name = CDataFile::manualBackupName(base, QDateTime::currentSecsSinceEpoch());
    const QString target = normalised(folder + QLatin1Char('/') + name);
    const QString imageFolder = normalised(images);
    if (target.toLower().contains(imageFolder.toLower() + QLatin1Char('/'))) {
        showError(settings, "Wrong backup folder!");
        return false;
    }
    const bool written = CDataFile::runAside(
        [&](hxplatform::DiskWriter::Work& whole, QString*) {
            QDir().mkpath(folder);
            const qint64 imageBytes = CDataFile::dir_size(imageFolder, -1, -1);
            BackupStep work(whole, imageBytes + QFileInfo(dbFile).size());
            const QString temp = writeBackupCopy(work, imageFolder, dbFile, target, name.left(name.size() - 4),
                                                 imageBytes);
            // A backup of the same second already there is kept, not replaced.
            if (temp.isEmpty() || !QDir().rename(temp, target)) {
                if (!temp.isEmpty()) {
                    CDataFile::removeDir(temp, nullptr, nullptr);
                }
                return false;
            }
            return true;
        },
        settings, nullptr, StaticTranslate::t(QStringLiteral("Backing up database...")));
    if (!written) {
        showError(settings, "Can't create Backup!");
    }
    return written;
}

} // namespace

// ---------------------------------------------------------------------------
// Automatic and manual backups

bool CDataFile::checkForBackup() {
    if (!settings || settings->backupCount <= 0 || isDocEmpty() || doc.records.isEmpty()) {
        return false;
    }
    ensureTrailingSeparator(settings->backupFolder);
    const QString base = QFileInfo(cFileName).baseName();
    const QFileInfoList backups = QDir(settings->backupFolder)
                                      .entryInfoList({base + QStringLiteral(".hx*")},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    QDate newest(1900, 1, 1);
    for (const QFileInfo& backup : backups) {
        newest = std::max(newest, backup.lastModified().date());
    }
    return newest != QDate::currentDate();
}

bool CDataFile::doBackup() {
    if (!settings || settings->backupCount <= 0 || isDocEmpty()) {
        return false;
    }
    ensureTrailingSeparator(settings->backupFolder);
    const int count = settings->backupCount;
    const QString base = QFileInfo(cFileName).baseName();
    const QString rotation = normalised(settings->backupFolder + base + QStringLiteral(".hx"));
    const QString newest = rotation + QLatin1Char('0');
    const QString imageFolder = normalised(withoutLastChar(openImageFolder(storage, cFilePath, cFileName)));
    if (newest.toLower().contains(imageFolder.toLower() + QLatin1Char('/'))) {
        showError(settings, "Wrong backup folder!");
        return false;
    }
    const QString dbFile = cFilePath + QLatin1Char('/') + cFileName;
    const QString backupFolder = settings->backupFolder;
    const bool written = runAside(
        [&](hxplatform::DiskWriter::Work& whole, QString*) {
            QDir().mkpath(backupFolder);
            const QString oldest = rotation + QString::number(count - 1);
            const bool rotatesOut = QFileInfo::exists(oldest);
            const qint64 imageBytes = dir_size(imageFolder, -1, -1);
            const qint64 copied = imageBytes + QFileInfo(dbFile).size();
            BackupStep work(whole, copied + (rotatesOut ? removalShare(copied) : 0));
            const QString temp = writeBackupCopy(work, imageFolder, dbFile, newest, base, imageBytes);
            if (temp.isEmpty()) {
                return false;
            }
            // Rotate: the oldest is parked, n becomes n + 1, the new one
            // becomes 0. Folders numbered above the count, left from a larger
            // one, stay.
            RenameLog renames;
            QString parked;
            if (rotatesOut) {
                parked = freeTempName(rotation.left(rotation.size() - 3), QStringLiteral("old"));
                if (!renames.rename(oldest, parked)) {
                    parked.clear();
                }
            }
            for (int n = count - 2; n >= 0; --n) {
                renames.rename(rotation + QString::number(n), rotation + QString::number(n + 1));
            }
            if (!renames.rename(temp, newest)) {
                renames.undo();
                CDataFile::removeDir(temp, nullptr, nullptr);
                return false;
            }
            if (!parked.isEmpty()) {
                work.step(copied, removalShare(copied));
                removeTreeHere(parked, work);
            }
            return true;
        },
        settings, nullptr, StaticTranslate::t(QStringLiteral("Backing up database...")));
    if (!written) {
        showError(settings, "Can't create Backup!");
    }
    return written;
}

QString CDataFile::manualBackupName(const QString& baseName, qint64 seconds) {
    return baseName + QLatin1Char('_') + QString::number(seconds, 16) + QStringLiteral(".hx0");
}

bool CDataFile::manualBackup(QString folder) {
    if (isDocEmpty()) {
        return false;
    }
    const QString file = cFilePath + QLatin1Char('/') + cFileName;
    const QString base = QFileInfo(cFileName).baseName();
    const QString images = withoutLastChar(openImageFolder(storage, cFilePath, cFileName));
    return writeManualBackup(settings, file, base, images, folder);
}

bool CDataFile::manualBackup(QString dbFile, QString folder) {
    const QFileInfo info(dbFile);
    return writeManualBackup(settings, dbFile, info.baseName(), info.absolutePath() + QLatin1Char('/') + info.baseName(),
                             folder);
}

// ---------------------------------------------------------------------------
// Restoring a backup

int CDataFile::restoreBackup(QString backupFile) {
    const QFileInfo backup(backupFile);
    QString name = backup.baseName();
    if (name.contains(QLatin1Char('_'))) {
        name = name.left(name.lastIndexOf(QLatin1Char('_')));
    }
    const QString openFile =
        isDocEmpty() ? QString() : QDir::cleanPath(QFileInfo(cFilePath + QLatin1Char('/') + cFileName).absoluteFilePath());
    const QString placeholder = settings ? settings->imagesPath + QStringLiteral("noimage.png") : QString();

    sDBFile info;
    if (!loadDBPreview(backupFile, info, placeholder, nullptr) || info.cfuid.isEmpty()) {
        return -1;
    }
    int matches = 0;
    bool openMatches = false;
    QString matchPath;
    const QStringList known = settings ? settings->databases : QStringList();
    for (const QString& path : known) {
        sDBFile other;
        if (!loadDBPreview(path, other, QString(), nullptr) || other.cfuid != info.cfuid) {
            continue;
        }
        ++matches;
        matchPath = path;
        if (!openFile.isEmpty() && QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == openFile) {
            openMatches = true;
        }
    }

    QString folder;
    QString base;
    const bool newTarget = matches == 0;
    if (newTarget) {
        const QString chosen = duCheckDir(hxchooser::existingFolder(
            nullptr, StaticTranslate::t(QStringLiteral("Select path to recovery")), QString(),
            QFileDialog::ShowDirsOnly));
        if (chosen.isEmpty()) {
            return -1;
        }
        // A new folder named like the database file holds the restored one.
        folder = getFreePath(chosen + QLatin1Char('/') + name) + QStringLiteral(".hx");
        base = QFileInfo(folder).baseName();
    } else if (matches == 1) {
        if (matchPath.isEmpty()) {
            return -1;
        }
        folder = QFileInfo(matchPath).absolutePath();
        base = QFileInfo(matchPath).baseName();
    } else if (openMatches) {
        folder = QFileInfo(openFile).absolutePath();
        base = QFileInfo(openFile).baseName();
    } else {
        return 1;
    }

    const QString targetImages = folder + QLatin1Char('/') + base;
    const QString targetFile = targetImages + QStringLiteral(".hx");
    const QString backupImages = backup.absolutePath() + QLatin1Char('/') + backup.baseName();
    qDebug().noquote() << backupImages + QStringLiteral(" ### ") + targetImages;

    QDir().mkpath(folder);
    const QString tempImages = freeTempName(targetImages, QStringLiteral("restoring"));
    const QString tempFile = freeTempName(targetFile, QStringLiteral("restoring"));
    auto dropTemps = [&] {
        removeDir(tempImages, nullptr, nullptr);
        QFile::remove(tempFile);
    };
    if (!cpDir(backupImages, tempImages, settings, nullptr) || !treeMatches(backupImages, tempImages) ||
        !copyFileChecked(backupFile, tempFile)) {
        dropTemps();
        return -2;
    }

    // Swap the copies in; the replaced image folder is parked until the
    // database file is in place too.
    RenameLog renames;
    QString parked;
    if (QFileInfo::exists(targetImages) || QFileInfo(targetImages).isSymLink()) {
        parked = freeTempName(targetImages, QStringLiteral("replaced"));
        if (!renames.rename(targetImages, parked)) {
            dropTemps();
            return -2;
        }
    }
    if (!renames.rename(tempImages, targetImages) || !replaceFile(tempFile, targetFile)) {
        renames.undo();
        dropTemps();
        return -2;
    }
    if (!parked.isEmpty()) {
        removeDir(parked, settings, nullptr);
    }
    if (newTarget && settings) {
        settings->addDatabase(targetFile, false);
    }
    return 0;
}
