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
#include <atomic>
#include <functional>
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

// The test hook told at each step of a rotating backup.
std::function<void()>& backupStepHook() {
    static std::function<void()> hook;
    return hook;
}

void backupStep() {
    if (backupStepHook()) {
        backupStepHook()();
    }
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
                        const QString& base, qint64 imageBytes, QString temp = QString()) {
    if (temp.isEmpty()) {
        temp = freeTempName(QFileInfo(target).absolutePath() + QLatin1Char('/') + base, QStringLiteral("tmp"));
    }
    if (!QDir().mkdir(temp)) {
        return QString();
    }
    const QString imageCopy = temp + QLatin1Char('/') + base;
    const QString fileCopy = imageCopy + QStringLiteral(".hx");
    work.step(0, imageBytes);
    bool ok = CDataFile::copyTreeHere(images, imageCopy, work) && treeMatches(images, imageCopy);
    if (ok) {
        backupStep();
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

// The rotation of the automatic backups B.hx0 ... B.hx(N-1) in a backup
// folder, with its journal: the file B + ".rotating" beside them (a name no
// backup pattern matches). The journal is written before the new backup's
// copy starts and says, a line at a time, what the rotation is about to do:
//   "hoardex backup rotation 1"  the first line
//   "new T"                      the new backup is being copied as B.tmp-T
//   "old T"                      the oldest backup is parked as B.old-T
//   "move A B"                   folder A is about to be renamed B, where a
//                                folder is a number n (B.hx<n>), "new" or "old"
//   "placed"                     the new backup is B.hx0: what is left is the
//                                removal of the parked oldest one
// Each line is one write, so a kill leaves it whole or absent. A journal
// found later (the process was killed) is finished at once: before "placed"
// the moves are undone and the new copy removed, so every earlier backup is
// as it was; after it the parked oldest backup is removed. The journal
// names no path: the folders are derived from the backup folder, the base
// name and the journal's tokens, which must be plain base-36 text.
class BackupRotation {
public:
    BackupRotation(const QString& folder, const QString& base) : m_folder(folder), m_base(base) {}

    QString journalPath() const { return m_folder + m_base + QStringLiteral(".rotating"); }
    QString numbered(int n) const { return m_folder + m_base + QStringLiteral(".hx") + QString::number(n); }
    QString newFolder(const QString& token) const { return m_folder + m_base + QStringLiteral(".tmp-") + token; }
    QString oldFolder(const QString& token) const { return m_folder + m_base + QStringLiteral(".old-") + token; }

    // Starts the journal for a new backup copied as newFolder(token).
    bool begin(const QString& token) {
        m_new = token;
        m_journal.setFileName(journalPath());
        if (!m_journal.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            return false;
        }
        return note(QStringLiteral("hoardex backup rotation 1")) && note(QStringLiteral("new ") + token);
    }

    // Moves the backups up by one, parking the oldest (count - 1), and puts
    // the new copy in place as number 0. False, with everything moved back,
    // when a rename fails.
    bool rotate(int count) {
        const QString oldest = numbered(count - 1);
        if (QFileInfo::exists(oldest)) {
            QString token;
            do {
                token = QString::number(QRandomGenerator::global()->generate(), 36);
            } while (QFileInfo::exists(oldFolder(token)) || QFileInfo(oldFolder(token)).isSymLink());
            m_old = token;
            if (!note(QStringLiteral("old ") + token) || !move(QString::number(count - 1), QStringLiteral("old"))) {
                return false;
            }
        }
        for (int n = count - 2; n >= 0; --n) {
            // A missing number is a gap in the rotation and stays one.
            if (QFileInfo::exists(numbered(n)) && !move(QString::number(n), QString::number(n + 1))) {
                return false;
            }
        }
        if (!move(QStringLiteral("new"), QStringLiteral("0"))) {
            return false;
        }
        return note(QStringLiteral("placed"));
    }

    // Undoes the moves made, removes the new copy and the journal.
    void abandon() {
        for (int i = m_moves.size() - 1; i >= 0; --i) {
            QDir().rename(pathOf(m_moves.at(i).second), pathOf(m_moves.at(i).first));
        }
        m_moves.clear();
        CDataFile::removeDir(newFolder(m_new), nullptr, nullptr);
        end();
    }

    // The parked oldest backup, once the new one is in place ("" if none).
    QString parked() const { return m_old.isEmpty() ? QString() : oldFolder(m_old); }

    void end() {
        m_journal.close();
        QFile::remove(journalPath());
    }

    // Finishes a rotation whose process was killed, from its journal.
    void repair() {
        QFile journal(journalPath());
        if (!journal.open(QIODevice::ReadOnly)) {
            return;
        }
        const QList<QByteArray> lines = journal.readAll().split('\n');
        journal.close();
        if (lines.isEmpty() || lines.first() != "hoardex backup rotation 1") {
            qDebug().noquote() << "backup rotation: journal not understood, left alone:" << journalPath();
            return;
        }
        bool placed = false;
        QList<QPair<QString, QString>> moves;
        for (const QByteArray& line : lines.mid(1)) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2 && words.at(0) == "new" && isToken(words.at(1))) {
                m_new = QString::fromLatin1(words.at(1));
            } else if (words.size() == 2 && words.at(0) == "old" && isToken(words.at(1))) {
                m_old = QString::fromLatin1(words.at(1));
            } else if (words.size() == 3 && words.at(0) == "move" && isFolderTag(words.at(1)) &&
                       isFolderTag(words.at(2))) {
                moves.append({QString::fromLatin1(words.at(1)), QString::fromLatin1(words.at(2))});
            } else if (line == "placed") {
                placed = true;
            }
        }
        if (placed) {
            if (!m_old.isEmpty()) {
                CDataFile::removeDir(oldFolder(m_old), nullptr, nullptr);
            }
        } else {
            // The last move noted may not have been made: it was if its
            // folder has gone and the target is there (the target never
            // exists before its move).
            if (!moves.isEmpty()) {
                const auto& last = moves.last();
                if (QFileInfo::exists(pathOf(last.first)) || !QFileInfo::exists(pathOf(last.second))) {
                    moves.removeLast();
                }
            }
            for (int i = moves.size() - 1; i >= 0; --i) {
                if (!QDir().rename(pathOf(moves.at(i).second), pathOf(moves.at(i).first))) {
                    qDebug().noquote() << "backup rotation: cannot move back" << pathOf(moves.at(i).second);
                }
            }
            if (!m_new.isEmpty()) {
                CDataFile::removeDir(newFolder(m_new), nullptr, nullptr);
            }
        }
        qDebug().noquote() << "backup rotation: finished the one a stop left:" << journalPath();
        QFile::remove(journalPath());
    }

private:
    static bool isToken(const QByteArray& text) {
        if (text.isEmpty() || text.size() > 13) {
            return false;
        }
        return std::all_of(text.cbegin(), text.cend(),
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
    }
    static bool isFolderTag(const QByteArray& text) {
        if (text == "new" || text == "old") {
            return true;
        }
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok && n >= 0 && n < 100000 && QByteArray::number(n) == text;
    }
    QString pathOf(const QString& tag) const {
        if (tag == QLatin1String("new")) {
            return newFolder(m_new);
        }
        if (tag == QLatin1String("old")) {
            return oldFolder(m_old);
        }
        return numbered(tag.toInt());
    }
    bool note(const QString& line) {
        const QByteArray bytes = line.toLatin1() + '\n';
        const bool ok = m_journal.write(bytes) == bytes.size();
        backupStep();
        return ok;
    }
    bool move(const QString& from, const QString& to) {
        if (QFileInfo::exists(pathOf(to)) || !note(QStringLiteral("move ") + from + QLatin1Char(' ') + to) ||
            !QDir().rename(pathOf(from), pathOf(to))) {
            return false;
        }
        m_moves.append({from, to});
        backupStep();
        return true;
    }

    QString m_folder;
    QString m_base;
    QString m_new;
    QString m_old;
    QFile m_journal;
    QList<QPair<QString, QString>> m_moves;
};

// Set while this process rotates backups: a journal then belongs to a live
// rotation and is not repaired.
std::atomic<int> g_rotationsRunning{0};

struct RotationRunning {
    RotationRunning() { ++g_rotationsRunning; }
    ~RotationRunning() { --g_rotationsRunning; }
    RotationRunning(const RotationRunning&) = delete;
    RotationRunning& operator=(const RotationRunning&) = delete;
};

// Finishes every rotation a stop left in `folder` (its journals "*.rotating").
void repairRotations(const QString& folder) {
    const QString place = normalised(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    const QStringList journals =
        QDir(place).entryList({QStringLiteral("*.rotating")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : journals) {
        const QString base = name.left(name.size() - int(qstrlen(".rotating")));
        if (!base.isEmpty() && !base.contains(QLatin1Char('.'))) {
            BackupRotation(place, base).repair();
        }
    }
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

void CDataFile::repairBackupRotations(const QString& folder) {
    if (folder.isEmpty() ||
        QDir(folder).entryList({QStringLiteral("*.rotating")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks).isEmpty()) {
        return;
    }
    // Its renames and removals (a parked backup file by file) run on the
    // writer, after any backup queued there before.
    runAside(
        [folder](hxplatform::DiskWriter::Work&, QString*) {
            if (g_rotationsRunning.load() == 0) {
                repairRotations(folder);
            }
            return true;
        },
        nullptr, nullptr, QString());
}

void CDataFile::setBackupStepHook(std::function<void()> hook) {
    backupStepHook() = std::move(hook);
}

bool CDataFile::checkForBackup() {
    if (settings && !settings->backupFolder.isEmpty()) {
        repairBackupRotations(settings->backupFolder);
    }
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
            // The new backup is copied under a name no backup pattern
            // matches, then the rotation moves the backups up and puts it in
            // place as number 0, its journal beside them, so that a stop at
            // any point leaves every earlier backup as it was.
            const RotationRunning running;
            repairRotations(backupFolder);
            BackupRotation rotating(normalised(backupFolder), base);
            QString token;
            do {
                token = QString::number(QRandomGenerator::global()->generate(), 36);
            } while (QFileInfo::exists(rotating.newFolder(token)) || QFileInfo(rotating.newFolder(token)).isSymLink());
            if (!rotating.begin(token)) {
                rotating.end();
                return false;
            }
            const QString temp =
                writeBackupCopy(work, imageFolder, dbFile, newest, base, imageBytes, rotating.newFolder(token));
            if (temp.isEmpty() || !rotating.rotate(count)) {
                rotating.abandon();
                return false;
            }
            // Folders numbered above the count, left from a larger one, stay.
            if (!rotating.parked().isEmpty()) {
                work.step(copied, removalShare(copied));
                removeTreeHere(rotating.parked(), work);
                backupStep();
            }
            rotating.end();
            backupStep();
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
