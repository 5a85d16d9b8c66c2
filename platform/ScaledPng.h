#pragma once
// Decoding a PNG picture straight at a smaller size.
//
// Qt's PNG reader decodes most kinds of PNG (grey, palette, 16-bit,
// interlaced) whole before it scales them, so a flat picture of 8192 x 8192
// pixels in a few hundred kilobytes costs up to half a gigabyte of pixels.
// This reader takes the rows one at a time and averages each pixel into its
// cell of the smaller picture, so it holds one row and the result, for
// every bit depth, colour type and interlacing PNG has.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace hxplatform {
namespace ScaledPng {

// The PNG file's pixels averaged down to `size` (each side at least 1 and at
// most the picture's own), as a premultiplied 32-bit picture; null for a
// damaged file or an invalid size.
QImage decode(const QByteArray& png, const QSize& size);

// Bytes the decoding holds besides the PNG file: the result and one row.
qint64 costOf(const QSize& full, const QSize& size);

} // namespace ScaledPng
} // namespace hxplatform
