#include "platform/PictureBudget.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>

// Pictures from outside refused before they were decoded.
Q_LOGGING_CATEGORY(lcPictures, "hx.pictures")

namespace hxplatform {
namespace {

qint64 pixelsOf(const QSize& size) {
    return qint64(size.width()) * size.height();
}

bool isColour32(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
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

PictureCost pictureCost(QImageReader& reader, const QSize& fitInside, qint64 extraBytesPerPixel) {
    PictureCost cost;
    cost.full = reader.size();
    if (!cost.full.isValid() || cost.full.isEmpty()) {
        cost.refusal = QStringLiteral("not a picture that can be read (%1)").arg(reader.errorString());
        return cost;
    }
    // Each side at most the whole limit first, so the product of two 32-bit
    // sides cannot overflow.
    if (cost.full.width() > PictureBudget::maxPixels || cost.full.height() > PictureBudget::maxPixels ||
        pixelsOf(cost.full) > PictureBudget::maxPixels) {
        cost.refusal = QStringLiteral("a picture of %1 x %2 pixels is larger than the 8192 x 8192 pixels allowed")
                           .arg(cost.full.width())
                           .arg(cost.full.height());
        return cost;
    }
    cost.decoded = cost.full;
    const bool scaled = fitInside.isValid() && !fitInside.isEmpty() &&
                        (cost.full.width() > fitInside.width() || cost.full.height() > fitInside.height());
    if (scaled) {
        cost.decoded = cost.full.scaled(fitInside, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(cost.decoded);
    }
    const QImage::Format format = reader.imageFormat();
    const qint64 bytesPerPixel = qMax(4, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
    const qint64 extra = pixelsOf(cost.decoded) * qMax<qint64>(0, extraBytesPerPixel);
    const QByteArray kind = reader.format().toLower();
    if (!scaled) {
        cost.bytes = pixelsOf(cost.full) * bytesPerPixel + extra;
    } else if (kind == "jpeg" || kind == "jpg") {
        cost.bytes = pixelsOf(jpegReducedSize(cost.full, cost.decoded)) * 4 + pixelsOf(cost.decoded) * 4 + extra;
    } else if (kind == "png" && isColour32(format)) {
        cost.bytes = pixelsOf(cost.decoded) * 4 + qint64(cost.full.width()) * 8 + extra;
    } else {
        // The whole picture, then a 32-bit copy of it (or one of its own
        // depth) that is scaled.
        cost.bytes = pixelsOf(cost.full) * bytesPerPixel * 2 + pixelsOf(cost.decoded) * 4 + extra;
    }
    return cost;
}

QImage PictureBudget::decode(QIODevice* device, const QSize& fitInside, qint64 extraBytesPerPixel,
                             const QByteArray& format) {
    m_refusal.clear();
    if (!device) {
        m_refusal = QStringLiteral("no picture");
        return QImage();
    }
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    const PictureCost cost = pictureCost(reader, fitInside, extraBytesPerPixel);
    if (!cost.refusal.isEmpty() || cost.bytes > m_left) {
        if (cost.refusal.isEmpty()) {
            m_refusal = QStringLiteral("a picture of %1 x %2 pixels needs %3 MB, more than the %4 MB left "
                                       "to the pictures of this action")
                            .arg(cost.full.width())
                            .arg(cost.full.height())
                            .arg((cost.bytes + (1 << 20) - 1) >> 20)
                            .arg(m_left >> 20);
        } else {
            m_refusal = cost.refusal;
        }
        if (cost.full.isValid() && !cost.full.isEmpty()) {
            ++m_refused;
            qCWarning(lcPictures).noquote() << "picture left out:" << m_refusal;
        }
        return QImage();
    }
    m_left -= cost.bytes;
    QImage image = reader.read();
    if (image.isNull()) {
        m_refusal = QStringLiteral("not a picture that can be read (%1)").arg(reader.errorString());
    }
    return image;
}

QImage PictureBudget::decode(const QByteArray& bytes, const QSize& fitInside, qint64 extraBytesPerPixel) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, fitInside, extraBytesPerPixel);
}

QImage PictureBudget::decodeFile(const QString& path, const QSize& fitInside, qint64 extraBytesPerPixel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_refusal = QStringLiteral("the file cannot be read: %1").arg(file.errorString());
        return QImage();
    }
    return decode(&file, fitInside, extraBytesPerPixel);
}

void PictureBudget::reset(qint64 bytes) {
    m_left = bytes;
    m_refused = 0;
    m_refusal.clear();
}

} // namespace hxplatform
