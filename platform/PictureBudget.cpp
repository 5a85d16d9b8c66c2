/*
 * Turns the bytes of a device, an array or a file into a QImage and charges it to the bytes left
 * in m_left. The three public ways in end in decodeWithin, which sets the limits, hands the bytes
 * to the decoder and does the charging. Between the steps m_refusal carries failure: while it is
 * empty the next step runs. Only a picture that is returned lowers m_left, so successive pictures
 * share one budget until reset().
 */
#include "platform/PictureBudget.h"

#include "platform/PictureDamage.h"
#include "platform/PictureDecoder.h"

#include <QFile>
#include <QLoggingCategory>

// Pictures from outside that were refused.
Q_LOGGING_CATEGORY(lcPictures, "hx.pictures")

namespace hxplatform {

QImage PictureBudget::decode(QIODevice* device, const QSize& fitInside, qint64 extraBytesPerPixel,
                             const QByteArray& format) {
    m_refusal.clear();
    const QByteArray bytes = readBounded(device);
    // An empty byte array is no refusal in itself: an empty device leaves m_refusal empty, and its
    // bytes still go to the decoder.
    return m_refusal.isEmpty() ? decodeWithin(bytes, fitInside, extraBytesPerPixel, format, false) : QImage();
}

QByteArray PictureBudget::readBounded(QIODevice* device) {
    return readBounded(device, &m_refusal);
}

QByteArray PictureBudget::readBounded(QIODevice* device, QString* why) {
    why->clear();
    if (!device) {
        *why = QStringLiteral("no picture");
        return QByteArray();
    }
    // Read in pieces: one read of the whole bound would take the bound at once.
    QByteArray bytes;
    // Counts from the current position, so a file over the bound is refused before a byte is read.
    // A sequential device has no size to ask for and is caught by the count in the loop; exactly
    // maxFileBytes passes.
    bool tooLarge = !device->isSequential() && device->size() - device->pos() > maxFileBytes;
    while (!tooLarge) {
        const QByteArray piece = device->read(qint64(1) << 20);
        if (piece.isEmpty()) {
            break;
        }
        bytes += piece;
        // Checked after each piece, so at most 1 MB beyond the bound is ever held.
        tooLarge = bytes.size() > maxFileBytes;
    }
    if (tooLarge) {
        *why = QStringLiteral("the picture's file is larger than the %1 MB a picture may have").arg(maxFileBytes >> 20);
        qCWarning(lcPictures).noquote() << "picture left out:" << *why;
        return QByteArray();
    }
    return bytes;
}

QByteArray PictureBudget::readFile(const QString& path, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the file cannot be read: %1").arg(file.errorString());
        return QByteArray();
    }
    return readBounded(&file, why);
}

QImage PictureBudget::decode(const QByteArray& bytes, const QSize& fitInside, qint64 extraBytesPerPixel,
                             const QByteArray& format) {
    return decodeWithin(bytes, fitInside, extraBytesPerPixel, format, false);
}

QImage PictureBudget::decodeWithin(const QByteArray& bytes, const QSize& fitInside, qint64 extraBytesPerPixel,
                                   const QByteArray& format, bool ownFile) {
    m_refusal.clear();
    const qint64 extra = qMax<qint64>(0, extraBytesPerPixel);
    DecoderLimits limits;
    // reset() and the constructor take any number; a negative budget counts as nothing left.
    limits.allowance = qMax<qint64>(0, m_left);
    limits.workBytes = ownFile ? decoderMostWorkBytes : limits.allowance;
    limits.maxPixels = ownFile ? maxOwnFilePixels : maxPixels;
    // The time limit grows with the work the header tells, so that what
    // the rule lets through is decoded on any computer; the limit itself
    // is for what no header tells.
    limits.timeLimitMs = decodeTimeLimitMs(bytes, ownFile ? ownFileTimeLimitMs : timeLimitMs);
    const DecoderAnswer answer = decodeInDecoder(bytes, format, fitInside, extra, limits);
    if (answer.image.isNull()) {
        m_refusal = answer.why.isEmpty() ? QStringLiteral("not a picture that can be read") : answer.why;
        // Only a picture stopped by a limit is logged; one that is merely unreadable just leaves
        // its reason in m_refusal.
        if (answer.refused) {
            qCWarning(lcPictures).noquote() << "picture left out:" << m_refusal;
        }
        return QImage();
    }
    // What the program holds of it: the picture and the caller's copies.
    const qint64 held = answer.image.sizeInBytes() + qint64(answer.image.width()) * answer.image.height() * extra;
    // With 32-bit pixels, 4,000 x 3,000 holds 48,000,000 bytes, and an extra of 4 doubles that to
    // 96,000,000; a full budget of 268,435,456 then keeps 172,435,456. A picture that takes
    // exactly what is left passes.
    if (held > m_left) {
        m_refusal = QStringLiteral("a picture of %1 x %2 pixels needs %3 MB, more than the %4 MB left "
                                   "to the pictures of this action")
                        .arg(answer.image.width())
                        .arg(answer.image.height())
                        .arg(megabytesOf(held))
                        .arg(m_left >> 20);
        qCWarning(lcPictures).noquote() << "picture left out:" << m_refusal;
        return QImage();
    }
    m_left -= held;
    return answer.image;
}

QImage PictureBudget::decodeFile(const QString& path, const QSize& fitInside, qint64 extraBytesPerPixel) {
    const QByteArray bytes = readFile(path, &m_refusal);
    if (!m_refusal.isEmpty()) {
        return QImage();
    }
    // A copy cut short decodes with its missing rows grey: it is refused
    // rather than stored so.
    m_refusal = pictureDamage(bytes);
    if (!m_refusal.isEmpty()) {
        qCWarning(lcPictures).noquote() << "picture left out:" << path << m_refusal;
        return QImage();
    }
    // Own files get wider work, pixel and time limits, yet the result must still fit in m_left.
    return decodeWithin(bytes, fitInside, extraBytesPerPixel, QByteArray(), true);
}

void PictureBudget::reset(qint64 bytes) {
    // Replaces what is left rather than adding to it, so unused bytes do not carry over.
    m_left = bytes;
    m_refusal.clear();
}

} // namespace hxplatform
