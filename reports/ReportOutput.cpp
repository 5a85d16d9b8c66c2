#include "reports/ReportOutput.h"

#include "settings/StaticTranslate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextStream>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace hxreports {

QString temporaryNameFor(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".hxtmp");
}

bool replaceFile(const QString& tmp, const QString& target) {
    // QFile::rename does not replace an existing file; rename(2) does, in one step.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool writeUtf8TextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    return stream.status() == QTextStream::Ok && file.commit();
}

// ---- a file written by a thread of its own ----

struct BackgroundFile::State {
    QString target;
    QString tmp;
    int fd = -1;
    std::mutex mutex;
    std::condition_variable work; // the writer waits on it
    std::deque<QByteArray> queue;
    qint64 queued = 0;
    bool ending = false;   // finish() was called
    bool dropped = false;  // drop() was called
    bool nameGone = false; // drop() has removed the temporary's name
    bool placing = false;  // the writer puts the file in place
    bool finished = false;
    bool placed = false;
    bool failed = false;
    QString error;
    QObject* waker = nullptr; // set while the owner waits in turnEvents()
};

namespace {

using FileState = BackgroundFile::State;

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0) {
            data += n;
            size -= n;
        }
    }
    return true;
}

// Called with the mutex held: wakes the owner's event loop if it waits.
void wakeOwner(FileState& s) {
    if (s.waker) {
        QMetaObject::invokeMethod(s.waker, [] {}, Qt::QueuedConnection);
        s.waker = nullptr;
    }
}

// Every few megabytes written, the writer starts them on their way to the
// disk and waits for the few before, so the dirty pages stay few and the
// flush at the end has little left whatever the disk's speed.
constexpr qint64 kWritebackStep = qint64(8) << 20;

struct Writeback {
    qint64 written = 0;
    qint64 started = 0; // handed to the disk up to here
    qint64 waited = 0;  // on the disk up to here

    void advance(int fd, qint64 bytes) {
        written += bytes;
#if defined(Q_OS_LINUX)
        if (written - started < kWritebackStep) {
            return;
        }
        ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
        if (started > waited) {
            ::sync_file_range(fd, waited, started - waited,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        }
        waited = started;
        started = written;
#else
        Q_UNUSED(fd);
#endif
    }
};

// Takes what the owner hands over and writes it; then, the file ended,
// flushes it to disk and puts it in place, or, dropped, frees it.
void runWriter(const std::shared_ptr<FileState>& s) {
    Writeback writeback;
    bool failed = false;
    for (;;) {
        QByteArray bytes;
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->work.wait(lock, [&] { return !s->queue.empty() || s->ending || s->dropped; });
            if (s->dropped || s->queue.empty()) {
                break;
            }
            bytes = std::move(s->queue.front());
            s->queue.pop_front();
        }
        // After a failed write the rest is taken and not written.
        const bool ok = failed || writeAll(s->fd, bytes.constData(), bytes.size());
        const int code = errno;
        if (!failed && ok) {
            writeback.advance(s->fd, bytes.size());
        }
        std::lock_guard<std::mutex> lock(s->mutex);
        s->queued -= bytes.size();
        if (!ok) {
            failed = true;
            s->failed = true;
            s->error = systemError(code);
        }
        wakeOwner(*s);
    }
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        dropped = s->dropped;
    }
    if (!dropped && !failed && ::fsync(s->fd) != 0) {
        failed = true;
        std::lock_guard<std::mutex> lock(s->mutex);
        s->failed = true;
        s->error = systemError(errno);
    }
    {
        std::unique_lock<std::mutex> lock(s->mutex);
        // A drop that came during the flush still holds.
        dropped = s->dropped;
        s->placing = !dropped && !failed;
        if (dropped) {
            // The name goes first, so the bytes are freed here.
            s->work.wait(lock, [&] { return s->nameGone; });
        }
    }
    const QByteArray tmp = QFile::encodeName(s->tmp);
    bool placed = false;
    QString error;
    if (dropped) {
        ::close(s->fd);
    } else if (failed) {
        ::unlink(tmp.constData());
        ::close(s->fd);
    } else if (::close(s->fd) != 0 || ::rename(tmp.constData(), QFile::encodeName(s->target).constData()) != 0) {
        error = systemError(errno);
        ::unlink(tmp.constData());
    } else {
        placed = true;
    }
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!error.isEmpty()) {
        s->failed = true;
        s->error = error;
    }
    s->placed = placed;
    s->finished = true;
    wakeOwner(*s);
}

// Runs work on a thread of its own while the calling thread's event loop
// turns, and gives its answer.
bool runAside(const std::function<bool()>& work) {
    struct Shared {
        std::mutex mutex;
        bool done = false;
        bool result = false;
    };
    const auto shared = std::make_shared<Shared>();
    QObject waker;
    std::thread worker([&] {
        const bool result = work();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = result;
        shared->done = true;
        QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
    });
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->done) {
                break;
            }
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    return shared->result;
}

} // namespace

BackgroundFile::BackgroundFile(const QString& target)
    : m_state(std::make_shared<State>()), m_waker(std::make_unique<QObject>()) {
    m_state->target = target;
    m_state->tmp = temporaryNameFor(target);
}

BackgroundFile::~BackgroundFile() {
    drop();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->waker = nullptr;
}

bool BackgroundFile::open() {
    const QByteArray tmp = QFile::encodeName(m_state->tmp);
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_state->error = systemError(errno);
        return false;
    }
    m_state->fd = fd;
    std::thread(runWriter, m_state).detach();
    return true;
}

bool BackgroundFile::write(const QByteArray& bytes) {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->failed || m_state->fd < 0) {
            return false;
        }
        m_state->queue.push_back(bytes);
        m_state->queued += bytes.size();
    }
    m_state->work.notify_one();
    return true;
}

bool BackgroundFile::behind() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->queued > kBehindBytes;
}

void BackgroundFile::finish() {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->ending = true;
    }
    m_state->work.notify_one();
}

bool BackgroundFile::finished() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->finished;
}

bool BackgroundFile::placed() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->placed;
}

void BackgroundFile::turnEvents() {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const State& s = *m_state;
        const bool running = s.fd >= 0 && !s.dropped && !s.finished;
        const bool waited = s.ending || s.queued > kBehindBytes;
        if (!running || !waited) {
            return;
        }
        m_state->waker = m_waker.get();
    }
    // Returns when the writer has moved on or another event came.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->waker = nullptr;
}

bool BackgroundFile::drop() {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        State& s = *m_state;
        if (s.fd < 0 || s.dropped || s.finished) {
            return !s.placed;
        }
        if (s.placing) {
            return false;
        }
        s.dropped = true;
    }
    m_state->work.notify_all();
    ::unlink(QFile::encodeName(m_state->tmp).constData());
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->nameGone = true;
    }
    m_state->work.notify_all();
    return true;
}

QString BackgroundFile::errorString() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->error;
}

// ---- PDF ----

PdfPages::PdfPages(QPrinter* printer, const QString& path)
    : m_printer(printer), m_path(path), m_tmp(temporaryNameFor(path)) {}

PdfPages::~PdfPages() {
    abandon();
}

QPainter* PdfPages::begin() {
    QFile::remove(m_tmp);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(m_tmp);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer)) {
        m_painter.reset();
        QFile::remove(m_tmp);
        return nullptr;
    }
    return m_painter.get();
}

bool PdfPages::newPage() {
    return m_painter && m_printer->newPage() && m_printer->printerState() != QPrinter::Error;
}

bool PdfPages::finish(const std::function<bool()>& stopped) {
    if (!m_painter) {
        return false;
    }
    const bool ended = m_painter->end() && m_printer->printerState() != QPrinter::Error;
    m_painter.reset();
    if (!ended) {
        QFile::remove(m_tmp);
        return false;
    }
    return finishPdf(m_tmp, m_path, stopped);
}

void PdfPages::abandon() {
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
        QFile::remove(m_tmp);
    }
}

bool pdfComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    constexpr qint64 tailBytes = 256;
    if (!file.seek(qMax<qint64>(0, size - tailBytes))) {
        return false;
    }
    const QByteArray tail = file.read(tailBytes);
    const int at = tail.lastIndexOf("startxref");
    if (at < 0) {
        return false;
    }
    const QList<QByteArray> words = tail.mid(at + 9).simplified().split(' ');
    if (words.size() != 2 || words.at(1) != "%%EOF") {
        return false;
    }
    bool ok = false;
    const qint64 offset = words.at(0).toLongLong(&ok);
    if (!ok || offset < 0 || offset >= size || !file.seek(offset)) {
        return false;
    }
    return file.read(4) == "xref";
}

bool finishPdf(const QString& tmp, const QString& target, const std::function<bool()>& stopped) {
    if (!pdfComplete(tmp)) {
        QFile::remove(tmp);
        return false;
    }
    // The flush to disk, and the rename, which frees the blocks of a file
    // it replaces, wait on the disk: the calling thread's events run
    // meanwhile. A Stop seen during the flush drops the file before it
    // takes the target's place.
    const QByteArray name = QFile::encodeName(tmp);
    const bool synced = runAside([&] {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return ok;
    });
    if (!synced || (stopped && stopped())) {
        runAside([&] { return ::unlink(name.constData()) == 0; });
        return false;
    }
    return runAside([&] { return replaceFile(tmp, target); });
}

bool setDesignPaper(QPrinter* printer, const QSizeF& pageUnits) {
    constexpr double unitsPerMm = 4.0;
    const double shortSide = qMin(pageUnits.width(), pageUnits.height()) / unitsPerMm;
    const double longSide = qMax(pageUnits.width(), pageUnits.height()) / unitsPerMm;
    if (!(shortSide > 0)) {
        return false;
    }
    // Sizes typed in inches come back in millimetres with rounding, so a
    // paper within a few points of a standard one is that one.
    const QPageSize paper(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (!paper.isValid()) {
        return false;
    }
    printer->setPageSize(paper);
    printer->setPageOrientation(pageUnits.width() > pageUnits.height() ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    return true;
}

QString withPdfSuffix(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path;
}

QString reportNotShownText(const QString& path) {
    return StaticTranslate::t(QStringLiteral("The report was saved as %1, but no program could be started to show it."))
        .arg(QDir::toNativeSeparators(path));
}

} // namespace hxreports
