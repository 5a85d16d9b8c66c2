#pragma once
// Pictures from outside (network replies, imported files) decoded within a
// budget of decoded bytes. A few hundred kilobytes of PNG or JPEG can stand
// for gigabytes of pixels, so each picture's size is read from its header
// first and the decode is charged what it will allocate; a picture that
// passes the pixel limit or what is left of the budget is refused (a null
// picture and a reason, also written to the `hx.pictures` log) before any
// pixel is decoded.
//
// The rule is the one the database reader uses for the pictures of a file:
// a pixel counts four bytes at least (a picture of fewer bits becomes a
// 32-bit one as soon as it is shown), eight in 16-bit pictures. A picture
// asked for at a smaller size is charged the smaller size only where the
// decoder scales while it reads (JPEG, 8-bit colour PNG); the other decoders
// make the whole picture first and then a second copy at 32 bits to scale.
//
// One budget serves one action (a result list, the answers of one look-up,
// one imported file); the caller makes a new one, or reset()s it, for the
// next action.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;
class QImageReader;

namespace hxplatform {

// What decoding one picture costs, as read from its header.
struct PictureCost {
    QSize full;     // the size the header gives
    QSize decoded;  // the size the picture is decoded at
    qint64 bytes = 0;
    QString refusal; // why it cannot be decoded at all; empty when it can
};

// The cost of reading `reader`'s picture, fitted inside `fitInside` when
// that is valid and the picture is larger (aspect ratio kept);
// `extraBytesPerPixel` are copies the caller makes per decoded pixel (a
// pixmap). Sets the reader's scaled size accordingly.
PictureCost pictureCost(QImageReader& reader, const QSize& fitInside, qint64 extraBytesPerPixel);

class PictureBudget {
public:
    // Decoded bytes one action's pictures may take: a 4,000 x 3,000 photo
    // is 48 MB, a picture of the pixel limit below 256 MB.
    static constexpr qint64 actionBytes = qint64(256) << 20;
    // No picture larger than this is decoded, whatever the budget.
    static constexpr qint64 maxPixels = qint64(8192) * 8192;

    explicit PictureBudget(qint64 bytes = actionBytes) : m_left(bytes) {}

    // The picture in `device` (or `bytes`, or the file at `path`), decoded
    // as described above; null when it is no picture Qt can read or it is
    // refused: refusal() then says why. `format` forces a format ("PNG");
    // by default the content decides.
    QImage decode(QIODevice* device, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0,
                  const QByteArray& format = QByteArray());
    QImage decode(const QByteArray& bytes, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0);
    QImage decodeFile(const QString& path, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0);

    qint64 left() const { return m_left; }
    // Starts the next action with a full budget.
    void reset(qint64 bytes = actionBytes);
    // Pictures refused since the last reset (unreadable ones not counted).
    int refused() const { return m_refused; }
    // Why the last decode gave a null picture; empty after a decoded one.
    const QString& refusal() const { return m_refusal; }

private:
    qint64 m_left = actionBytes;
    int m_refused = 0;
    QString m_refusal;
};

} // namespace hxplatform
