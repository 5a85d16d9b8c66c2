// Database folders on disk: the image trash, copying and removing folder
// trees, deleting a database with its image folder, sizes for the database
// manager, free names for new databases and the header preview of a file.
// Nothing here shows a message; results are return values.
#include "database/CDataFile.h"
#include "database/HxStreamReader.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/CProgressDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// The largest size at which a header preview's icon is shown (the database
// manager's tiles, the icon list of a new database).
constexpr int kHeaderPreviewIconSide = 96;

const QStringList kPictureSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("tif"),
                                      QStringLiteral("tiff")};

// The canonical form of a path that may not exist yet: the canonical path of
// its nearest existing ancestor with the rest appended.
QString canonicalOrPlanned(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        if (parent == existing) {
            break;
        }
        rest.prepend(info.fileName());
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) {
        canonical = existing;
    }
    for (const QString& part : rest) {
        canonical += QLatin1Char('/') + part;
    }
    return QDir::cleanPath(canonical);
}

bool isSameOrInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The image folder beside a database file: its folder + "/" + its base name.
QString imageFolderOfFile(const QFileInfo& file) {
    return file.absolutePath() + QLatin1Char('/') + file.baseName();
}

bool isPictureName(const QString& suffix) {
    return kPictureSuffixes.contains(suffix);
}

} // namespace

// ---------------------------------------------------------------------------
// The image trash

QStringList CDataFile::getTrashImages() {
    if (!storage) {
        return {};
    }
    // Every image id the database still names: Image List entries and icons
    // of the records and of the default values, and the persons' photos.
    QSet<int> used;
    auto addRecord = [&used](const slinedata* record) {
        if (!record) {
            return;
        }
        for (const SDT_ClassName* holder : record->fields) {
            if (!holder) {
                continue;
            }
            if (holder->type == etImageList) {
                for (const idNameImg& entry : static_cast<const SDTImageList*>(holder)->listIdNameImg) {
                    used.insert(entry.id);
                }
            } else if (holder->type == etIcon) {
                // 0 is an icon field without an icon.
                const int icon = static_cast<const SDTIcon*>(holder)->value;
                if (icon > 0) {
                    used.insert(icon);
                }
            }
        }
    };
    for (const slinedata* record : qAsConst(doc.records)) {
        addRecord(record);
    }
    addRecord(doc.defaultLine);
    for (const sPersonInfo& person : qAsConst(doc.persons)) {
        for (const idNameImg& entry : person.photos.listIdNameImg) {
            used.insert(entry.id);
        }
    }

    const QString folder = storage->getNamebyID(0, true);
    if (folder.isEmpty()) {
        return {};
    }
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("img*.jpg")});
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    QStringList trash;
    const QStringList names = dir.entryList();
    for (const QString& name : names) {
        bool ok = false;
        int id = name.mid(3, 8).toInt(&ok, 16);
        if (!ok) {
            id = 0;
        }
        if (!used.contains(id)) {
            trash.append(folder + name);
        }
    }
    return trash;
}

void CDataFile::deleteTrashImages() {
    deleteTrashImages(getTrashImages());
}

void CDataFile::deleteTrashImages(QStringList files) {
    for (const QString& file : qAsConst(files)) {
        QFile::remove(file);
    }
}

// ---------------------------------------------------------------------------
// Folder trees

bool CDataFile::rmDir(const QString& path) {
    const QFileInfo root(path);
    if (root.isSymLink()) {
        return QFile::remove(path); // the link goes, never what it points to
    }
    if (!root.exists()) {
        return true;
    }
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? rmDir(entry.absoluteFilePath())
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            return false;
        }
    }
    return QDir(root.absolutePath()).rmdir(root.fileName());
}

namespace {

// Work that runs where it is called: never cancelled, its progress unheard.
class HereWork : public hxplatform::DiskWriter::Work {
public:
    bool cancelled() const override { return false; }
    void progress(qint64, qint64) override {}
};

// The entries below a folder, each counted once, links not followed.
qint64 treeEntries(const QString& path) {
    qint64 sum = 0;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        sum += 1 + (entry.isDir() && !entry.isSymLink() ? treeEntries(entry.absoluteFilePath()) : 0);
    }
    return sum;
}

// Removes a folder tree with everything in it, telling work each entry
// removed out of total.
bool removeTreeLevel(const QString& path, hxplatform::DiskWriter::Work* work, qint64& done, qint64 total) {
    const QFileInfo root(path);
    if (root.isSymLink()) {
        return QFile::remove(path); // the link goes, never what it points to
    }
    if (!root.exists()) {
        return true;
    }
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::DirsFirst | QDir::Name);
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? removeTreeLevel(entry.absoluteFilePath(), work, done, total)
                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            return false;
        }
        if (work) {
            work->progress(++done, total);
        }
    }
    return QDir(root.absolutePath()).rmdir(root.fileName());
}

bool removeTree(const QString& path, hxplatform::DiskWriter::Work* work) {
    qint64 done = 0;
    const qint64 total = work && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() ? treeEntries(path) : 0;
    return removeTreeLevel(path, work, done, total);
}

} // namespace

bool CDataFile::removeTreeHere(const QString& path, hxplatform::DiskWriter::Work& work) {
    return removeTree(path, &work);
}

bool CDataFile::removeDir(const QString& path, CAppSettings* settings, QWidget* parent) {
    if (!settings) {
        return removeTree(path, nullptr);
    }
    return runAside([&path](hxplatform::DiskWriter::Work& work, QString*) { return removeTree(path, &work); },
                    settings, parent, StaticTranslate::t(QStringLiteral("Remove")) + QStringLiteral("..."));
}

CProgressDialog* CDataFile::showAsideBox(CAppSettings* settings, QWidget* parent, const QString& label) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return nullptr;
    }
    auto* box = new CProgressDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(true);
    if (settings && settings->style) {
        box->setStyleSheet(settings->style->dialogSheet + settings->style->progressBarSheet);
    }
    box->setRange(0, 101);
    box->hideCancelButton();
    box->setLabelText(label);
    box->setValue(0.0);
    box->show();
    return box;
}

bool CDataFile::runAside(const AsideWork& work, CAppSettings* settings, QWidget* parent, const QString& label,
                         QString* error) {
    QString ignored;
    QString* why = error ? error : &ignored;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        HereWork here;
        return work(here, why);
    }
    QPointer<CProgressDialog> box;
    if (settings) {
        box = showAsideBox(settings, parent, label);
    }
    struct Answer {
        bool done = false;
        bool ok = false;
        QString error;
    };
    auto answer = std::make_shared<Answer>();
    const AsideWork job = work;
    hxplatform::DiskWriter::shared()->run(
        [job, answer](hxplatform::DiskWriter::Work& running, QString* failure) {
            const bool ok = job(running, failure);
            answer->ok = ok; // read only after the answer below arrived
            return ok;
        },
        nullptr,
        [answer](const hxplatform::DiskOutcome& outcome) {
            answer->ok = answer->ok && outcome.ok;
            answer->error = outcome.errorString;
            answer->done = true;
        },
        [box](qint64 done, qint64 total) {
            if (box && total > 0) {
                box->setValue(100.0 * double(done) / double(total));
            }
        });
    {
        // The window draws and the box moves; what the user does meanwhile
        // waits until the work is done.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        while (!answer->done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
        }
        QApplication::restoreOverrideCursor();
    }
    if (box) {
        box->close();
    }
    *why = answer->error;
    return answer->ok;
}

namespace {

// Bytes done and in all over one tree copy.
struct CopyCount {
    qint64 done = 0;
    qint64 total = 0;
};

// Whether a link below the tree's top is copied: only a link to a file that
// belongs to the tree, so nothing from outside comes in. A link to a folder
// is never followed (a link to a parent would copy forever).
bool linkCopied(const QFileInfo& entry, const QString& root) {
    const QString target = entry.canonicalFilePath();
    return entry.isFile() && !target.isEmpty() && isSameOrInside(target, root);
}

// The bytes a tree copy of `from` copies.
qint64 treeBytes(const QString& from, const QString& root) {
    qint64 sum = 0;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) {
            sum += linkCopied(entry, root) ? entry.size() : 0;
        } else if (entry.isDir()) {
            sum += treeBytes(entry.absoluteFilePath(), root);
        } else if (entry.isFile()) {
            sum += entry.size();
        }
    }
    return sum;
}

// Copies one file in large pieces, telling work the bytes as they go; a
// copy that fails or is cancelled is removed.
bool copyFileInPieces(const QString& from, const QString& to, hxplatform::DiskWriter::Work& work, CopyCount& count) {
    QFile source(from);
    QFile target(to);
    if (target.exists() || !source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray piece(int(hxplatform::DiskWriter::kPieceBytes), Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        if (work.cancelled()) {
            ok = false;
            break;
        }
        const qint64 n = source.read(piece.data(), piece.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (target.write(piece.constData(), n) != n) {
            ok = false;
            break;
        }
        count.done += n;
        work.progress(count.done, count.total);
    }
    target.close();
    if (!ok || target.error() != QFileDevice::NoError) {
        QFile::remove(to);
        return false;
    }
    target.setPermissions(source.permissions());
    return true;
}

// One level of a tree copy: `to` is cleared and made, then every visible
// entry of `from` copied. `root` is the canonical path of the tree's top.
bool copyTreeLevel(const QString& from, const QString& to, const QString& root, hxplatform::DiskWriter::Work& work,
                   CopyCount& count) {
    CDataFile::rmDir(to);
    const QFileInfo destination(to);
    if (!QDir(destination.absolutePath()).mkdir(destination.fileName()) && !destination.exists()) {
        return false;
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (work.cancelled()) {
            return false;
        }
        const QString sourcePath = from + QLatin1Char('/') + entry.fileName();
        const QString targetPath = to + QLatin1Char('/') + entry.fileName();
        bool copied = true;
        if (entry.isSymLink()) {
            if (linkCopied(entry, root)) {
                copied = copyFileInPieces(sourcePath, targetPath, work, count);
            } else {
                qDebug().noquote() << "tree copy: link left out:" << sourcePath;
            }
        } else if (entry.isDir()) {
            copied = copyTreeLevel(sourcePath, targetPath, root, work, count);
        } else if (entry.isFile()) {
            copied = copyFileInPieces(sourcePath, targetPath, work, count);
        }
        if (!copied) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CDataFile::copyTreeHere(const QString& from, const QString& to, hxplatform::DiskWriter::Work& work) {
    // Clearing a destination that is, holds or lies inside the source would
    // destroy what is being copied.
    const QString source = canonicalOrPlanned(from);
    const QString target = canonicalOrPlanned(to);
    if (isSameOrInside(target, source) || isSameOrInside(source, target)) {
        return false;
    }
    CopyCount count;
    count.total = treeBytes(from, source);
    work.progress(0, count.total);
    return copyTreeLevel(from, to, source, work, count);
}

bool CDataFile::copyFileHere(const QString& from, const QString& to, hxplatform::DiskWriter::Work& work) {
    CopyCount count;
    count.total = QFileInfo(from).size();
    QFile::remove(to);
    return copyFileInPieces(from, to, work, count) && QFileInfo(to).size() == QFileInfo(from).size();
}

bool CDataFile::cpDir(const QString& from, const QString& to, CAppSettings* settings, QWidget* parent) {
    return runAside([&](hxplatform::DiskWriter::Work& work, QString*) { return copyTreeHere(from, to, work); },
                    settings, parent, StaticTranslate::t(QStringLiteral("Copying")) + QStringLiteral("..."));
}

void CDataFile::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool CDataFile::removeDBFull(const QString& dbFile) {
    if (dbFile.isEmpty() || !dbFile.endsWith(QLatin1String(".hx"))) {
        return false;
    }
    const QFileInfo file(dbFile);
    if (!file.isFile()) {
        return false;
    }
    const QString images = imageFolderOfFile(file);
    if (QFileInfo::exists(images) && !removeDir(images, nullptr, nullptr)) {
        return false;
    }
    if (!QFile::remove(file.absoluteFilePath())) {
        return false;
    }
    // A restore into a new folder keeps Coins.hx inside a folder Coins.hx;
    // that folder goes too, but only once nothing else is left in it.
    const QFileInfo holder(file.absolutePath());
    if (holder.fileName() == file.fileName()) {
        QDir(holder.absolutePath()).rmdir(holder.fileName());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sizes

qint64 CDataFile::dir_size(QString path, qint64 startMs, qint64 budgetMs) {
    const QFileInfo root(path);
    if (!root.isDir()) {
        return 0;
    }
    qint64 sum = 0;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            sum += dir_size(entry.absoluteFilePath(), startMs, budgetMs);
        } else {
            sum += entry.size();
        }
        if (startMs >= 0 && budgetMs >= 0 && QDateTime::currentMSecsSinceEpoch() - startMs > budgetMs) {
            break;
        }
    }
    return sum;
}

QString CDataFile::calcDbSize(QString dbFile) {
    const QFileInfo file(dbFile);
    if (!file.exists()) {
        return sizeToUserStr(0);
    }
    quint64 sum = quint64(file.size());
    const QFileInfo images(imageFolderOfFile(file));
    if (images.exists() && !images.isFile()) {
        sum += quint64(dir_size(images.absoluteFilePath(), QDateTime::currentMSecsSinceEpoch(), 3000));
    }
    return sizeToUserStr(sum);
}

QString CDataFile::calcDbImagesSize(QString dbFile, int* count) {
    const QFileInfo file(dbFile);
    if (!file.exists()) {
        return sizeToUserStr(0);
    }
    QStringList patterns;
    for (const QString& suffix : kPictureSuffixes) {
        patterns.append(QStringLiteral("*.") + suffix);
    }
    const QFileInfoList pictures =
        QDir(imageFolderOfFile(file)).entryInfoList(patterns, QDir::Files | QDir::Hidden, QDir::Name);
    quint64 sum = 0;
    for (const QFileInfo& picture : pictures) {
        sum += quint64(picture.size());
    }
    if (count) {
        *count = pictures.size();
    }
    return sizeToUserStr(sum);
}

void CDataFile::calcDbIamgesAndFilesSize(QString dbFile, QString* imagesSize, int* imagesCount, QString* filesSize,
                                         int* filesCount) {
    if (!imagesSize || !imagesCount || !filesSize || !filesCount) {
        return;
    }
    *imagesCount = 0;
    *filesCount = 0;
    quint64 pictures = 0;
    quint64 others = 0;
    const QFileInfo file(dbFile);
    if (file.exists()) {
        const QFileInfoList entries = QDir(imageFolderOfFile(file))
                                          .entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // Suffixes are compared case-sensitively here: "photo.JPG" is a user file.
            if (isPictureName(entry.suffix())) {
                pictures += quint64(entry.size());
                ++*imagesCount;
            } else {
                others += quint64(entry.size());
                ++*filesCount;
            }
        }
    }
    *imagesSize = sizeToUserStr(pictures);
    *filesSize = sizeToUserStr(others);
}

QString CDataFile::sizeToUserStr(quint64 bytes) {
    static const char* const units[] = {"b", "Kb", "Mb"};
    quint64 n = bytes;
    int unit = 0;
    while (n >= 1024) {
        if (unit == 2) {
            return QString::number(double(n) / 1024.0, 'f', 2) + QStringLiteral("Gb");
        }
        n = n / 1024 + (n % 1024 ? 1 : 0);
        ++unit;
    }
    return QString::number(n) + QLatin1String(units[unit]);
}

QString CDataFile::getFreePath(QString base) {
    auto taken = [](const QString& path) {
        return QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".hx"));
    };
    if (!taken(base)) {
        return base;
    }
    for (int n = 1; n <= 999999; ++n) {
        const QString candidate = base + QString::number(n);
        if (!taken(candidate)) {
            return candidate;
        }
    }
    return base + QStringLiteral("1000000");
}

// ---------------------------------------------------------------------------
// Header preview

bool CDataFile::loadDBPreview(QString path, sDBFile& info, QString noImagePath, const QByteArray* data) {
    const QFileInfo fileInfo(path);
    info.lastModified = fileInfo.exists() ? fileInfo.lastModified() : QDateTime();

    std::unique_ptr<QIODevice> device;
    if (data) {
        auto* buffer = new QBuffer;
        buffer->setData(*data);
        device.reset(buffer);
    } else {
        device = std::make_unique<QFile>(path);
    }
    if (!device->open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream stream(device.get());
    stream.setVersion(12);
    HxStreamReader in(stream);

    // The magic as a C string: its length (not checked), then the bytes with
    // their NUL. Older stamps and books files carry longer forms.
    in.uint32();
    QByteArray magic = in.raw(14);
    bool accepted = in.ok() && magic == QByteArray("HoardexFile->\0", 14);
    while (!accepted && in.ok() && magic.size() < 20) {
        magic += in.raw(1);
        accepted = in.ok() && (magic == QByteArray("BooksHoardexFile->\0", 19) ||
                               magic == QByteArray("StampsHoardexFile->\0", 20));
    }
    if (!accepted) {
        return false;
    }
    const qint32 version = in.int32();
    if (!in.ok() || version > 535) {
        return false;
    }

    sDBFile read = info;
    read.filePath = path;
    read.docName = in.string();
    read.cfuid = in.string();
    read.accessMode = in.int32();
    read.password = in.string();
    read.docType = in.int32();
    read.itemCount = in.int32();
    // The preview shows the icon small: a larger one is decoded at that size.
    read.icon = in.image(QSize(kHeaderPreviewIconSide, kHeaderPreviewIconSide));
    // A header cut short is no database, whatever was read of it.
    if (!in.ok()) {
        return false;
    }
    if (read.icon.isNull() && !noImagePath.isEmpty()) {
        read.icon.load(noImagePath);
    }
    info = read;
    return true;
}
