#include "platform/PictureRule.h"

#include "platform/ScaledPng.h"

#include <QBuffer>
#include <QImageReader>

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

} // namespace

qint64 megabytesOf(qint64 bytes) {
    return (bytes + (1 << 20) - 1) >> 20;
}

PictureCost pictureCost(QImageReader& reader, const QSize& fitInside, qint64 extraBytesPerPixel) {
    PictureCost cost;
    cost.full = reader.size();
    if (!cost.full.isValid() || cost.full.isEmpty()) {
        cost.refusal = QStringLiteral("not a picture that can be read (%1)").arg(reader.errorString());
        return cost;
    }
    // Each side at most the whole limit first, so the product of two 32-bit
    // sides cannot overflow.
    if (cost.full.width() > maxPicturePixels || cost.full.height() > maxPicturePixels ||
        pixelsOf(cost.full) > maxPicturePixels) {
        cost.refusal = QStringLiteral("a picture of %1 x %2 pixels is larger than the 8192 x 8192 pixels allowed")
                           .arg(cost.full.width())
                           .arg(cost.full.height());
        return cost;
    }
    cost.decoded = cost.full;
    cost.scaled = fitInside.isValid() && !fitInside.isEmpty() &&
                  (cost.full.width() > fitInside.width() || cost.full.height() > fitInside.height());
    if (cost.scaled) {
        cost.decoded = cost.full.scaled(fitInside, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)).boundedTo(cost.full);
        reader.setScaledSize(cost.decoded);
    }
    const QImage::Format format = reader.imageFormat();
    const qint64 bytesPerPixel = qMax(4, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
    const qint64 extra = pixelsOf(cost.decoded) * qMax<qint64>(0, extraBytesPerPixel);
    const QByteArray kind = reader.format().toLower();
    if (!cost.scaled) {
        cost.bytes = pixelsOf(cost.full) * bytesPerPixel + extra;
    } else if (kind == "png") {
        cost.bytes = ScaledPng::costOf(cost.full, cost.decoded) + extra;
    } else if (kind == "jpeg" || kind == "jpg") {
        cost.bytes = pixelsOf(jpegReducedSize(cost.full, cost.decoded)) * 4 + pixelsOf(cost.decoded) * 4 + extra;
    } else {
        // The whole picture, then a 32-bit copy of it (or one of its own
        // depth) that is scaled.
        cost.bytes = pixelsOf(cost.full) * bytesPerPixel * 2 + pixelsOf(cost.decoded) * 4 + extra;
    }
    return cost;
}

RuledPicture decodeByRule(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                          qint64 extraBytesPerPixel, qint64 left) {
    RuledPicture result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    result.cost = pictureCost(reader, fitInside, extraBytesPerPixel);
    const PictureCost& cost = result.cost;
    if (!cost.refusal.isEmpty()) {
        result.refused = cost.full.isValid() && !cost.full.isEmpty();
        result.why = cost.refusal;
        return result;
    }
    if (cost.bytes > left) {
        result.refused = true;
        result.why = QStringLiteral("a picture of %1 x %2 pixels needs %3 MB, more than the %4 MB left "
                                    "to the pictures of this action")
                         .arg(cost.full.width())
                         .arg(cost.full.height())
                         .arg(megabytesOf(cost.bytes))
                         .arg(qMax<qint64>(0, left) >> 20);
        return result;
    }
    // Qt's PNG reader decodes most kinds of PNG (grey, palette, 16-bit,
    // interlaced) whole before it scales them.
    if (cost.scaled && reader.format().toLower() == "png") {
        result.image = ScaledPng::decode(bytes, cost.decoded);
    } else {
        result.image = reader.read();
    }
    if (result.image.isNull()) {
        result.why = QStringLiteral("not a picture that can be read (%1)").arg(reader.errorString());
    } else if (fitInside.isValid() && !fitInside.isEmpty() &&
               (result.image.width() > fitInside.width() || result.image.height() > fitInside.height())) {
        // Larger than its header said (an icon directory can say anything):
        // still handed back at the size asked.
        result.image = result.image.scaled(fitInside, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return result;
}

} // namespace hxplatform
