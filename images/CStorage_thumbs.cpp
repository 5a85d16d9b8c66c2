// Thumbnail half of the image store: cache file names, building and reading
// thumbnails, the record table, the memory cache and cache maintenance.
#include "images/CStorage.h"

#include "database/ThumbCacheNames.h"
#include "platform/PictureOrientation.h"
#include "widgets/CProgressDialog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <sys/stat.h>

#include <cstdio>

namespace {

// Stands for the modification time of a missing image file.
constexpr qint64 MissingFileTime = 4294967295LL;

QString digestOf(const QString& cacheFolder, qint64 modifiedSecs) {
    const QByteArray bytes = (cacheFolder + QString::number(modifiedSecs)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Straight from stat(2): QFileInfo's local-time conversion goes through the
// C library's time-zone state, which is not safe to use from many threads.
qint64 modifiedSecs(const QString& path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return MissingFileTime;
    }
    return qint64(info.st_mtime);
}

// Files of a folder, hidden ones and symbolic links left out, in name order ignoring case.
QFileInfoList filesOf(const QString& folder) {
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
}

QFileInfoList cacheFilesOf(const QString& folder) {
    QFileInfoList files = filesOf(folder);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QFileInfo& info) { return !isThumbCacheFileName(info.fileName()); }),
                files.end());
    return files;
}

QImage readJpeg(const QString& path) {
    QImageReader reader(path, "JPG");
    return reader.read();
}

// Thumbnails written since photos are turned upright carry this comment
// (a COM segment right after the JFIF one), so that one written before, on
// its side, is told apart without decoding it.
const char* const kUprightKey = "Hoardex";
const char* const kUprightValue = "upright";
constexpr int kUprightMarkBytes = 64;

bool markedUpright(const QString& cachePath) {
    QFile file(cachePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return file.read(kUprightMarkBytes).contains(QByteArray(kUprightKey) + ": " + kUprightValue);
}

// Whether the cache file of the picture at `imagePath` may show it on its
// side: a tagged photo's thumbnail from before thumbnails were turned.
bool sidewaysCacheFile(const QString& cachePath, const QString& imagePath) {
    return hxplatform::jpegFileOrientation(imagePath) != 1 && !markedUpright(cachePath);
}

// A hidden file in a cache folder whose thumbnails have all been checked
// for sideways ones (syncThumbsFolderImage): the check runs once a folder.
const char* const kCheckedUprightName = ".upright-thumbnails";

} // namespace

QString CStorage::genNamebyID(int id, qint64) const {
    const QString imagePath =
        settings.docFolder + QStringLiteral("img%1.jpg").arg(quint32(id), 8, 16, QLatin1Char('0'));
    return settings.cacheFolder + QStringLiteral("ij") + digestOf(settings.cacheFolder, modifiedSecs(imagePath)) +
           QStringLiteral("%1").arg(quint64(qint64(id)), 16, 16, QLatin1Char('0'));
}

void CStorage::setCacheFolder(const QString& folder) {
    settings.setCacheFolder(folder);
    m_previewListingStale = true;
}

void CStorage::refreshPreviewListing() {
    const QString folder = settings.cacheFolder;
    const QFileInfo folderInfo(folder);
    const qint64 folderTime = folderInfo.exists() ? folderInfo.lastModified().toMSecsSinceEpoch() : -1;
    if (!m_previewListingStale && folder == m_previewListedFolder && folderTime == m_previewListedTime) {
        return;
    }
    m_previewListingStale = false;
    m_previewListedFolder = folder;
    m_previewListedTime = folderTime;
    m_previewNames.clear();
    if (folder.isEmpty() || !folderInfo.isDir()) {
        return;
    }
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    m_previewNames.reserve(entries.size());
    for (const QString& entry : entries) {
        const QString path = folder + entry;
        const QString stem = path.left(path.size() - 17);
        if (!m_previewNames.contains(stem)) {
            m_previewNames.insert(stem, path);
        }
    }
}

QString CStorage::getNamePreviewbyID(int id, bool folderOnly) {
    if (folderOnly) {
        return settings.cacheFolder;
    }
    const QString expected = genNamebyID(id);
    refreshPreviewListing();
    auto found = m_previewNames.constFind(expected);
    if (found != m_previewNames.cend() && !QFileInfo::exists(*found)) {
        // The folder's time stamp is coarse; a vanished entry means the listing is old.
        m_previewListingStale = true;
        refreshPreviewListing();
        found = m_previewNames.constFind(expected);
    }
    return found != m_previewNames.cend() ? *found : expected;
}

QString CStorage::getNamebyPreview(const QString& previewPath) {
    const QString base = QFileInfo(previewPath).baseName();
    bool ok = false;
    const quint64 id = base.right(16).toULongLong(&ok, 16);
    return getNamebyID(ok ? int(quint32(id)) : 0, false);
}

QSize CStorage::thumbSize(const QSize& size) const {
    const int quality = settings.previewQuality;
    if (quality < 1 || quality > 3 || size.isEmpty()) {
        return QSize(-1, -1);
    }
    const int side = (quality - 1) * 128 + 256;
    return size.scaled(side, side, Qt::KeepAspectRatio);
}

QImage CStorage::readThumbnail(const QString& imagePath) const {
    QImageReader reader(imagePath);
    reader.setDecideFormatFromContent(true);
    // A tagged photo's thumbnail is upright. The thumbnail's square holds
    // the picture either way up, so the size is asked as the file stores it.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        // No size in the header: decode first, then scale.
        const QImage image = reader.read();
        const QSize target = thumbSize(image.size());
        return target.isValid() ? image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : QImage();
    }
    const QSize target = thumbSize(size);
    if (!target.isValid()) {
        return QImage();
    }
    // The JPEG decoder then scales in the DCT and smooths the rest.
    reader.setScaledSize(target);
    return reader.read();
}

void CStorage::saveThumbIcon(QList<QImage>& thumbs, qint64, int id) {
    if (settings.cacheFolder.isEmpty()) {
        return;
    }
    // A temporary file renamed over the old one: readers in other tasks see
    // either the old file or the complete new one. A cache file can always be
    // built again, so it is not flushed to the disk first; a flush per
    // thumbnail would make the building tasks queue at the disk.
    const QString target = genNamebyID(id);
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        return;
    }
    for (const QImage& thumb : qAsConst(thumbs)) {
        if (thumb.isNull()) {
            continue;
        }
        QImageWriter writer(&file, "JPG");
        writer.setText(QString::fromLatin1(kUprightKey), QString::fromLatin1(kUprightValue));
        if (!writer.write(thumb)) {
            return; // the temporary file removes itself
        }
    }
    if (!file.flush()) {
        return;
    }
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        return;
    }
    file.setAutoRemove(false);
    m_previewListingStale = true;
}

bool CStorage::isValidCacheFile(const QString& path, const QString& imagePath, bool checkOnly) const {
    if (checkOnly) {
        return QFileInfo::exists(path);
    }
    return !readJpeg(path).isNull() && !sidewaysCacheFile(path, imagePath);
}

void CStorage::beginThumbCheck() {
    ++m_thumbCheckDepth;
}

void CStorage::endThumbCheck() {
    if (m_thumbCheckDepth > 0 && --m_thumbCheckDepth == 0) {
        m_checkedThumbs.clear();
    }
}

void CStorage::loadThumbIcon(int recordIndex, QList<QImage>, qint64, QList<idNameImg> images, bool dropCached,
                             bool checkOnly, int taskIndex) {
    {
        std::lock_guard<std::mutex> lock(thumbMutex);
        thumbFileName.remove(recordIndex);
    }
    if (dropCached && taskIndex == -1) {
        cashThumbImages.delImageId(recordIndex, false);
    }
    if (images.isEmpty()) {
        return;
    }
    const int kept = std::min(images.size(), settings.thumbsPerRecord);
    const bool remembers = checkOnly && taskIndex == -1 && m_thumbCheckDepth > 0;
    for (int i = 0; i < images.size(); ++i) {
        const int id = images.at(i).id;
        const auto checked = remembers ? m_checkedThumbs.constFind(id) : m_checkedThumbs.cend();
        const QString path = checked != m_checkedThumbs.cend() ? *checked : genNamebyID(id);
        // Building runs outside the mutex so that many tasks decode and scale
        // at once; saveThumbIcon replaces the file in one step, so two tasks
        // building the same image both leave a complete file.
        const QString imagePath = getNamebyID(id, false);
        if (checked == m_checkedThumbs.cend() && !isValidCacheFile(path, imagePath, checkOnly)) {
            QList<QImage> thumbs;
            const QImage thumb = readThumbnail(imagePath);
            if (!thumb.isNull()) {
                thumbs.append(thumb);
            }
            saveThumbIcon(thumbs, 0, id);
        }
        if (remembers && checked == m_checkedThumbs.cend()) {
            m_checkedThumbs.insert(id, path);
        }
        if (i < kept) {
            std::lock_guard<std::mutex> lock(thumbMutex);
            thumbFileName[recordIndex].append(path);
        }
    }
}

void CStorage::loadThumbIconThread(LoadThumbIconArgs args) {
    loadThumbIcon(args.recordIndex, args.thumbs, args.iconUid, args.images, false, false, args.taskIndex);
}

QFuture<void> CStorage::startLoadThumbIconThread(const LoadThumbIconArgs& args, QThreadPool* pool) {
    QFuture<void> task = QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(),
                                           [this, args] { loadThumbIconThread(args); });
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
                  m_tasks.end());
    m_tasks.append(task);
    return task;
}

void CStorage::waitForThumbTasks() {
    QList<QFuture<void>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_tasksMutex);
        tasks.swap(m_tasks);
    }
    for (QFuture<void>& task : tasks) {
        task.waitForFinished();
    }
}

bool CStorage::thumbTasksRunning() {
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(), [](const QFuture<void>& f) { return !f.isFinished(); });
}

QHash<int, QStringList> CStorage::thumbFileNames() {
    std::lock_guard<std::mutex> lock(thumbMutex);
    return thumbFileName;
}

QList<QImage> CStorage::getThumbImage(int recordIndex) {
    QStringList files;
    {
        std::lock_guard<std::mutex> lock(thumbMutex);
        files = thumbFileName.value(recordIndex);
    }
    return cashThumbImages.getImage(recordIndex, files);
}

QStringList CStorage::thumbFiles(int recordIndex) {
    std::lock_guard<std::mutex> lock(thumbMutex);
    return thumbFileName.value(recordIndex);
}

bool CStorage::hasCellPicture(int recordIndex) {
    return cashThumbImages.hasCellPicture(recordIndex, thumbFiles(recordIndex));
}

void CStorage::predecodeThumbImages(const QVector<int>& recordIndexes) {
    QHash<int, QStringList> files;
    {
        std::lock_guard<std::mutex> lock(thumbMutex);
        for (int recordIndex : recordIndexes) {
            const QStringList names = thumbFileName.value(recordIndex);
            if (!names.isEmpty()) {
                files.insert(recordIndex, names);
            }
        }
    }
    cashThumbImages.predecode(files);
}

QImage CStorage::getScaledThumbImage(int id, int, int width, int height) {
    const QString cachePath = genNamebyID(id);
    const QString imagePath = getNamebyID(id, false);
    QImage thumb = readJpeg(cachePath);
    if (!thumb.isNull() && sidewaysCacheFile(cachePath, imagePath)) {
        thumb = QImage();
    }
    if (thumb.isNull()) {
        thumb = readThumbnail(imagePath);
        if (!thumb.isNull()) {
            QList<QImage> thumbs{thumb};
            saveThumbIcon(thumbs, 0, id);
        }
    }
    if (thumb.isNull()) {
        return QImage();
    }
    return thumb.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CStorage::updateFileNameHash(int recordIndex) {
    thumbFileName.remove(recordIndex);
    QHash<int, QStringList> renumbered;
    renumbered.reserve(thumbFileName.size());
    for (auto it = thumbFileName.cbegin(); it != thumbFileName.cend(); ++it) {
        renumbered.insert(it.key() > recordIndex ? it.key() - 1 : it.key(), it.value());
    }
    thumbFileName.swap(renumbered);
}

void CStorage::delImageId(int recordIndex) {
    waitForThumbTasks();
    {
        std::lock_guard<std::mutex> lock(thumbMutex);
        updateFileNameHash(recordIndex);
    }
    cashThumbImages.delImageId(recordIndex, true);
}

namespace {

// The new key of `key` once the ascending `removed` keys are gone; -1 for a
// removed key.
int shiftedKey(int key, const QVector<int>& removed) {
    const auto below = std::lower_bound(removed.cbegin(), removed.cend(), key);
    if (below != removed.cend() && *below == key) {
        return -1;
    }
    return key - int(below - removed.cbegin());
}

} // namespace

void CStorage::delImageIds(const QVector<int>& recordIndexes) {
    waitForThumbTasks();
    {
        std::lock_guard<std::mutex> lock(thumbMutex);
        QHash<int, QStringList> renumbered;
        renumbered.reserve(thumbFileName.size());
        for (auto it = thumbFileName.cbegin(); it != thumbFileName.cend(); ++it) {
            const int key = shiftedKey(it.key(), recordIndexes);
            if (key >= 0) {
                renumbered.insert(key, it.value());
            }
        }
        thumbFileName.swap(renumbered);
    }
    cashThumbImages.delImageIds(recordIndexes);
}

void CStorage::clearThumbImage() {
    waitForThumbTasks();
    {
        std::lock_guard<std::mutex> lock(thumbMutex);
        thumbFileName.clear();
    }
    cashThumbImages.delAllImage();
}

void CStorage::Clear() {
    waitForThumbTasks();
    lastID = 1;
}

void CStorage::fullRemoveCahce() {
    clearThumbImage();
    for (const QFileInfo& file : cacheFilesOf(settings.cacheFolder)) {
        QFile::remove(file.filePath());
    }
    m_previewListingStale = true;
}

void CStorage::syncThumbsFolderImage(CProgressDialog* dialog) {
    waitForThumbTasks();
    const QString cacheFolder = settings.cacheFolder;
    if (cacheFolder.isEmpty()) {
        return;
    }
    // The deletion list, and an index from digest to its entries in list order.
    const QFileInfoList cacheFiles = cacheFilesOf(cacheFolder);
    QVector<bool> keep(cacheFiles.size(), false);
    QVector<QString> baseNames(cacheFiles.size());
    QHash<QString, QVector<int>> byDigest;
    byDigest.reserve(cacheFiles.size());
    for (int i = 0; i < cacheFiles.size(); ++i) {
        const QString base = cacheFiles.at(i).baseName();
        baseNames[i] = base;
        if (base.startsWith(QLatin1String("ij"))) {
            byDigest[base.mid(2, 32)].append(i);
        } else {
            // Older names: the digest may stand anywhere in them.
            for (int p = 0; p + 32 <= base.size(); ++p) {
                QVector<int>& entries = byDigest[base.mid(p, 32)];
                if (entries.isEmpty() || entries.last() != i) {
                    entries.append(i);
                }
            }
        }
    }
    for (auto& entries : byDigest) {
        std::sort(entries.begin(), entries.end());
    }

    // The box moves forward from where it stands, over a tenth of the range
    // that is left: its first tenth when the sync runs alone, a tenth of the
    // rest when it follows the records of an open.
    const double start = dialog ? std::max(0, dialog->value() - dialog->minimum()) : 0;
    const auto advance = [dialog, start](double percent) {
        const double room = dialog->maximum() - dialog->minimum() - start;
        dialog->setValue(dialog->minimum() + start + std::max(0.0, room) * percent / 100.0);
    };

    // A folder not yet checked for thumbnails of tagged photos written on
    // their side (before thumbnails were turned upright) is checked once:
    // those are deleted with the stale ones and built again upright.
    const QString checkedMark = cacheFolder + QLatin1String(kCheckedUprightName);
    const bool checkSideways = !QFileInfo::exists(checkedMark);
    const QFileInfoList images = filesOf(settings.docFolder);
    for (int i = 0; i < images.size(); ++i) {
        const QFileInfo& image = images.at(i);
        const QString digits = image.baseName().mid(3);
        const QString digest = digestOf(cacheFolder, modifiedSecs(image.filePath()));
        const auto found = byDigest.constFind(digest);
        if (found != byDigest.cend()) {
            for (int entry : *found) {
                if (!keep[entry] && baseNames[entry].endsWith(digits)) {
                    keep[entry] = !checkSideways ||
                                  !sidewaysCacheFile(cacheFiles.at(entry).filePath(), image.filePath());
                    break;
                }
            }
        }
        if (dialog) {
            advance(100.0 / images.size() * i * 0.05);
        }
    }

    QFileInfoList doomed;
    for (int i = 0; i < cacheFiles.size(); ++i) {
        if (!keep[i]) {
            doomed.append(cacheFiles.at(i));
        }
    }
    for (int i = 0; i < doomed.size(); ++i) {
        QFile::remove(doomed.at(i).filePath());
        if (dialog) {
            advance(i * (100.0 / doomed.size()) * 0.05 + 5);
        }
    }
    if (checkSideways && QFileInfo(cacheFolder).isDir()) {
        QFile mark(checkedMark);
        if (!mark.open(QIODevice::WriteOnly)) {
            qWarning() << "CStorage: cannot write" << checkedMark << mark.errorString();
        }
    }
    m_previewListingStale = true;
}
