#include "platform/ScaledPng.h"

#include <png.h>

#include <QtEndian>

#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace hxplatform {
namespace ScaledPng {

const char* const tooSlow = "the picture took longer to decode than it may";

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

// The sums of one cell of the smaller picture over the pixels of one row
// band: premultiplied colours and alpha.
struct Sum {
    quint64 red = 0;
    quint64 green = 0;
    quint64 blue = 0;
    quint64 alpha = 0;
};

// An interlaced picture's share of each cell so far, per channel, in parts
// of the cell's whole: colours as premultiplied values times 255, alpha
// times 257, so that each fits 16 bits.
struct Share {
    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;
    quint16 alpha = 0;
};

struct Source {
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

void readBytes(png_structp png, png_bytep out, size_t n) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->size - source->pos < n) {
        png_error(png, "the picture ends early");
    }
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
}

void ignoreWarning(png_structp, png_const_charp) {}

// The message is kept for the caller's reason, then libpng is left.
void jumpOut(png_structp png, png_const_charp message) {
    if (auto* why = static_cast<QString*>(png_get_error_ptr(png))) {
        *why = QString::fromLatin1(message);
    }
    png_longjmp(png, 1);
}

// The first column and row of each interlacing pass and its steps.
constexpr int kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassY0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

// The columns or rows of one pass over `full` of them; in 64 bits, as a
// header's side may be 2^31 - 1.
qint64 passExtent(qint64 full, int start, int step) {
    return full > start ? (full - start + step - 1) / step : 0;
}

quint16 addShare(quint16 to, quint64 part) {
    return quint16(qMin<quint64>(65535, quint64(to) + part));
}

// Everything a decoding holds between the jump point and a failure: a jump
// out of libpng skips no destructor, since all of it lives here, owned by
// the caller of readAll.
struct State {
    QSize size;
    const Allocate* allocate = nullptr;
    qint64 timeLimitMs = -1;
    qint64 deadlineCpuMs = -1; // the thread's processor time to stop at; -1 for none
    QImage image;
    std::vector<png_bytep> rows;    // the result's rows, at its own size
    std::vector<png_byte> row;      // one row of the picture, scaled down
    std::vector<Sum> band;          // one row of cells
    std::vector<Share> shares;      // every cell, interlaced only
    std::vector<int> columnsOfCell; // pixels of the picture per cell column
    std::vector<int> rowsOfCell;    // and per cell row
};

void checkTime(png_structp png, const State& state) {
    if (state.deadlineCpuMs >= 0 && threadCpuMs() > state.deadlineCpuMs) {
        png_error(png, tooSlow);
    }
}

// Starts the time limit once the result's memory is had: its pages are
// touched first, so what the system takes to hand them out is not counted.
void startClock(State* state) {
    if (state->timeLimitMs < 0) {
        return;
    }
    std::memset(state->image.bits(), 0, size_t(state->image.sizeInBytes()));
    state->deadlineCpuMs = threadCpuMs() + state->timeLimitMs;
}

void allocateImage(png_structp png, State* state, const QSize& size, QImage::Format format) {
    state->image = *state->allocate ? (*state->allocate)(size, format) : QImage(size, format);
    if (state->image.isNull() || state->image.size() != size || state->image.format() != format) {
        state->image = QImage();
        png_error(png, "no memory for the decoded picture");
    }
}

// Every kind of PNG becomes 8-bit rows of four bytes a pixel: red, green,
// blue and alpha when `straight` is false, the order of a 32-bit QImage
// when it is true. True when the picture has alpha or a transparent colour.
bool setTransformations(png_structp png, png_infop info, bool straight) {
    png_byte depth = png_get_bit_depth(png, info);
    const png_byte colorType = png_get_color_type(png, info);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    // Before 16 bits become 8: the transparent colour is compared whole.
    if (transparentColour) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    const bool alpha = transparentColour || (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (straight) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png); // B, G, R, A in memory: a QRgb
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
        png_set_swap_alpha(png); // A, R, G, B in memory: a QRgb
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
#endif
    } else {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    return alpha;
}

// The picture at its own size: libpng puts the passes of an interlaced one
// together in the result's rows.
void readWhole(png_structp png, png_infop info, State* state) {
    const int w = state->size.width();
    const int h = state->size.height();
    const bool alpha = setTransformations(png, info, true);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        png_error(png, "unexpected row layout");
    }
    allocateImage(png, state, state->size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    state->rows.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        state->rows[size_t(y)] = state->image.scanLine(y);
    }
    startClock(state);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            if ((y & 15) == 0) {
                checkTime(png, *state);
            }
            png_read_row(png, state->rows[size_t(y)], nullptr);
        }
    }
}

// Writes the sums of cell row `ty` into the result (one pass) or adds them
// to the shares (interlaced), and empties the band.
void flushBand(State* state, int ty, bool interlaced) {
    const int tw = state->size.width();
    const quint64 rowsHere = quint64(state->rowsOfCell[size_t(ty)]);
    auto* out = reinterpret_cast<QRgb*>(state->image.scanLine(ty));
    Share* shares = interlaced ? state->shares.data() + size_t(ty) * size_t(tw) : nullptr;
    for (int tx = 0; tx < tw; ++tx) {
        Sum& sum = state->band[size_t(tx)];
        const quint64 n = rowsHere * quint64(state->columnsOfCell[size_t(tx)]);
        if (interlaced) {
            // The pass's part of the cell's average, rounded.
            Share& share = shares[tx];
            share.red = addShare(share.red, (sum.red + n / 2) / n);
            share.green = addShare(share.green, (sum.green + n / 2) / n);
            share.blue = addShare(share.blue, (sum.blue + n / 2) / n);
            share.alpha = addShare(share.alpha, (sum.alpha * 257 + n / 2) / n);
        } else {
            // The colour is the average weighted by alpha, as premultiplied
            // averaging gives it, handed back unpremultiplied.
            const quint64 a = sum.alpha;
            out[tx] = a == 0 ? 0u
                             : qRgba(int((sum.red + a / 2) / a), int((sum.green + a / 2) / a),
                                     int((sum.blue + a / 2) / a), int((a + n / 2) / n));
        }
        sum = Sum();
    }
}

// The shares of an interlaced picture made its pixels.
void sharesToImage(State* state) {
    const int tw = state->size.width();
    for (int ty = 0; ty < state->size.height(); ++ty) {
        auto* out = reinterpret_cast<QRgb*>(state->image.scanLine(ty));
        const Share* line = state->shares.data() + size_t(ty) * size_t(tw);
        for (int tx = 0; tx < tw; ++tx) {
            const Share& s = line[tx];
            const int alpha = (s.alpha + 128) / 257;
            // Colours unpremultiplied: share / (alpha share / 257).
            const auto colour = [&s](quint16 share) {
                return s.alpha == 0 ? 0 : qMin(255, int((quint32(share) * 257 + s.alpha / 2) / s.alpha));
            };
            out[tx] = alpha == 0 ? 0u : qRgba(colour(s.red), colour(s.green), colour(s.blue), alpha);
        }
    }
}

// Pixels of the picture in each cell along one side: cell t of `cells`
// holds the pixels p with p * cells / full == t.
void cellExtents(int full, int cells, std::vector<int>* out) {
    out->assign(size_t(cells), 0);
    for (int p = 0; p < full; ++p) {
        ++(*out)[size_t(qint64(p) * cells / full)];
    }
}

void readScaled(png_structp png, png_infop info, State* state, bool interlaced) {
    const int w = int(png_get_image_width(png, info));
    const int h = int(png_get_image_height(png, info));
    const int tw = state->size.width();
    const int th = state->size.height();
    setTransformations(png, info, false);
    // Without interlace handling the passes come as the small pictures they
    // are, each row once, so no row of the whole picture is ever built.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        png_error(png, "unexpected row layout");
    }
    allocateImage(png, state, state->size, QImage::Format_ARGB32);
    state->row.resize(size_t(w) * 4);
    state->band.assign(size_t(tw), Sum());
    cellExtents(w, tw, &state->columnsOfCell);
    cellExtents(h, th, &state->rowsOfCell);
    if (interlaced) {
        state->shares.assign(size_t(tw) * size_t(th), Share());
    }
    startClock(state);
    const int passes = interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int x0 = interlaced ? kPassX0[pass] : 0;
        const int y0 = interlaced ? kPassY0[pass] : 0;
        const int dx = interlaced ? kPassDx[pass] : 1;
        const int dy = interlaced ? kPassDy[pass] : 1;
        const int cols = int(passExtent(w, x0, dx));
        const int rows = int(passExtent(h, y0, dy));
        if (cols == 0 || rows == 0) {
            continue; // libpng skips empty passes too
        }
        int bandRow = -1;
        for (int r = 0; r < rows; ++r) {
            if ((r & 15) == 0) {
                checkTime(png, *state);
            }
            png_read_row(png, state->row.data(), nullptr);
            const int y = y0 + r * dy;
            const int ty = int(qint64(y) * th / h);
            if (ty != bandRow) {
                if (bandRow >= 0) {
                    flushBand(state, bandRow, interlaced);
                }
                bandRow = ty;
            }
            // The cell of column x is x * tw / w; it is stepped along rather
            // than divided out for each pixel.
            Sum* line = state->band.data();
            int tx = 0;
            qint64 nextCellAt = (qint64(1) * w + tw - 1) / tw;
            const png_byte* p = state->row.data();
            for (int c = 0; c < cols; ++c, p += 4) {
                const int x = x0 + c * dx;
                while (x >= nextCellAt) {
                    ++tx;
                    nextCellAt = (qint64(tx + 1) * w + tw - 1) / tw;
                }
                Sum& cell = line[tx];
                const quint32 a = p[3];
                cell.red += quint32(p[0]) * a;
                cell.green += quint32(p[1]) * a;
                cell.blue += quint32(p[2]) * a;
                cell.alpha += a;
            }
        }
        if (bandRow >= 0) {
            flushBand(state, bandRow, interlaced);
        }
    }
    if (interlaced) {
        sharesToImage(state);
    }
}

void readAll(png_structp png, png_infop info, State* state) {
    png_read_info(png, info);
    const int w = int(png_get_image_width(png, info));
    const int h = int(png_get_image_height(png, info));
    if (state->size.width() > w || state->size.height() > h) {
        png_error(png, "the size asked for is larger than the picture");
    }
    if (state->size == QSize(w, h)) {
        readWhole(png, info, state);
    } else {
        readScaled(png, info, state, png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7);
    }
}

} // namespace

Header header(const QByteArray& png) {
    Header result;
    // The signature, then the IHDR chunk: its length (13), type and fields.
    if (png.size() < 33 || !png.startsWith(QByteArray::fromRawData(kSignature, 8)) ||
        png.mid(12, 4) != "IHDR") {
        return result;
    }
    const auto* p = reinterpret_cast<const uchar*>(png.constData());
    const quint32 width = qFromBigEndian<quint32>(p + 16);
    const quint32 height = qFromBigEndian<quint32>(p + 20);
    // The format's own limit on each side.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        return result;
    }
    const int depth = p[24];
    const int colorType = p[25];
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    result.valid = true;
    result.size = QSize(int(width), int(height));
    result.interlaced = p[28] == 1;
    // A header's sides and depth can give more than 64 bits: the count
    // stops at the largest number, which passes every budget.
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    const auto rowBytes = [&](qint64 pixels) { return (pixels * channels * depth + 7) / 8 + 1; };
    const auto rowsBytes = [](qint64 row, qint64 rows) { return row > kMost / rows ? kMost : row * rows; };
    if (!result.interlaced) {
        result.inflatedBytes = rowsBytes(rowBytes(width), height);
    } else {
        for (int pass = 0; pass < 7; ++pass) {
            const qint64 cols = passExtent(width, kPassX0[pass], kPassDx[pass]);
            const qint64 rows = passExtent(height, kPassY0[pass], kPassDy[pass]);
            const qint64 bytes = cols > 0 && rows > 0 ? rowsBytes(rowBytes(cols), rows) : 0;
            result.inflatedBytes = bytes > kMost - result.inflatedBytes ? kMost : result.inflatedBytes + bytes;
        }
    }
    return result;
}

qint64 costOf(const QSize& full, const QSize& size, bool interlaced) {
    const qint64 result = qint64(size.width()) * size.height() * 4;
    // The two rows libpng keeps of up to eight bytes per pixel.
    const qint64 libpngRows = qint64(full.width()) * 16;
    if (size == full) {
        // The rows go straight into the result: what else libpng holds (two
        // rows, a pointer per row) is a few hundred kilobytes at most.
        return result;
    }
    const qint64 band = qint64(size.width()) * (qint64(sizeof(Sum)) + 2 * qint64(sizeof(int))) +
                        qint64(size.height()) * qint64(sizeof(int));
    const qint64 shares = interlaced ? qint64(size.width()) * size.height() * qint64(sizeof(Share)) : 0;
    return result + band + shares + qint64(full.width()) * 4 + libpngRows;
}

qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QImage decode(const QByteArray& bytes, const QSize& size, const Allocate& allocate, qint64 timeLimitMs,
              QString* why) {
    QString reason;
    if (size.width() < 1 || size.height() < 1) {
        if (why) {
            *why = QStringLiteral("no size to decode the picture at");
        }
        return QImage();
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, jumpOut, ignoreWarning);
    if (!png) {
        return QImage();
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return QImage();
    }
    // Text and profile chunks are not needed, and their unpacked size is
    // kept small.
    png_set_chunk_malloc_max(png, 1 << 20);
    Source source;
    source.data = reinterpret_cast<const png_byte*>(bytes.constData());
    source.size = size_t(bytes.size());
    png_set_read_fn(png, &source, readBytes);
    State state;
    state.size = size;
    state.allocate = &allocate;
    state.timeLimitMs = timeLimitMs;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (why) {
            *why = reason.isEmpty() ? QStringLiteral("damaged") : reason;
        }
        return QImage();
    }
    readAll(png, info, &state);
    png_destroy_read_struct(&png, &info, nullptr);
    return state.image;
}

} // namespace ScaledPng
} // namespace hxplatform
