#pragma once
// Pictures from outside decoded in the program's picture decoder process
// (hoardex-picture-decoder, beside the program), so that what a picture
// really costs to decode is bounded by that process's memory limit and a
// time limit, not by what the picture says about itself. Each thread that
// decodes keeps one decoder running between pictures; a decoder that dies,
// answers nonsense or takes too long is stopped and the next picture starts
// another. The decoder runs the picture rule of PictureRule.h under its
// limits and hands back the picture at the size asked, as 32-bit pixels in
// a memory file of its own, which the program reads into a picture of its
// own (the pixels never go through the pipe, and the decoder cannot change
// them once read) and the decoder keeps for its next picture.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

namespace hxplatform {

struct DecoderAnswer {
    QImage image;         // null when refused or unreadable
    QString why;          // why the picture is null; empty when decoded
    bool refused = false; // refused by a limit (size, memory, time), not unreadable
    bool notStarted = false; // no decoder could be started (within the start limit)
};

// Decodes `bytes` (a forced `format` such as "PNG", or by their content
// when empty), fitted inside `fitInside` when that is valid, charging
// `extraBytesPerPixel` for copies the caller makes. The decoding may take
// `allowance` bytes of memory, and the picture handed back is at most that
// large; it may take `timeLimitMs` milliseconds of the decoder's processor
// time, and four times that on the clock.
DecoderAnswer decodeInDecoder(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                              qint64 extraBytesPerPixel, qint64 allowance, int timeLimitMs);

// What one decoding may take, where the defaults of the call above do not
// hold.
struct DecoderLimits {
    qint64 allowance = 0; // the most the picture handed back (and its copies) may take
    qint64 workBytes = 0; // the memory the decoding may take; at least the allowance
    qint64 maxPixels = 0; // the picture rule's pixel limit; 0 for that of pictures from outside
    int timeLimitMs = 0;  // the decoder's processor time, and four times that on the clock
    // How long a decoder may take to start; 0 for the default (20 s).
    int startLimitMs = 0;
    // A decoder started for this runs below the window's priority (nice
    // 10), so that decoders busy side by side never keep the window's
    // thread from the processor; its limits count its processor time, so
    // they are the same.
    bool belowWindow = false;
    // When set, the exchange ends (and the decoder is killed) within 50 ms
    // of *stopped becoming true, or of `deadline`, with `stopReason` or
    // `deadlineReason` as the picture's reason.
    const std::atomic<bool>* stopped = nullptr;
    QString stopReason;
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    QString deadlineReason;
};
DecoderAnswer decodeInDecoder(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                              qint64 extraBytesPerPixel, const DecoderLimits& limits);

// The most memory one decoding may take in the decoder: that of a
// picture from the user's own files at the largest size it may have.
constexpr qint64 decoderMostWorkBytes = qint64(1) << 30;

// The decoder program: beside the running program (the build tree), or in
// ../libexec/hoardex/ from it (an installed tree). Empty when neither exists.
QString pictureDecoderPath();
// Replaces the decoder program for the whole process (the tests' decoders
// that are slow to start); an empty path gives back the one above. Set it
// while no picture is decoded.
void setPictureDecoderPath(const QString& path);

// The process id of this thread's decoder, 0 while none runs.
qint64 pictureDecoderProcessId();

// Ends this thread's decoder (a thread that decodes no more ends it before
// it ends itself); the next picture starts another.
void endPictureDecoder();

} // namespace hxplatform
