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
    // Gives back to the device what was read ahead and not taken.
    ~HxStreamReader();
    HxStreamReader(const HxStreamReader&) = delete;
    HxStreamReader& operator=(const HxStreamReader&) = delete;

    // While read-ahead is on, the numbers, texts and raw bytes are taken from
    // a block of the file read at once, instead of through QDataStream and
    // the device a value at a time (which costs a hundred instructions and
    // more for each one of the millions of values of a large file). Only for
    // a device of known size read in QDataStream's own big-endian forms;
    // otherwise it stays off. Ending it, or asking for stream(), seeks the
    // device back to the first byte not taken.
    void beginReadAhead();
    void endReadAhead();
    class ReadAhead {
    public:
        explicit ReadAhead(HxStreamReader& in) : m_in(in) { m_in.beginReadAhead(); }
        ~ReadAhead() { m_in.endReadAhead(); }
        ReadAhead(const ReadAhead&) = delete;
        ReadAhead& operator=(const ReadAhead&) = delete;

    private:
        HxStreamReader& m_in;
    };

    bool ok() const { return !m_failed && m_stream.status() == QDataStream::Ok; }
    // Marks the file as damaged from here on.
    void fail() { m_failed = true; }
    // Bytes left in the file (a large number for a device of unknown size).
    qint64 left() const;
    // True when the file ends exactly here.
    bool atEnd() const;
    // The stream itself, positioned at the first byte not taken; read-ahead
    // stays off from then on, since the caller may read from it at any time.
    QDataStream& stream();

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
    // A value of N bytes in big-endian order, from the read-ahead block.
    template <typename T>
    T fixed();
    // Copies the next n bytes (n within what is left of the file) into `to`:
    // the read-ahead block's bytes first, then from the device itself.
    bool take(char* to, qint64 n);
    // Makes at least n bytes (at most a block) ready in the read-ahead block.
    bool refill(int n);
    // Bytes read ahead and not taken yet.
    int unread() const { return int(m_ahead.size()) - m_aheadPos; }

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
    bool m_readingAhead = false;
    bool m_aheadAllowed = true;
    QByteArray m_ahead;
    int m_aheadPos = 0;
};
