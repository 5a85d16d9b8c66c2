/*
 * Works on buffers of four bytes a pixel, in the order blue, green, red, alpha, with lines
 * following each other without padding. The colour operations and flips first pass sameShape and
 * then walk both buffers in step; Crop and Rotate90 make their own checks because their sizes may
 * differ. HSVColorAdj sends each pixel through RGBtoHSV, changes the three numbers and returns
 * through HSVtoRGB. Alpha is carried over unchanged throughout.
 */
#include "images/CIPEffects.h"

#include "images/CRAWImage.h"

#include <QDebug>
#include <algorithm>
#include <cstring>

namespace {

// Byte offsets inside a pixel.
constexpr int Blue = 0;
constexpr int Green = 1;
constexpr int Red = 2;
constexpr int Alpha = 3;

size_t pixelCount(const CRAWImage& image) {
    // Multiplied as size_t because the product can pass the range of int: 50,000 x 50,000 is 2.5
    // billion. The sizes must be positive, which hasPixels establishes first.
    return size_t(image.width) * size_t(image.height);
}

bool hasPixels(const CRAWImage& image) {
    return image.data && image.width > 0 && image.height > 0;
}

// The colour operations and flips write in place of the source's layout; a
// destination of another size would be written out of bounds.
bool sameShape(const CRAWImage& src, const CRAWImage& dst) {
    if (&src == &dst || !hasPixels(src) || !hasPixels(dst)) {
        return false;
    }
    if (src.width != dst.width || src.height != dst.height) {
        qWarning() << "CIPEffects: destination" << dst.width << "x" << dst.height << "does not match source"
                   << src.width << "x" << src.height;
        return false;
    }
    return true;
}

uchar clampByte(int value) {
    return uchar(std::clamp(value, 0, 255));
}

} // namespace

void CIPEffects::ColorAdj(int kB, int kG, int kR, CRAWImage& src, CRAWImage& dst) {
    if (!sameShape(src, dst)) {
        return;
    }
    const uchar* in = src.data;
    uchar* out = dst.data;
    for (size_t i = 0, n = pixelCount(src); i < n; ++i, in += 4, out += 4) {
        // The product is divided before clamping, and the fraction is cut off: 200 at 150 percent
        // gives 300 and is stored as 255. A negative gain ends at 0.
        out[Blue] = clampByte(in[Blue] * kB / 100);
        out[Green] = clampByte(in[Green] * kG / 100);
        out[Red] = clampByte(in[Red] * kR / 100);
        out[Alpha] = in[Alpha];
    }
}

void CIPEffects::RGBtoHSV(int r, int g, int b, int& h, int& s, int& v) {
    v = std::max({r, g, b});
    const int m = std::min({r, g, b});
    // Black leaves here because the saturation below divides by v.
    if (v == 0) {
        s = 0;
        h = -256;
        return;
    }
    s = ((v - m) * 256) / v;
    if (v == m) {
        h = 0;
        return;
    }
    const int d = v - m;
    // t counts 1/256 of a 60 degree sector, from the sector of the largest channel: red around 0,
    // green around 512, blue around 1024. For (255, 128, 0) it is 128, so h is 7680, which is 30
    // degrees.
    int t;
    if (v == r) {
        t = ((g - b) * 256) / d;
    } else if (v == g) {
        t = ((b - r) * 256) / d + 512;
    } else {
        t = ((r - g) * 256) / d + 1024;
    }
    h = t * 60;
    // Red largest with more blue than green gives a negative angle: (255, 0, 128) has t = -128,
    // and h goes from -7680 to 84,480, or 330 degrees.
    if (t < 0) {
        h += FullTurn;
    }
}

void CIPEffects::HSVtoRGB(int& r, int& g, int& b, int h, int s, int v) {
    if (s == 0) {
        r = g = b = v;
        return;
    }
    // Undoes the factor 60: the upper bits of q are the sector and the low 8 bits the position in
    // it. With h = 7680, s = 256 and v = 255, sector is 0 and f is 128, giving (255, 127, 0); the
    // shifts round down, so a round trip can lose a step.
    const int q = h / 60;
    const int sector = q >> 8;
    const int f = q & 255;
    const int p = ((256 - s) * v) >> 8;
    const int n = ((256 - ((s * f) >> 8)) * v) >> 8;
    const int t = ((256 - (((256 - f) * s) >> 8)) * v) >> 8;
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = n, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = n, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = n;
        break;
    }
}

void CIPEffects::HSVColorAdj(int hue, int sat, int val, bool colorize, CRAWImage& src, CRAWImage& dst) {
    if (!sameShape(src, dst)) {
        return;
    }
    // Percent becomes a factor in 1/256, so 100 gives 256 and the shift by 8 below leaves the
    // value as it was.
    const int satFactor = int(sat * 2.56);
    const int valFactor = int(val * 2.56);
    const int shift = hue * 256;
    const uchar* in = src.data;
    uchar* out = dst.data;
    for (size_t i = 0, n = pixelCount(src); i < n; ++i, in += 4, out += 4) {
        int h, s, v;
        RGBtoHSV(in[Red], in[Green], in[Blue], h, s, v);
        if (colorize) {
            // Only the hue is replaced. The pixel keeps its own saturation, so greys stay grey.
            h = 0;
        }
        h += shift;
        // One turn is added or taken off at most, which is enough for a hue shift from -360 to 360
        // degrees.
        if (h < 0) {
            h += FullTurn;
        }
        if (h >= FullTurn) {
            h -= FullTurn;
        }
        // Saturation is capped at 256 because more would make the factors in HSVtoRGB negative.
        // The value may pass 255 here, for example 400 for 200 at 200 percent, so the channels are
        // clamped after the conversion.
        s = std::min((s * satFactor) >> 8, 256);
        v = (v * valFactor) >> 8;
        if (s == 0) {
            out[Blue] = out[Green] = out[Red] = clampByte(v);
        } else {
            int r, g, b;
            HSVtoRGB(r, g, b, h, s, v);
            out[Blue] = clampByte(b);
            out[Green] = clampByte(g);
            out[Red] = clampByte(r);
        }
        out[Alpha] = in[Alpha];
    }
}

void CIPEffects::BRCColorAdj(int brightness, int contrast, CRAWImage& src, CRAWImage& dst) {
    if (!sameShape(src, dst)) {
        return;
    }
    // The result depends on the channel value alone, so it is worked out once for each of the 256
    // values and then looked up.
    uchar table[256];
    for (int i = 0; i < 256; ++i) {
        // 64 bits: the dialog's ranges stay far inside int, a stray value must not overflow.
        const qint64 scaled = (qint64(i) - 127 + brightness) * contrast / 200;
        // Contrast spreads values around 127. With brightness 0 and contrast 400, 100 becomes 73,
        // while 200 gives 146, is cut to 128 and stored as 255.
        table[i] = uchar(std::clamp<qint64>(scaled, -127, 128) + 127);
    }
    const uchar* in = src.data;
    uchar* out = dst.data;
    for (size_t i = 0, n = pixelCount(src); i < n; ++i, in += 4, out += 4) {
        out[Blue] = table[in[Blue]];
        out[Green] = table[in[Green]];
        out[Red] = table[in[Red]];
        out[Alpha] = in[Alpha];
    }
}

void CIPEffects::Crop(int x, int y, CRAWImage& dst, CRAWImage& src) {
    if (&src == &dst || !hasPixels(src) || !hasPixels(dst) || x < 0 || y < 0) {
        return;
    }
    // Copies only what both images cover: from a source 100 wide with x = 80, a destination 50
    // wide gets 20 columns. A start beyond the source gives zero or less and ends below.
    const qint64 columns = std::min<qint64>(dst.width, qint64(src.width) - x);
    const qint64 lines = std::min<qint64>(dst.height, qint64(src.height) - y);
    if (columns <= 0 || lines <= 0) {
        return;
    }
    for (qint64 i = 0; i < lines; ++i) {
        const uchar* in = src.data + ((y + i) * src.width + x) * 4;
        uchar* out = dst.data + i * dst.width * 4;
        std::memcpy(out, in, size_t(columns) * 4);
    }
}

void CIPEffects::FlipH(CRAWImage& src, CRAWImage& dst) {
    if (!sameShape(src, dst)) {
        return;
    }
    const size_t w = size_t(src.width);
    for (size_t y = 0; y < size_t(src.height); ++y) {
        const uchar* in = src.data + y * w * 4;
        uchar* out = dst.data + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            std::memcpy(out + x * 4, in + (w - 1 - x) * 4, 4);
        }
    }
}

void CIPEffects::FlipW(CRAWImage& src, CRAWImage& dst) {
    if (!sameShape(src, dst)) {
        return;
    }
    const size_t lineBytes = size_t(src.width) * 4;
    const size_t h = size_t(src.height);
    for (size_t y = 0; y < h; ++y) {
        std::memcpy(dst.data + (h - 1 - y) * lineBytes, src.data + y * lineBytes, lineBytes);
    }
}

void CIPEffects::Rotate90(CRAWImage& src, CRAWImage& dst, bool clockwise) {
    if (&src == &dst || !hasPixels(src)) {
        return;
    }
    const int w = src.width;
    const int h = src.height;
    dst.New(h, w);
    // dst is h pixels wide and w lines tall.
    for (int y = 0; y < w; ++y) {
        uchar* out = dst.data + size_t(y) * size_t(h) * 4;
        for (int x = 0; x < h; ++x) {
            // Clockwise, the left source column read from the bottom up becomes the top line, so
            // the first pixel comes from the bottom left. Counterclockwise it comes from the top
            // right.
            const int sx = clockwise ? y : w - 1 - y;
            const int sy = clockwise ? h - 1 - x : x;
            std::memcpy(out + size_t(x) * 4, src.data + (size_t(sy) * size_t(w) + size_t(sx)) * 4, 4);
        }
    }
}
