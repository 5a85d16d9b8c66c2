// Feeds arbitrary bytes to the program's reading of its picture decoder's
// answers, as though they came from the decoder's side of the pipe and its
// picture memory file. The program must take only a picture of the size it
// asked for, within its allowance, held in a memory file of exactly the
// answer's stated size (sealed or not), or a refusal; the judge below,
// which reads the answer's fixed head on its own, says which each input
// must give. A picture taken is the program's own copy: the file written
// over afterwards leaves it as it was.
//
// Input: one byte choosing what was asked, one byte of seals for the
// memory file, four bytes of the memory file's length (little-endian), then
// the bytes of the pipe.
#include "platform/PictureDecoderAnswer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wire = hxplatform::decoderwire;

namespace {

// The most a memory file of the harness holds: enough for every size the
// asked allowances admit.
constexpr uint32_t kMostSegment = 1u << 22;

struct Case {
    QSize fitInside;
    qint64 extra;
    qint64 allowance;
};
const Case kCases[] = {
    {QSize(64, 64), 4, 64 * 64 * 8},
    {QSize(), 0, 1 << 20},
    {QSize(300, 200), 0, 300 * 200 * 4},
    {QSize(), 4, 0},
};

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Expected {
    bool picture = false;
    bool refusal = false; // a refusal with a text (or the note that there was none)
    QString text;
    int width = 0;
    int height = 0;
};

// What a sound reader makes of the pipe's bytes and the memory file.
Expected judge(const Case& asked, const uint8_t* pipe, size_t size, uint32_t segmentLength) {
    Expected expected;
    if (size < 40) {
        return expected;
    }
    int32_t f[8];
    std::memcpy(f, pipe, sizeof f);
    int64_t payload = 0;
    std::memcpy(&payload, pipe + 32, sizeof payload);
    const uint32_t magic = uint32_t(f[0]);
    const int32_t format = f[1], width = f[2], height = f[3], segment = f[6];
    if (magic != wire::answerMagic || payload < 0) {
        return expected;
    }
    if (format == 0) {
        if (payload > wire::maxReasonBytes || size - 40 < size_t(payload)) {
            return expected;
        }
        expected.refusal = true;
        expected.text = QString::fromUtf8(reinterpret_cast<const char*>(pipe) + 40, int(payload));
        return expected;
    }
    const bool known = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                       format == QImage::Format_ARGB32_Premultiplied;
    const bool fits = !asked.fitInside.isValid() ||
                      (width <= asked.fitInside.width() && height <= asked.fitInside.height());
    if (!known || !fits || width <= 0 || height <= 0 || payload != 0 ||
        __int128(width) * height * (4 + asked.extra) > asked.allowance) {
        return expected;
    }
    if (segment != 3 || int64_t(segmentLength) != int64_t(width) * height * 4) {
        return expected;
    }
    expected.picture = true;
    expected.width = width;
    expected.height = height;
    return expected;
}

uint8_t patternAt(size_t i) {
    return uint8_t(i * 131 + 7);
}

// A memory file of `length` bytes of the pattern, with `seals` added; the
// harness keeps a descriptor of its own in `kept`.
int makeSegment(uint32_t length, int seals, int* kept) {
    const int fd = memfd_create("fuzz-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ftruncate(fd, off_t(length)) != 0) {
        std::abort();
    }
    if (length > 0) {
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            std::abort();
        }
        auto* bytes = static_cast<uint8_t*>(p);
        for (size_t i = 0; i < length; ++i) {
            bytes[i] = patternAt(i);
        }
        munmap(p, length);
    }
    if (seals != 0 && fcntl(fd, F_ADD_SEALS, seals) != 0) {
        std::abort();
    }
    *kept = dup(fd);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    const Case& asked = kCases[data[0] % (sizeof kCases / sizeof kCases[0])];
    const int seals = data[1] & (F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
    const uint32_t segmentLength = le32(data + 2) % (kMostSegment + 1);
    const uint8_t* pipe = data + 6;
    const size_t pipeSize = size - 6;

    size_t at = 0;
    int opened = 0;
    int kept = -1;
    wire::Asked what;
    what.fitInside = asked.fitInside;
    what.extraBytesPerPixel = asked.extra;
    what.allowance = asked.allowance;
    const wire::Outcome outcome = wire::readAnswer(
        what,
        [&](char* out, qint64 n, QString* why) {
            if (n < 0 || size_t(n) > pipeSize - at) {
                *why = QStringLiteral("the picture decoder stopped");
                return false;
            }
            std::memcpy(out, pipe + at, size_t(n));
            at += size_t(n);
            return true;
        },
        [&](qint32 segment) {
            ++opened;
            // Only the descriptor an answer names exists; any other is none.
            return segment == 3 ? makeSegment(segmentLength, seals, &kept) : -1;
        });
    // Writes over the file, where its seals allow, once the reader is done.
    bool writtenOver = false;
    if (kept >= 0) {
        if ((seals & F_SEAL_WRITE) == 0 && segmentLength > 0) {
            std::vector<uint8_t> other(segmentLength, 0x5a);
            writtenOver = pwrite(kept, other.data(), other.size(), 0) == ssize_t(other.size());
        }
        close(kept);
    }

    const Expected expected = judge(asked, pipe, pipeSize, segmentLength);
    const hxplatform::DecoderAnswer& answer = outcome.answer;
    if (opened > 1) {
        std::abort(); // more than one memory file for one answer
    }
    if (expected.picture) {
        if (outcome.broken || answer.image.size() != QSize(expected.width, expected.height) ||
            answer.image.bytesPerLine() != expected.width * 4) {
            std::abort(); // refused a sound answer, or took another size
        }
        // The picture is the memory file's bytes, and can be drawn on.
        const uchar* bits = answer.image.constBits();
        const size_t length = size_t(expected.width) * size_t(expected.height) * 4;
        for (size_t i : {size_t(0), length / 2, length - 1}) {
            if (bits[i] != patternAt(i)) {
                std::abort(); // not the file's bytes, or changed with the file
            }
        }
        if ((seals & F_SEAL_WRITE) == 0 && !writtenOver) {
            std::abort(); // the harness could not write over the file
        }
        QImage copy = answer.image;
        copy.setPixel(0, 0, 0x12345678);
        if (answer.image.constBits()[0] != patternAt(0)) {
            std::abort(); // drawing on a copy changed the picture
        }
        return 0;
    }
    if (!answer.image.isNull()) {
        std::abort(); // took a picture a sound reader refuses
    }
    if (expected.refusal) {
        if (outcome.broken || answer.why.isEmpty() || (!expected.text.isEmpty() && answer.why != expected.text)) {
            std::abort(); // lost the decoder's reason
        }
        return 0;
    }
    if (!outcome.broken || answer.why.isEmpty()) {
        std::abort(); // nonsense must stop the decoder, with a reason
    }
    return 0;
}
