#pragma once
// Telling that code opened no file. OpenWatch counts, through inotify, the
// opens of the files in one folder while it lives. FifoGuard makes a named
// pipe there: a reader that opens it would wait for a writer for ever, so
// after a bound the guard opens the writing end itself, the reader gets an
// empty file and the test fails instead of hanging.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hxtest {

class OpenWatch {
public:
    explicit OpenWatch(const QString& folder) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) {
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
        }
    }
    ~OpenWatch() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }
    // Opens of files in the folder since the watch began.
    int opens() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->mask & IN_OPEN) {
                    ++m_opens;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_opens;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
    int m_opens = 0;
};

class FifoGuard {
public:
    explicit FifoGuard(const QString& path, std::chrono::milliseconds bound = std::chrono::milliseconds(3000))
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made) {
            m_thread = std::thread([this, bound] { release(bound); });
        }
    }
    ~FifoGuard() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool isValid() const { return m_made; }
    // Whether a reader waited on the pipe until the guard let it go.
    bool released() const { return m_released; }

private:
    void release(std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!m_stop) {
            if (std::chrono::steady_clock::now() >= deadline) {
                // Succeeds only while a reader has the pipe open.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    m_released = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// The traps of the rich-text tests, in a folder of their own: a style sheet
// file and a named pipe, with a watch of the opens in that folder. Text that
// names target() must be shown without a file being opened there.
class ResourceTraps {
public:
    // The style sheet is written before the watch begins.
    ResourceTraps()
        : m_marker(writeMarker(m_dir.filePath(QStringLiteral("marker.css")))),
          m_fifo(m_dir.filePath(QStringLiteral("pipe.css"))), m_watch(m_dir.path()) {}
    bool isValid() const { return m_marker && m_fifo.isValid() && m_watch.isValid(); }
    // The pipe's path or the style sheet's.
    QString target(bool pipe) const {
        return m_dir.filePath(pipe ? QStringLiteral("pipe.css") : QStringLiteral("marker.css"));
    }
    // Whether a reader waited on the pipe until its guard let it go.
    bool pipeReleased() const { return m_fifo.released(); }
    int opens() { return m_watch.opens(); }

private:
    static bool writeMarker(const QString& path) {
        QFile marker(path);
        return marker.open(QIODevice::WriteOnly) && marker.write("p { color: red }") > 0;
    }
    QTemporaryDir m_dir;
    bool m_marker = false;
    FifoGuard m_fifo;
    OpenWatch m_watch;
};

} // namespace hxtest
