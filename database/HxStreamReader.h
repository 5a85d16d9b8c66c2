#pragma once
// Reading of the database file's Qt data types with every count and length
// bounded by the bytes left in the file, so that a damaged file can neither
// make the reader allocate more than the file could hold nor read far past
// its end. Once anything fails the reader stays failed and hands out zero
// values; callers test ok() after each section.
//
// Pictures compress far better than any other value (a flat picture of
// 8192 x 8192 pixels is a few hundred kilobytes), so their decoded pixels are
// bounded apart: all pictures read through one reader (one file) share one
// budget of decoded bytes, a fixed part plus a multiple of the file's size.
// Each picture's size is read from its header before it is decoded; one that
// does not fit what is left of the budget is left out (read as a null
// picture, the reason in the log) and the file reads on.

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>

class HxStreamReader {
public:
    explicit HxStreamReader(QDataStream& stream);

    bool ok() const { return !m_failed && m_stream.status() == QDataStream::Ok; }
    // Marks the file as damaged from here on.
    void fail() { m_failed = true; }
    // Bytes left in the file (a large number for a device of unknown size).
    qint64 left() const;
    // True when the file ends exactly here.
    bool atEnd() const;
    QDataStream& stream() { return m_stream; }

    qint8 int8();
    bool boolean();
    qint32 int32();
    quint32 uint32();
    qint64 int64();
    double float64();
    QString string();
    // A count of items that take at least `leastBytes` each; fails (and
    // returns 0) when the file cannot hold that many.
    int count(int leastBytes);
    QStringList stringList();
    QMap<QString, QString> stringMap();
    QList<QByteArray> byteArrayList();
    QSize size();
    QDateTime dateTime();
    // A picture; with a valid `fitInside` one that is larger is decoded
    // straight at the size that fits inside it (aspect ratio kept).
    QImage image(const QSize& fitInside = QSize());
    QIcon icon();
    // Reads exactly n raw bytes; fails when fewer are left.
    QByteArray raw(int n);

    // Geometry and style types of the report files (HxStreamReader_report.cpp).
    // A number that is not finite fails the reader.
    double finite();
    QSizeF sizeF();
    QColor color();
    QTransform transform();
    // Elements are rebuilt through QPainterPath's own calls, so a forged
    // element sequence cannot break the path's invariants.
    QPainterPath painterPath();
    // Point and pixel sizes above maxFontSize fail the reader.
    QFont font();
    static constexpr double maxFontSize = 1000000.0;

    // Decoded bytes that the pictures of one file may take: base + perFileByte
    // x the file's size (the base alone for a device of unknown size).
    // Pixels are counted at four bytes at least, since a picture of fewer
    // bits per pixel becomes a 32-bit one as soon as it is shown.
    static constexpr qint64 pictureBudgetBase = qint64(32) << 20;
    static constexpr qint64 pictureBudgetPerFileByte = 16;
    qint64 pictureBudgetLeft() const { return m_pictureBudget; }
    void setPictureBudget(qint64 bytes) { m_pictureBudget = bytes; }
    // The work one picture may take to decode, by its header: the bytes its
    // rows inflate to (an 8192 x 8192 picture of 4 bytes a pixel; a 16-bit
    // one of that size is left out). Then, for what no header tells, the
    // processor time one picture may take to decode and all the pictures of
    // one file, each more by the work the headers tell; a picture past
    // either is left out.
    static constexpr qint64 pictureWorkBytes = qint64(256) << 20;
    static constexpr qint64 pictureTimeLimitMs = 1000;
    static constexpr qint64 pictureTimeBudgetMs = 3000;
    // Pictures left out so far: past the picture rule's limits, or because
    // the budget (of bytes or time) was spent.
    int picturesLeftOut() const { return m_picturesLeftOut; }

private:
    QByteArray pngBytes();
    QIcon scalableIcon();
    enum class UnpackResult { Unpacked, OverLimit, Damaged };
    // Unpacks a packed scalable-icon document into `plain`, giving up as
    // soon as more than `limit` bytes come out.
    static UnpackResult unpackDocument(const QByteArray& packed, qint64 limit, QByteArray* plain);
    // Decodes a picture's bytes when `extraBytesPerPixel` more per pixel
    // (a copy the caller makes) still fit the budget; null otherwise.
    QImage decodeWithinBudget(const QByteArray& png, const QSize& fitInside, qint64 extraBytesPerPixel);

    QDataStream& m_stream;
    QIODevice* m_device = nullptr;
    qint64 m_size = -1;
    bool m_failed = false;
    qint64 m_pictureBudget = pictureBudgetBase;
    int m_picturesLeftOut = 0;
    qint64 m_pictureTimeLeftMs = pictureTimeBudgetMs;
};
