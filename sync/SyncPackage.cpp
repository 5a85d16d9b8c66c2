#include "sync/SyncPackage.h"

#include "platform/DiskWriter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QThread>
#include <QVariant>

namespace syncpackage {

namespace {

constexpr int streamVersion = 12; // QDataStream::Qt_4_8

QDataStream& prepared(QDataStream& stream) {
    stream.setVersion(streamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    return stream;
}

// What the reader may have handed to the disk writer and not yet written
// before it waits for the disk.
constexpr qint64 kBehindBytes = qint64(64) << 20;

// The reader writes only into a fresh working folder, which is itself the
// temporary place of an install: a damaged or cut package removes it whole.
// So files there are written directly, without a temporary name and a sync
// each (which cost more than the copy of the files).
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() && file.flush();
}

// Text and byte fields always carry their real length: QDataStream would
// write an empty but null value with the null length 0xFFFFFFFF, which is
// over every reader's field limit, so an empty picture would make the whole
// package unreadable.
void putText(QDataStream& out, const QString& text) {
    out << (text.isNull() ? QString(QLatin1String("")) : text);
}

void putBytes(QDataStream& out, const QByteArray& bytes) {
    out.writeBytes(bytes.constData(), uint(bytes.size()));
}

const QString& corrupted() {
    static const QString text = QStringLiteral("Data is corrupted!");
    return text;
}

} // namespace

const QString& remoteFolder() {
    static const QString folder = QStringLiteral("Hoardex");
    return folder;
}

QString packageName(const QString& dbFileName, const QString& docName, const QString& cfuid) {
    const QFileInfo info(dbFileName);
    QString base = info.baseName();
    base.remove(QLatin1Char(' '));
    static const QRegularExpression notWord(QStringLiteral("[^\\w]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString name = docName;
    name.replace(notWord, QStringLiteral("_"));
    return base + QLatin1Char('_') + name + QLatin1Char('_') + cfuid + QLatin1Char('.') + info.suffix() +
           QStringLiteral("sync");
}

QString packagePath(const QString& dbFileName, const QString& docName, const QString& cfuid) {
    return remoteFolder() + QLatin1Char('/') + packageName(dbFileName, docName, cfuid);
}

bool isPackagePath(const QString& displayPath) {
    return displayPath.endsWith(QLatin1String(".hxsync")) || displayPath.endsWith(QLatin1String(".shxsync")) ||
           displayPath.endsWith(QLatin1String(".bhxsync"));
}

void splitPackagePath(const QString& displayPath, QString& name, QString& id) {
    QString file = displayPath.mid(displayPath.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        file.truncate(dot);
    }
    const int underscore = file.lastIndexOf(QLatin1Char('_'));
    name = underscore >= 0 ? file.left(underscore) : file;
    id = underscore >= 0 ? file.mid(underscore + 1) : QString();
}

QString extensionOf(const QString& dbFileName) {
    if (dbFileName.contains(QLatin1String(".shx"))) {
        return QStringLiteral(".shx");
    }
    if (dbFileName.contains(QLatin1String(".bhx"))) {
        return QStringLiteral(".bhx");
    }
    return QStringLiteral(".hx");
}

QList<QFileInfo> search(const QString& path) {
    QList<QFileInfo> files;
    if (path.isEmpty()) {
        return files;
    }
    QDirIterator it(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink() && !info.isHidden() && info.isFile()) {
            files << info;
        }
    }
    return files;
}

QString entryPath(const QString& imageFolder, const QFileInfo& file) {
    const QString folder = QDir::cleanPath(imageFolder);
    const QString parent = QDir::cleanPath(file.absolutePath());
    if (parent == folder || !parent.startsWith(folder + QLatin1Char('/'))) {
        return file.fileName();
    }
    QString below = parent.mid(folder.size()); // "/custom-files/old"
    below.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return file.fileName() + below;
}

// Writer.

Writer::Writer(QString dbPath, QList<QFileInfo> entries) : m_dbPath(std::move(dbPath)), m_entries(std::move(entries)) {
    const QFileInfo db(m_dbPath);
    m_imageFolder = db.absolutePath() + QLatin1Char('/') + db.baseName();
}

qint64 Writer::contentSize() const {
    qint64 total = QFileInfo(m_dbPath).size();
    for (const QFileInfo& entry : m_entries) {
        total += entry.size();
    }
    return total;
}

QString Writer::fileOverLimit() const {
    if (QFileInfo(m_dbPath).size() > maxFieldLength) {
        return m_dbPath;
    }
    for (const QFileInfo& entry : m_entries) {
        if (entry.size() > maxFieldLength) {
            return entry.absoluteFilePath();
        }
    }
    return QString();
}

bool Writer::headPiece(QByteArray& piece, QString& error) const {
    QFile db(m_dbPath);
    if (!db.open(QIODevice::ReadOnly)) {
        error = db.fileName() + QStringLiteral(": ") + db.errorString();
        return false;
    }
    piece.clear();
    QDataStream out(&piece, QIODevice::WriteOnly);
    prepared(out) << magic;
    putText(out, QFileInfo(m_dbPath).fileName());
    putBytes(out, db.readAll());
    out << qint32(m_entries.size());
    return out.status() == QDataStream::Ok;
}

bool Writer::appendEntry(int index, QByteArray& piece, QString& error) const {
    QFile file(m_entries.at(index).absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QDataStream out(&piece, QIODevice::Append);
    putText(prepared(out), entryPath(m_imageFolder, m_entries.at(index)));
    putBytes(out, file.readAll());
    return out.status() == QDataStream::Ok;
}

bool Writer::write(const std::function<bool(QByteArray&)>& sink, QString& error) const {
    QByteArray piece;
    if (!headPiece(piece, error) || !sink(piece)) {
        return false;
    }
    piece.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!appendEntry(i, piece, error)) {
            return false;
        }
        if (piece.size() > pieceSize) {
            if (!sink(piece)) {
                return false;
            }
            piece.clear();
        }
    }
    return piece.isEmpty() || sink(piece);
}

// Reader.

void Reader::reset(bool headOnly) {
    m_buffer.clear();
    m_pos = 0;
    m_pendingLength = -1;
    m_field = QByteArray();
    m_gathering = false;
    m_state = Magic;
    m_filesLeft = 0;
    m_headOnly = headOnly;
    m_dbWritten = false;
    m_finished = NeedMore;
    m_dbFileName.clear();
    m_dbContent.clear();
    m_entryPath.clear();
    m_baseSize = 0;
    m_error.clear();
    m_madeFolders.clear();
    // The writes of an earlier reading are waited for: nothing of it is
    // written into the folder of this one.
    awaitWrites();
    m_writes = std::make_shared<Writes>();
}

bool Reader::complete() {
    awaitWrites();
    return m_error.isEmpty() && m_state >= EntryPath && m_filesLeft == 0 && m_dbWritten;
}

void Reader::awaitWrites() {
    while (m_writes->pending > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    writeFailed();
}

bool Reader::writeFailed() {
    if (m_writes->failed.isEmpty()) {
        return false;
    }
    if (m_error.isEmpty()) {
        m_error = m_writes->failed;
    }
    return true;
}

bool Reader::writeAside(const QString& path, const QByteArray& data) {
    if (writeFailed()) {
        return false;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return writeFile(path, data);
    }
    hxplatform::DiskWriter* writer = hxplatform::DiskWriter::shared();
    // A download quicker than the disk waits here, the window turning, so
    // what is held for the disk stays bounded. The reader counts its own
    // bytes: the writer's count leaves out the jobs of run().
    while (m_writes->pending > 0 && m_writes->bytes + data.size() > kBehindBytes) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    std::shared_ptr<Writes> writes = m_writes;
    ++writes->pending;
    writes->bytes += data.size();
    writer->run(
        [path, data](hxplatform::DiskWriter::Work&, QString* error) {
            if (!writeFile(path, data)) {
                *error = path;
                return false;
            }
            return true;
        },
        nullptr,
        [writes, path, size = qint64(data.size())](const hxplatform::DiskOutcome& outcome) {
            --writes->pending;
            writes->bytes -= size;
            if (!outcome.ok && writes->failed.isEmpty()) {
                writes->failed = path;
            }
        });
    return true;
}

void Reader::setTarget(const QString& folder, const QString& name) {
    m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_name = name;
}

void Reader::compact() {
    // Dropping consumed bytes now and then keeps removal from the front cheap.
    if (m_pos > 0 && (m_pos >= m_buffer.size() || m_pos > (1 << 20))) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

bool Reader::readLength(qint64& length) {
    if (m_buffer.size() - m_pos < 4) {
        return false;
    }
    const auto* p = reinterpret_cast<const uchar*>(m_buffer.constData() + m_pos);
    length = (qint64(p[0]) << 24) | (qint64(p[1]) << 16) | (qint64(p[2]) << 8) | qint64(p[3]);
    return true;
}

qint32 Reader::takeInt() {
    qint64 value = 0;
    readLength(value);
    m_pos += 4;
    return qint32(quint32(value));
}

// Reads one length-prefixed field; false when its bytes are not all there
// yet, or when it is damaged (errorString() is then set). A field is judged
// only once all its bytes are there, so the outcome does not depend on how
// the bytes were split into pieces.
bool Reader::takeField(bool isString, QVariant& value) {
    if (m_pendingLength == -1) {
        qint64 length = 0;
        if (!readLength(length)) {
            return false;
        }
        // The null length 0xFFFFFFFF is over the limit as well: a package
        // holds no null name, path or content.
        if (length > maxFieldLength) {
            m_error = corrupted();
            return false;
        }
        m_pendingLength = length;
    }
    if (!isString) {
        return takeBytes(value);
    }
    if (m_buffer.size() - m_pos < m_pendingLength + 4) {
        return false;
    }
    const QByteArray field = QByteArray::fromRawData(m_buffer.constData() + m_pos, int(m_pendingLength + 4));
    QDataStream in(field);
    prepared(in);
    QString text;
    in >> text; // an odd byte count is no UTF-16 text
    value = text;
    m_pos += int(m_pendingLength + 4);
    m_pendingLength = -1;
    if (in.status() != QDataStream::Ok) {
        m_error = corrupted();
        return false;
    }
    return true;
}

// A byte field (the database, a picture) is any run of bytes of its length:
// they are gathered into one array of that length as they arrive, each
// piece's part copied once, so the window never copies a whole database
// between two turns, and the array is handed on as it is once full.
bool Reader::takeBytes(QVariant& value) {
    if (!m_gathering) {
        m_pos += 4; // the length, read by takeField
        m_field = QByteArray();
        m_gathering = true;
    }
    const int take = int(qMin<qint64>(m_pendingLength - m_field.size(), m_buffer.size() - m_pos));
    m_field.append(m_buffer.constData() + m_pos, take);
    m_pos += take;
    if (m_field.size() < m_pendingLength) {
        return false;
    }
    value = m_field;
    m_field = QByteArray();
    m_gathering = false;
    m_pendingLength = -1;
    return true;
}

Reader::Result Reader::feed(const QByteArray& piece) {
    // Once the reading has ended (the head read, damage, a failed write),
    // later pieces are not wanted and get the same answer.
    if (m_finished != NeedMore) {
        return m_finished;
    }
    if (unreadBytes() > maxFieldLength) {
        m_error = corrupted();
        return m_finished = Corrupted;
    }
    compact();
    if (m_gathering && m_pos == m_buffer.size()) {
        // The field's part of the piece goes straight to the field.
        const int take = int(qMin<qint64>(m_pendingLength - m_field.size(), piece.size()));
        m_field.append(piece.constData(), take);
        m_buffer.append(piece.constData() + take, piece.size() - take);
    } else {
        m_buffer.append(piece);
    }
    Result result = consume();
    if (result == NeedMore && writeFailed()) {
        result = WriteFailed;
    }
    if (result != NeedMore) {
        // A reading that ends leaves its files on disk before it says so.
        awaitWrites();
        m_finished = result;
    }
    return result;
}

Reader::Result Reader::consume() {
    QVariant value;
    for (;;) {
        switch (m_state) {
        case Magic:
            if (unreadBytes() < 4) {
                return NeedMore;
            }
            if (takeInt() != magic) {
                m_error = corrupted();
                return Corrupted;
            }
            m_pendingLength = -1;
            m_state = DbFileName;
            break;
        case DbFileName:
            if (!takeField(true, value)) {
                return m_error.isEmpty() ? NeedMore : Corrupted;
            }
            m_dbFileName = value.toString();
            m_state = Database;
            break;
        case Database: {
            qint64 length = 0;
            if (m_baseSize <= 0 && !m_gathering && readLength(length)) {
                m_baseSize = length; // the database's length, for the progress
            }
            if (!takeField(false, value)) {
                return m_error.isEmpty() ? NeedMore : Corrupted;
            }
            m_dbContent = value.toByteArray();
            if (m_headOnly) {
                return HeadRead;
            }
            if (!saveBaseData()) {
                return WriteFailed;
            }
            m_state = EntryCount;
            break;
        }
        case EntryCount:
            if (unreadBytes() < 4) {
                return NeedMore;
            }
            m_filesLeft = takeInt();
            if (m_filesLeft < 0) {
                m_error = corrupted();
                return Corrupted;
            }
            m_state = EntryPath;
            if (!createSubdir()) {
                return WriteFailed;
            }
            break;
        case EntryPath:
            if (m_filesLeft <= 0) {
                return NeedMore;
            }
            if (!takeField(true, value)) {
                return m_error.isEmpty() ? NeedMore : Corrupted;
            }
            m_entryPath = value.toString();
            m_state = EntryContent;
            break;
        case EntryContent: {
            if (!takeField(false, value)) {
                return m_error.isEmpty() ? NeedMore : Corrupted;
            }
            m_state = EntryPath;
            --m_filesLeft;
            const Result saved = saveImage(value.toByteArray(), m_entryPath);
            if (saved != NeedMore) {
                return saved;
            }
            break;
        }
        default:
            return Corrupted;
        }
    }
}

bool Reader::saveBaseData() {
    if (m_dbContent.isEmpty()) {
        m_error = corrupted();
        return false;
    }
    const QString path = m_folder + QLatin1Char('/') + m_name + extensionOf(m_dbFileName);
    if (!QDir().mkpath(m_folder) || !writeAside(path, m_dbContent)) {
        if (m_error.isEmpty()) {
            m_error = path;
        }
        return false;
    }
    m_dbContent.clear();
    m_dbWritten = true;
    return true;
}

bool Reader::createSubdir() {
    const QString path = m_folder + QLatin1Char('/') + m_name;
    if (!QDir().mkpath(path)) {
        m_error = path;
        return false;
    }
    return true;
}

// An entry path may name a file of the image folder or of a folder below it,
// nothing else: no "/", no empty or "." or ".." part.
Reader::Result Reader::saveImage(const QByteArray& data, const QString& path) {
    const QStringList parts = path.split(QLatin1Char('\\'));
    bool valid = !path.contains(QLatin1Char('/'));
    for (const QString& part : parts) {
        valid = valid && !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
    }
    const QString imageFolder = m_folder + QLatin1Char('/') + m_name;
    QString folder = imageFolder;
    for (int i = 1; i < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
    }
    const QString target = QDir::cleanPath(folder + QLatin1Char('/') + parts.first());
    if (!valid || !target.startsWith(imageFolder + QLatin1Char('/'))) {
        m_error = corrupted();
        return Corrupted;
    }
    // A folder is made once: each mkpath asks the disk again, and the
    // window would wait behind the writer for it.
    if (!m_madeFolders.contains(folder)) {
        if (!QDir().mkpath(folder)) {
            m_error = target;
            return WriteFailed;
        }
        m_madeFolders.insert(folder);
    }
    if (!writeAside(target, data)) {
        if (m_error.isEmpty()) {
            m_error = target;
        }
        return WriteFailed;
    }
    return NeedMore;
}

} // namespace syncpackage
