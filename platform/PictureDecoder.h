#pragma once
// Pictures from outside decoded in the program's picture decoder process
// (hoardex-picture-decoder, beside the program), so that what a picture
// really costs to decode is bounded by that process's memory limit and a
// time limit, not by what the picture says about itself. Each thread that
// decodes keeps one decoder running between pictures; a decoder that dies,
// answers nonsense or takes too long is stopped and the next picture starts
// another. The decoder runs the picture rule of PictureRule.h under its
// limits and hands back the picture at the size asked, as 32-bit pixels.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace hxplatform {

struct DecoderAnswer {
    QImage image;         // null when refused or unreadable
    QString why;          // why the picture is null; empty when decoded
    bool refused = false; // refused by a limit (size, memory, time), not unreadable
};

// Decodes `bytes` (a forced `format` such as "PNG", or by their content
// when empty), fitted inside `fitInside` when that is valid, charging
// `extraBytesPerPixel` for copies the caller makes. The decoding may take
// `allowance` bytes of memory, and the picture handed back is at most that
// large; it may take `timeLimitMs` milliseconds of the decoder's processor
// time, and four times that on the clock.
DecoderAnswer decodeInDecoder(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                              qint64 extraBytesPerPixel, qint64 allowance, int timeLimitMs);

// The decoder program: beside the running program (the build tree), or in
// ../libexec/hoardex/ from it (an installed tree). Empty when neither exists.
QString pictureDecoderPath();

// The process id of this thread's decoder, 0 while none runs.
qint64 pictureDecoderProcessId();

} // namespace hxplatform
