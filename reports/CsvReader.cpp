#include "reports/CsvReader.h"

#include "database/CDataFile.h"

#include <QFile>
#include <QTextCodec>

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

namespace {

// Splits one pass over the text. Cells are slices of the text: in data rows
// the quotes stay, so a cell is exactly the characters between its
// delimiters; in the header the quotes are taken out of the slice.
class Splitter {
public:
    Splitter(const QString& text, QChar delimiter) : m_text(text), m_delimiter(delimiter) {}

    Table run() {
        const QChar* data = m_text.constData();
        const int size = m_text.size();
        const char16_t delimiter = m_delimiter.unicode();
        bool quoted = false;
        bool afterLineEnd = false;
        for (int i = 0; i < size; ++i) {
            const char16_t c = data[i].unicode();
            if (c == u'"') {
                quoted = !quoted;
                afterLineEnd = false;
            } else if (c == delimiter && !quoted) {
                endCell(i);
                m_cellStart = i + 1;
                afterLineEnd = false;
            } else if ((c == u'\r' || c == u'\n') && !quoted) {
                if (!afterLineEnd) {
                    endCell(i);
                    endLine();
                    afterLineEnd = true;
                }
                m_cellStart = i + 1;
            } else {
                afterLineEnd = false;
            }
        }
        if (!afterLineEnd) {
            endCell(size);
            if (m_lines >= 2) {
                m_table.rows.append(m_line);
            }
        }
        return std::move(m_table);
    }

private:
    void endCell(int end) {
        QString cell = m_text.mid(m_cellStart, end - m_cellStart);
        if (m_lines == 0) {
            cell.remove(QLatin1Char('"'));
        }
        m_line.append(cell);
    }

    void endLine() {
        if (m_lines == 0) {
            m_table.header = m_line;
        } else if (m_lines >= 2) {
            m_table.rows.append(m_line);
        }
        ++m_lines;
        m_line = QStringList();
        if (m_lines > 2 && !m_table.rows.isEmpty()) {
            m_line.reserve(m_table.rows.constLast().size());
        }
    }

    const QString& m_text;
    QChar m_delimiter;
    Table m_table;
    QStringList m_line;
    int m_cellStart = 0;
    int m_lines = 0;
};

} // namespace

Table split(const QString& text, QChar delimiter) {
    return Splitter(text, delimiter).run();
}

QList<int> columnMap(const CDataFile& db, const QStringList& header) {
    QList<int> map;
    map.reserve(header.size());
    for (const QString& cell : header) {
        map.append(db.indexByFieldID(cell));
    }
    return map;
}

FileContents readFile(const QString& path, const QString& codecName, const QString& delimiterText) {
    FileContents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        contents.error = path + QLatin1String(": ") + file.errorString();
        return contents;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        contents.error = path + QLatin1String(": ") + file.errorString();
        return contents;
    }
    contents.ok = true;
    if (bytes.isEmpty()) {
        contents.empty = true;
        return contents;
    }
    if (delimiterText == QLatin1String("Auto")) {
        contents.delimiter = detectDelimiter(bytes);
    } else {
        contents.delimiter = delimiterText.isEmpty() ? QLatin1Char(',') : delimiterText.at(0);
    }
    contents.table = split(decode(bytes, codecName), contents.delimiter);
    return contents;
}

} // namespace Csv
