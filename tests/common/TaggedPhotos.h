#pragma once
// Photos tagged with an EXIF Orientation, as a phone's camera writes them,
// made at test time: a picture of four coloured quarters is written as a
// JPEG and the tag is spliced in by exif_orientation.py, a writer of the
// tag apart from the program's reader. Which colour an upright picture
// shows in each corner is listed from EXIF's own definition of the numbers.

#include "tests/common/HxTest.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

namespace hxtest {

// The stored pixels: red top left, green top right, blue bottom left,
// white bottom right.
inline QImage quarters(const QSize& size = QSize(400, 300)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    return image;
}

inline QByteArray jpegOf(const QImage& image, int quality = 95) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

inline QString exifScript() {
    return dataFolder() + QStringLiteral("../common/exif_orientation.py");
}

// `jpeg` with the Orientation tag `orientation` spliced in; empty when the
// writer failed.
inline QByteArray tagged(const QByteArray& jpeg, int orientation, bool bigEndian = false) {
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain.jpg")));
    if (!plain.open(QIODevice::WriteOnly) || plain.write(jpeg) != jpeg.size()) {
        return QByteArray();
    }
    plain.close();
    QStringList args{plain.fileName(), dir.filePath(QStringLiteral("tagged.jpg")), QString::number(orientation)};
    if (bigEndian) {
        args << QStringLiteral("--big-endian");
    }
    if (runPython(exifScript(), args) != 0) {
        return QByteArray();
    }
    QFile out(dir.filePath(QStringLiteral("tagged.jpg")));
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

// The photo of quarters, stored at `size`, tagged `orientation`.
inline QByteArray taggedPhoto(int orientation, const QSize& size = QSize(400, 300), bool bigEndian = false) {
    return tagged(jpegOf(quarters(size)), orientation, bigEndian);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The Orientation tags in the file's header as the independent reader
// finds them ("6"), or "none".
inline QString tagsOf(const QString& path) {
    QByteArray out;
    if (runPython(exifScript(), {QStringLiteral("--read"), path}, &out) != 0) {
        return QStringLiteral("unreadable");
    }
    return QString::fromLatin1(out).trimmed();
}

// The colours in the corners of `image`, top left, top right, bottom left,
// bottom right: R, G, B, W, or ? for anything else.
inline QString corners(const QImage& image) {
    if (image.isNull()) {
        return QStringLiteral("null");
    }
    const auto letter = [&image](double fx, double fy) {
        const QColor c = image.pixelColor(int(image.width() * fx), int(image.height() * fy));
        const struct {
            QChar name;
            QColor colour;
        } known[] = {{'R', Qt::red}, {'G', Qt::green}, {'B', Qt::blue}, {'W', Qt::white}};
        for (const auto& k : known) {
            if (qAbs(c.red() - k.colour.red()) < 60 && qAbs(c.green() - k.colour.green()) < 60 &&
                qAbs(c.blue() - k.colour.blue()) < 60) {
                return k.name;
            }
        }
        return QChar('?');
    };
    return QString() + letter(0.15, 0.15) + letter(0.85, 0.15) + letter(0.15, 0.85) + letter(0.85, 0.85);
}

// The corners of the quarters once upright, by EXIF's definition of where
// the stored first row and first column stand: 1 top and left, 2 top and
// right, 3 bottom and right, 4 bottom and left, 5 left and top, 6 right and
// top, 7 right and bottom, 8 left and bottom.
inline QString uprightCorners(int orientation) {
    static const char* const table[] = {"RGBW", "RGBW", "GRWB", "WBGR", "BWRG", "RBGW", "BRWG", "WGBR", "GWRB"};
    return QString::fromLatin1(orientation >= 1 && orientation <= 8 ? table[orientation] : table[0]);
}

// Whether the numbers stand the picture on its side.
inline bool sideways(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

} // namespace hxtest
