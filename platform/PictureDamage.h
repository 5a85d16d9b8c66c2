#pragma once
// Whether a picture file ends before its last row: a copy cut short, or a
// PNG whose image data fails its checks. Decoders fill what is missing with
// grey (libjpeg warns and goes on), so the picture would be stored half
// empty without a word; a file the user adds is refused instead.
//
// Only what is certain is called damage: a JPEG whose scans stop before
// the End-Of-Image marker, a PNG whose chunks stop before IEND or whose
// critical chunks (IHDR, PLTE, IDAT, IEND) fail their CRC. Bytes after the
// end, unknown markers or chunks and ancillary chunks that fail their CRC
// are harmless and pass. Bytes of any other kind pass too: their decoder
// decides. The walk is bounded by the bytes there are.

#include <QByteArray>
#include <QString>

namespace hxplatform {

// Why the picture in `bytes` is damaged ("its data stops before its end"),
// or empty when it is not (or is neither a JPEG nor a PNG).
QString pictureDamage(const QByteArray& bytes);

} // namespace hxplatform
