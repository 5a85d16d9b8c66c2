#pragma once
// Files put in place safely: written to a temporary beside the target and
// renamed over it in one step once whole and on disk.

#include <QByteArray>
#include <QString>

#include <memory>

class QObject;

namespace hxplatform {

// A name beside target for its temporary copy.
QString temporaryNameFor(const QString& target);
// Renames tmp over target in one step; removes tmp and returns false when
// that fails.
bool replaceFile(const QString& tmp, const QString& target);

// A file written by a thread of its own into a temporary beside its target,
// so that the thread that hands it the bytes (the window's) never waits on
// the disk: not for a write, not for the flush to disk that comes before the
// file is put in place, and not for the freeing of a dropped file's blocks.
// The file is put in place only once it is whole and on disk.
class BackgroundFile {
public:
    explicit BackgroundFile(const QString& target);
    // Drops the file unless it was put in place.
    ~BackgroundFile();
    BackgroundFile(const BackgroundFile&) = delete;
    BackgroundFile& operator=(const BackgroundFile&) = delete;

    // Creates the temporary and starts the writer; false (errorString()
    // says why) when the temporary cannot be made.
    bool open();
    // Hands bytes to the writer. False once a write has failed.
    bool write(const QByteArray& bytes);
    // Whether the writer is behind by more than kBehindBytes.
    bool behind() const;
    // No more bytes: the writer writes what is left, flushes the file to
    // disk and renames it over the target.
    void finish();
    // Whether the writer has done all it was given (after finish(): the
    // file in place, or failed and removed).
    bool finished() const;
    // Whether the file is whole under its name.
    bool placed() const;
    // Turns the calling thread's event loop until the writer is no longer
    // behind or, after finish(), until it has finished, or until an event
    // was handled: the caller looks again after each turn (a Stop may have
    // come).
    void turnEvents();
    // The file will not be put in place: the temporary's name goes at once,
    // its bytes are freed by the writer. False when it is too late (the file
    // is already being put in place, or is).
    bool drop();
    QString errorString() const;

    // What the writer may lag behind the bytes handed to it.
    static constexpr qint64 kBehindBytes = qint64(16) << 20;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QObject> m_waker;
};

} // namespace hxplatform
