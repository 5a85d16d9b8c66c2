#include "platform/PictureDamage.h"

#include <zlib.h>

#include <cstring>

namespace hxplatform {
namespace {

const char* const kCut = "the picture is damaged: its data stops before its end";

quint32 bigEndian(const uchar* p, int n) {
    quint32 value = 0;
    for (int i = 0; i < n; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

// Walks the segments and the entropy-coded data of each scan up to the
// End-Of-Image marker. In the coded data a 0xFF byte is followed by 0x00
// (a stuffed byte), a restart marker, a fill byte or a marker that ends the
// scan; a segment between scans (tables, the next scan's header) has a
// length.
QString jpegDamage(const uchar* p, qint64 size) {
    qint64 at = 2;
    bool inScan = false;
    while (at < size) {
        if (inScan) {
            const void* next = std::memchr(p + at, 0xFF, size_t(size - at));
            if (!next) {
                return QString::fromLatin1(kCut);
            }
            at = static_cast<const uchar*>(next) - p;
            if (at + 1 >= size) {
                return QString::fromLatin1(kCut);
            }
            const uchar byte = p[at + 1];
            if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) {
                at += 2;
                continue;
            }
            if (byte == 0xFF) {
                ++at;
                continue;
            }
            inScan = false; // a marker: handled below
        }
        if (p[at] != 0xFF || at + 1 >= size) {
            return at + 1 >= size ? QString::fromLatin1(kCut) : QString();
        }
        const uchar marker = p[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD9) {
            return QString(); // the end: whatever follows is harmless
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2; // markers without a length
            continue;
        }
        if (at + 4 > size) {
            return QString::fromLatin1(kCut);
        }
        const qint64 length = bigEndian(p + at + 2, 2);
        if (length < 2) {
            return QString(); // not a layout this walk knows: the decoder decides
        }
        if (at + 2 + length > size) {
            return QString::fromLatin1(kCut);
        }
        at += 2 + length;
        inScan = marker == 0xDA;
    }
    return QString::fromLatin1(kCut);
}

bool criticalChunk(const uchar* type) {
    return std::memcmp(type, "IHDR", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0 ||
           std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0;
}

QString pngDamage(const uchar* p, qint64 size) {
    qint64 at = 8;
    while (at + 12 <= size) {
        const qint64 length = bigEndian(p + at, 4);
        const uchar* type = p + at + 4;
        if (length > size - at - 12) {
            return QString::fromLatin1(kCut);
        }
        if (criticalChunk(type)) {
            // The CRC covers the type and the data; zlib's crc32 takes at
            // most a uInt at a time.
            uLong crc = crc32(0L, type, 4);
            const uchar* data = type + 4;
            for (qint64 done = 0; done < length;) {
                const uInt piece = uInt(qMin<qint64>(length - done, qint64(1) << 30));
                crc = crc32(crc, data + done, piece);
                done += piece;
            }
            if (crc != bigEndian(type + 4 + length, 4)) {
                return QStringLiteral("the picture is damaged: its %1 data fails its check")
                    .arg(QString::fromLatin1(reinterpret_cast<const char*>(type), 4));
            }
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            return QString();
        }
        at += 12 + length;
    }
    return QString::fromLatin1(kCut);
}

} // namespace

QString pictureDamage(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xD8) {
        return jpegDamage(p, size);
    }
    if (size >= 8 && bytes.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8))) {
        return pngDamage(p, size);
    }
    return QString();
}

} // namespace hxplatform
