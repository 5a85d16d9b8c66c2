/*
 * Moves pictures between QImage and one tightly packed pixel array. New, CopyFrom and fromQImage
 * all size that array through reallocate, which relies on byteCount for the range check. toQImage
 * only wraps the array, so drawing on the returned QImage changes these pixels.
 */
#include "images/CRAWImage.h"

#include <QImage>
#include <climits>
#include <cstring>
#include <new>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "CRAWImage expects the little-endian layout of QImage::Format_ARGB32");

CRAWImage::~CRAWImage() {
    delete[] data;
}

int CRAWImage::byteCount(int w, int h) {
    const qint64 bytes = qint64(w) * qint64(h) * 4;
    // Multiplied in 64 bits: 30000 x 20000 gives 2,400,000,000 bytes, above INT_MAX, and throws.
    if (w < 0 || h < 0 || bytes > INT_MAX) {
        throw std::bad_alloc();
    }
    return int(bytes);
}

// Allocates first so that a failure leaves the old array and size in place.
void CRAWImage::reallocate(int w, int h) {
    uchar* fresh = new uchar[size_t(byteCount(w, h))];
    delete[] data;
    data = fresh;
    width = w;
    height = h;
}

void CRAWImage::New(int w, int h) {
    if (w == 0 || h == 0) {
        return;
    }
    reallocate(w, h);
    std::memset(data, 255, size_t(byteCount(w, h)));
}

void CRAWImage::CopyFrom(CRAWImage* src) {
    if (!src || src == this || src->width == 0 || src->height == 0 || !src->data) {
        return;
    }
    // At an equal size the array stays, so a QImage from toQImage remains valid and shows the
    // copied pixels.
    if (src->width != width || src->height != height || !data) {
        reallocate(src->width, src->height);
    }
    std::memcpy(data, src->data, size_t(byteCount(width, height)));
}

QImage* CRAWImage::toQImage() {
    if (width == 0 || height == 0 || !data) {
        return nullptr;
    }
    return new QImage(data, width, height, width * 4, QImage::Format_ARGB32);
}

void CRAWImage::fromQImage(QImage* src, bool keepAlpha) {
    if (!src || src->isNull() || src->width() == 0 || src->height() == 0) {
        return;
    }
    const QImage argb = src->convertToFormat(QImage::Format_ARGB32);
    // Checked before the array is touched, so a failed conversion keeps the old picture.
    if (argb.isNull()) {
        throw std::bad_alloc();
    }
    if (argb.width() != width || argb.height() != height || !data) {
        reallocate(argb.width(), argb.height());
    }
    const size_t lineBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        uchar* out = data + size_t(y) * lineBytes;
        std::memcpy(out, argb.constScanLine(y), lineBytes);
        if (!keepAlpha) {
            // Alpha is each pixel's fourth byte: x runs 3, 7, 11 up to lineBytes - 1.
            for (size_t x = 3; x < lineBytes; x += 4) {
                out[x] = 255;
            }
        }
    }
}
