#include "platform/ScaledPng.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace hxplatform {
namespace ScaledPng {

namespace {

// Per cell of the smaller picture: the sums of the premultiplied colours and
// of alpha, and the number of pixels averaged into it.
struct Cell {
    quint64 red = 0;
    quint64 green = 0;
    quint64 blue = 0;
    quint64 alpha = 0;
    quint32 count = 0;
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

void jumpOut(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The first column and row of each interlacing pass and its steps.
constexpr int kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassY0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

int passExtent(int full, int start, int step) {
    return full > start ? (full - start + step - 1) / step : 0;
}

// Everything between the jump point and a failure lives in `cells` and `row`
// (owned by the caller), so a jump out of libpng skips no destructor.
void readAll(png_structp png, png_infop info, const QSize& size, std::vector<Cell>* cells,
             std::vector<png_byte>* row) {
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    const int w = int(width);
    const int h = int(height);
    const int tw = size.width();
    const int th = size.height();
    if (tw > w || th > h) {
        png_error(png, "the size asked for is larger than the picture");
    }
    // Every kind of PNG becomes 8-bit RGBA rows.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Without interlace handling the passes come as the small pictures they
    // are, each row once, so no row of the whole picture is ever built.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        png_error(png, "unexpected row layout");
    }
    row->resize(size_t(w) * 4);
    cells->assign(size_t(tw) * size_t(th), Cell());
    const int passes = interlace == PNG_INTERLACE_ADAM7 ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int x0 = passes == 1 ? 0 : kPassX0[pass];
        const int y0 = passes == 1 ? 0 : kPassY0[pass];
        const int dx = passes == 1 ? 1 : kPassDx[pass];
        const int dy = passes == 1 ? 1 : kPassDy[pass];
        const int cols = passExtent(w, x0, dx);
        const int rows = passExtent(h, y0, dy);
        if (cols == 0 || rows == 0) {
            continue; // libpng skips empty passes too
        }
        for (int r = 0; r < rows; ++r) {
            png_read_row(png, row->data(), nullptr);
            const int y = y0 + r * dy;
            Cell* line = cells->data() + size_t(qint64(y) * th / h) * size_t(tw);
            // The cell of column x is x * tw / w; it is stepped along rather
            // than divided out for each pixel.
            int tx = 0;
            qint64 nextCellAt = (qint64(1) * w + tw - 1) / tw;
            const png_byte* p = row->data();
            for (int c = 0; c < cols; ++c, p += 4) {
                const int x = x0 + c * dx;
                while (x >= nextCellAt) {
                    ++tx;
                    nextCellAt = (qint64(tx + 1) * w + tw - 1) / tw;
                }
                Cell& cell = line[tx];
                const quint32 a = p[3];
                cell.red += quint32(p[0]) * a;
                cell.green += quint32(p[1]) * a;
                cell.blue += quint32(p[2]) * a;
                cell.alpha += a;
                ++cell.count;
            }
        }
    }
}

} // namespace

qint64 costOf(const QSize& full, const QSize& size) {
    // The result, the cells and, per column, the row handed out and the two
    // rows libpng keeps of up to eight bytes per pixel.
    return qint64(size.width()) * size.height() * (4 + qint64(sizeof(Cell))) + qint64(full.width()) * (4 + 16);
}

QImage decode(const QByteArray& bytes, const QSize& size) {
    if (size.width() < 1 || size.height() < 1) {
        return QImage();
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOut, ignoreWarning);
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
    std::vector<Cell> cells;
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return QImage();
    }
    readAll(png, info, size, &cells, &row);
    png_destroy_read_struct(&png, &info, nullptr);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return QImage();
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const Cell* line = cells.data() + size_t(y) * size_t(size.width());
        for (int x = 0; x < size.width(); ++x) {
            const Cell& cell = line[x];
            if (cell.count == 0) {
                out[x] = 0;
                continue;
            }
            const quint64 n = cell.count;
            out[x] = qRgba(int(cell.red / (255 * n)), int(cell.green / (255 * n)), int(cell.blue / (255 * n)),
                           int(cell.alpha / n));
        }
    }
    return image;
}

} // namespace ScaledPng
} // namespace hxplatform
