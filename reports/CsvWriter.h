#pragma once
// Writing the program's CSV files: every cell quoted, rows ended by CR LF,
// the text encoded with a codec chosen by name and no byte-order mark.
// The cell texts of a record follow the field types; the exports of all
// records, of the selected and of the visible rows share them and differ
// only in the Rating and Time cells (CsvCellStyle).

#include "database/CDataFile.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class IImageStore;
class QObject;
class QTextCodec;
class QTextEncoder;

namespace hxplatform {
class BackgroundFile;
class DiskWriter;
} // namespace hxplatform

namespace Csv {

// `text` between double quotes, each double quote inside doubled.
QString quoted(const QString& text);
// The same, appended to `out`.
void appendQuoted(QString& out, QStringView text);
// The cells quoted and joined by the delimiter, then CR LF.
QString row(const QStringList& cells, const QString& delimiter);
// The shortest decimal text that reads back as exactly the same double
// ("1234567", "0.5", "1000000"): plain from 0.000001 up to below 1e21, as
// QString::number(value, 'f', QLocale::FloatingPointShortest) writes it, and
// in the exponent form of QString::number(value, 'e', ...) outside that range
// ("1e+21", "1e-07").
QString numberText(double value);
// A number with at most six significant digits ("1.23457e+06"), as
// QString::number(value, 'g', 6) writes it.
QString sixDigitText(double value);
// A packed time (hour * 65536 + minute * 256 + second) as "HH:mm:ss"; empty
// for one that is no time of day (an unset time).
QString timeText(int packed);

// How the cells that the exports write differently are spelled.
struct CellStyle {
    QString ratingMark = QStringLiteral("*"); // repeated once per rating point
    bool packedTime = false;                  // Time as the packed value in decimal, not "HH:mm:ss"
};

// The cell text of field n of the record. `imageName` gives the name
// written for an image id of an Image List value (the export copies the
// file and may rename it); each name is followed by CR LF.
QString cellText(const CDataFile& db, CDataFile::slinedata* record, int n, const CellStyle& style,
                 const std::function<QString(int id)>& imageName);

// Copies the pictures of Image List values into the CSV file's folder. A
// file already there with the same bytes is kept; one with other bytes is
// never overwritten: the picture goes under a free name ("img0000002a-1.jpg")
// and that name is what the cell says. A picture that cannot be copied (its
// file is missing or the copy fails) is listed in notCopied(); the cell still
// names it.
//
// Given a writer, the copies are handed to it and made on its thread, so a
// large picture never holds the caller's thread: copy() names the file at
// once, and the caller turns its events (turnEvents()) until outstanding()
// has come down before it relies on the files or on notCopied().
class ImageCopier {
public:
    // writer: where the copies are made; null makes each in copy() itself.
    ImageCopier(IImageStore* store, QString folder, hxplatform::DiskWriter* writer = nullptr);
    // Cancels the copies not yet made; those made stay.
    ~ImageCopier();
    ImageCopier(const ImageCopier&) = delete;
    ImageCopier& operator=(const ImageCopier&) = delete;

    // The name to write for image `id`.
    QString copy(int id);
    // The pictures not copied, by their path in the image folder, once each.
    const QStringList& notCopied() const { return m_notCopied; }
    // Copies handed to the writer that have not answered yet.
    int outstanding() const { return m_outstanding.size(); }
    // Turns the calling thread's events until a copy has answered or another
    // event was handled; returns at once when none is outstanding.
    void turnEvents();
    // Cancels every copy not yet made: one being made stops at its next
    // piece and leaves nothing. Their answers still come: outstanding() is
    // 0 only once they have.
    void cancel();
    // Removes the files this copier put into the folder; those that were
    // there before stay. With a writer, the copies still outstanding are
    // cancelled first and the removals are made by the writer, the events
    // turning meanwhile. `paced`, when given, is called after every
    // kRemovePace files or every kRemovePaceMs milliseconds, whichever comes
    // first, with how many are gone and how many there are, and once at the
    // end (both equal), so that a caller can keep its window drawn.
    void removeCopies(const std::function<void(int removed, int total)>& paced = {});
    // Files removed at most between two calls of removeCopies' `paced`, and
    // the milliseconds after which it is called however few went.
    static constexpr int kRemovePace = 256;
    static constexpr int kRemovePaceMs = 15;

    // Removes one copy in removeCopies when there is no writer, true when it
    // went; QFile::remove unless set (tests stand a slow disk in for it).
    using RemoveFunction = std::function<bool(const QString& path)>;
    void setRemoveFunction(RemoveFunction f) { m_remove = std::move(f); }

private:
    void removeHere(const QStringList& copies, const std::function<void(int removed, int total)>& paced);
    void removeByWriter(const QStringList& copies, const std::function<void(int removed, int total)>& paced);
    void failed(const QString& source, const QString& target);

    IImageStore* m_store = nullptr;
    QString m_folder; // with a trailing "/"
    hxplatform::DiskWriter* m_writer = nullptr;
    std::unique_ptr<QObject> m_context; // the writer's answers die with it
    QHash<int, QString> m_done;
    QSet<QString> m_given; // the names copy() gave, their files there or on the way
    QStringList m_notCopied;
    QStringList m_copies; // the files it made, by their path
    QSet<quint64> m_outstanding; // the writer's jobs not yet answered
    RemoveFunction m_remove;
};

// Writes CSV rows into a file through a temporary file that replaces the
// target only on commit(), so a failed export leaves the old file whole.
// The bytes are written and flushed to the disk by a thread of its own; the
// calling thread turns its events while that thread is far behind and while
// commit() waits for the file to be in place.
class Writer {
public:
    // codecName: a text codec name ("UTF-8", "UTF-16", "Windows-1251", ...);
    // an unknown name writes UTF-8.
    Writer(const QString& path, const QString& codecName, const QString& delimiter);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False when the file cannot be created (errorString() says why).
    bool open();
    // False once a write failed; later rows are not written.
    bool writeRow(const QStringList& cells);
    // The text of rows not yet encoded: a caller appends whole rows to it,
    // each followed by endRow(). The rows are encoded and written in large
    // pieces, since a codec call and a file write per row cost more than
    // the row itself.
    QString& pending() { return m_pending; }
    // False once a write failed; later rows are not written.
    bool endRow();
    // True when the file is UTF-8: a caller may then write its rows as
    // bytes, skipping the codec, through room() and wrote().
    bool writesUtf8() const { return m_utf8; }
    // Where the next `bytes` bytes of the file go (the pending text is
    // encoded first, so the order of the rows stays); the caller writes
    // there and hands the end of what it wrote to wrote().
    char* room(qsizetype bytes) {
        return m_pending.isEmpty() && m_bytesEnd - m_bytesAt >= bytes ? m_bytesAt : makeRoom(bytes);
    }
    void wrote(char* end) { m_bytesAt = end; }
    // Writes the pending rows, then renames the temporary file over the
    // target; false when either failed.
    bool commit();
    QString errorString() const { return m_error; }

private:
    bool flush();
    // Notes the file's error, drops the file and returns false.
    bool fail();
    char* makeRoom(qsizetype bytes);
    void encodePending();
    void reserveBytes(qsizetype bytes);
    bool writeBytes();

    QString m_path;
    std::unique_ptr<hxplatform::BackgroundFile> m_file;
    QString m_pending;
    // The encoded bytes not yet written: m_bytes holds them from its start
    // up to m_bytesAt; m_bytesEnd ends its memory.
    QByteArray m_bytes;
    char* m_bytesAt = nullptr;
    char* m_bytesEnd = nullptr;
    bool m_utf8 = false;
    QString m_delimiter;
    QTextCodec* m_codec = nullptr;
    std::unique_ptr<QTextEncoder> m_encoder;
    QString m_error;
    bool m_failed = false;
};

// The export of a database, or of some of its records, as one CSV file:
// the field ids, the captions, then one row per record.
class Exporter {
public:
    // Called after each record row with the number of rows written; false
    // stops the export, which then writes nothing.
    using Progress = std::function<bool(int written)>;
    // Called while a stopped export takes its copied pictures away again,
    // as ImageCopier::removeCopies calls `paced`.
    using Undo = std::function<void(int removed, int total)>;

    Exporter(CDataFile* db, IImageStore* store);
    void setCellStyle(const CellStyle& style) { m_style = style; }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setUndo(Undo undo) { m_undo = std::move(undo); }
    // Where the pictures are copied: null (the default) copies them on the
    // calling thread, between rows; given, they are copied by the writer
    // while the rows are made, and the progress is asked again while the
    // export waits for them, so a stop comes through during a large picture.
    void setWriter(hxplatform::DiskWriter* writer) { m_writer = writer; }
    // Copies the rows may run ahead of: enough to keep the writer busy,
    // few enough that the bar follows the pictures on a slow disk.
    static constexpr int kCopiesAhead = 8;

    // Writes the records at `indexes` (all records when null) to `path`.
    // False when nothing could be written; the old file is then unchanged
    // and errorString() says why. A stopped export is no failure: the file
    // there before stays as it was and the pictures the export copied
    // beside it are removed again (stopped() tells).
    bool write(const QString& path, const QString& codecName, const QString& delimiter,
               const QVector<int>* indexes = nullptr);
    QString errorString() const { return m_error; }
    bool stopped() const { return m_stopped; }
    // The pictures the last write() could not put beside the file.
    const QStringList& picturesNotCopied() const { return m_notCopied; }

    // The two header rows of the database.
    QStringList idRow() const;
    QStringList captionRow() const;
    QStringList recordRow(CDataFile::slinedata* record, ImageCopier& images) const;

private:
    template <class Out>
    class RowMaker;
    // False when the progress stopped the export.
    template <class Out>
    bool writeRecords(Out& out, Writer& writer, ImageCopier& images, const QString& delimiter,
                      const QVector<int>* indexes);
    // Waits, the events turning, until at most `ahead` copies are
    // outstanding; false when the progress stopped the export meanwhile.
    bool awaitCopies(ImageCopier& images, int ahead, int written);

    CDataFile* m_db = nullptr;
    IImageStore* m_store = nullptr;
    hxplatform::DiskWriter* m_writer = nullptr;
    CellStyle m_style;
    Progress m_progress;
    Undo m_undo;
    QString m_error;
    QStringList m_notCopied;
    bool m_stopped = false;
};

} // namespace Csv
