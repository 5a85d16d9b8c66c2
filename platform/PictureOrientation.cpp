#include "platform/PictureOrientation.h"

#include <QFile>
#include <QTransform>

#include <functional>
#include <memory>

namespace hxplatform {
namespace {

// Hands out `n` bytes from `at` on; fewer (or none) where the input ends.
using ReadAt = std::function<QByteArray(qint64 at, int n)>;

// Header segments walked before the picture data: a photo has a handful.
constexpr int kMostSegments = 256;
// IFDs followed, as Qt's reader does (EXIF 2.3 has at most five).
constexpr int kMostIfds = 10;
constexpr int kEntryBytes = 12;

quint32 unsignedOf(const QByteArray& bytes, int at, int n, bool bigEndian) {
    quint32 value = 0;
    for (int i = 0; i < n; ++i) {
        const quint32 byte = uchar(bytes.at(at + (bigEndian ? i : n - 1 - i)));
        value = value << 8 | byte;
    }
    return value;
}

// The Orientation in the TIFF structure of `length` bytes at `base`.
int tiffOrientation(const ReadAt& read, qint64 base, qint64 length) {
    const QByteArray head = read(base, 8);
    if (head.size() < 8 || length < 8) {
        return 1;
    }
    const bool bigEndian = head.startsWith("MM");
    if (!bigEndian && !head.startsWith("II")) {
        return 1;
    }
    if (unsignedOf(head, 2, 2, bigEndian) != 42) {
        return 1;
    }
    qint64 offset = unsignedOf(head, 4, 4, bigEndian);
    qint64 lowest = 8; // each IFD further on than the last, so no chain loops
    for (int ifd = 0; ifd < kMostIfds; ++ifd) {
        if (offset < lowest || offset + 2 > length) {
            return 1;
        }
        const QByteArray countBytes = read(base + offset, 2);
        if (countBytes.size() < 2) {
            return 1;
        }
        const qint64 count = unsignedOf(countBytes, 0, 2, bigEndian);
        const qint64 entries = offset + 2;
        if (entries + count * kEntryBytes + 4 > length) {
            return 1;
        }
        for (qint64 i = 0; i < count; ++i) {
            const QByteArray entry = read(base + entries + i * kEntryBytes, kEntryBytes);
            if (entry.size() < kEntryBytes) {
                return 1;
            }
            if (unsignedOf(entry, 0, 2, bigEndian) != 0x0112) {
                continue;
            }
            // A SHORT of count 1, held in the first two bytes of the value.
            const quint32 type = unsignedOf(entry, 2, 2, bigEndian);
            const quint32 values = unsignedOf(entry, 4, 4, bigEndian);
            const quint32 value = unsignedOf(entry, 8, 2, bigEndian);
            return type == 3 && values == 1 && value >= 1 && value <= 8 ? int(value) : 1;
        }
        const QByteArray next = read(base + entries + count * kEntryBytes, 4);
        if (next.size() < 4) {
            return 1;
        }
        lowest = entries + count * kEntryBytes + 4;
        offset = unsignedOf(next, 0, 4, bigEndian);
        if (offset == 0) {
            return 1;
        }
    }
    return 1;
}

int orientationOf(const ReadAt& read) {
    const QByteArray start = read(0, 2);
    if (start.size() < 2 || uchar(start.at(0)) != 0xFF || uchar(start.at(1)) != 0xD8) {
        return 1;
    }
    qint64 at = 2;
    for (int segment = 0; segment < kMostSegments; ++segment) {
        const QByteArray head = read(at, 4);
        if (head.size() < 4 || uchar(head.at(0)) != 0xFF) {
            return 1;
        }
        const uchar marker = uchar(head.at(1));
        if (marker == 0xFF) {
            ++at; // a fill byte
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            return 1; // the picture data, or its end: no tag before it
        }
        const qint64 length = unsignedOf(head, 2, 2, true);
        if (length < 2) {
            return 1;
        }
        if (marker == 0xE1 && length >= 2 + 6 + 8 && read(at + 4, 6) == QByteArray("Exif\0\0", 6)) {
            return tiffOrientation(read, at + 10, length - 8);
        }
        at += 2 + length;
    }
    return 1;
}

// A file read in blocks of 4 KB: the walk asks for a few bytes at a time,
// mostly within the first block.
class FileBlocks {
public:
    explicit FileBlocks(const QString& path) : m_file(path) { m_open = m_file.open(QIODevice::ReadOnly); }
    QByteArray operator()(qint64 at, int n) {
        if (!m_open || at < 0 || n <= 0) {
            return QByteArray();
        }
        if (m_blockAt < 0 || at < m_blockAt || at + n > m_blockAt + m_block.size()) {
            if (!m_file.seek(at)) {
                return QByteArray();
            }
            m_block = m_file.read(qMax(n, kBlockBytes));
            m_blockAt = at;
        }
        return m_block.mid(int(at - m_blockAt), n);
    }

private:
    static constexpr int kBlockBytes = 4096;
    QFile m_file;
    bool m_open = false;
    QByteArray m_block;
    qint64 m_blockAt = -1;
};

} // namespace

int jpegOrientation(const QByteArray& bytes) {
    return orientationOf([&bytes](qint64 at, int n) {
        if (at < 0 || n <= 0 || at >= bytes.size()) {
            return QByteArray();
        }
        return bytes.mid(int(at), n);
    });
}

int jpegFileOrientation(const QString& path) {
    auto blocks = std::make_shared<FileBlocks>(path);
    return orientationOf([blocks](qint64 at, int n) { return (*blocks)(at, n); });
}

bool turnsSideways(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

QSize uprightSize(const QSize& stored, int orientation) {
    return turnsSideways(orientation) ? stored.transposed() : stored;
}

QImage uprightImage(const QImage& stored, int orientation) {
    if (stored.isNull() || orientation <= 1 || orientation > 8) {
        return stored;
    }
    // Mirrored first, then turned a quarter clockwise where the number
    // says, as Qt's reader turns a picture: 5 is mirrored top to bottom and
    // then turned, 7 mirrored left to right and then turned.
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7;
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5;
    if (orientation == 8) {
        return stored.transformed(QTransform().rotate(270));
    }
    const QImage mirrored = mirror || flip ? stored.mirrored(mirror, flip) : stored;
    return orientation >= 5 ? mirrored.transformed(QTransform().rotate(90)) : mirrored;
}

} // namespace hxplatform
