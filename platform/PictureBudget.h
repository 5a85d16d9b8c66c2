#pragma once
// Pictures from outside (network replies, imported files) decoded within a
// budget of decoded bytes per action, in the picture decoder process
// (PictureDecoder.h). A few hundred kilobytes of PNG or JPEG can stand for
// gigabytes of pixels, and a header can lie about them, so a picture is
// never decoded in the program: the decoder reads its size from the header
// and refuses it by the picture rule (PictureRule.h) when it costs more than
// is left, and decodes it under a memory limit of what is left and a time
// limit. The program then holds only the picture at the size asked for,
// which is what the budget is charged. A refused picture gives a null
// picture and a reason, also written to the `hx.pictures` log.
//
// One budget serves one action (a result list, the answers of one look-up,
// one imported file); the caller makes a new one, or reset()s it, for the
// next action.

#include "platform/PictureRule.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace hxplatform {

class PictureBudget {
public:
    // Decoded bytes one action's pictures may take: a 4,000 x 3,000 photo
    // is 48 MB, a picture of the pixel limit below 256 MB. It is also the
    // most one picture may take while the decoder makes it.
    static constexpr qint64 actionBytes = qint64(256) << 20;
    // No picture larger than this is decoded, whatever the budget.
    static constexpr qint64 maxPixels = maxPicturePixels;
    // The time one picture may take to decode: the decoder's processor
    // time, so that a busy computer does not refuse ordinary pictures (four
    // times that on the clock for a decoder that does not run), and more
    // for the work its header tells (decodeTimeLimitMs).
    static constexpr int timeLimitMs = 1500;
    // No picture file larger than this is read.
    static constexpr qint64 maxFileBytes = qint64(256) << 20;
    // A picture from the user's own files (decodeFile) may have more pixels
    // (a high-resolution scan) and take longer and more of the decoder's
    // memory while it is decoded (a progressive JPEG keeps every
    // coefficient); what the program holds of it is charged as above.
    static constexpr qint64 maxOwnFilePixels = hxplatform::maxOwnFilePixels;
    static constexpr int ownFileTimeLimitMs = 10000;

    explicit PictureBudget(qint64 bytes = actionBytes) : m_left(bytes) {}

    // The picture in `device` (or `bytes`, or the file at `path`), decoded
    // as described above; null when it is no picture Qt can read or it is
    // refused: refusal() then says why. `format` forces a format ("PNG");
    // by default the content decides.
    QImage decode(QIODevice* device, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0,
                  const QByteArray& format = QByteArray());
    QImage decode(const QByteArray& bytes, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0,
                  const QByteArray& format = QByteArray());
    // A picture from the user's own files (Add image, Open Image, a CSV
    // import's pictures, dropped files), under the limits above. A file
    // that ends before its last row (pictureDamage) is refused as damaged.
    QImage decodeFile(const QString& path, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0);

    // The bytes of the picture file at `path`, read in pieces of 1 MB; empty
    // with the reason in `why` when it cannot be read or is larger than
    // maxFileBytes.
    static QByteArray readFile(const QString& path, QString* why);

    qint64 left() const { return m_left; }
    // Starts the next action with a full budget.
    void reset(qint64 bytes = actionBytes);
    // Why the last decode gave a null picture; empty after a decoded one.
    const QString& refusal() const { return m_refusal; }

private:
    QByteArray readBounded(QIODevice* device);
    static QByteArray readBounded(QIODevice* device, QString* why);
    QImage decodeWithin(const QByteArray& bytes, const QSize& fitInside, qint64 extraBytesPerPixel,
                        const QByteArray& format, bool ownFile);

    qint64 m_left = actionBytes;
    QString m_refusal;
};

} // namespace hxplatform
