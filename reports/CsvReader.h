#pragma once
// Reading the program's CSV files, and files of the same shape made by
// other programs.
//
// The bytes are decoded with a codec chosen by name unless a byte-order
// mark names another. The text is split into lines and cells: outside
// double quotes the delimiter ends a cell and CR or LF a line; empty lines
// give nothing. Each double quote switches between outside and inside
// quotes. Line 1 names the field of each column (its quotes are dropped),
// line 2 (the captions) is skipped, and every later line is a data row
// whose cells keep their quotes for the row conversion to resolve.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class CDataFile;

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

struct Table {
    QStringList header;        // cells of line 1, quotes dropped
    QVector<QStringList> rows; // lines 3 and later, quotes kept
};
Table split(const QString& text, QChar delimiter);

// For each header cell the position of the field whose id it is exactly,
// or -1.
QList<int> columnMap(const CDataFile& db, const QStringList& header);

// One file read for an import.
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
