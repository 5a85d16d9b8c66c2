/*
 * Builds, byte by byte in memory, picture files whose headers announce far more pixels than their
 * bytes suggest, for tests that decode them. Each format gets the cheapest encoding of a flat
 * picture: long zero runs in PNG, end-of-band runs in JPEG, a lone end code in BMP, nested
 * references in SVG. The PNG path runs from a size through deflated rows into checksummed chunks,
 * and an icon merely wraps such a PNG. PNGs are kept in a table for the life of the process, while
 * the other formats are built anew on each call. pictureBombs() gathers the set under readable
 * names.
 */
#include "tests/common/PictureBombs.h"

#include <QHash>
#include <QPair>
#include <QtEndian>

#include <zlib.h>

namespace hxtest {

QByteArray bigEndian32(quint32 value) {
    char bytes[4];
    qToBigEndian<quint32>(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    // The CRC covers the type and the data but not the length, so these two are joined first and
    // the length is put in front afterwards.
    const QByteArray typed = QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(quint32(crc));
}

namespace {

void appendChunk(QByteArray& png, const char* type, const QByteArray& body) {
    png += pngChunk(type, body);
}

// Samples per pixel for a PNG colour type; grey (0) and palette (3) fall to the default of one.
int channelsOf(int colorType) {
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// The image data: each row a filter byte and its zero samples; every row
// after the first of a pass uses the "up" filter, which PNG writers pick for
// a flat picture. Z_RLE finds the same long runs as the default strategy,
// faster.
QByteArray deflatedRows(int width, int height, int colorType, int depth, bool interlaced) {
    // The Adam7 passes: pass p holds the pixels at columns x0 + i * dx and rows y0 + j * dy.
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_RLE);
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    // Feeds one row, or nothing when finishing, and calls deflate again as long as it fills the
    // whole buffer, since more output may then be pending. Space left over means the row was
    // consumed, so the caller may reuse it.
    const auto pack = [&](QByteArray* row, int flush) {
        stream.next_in = row ? reinterpret_cast<Bytef*>(row->data()) : nullptr;
        stream.avail_in = row ? uInt(row->size()) : 0;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        // Rounds up, so a partly covered step still counts. A picture one pixel wide has (1 - 4 +
        // 7) / 8 = 0 columns in the second pass, and an empty pass must add no rows, not even
        // filter bytes.
        const int cols = interlaced ? (width - x0[pass] + dx[pass] - 1) / dx[pass] : width;
        const int rows = interlaced ? (height - y0[pass] + dy[pass] - 1) / dy[pass] : height;
        if (cols <= 0 || rows <= 0) {
            continue;
        }
        // One filter byte plus the samples rounded up to whole bytes: 8192 RGBA pixels of 16 bits
        // take 1 + 65536. The same buffer serves every row of the pass, because only its filter
        // byte changes.
        QByteArray row(int(1 + (qint64(cols) * channelsOf(colorType) * depth + 7) / 8), '\0');
        for (int y = 0; y < rows; ++y) {
            row[0] = char(y == 0 ? 0 : 2);
            pack(&row, Z_NO_FLUSH);
        }
    }
    pack(nullptr, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// Writes the bits of Huffman codes, with the byte stuffing JPEG asks for.
class BitWriter {
public:
    // Takes the low `length` bits of the code, highest first; an unfinished byte stays in m_byte
    // for the next call.
    void put(quint32 code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            m_byte = quint8((m_byte << 1) | ((code >> i) & 1));
            if (++m_bits == 8) {
                flushByte();
            }
        }
    }
    QByteArray finish() {
        // Ends because put() resets m_bits once a byte is full; output that already ends on a byte
        // gets no padding.
        while (m_bits != 0) {
            put(1, 1); // padding with ones
        }
        return m_out;
    }

private:
    void flushByte() {
        m_out.append(char(m_byte));
        // In scan data 0xff would start a marker, so a zero byte after it marks it as plain data.
        if (m_byte == 0xff) {
            m_out.append('\0');
        }
        m_byte = 0;
        m_bits = 0;
    }
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_bits = 0;
};

void appendMarker(QByteArray& jpeg, quint8 marker, const QByteArray& body) {
    jpeg.append(char(0xff)).append(char(marker));
    // The length field counts its own two bytes but not the marker: a body of 65 bytes is written
    // as 67. A body can hold at most 65533 bytes.
    jpeg.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff));
    jpeg += body;
}

// A Huffman table of one or two symbols, each with a code of `length` bits:
// codes 0 and 1 of that length in order.
QByteArray huffmanTable(int tableClass, int id, const QList<quint8>& symbols) {
    QByteArray body;
    body.append(char((tableClass << 4) | id));
    QByteArray counts(16, '\0');
    // Entry i counts the codes of i + 1 bits. The scans write symbol 0's code as put(0, 2), so
    // this index and those calls must change together.
    counts[1] = char(symbols.size()); // two-bit codes: 00, 01
    body += counts;
    for (quint8 symbol : symbols) {
        body.append(char(symbol));
    }
    return body;
}

} // namespace

QByteArray flatPngOf(int width, int height, int colorType, int depth, bool interlaced) {
    static QHash<QString, QByteArray> made;
    // The key names every parameter that shapes the file; one left out would hand back another
    // kind's picture.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5").arg(width).arg(height).arg(colorType).arg(depth).arg(interlaced);
    if (!made.contains(key)) {
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        // Bytes 10 and 11, the compression and filter methods, stay zero, the only values PNG
        // defines.
        QByteArray header(13, '\0');
        qToBigEndian<quint32>(quint32(width), header.data());
        qToBigEndian<quint32>(quint32(height), header.data() + 4);
        header[8] = char(depth);
        header[9] = char(colorType);
        header[12] = char(interlaced ? 1 : 0);
        appendChunk(png, "IHDR", header);
        if (colorType == 3) {
            // A palette picture must have its palette before the image data; the zero samples all
            // pick its first entry.
            appendChunk(png, "PLTE", QByteArray(3 * 256, '\x40'));
        }
        appendChunk(png, "IDAT", deflatedRows(width, height, colorType, depth, interlaced));
        appendChunk(png, "IEND", QByteArray());
        made.insert(key, png);
    }
    return made.value(key);
}

QByteArray flatPng(int width, int height) {
    return flatPngOf(width, height, 2, 8, false);
}

QByteArray lyingIco(const QByteArray& png) {
    QByteArray ico;
    const auto le16 = [&ico](int v) { ico.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    const auto le32 = [&ico](quint32 v) {
        for (int i = 0; i < 4; ++i) {
            ico.append(char((v >> (8 * i)) & 0xff));
        }
    };
    le16(0); // reserved
    le16(1); // an icon
    le16(1); // one picture
    ico.append(char(16)).append(char(16)).append('\0').append('\0'); // said to be 16 x 16, no palette
    le16(1);  // planes
    le16(32); // bits per pixel
    le32(quint32(png.size()));
    // Six bytes of header and one entry of 16 put the picture at offset 22. Its real size stands
    // only in the PNG's own header.
    le32(6 + 16); // the picture follows the directory
    return ico + png;
}

QByteArray progressiveJpeg(int width, int height, bool cmyk) {
    const int components = cmyk ? 4 : 3;
    QByteArray jpeg("\xff\xd8", 2);
    if (cmyk) {
        // Adobe's marker: the samples are CMYK as written (no transform).
        appendMarker(jpeg, 0xee, QByteArray("Adobe\0\x64\0\0\0\0\0", 12));
    } else {
        // The length is passed because the text holds zero bytes, at which a plain C string would
        // end.
        appendMarker(jpeg, 0xe0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    }
    appendMarker(jpeg, 0xdb, QByteArray(1, '\0') + QByteArray(64, '\x01')); // one flat quantisation table
    QByteArray frame;
    // The height comes before the width, each in 16 bits.
    frame.append(char(8)).append(char(height >> 8)).append(char(height & 0xff));
    frame.append(char(width >> 8)).append(char(width & 0xff)).append(char(components));
    for (int c = 0; c < components; ++c) {
        frame.append(char(c + 1)).append(char(0x11)).append('\0'); // no subsampling
    }
    appendMarker(jpeg, 0xc2, frame); // progressive
    // DC: symbol 0 (no difference) only. AC: end-of-band runs of 16384
    // bands (symbol 0xe0 with 14 extra bits of zero), so the sides are
    // multiples of 1024.
    appendMarker(jpeg, 0xc4, huffmanTable(0, 0, {0}));
    appendMarker(jpeg, 0xc4, huffmanTable(1, 0, {0xe0}));
    // Blocks of 8 x 8 per component: 8192 x 8192 pixels make 1024 * 1024 = 1048576.
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    // The first scan: the DC coefficients of all components, interleaved.
    QByteArray scan;
    scan.append(char(components));
    for (int c = 0; c < components; ++c) {
        scan.append(char(c + 1)).append('\0');
    }
    scan.append('\0').append('\0').append('\0'); // Ss 0, Se 0, Ah/Al 0
    appendMarker(jpeg, 0xda, scan);
    {
        BitWriter bits;
        for (qint64 i = 0; i < blocks * components; ++i) {
            // Two bits per block and component, so three components of 8192 x 8192 take 786432
            // bytes, nearly the whole file.
            bits.put(0, 2);
        }
        jpeg += bits.finish();
    }
    // Then the AC coefficients of each component: all zero, in runs.
    for (int c = 0; c < components; ++c) {
        // A progressive scan of AC coefficients may hold one component only, hence a scan for
        // each, covering coefficients 1 to 63.
        QByteArray ac;
        ac.append(char(1)).append(char(c + 1)).append('\0');
        ac.append(char(1)).append(char(63)).append('\0');
        appendMarker(jpeg, 0xda, ac);
        BitWriter bits;
        // Each run is 16 bits and covers 2^14 blocks, so 1048576 blocks need 64 runs, or 128
        // bytes. A block count that is no multiple of 16384 would make the last run overshoot the
        // picture.
        for (qint64 left = blocks; left > 0; left -= 16384) {
            bits.put(0, 2);
            bits.put(0, 14);
        }
        jpeg += bits.finish();
    }
    jpeg.append(char(0xff)).append(char(0xd9));
    return jpeg;
}

QByteArray rle8Bmp(int width, int height) {
    QByteArray bmp;
    const auto le16 = [&bmp](int v) { bmp.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    const auto le32 = [&bmp](qint64 v) {
        for (int i = 0; i < 4; ++i) {
            bmp.append(char((v >> (8 * i)) & 0xff));
        }
    };
    const QByteArray pixels("\x00\x01", 2); // end of picture
    // The pixel data starts after the file header, the info header and the palette, at 1078; the
    // file is 1080 bytes whatever its width and height.
    const int header = 14 + 40 + 256 * 4;
    bmp.append("BM");
    le32(header + pixels.size());
    le32(0);
    le32(header);
    le32(40);
    le32(width);
    le32(height);
    le16(1);
    le16(8);
    le32(1); // BI_RLE8
    le32(pixels.size());
    le32(2835);
    le32(2835);
    le32(256);
    le32(0);
    for (int i = 0; i < 256; ++i) {
        le32(0x00404040);
    }
    return bmp + pixels;
}

QByteArray nestedSvg(int levels) {
    QByteArray svg("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                   "width='1000' height='1000'><defs><g id='g0'><rect width='1' height='1' fill='#123456'/></g>");
    // Each group refers to the one before it, so the file grows by five references a level while
    // the drawing grows fivefold: 11 levels make 48828125 rectangles. With no levels the single
    // rectangle of g0 is drawn.
    for (int level = 1; level <= levels; ++level) {
        svg += QStringLiteral("<g id='g%1'>").arg(level).toUtf8();
        for (int i = 0; i < 5; ++i) {
            svg += QStringLiteral("<use xlink:href='#g%1' x='%2'/>").arg(level - 1).arg(i).toUtf8();
        }
        svg += "</g>";
    }
    svg += QStringLiteral("</defs><use xlink:href='#g%1'/></svg>").arg(levels).toUtf8();
    return svg;
}

// The JPEG sides, 8192 and 6144, are multiples of 1024 as progressiveJpeg() needs; a new entry
// must keep to that.
QList<Bomb> pictureBombs() {
    return {
        {QStringLiteral("icon holding a 16384 x 16384 PNG"), lyingIco(flatPng(16384, 16384)), QStringLiteral("ico")},
        {QStringLiteral("icon holding an 8192 x 8192 PNG"), lyingIco(flatPng(8192, 8192)), QStringLiteral("ico")},
        {QStringLiteral("interlaced 8192 x 8192 RGBA PNG"), flatPngOf(8192, 8192, 6, 8, true), QStringLiteral("png")},
        {QStringLiteral("progressive 8192 x 8192 JPEG"), progressiveJpeg(8192, 8192, false), QStringLiteral("jpg")},
        {QStringLiteral("progressive CMYK 6144 x 6144 JPEG"), progressiveJpeg(6144, 6144, true),
         QStringLiteral("jpg")},
        {QStringLiteral("16-bit 8192 x 8192 PNG"), flatPngOf(8192, 8192, 6, 16, false), QStringLiteral("png")},
        {QStringLiteral("RLE8 8192 x 8192 BMP"), rle8Bmp(8192, 8192), QStringLiteral("bmp")},
        {QStringLiteral("drawing of 5^11 rectangles"), nestedSvg(11), QStringLiteral("svg")},
    };
}

} // namespace hxtest
