#include "platform/PictureRule.h"

#include "platform/PictureOrientation.h"
#include "platform/ScaledPng.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace hxplatform {
namespace {

qint64 pixelsOf(const QSize& size) {
    return qint64(size.width()) * size.height();
}

// libjpeg decodes at 1/2, 1/4 or 1/8 of the size when that still covers the
// size asked for; the result is then scaled to that size.
QSize jpegReducedSize(const QSize& full, const QSize& target) {
    int denominator = 1;
    while (denominator < 8 && full.width() / (denominator * 2) >= target.width() &&
           full.height() / (denominator * 2) >= target.height()) {
        denominator *= 2;
    }
    return QSize((full.width() + denominator - 1) / denominator, (full.height() + denominator - 1) / denominator);
}

QString sidesOf(qint64 pixels) {
    const qint64 side = qint64(std::sqrt(double(pixels)) + 0.5);
    return side * side == pixels ? QStringLiteral("%1 x %1 pixels").arg(side)
                                 : QStringLiteral("%1 million pixels").arg(pixels / 1000000);
}

// The size a picture of `full` pixels is decoded at, fitted inside
// `fitInside` when that is valid and the picture is larger.
QSize fittedSize(const QSize& full, const QSize& fitInside, bool* scaled) {
    *scaled = fitInside.isValid() && !fitInside.isEmpty() &&
              (full.width() > fitInside.width() || full.height() > fitInside.height());
    return *scaled ? full.scaled(fitInside, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)).boundedTo(full) : full;
}

// Refuses a picture past the pixel limit; each side at most the whole
// limit first, so the product of two 32-bit sides cannot overflow.
bool withinPixels(PictureCost* cost, qint64 maxPixels) {
    if (cost->full.width() > maxPixels || cost->full.height() > maxPixels || pixelsOf(cost->full) > maxPixels) {
        cost->refusal = QStringLiteral("a picture of %1 x %2 pixels is larger than the %3 allowed")
                            .arg(cost->full.width())
                            .arg(cost->full.height())
                            .arg(sidesOf(maxPixels));
        return false;
    }
    return true;
}

// A 32-bit picture from `limits.allocate` holding `image`'s pixels, unless
// `image` is the allocation `given` before the decoding (the decoder wrote
// into it).
QImage placed(const QImage& image, const uchar* given, const PictureLimits& limits) {
    if (!limits.allocate || image.isNull() || (given && image.constBits() == given)) {
        return image;
    }
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage source = image.format() == format ? image : image.convertToFormat(format);
    QImage target = limits.allocate(image.size(), format);
    if (target.isNull() || source.isNull()) {
        return QImage();
    }
    const size_t row = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(target.scanLine(y), source.constScanLine(y), row);
    }
    return target;
}

} // namespace

namespace {

// The first frame header of a JPEG file; `valid` is false when the bytes
// are no JPEG or end before a whole frame header.
struct JpegFrame {
    bool valid = false;
    bool progressive = false;
    qint64 width = 0;
    qint64 height = 0;
    int components = 0;
    const uchar* specs = nullptr; // three bytes a component: id, sampling factors, table
};

JpegFrame jpegFrame(const QByteArray& bytes) {
    JpegFrame frame;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 4 || p[0] != 0xff || p[1] != 0xd8) {
        return frame;
    }
    // Markers up to the first frame header, each with its length.
    for (qint64 at = 2; at + 4 <= size;) {
        if (p[at] != 0xff) {
            return frame;
        }
        const uchar marker = p[at + 1];
        if (marker == 0xff) {
            ++at; // fill byte
            continue;
        }
        const qint64 length = qint64(p[at + 2]) << 8 | p[at + 3];
        const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (!isFrame) {
            if (marker == 0xda || length < 2) {
                return frame;
            }
            at += 2 + length;
            continue;
        }
        const uchar* header = p + at + 4;
        if (length < 8 || at + 2 + length > size || length < 8 + 3 * header[5]) {
            return frame;
        }
        frame.valid = true;
        // Progressive frames: SOF2, SOF6, SOF10, SOF14.
        frame.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
        frame.height = qint64(header[1]) << 8 | header[2];
        frame.width = qint64(header[3]) << 8 | header[4];
        frame.components = header[5];
        frame.specs = header + 6;
        return frame;
    }
    return frame;
}

} // namespace

qint64 progressiveJpegCoefficientBytes(const QByteArray& bytes) {
    const JpegFrame frame = jpegFrame(bytes);
    if (!frame.valid || !frame.progressive) {
        return 0;
    }
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < frame.components; ++c) {
        maxH = qMax(maxH, frame.specs[3 * c + 1] >> 4);
        maxV = qMax(maxV, frame.specs[3 * c + 1] & 15);
    }
    qint64 total = 0;
    for (int c = 0; c < frame.components; ++c) {
        const int h = qMax(1, frame.specs[3 * c + 1] >> 4);
        const int v = qMax(1, frame.specs[3 * c + 1] & 15);
        // Blocks of 8 x 8 coefficients of two bytes, rounded up to whole
        // units of the component's sampling.
        const qint64 blocksWide = (frame.width * h + 8 * maxH - 1) / (8 * maxH) + h;
        const qint64 blocksHigh = (frame.height * v + 8 * maxV - 1) / (8 * maxV) + v;
        total += blocksWide * blocksHigh * 128;
    }
    return total;
}

namespace {

// The header of the PNG an icon file holds as its first picture, the one
// Qt's icon reader decodes (a directory of six bytes and an entry of 16
// for each picture, each entry ending with the picture's offset); not
// valid when the bytes are no icon or that picture is no PNG.
ScaledPng::Header iconPngHeader(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 6 + 16 || qFromLittleEndian<quint16>(p) != 0) {
        return ScaledPng::Header();
    }
    const quint16 type = qFromLittleEndian<quint16>(p + 2);
    const quint16 count = qFromLittleEndian<quint16>(p + 4);
    const quint32 offset = qFromLittleEndian<quint32>(p + 6 + 12);
    if ((type != 1 && type != 2) || count == 0 || offset < 6 + 16 || offset >= quint32(bytes.size())) {
        return ScaledPng::Header();
    }
    return ScaledPng::header(QByteArray::fromRawData(bytes.constData() + offset, bytes.size() - int(offset)));
}

} // namespace

qint64 decodeWorkBytes(const QByteArray& bytes) {
    ScaledPng::Header png = ScaledPng::header(bytes);
    if (!png.valid) {
        // A PNG inside an icon is decoded as a PNG file is: its own header
        // tells the work.
        png = iconPngHeader(bytes);
    }
    if (png.valid) {
        // Every row is inflated, and every pixel made 32-bit to be scaled:
        // a picture of one bit a pixel costs by its pixels.
        // Counted saturating: a header's sides may each be 2^31 - 1.
        const qint64 pixels = pixelsOf(png.size);
        const qint64 most = std::numeric_limits<qint64>::max();
        return qMax(png.inflatedBytes, pixels > most / 4 ? most : pixels * 4);
    }
    const JpegFrame jpeg = jpegFrame(bytes);
    return jpeg.valid ? jpeg.width * jpeg.height * jpeg.components : 0;
}

int decodeTimeLimitMs(const QByteArray& bytes, int baseMs) {
    const qint64 work = qMin(decodeWorkBytes(bytes), maxDecodeWorkBytes);
    return int(baseMs + work / decodeWorkBytesPerMs);
}

qint64 megabytesOf(qint64 bytes) {
    return (bytes + (1 << 20) - 1) >> 20;
}

PictureCost pictureCost(QImageReader& reader, const QSize& fitInside, qint64 extraBytesPerPixel, qint64 maxPixels) {
    PictureCost cost;
    cost.full = reader.size();
    if (!cost.full.isValid() || cost.full.isEmpty()) {
        cost.refusal = QStringLiteral("not a picture that can be read (%1)").arg(reader.errorString());
        return cost;
    }
    if (!withinPixels(&cost, maxPixels)) {
        return cost;
    }
    cost.decoded = fittedSize(cost.full, fitInside, &cost.scaled);
    if (cost.scaled) {
        reader.setScaledSize(cost.decoded);
    }
    const QImage::Format format = reader.imageFormat();
    const qint64 bytesPerPixel = qMax(4, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
    const qint64 extra = pixelsOf(cost.decoded) * qMax<qint64>(0, extraBytesPerPixel);
    const QByteArray kind = reader.format().toLower();
    const bool whole32 = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
    if (!cost.scaled && !whole32 && format != QImage::Format_Invalid) {
        // The picture as the reader makes it, a 32-bit copy of it and the
        // picture handed back, which that copy is written into.
        const qint64 readerBytesPerPixel = qMax(1, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
        cost.bytes = pixelsOf(cost.full) * (readerBytesPerPixel + 8) + extra;
    } else if (!cost.scaled) {
        cost.bytes = pixelsOf(cost.full) * bytesPerPixel + extra;
    } else if (kind == "jpeg" || kind == "jpg") {
        cost.bytes = pixelsOf(jpegReducedSize(cost.full, cost.decoded)) * 4 + pixelsOf(cost.decoded) * 4 + extra;
    } else {
        // The whole picture, then a 32-bit copy of it (or one of its own
        // depth) that is scaled.
        cost.bytes = pixelsOf(cost.full) * bytesPerPixel * 2 + pixelsOf(cost.decoded) * 4 + extra;
    }
    return cost;
}

namespace {

PictureCost pngCost(const ScaledPng::Header& header, const QSize& fitInside, qint64 extraBytesPerPixel,
                    const PictureLimits& limits) {
    PictureCost cost;
    cost.full = header.size;
    if (!withinPixels(&cost, limits.maxPixels)) {
        return cost;
    }
    if (limits.maxInflatedBytes >= 0 && header.inflatedBytes > limits.maxInflatedBytes) {
        cost.refusal = QStringLiteral("a picture of %1 x %2 pixels holds %3 MB of pixel data, more than the %4 MB "
                                      "a picture here may take to decode")
                           .arg(cost.full.width())
                           .arg(cost.full.height())
                           .arg(megabytesOf(header.inflatedBytes))
                           .arg(limits.maxInflatedBytes >> 20);
        return cost;
    }
    cost.decoded = fittedSize(cost.full, fitInside, &cost.scaled);
    cost.bytes = ScaledPng::costOf(cost.full, cost.decoded, header.interlaced) +
                 pixelsOf(cost.decoded) * qMax<qint64>(0, extraBytesPerPixel);
    return cost;
}

QString overBudget(const PictureCost& cost, qint64 left) {
    return QStringLiteral("a picture of %1 x %2 pixels needs %3 MB, more than the %4 MB left "
                          "to the pictures of this action")
        .arg(cost.full.width())
        .arg(cost.full.height())
        .arg(megabytesOf(cost.bytes))
        .arg(qMax<qint64>(0, left) >> 20);
}

} // namespace

qint64 headerCostBytes(const QByteArray& bytes, const QSize& fitInside, qint64 extraBytesPerPixel,
                       qint64 maxPixels) {
    const qint64 extra = qMax<qint64>(0, extraBytesPerPixel);
    const ScaledPng::Header png = ScaledPng::header(bytes);
    if (png.valid) {
        PictureLimits limits;
        limits.maxPixels = maxPixels;
        const PictureCost cost = pngCost(png, fitInside, extra, limits);
        return cost.refusal.isEmpty() ? cost.bytes : 0;
    }
    const JpegFrame jpeg = jpegFrame(bytes);
    PictureCost cost;
    cost.full = QSize(int(qMin<qint64>(jpeg.width, 65535)), int(qMin<qint64>(jpeg.height, 65535)));
    if (!jpeg.valid || cost.full.isEmpty() || !withinPixels(&cost, maxPixels)) {
        return 0;
    }
    // As pictureCost charges Qt's JPEG reader: scaled by libjpeg and then
    // to the size; at its own size a 32-bit picture, or a grey one with a
    // 32-bit copy of it and the picture handed back. A photo tagged to be
    // turned is fitted as it stands upright, and its turned copy counts.
    const int orientation = jpegOrientation(bytes);
    cost.decoded = fittedSize(cost.full, turnsSideways(orientation) ? fitInside.transposed() : fitInside, &cost.scaled);
    const qint64 extraBytes = pixelsOf(cost.decoded) * extra + (orientation != 1 ? pixelsOf(cost.decoded) * 4 : 0);
    if (cost.scaled) {
        return pixelsOf(jpegReducedSize(cost.full, cost.decoded)) * 4 + pixelsOf(cost.decoded) * 4 + extraBytes;
    }
    return pixelsOf(cost.full) * (jpeg.components == 1 ? 9 : 4) + extraBytes;
}

RuledPicture decodeByRule(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                          qint64 extraBytesPerPixel, qint64 left, const PictureLimits& limits) {
    RuledPicture result;
    const QByteArray kind = format.toLower();
    const ScaledPng::Header png = ScaledPng::header(bytes);
    if (png.valid && (kind.isEmpty() || kind == "png")) {
        result.cost = pngCost(png, fitInside, extraBytesPerPixel, limits);
    } else if (kind == "png") {
        result.why = QStringLiteral("not a picture that can be read (not a PNG file)");
        return result;
    }
    QBuffer buffer;
    QImageReader reader;
    bool turned = false;
    if (!png.valid) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setDecideFormatFromContent(format.isEmpty());
        // A photo tagged to be turned (EXIF Orientation) is handed back
        // upright: decoded at the size that fits once it is turned.
        reader.setAutoTransform(true);
        turned = reader.transformation() != QImageIOHandler::TransformationNone;
        const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        result.cost = pictureCost(reader, sideways ? fitInside.transposed() : fitInside, extraBytesPerPixel,
                                  limits.maxPixels);
        if (turned && result.cost.refusal.isEmpty()) {
            // The turned copy of the decoded picture.
            result.cost.bytes += pixelsOf(result.cost.decoded) * 4;
        }
    }
    const PictureCost& cost = result.cost;
    if (!cost.refusal.isEmpty()) {
        result.refused = cost.full.isValid() && !cost.full.isEmpty();
        result.why = cost.refusal;
        return result;
    }
    if (cost.bytes > left) {
        result.refused = true;
        result.why = overBudget(cost, left);
        return result;
    }
    if (png.valid) {
        // Qt's PNG reader decodes most kinds of PNG whole before it scales
        // them, and lays some of them wrongly at their own size.
        QString why;
        result.image = ScaledPng::decode(bytes, cost.decoded, limits.allocate, limits.timeLimitMs, &why);
        if (result.image.isNull()) {
            result.refused = why == QLatin1String(ScaledPng::tooSlow);
            result.why = QStringLiteral("not a picture that can be read (%1)").arg(why);
            if (result.refused) {
                result.why = QStringLiteral("a picture of %1 x %2 pixels took longer to decode than it may")
                                 .arg(cost.full.width())
                                 .arg(cost.full.height());
            }
        }
        return result;
    }
    // A whole 32-bit picture is read straight into the allocation (Qt's
    // JPEG reader writes into a picture of the right size and format); a
    // turned one becomes a new picture, which is placed there afterwards.
    const QImage::Format readerFormat = reader.imageFormat();
    if (limits.allocate && !cost.scaled && !turned &&
        (readerFormat == QImage::Format_RGB32 || readerFormat == QImage::Format_ARGB32)) {
        result.image = limits.allocate(cost.full, readerFormat);
    }
    const uchar* given = result.image.isNull() ? nullptr : result.image.constBits();
    if (!reader.read(&result.image)) {
        result.image = QImage();
    }
    if (result.image.isNull()) {
        result.why = QStringLiteral("not a picture that can be read (%1)").arg(reader.errorString());
        return result;
    }
    if (fitInside.isValid() && !fitInside.isEmpty() &&
        (result.image.width() > fitInside.width() || result.image.height() > fitInside.height())) {
        // Larger than its header said (an icon directory can say anything):
        // still handed back at the size asked.
        result.image = result.image.scaled(fitInside, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    result.image = placed(result.image, given, limits);
    if (result.image.isNull()) {
        result.why = QStringLiteral("no memory for the decoded picture");
    }
    return result;
}

} // namespace hxplatform
