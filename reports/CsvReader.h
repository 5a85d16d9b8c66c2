#pragma once
// Reading the program's CSV files, and files of the same shape made by
// other programs.
//
// The bytes are decoded with a codec chosen by name unless a byte-order
// mark names another. The text is split into lines and cells: outside
// double quotes the delimiter ends a cell and CR or LF a line; empty lines
// give nothing. Each double quote switches between outside and inside
// quotes. Line 1 names the field of each column (its quotes are dropped),
// line 2 is skipped when it is the captions row, and every other line is a
// data row whose cells keep their quotes for the row conversion to resolve.
//
// A file is read in blocks and handed out one data row at a time, so a
// reader holds one block of text and one row whatever the size of the file.

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class CDataFile;
class QTextDecoder;

namespace Csv {

// The longest first line the delimiter detection looks at.
constexpr int detectionBytes = 16375;

// The delimiter for the raw bytes of a file's first line (up to and with
// the first LF): tab when it has at least as many tabs as commas and
// semicolons, else ";" when it has at least as many semicolons as commas,
// else ",". A line with none of them gives tab.
QChar detectDelimiter(const QByteArray& bytes);
// The text of the bytes: a byte-order mark (UTF-8, UTF-16, UTF-32) wins over
// the named codec and is not part of the text. An unknown codec name reads
// UTF-8.
QString decode(const QByteArray& bytes, const QString& codecName);

// Whether line 2 (its cells, quotes kept) is the captions row that follows
// the header line of the program's own files, and so no data. Without a
// test it always is.
using CaptionsTest = std::function<bool(const QStringList& header, const QStringList& cells)>;

struct Table {
    QStringList header;        // cells of line 1, quotes dropped
    QVector<QStringList> rows; // the data rows, quotes kept
};
Table split(const QString& text, QChar delimiter, const CaptionsTest& captions = {});

// For each header cell the position of its field, or -1. A cell names a
// field by its id (exactly, else without regard to letter case) or else by
// its caption (without regard to letter case); blanks around either do not
// count, and each field has at most one column.
QList<int> columnMap(const CDataFile& db, const QStringList& header);
// Whether the cells are the captions of the fields their columns map to
// (without regard to letter case or blanks around them) in more than half
// of the columns that map to a field: the second header line of the
// program's own files, whose collection may have renamed a caption or two.
// A row of another length, or one where no column maps, is none.
bool isCaptionsRow(const CDataFile& db, const QList<int>& columnMap, const QStringList& cells);

class LineSplitter;

// Reads a CSV file row by row.
class FileReader {
public:
    // delimiterText "Auto" detects the delimiter from the first line; any
    // other text gives its first character (an empty one a comma).
    FileReader(const QString& path, const QString& codecName, const QString& delimiterText);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The longest row taken, in characters of text (its delimiters and
    // quotes included): a longer one fails the read, since a row is held
    // whole and so are the records made of it.
    static constexpr qint64 defaultMaxRowChars = qint64(1) << 24;
    // Limits for a reader not yet opened (tests use small ones).
    void setBlockBytes(int bytes) { m_blockBytes = qMax(1, bytes); }
    void setMaxRowChars(qint64 chars) { m_maxRowChars = chars; }
    // Decides whether line 2 is skipped (set before open()).
    void setCaptionsTest(CaptionsTest captions) { m_captions = std::move(captions); }

    // Opens the file and reads up to the end of the header line. False when
    // the file cannot be opened or read (errorString() says why; isOpen()
    // tells a file refused for its first line from one never opened). A file
    // without bytes opens and is empty().
    bool open();
    bool isOpen() const { return m_file.isOpen(); }
    bool empty() const { return m_size == 0; }
    QChar delimiter() const { return m_delimiter; }
    const QStringList& header() const;

    // The next data row; false at the end of the file and when the read
    // failed (failed() and errorString() tell the two apart). Only the
    // size the file had when it was opened is read; a file that was cut
    // short, grew or was written to while it was read fails.
    bool next(QStringList* row);
    bool failed() const { return !m_error.isEmpty(); }
    // Names the file and the reason.
    QString errorString() const { return m_error; }

    // Bytes of the file, and bytes read so far.
    qint64 size() const { return m_size; }
    qint64 position() const { return m_position; }

private:
    bool readBlock();
    // Whether the open file still has the size and modification time it
    // had when it was opened.
    bool sameAsOpened();
    void fail(const QString& reason);

    QString m_path;
    QString m_codecName;
    QString m_delimiterText;
    QFile m_file;
    std::unique_ptr<QTextDecoder> m_decoder;
    std::unique_ptr<LineSplitter> m_splitter;
    QChar m_delimiter;
    QString m_error;
    qint64 m_size = 0;
    QDateTime m_modified;
    qint64 m_position = 0;
    int m_blockBytes = 1 << 16;
    qint64 m_maxRowChars = defaultMaxRowChars;
    CaptionsTest m_captions;
    bool m_atStart = true; // no text decoded yet
    bool m_atEnd = false;
};

// One file read whole into a table: for small files (tests, tools); the
// import reads its rows one by one through FileReader.
struct FileContents {
    bool ok = false;
    bool empty = false; // the file has no bytes
    QString error;      // names the file and the reason when !ok
    QChar delimiter;
    Table table;
};
// Reads and splits a file. delimiterText "Auto" detects the delimiter from
// the first line; any other text gives its first character.
FileContents readFile(const QString& path, const QString& codecName, const QString& delimiterText);

} // namespace Csv
