#pragma once
// Reading of the database file's Qt data types with every count and length
// bounded by the bytes left in the file, so that a damaged file can neither
// make the reader allocate more than the file could hold nor read far past
// its end. Once anything fails the reader stays failed and hands out zero
// values; callers test ok() after each section.

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFont>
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
    QImage image();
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

private:
    QByteArray pngBytes();

    QDataStream& m_stream;
    QIODevice* m_device = nullptr;
    qint64 m_size = -1;
    bool m_failed = false;
};
