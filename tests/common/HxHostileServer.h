#pragma once
// A hostile host on 127.0.0.1 for the bounded-reply tests. It answers every
// request from a thread of its own, as fast as the peer takes the bytes:
// unlike HttpServer it does not wait for the test's event loop, so Qt's
// network thread can run ahead of the reader as it does with a fast host.

#include <QAtomicInt>
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QThread>

namespace hxtest {

// The most the process has held in memory since it started or since the
// last resetPeak(), in bytes; -1 when unknown.
qint64 peakResidentBytes();
// Starts the peak anew at what the process holds now, so a test measures
// its own growth, not an earlier one's. False when the system refused.
bool resetPeak();

class HostileServer : public QThread {
public:
    enum class Answer {
        Flood,      // an endless chunked body
        GzipBomb,   // a gzip body (chunked) that inflates to bombBytes zeros
        DeflateBomb, // the same as a zlib stream, sent as "deflate"
        HugeChunk,  // one chunk announced as 0x7fffffffffffffff bytes, then zeros without end (32 MB/s)
    };
    // The bombs are made once per process and kept.
    static constexpr qint64 bombBytes = 1024LL * 1024 * 1024;

    explicit HostileServer(Answer answer) : m_answer(answer) {}
    ~HostileServer() override;
    // False when it could not listen.
    bool start();
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path = QStringLiteral("/hostile")) const;
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port.loadAcquire()); }
    // Requests answered so far.
    int requests() const { return m_requests.loadAcquire(); }
    // The compressed bytes of a bomb answer.
    static QByteArray bomb(Answer answer);

protected:
    void run() override;

private:
    Answer m_answer;
    QAtomicInt m_port{0};
    QAtomicInt m_stop{0};
    QAtomicInt m_requests{0};
};

} // namespace hxtest

// Answers go into test tables as a column.
Q_DECLARE_METATYPE(hxtest::HostileServer::Answer)
