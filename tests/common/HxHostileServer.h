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

class QTcpSocket;

namespace hxtest {

class HostileServer : public QThread {
public:
    enum class Answer {
        Flood,      // an endless chunked body
        GzipBomb,   // a gzip body (chunked) that inflates to bombBytes zeros
        DeflateBomb, // the same as a zlib stream, sent as "deflate"
        HugeChunk,  // one chunk announced as 0x7fffffffffffffff bytes, then zeros without end (32 MB/s)
        UnpacedChunk, // the same, written as fast as the socket takes it (memory speed on this machine)
    };
    // The bombs are made once per process and kept.
    static constexpr qint64 bombBytes = 1024LL * 1024 * 1024;

    explicit HostileServer(Answer answer) : m_answer(answer) {}
    ~HostileServer() override;
    // An unpaced chunk of this many bytes (announced as such), then the end
    // of the body; 0: without end. Before start().
    void setTotalBytes(qint64 bytes) { m_total = bytes; }
    // Answers over TLS with this certificate and key (PEM files). Before start().
    void setTls(const QString& certificatePath, const QString& keyPath) {
        m_certificate = certificatePath;
        m_key = keyPath;
    }
    // False when it could not listen.
    bool start();
    // "http://127.0.0.1:<port>" + path ("https://" over TLS).
    QString url(const QString& path = QStringLiteral("/hostile")) const;
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port.loadAcquire()); }
    // Requests answered so far.
    int requests() const { return m_requests.loadAcquire(); }
    // Body bytes the socket took so far.
    qint64 sentBytes() const { return m_sent.loadAcquire(); }
    // The compressed bytes of a bomb answer.
    static QByteArray bomb(Answer answer);

protected:
    void run() override;

private:
    void sendUnpaced(QTcpSocket* socket);

private:
    Answer m_answer;
    QAtomicInt m_port{0};
    QAtomicInt m_stop{0};
    QAtomicInt m_requests{0};
    QAtomicInteger<qint64> m_sent{0};
    qint64 m_total = 0;
    QString m_certificate;
    QString m_key;
};

} // namespace hxtest

// Answers go into test tables as a column.
Q_DECLARE_METATYPE(hxtest::HostileServer::Answer)
