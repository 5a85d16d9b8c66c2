#include "tests/common/PictureBombs.h"

#include <QHash>
#include <QPair>
#include <QtEndian>

#include <zlib.h>

namespace hxtest {
namespace {

void appendChunk(QByteArray& png, const char* type, const QByteArray& body) {
    char length[4];
    qToBigEndian<quint32>(quint32(body.size()), length);
    png.append(length, 4);
    const QByteArray typed = QByteArray(type, 4) + body;
    png += typed;
    char crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
                          crc);
    png.append(crc, 4);
}

// The image data: each row a filter byte and its zero samples; every row
// after the first uses the "up" filter, which PNG writers pick for a flat
// picture. Z_RLE finds the same long runs as the default strategy, faster.
QByteArray deflatedRows(int width, int height) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_RLE);
    QByteArray row(1 + 3 * width, '\0');
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        if (!last) {
            row[0] = char(y == 0 ? 0 : 2);
            stream.next_in = reinterpret_cast<Bytef*>(row.data());
            stream.avail_in = uInt(row.size());
        }
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray flatPng(int width, int height) {
    static QHash<QPair<int, int>, QByteArray> made;
    const QPair<int, int> key(width, height);
    if (!made.contains(key)) {
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QByteArray header(13, '\0');
        qToBigEndian<quint32>(quint32(width), header.data());
        qToBigEndian<quint32>(quint32(height), header.data() + 4);
        header[8] = 8; // bits per sample
        header[9] = 2; // RGB
        appendChunk(png, "IHDR", header);
        appendChunk(png, "IDAT", deflatedRows(width, height));
        appendChunk(png, "IEND", QByteArray());
        made.insert(key, png);
    }
    return made.value(key);
}

} // namespace hxtest
