#pragma once
// The sync package: one file that carries a database file and every file of
// its image folder to and from the cloud drive.
//
// Layout (QDataStream, version 12, big-endian): the magic 0x73796E63
// ("sync"), the database file name (QString), the database file (QByteArray),
// the number of image-folder entries (qint32), then per entry its relative
// path (QString) and its content (QByteArray). A relative path is the file
// name, followed for a file in a subfolder by that folder's path below the
// image folder with "\" before each folder name ("a.jpg\custom-files").
// Every QString and QByteArray carries a 32-bit length; an empty one has the
// length 0. No field may be longer than maxFieldLength, which also refuses
// the null length 0xFFFFFFFF.

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace syncpackage {

constexpr qint32 magic = 0x73796E63;
// No field, and no run of unread bytes, may be longer than this.
constexpr qint64 maxFieldLength = 200000000;
// Image entries are gathered into pieces of a little more than this.
constexpr int pieceSize = 10000000;
// The cloud folder that holds every package.
const QString& remoteFolder();

// "Mycoins_Coins_Medals_42.hxsync" for the file "My coins.hx" holding the
// database "Coins & Medals" with the id 42.
QString packageName(const QString& dbFileName, const QString& docName, const QString& cfuid);
// "Hoardex/" + packageName.
QString packagePath(const QString& dbFileName, const QString& docName, const QString& cfuid);
// Whether a listed display path names a package (".hxsync", ".shxsync",
// ".bhxsync", case-sensitive).
bool isPackagePath(const QString& displayPath);
// The name shown for a package (before its last "_") and its id (after).
void splitPackagePath(const QString& displayPath, QString& name, QString& id);
// ".shx", ".bhx" or ".hx", from the database file name a package carries.
QString extensionOf(const QString& dbFileName);

// Every regular file below path, subfolders included; hidden entries and
// symbolic links are skipped. Empty for an empty path.
QList<QFileInfo> search(const QString& path);
// The relative path of a file of the image folder, as the package stores it.
QString entryPath(const QString& imageFolder, const QFileInfo& file);

// Writes a package for the database file at dbPath (its image folder beside
// it) as pieces: the first holds magic, name, database and entry count; the
// entries follow in pieces of a little more than pieceSize bytes. sink gets
// each piece and returns false to stop. Returns false when a file cannot be
// read (error then names it) or the sink stopped.
class Writer {
public:
    Writer(QString dbPath, QList<QFileInfo> entries);
    // Sum of the database and entry file sizes.
    qint64 contentSize() const;
    // The first file (the database, then the entries) whose bytes are over
    // the reader's field limit, so that the package could never be read
    // back; empty when every file fits.
    QString fileOverLimit() const;
    bool headPiece(QByteArray& piece, QString& error) const;
    // Appends the next entry to piece; false when it cannot be read.
    bool appendEntry(int index, QByteArray& piece, QString& error) const;
    bool write(const std::function<bool(QByteArray&)>& sink, QString& error) const;
    int entryCount() const { return m_entries.size(); }

private:
    QString m_dbPath;
    QString m_imageFolder;
    QList<QFileInfo> m_entries;
};

// Reads a package that arrives in pieces of any size and writes the
// database file to folder/name + extension and the entries into the image
// folder folder/name. Nothing is written outside folder. The files are
// written by the program's disk writer, aside from the window; a reading
// that ends (complete(), or any answer but NeedMore) waits for them first.
class Reader {
public:
    enum State { Magic = 0, DbFileName = 1, Database = 2, EntryCount = 3, EntryPath = 4, EntryContent = 5 };
    enum Result {
        NeedMore,   // everything given was consumed as far as it goes
        HeadRead,   // head-only mode: the database is in database()
        Corrupted,  // not a package, or one that would write outside its folder
        WriteFailed // a file or folder could not be written
    };

    void reset(bool headOnly);
    void setTarget(const QString& folder, const QString& name);
    Result feed(const QByteArray& piece);

    // True once the whole package has been read and written: waits, with
    // the window's events turning and user input held, until every file
    // handed to the writer is on disk.
    bool complete();
    // Waits so until the files handed to the writer are written; a write
    // that failed becomes the reader's error.
    void awaitWrites();
    int state() const { return m_state; }
    int filesLeft() const { return m_filesLeft; }
    // Bytes given and not yet part of a whole field (the part of a byte
    // field gathered so far with its length counts).
    qint64 unreadBytes() const { return m_buffer.size() - m_pos + (m_gathering ? 4 + m_field.size() : 0); }
    qint64 pendingLength() const { return m_pendingLength; }
    QString dbFileName() const { return m_dbFileName; }
    QByteArray database() const { return m_dbContent; }
    void clearDatabase() { m_dbContent.clear(); }
    // The database's length, known once its length field has arrived.
    qint64 baseSize() const { return m_baseSize; }
    QString errorString() const { return m_error; }

private:
    bool readLength(qint64& length);
    Result consume();
    bool takeField(bool isString, QVariant& value);
    bool takeBytes(QVariant& value);
    qint32 takeInt();
    bool saveBaseData();
    bool createSubdir();
    Result saveImage(const QByteArray& data, const QString& path);
    // Hands a file to the program's disk writer (written here when there is
    // no application, or off its thread); false once a write has failed.
    bool writeAside(const QString& path, const QByteArray& data);
    bool writeFailed();

    // The files handed to the writer and not yet written, and the first
    // that failed; shared with the writer's answers.
    struct Writes {
        int pending = 0;
        qint64 bytes = 0; // of the pending files
        QString failed;
    };
    std::shared_ptr<Writes> m_writes = std::make_shared<Writes>();
    void compact();

    QByteArray m_buffer;
    int m_pos = 0; // bytes of m_buffer already consumed
    qint64 m_pendingLength = -1;
    // A byte field's bytes, gathered as they arrive once its length is read.
    QByteArray m_field;
    bool m_gathering = false;
    int m_state = Magic;
    int m_filesLeft = 0;
    bool m_headOnly = false;
    bool m_dbWritten = false;
    Result m_finished = NeedMore; // how the reading ended; NeedMore while it goes on
    QString m_dbFileName;
    QByteArray m_dbContent;
    QString m_entryPath;
    qint64 m_baseSize = 0;
    QString m_folder;
    QString m_name;
    QString m_error;
    QSet<QString> m_madeFolders; // folders of the image folder made by this reading
};

} // namespace syncpackage
