#pragma once
// What the program and its picture decoder process (hoardex-picture-decoder)
// send each other over the decoder's standard input and output. Both are
// built together and run on one machine, so the fixed parts are plain
// structs in the machine's own byte order.
//
// Once it is ready the decoder writes `readyByte`. Then, for each picture:
// the program writes a Request, the format's name (formatBytes) and the
// picture's bytes (bytes); the decoder answers with an Answer followed by
// payloadBytes: the reason it was refused as UTF-8 text when imageFormat is
// 0, and nothing for a picture. A decoded picture's rows (width x height
// 32-bit pixels of `imageFormat`, no padding) are in a memory file of the
// decoder's (memfd), its descriptor `segment`, of exactly that size: the
// program opens it through /proc and reads the pixels into a picture of its
// own, so they never go through the pipe, and whatever the decoder writes
// into that file afterwards cannot change the picture the program holds.
// Then the program writes `copiedByte`; until then the decoder keeps the
// file open and as it was. After it the decoder may write the next picture
// into the same file (it keeps the file for the next picture) or give it
// back.

#include <QtGlobal>

namespace hxplatform {
namespace decoderwire {

constexpr char readyByte = 'R';
constexpr char copiedByte = 'C';
constexpr quint32 requestMagic = 0x51505848; // "HXPQ"
constexpr quint32 answerMagic = 0x41505848;  // "HXPA"
// The most picture bytes one request may carry.
constexpr qint64 maxRequestBytes = qint64(1) << 30;
// The most refusal text one answer may carry.
constexpr qint64 maxReasonBytes = 4096;

struct Request {
    quint32 magic = requestMagic;
    qint32 fitWidth = -1; // an invalid size: the picture's own
    qint32 fitHeight = -1;
    qint32 formatBytes = 0;
    qint64 extraBytesPerPixel = 0;
    qint64 allowance = 0; // the most the answer may hold
    qint64 workBytes = 0; // bytes the decoding may take, at least the allowance
    qint64 maxPixels = 0; // the pixel limit of the picture rule
    qint64 bytes = 0;
};

enum class Refusal : qint32 {
    None = 0,
    Unreadable = 1, // not a picture, or damaged
    ByRule = 2,     // the header's size is past the limits or what was left
    Memory = 3,     // ran out of the memory limit while decoding
};

// The decoder gives back memory its decoders kept by ending; the program
// starts another for the next picture.
constexpr qint32 endsAfterThis = 1;

struct Answer {
    quint32 magic = answerMagic;
    qint32 imageFormat = 0; // a QImage::Format; 0 when refused
    qint32 width = 0;
    qint32 height = 0;
    qint32 refusal = 0; // a Refusal
    qint32 flags = 0;   // endsAfterThis: the decoder leaves after this answer (a picture's: once copied)
    qint32 segment = -1; // the decoder's descriptor of the picture's memory file
    qint32 reserved = 0;
    qint64 payloadBytes = 0;
};

} // namespace decoderwire
} // namespace hxplatform
