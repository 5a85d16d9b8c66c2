#pragma once
// The parser file: one parser set in a Qt data stream (version 12).
//
//   int32 magic 0x00707273, int32 format version 2,
//   QString set version, QString set name, int32 parser count n,
//   n times: QString parser name, QStringList step scripts.
//
// Nothing follows the last parser. Parser files come from the add-on server
// or ship with the program; the program never writes one. Every count and
// length is bounded by the bytes left, so a forged file cannot make the
// reader allocate more than the file holds.

#include "online/ScriptTypes.h"

#include <QByteArray>
#include <QString>

namespace ParserFile {

constexpr qint32 kMagic = 0x00707273;
constexpr qint32 kFormatVersion = 2;
// A parser file holds scripts; nothing near this size is a parser file.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

enum class Result {
    Ok,           // the set was read (a file that ends after a whole parser keeps the parsers it holds)
    Unreadable,   // missing, a folder, cannot be opened or too large
    NotParser,    // wrong magic
    WrongVersion, // a format version other than 2
    Damaged,      // a text or list is cut short or forged
};

// Reads a set from the bytes of a parser file into `set`. Anything but Ok
// leaves `set` empty; `error` (when given) then says why.
Result read(const QByteArray& bytes, scriptStruct& set, QString* error = nullptr);

// Reads the file at `path`; `fileName` of the set is the file's own name.
// The error text names the file.
Result readFile(const QString& path, scriptStruct& set, QString* error = nullptr);

} // namespace ParserFile
