#pragma once
// The EXIF Orientation of a photo: a phone's camera stores a portrait photo
// as landscape pixels and tags how they are to be turned (and mirrored) to
// stand upright; every viewer applies the tag. The numbers are EXIF's:
// 1 upright, 2 mirrored left to right, 3 a half turn, 4 mirrored top to
// bottom, 5 mirrored along the diagonal, 6 a quarter turn clockwise, 7
// mirrored along the other diagonal, 8 a quarter turn anticlockwise.
//
// The tag is read the way Qt's JPEG reader reads it when it turns a picture
// (QImageReader::setAutoTransform), so that a size read here is the size of
// the picture Qt hands back: from the first APP1 "Exif" segment before the
// picture data, the first Orientation entry of its IFD chain (at most ten
// IFDs, each further on than the last), a SHORT of count 1 from 1 to 8.
// The reader is bounded by the bytes there are: each offset and count is
// checked against the segment's length before it is followed.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace hxplatform {

// The Orientation of the JPEG in `bytes`: 1 to 8; 1 when the bytes are no
// JPEG, hold no tag or a damaged one.
int jpegOrientation(const QByteArray& bytes);
// The same for the file at `path`, reading only its header segments (a few
// kilobytes, not the picture); 1 when the file cannot be read.
int jpegFileOrientation(const QString& path);

// Whether `orientation` stands the picture on its side (5 to 8), so that
// its width and height change places.
bool turnsSideways(int orientation);
// The size of a picture stored at `stored` once it is upright.
QSize uprightSize(const QSize& stored, int orientation);
// The stored pixels `stored` turned upright; `stored` itself for 1 and for
// numbers outside 1 to 8.
QImage uprightImage(const QImage& stored, int orientation);

} // namespace hxplatform
