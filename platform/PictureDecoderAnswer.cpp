#include "platform/PictureDecoderAnswer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace hxplatform {
namespace decoderwire {
namespace {

const char* const kNonsense = "the picture decoder answered nonsense";

struct Mapping {
    void* address = nullptr;
    size_t length = 0;
};

void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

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

} // namespace

QImage mapSegment(int fd, int width, int height, QImage::Format format, QString* why) {
    // A row's bytes must fit in the int of QImage's bytesPerLine; then the
    // length cannot overflow.
    const bool sized = width > 0 && height > 0 && width <= std::numeric_limits<int>::max() / 4;
    const qint64 length = sized ? qint64(width) * 4 * height : 0;
    struct stat info {};
    const int seals = fd < 0 ? -1 : fcntl(fd, F_GET_SEALS);
    if (!sized || fd < 0 || seals < 0 || (seals & requiredSeals) != requiredSeals || fstat(fd, &info) != 0 ||
        qint64(info.st_size) != length || length <= 0) {
        if (fd >= 0) {
            close(fd);
        }
        *why = QString::fromLatin1(kNonsense);
        return QImage();
    }
    // A read-only mapping of the decoder's pages themselves: nothing is
    // copied, and the file cannot change under the picture (its seals). The
    // picture is one over read-only pixels, so whoever draws on it works on
    // a copy of its own (QImage detaches). Its pages are mapped at once: the
    // picture is read whole anyway, and one call costs less than a fault for
    // each page.
    void* address = mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    close(fd);
    if (address == MAP_FAILED) {
        *why = QStringLiteral("no memory for a picture of %1 x %2 pixels").arg(width).arg(height);
        return QImage();
    }
    auto* mapping = new Mapping{address, size_t(length)};
    const QImage image(static_cast<const uchar*>(address), width, height, width * 4, format, unmap, mapping);
    if (image.isNull()) {
        unmap(mapping);
        *why = QString::fromLatin1(kNonsense);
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
    const QImage image = mapSegment(openSegment(head.segment), head.width, head.height,
                                    QImage::Format(head.imageFormat), &why);
    if (image.isNull()) {
        return broken(why);
    }
    outcome.answer.image = image;
    return outcome;
}

} // namespace decoderwire
} // namespace hxplatform
