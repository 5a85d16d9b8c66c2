#pragma once
// Decoding a PNG picture with libpng, at its own size or straight at a
// smaller one.
//
// Qt's PNG reader decodes most kinds of PNG (grey, palette, 16-bit,
// interlaced) whole before it scales them, so a flat picture of 8192 x 8192
// pixels in a few hundred kilobytes costs up to half a gigabyte of pixels;
// and at their own size it lays the pixels of some kinds wrongly (a 16-bit
// RGB picture with a transparent colour gets rows of memory it never
// wrote). Every PNG the program decodes therefore comes through here.
//
// At its own size the rows are read straight into the result. At a smaller
// size the rows are taken one at a time and each pixel is averaged into its
// cell of the smaller picture; the sums are kept for one row of cells at a
// time, so a picture that is not interlaced costs the result and a few of
// its own rows. An interlaced picture brings each pass over the whole
// picture in turn, so its cells also keep a 16-bit share per channel
// between the passes (eight bytes per pixel of the result).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace hxplatform {
namespace ScaledPng {

// What the file's header says; `valid` is false when the bytes are no PNG
// or the header is damaged.
struct Header {
    bool valid = false;
    QSize size;
    bool interlaced = false;
    // The bytes its rows inflate to, which every decoding reads whatever
    // size it is decoded at: the work of decoding it.
    qint64 inflatedBytes = 0;
};
Header header(const QByteArray& png);

// Makes the picture the decoding writes into: `size` pixels of `format`
// (a 32-bit format). Null when it cannot be had; the decoding then fails.
using Allocate = std::function<QImage(const QSize& size, QImage::Format format)>;

// The PNG file's pixels at `size` (each side at least 1 and at most the
// picture's own): at the picture's own size as 32-bit pixels (ARGB32 where
// the picture has alpha or a transparent colour, RGB32 otherwise), smaller
// averaged down (the colours weighted by their alpha) as an ARGB32 picture. Null for a damaged file,
// an invalid size, a picture that `allocate` (by default a plain QImage)
// cannot hold, or one still not done `timeLimitMs` after its memory was
// had, counted in the processor time of the thread that decodes (the
// result's own memory is bounded by its size; the time bounds the work of a
// large picture decoded small; -1 for no limit; a busy computer that gives
// the thread less of its time does not run it out); `why` (when given) then
// says which: tooSlow for the last.
QImage decode(const QByteArray& png, const QSize& size, const Allocate& allocate = Allocate(),
              qint64 timeLimitMs = -1, QString* why = nullptr);
extern const char* const tooSlow;

// The processor time the calling thread has used, in milliseconds.
qint64 threadCpuMs();

// Bytes the decoding holds besides the PNG file: the result, and at a
// smaller size also the sums and the rows. For sizes within a pixel limit,
// which the picture rule checks first: the bytes of two sides of 2^31 - 1
// would not fit in 64 bits.
qint64 costOf(const QSize& full, const QSize& size, bool interlaced);

} // namespace ScaledPng
} // namespace hxplatform
