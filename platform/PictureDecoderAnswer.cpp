#include "platform/PictureDecoderAnswer.h"

#include "platform/MappedImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace hxplatform {
namespace decoderwire {
namespace {

const char* const kNonsense = "the picture decoder answered nonsense";
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // Linux 5.14
#endif
constexpr size_t kLargePage = size_t(2) << 20;

Outcome broken(const QString& why) {
    Outcome outcome;
    outcome.broken = true;
    outcome.answer.refused = true;
    outcome.answer.why = why;
    return outcome;
}

bool knownFormat(qint32 format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Whether `width` x `height` pixels of 4 + `extra` bytes each fit in
// `allowance`. The sizes come from the decoder's side, so each factor is
// checked against what the allowance leaves before it multiplies: nothing
// here can overflow, whatever the head says.
bool withinAllowance(qint64 width, qint64 height, qint64 extra, qint64 allowance) {
    extra = qMax<qint64>(0, extra);
    if (width <= 0 || height <= 0 || allowance < 4 || extra > allowance - 4) {
        return false;
    }
    const qint64 perPixel = 4 + extra;
    if (width > allowance / perPixel) {
        return false;
    }
    return height <= allowance / (width * perPixel);
}


// A picture of `width` x `height` 32-bit pixels in memory of its own whose
// pages are all there (null when they cannot be had). A large picture's
// memory starts on a 2 MB boundary and is had in pages of 2 MB where the
// system gives them, its end that fills no such page in ordinary ones: a
// 4000 x 3000 photo then takes 22 large pages and 452 ordinary ones to find
// and zero instead of 11,719 ordinary ones, and exactly the memory those
// would. A small one is an ordinary picture.
QImage ownPicture(int width, int height, QImage::Format format) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t length = (size_t(width) * 4 * size_t(height) + page - 1) / page * page;
    if (length < 2 * kLargePage) {
        return QImage(width, height, format);
    }
    void* reserved = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        return QImage();
    }
    // Only the aligned `length` bytes are kept.
    auto* const reservedStart = static_cast<uchar*>(reserved);
    auto* const start = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(reservedStart) + kLargePage - 1) &
                                                 ~uintptr_t(kLargePage - 1));
    if (start > reservedStart) {
        munmap(reservedStart, size_t(start - reservedStart));
    }
    if (reservedStart + kLargePage > start) {
        munmap(start + length, size_t(reservedStart + kLargePage - start));
    }
    madvise(start, length / kLargePage * kLargePage, MADV_HUGEPAGE);
    // Older systems have no MADV_POPULATE_WRITE (EINVAL); the pages then
    // come in as they are written.
    if (madvise(start, length, kPopulateWrite) != 0 && errno != EINVAL) {
        munmap(start, length);
        return QImage();
    }
    return imageOnMapping(start, length, width, height, format);
}

} // namespace

QImage copySegment(int fd, int width, int height, QImage::Format format, QString* why) {
    // A row's bytes must fit in the int of QImage's bytesPerLine; then the
    // length cannot overflow.
    const bool sized = width > 0 && height > 0 && width <= std::numeric_limits<int>::max() / 4;
    const qint64 length = sized ? qint64(width) * 4 * height : 0;
    struct stat info {};
    // Only a memory file is read (one that can carry seals): nothing else of
    // the decoder's, such as a pipe or a device, is waited on or read from.
    const bool memoryFile = fd >= 0 && fcntl(fd, F_GET_SEALS) >= 0;
    if (!sized || !memoryFile || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || qint64(info.st_size) != length) {
        if (fd >= 0) {
            close(fd);
        }
        *why = QString::fromLatin1(kNonsense);
        return QImage();
    }
    // The pixels are read into a picture of the program's own, in one call
    // and without mapping the file: the decoder keeps the file for its next
    // picture, and the program holds just this copy, as it would holding a
    // picture it had decoded itself. Its pages are had before the read, all
    // in one call: a page first met inside the read costs more.
    QImage image = ownPicture(width, height, format);
    if (image.isNull() || image.bytesPerLine() != width * 4) {
        close(fd);
        *why = QStringLiteral("no memory for a picture of %1 x %2 pixels").arg(width).arg(height);
        return QImage();
    }
    auto* bits = reinterpret_cast<char*>(image.bits());
    qint64 got = 0;
    while (got < length) {
        const ssize_t read = pread(fd, bits + got, size_t(length - got), off_t(got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break; // the file was cut meanwhile
        }
        got += read;
    }
    close(fd);
    if (got != length) {
        *why = QString::fromLatin1(kNonsense);
        return QImage();
    }
    return image;
}

Outcome readAnswer(const Asked& asked, const ReadBytes& read, const OpenSegment& openSegment) {
    Answer head;
    QString why;
    if (!read(reinterpret_cast<char*>(&head), sizeof head, &why)) {
        return broken(why);
    }
    if (head.magic != answerMagic || head.payloadBytes < 0) {
        return broken(QString::fromLatin1(kNonsense));
    }
    Outcome outcome;
    outcome.endsAfter = (head.flags & endsAfterThis) != 0;
    if (head.imageFormat == 0) {
        if (head.payloadBytes > maxReasonBytes) {
            return broken(QString::fromLatin1(kNonsense));
        }
        QByteArray text(int(head.payloadBytes), Qt::Uninitialized);
        if (!read(text.data(), text.size(), &why)) {
            return broken(why);
        }
        outcome.answer.why = QString::fromUtf8(text.constData(), text.size());
        if (outcome.answer.why.isEmpty()) {
            outcome.answer.why = QStringLiteral("the picture decoder gave no reason");
        }
        outcome.answer.refused = head.refusal != qint32(Refusal::Unreadable);
        return outcome;
    }
    // The stated size is checked against what was asked before anything of
    // that size is made or mapped.
    const bool fits = !asked.fitInside.isValid() || asked.fitInside.isEmpty() ||
                      (head.width <= asked.fitInside.width() && head.height <= asked.fitInside.height());
    if (!knownFormat(head.imageFormat) || !fits || head.payloadBytes != 0 ||
        !withinAllowance(head.width, head.height, asked.extraBytesPerPixel, asked.allowance)) {
        return broken(QString::fromLatin1(kNonsense));
    }
    const QImage image = copySegment(openSegment(head.segment), head.width, head.height,
                                     QImage::Format(head.imageFormat), &why);
    if (image.isNull()) {
        return broken(why);
    }
    outcome.answer.image = image;
    return outcome;
}

} // namespace decoderwire
} // namespace hxplatform
