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

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

namespace {

// The largest size at which a header preview's icon is shown (the database
// manager's tiles, the icon list of a new database).
constexpr int kHeaderPreviewIconSide = 96;

const QStringList kPictureSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("tif"),
                                      QStringLiteral("tiff")};

// The modal progress window of a tree copy or removal; only the top level of
// a tree shows one, and it closes on every way out.
class TreeProgress {
public:
    TreeProgress(CAppSettings* settings, QWidget* parent, const QString& label) {
        if (!settings) {
            return;
        }
        m_dialog = new CProgressDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_dialog->setModal(true);
        if (settings->style) {
            m_dialog->setStyleSheet(settings->style->dialogSheet + settings->style->progressBarSheet);
        }
        m_dialog->setRange(0, 101);
        m_dialog->hideCancelButton();
        m_dialog->setLabelText(label);
        m_dialog->setValue(0.0);
        m_dialog->show();
        // Let it paint before the work starts.
        CDataFile::pause(100);
    }
    ~TreeProgress() {
        if (m_dialog) {
            m_dialog->close();
        }
    }
    TreeProgress(const TreeProgress&) = delete;
    TreeProgress& operator=(const TreeProgress&) = delete;

    void reset(int entries) {
        m_value = 0.0;
        m_step = entries > 0 ? 100.0 / entries : 0.0;
        if (m_dialog) {
            m_dialog->setValue(m_value);
        }
    }
    void advance() {
        m_value += m_step;
        if (m_dialog) {
            m_dialog->setValueWait(m_value, 1);
        }
    }

private:
    QPointer<CProgressDialog> m_dialog;
    double m_value = 0.0;
    double m_step = 0.0;
};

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

bool CDataFile::removeDir(const QString& path, CAppSettings* settings, QWidget* parent) {
    TreeProgress progress(settings, parent, StaticTranslate::t(QStringLiteral("Remove")) + QStringLiteral("..."));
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
    progress.reset(entries.size());
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? removeDir(entry.absoluteFilePath(), nullptr, nullptr)
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            return false;
        }
        progress.advance();
    }
    return QDir(root.absolutePath()).rmdir(root.fileName());
}

namespace {

// One level of a tree copy: `to` is cleared and made, then every visible
// entry of `from` copied. `root` is the canonical path of the tree's top.
bool copyTreeLevel(const QString& from, const QString& to, const QString& root, TreeProgress* progress) {
    CDataFile::rmDir(to);
    const QFileInfo destination(to);
    if (!QDir(destination.absolutePath()).mkdir(destination.fileName()) && !destination.exists()) {
        return false;
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (progress) {
        progress->reset(entries.size());
    }
    for (const QFileInfo& entry : entries) {
        const QString sourcePath = from + QLatin1Char('/') + entry.fileName();
        const QString targetPath = to + QLatin1Char('/') + entry.fileName();
        bool copied = true;
        if (entry.isSymLink()) {
            // A link to a folder is never followed (a link to a parent would
            // copy forever); a link to a file is copied as that file only when
            // the file belongs to the tree, so nothing from outside comes in.
            const QString target = entry.canonicalFilePath();
            if (entry.isFile() && !target.isEmpty() && isSameOrInside(target, root)) {
                copied = QFile::copy(sourcePath, targetPath);
            } else {
                qDebug().noquote() << "tree copy: link left out:" << sourcePath;
            }
        } else if (entry.isDir()) {
            copied = copyTreeLevel(sourcePath, targetPath, root, nullptr);
        } else if (entry.isFile()) {
            copied = QFile::copy(sourcePath, targetPath);
        }
        if (!copied) {
            return false;
        }
        if (progress) {
            progress->advance();
        }
    }
    return true;
}

} // namespace

bool CDataFile::cpDir(const QString& from, const QString& to, CAppSettings* settings, QWidget* parent) {
    // Clearing a destination that is, holds or lies inside the source would
    // destroy what is being copied.
    const QString source = canonicalOrPlanned(from);
    const QString target = canonicalOrPlanned(to);
    if (isSameOrInside(target, source) || isSameOrInside(source, target)) {
        return false;
    }

    TreeProgress progress(settings, parent, StaticTranslate::t(QStringLiteral("Copying")) + QStringLiteral("..."));
    return copyTreeLevel(from, to, source, &progress);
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
