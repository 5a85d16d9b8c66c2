#pragma once
// Pictures that are small files and huge in pixels, for the tests of the
// decoding budgets (HxHostileServer.h measures what they cost). Each is made
// once per kind and process.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace hxtest {

// Four bytes, the most significant first, as PNG files write numbers.
QByteArray bigEndian32(quint32 value);
// A PNG chunk: the length of `data`, the type, `data` and their CRC.
QByteArray pngChunk(const char* type, const QByteArray& data);

// The PNG file of a flat black 8-bit RGB picture of width x height pixels,
// compressed row by row so its pixels are never held: about 800 KB for
// 16384 x 16384.
QByteArray flatPng(int width, int height);

// A flat PNG of any kind: `colorType` 0 grey, 2 RGB, 3 palette, 4 grey and
// alpha, 6 RGBA; `depth` bits per sample; Adam7-interlaced or not.
QByteArray flatPngOf(int width, int height, int colorType, int depth, bool interlaced);

// An icon file whose directory names one 16 x 16 picture and holds `png`.
QByteArray lyingIco(const QByteArray& png);

// A flat grey progressive JPEG of width x height pixels (3 colour
// components, or 4 CMYK ones with an Adobe marker): a decoder keeps every
// coefficient of such a picture until its last scan.
QByteArray progressiveJpeg(int width, int height, bool cmyk);

// An 8-bit BMP of width x height pixels compressed with RLE8: its pixels are
// one "end of picture" code.
QByteArray rle8Bmp(int width, int height);

// An SVG drawing of 5^levels rectangles, made of nested groups that each
// use the group below five times: a few hundred bytes.
QByteArray nestedSvg(int levels);

// The hostile pictures of the decoding tests, by name: each a small file
// that a decoder would make gigabytes or minutes of.
struct Bomb {
    QString name;
    QByteArray bytes;
    QString suffix; // for a file of it
};
QList<Bomb> pictureBombs();

} // namespace hxtest
