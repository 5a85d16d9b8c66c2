/*
 * Decodes a parser set in two layers: readFile() checks and loads a file, and read() decodes bytes
 * already in memory. The set is built in a local variable and handed over after the last parser,
 * so the caller does not see a half-read one. Failures in both layers leave through failed(),
 * which empties the output and fills in the reason.
 */
#include "online/ParserFile.h"

#include "database/HxStreamReader.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

namespace ParserFile {
namespace {

Result failed(Result result, scriptStruct& set, QString* error, const QString& reason) {
    set = scriptStruct();
    if (error) {
        *error = reason;
    }
    return result;
}

} // namespace

Result read(const QByteArray& bytes, scriptStruct& set, QString* error) {
    set = scriptStruct();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    // The fixed version keeps the text and list encoding the same whichever Qt the program is
    // built with.
    stream.setVersion(12);
    HxStreamReader in(stream);

    const qint32 magic = in.int32();
    if (!in.ok() || magic != kMagic) {
        return failed(Result::NotParser, set, error, QObject::tr("not a parser file"));
    }
    const qint32 format = in.int32();
    if (!in.ok() || format != kFormatVersion) {
        return failed(Result::WrongVersion, set, error,
                      QObject::tr("parser file format %1 is not supported").arg(format));
    }
    scriptStruct result;
    result.version = in.string();
    result.name = in.string();
    const qint32 count = in.int32();
    if (!in.ok()) {
        return failed(Result::Damaged, set, error, QObject::tr("the parser file is cut short"));
    }
    // A file that ends after a whole parser keeps what it holds, however
    // many parsers it declared; a parser cut in the middle damages the file.
    for (qint32 i = 0; i < count && !in.atEnd(); ++i) {
        scrLangLevel parser;
        parser.name = in.string();
        parser.scripts = in.stringList();
        if (!in.ok()) {
            // Damage in the third parser is reported as "parser 3", and the two read before it are
            // dropped with the local set.
            return failed(Result::Damaged, set, error, QObject::tr("parser %1 is damaged").arg(i + 1));
        }
        result.parsers.append(parser);
    }
    set = result;
    return Result::Ok;
}

Result readFile(const QString& path, scriptStruct& set, QString* error) {
    set = scriptStruct();
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        return failed(Result::Unreadable, set, error, QObject::tr("%1: no such file").arg(path));
    }
    if (info.size() > kMaxFileBytes) {
        return failed(Result::Unreadable, set, error, QObject::tr("%1: too large for a parser file").arg(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(Result::Unreadable, set, error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    // The size was checked before opening; should the file have grown since, this still reads no
    // more than 67,108,865 bytes.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    QString reason;
    const Result result = read(bytes, set, &reason);
    if (result != Result::Ok) {
        return failed(result, set, error, QStringLiteral("%1: %2").arg(path, reason));
    }
    // Has to follow read(), which replaces the whole set and knows no file name.
    set.fileName = info.fileName();
    return Result::Ok;
}

} // namespace ParserFile
