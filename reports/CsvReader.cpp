#include "reports/CsvReader.h"

#include "database/CDataFile.h"
#include "reports/CsvRowConverter.h"

#include <QFile>
#include <QTextCodec>

#include <limits>

namespace Csv {

QChar detectDelimiter(const QByteArray& bytes) {
    const int end = bytes.indexOf('\n');
    const QByteArray line = bytes.left(qMin(end < 0 ? bytes.size() : end + 1, detectionBytes));
    const int semicolons = line.count(';');
    const int commas = line.count(',');
    const int tabs = line.count('\t');
    if (tabs >= commas && tabs >= semicolons) {
        return QLatin1Char('\t');
    }
    if (semicolons >= commas && semicolons >= tabs) {
        return QLatin1Char(';');
    }
    return QLatin1Char(',');
}

QString decode(const QByteArray& bytes, const QString& codecName) {
    QTextCodec* chosen = QTextCodec::codecForName(codecName.toLatin1());
    if (!chosen) {
        chosen = QTextCodec::codecForName("UTF-8");
    }
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, chosen);
    QString text = codec->toUnicode(bytes);
    // The named UTF-16 and UTF-32 codecs of one byte order keep a mark of
    // their own order as text.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

// Splits text handed in pieces into lines and cells. Within a piece the
// cells are slices of its text (in data rows the quotes stay, so a cell is
// exactly the characters between its delimiters; in the header the quotes
// are taken out); a cell that runs past the end of a piece is carried over.
class LineSplitter {
public:
    enum Status {
        NeedText, // the piece is used up: feed the next one or endOfText()
        LineEnded, // a line ended; hasRow() tells whether it was a data row
        TooLong,   // the current line is longer than allowed
        Done       // the text is used up
    };

    LineSplitter(QChar delimiter, qint64 maxLineChars, CaptionsTest captions = {})
        : m_delimiter(delimiter), m_maxLineChars(maxLineChars), m_captions(std::move(captions)) {}

    void feed(QString text) {
        m_text = std::move(text);
        m_pos = 0;
        m_cellStart = 0;
    }
    void endOfText() { m_end = true; }

    Status scan() {
        const QChar* data = m_text.constData();
        const int size = m_text.size();
        const char16_t delimiter = m_delimiter.unicode();
        for (int i = m_pos; i < size; ++i) {
            const char16_t c = data[i].unicode();
            if (c == u'"') {
                m_quoted = !m_quoted;
                m_afterLineEnd = false;
            } else if (c == delimiter && !m_quoted) {
                endCell(i, 1);
                m_cellStart = i + 1;
                m_afterLineEnd = false;
                if (m_lineChars > m_maxLineChars) {
                    return TooLong;
                }
            } else if ((c == u'\r' || c == u'\n') && !m_quoted) {
                if (!m_afterLineEnd) {
                    endCell(i, 0);
                    m_cellStart = i + 1;
                    m_afterLineEnd = true;
                    if (m_lineChars > m_maxLineChars) {
                        return TooLong;
                    }
                    endLine();
                    m_pos = i + 1;
                    return LineEnded;
                }
                m_cellStart = i + 1;
            } else {
                m_afterLineEnd = false;
            }
        }
        m_pos = size;
        if (!m_end) {
            // The cell goes on in the next piece.
            m_cell.append(data + m_cellStart, size - m_cellStart);
            m_lineChars += size - m_cellStart;
            m_cellStart = size;
            return m_lineChars > m_maxLineChars ? TooLong : NeedText;
        }
        if (m_done) {
            return Done;
        }
        m_done = true;
        if (!m_afterLineEnd) {
            endCell(size, 0);
            if (m_lineChars > m_maxLineChars) {
                return TooLong;
            }
            if (m_lines >= 2 || (m_lines == 1 && !isCaptions())) {
                m_row = std::move(m_line);
                m_hasRow = true;
                return LineEnded;
            }
        }
        return Done;
    }

    bool hasRow() const { return m_hasRow; }
    QStringList takeRow() {
        m_hasRow = false;
        return std::move(m_row);
    }
    const QStringList& header() const { return m_header; }
    // Lines ended so far, empty ones not counted.
    int lines() const { return m_lines; }

private:
    // Ends the cell at `end` of the piece; `after` characters (the
    // delimiter) follow it in the line.
    void endCell(int end, int after) {
        QString cell;
        if (m_cell.isEmpty()) {
            cell = m_text.mid(m_cellStart, end - m_cellStart);
        } else {
            m_cell.append(m_text.constData() + m_cellStart, end - m_cellStart);
            cell = std::move(m_cell);
            m_cell = QString();
        }
        m_lineChars += end - m_cellStart + after;
        if (m_lines == 0) {
            cell.remove(QLatin1Char('"'));
        }
        m_line.append(std::move(cell));
    }

    // Whether line 2 (the current line) is the captions row to skip.
    bool isCaptions() const { return !m_captions || m_captions(m_header, m_line); }

    void endLine() {
        if (m_lines == 0) {
            m_header = std::move(m_line);
        } else if (m_lines >= 2 || !isCaptions()) {
            m_row = std::move(m_line);
            m_hasRow = true;
        }
        ++m_lines;
        const int cells = m_row.size();
        m_line = QStringList();
        if (m_lines > 2 && cells > 0) {
            m_line.reserve(cells);
        }
        m_lineChars = 0;
    }

    QChar m_delimiter;
    qint64 m_maxLineChars;
    CaptionsTest m_captions;
    QString m_text;
    int m_pos = 0;
    int m_cellStart = 0;
    QString m_cell; // the start of a cell that began in an earlier piece
    QStringList m_line;
    qint64 m_lineChars = 0;
    QStringList m_header;
    QStringList m_row;
    bool m_hasRow = false;
    int m_lines = 0;
    bool m_quoted = false;
    bool m_afterLineEnd = false;
    bool m_end = false;
    bool m_done = false;
};

Table split(const QString& text, QChar delimiter, const CaptionsTest& captions) {
    LineSplitter splitter(delimiter, std::numeric_limits<qint64>::max(), captions);
    splitter.feed(text);
    splitter.endOfText();
    Table table;
    while (splitter.scan() != LineSplitter::Done) {
        if (splitter.hasRow()) {
            table.rows.append(splitter.takeRow());
        }
    }
    table.header = splitter.header();
    return table;
}

QList<int> columnMap(const CDataFile& db, const QStringList& header) {
    const QVector<CDataFile::sdtype>& fields = db.doc.docHeader;
    QList<int> map;
    map.reserve(header.size());
    QVector<bool> taken(fields.size(), false);
    // Each field goes to one column: ids first (the program's own files),
    // then captions (other programs' headers), so a caption never takes a
    // field that another column names by its id.
    const auto match = [&](const QString& name, bool byCaption) {
        const QString key = name.trimmed();
        for (int n = 0; n < fields.size(); ++n) {
            const QString& value = byCaption ? fields.at(n).caption : fields.at(n).fieldId;
            if (!taken.at(n) && !key.isEmpty() && key.compare(value.trimmed(), Qt::CaseInsensitive) == 0) {
                taken[n] = true;
                return n;
            }
        }
        return -1;
    };
    // An exact id wins over one that differs in letter case.
    for (const QString& cell : header) {
        const int n = db.indexByFieldID(cell);
        const bool free = n >= 0 && !taken.at(n);
        if (free) {
            taken[n] = true;
        }
        map.append(free ? n : -1);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < header.size(); ++k) {
            if (map.at(k) < 0) {
                map[k] = match(header.at(k), pass == 1);
            }
        }
    }
    return map;
}

bool isCaptionsRow(const CDataFile& db, const QList<int>& columnMap, const QStringList& cells) {
    if (cells.size() != columnMap.size()) {
        return false;
    }
    int mapped = 0;
    int captions = 0;
    for (int k = 0; k < cells.size(); ++k) {
        const int n = columnMap.at(k);
        if (n < 0 || n >= db.doc.docHeader.size()) {
            continue;
        }
        ++mapped;
        const QString caption = db.doc.docHeader.at(n).caption.trimmed();
        captions += unquote(cells.at(k)).trimmed().compare(caption, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    // The file may come from a collection where some captions were renamed.
    return mapped > 0 && 2 * captions > mapped;
}

// ---- the file, block by block ----

FileReader::FileReader(const QString& path, const QString& codecName, const QString& delimiterText)
    : m_path(path), m_codecName(codecName), m_delimiterText(delimiterText) {}

FileReader::~FileReader() = default;

const QStringList& FileReader::header() const {
    static const QStringList none;
    return m_splitter ? m_splitter->header() : none;
}

void FileReader::fail(const QString& reason) {
    m_error = m_path + QLatin1String(": ") + reason;
    m_atEnd = true;
}

bool FileReader::open() {
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        fail(m_file.errorString());
        return false;
    }
    m_size = m_file.size();
    m_modified = m_file.fileTime(QFileDevice::FileModificationTime);
    if (m_size == 0) {
        m_atEnd = true;
        return true;
    }
    const QByteArray head = m_file.peek(detectionBytes);
    if (m_file.error() != QFileDevice::NoError) {
        fail(m_file.errorString());
        return false;
    }
    if (m_delimiterText == QLatin1String("Auto")) {
        m_delimiter = detectDelimiter(head);
    } else {
        m_delimiter = m_delimiterText.isEmpty() ? QLatin1Char(',') : m_delimiterText.at(0);
    }
    QTextCodec* chosen = QTextCodec::codecForName(m_codecName.toLatin1());
    if (!chosen) {
        chosen = QTextCodec::codecForName("UTF-8");
    }
    m_decoder.reset(QTextCodec::codecForUtfText(head, chosen)->makeDecoder());
    m_splitter = std::make_unique<LineSplitter>(m_delimiter, m_maxRowChars, m_captions);
    while (m_splitter->lines() < 1) {
        const LineSplitter::Status status = m_splitter->scan();
        if (status == LineSplitter::TooLong) {
            fail(QStringLiteral("line 1 is longer than %1 characters").arg(m_maxRowChars));
            return false;
        }
        if (status == LineSplitter::Done) {
            break;
        }
        if (status == LineSplitter::NeedText && !readBlock()) {
            return false;
        }
    }
    return true;
}

bool FileReader::readBlock() {
    // Only the bytes the file held when it was opened are read, so the rows
    // handed out all come from one state of the file.
    const int want = int(qMin<qint64>(m_blockBytes, m_size - m_position));
    QByteArray bytes(want, Qt::Uninitialized);
    const qint64 got = want > 0 ? m_file.read(bytes.data(), want) : 0;
    if (got < 0 || m_file.error() != QFileDevice::NoError) {
        fail(m_file.errorString());
        return false;
    }
    m_position += got;
    if (got < want) {
        fail(QStringLiteral("the file changed while it was read: it ends after %1 of its %2 bytes")
                 .arg(m_position)
                 .arg(m_size));
        return false;
    }
    const bool end = m_position == m_size;
    if (end && !sameAsOpened()) {
        fail(QStringLiteral("the file changed while it was read"));
        return false;
    }
    QString text = m_decoder->toUnicode(bytes.constData(), int(got));
    if (end && m_decoder->needsMoreData()) {
        text += QChar(QChar::ReplacementCharacter); // the file ends inside a character
    }
    if (m_atStart && !text.isEmpty()) {
        // The named UTF-16 and UTF-32 codecs of one byte order keep a mark
        // of their own order as text.
        if (text.at(0) == QChar(0xFEFF)) {
            text.remove(0, 1);
        }
        m_atStart = false;
    }
    m_splitter->feed(std::move(text));
    if (end) {
        m_splitter->endOfText();
        m_atEnd = true;
    }
    return true;
}

bool FileReader::sameAsOpened() {
    // Size and time are those of the open file, not of whatever the path
    // names now.
    return m_file.size() == m_size && m_file.fileTime(QFileDevice::FileModificationTime) == m_modified;
}

bool FileReader::next(QStringList* row) {
    if (!m_splitter || failed()) {
        return false;
    }
    for (;;) {
        switch (m_splitter->scan()) {
        case LineSplitter::LineEnded:
            if (m_splitter->hasRow()) {
                *row = m_splitter->takeRow();
                return true;
            }
            break;
        case LineSplitter::TooLong:
            fail(QStringLiteral("line %1 is longer than %2 characters")
                     .arg(m_splitter->lines() + 1)
                     .arg(m_maxRowChars));
            return false;
        case LineSplitter::Done:
            return false;
        case LineSplitter::NeedText:
            if (!readBlock()) {
                return false;
            }
            break;
        }
    }
}

FileContents readFile(const QString& path, const QString& codecName, const QString& delimiterText) {
    FileContents contents;
    FileReader reader(path, codecName, delimiterText);
    if (!reader.open()) {
        contents.error = reader.errorString();
        return contents;
    }
    if (reader.empty()) {
        contents.ok = true;
        contents.empty = true;
        return contents;
    }
    contents.delimiter = reader.delimiter();
    QStringList row;
    while (reader.next(&row)) {
        contents.table.rows.append(std::move(row));
    }
    if (reader.failed()) {
        contents.error = reader.errorString();
        contents.table = Table();
        return contents;
    }
    contents.table.header = reader.header();
    contents.ok = true;
    return contents;
}

} // namespace Csv
