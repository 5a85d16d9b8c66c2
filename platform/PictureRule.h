#pragma once
// The one rule by which pictures are decoded, for the pictures of database
// files and for those from outside alike (the latter run it in the picture
// decoder process, PictureDecoder.h).
//
// A picture's size is read from its header and the decode is charged what
// it allocates: a pixel counts four bytes at least (a picture of fewer bits
// becomes a 32-bit one as soon as it is shown), eight in 16-bit pictures. A
// PNG asked for at a smaller size is decoded row by row at that size
// (ScaledPng.h), whatever its kind; a JPEG is scaled by libjpeg while it is
// read; the other decoders make the whole picture first and then a 32-bit
// copy that is scaled. A picture past the pixel limit, or one that costs
// more than is left, is refused before any pixel is made.
//
// What a header says can be false (an icon directory can name a small
// picture and hold a huge one, a progressive JPEG keeps every coefficient):
// pictures from outside therefore also run under a memory limit of the
// decoder process, which this rule cannot replace.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace hxplatform {

// No picture with more pixels than this is decoded, whatever the budget.
constexpr qint64 maxPicturePixels = qint64(8192) * 8192;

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
PictureCost pictureCost(QImageReader& reader, const QSize& fitInside, qint64 extraBytesPerPixel);

struct RuledPicture {
    QImage image;     // null when refused or unreadable
    PictureCost cost; // what the header said
    bool refused = false; // refused by the rule (pixel limit, or more than was left)
    QString why;      // why the picture is null; empty when it was decoded
};

// Decodes `bytes` in this process when the rule's cost fits in `left`
// bytes, never larger than `fitInside` when that is valid. `format` forces
// a format ("PNG"); by default the content decides.
RuledPicture decodeByRule(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                          qint64 extraBytesPerPixel, qint64 left);

// Whole megabytes, rounded up, for the texts of refusals.
qint64 megabytesOf(qint64 bytes);

} // namespace hxplatform
