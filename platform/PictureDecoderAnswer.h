#pragma once
// The program's reading of one answer of its picture decoder process
// (PictureDecoderWire.h). Whatever the decoder's side sends, the program
// takes only a picture of the size it asked for, within the allowance it
// gave, or a refusal; it never holds more than the answer's stated size
// allows before that size has been checked against what was asked.

#include "platform/PictureDecoder.h"
#include "platform/PictureDecoderWire.h"

#include <QSize>
#include <QString>

#include <functional>

namespace hxplatform {
namespace decoderwire {

// What the program asked of the decoder.
struct Asked {
    QSize fitInside;              // invalid: the picture's own size
    qint64 extraBytesPerPixel = 0;
    qint64 allowance = 0;         // the most the picture and its copies may take
};

// Reads exactly `n` bytes of the answer into `out`; false, with `why`, when
// they cannot be had (the decoder stopped, or took too long).
using ReadBytes = std::function<bool(char* out, qint64 n, QString* why)>;
// Opens the decoder's descriptor `segment` for the program: a descriptor
// the reader then owns, or -1 when there is none.
using OpenSegment = std::function<int(qint32 segment)>;

struct Outcome {
    DecoderAnswer answer;
    bool broken = false; // the exchange cannot go on: the decoder is stopped
    bool endsAfter = false; // the decoder leaves after this answer
};

// Reads one answer: its head, then the refusal's text or the picture's
// memory file. A picture is the program's own copy of the file's pixels:
// nothing the decoder does to the file afterwards reaches it.
Outcome readAnswer(const Asked& asked, const ReadBytes& read, const OpenSegment& openSegment);

// A copy of the picture held in the memory file `fd` (which this takes and
// closes): `width` x `height` pixels of `format`, when `fd` is a memory file
// holding exactly those pixels; null otherwise, with `why`.
QImage copySegment(int fd, int width, int height, QImage::Format format, QString* why);

} // namespace decoderwire
} // namespace hxplatform
