#pragma once
// The one writer aside from the window. The window hands it jobs (bytes to
// put in a file, a copy, a flush, a removal, a rename) and hears, on its own
// thread, when each is done; it never waits on the disk itself. The jobs run
// one after the other, in the order they were given, on one thread, so a job
// given after another sees the other's files in place (a collection saved
// after its photos names only photos that are on disk).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace hxplatform {

// How a job ended, as told to its context.
struct DiskOutcome {
    bool ok = false;
    // Cancelled before it was done: nothing of it was left, the target is as
    // it was.
    bool cancelled = false;
    // Why it failed, with the system's own text; empty when ok or cancelled.
    QString errorString;
    // Bytes written or copied.
    qint64 bytes = 0;
};

class DiskWriter : public QObject {
    Q_OBJECT
public:
    using JobId = quint64;
    using Done = std::function<void(const DiskOutcome&)>;
    // Bytes done and bytes in all (0 when not known yet).
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // What a file job does before its rename.
    enum class Flush {
        EachFile, // the file is flushed to disk before it takes the target's name
        Later,    // no flush: a flushFiles()/flushFolder() job follows for many files at once
    };

    // What a job of run() can ask while it works.
    class Work {
    public:
        virtual ~Work() = default;
        virtual bool cancelled() const = 0;
        virtual void progress(qint64 done, qint64 total) = 0;
    };
    // A job of the caller's own; it returns false with error set when it fails.
    using Task = std::function<bool(Work& work, QString* error)>;

    // Made on the window's thread: contexts live there and answers arrive there.
    explicit DiskWriter(QObject* parent = nullptr);
    // Does the jobs still queued (a file being saved is put in place), cancels
    // the streamed files not yet finished, and ends the writer's thread.
    ~DiskWriter() override;

    // The program's one writer, made on first use, owned by the application
    // object. Call it first from the window's thread.
    static DiskWriter* shared();

    // Every job is told to done on the writer's own thread (the window's,
    // queued), exactly once, unless context was given and is gone by then.
    // progress, when given, is told at most ten times a second and once
    // more with the last byte.

    // Writes bytes into a temporary beside target and renames it over target.
    JobId writeFile(const QString& target, const QByteArray& bytes, Flush flush, QObject* context, Done done,
                    Progress progress = {});
    // Writes bytes to target, a name no file has (one of its own, as the
    // image store's): the file is made without a name and given target's
    // once whole, never over a file that has it meanwhile (the job then
    // fails), so nothing of it is left under any name when the program is
    // killed meanwhile, and the disk is asked for no temporary name's
    // creation, removal or rename. Where the system cannot make a file
    // without a name, as writeFile().
    JobId writeNewFile(const QString& target, const QByteArray& bytes, Flush flush, QObject* context, Done done);
    // The same with the bytes handed over in pieces by append(); the job waits
    // for its bytes (later jobs wait behind it) until finishStream().
    JobId openStream(const QString& target, Flush flush, QObject* context, Done done, Progress progress = {});
    // False once the stream failed, was cancelled or finished.
    bool append(JobId stream, const QByteArray& bytes);
    void finishStream(JobId stream);
    // Bytes handed to the writer and not yet written, over all jobs.
    qint64 pendingBytes() const;

    // Flushes these files, and the folders that hold their names, to disk.
    JobId flushFiles(const QStringList& files, QObject* context, Done done);
    // Flushes the whole file system that holds folder to disk (each file
    // under it, then, where the system cannot do that at once).
    JobId flushFolder(const QString& folder, QObject* context, Done done);

    // Copies source to a temporary beside target in large pieces and renames
    // it over target.
    JobId copyFile(const QString& source, const QString& target, Flush flush, QObject* context, Done done,
                   Progress progress = {});
    // Removes a file, or a folder with all it holds. A path that is not
    // there is no failure.
    JobId remove(const QString& path, QObject* context, Done done);
    // Renames from over to in one step.
    JobId rename(const QString& from, const QString& to, QObject* context, Done done);
    // Runs task on the writer's thread, in its turn.
    JobId run(Task task, QObject* context, Done done, Progress progress = {});

    // A job queued is dropped; one running stops at its next piece and
    // removes what it made. Either way its answer says cancelled. False when
    // it is too late (the job is done, or its file is being put in place).
    bool cancel(JobId job);

    // Tests: called on the writer's thread before each request to the disk
    // (before a job of run() starts, for that job).
    void setBeforeRequestHook(std::function<void()> hook);

    // The size of the pieces a file is written and copied in.
    static constexpr qint64 kPieceBytes = qint64(1) << 20;

    struct Job;

private:
    JobId enqueue(std::shared_ptr<Job> job);
    void runThread();
    void tell(const std::shared_ptr<Job>& job, const DiskOutcome& outcome);
    void tellProgress(const std::shared_ptr<Job>& job, qint64 done, qint64 total);
    std::shared_ptr<Job> findLocked(JobId id) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::shared_ptr<Job> m_current;
    JobId m_nextId = 1;
    bool m_ending = false;
    qint64 m_pending = 0;
    std::function<void()> m_hook;
    std::thread m_thread;
};

} // namespace hxplatform
