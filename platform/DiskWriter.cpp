/*
 * Runs disk jobs one at a time on a background thread and posts their results to the thread the
 * writer object lives in. The public calls fill a Job and queue it under the mutex; runThread()
 * takes it out, works through a Runner and answers with tell(). New content goes into a temporary
 * or unnamed file and gets the target's name as the last step, so nobody finds half a file there.
 * The same mutex guards the flags by which cancel(), append() and finishStream() reach a job that
 * is already running.
 */
#include "platform/DiskWriter.h"

#include "platform/BackgroundFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hxplatform {

namespace {

// Progress is told at most this often, so a quick disk does not flood the window.
constexpr auto kProgressStep = std::chrono::milliseconds(100);

// strerror() answers in the encoding of the locale, hence fromLocal8Bit().
QString writerError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// One request with all it needs; kind decides which fields count. The caller's thread fills it
// before enqueue(), after which the writer's thread works on it, and what both sides still change
// is in the guarded part at the end. It is held by shared_ptr because the queue, the writer's
// thread and posted answers can each be the last to need it.
struct DiskWriter::Job {
    enum class Kind { Write, Stream, FlushFiles, FlushFolder, Copy, Remove, Rename, Run };
    Kind kind = Kind::Run;
    JobId id = 0;
    // The folder itself for FlushFolder, the path to delete for Remove.
    QString target;
    QString source; // of a copy, of a rename
    QStringList files;
    QByteArray bytes;
    Flush flush = Flush::EachFile;
    bool newName = false; // of writeNewFile
    Task task;
    // Tells a job given no context, which is answered regardless, from one whose context has been
    // destroyed; the null QPointer looks the same in both cases.
    bool hasContext = false;
    QPointer<QObject> context; // read on the window's thread only
    Done done;
    Progress progress;
    std::chrono::steady_clock::time_point lastProgress{};

    // Guarded by the writer's mutex.
    std::deque<QByteArray> pieces;
    // No more pieces will come; those already in the queue are still written before the job ends.
    bool streamEnded = false;
    // Set by cancel(), or by the writer's thread itself when it shuts down before a stream was
    // finished.
    bool cancelled = false;
    bool placing = false; // its file is being renamed into place: too late to cancel
    bool finished = false;
    // Makes append() refuse further pieces once the stream's file could not be made or written.
    bool failed = false;
};

namespace {

// What runs one job on the writer's thread: every request to the disk goes
// through it, so the test hook sees each and a cancel is seen between two.
class Runner : public DiskWriter::Work {
public:
    // Keeps references to the job, the mutex and the hook, so all three have to outlive the
    // runner; runThread() holds them for the length of one job.
    Runner(DiskWriter::Job& job, std::mutex& mutex, const std::function<void()>& hook,
           std::function<void(qint64, qint64)> report)
        : m_job(job), m_mutex(mutex), m_hook(hook), m_report(std::move(report)) {}

    bool cancelled() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_job.cancelled;
    }
    void progress(qint64 done, qint64 total) override { m_report(done, total); }

    void request() const {
        if (m_hook) {
            m_hook();
        }
    }

    // Claims the rename: false when the job was cancelled first.
    bool startPlacing() {
        // The lock decides the race with cancel(): either the cancel came first and nothing is
        // renamed, or placing is set first and cancel() answers that it is too late.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_job.cancelled) {
            return false;
        }
        m_job.placing = true;
        return true;
    }

    // Errors name the target, the file the user knows. A temporary of the
    // same name left by a write that never ended (the program killed) is
    // removed and the creation tried once more; only then, so a write where
    // none is left asks the disk for nothing more than the creation.
    int createTemporary(const QString& tmp, const QString& target, QString* error) {
        const QByteArray name = QFile::encodeName(tmp);
        request();
        // O_EXCL makes the creation fail if the name exists, so a file left there is not written
        // into by mistake. The mode 0666 is narrowed by the process's umask.
        int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            request();
            ::unlink(name.constData());
            request();
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (fd < 0) {
            *error = target + QStringLiteral(": ") + writerError(errno);
        }
        return fd;
    }

    // A file without a name in target's folder, or -1 where the system
    // cannot make one (the caller then uses a temporary name).
    int createUnnamed(const QString& target) {
#if defined(O_TMPFILE)
        request();
        // O_TMPFILE takes a folder, not a file name. It has to be the target's own folder because
        // the later hard link cannot cross file systems. A file system without support for this
        // also gives a negative result, and the caller goes on with a temporary name.
        return ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                      O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
#else
        Q_UNUSED(target);
        return -1;
#endif
    }

    // Ends a file of createUnnamed(): flushed when asked, then given
    // target's name (never over a file that has it); on any failure, or
    // when cancelled, closed, which leaves nothing.
    bool placeUnnamed(int fd, const QString& target, DiskWriter::Flush flush, bool ok, QString* error,
                      bool* cancelled) {
        if (ok && flush == DiskWriter::Flush::EachFile) {
            request();
            if (::fsync(fd) != 0) {
                *error = target + QStringLiteral(": ") + writerError(errno);
                ok = false;
            }
        }
        *cancelled = ok && !startPlacing();
        if (ok && !*cancelled) {
            // The open file has no path of its own, so the link is made through its entry in
            // /proc, for descriptor 7 "/proc/self/fd/7". AT_SYMLINK_FOLLOW makes linkat() link the
            // file behind that entry and not the entry itself. Unlike rename(), linkat() fails
            // with EEXIST when the target exists.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            request();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                         AT_SYMLINK_FOLLOW) != 0) {
                *error = target + QStringLiteral(": ") + writerError(errno);
                ok = false;
            }
        }
        if (::close(fd) != 0 && ok) {
            // The bytes may not all be on the disk: the name goes again.
            *error = target + QStringLiteral(": ") + writerError(errno);
            request();
            ::unlink(QFile::encodeName(target).constData());
            ok = false;
        }
        return ok && !*cancelled;
    }

    // Writes the whole range or fails with error set. One call may take fewer bytes than asked: of
    // 1,048,576 bytes it may accept 700,000, and the next round then asks for the other 348,576.
    // Cancelling is not looked at here; callers check it between their pieces.
    bool writeAll(int fd, const char* data, qint64 size, QString* error) {
        while (size > 0) {
            request();
            const ssize_t n = ::write(fd, data, size_t(qMin(size, DiskWriter::kPieceBytes)));
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A result of 0 sets no errno, so it is reported as a full disk; going round again
            // could loop forever.
            if (n <= 0) {
                *error = m_job.target + QStringLiteral(": ") + writerError(n < 0 ? errno : ENOSPC);
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }

    // Ends a temporary: flushed when asked, closed, renamed over target; on
    // any failure, or when cancelled, removed.
    bool place(int fd, const QString& tmp, const QString& target, DiskWriter::Flush flush, bool ok, QString* error,
               bool* cancelled) {
        const QByteArray tmpName = QFile::encodeName(tmp);
        // The flush has to come before the rename: otherwise a power cut could leave the target's
        // name on a file whose bytes never reached the disk.
        if (ok && flush == DiskWriter::Flush::EachFile) {
            request();
            if (::fsync(fd) != 0) {
                *error = target + QStringLiteral(": ") + writerError(errno);
                ok = false;
            }
        }
        // close() can report a write error that was held back until now. It runs in every case to
        // free the descriptor, but its error is kept only if nothing failed earlier, so the first
        // cause is the one told.
        if (::close(fd) != 0 && ok) {
            *error = target + QStringLiteral(": ") + writerError(errno);
            ok = false;
        }
        *cancelled = ok && !startPlacing();
        if (ok && !*cancelled) {
            request();
            // rename() replaces an existing target in one step: others see either the old file or
            // the whole new one.
            if (::rename(tmpName.constData(), QFile::encodeName(target).constData()) == 0) {
                return true;
            }
            *error = target + QStringLiteral(": ") + writerError(errno);
        }
        // Reached after a failed write, flush, close or rename and after a cancel; the target has
        // not been touched.
        request();
        ::unlink(tmpName.constData());
        return false;
    }

private:
    DiskWriter::Job& m_job;
    std::mutex& m_mutex;
    const std::function<void()>& m_hook;
    std::function<void(qint64, qint64)> m_report;
};

// Flushes one file or, with O_DIRECTORY in flags, one folder. A read-only descriptor is enough for
// fsync(). error is written only on failure, so a caller going through many paths keeps the text
// of the last one that failed.
bool syncPath(const QString& path, int flags, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        *error = path + QStringLiteral(": ") + writerError(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) {
        *error = path + QStringLiteral(": ") + writerError(errno);
    }
    ::close(fd);
    return ok;
}

} // namespace

DiskWriter::DiskWriter(QObject* parent) : QObject(parent) {
    // The thread uses the mutex, the condition and the queue at once. m_thread is the last member
    // declared, and the start is in the body, so all of them exist by then.
    m_thread = std::thread([this] { runThread(); });
}

// Blocks until the queue is worked off, including a task of run() in progress. The join has to
// happen here, before the members the thread uses are destroyed.
DiskWriter::~DiskWriter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

DiskWriter* DiskWriter::shared() {
    // A QPointer turns null when the application object deletes the writer, so a later call does
    // not return a dangling pointer.
    static QPointer<DiskWriter> writer;
    if (!writer) {
        writer = new DiskWriter(QCoreApplication::instance());
    }
    return writer;
}

// Puts a finished job description in the queue and returns its number. Numbers start at 1, so 0 is
// not given to a job. The id is set and the bytes are counted under the lock, before the writer's
// thread can see the job; a stream adds 0 here and is counted piece by piece in append().
DiskWriter::JobId DiskWriter::enqueue(std::shared_ptr<Job> job) {
    JobId id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_nextId++;
        job->id = id;
        m_pending += job->bytes.size();
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_all();
    return id;
}

namespace {

// Fills what the job kinds have in common; the caller adds its own fields before enqueue().
std::shared_ptr<DiskWriter::Job> makeJob(DiskWriter::Job::Kind kind, QObject* context, DiskWriter::Done done,
                                         DiskWriter::Progress progress = {}) {
    auto job = std::make_shared<DiskWriter::Job>();
    job->kind = kind;
    job->hasContext = context != nullptr;
    job->context = context;
    job->done = std::move(done);
    job->progress = std::move(progress);
    return job;
}

} // namespace

// The QByteArray is shared, not copied, so queueing a large file costs no second buffer as long as
// the caller leaves its own unchanged.
DiskWriter::JobId DiskWriter::writeFile(const QString& target, const QByteArray& bytes, Flush flush, QObject* context,
                                        Done done, Progress progress) {
    auto job = makeJob(Job::Kind::Write, context, std::move(done), std::move(progress));
    job->target = target;
    job->bytes = bytes;
    job->flush = flush;
    return enqueue(std::move(job));
}

DiskWriter::JobId DiskWriter::writeNewFile(const QString& target, const QByteArray& bytes, Flush flush,
                                           QObject* context, Done done) {
    auto job = makeJob(Job::Kind::Write, context, std::move(done));
    job->target = target;
    job->bytes = bytes;
    job->flush = flush;
    // Sends the job through createUnnamed() and placeUnnamed() where the system allows it.
    job->newName = true;
    return enqueue(std::move(job));
}

DiskWriter::JobId DiskWriter::openStream(const QString& target, Flush flush, QObject* context, Done done,
                                         Progress progress) {
    auto job = makeJob(Job::Kind::Stream, context, std::move(done), std::move(progress));
    job->target = target;
    job->flush = flush;
    return enqueue(std::move(job));
}

// Call it with m_mutex held. The running job is looked at first because it has already left the
// queue. A finished job is in neither place and gives null, which is how late calls for it come to
// nothing.
std::shared_ptr<DiskWriter::Job> DiskWriter::findLocked(JobId id) const {
    if (m_current && m_current->id == id) {
        return m_current;
    }
    for (const auto& job : m_queue) {
        if (job->id == id) {
            return job;
        }
    }
    return nullptr;
}

// Pieces may be added while the stream still waits in the queue; they are held in memory until its
// turn. After false the stream still has to be finished or cancelled, since its job goes on
// waiting and holds up those behind it.
bool DiskWriter::append(JobId stream, const QByteArray& bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto job = findLocked(stream);
        if (!job || job->kind != Job::Kind::Stream || job->streamEnded || job->cancelled || job->failed) {
            return false;
        }
        job->pieces.push_back(bytes);
        m_pending += bytes.size();
    }
    m_wake.notify_all();
    return true;
}

// An id that is no longer known is ignored.
void DiskWriter::finishStream(JobId stream) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto job = findLocked(stream)) {
            job->streamEnded = true;
        }
    }
    m_wake.notify_all();
}

qint64 DiskWriter::pendingBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

// Given after a group of Flush::Later jobs it covers their files, because the queue has put those
// in place by then.
DiskWriter::JobId DiskWriter::flushFiles(const QStringList& files, QObject* context, Done done) {
    auto job = makeJob(Job::Kind::FlushFiles, context, std::move(done));
    job->files = files;
    return enqueue(std::move(job));
}

DiskWriter::JobId DiskWriter::flushFolder(const QString& folder, QObject* context, Done done) {
    auto job = makeJob(Job::Kind::FlushFolder, context, std::move(done));
    job->target = folder;
    return enqueue(std::move(job));
}

DiskWriter::JobId DiskWriter::copyFile(const QString& source, const QString& target, Flush flush, QObject* context,
                                       Done done, Progress progress) {
    auto job = makeJob(Job::Kind::Copy, context, std::move(done), std::move(progress));
    job->source = source;
    job->target = target;
    job->flush = flush;
    return enqueue(std::move(job));
}

DiskWriter::JobId DiskWriter::remove(const QString& path, QObject* context, Done done) {
    auto job = makeJob(Job::Kind::Remove, context, std::move(done));
    job->target = path;
    return enqueue(std::move(job));
}

DiskWriter::JobId DiskWriter::rename(const QString& from, const QString& to, QObject* context, Done done) {
    auto job = makeJob(Job::Kind::Rename, context, std::move(done));
    job->source = from;
    job->target = to;
    return enqueue(std::move(job));
}

DiskWriter::JobId DiskWriter::run(Task task, QObject* context, Done done, Progress progress) {
    auto job = makeJob(Job::Kind::Run, context, std::move(done), std::move(progress));
    job->task = std::move(task);
    return enqueue(std::move(job));
}

// A queued job is taken out and answered from here. For a running one only the flag is set: the
// writer's thread sees it at its next check, cleans up and answers itself.
bool DiskWriter::cancel(JobId id) {
    std::shared_ptr<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto job = findLocked(id);
        if (!job || job->cancelled || job->placing || job->finished) {
            return false;
        }
        job->cancelled = true;
        if (job != m_current) {
            for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
                if (*it == job) {
                    m_queue.erase(it);
                    break;
                }
            }
            // The writer's thread will not see these bytes any more, so they leave the pending
            // count here: the whole content of a file, or the pieces handed to a stream that had
            // not begun.
            m_pending -= job->bytes.size();
            for (const QByteArray& piece : job->pieces) {
                m_pending -= piece.size();
            }
            job->finished = true;
            dropped = job;
        }
    }
    // Wakes a running stream that is waiting for its next piece, so that it sees the flag.
    m_wake.notify_all();
    if (dropped) {
        DiskOutcome outcome;
        outcome.cancelled = true;
        tell(dropped, outcome);
    }
    return true;
}

// runThread() copies the hook when it takes a job, so a change applies from the next job on.
void DiskWriter::setBeforeRequestHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

// Queued even when called from the object's own thread, so done does not run inside cancel(). The
// lambda shares the job and keeps its callbacks alive until they are delivered.
void DiskWriter::tell(const std::shared_ptr<Job>& job, const DiskOutcome& outcome) {
    QMetaObject::invokeMethod(
        this,
        [job, outcome] {
            if (job->done && (!job->hasContext || job->context)) {
                job->done(outcome);
            }
        },
        Qt::QueuedConnection);
}

// Call it on the writer's thread, since lastProgress is used without the lock. After a report at 0
// ms, those at 40 and 99 ms are dropped and one at 120 ms passes; a report with done equal to
// total passes at any time, so the end is not lost.
void DiskWriter::tellProgress(const std::shared_ptr<Job>& job, qint64 done, qint64 total) {
    if (!job->progress) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (done != total && now - job->lastProgress < kProgressStep) {
        return;
    }
    job->lastProgress = now;
    QMetaObject::invokeMethod(
        this,
        [job, done, total] {
            if (!job->hasContext || job->context) {
                job->progress(done, total);
            }
        },
        Qt::QueuedConnection);
}

// The writer thread's loop: take the next job, carry it out by its kind, mark it finished, post
// its outcome. Each kind leaves its result in ok, error and cancelled, which are turned into one
// DiskOutcome at the end.
void DiskWriter::runThread() {
    for (;;) {
        std::shared_ptr<Job> job;
        std::function<void()> hook;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_ending; });
            // An empty queue here means the writer is ending; jobs still queued at that point are
            // done first.
            if (m_queue.empty()) {
                return;
            }
            job = m_queue.front();
            m_queue.pop_front();
            // Set under the same lock that empties the queue's front, so findLocked() finds the
            // job at every moment.
            m_current = job;
            hook = m_hook;
        }
        Runner runner(*job, m_mutex, hook, [this, &job](qint64 done, qint64 total) { tellProgress(job, done, total); });
        DiskOutcome outcome;
        QString error;
        bool cancelled = false;
        bool ok = false;
        switch (job->kind) {
        case Job::Kind::Write: {
            const QString tmp = temporaryNameFor(job->target);
            // A result of -1 leads to the temporary name and place(), as for an ordinary write.
            const int unnamed = job->newName ? runner.createUnnamed(job->target) : -1;
            const int fd = unnamed >= 0 ? unnamed : runner.createTemporary(tmp, job->target, &error);
            if (fd < 0) {
                break;
            }
            bool written = true;
            const qint64 total = job->bytes.size();
            // With 2,621,440 bytes the pieces are 1,048,576, 1,048,576 and 524,288 long, and a
            // cancel is noticed before each. Empty content skips the loop and still gives an empty
            // file.
            for (qint64 at = 0; written && at < total; at += kPieceBytes) {
                if (runner.cancelled()) {
                    written = false;
                    break;
                }
                const qint64 size = qMin(kPieceBytes, total - at);
                written = runner.writeAll(fd, job->bytes.constData() + at, size, &error);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_pending -= size;
                }
                outcome.bytes = at + size;
                tellProgress(job, outcome.bytes, total);
            }
            // Takes the pieces not reached out of the pending count. If the 2,621,440 bytes were
            // cancelled after the first piece, the remaining 1,572,864 go here.
            if (!written) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pending -= total - outcome.bytes;
            }
            ok = unnamed >= 0 ? runner.placeUnnamed(fd, job->target, job->flush, written, &error, &cancelled)
                              : runner.place(fd, tmp, job->target, job->flush, written, &error, &cancelled);
            // A write that stopped without an error text can only have been cancelled, as
            // writeAll() sets one when it fails.
            cancelled = cancelled || (!written && error.isEmpty());
            break;
        }
        case Job::Kind::Stream: {
            const QString tmp = temporaryNameFor(job->target);
            const int fd = runner.createTemporary(tmp, job->target, &error);
            bool written = fd >= 0;
            // Without a file the loop below still runs and takes the pieces already handed over,
            // so the pending count comes down.
            if (!written) {
                std::lock_guard<std::mutex> lock(m_mutex);
                job->failed = true;
            }
            for (;;) {
                QByteArray piece;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    // Waits on the same condition as the queue. The lock is released meanwhile, so
                    // append(), finishStream() and cancel() can get in.
                    m_wake.wait(lock, [&] {
                        return !job->pieces.empty() || job->streamEnded || job->cancelled || m_ending;
                    });
                    // When the writer ends, pieces already handed over are still taken first; only
                    // an empty queue without finishStream() counts as cancelled. A stream that was
                    // finished goes on to be placed even then.
                    if (job->cancelled || (job->pieces.empty() && !job->streamEnded)) {
                        // Cancelled, or the writer ends before the stream did: nothing is placed.
                        job->cancelled = true;
                        for (const QByteArray& left : job->pieces) {
                            m_pending -= left.size();
                        }
                        job->pieces.clear();
                        written = false;
                        break;
                    }
                    // All pieces are taken and finishStream() was called: the normal end.
                    if (job->pieces.empty()) {
                        break;
                    }
                    piece = std::move(job->pieces.front());
                    job->pieces.pop_front();
                }
                // After a failed write the rest is taken and not written.
                if (written) {
                    written = runner.writeAll(fd, piece.constData(), piece.size(), &error);
                    if (!written) {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        job->failed = true;
                    }
                }
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_pending -= piece.size();
                }
                outcome.bytes += piece.size();
                // The total is not known while pieces may still come, so 0 is passed; the report
                // after the loop gives the final size as both numbers.
                tellProgress(job, outcome.bytes, 0);
            }
            if (written) {
                tellProgress(job, outcome.bytes, outcome.bytes);
            }
            if (fd >= 0) {
                ok = runner.place(fd, tmp, job->target, job->flush, written, &error, &cancelled);
            }
            // An earlier write error wins over a later cancel, because its text is already in
            // error.
            cancelled = cancelled || (!ok && error.isEmpty());
            break;
        }
        case Job::Kind::FlushFiles: {
            ok = true;
            QStringList folders;
            for (const QString& file : job->files) {
                runner.request();
                // syncPath() stands before "&& ok" so that the remaining files are flushed even
                // after one has failed.
                ok = syncPath(file, O_RDONLY, &error) && ok;
                const QString folder = QFileInfo(file).absolutePath();
                if (!folders.contains(folder)) {
                    folders.append(folder);
                }
            }
            // A file's name is stored in its folder, which needs a flush of its own. For /a/1,
            // /a/2 and /b/3 that makes three files and then the two folders /a and /b.
            for (const QString& folder : folders) {
                runner.request();
                ok = syncPath(folder, O_RDONLY | O_DIRECTORY, &error) && ok;
            }
            break;
        }
        case Job::Kind::FlushFolder: {
            runner.request();
            const int fd = ::open(QFile::encodeName(job->target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                error = job->target + QStringLiteral(": ") + writerError(errno);
                break;
            }
#if defined(Q_OS_LINUX)
            // One call flushes the whole file system the folder is on, files outside the folder
            // included.
            ok = ::syncfs(fd) == 0;
            if (!ok) {
                error = job->target + QStringLiteral(": ") + writerError(errno);
            }
#else
            ok = true;
            QDirIterator it(job->target, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                runner.request();
                ok = syncPath(it.next(), O_RDONLY, &error) && ok;
            }
            ok = ::fsync(fd) == 0 && ok;
#endif
            ::close(fd);
            break;
        }
        case Job::Kind::Copy: {
            runner.request();
            const int in = ::open(QFile::encodeName(job->source).constData(), O_RDONLY | O_CLOEXEC);
            if (in < 0) {
                error = job->source + QStringLiteral(": ") + writerError(errno);
                break;
            }
            struct stat info {};
            // Serves the progress reports only; the copy itself reads until the end of the source,
            // whatever size was given here.
            const qint64 total = ::fstat(in, &info) == 0 ? qint64(info.st_size) : 0;
            const QString tmp = temporaryNameFor(job->target);
            const int fd = runner.createTemporary(tmp, job->target, &error);
            if (fd < 0) {
                ::close(in);
                break;
            }
            QByteArray buffer(int(kPieceBytes), Qt::Uninitialized);
            bool written = true;
            for (;;) {
                if (runner.cancelled()) {
                    written = false;
                    break;
                }
                const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0) {
                    error = job->source + QStringLiteral(": ") + writerError(errno);
                    written = false;
                    break;
                }
                if (n == 0) {
                    break;
                }
                written = runner.writeAll(fd, buffer.constData(), n, &error);
                if (!written) {
                    break;
                }
                outcome.bytes += n;
                tellProgress(job, outcome.bytes, total);
            }
            ::close(in);
            // Also called after a failed read or a cancel: with written false it closes and
            // removes the temporary.
            ok = runner.place(fd, tmp, job->target, job->flush, written, &error, &cancelled);
            cancelled = cancelled || (!ok && error.isEmpty());
            break;
        }
        case Job::Kind::Remove: {
            const QFileInfo info(job->target);
            runner.request();
            // isDir() follows links, so a link to a folder is sorted out here: the link itself is
            // removed and the folder it points to keeps its files.
            if (info.isDir() && !info.isSymLink()) {
                ok = QDir(job->target).removeRecursively();
                if (!ok) {
                    error = job->target + QStringLiteral(": ") + QCoreApplication::translate("DiskWriter", "could not be removed");
                }
            } else {
                // ENOENT means the path is already gone, which is what was asked for.
                ok = ::unlink(QFile::encodeName(job->target).constData()) == 0 || errno == ENOENT;
                if (!ok) {
                    error = job->target + QStringLiteral(": ") + writerError(errno);
                }
            }
            break;
        }
        case Job::Kind::Rename:
            runner.request();
            // Works within one file system; across two, rename() fails with EXDEV and nothing is
            // copied instead.
            ok = ::rename(QFile::encodeName(job->source).constData(), QFile::encodeName(job->target).constData()) == 0;
            if (!ok) {
                error = job->target + QStringLiteral(": ") + writerError(errno);
            }
            break;
        case Job::Kind::Run:
            runner.request();
            ok = job->task && job->task(runner, &error);
            // A task that returns false after a cancel counts as cancelled even if it set an
            // error; one that returns true has succeeded despite it.
            cancelled = !ok && runner.cancelled();
            break;
        }
        {
            // From here on cancel() and append() no longer find the job, so the outcome about to
            // be posted is its one answer.
            std::lock_guard<std::mutex> lock(m_mutex);
            job->finished = true;
            m_current.reset();
        }
        outcome.ok = ok;
        // Success wins: a job whose work was completed is not reported as cancelled.
        outcome.cancelled = !ok && cancelled;
        outcome.errorString = ok || outcome.cancelled ? QString() : error;
        tell(job, outcome);
    }
}

} // namespace hxplatform
