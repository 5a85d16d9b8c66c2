#include "platform/BackgroundFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace hxplatform {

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

} // namespace hxplatform
