#pragma once
// The one rule by which pictures are decoded, for the pictures of database
// files and for those from outside alike (the latter run it in the picture
// decoder process, PictureDecoder.h).
//
// A picture's size is read from its header and the decode is charged what
// it allocates: a pixel counts four bytes at least (a picture of fewer bits
// becomes a 32-bit one as soon as it is shown), eight in 16-bit pictures. A
// PNG is always decoded by libpng (ScaledPng.h), whatever its kind: at its
// own size row by row into the result, at a smaller size row by row straight
// into that size; a JPEG is scaled by libjpeg while it is read; the other
// decoders make the whole picture first and then a 32-bit copy that is
// scaled (at its own size, a 32-bit copy of a picture of another format,
// written into the picture handed back). A picture past the pixel limit, or one that costs more than is
// left, is refused before any pixel is made. A photo tagged to be turned
// (EXIF Orientation, PictureOrientation.h) is handed back upright, fitted
// as it stands upright.
//
// What a header says can be false (an icon directory can name a small
// picture and hold a huge one, a progressive JPEG keeps every coefficient):
// pictures from outside therefore also run under a memory limit of the
// decoder process, which this rule cannot replace.

#include "platform/ScaledPng.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace hxplatform {

// No picture with more pixels than this is decoded, whatever the budget.
constexpr qint64 maxPicturePixels = qint64(8192) * 8192;
// The pixel limit of pictures from the user's own files (a scan at a high
// resolution), which are decoded at the size they are stored at.
constexpr qint64 maxOwnFilePixels = qint64(16384) * 16384;

// What else a decoding is held to besides its budget.
struct PictureLimits {
    qint64 maxPixels = maxPicturePixels;
    // A picture still not decoded this long after its memory was had is
    // given up (PNG; the others are bounded by the decoder process's time
    // limit); -1 for no limit.
    qint64 timeLimitMs = -1;
    // A PNG whose rows inflate to more bytes than this (the work of reading
    // it, at any size) is refused by its header; -1 for no limit.
    qint64 maxInflatedBytes = -1;
    // Where the decoded pixels go (by default a plain QImage): the picture
    // handed back is one this made.
    ScaledPng::Allocate allocate;
};

// What decoding one picture costs, as read from its header.
struct PictureCost {
    QSize full;     // the size the header gives
    QSize decoded;  // the size the picture is decoded at
    bool scaled = false;
    qint64 bytes = 0;
    QString refusal; // why it cannot be decoded at all; empty when it can
};

// The cost of reading `reader`'s picture, fitted inside `fitInside` when
// that is valid and the picture is larger (aspect ratio kept);
// `extraBytesPerPixel` are copies the caller makes per decoded pixel (a
// pixmap). Sets the reader's scaled size accordingly.
PictureCost pictureCost(QImageReader& reader, const QSize& fitInside, qint64 extraBytesPerPixel,
                        qint64 maxPixels = maxPicturePixels);

struct RuledPicture {
    QImage image;     // null when refused or unreadable
    PictureCost cost; // what the header said
    bool refused = false; // refused by the rule (pixel limit, or more than was left)
    QString why;      // why the picture is null; empty when it was decoded
};

// Decodes `bytes` in this process when the rule's cost fits in `left`
// bytes, never larger than `fitInside` when that is valid. `format` forces
// a format ("PNG"); by default the content decides. The picture is a 32-bit
// one when `limits.allocate` is set.
RuledPicture decodeByRule(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                          qint64 extraBytesPerPixel, qint64 left, const PictureLimits& limits = PictureLimits());

// What decoding `bytes` costs by its header, as decodeByRule charges it,
// read without a decoder (a PNG's or JPEG's header is a few fixed fields):
// fitted inside `fitInside` when that is valid, `extraBytesPerPixel` for
// the caller's copies. 0 for other kinds, bytes whose header cannot be
// read, or a picture past `maxPixels` (which the rule refuses anyway).
qint64 headerCostBytes(const QByteArray& bytes, const QSize& fitInside, qint64 extraBytesPerPixel,
                       qint64 maxPixels = maxPicturePixels);

// What libjpeg keeps besides the pixels while it decodes a progressive JPEG:
// every coefficient of the picture until its last scan, whatever size it is
// decoded at. 0 for any other picture (or bytes that are no JPEG).
qint64 progressiveJpegCoefficientBytes(const QByteArray& bytes);

// The work its header says decoding `bytes` takes, in bytes of samples: the
// bytes a PNG's rows inflate to or its pixels at 4 bytes, whichever is more
// (also for a PNG that an icon file holds as the picture it is read by), a
// JPEG's samples; 0 for other kinds, or bytes whose header cannot be read.
qint64 decodeWorkBytes(const QByteArray& bytes);

// The processor time decoding `bytes` may take: `baseMs` for any picture,
// and more for the work its header says it takes, at a rate several times
// below what a slow computer decodes at. A picture the rule lets through is
// then decoded on a slow or busy computer as on a quick one; the time limit
// is left to what no header tells (a drawing, progressive scans, a decoder
// that hangs).
int decodeTimeLimitMs(const QByteArray& bytes, int baseMs);
constexpr qint64 decodeWorkBytesPerMs = 64 << 10;
// More work than this adds no more time (a PNG of 8192 x 8192 16-bit RGBA
// pixels inflates to 512 MB).
constexpr qint64 maxDecodeWorkBytes = qint64(640) << 20;

// Whole megabytes, rounded up, for the texts of refusals.
qint64 megabytesOf(qint64 bytes);

} // namespace hxplatform
