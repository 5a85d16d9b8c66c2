// hoardex-picture-decoder: decodes the pictures the program takes from
// outside (look-up results, script answers, imported files) in a process of
// its own, under a limit of its address space, so that a picture whose
// header lies about what decoding it costs fails here instead of taking the
// program's memory. The program starts it, keeps it running between
// pictures and starts it again when it dies or takes too long
// (platform/PictureDecoder.cpp); the exchange is in PictureDecoderWire.h.
//
//   hoardex-picture-decoder --most-bytes N
//
// N is the most one picture may take while it is decoded; the limit of each
// picture is what the program allows it, at most N, above what the process
// holds when the picture arrives. The decoded pixels go straight into a
// memory file (memfd) that the program copies them out of, and that is kept
// for the next picture.

#include "platform/MappedImage.h"
#include "platform/PictureDecoderWire.h"
#include "platform/PictureRule.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThreadPool>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace wire = hxplatform::decoderwire;

namespace {

// Room beyond a picture's allowance for what the decoders keep besides their
// pixels (tables, a few rows, error texts).
constexpr qint64 kSlackBytes = qint64(16) << 20;

// Set when a decoder reported that it ran out of memory.
bool g_outOfMemory = false;

// Qt's decoders report problems as messages; none is shown, but a failed
// allocation makes the refusal say so.
void noteMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains(QLatin1String("out of memory"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("insufficient memory"), Qt::CaseInsensitive)) {
        g_outOfMemory = true;
    }
}

qint64 addressSpace() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return -1;
    }
    long long pages = -1;
    if (std::fscanf(statm, "%lld", &pages) != 1) {
        pages = -1;
    }
    std::fclose(statm);
    return pages < 0 ? -1 : qint64(pages) * sysconf(_SC_PAGESIZE);
}

bool setLimit(qint64 soft, qint64 hard) {
    rlimit limit{};
    limit.rlim_cur = rlim_t(soft);
    limit.rlim_max = rlim_t(hard);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

bool readExactly(void* out, qint64 n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::read(STDIN_FILENO, p, size_t(qMin<qint64>(n, 1 << 20)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        p += got;
        n -= got;
    }
    return true;
}

bool writeExactly(const void* data, qint64 n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, p, size_t(qMin<qint64>(n, 1 << 20)));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        p += put;
        n -= put;
    }
    return true;
}

// Loads what decoding needs once, before the limits apply: every picture
// plugin, the fonts a drawing's text takes, and the worker threads Qt
// converts large pictures on (kept, so they are not made again under a
// limit).
void warmUp() {
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray& format : formats) {
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        QImageReader(&empty, format).canRead();
    }
    QImage page(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawText(QRectF(0, 0, 1024, 64), QStringLiteral("Hoardex"));
    }
    const QImage converted = page.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_ARGB32);
    const QImage small = converted.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Q_UNUSED(small)
}

bool answerRefusal(wire::Refusal kind, const QString& why, qint32 flags) {
    const QByteArray text = why.toUtf8().left(int(wire::maxReasonBytes));
    wire::Answer answer;
    answer.flags = flags;
    answer.refusal = qint32(kind);
    answer.payloadBytes = text.size();
    return writeExactly(&answer, sizeof answer) && writeExactly(text.constData(), text.size());
}

// The memory file the pictures are decoded into, kept mapped from one
// picture to the next: a picture of the last one's size is written into
// pages that are there already, where a new file's pages must each be
// found, zeroed and mapped, and taken back after (for a 4000 x 3000 photo
// 11,719 of them, which cost more than decoding it). The
// program copies each picture out of it before it asks for the next one
// (PictureDecoderWire.h), so writing into it again cannot change a picture
// the program holds. It is given back when no picture came for kKeepMs,
// and at once after a picture larger than kMostKeptBytes (a 4000 x 4000
// photo is kept).
struct KeptFile {
    int fd = -1;
    uchar* address = nullptr;
    size_t length = 0;  // the file's size, and its mapping's
    bool inUse = false; // a picture of this request lies over it
};
KeptFile g_kept;
constexpr int kKeepMs = 1000;
constexpr size_t kMostKeptBytes = size_t(64) << 20;

// Memory files made for the pictures of the current request while the kept
// one is in use, and the one handed to the program with the last answer
// (open until the program has copied it).
struct Segment {
    int fd = -1;
    const uchar* address = nullptr;
};
std::vector<Segment> g_segments;
int g_handedOut = -1;

// The address-space limit of the current picture once its pixels are in
// the kept file (which until then counts as memory the decoder holds); -1
// when it applies already.
qint64 g_limitOnceKept = -1;
qint64 g_hardLimit = 0;


void releaseKept() {
    if (g_kept.address) {
        munmap(g_kept.address, g_kept.length);
    }
    if (g_kept.fd >= 0) {
        close(g_kept.fd);
    }
    g_kept = KeptFile();
}

void keptFree(void*) {
    g_kept.inUse = false;
}

// The kept file at `length` bytes, mapped; false (and no file kept) when
// that cannot be had. Resizing it keeps the pages both sizes share.
bool sizeKept(size_t length) {
    if (g_kept.fd < 0) {
        g_kept.fd = memfd_create("hoardex-picture", MFD_CLOEXEC);
        if (g_kept.fd < 0) {
            return false;
        }
    }
    if (g_kept.address && g_kept.length == length) {
        return true;
    }
    if (g_kept.address) {
        munmap(g_kept.address, g_kept.length);
        g_kept.address = nullptr;
    }
    g_kept.length = 0;
    void* address = MAP_FAILED;
    if (ftruncate(g_kept.fd, off_t(length)) == 0) {
        // Every page is written by the decoding: they are had at once.
        address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, g_kept.fd, 0);
    }
    if (address == MAP_FAILED) {
        releaseKept();
        return false;
    }
    g_kept.address = static_cast<uchar*>(address);
    g_kept.length = length;
    return true;
}

// A picture whose pixels are a new memory file. Its size is bounded by the
// file size limit too (RLIMIT_FSIZE), since the file's pages are not part
// of the address space once it is unmapped.
QImage newSegmentImage(const QSize& size, QImage::Format format, qint64 length) {
    const int fd = memfd_create("hoardex-picture", MFD_CLOEXEC);
    if (fd < 0) {
        return QImage();
    }
    void* address = MAP_FAILED;
    if (ftruncate(fd, off_t(length)) == 0) {
        address = mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    }
    if (address == MAP_FAILED) {
        close(fd);
        return QImage();
    }
    QImage image = hxplatform::imageOnMapping(address, size_t(length), size.width(), size.height(), format);
    if (image.isNull()) {
        close(fd);
        return QImage();
    }
    g_segments.push_back(Segment{fd, image.constBits()});
    return image;
}

// A picture whose pixels are in the kept file, or in a new one while a
// picture of this request lies over the kept one.
QImage segmentImage(const QSize& size, QImage::Format format) {
    const qint64 length = qint64(size.width()) * size.height() * 4;
    if (length <= 0) {
        return QImage();
    }
    if (g_kept.inUse) {
        return newSegmentImage(size, format, length);
    }
    if (g_limitOnceKept >= 0) {
        // The kept file becomes this picture's pixels: what it held so far
        // is charged to the picture from now on, as a new file would be.
        setLimit(g_limitOnceKept, g_hardLimit);
        g_limitOnceKept = -1;
    }
    if (!sizeKept(size_t(length))) {
        return QImage();
    }
    QImage image(g_kept.address, size.width(), size.height(), size.width() * 4, format, keptFree, nullptr);
    if (image.isNull()) {
        return QImage();
    }
    g_kept.inUse = true;
    return image;
}

void closeSegments() {
    for (const Segment& segment : g_segments) {
        close(segment.fd);
    }
    g_segments.clear();
}

void closeHandedOut() {
    if (g_handedOut >= 0) {
        close(g_handedOut);
        g_handedOut = -1;
    }
}

// Hands the picture in `image` (released here) to the program: its memory
// file, named in the answer; `fromKept` tells whether that is the kept one.
bool answerPicture(QImage image, qint32 flags, bool* fromKept) {
    wire::Answer answer;
    answer.flags = flags;
    answer.imageFormat = qint32(image.format());
    answer.width = image.width();
    answer.height = image.height();
    int fd = -1;
    *fromKept = g_kept.address && image.constBits() == g_kept.address;
    if (*fromKept) {
        fd = g_kept.fd;
    }
    for (Segment& segment : g_segments) {
        if (fd < 0 && segment.address == image.constBits()) {
            fd = segment.fd;
            segment.fd = -1;
            g_handedOut = fd;
        }
    }
    if (fd < 0) {
        // Not decoded into a memory file (cannot happen with the rule's
        // allocation, but costs only a copy).
        QImage copy = segmentImage(image.size(), QImage::Format(answer.imageFormat));
        if (copy.isNull()) {
            return false;
        }
        for (int y = 0; y < image.height(); ++y) {
            std::memcpy(copy.scanLine(y), image.constScanLine(y), size_t(image.width()) * 4);
        }
        image = copy;
        return answerPicture(image, flags, fromKept);
    }
    image = QImage();
    answer.segment = fd;
    return writeExactly(&answer, sizeof answer);
}

// Whether the program sent something within `ms` milliseconds (or closed
// the pipe).
bool inputWithin(int ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, ms);
    } while (ready < 0 && errno == EINTR);
    return ready != 0;
}

// Gives the heap's free memory back to the system once it is more than the
// slack: after a large picture, not after each ordinary one. Trimming after
// every picture made each one's buffers fresh pages again, which cost an
// ordinary photo at a result row's size more than its decoding.
void giveBackHeap() {
    if (mallinfo2().fordblks > size_t(kSlackBytes)) {
        malloc_trim(0);
    }
}

// One request: false when the exchange cannot go on, or the decoder ends
// after it.
bool serve(qint64 most, qint64 baseline, qint64 hardLimit) {
    if (g_kept.fd >= 0 && !inputWithin(kKeepMs)) {
        releaseKept(); // no next picture for now
    }
    wire::Request request;
    if (!readExactly(&request, sizeof request)) {
        return false; // the program closed the pipe
    }
    if (request.magic != wire::requestMagic || request.formatBytes < 0 || request.formatBytes > 64 ||
        request.bytes < 0 || request.bytes > wire::maxRequestBytes) {
        return false;
    }
    QByteArray format(request.formatBytes, Qt::Uninitialized);
    QByteArray bytes(int(request.bytes), Qt::Uninitialized);
    if (!readExactly(format.data(), format.size()) || !readExactly(bytes.data(), bytes.size())) {
        return false;
    }
    const qint64 allowance = qBound<qint64>(0, request.allowance, most);
    // The memory the decoding may take: the allowance; for a picture from
    // the user's own files (more work allowed) also what a progressive JPEG
    // keeps of its coefficients.
    const qint64 work = qMin(qBound<qint64>(allowance, request.workBytes, most),
                             allowance + hxplatform::progressiveJpegCoefficientBytes(bytes));
    const QSize fitInside(request.fitWidth, request.fitHeight);
    hxplatform::PictureLimits limits;
    limits.maxPixels = qBound<qint64>(1, request.maxPixels, hxplatform::maxOwnFilePixels);
    limits.allocate = segmentImage;

    g_outOfMemory = false;
    bool thrown = false;
    hxplatform::RuledPicture picture;
    qint64 held = addressSpace();
    if (held >= 0 && g_kept.fd >= 0 && held + work + kSlackBytes > hardLimit) {
        // The kept file would take from what this picture may have.
        releaseKept();
        held = addressSpace();
    }
    setLimit(held < 0 ? hardLimit : qMin(hardLimit, held + work + kSlackBytes), hardLimit);
    g_limitOnceKept = held < 0 ? -1 : qMin(hardLimit, held - qint64(g_kept.length) + work + kSlackBytes);
    g_hardLimit = hardLimit;
    errno = 0;
    try {
        picture = hxplatform::decodeByRule(bytes, format, fitInside, request.extraBytesPerPixel, allowance, limits);
    } catch (const std::bad_alloc&) {
        thrown = true;
        picture.image = QImage();
    }
    const bool memory = thrown || g_outOfMemory || errno == ENOMEM;
    g_limitOnceKept = -1;
    setLimit(hardLimit, hardLimit);
    bytes = QByteArray();
    giveBackHeap();
    // What the decoder keeps besides the picture and the file kept for the
    // next one.
    const bool inKept = !picture.image.isNull() && picture.image.constBits() == g_kept.address;
    const qint64 kept = addressSpace() - qint64(g_kept.length) -
                        (picture.image.isNull() || inKept ? 0 : picture.image.sizeInBytes());
    const qint32 flags = held < 0 || kept > baseline + kSlackBytes ? wire::endsAfterThis : 0;

    // What the program holds of the picture: its pixels and the caller's copies.
    const qint64 needs = qint64(picture.image.width()) * picture.image.height() *
                         (4 + qMax<qint64>(0, request.extraBytesPerPixel));
    bool answered = false;
    bool handed = false;
    bool fromKept = false;
    if (picture.refused) {
        answered = answerRefusal(wire::Refusal::ByRule, picture.why, flags);
    } else if (picture.image.isNull() && memory) {
        answered = answerRefusal(wire::Refusal::Memory,
                                 QStringLiteral("the picture (said to be %1 x %2 pixels) could not be decoded "
                                                "within the %3 MB it may take")
                                     .arg(picture.cost.full.width())
                                     .arg(picture.cost.full.height())
                                     .arg(work >> 20),
                                 flags);
    } else if (picture.image.isNull()) {
        answered = answerRefusal(wire::Refusal::Unreadable, picture.why, flags);
    } else if (needs > allowance) {
        // The header said less than the decoder made (an icon directory can).
        answered = answerRefusal(wire::Refusal::ByRule,
                                 QStringLiteral("a picture of %1 x %2 pixels needs %3 MB, more than the %4 MB left "
                                                "to the pictures of this action")
                                     .arg(picture.image.width())
                                     .arg(picture.image.height())
                                     .arg(hxplatform::megabytesOf(needs))
                                     .arg(allowance >> 20),
                                 flags);
    } else {
        answered = handed = answerPicture(std::move(picture.image), flags, &fromKept);
    }
    picture = hxplatform::RuledPicture();
    if (handed) {
        // The program opens the memory file and copies the picture out of
        // it; until it says so the file stays open and unchanged.
        char copied = 0;
        answered = readExactly(&copied, 1) && copied == wire::copiedByte;
        closeHandedOut();
    }
    if (!fromKept || flags != 0 || g_kept.length > kMostKeptBytes) {
        // The file is kept only while it holds the picture last handed out:
        // the size the next one likely has.
        releaseKept();
    }
    closeSegments();
    giveBackHeap();
    return answered && flags == 0;
}

} // namespace

int main(int argc, char** argv) {
    // The decoder ends with the thread of the program that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // One heap: every thread's own arena would reserve address space.
    mallopt(M_ARENA_MAX, 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(noteMessage);
    // Drawings with text need the fonts a GUI application sets up.
    QGuiApplication application(argc, argv);

    qint64 most = qint64(256) << 20;
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--most-bytes"));
    if (at >= 0 && at + 1 < arguments.size()) {
        bool ok = false;
        const qint64 asked = arguments.at(at + 1).toLongLong(&ok);
        if (!ok || asked <= 0) {
            std::fprintf(stderr, "hoardex-picture-decoder: --most-bytes needs a positive number\n");
            return 2;
        }
        most = asked;
    }

    warmUp();
    malloc_trim(0);
    const qint64 baseline = addressSpace();
    if (baseline < 0) {
        std::fprintf(stderr, "hoardex-picture-decoder: cannot read its own memory use\n");
        return 3;
    }
    const qint64 hardLimit = baseline + most + 2 * kSlackBytes;
    // A picture's memory file is bounded like its address space: a file past
    // the limit cannot be made (the signal that would end the decoder then is
    // ignored; the allocation fails instead).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit fileLimit{};
    fileLimit.rlim_cur = fileLimit.rlim_max = rlim_t(most + kSlackBytes);
    if (!setLimit(hardLimit, hardLimit) || setrlimit(RLIMIT_FSIZE, &fileLimit) != 0) {
        std::fprintf(stderr, "hoardex-picture-decoder: cannot limit its memory: %s\n", std::strerror(errno));
        return 3;
    }
    // A picture's bytes come through the pipe in pieces of 1 MB rather than
    // the pipe's default 64 KB: a 20 MB photo then takes 20 turns of the
    // two processes instead of 320 (the system's largest pipe for a user
    // is 1 MB by default; a smaller one is kept as it is).
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
    if (!writeExactly(&wire::readyByte, 1)) {
        return 0;
    }
    while (serve(most, baseline, hardLimit)) {
    }
    return 0;
}
