// Image files of the store: ids, names, imports, loads and the rewrite of
// oversized images.
#include "images/CStorage.h"

#include "database/CDataFile.h"
#include "images/StorageProgress.h"
#include "platform/DiskWriter.h"
#include "platform/PictureBudget.h"
#include "platform/PictureOrientation.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <memory>

QMutex CStorage::addImageMutex;

namespace {

// Keeps the wait cursor up while an import runs.
class StorageWaitCursor {
public:
    StorageWaitCursor() : m_active(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_active) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    ~StorageWaitCursor() {
        if (m_active) {
            QApplication::restoreOverrideCursor();
        }
    }
    StorageWaitCursor(const StorageWaitCursor&) = delete;
    StorageWaitCursor& operator=(const StorageWaitCursor&) = delete;

private:
    bool m_active;
};

QString hex8(quint32 value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// An unset maximum stands for 4096 x 4096.
const QSize DefaultMaxImageSize(4096, 4096);

quint32 bigEndian(const QByteArray& bytes, int at, int count) {
    quint32 value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | quint8(bytes.at(at + i));
    }
    return value;
}

// The size a JPEG's frame header gives: the markers are walked from the
// start of the image to the first start-of-frame, each length checked
// against the bytes there are. Invalid when there is none.
QSize jpegHeaderSize(const QByteArray& bytes) {
    if (!bytes.startsWith(QByteArray("\xFF\xD8", 2))) {
        return QSize();
    }
    int at = 2;
    while (at + 4 <= bytes.size()) {
        if (quint8(bytes.at(at)) != 0xFF) {
            return QSize();
        }
        const quint8 marker = quint8(bytes.at(at + 1));
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const int length = int(bigEndian(bytes, at + 2, 2));
        if (length < 2 || at + 2 + length > bytes.size()) {
            return QSize();
        }
        // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7) {
                return QSize();
            }
            const QSize size(int(bigEndian(bytes, at + 7, 2)), int(bigEndian(bytes, at + 5, 2)));
            return size.width() > 0 && size.height() > 0 ? size : QSize();
        }
        if (marker == 0xDA || marker == 0xD9) {
            return QSize(); // image data or its end before any frame header
        }
        at += 2 + length;
    }
    return QSize();
}

// The size a PNG's header chunk gives; invalid when it has none.
QSize pngHeaderSize(const QByteArray& bytes) {
    if (bytes.size() < 24 || !bytes.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)) || bytes.mid(12, 4) != "IHDR") {
        return QSize();
    }
    const quint32 w = bigEndian(bytes, 16, 4);
    const quint32 h = bigEndian(bytes, 20, 4);
    return w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX ? QSize(int(w), int(h)) : QSize();
}

// rename(2) replaces the target in one step; QFile::rename refuses to overwrite.
bool replaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

CStorage::CStorage(QObject* parent, CStorageSettings settings) : QObject(parent), settings(std::move(settings)) {}

CStorage::~CStorage() {
    waitForThumbTasks();
}

QString CStorage::getNamebyID(int id, bool folderOnly) {
    if (folderOnly) {
        return settings.docFolder;
    }
    return settings.docFolder + QStringLiteral("img") + hex8(quint32(id)) + QStringLiteral(".jpg");
}

void CStorage::attachDatabase(const CDataFile* database) {
    if (database && !m_databases.contains(database)) {
        m_databases.append(database);
        if (m_idBatchDepth > 0) {
            m_batchHighestId = highestIdInUse();
        }
    }
}

void CStorage::beginIdBatch() {
    if (m_idBatchDepth++ == 0) {
        m_batchHighestId = highestIdInUse();
    }
}

void CStorage::endIdBatch() {
    if (m_idBatchDepth > 0) {
        --m_idBatchDepth;
    }
}

void CStorage::detachDatabase(const CDataFile* database) {
    m_databases.removeAll(database);
}

QSet<int> CStorage::imageIdsInUse(const CDataFile& database) {
    QSet<int> ids;
    auto addImages = [&ids](const QList<idNameImg>& images) {
        for (const idNameImg& image : images) {
            if (image.id > 0) {
                ids.insert(image.id);
            }
        }
    };
    auto addRecord = [&](const CDataFile::slinedata* record) {
        if (!record) {
            return;
        }
        for (const CDataFile::SDT_ClassName* holder : record->fields) {
            if (!holder) {
                continue;
            }
            if (holder->type == CDataFile::etImageList) {
                addImages(static_cast<const CDataFile::SDTImageList*>(holder)->listIdNameImg);
            } else if (holder->type == CDataFile::etIcon) {
                const int icon = static_cast<const CDataFile::SDTIcon*>(holder)->value;
                if (icon > 0) {
                    ids.insert(icon);
                }
            }
        }
    };
    for (const CDataFile::slinedata* record : database.doc.records) {
        addRecord(record);
    }
    addRecord(database.doc.defaultLine);
    for (const CDataFile::sPersonInfo& person : database.doc.persons) {
        addImages(person.photos.listIdNameImg);
    }
    return ids;
}

int CStorage::highestIdInUse() const {
    int highest = 0;
    for (const CDataFile* database : m_databases) {
        const QSet<int> ids = imageIdsInUse(*database);
        for (int id : ids) {
            highest = std::max(highest, id);
        }
    }
    return highest;
}

QString CStorage::getUniqueNameID(const QString& pattern, int& id) {
    const QFileInfo patternInfo(pattern);
    const QString base = settings.docFolder + patternInfo.completeBaseName();
    const QString suffix = QLatin1Char('.') + patternInfo.suffix();
    // Ids are ints and a negative id means "nothing stored", so the search
    // ends at the int range.
    const int highest = m_idBatchDepth > 0 ? m_batchHighestId : highestIdInUse();
    qint64 number = std::max<qint64>({qint64(quint32(id)), qint64(highest) + 1, 1});
    for (; number <= INT_MAX; ++number) {
        const QString name = base + hex8(quint32(number)) + suffix;
        if (!m_storingIds.contains(int(number)) && !QFileInfo::exists(name)) {
            id = int(number);
            return QFileInfo(name).absoluteFilePath();
        }
    }
    return QString();
}

QSize CStorage::storedSizeLimit() const {
    const QSize& limit = settings.maxImageSize;
    if (limit == QSize(-1, -1)) {
        return DefaultMaxImageSize;
    }
    return limit.width() > 0 && limit.height() > 0 ? limit : QSize();
}

void CStorage::fitWorkImage() {
    QSize& limit = settings.maxImageSize;
    if (limit == QSize(-1, -1)) {
        limit = DefaultMaxImageSize;
    } else if (limit.width() <= 0 || limit.height() <= 0) {
        return;
    }
    if (workImage.width() > limit.width() || workImage.height() > limit.height()) {
        workImage = workImage.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
}

QByteArray CStorage::storedFormBytes(const QByteArray& storedFormat, const QString& path, const QSize& size) {
    const QByteArray format = storedFormat.left(31).toUpper();
    const bool jpeg = format == "JPG" || format == "JPEG";
    if (!jpeg && format != "PNG") {
        return QByteArray();
    }
    if (path.isEmpty()) {
        return QByteArray();
    }
    QFile file(path);
    if (file.size() > hxplatform::PictureBudget::maxFileBytes || !file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    const QByteArray bytes = file.readAll();
    // A tagged photo is compared as it stands upright, as it was decoded;
    // its own bytes keep the tag, so other viewers turn it too.
    const QSize header = jpeg ? hxplatform::uprightSize(jpegHeaderSize(bytes), hxplatform::jpegOrientation(bytes))
                              : pngHeaderSize(bytes);
    return header.isValid() && header == size ? bytes : QByteArray();
}

QString CStorage::storeRefusal() const {
    // A folder that went missing is named: nothing can be stored until it is back.
    return !settings.docFolder.isEmpty() && !QFileInfo(settings.docFolder).isDir()
               ? QStringLiteral("the collection's picture folder %1 is missing")
                     .arg(QDir::toNativeSeparators(settings.docFolder))
               : QStringLiteral("the picture could not be stored in the image folder");
}

QString CStorage::takeStoreId(int& id) {
    id = lastID;
    const QString path = getUniqueNameID(QStringLiteral("img.jpg"), id);
    if (path.isEmpty()) {
        return path;
    }
    // An id freed earlier may come back: its cached picture is not this one.
    m_imageCache.remove(id);
    // The caller's record names the id next, unseen by a batch's search.
    m_batchHighestId = std::max(m_batchHighestId, id);
    lastID = id + 1;
    return path;
}

bool CStorage::startStoredForm(const QString& path, const QByteArray& bytes, QObject* context, StoreDone done) {
    QMutexLocker lock(&addImageMutex);
    m_addImageRefusal.clear();
    if (bytes.isEmpty()) {
        m_addImageRefusal = QStringLiteral("the picture could not be encoded in the collection's picture format");
        return false;
    }
    if (settings.docFolder.isEmpty()) {
        // Without a folder the file would land in the working directory.
        qWarning() << "CStorage: no image folder set; image not stored";
        m_addImageRefusal = storeRefusal();
        return false;
    }
    int id = 0;
    const QString target = takeStoreId(id);
    if (target.isEmpty()) {
        qWarning() << "CStorage: no free image id left in" << settings.docFolder;
        m_addImageRefusal = storeRefusal();
        return false;
    }
    m_storingIds.insert(id);
    const QString name = QFileInfo(path).fileName();
    const QPointer<QObject> caller(context);
    // Answered through the store, which frees the id whatever became of the
    // caller meanwhile. The name is the store's own, free and reserved, so
    // the file needs no temporary name.
    hxplatform::DiskWriter::shared()->writeNewFile(
        target, bytes, hxplatform::DiskWriter::Flush::EachFile, this,
        [this, id, name, target, caller, hasCaller = context != nullptr,
         done = std::move(done)](const hxplatform::DiskOutcome& outcome) {
            if (hasCaller && !caller) {
                // Its editor went meanwhile: no record will name the file.
                if (!outcome.ok) {
                    m_storingIds.remove(id);
                    return;
                }
                hxplatform::DiskWriter::shared()->remove(
                    target, this, [this, id](const hxplatform::DiskOutcome&) { m_storingIds.remove(id); });
                return;
            }
            m_storingIds.remove(id);
            idNameImg entry{-1, name};
            m_addImageRefusal.clear();
            if (outcome.ok) {
                m_imageCache.remove(id);
                entry.id = id;
            } else {
                qWarning() << "CStorage: cannot write" << target << outcome.errorString;
                m_addImageRefusal = storeRefusal();
            }
            if (done) {
                done(entry);
            }
        });
    return true;
}

bool CStorage::storeAside(idNameImg& result, const QString& path, const QByteArray& bytes) {
    struct Answer {
        bool done = false;
        idNameImg entry{-1, QString()};
    };
    const auto answer = std::make_shared<Answer>();
    if (!startStoredForm(path, bytes, nullptr, [answer](const idNameImg& entry) {
            answer->done = true;
            answer->entry = entry;
        })) {
        return false;
    }
    // The window draws meanwhile; what the user does waits until the file
    // is in place, so nothing can take the record half made.
    const QPointer<CStorage> alive(this);
    while (alive && !answer->done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    if (answer->entry.id < 0) {
        return false;
    }
    result.id = answer->entry.id;
    return true;
}

QByteArray CStorage::encodedWorkImage() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, settings.imageFormat.left(31));
    writer.setQuality(settings.imageQuality);
    if (!writer.write(workImage)) {
        qWarning() << "CStorage: cannot write the picture as" << settings.imageFormat.left(31) << writer.errorString();
        return QByteArray();
    }
    return bytes;
}

idNameImg CStorage::addImage(const QString& path) {
    StorageWaitCursor cursor;
    idNameImg result{-1, QFileInfo(path).fileName()};
    QByteArray bytes;
    {
        QMutexLocker lock(&addImageMutex);
        // A file from outside: its size is read first, and a picture larger
        // than the stored size is decoded at that size where the decoder can.
        m_addImageRefusal.clear();
        hxplatform::PictureBudget budget;
        workImage = budget.decodeFile(path, storedSizeLimit());
        if (workImage.isNull()) {
            m_addImageRefusal = budget.refusal();
            qWarning().noquote() << "CStorage: picture not added:" << path << budget.refusal();
            return result;
        }
        fitWorkImage();
        // A picture in the stored format that was decoded at its own size
        // (so within the stored size) is kept as it is, by the rule of
        // storedForm.
        bytes = storedFormBytes(settings.imageFormat, path, workImage.size());
        if (bytes.isEmpty()) {
            bytes = encodedWorkImage();
        }
    }
    storeAside(result, path, bytes);
    return result;
}

QByteArray CStorage::storedForm(const QString& path, const QImage& decoded) const {
    return storedForm(storedFormat(), path, decoded);
}

CStorage::StoredFormat CStorage::storedFormat() const {
    return StoredFormat{settings.imageFormat.left(31), settings.imageQuality, storedSizeLimit()};
}

QByteArray CStorage::storedForm(const StoredFormat& format, const QString& path, const QImage& picture) {
    if (picture.isNull()) {
        return QByteArray();
    }
    QImage image = picture;
    const QSize& limit = format.limit;
    if (limit.isValid() && (image.width() > limit.width() || image.height() > limit.height())) {
        image = image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A picture in the stored format that was decoded at its own size (so
    // within the stored size) is kept as it is: encoding it again would
    // only lose quality and grow the file.
    QByteArray bytes = storedFormBytes(format.format, path, image.size());
    if (!bytes.isEmpty()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.format);
    writer.setQuality(format.quality);
    if (!writer.write(image)) {
        qWarning() << "CStorage: cannot encode" << path << writer.errorString();
        return QByteArray();
    }
    return bytes;
}

idNameImg CStorage::addStoredForm(const QString& path, const QByteArray& bytes) {
    idNameImg result{-1, QFileInfo(path).fileName()};
    storeAside(result, path, bytes);
    return result;
}

idNameImg CStorage::addImage(QImage* image, const QString& name) {
    StorageWaitCursor cursor;
    idNameImg result{-1, QString()};
    if (!image || image->isNull()) {
        return result;
    }
    QByteArray bytes;
    {
        QMutexLocker lock(&addImageMutex);
        workImage = *image;
        fitWorkImage();
        bytes = encodedWorkImage();
    }
    if (storeAside(result, QString(), bytes)) {
        result.name = name.isEmpty() ? QString::number(result.id) : name;
    }
    return result;
}

QImage* CStorage::getImage(int id) {
    if (id < 0) {
        return nullptr;
    }
    const QString path = getNamebyID(id, false);
    if (path.isEmpty()) {
        return nullptr;
    }
    const QFileInfo info(path);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    const CachedImage* hit = m_imageCache.object(id);
    if (hit && hit->path == path && hit->fileSize == info.size() && hit->modifiedMs == modified) {
        workImage = hit->image;
        return &workImage;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // A photo kept as its own bytes may be tagged to be turned upright.
    reader.setAutoTransform(true);
    if (!reader.read(&workImage)) {
        m_imageCache.remove(id);
        return nullptr;
    }
    // An image above the cache's whole cost is not kept (insert drops it).
    const int cost = int(qMin<qint64>(INT_MAX, qint64(workImage.width()) * workImage.height() / 1000 + 1));
    m_imageCache.insert(id, new CachedImage{workImage, path, info.size(), modified}, cost);
    return &workImage;
}

void CStorage::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void CStorage::limitationImageSize(QString folder, QSize maxSize, CAppSettings* settings, QWidget* parent) {
    if (maxSize.width() <= 0 || maxSize.height() <= 0) {
        // Nothing can fit an empty size; rewriting would only destroy images.
        return;
    }
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    StorageProgress progress(settings, parent);
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("img*.jpg")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                               QDir::Name | QDir::IgnoreCase);
    progress.setRange(0, names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        bool ok = false;
        name.mid(3, 8).toInt(&ok, 16);
        if (!ok) {
            continue;
        }
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        progress.setValue(i);
        // The header gives the size without decoding the picture.
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        // A tagged photo is fitted as it stands upright and rewritten with
        // upright pixels: the rewrite keeps no tag that would turn it again.
        reader.setAutoTransform(true);
        const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize stored = reader.size();
        const QSize size = sideways ? stored.transposed() : stored;
        if (!size.isValid() || (size.width() <= maxSize.width() && size.height() <= maxSize.height())) {
            continue;
        }
        if (progress.wasCanceled()) {
            break;
        }
        const QSize fitted = size.scaled(maxSize, Qt::KeepAspectRatio);
        reader.setScaledSize(sideways ? fitted.transposed() : fitted);
        const QImage scaled = reader.read();
        if (scaled.isNull()) {
            continue;
        }
        for (int j = 0; j < 1000; ++j) {
            const QString temporary = folder + name.left(11) + QStringLiteral("_tmp") + QString::number(j) +
                                      QStringLiteral(".jpg");
            if (QFileInfo::exists(temporary)) {
                continue;
            }
            if (scaled.save(temporary, "JPG")) {
                if (!replaceFile(temporary, path)) {
                    qWarning() << "CStorage: cannot replace" << path;
                    QFile::remove(temporary);
                }
                break;
            }
            QFile::remove(temporary);
        }
    }
}
