/*
 * Serves, from a thread of its own, replies meant to strain their reader: a small compressed body
 * that unpacks to a huge one, chunks without end, or one chunk of enormous size. start prepares
 * the compressed body, starts the thread and waits for the port; run then handles one connection
 * at a time with blocking socket calls, so it needs no event loop. Port, stop flag and counts pass
 * between the threads as atomics, and a mutex guards the compressed bodies. The destructor raises
 * the stop flag, which run's loops look at, and waits for the thread.
 */
#include "tests/common/HxHostileServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <zlib.h>

namespace hxtest {
namespace {

// bombBytes zeros deflated at the best ratio; windowBits 31 writes gzip,
// 15 a zlib stream.
QByteArray deflateZeros(int windowBits) {
    // zlib reads the allocator fields in deflateInit2; zeroed, they select its own allocator.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return QByteArray();
    }
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    // The same megabyte is fed again and again, so the unpacked size never sits in memory. The
    // total is rounded up to whole megabytes: 2.5 would take three rounds, the third with
    // Z_FINISH.
    for (qint64 fed = 0; fed < HostileServer::bombBytes; fed += zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        const int flush = fed + zeros.size() >= HostileServer::bombBytes ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A full buffer means more output may be waiting. After Z_FINISH, Z_OK means that the
        // stream has not ended yet, so deflate is called until it says otherwise.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result == Z_OK));
    }
    deflateEnd(&stream);
    return out;
}

// The size is in hexadecimal: 65536 bytes go out after "10000". Empty input would give the chunk
// that ends a body, so callers pass some bytes.
QByteArray chunk(const QByteArray& bytes) {
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

// A listening socket whose connections speak TLS with the given
// certificate.
class TlsServer : public QTcpServer {
public:
    // Files that cannot be opened leave certificate and key empty, and nothing is reported here.
    TlsServer(const QString& certificate, const QString& key) {
        QFile certFile(certificate);
        QFile keyFile(key);
        if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
            m_certificate = QSslCertificate(certFile.readAll());
            m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
        }
    }

protected:
    // Only begins the handshake, with certificate and key set beforehand; run waits for its end.
    // addPendingConnection is what lets nextPendingConnection find the socket.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket;
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Reads one request's head; false when the peer went.
bool readRequest(QTcpSocket* socket, QByteArray* pending) {
    // pending may already hold a whole head, read while the last reply was being sent, and then
    // the socket is not touched. Five seconds of silence count as a peer that went.
    while (!pending->contains("\r\n\r\n")) {
        if (socket->state() != QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
            return false;
        }
        if (!socket->waitForReadyRead(5000) && socket->bytesAvailable() == 0) {
            return false;
        }
        *pending += socket->readAll();
    }
    // Bytes after the blank line stay for the next call. Requests are taken to have no body.
    pending->remove(0, pending->indexOf("\r\n\r\n") + 4);
    return true;
}

} // namespace

HostileServer::~HostileServer() {
    // Has to come before wait(), or the thread would go on listening.
    m_stop.storeRelease(1);
    wait();
}

bool HostileServer::start() {
    if (m_answer == Answer::GzipBomb || m_answer == Answer::DeflateBomb) {
        bomb(m_answer); // made here, not while a reply waits
    }
    QThread::start();
    // Waits at most 500 * 10 ms, five seconds. The port is 0 until the thread has tried to listen,
    // and -1 if that failed.
    for (int i = 0; i < 500 && m_port.loadAcquire() == 0; ++i) {
        QThread::msleep(10);
    }
    return m_port.loadAcquire() > 0;
}

QString HostileServer::url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_certificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(m_port.loadAcquire())
        .arg(path);
}

QByteArray HostileServer::bomb(Answer answer) {
    static QMutex mutex;
    static QByteArray gzip;
    static QByteArray zlib;
    // Held while the body is made, so a second server that wants the same one waits for it rather
    // than making it again. An empty result of a failed deflate is not kept, and the next call
    // tries anew.
    QMutexLocker lock(&mutex);
    QByteArray& made = answer == Answer::GzipBomb ? gzip : zlib;
    if (made.isEmpty()) {
        made = deflateZeros(answer == Answer::GzipBomb ? 31 : 15);
    }
    return made;
}

void HostileServer::run() {
    // Made here and not in start, because Qt's sockets belong to the thread that creates them.
    std::unique_ptr<QTcpServer> listening(m_certificate.isEmpty() ? new QTcpServer
                                                                  : new TlsServer(m_certificate, m_key));
    QTcpServer& server = *listening;
    if (!server.listen(QHostAddress::LocalHost)) {
        m_port.storeRelease(-1);
        return;
    }
    m_port.storeRelease(server.serverPort());
    const bool isBomb = m_answer == Answer::GzipBomb || m_answer == Answer::DeflateBomb;
    const QByteArray body = isBomb ? bomb(m_answer) : QByteArray();
    const QByteArray flood = chunk(QByteArray(64 * 1024, 'f'));
    const QByteArray zeros(64 * 1024, '\0');
    while (!m_stop.loadAcquire()) {
        // The short wait bounds how long a raised stop flag goes unseen.
        if (!server.waitForNewConnection(50)) {
            continue;
        }
        // Deleted at the end of each round, which closes the connection, and before the server it
        // came from.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (auto* tls = qobject_cast<QSslSocket*>(socket.get())) {
            if (!tls->waitForEncrypted(20000)) {
                continue;
            }
        }
        QByteArray pending;
        // A bomb ends, so the peer may ask again on the same connection.
        while (!m_stop.loadAcquire() && readRequest(socket.get(), &pending)) {
            m_requests.fetchAndAddOrdered(1);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                              "Transfer-Encoding: chunked\r\n";
            if (isBomb) {
                head += m_answer == Answer::GzipBomb ? "Content-Encoding: gzip\r\n" : "Content-Encoding: deflate\r\n";
            } else {
                head += "Connection: close\r\n";
            }
            socket->write(head + "\r\n");
            // The size is the largest signed 64-bit number, so the chunk never ends in practice
            // and what follows is bare data without further framing. A given m_total of 1048576 is
            // announced as "100000" instead.
            if (m_answer == Answer::HugeChunk || (m_answer == Answer::UnpacedChunk && m_total == 0)) {
                socket->write("7fffffffffffffff\r\n");
            } else if (m_answer == Answer::UnpacedChunk) {
                socket->write(QByteArray::number(m_total, 16) + "\r\n");
            }
            if (m_answer == Answer::UnpacedChunk) {
                sendUnpaced(socket.get());
                break;
            }
            qint64 sent = 0;
            while (!m_stop.loadAcquire() && socket->state() == QAbstractSocket::ConnectedState) {
                // Writes only while little is queued; otherwise a slow reader would make Qt's
                // write buffer grow without limit.
                if (socket->bytesToWrite() < 256 * 1024) {
                    if (isBomb) {
                        if (sent >= body.size()) {
                            socket->write("0\r\n\r\n");
                            break;
                        }
                        // A body of 150000 bytes goes out as 65536, 65536 and 18928.
                        const QByteArray piece = body.mid(int(sent), 64 * 1024);
                        socket->write(chunk(piece));
                        sent += piece.size();
                    } else {
                        socket->write(m_answer == Answer::HugeChunk ? zeros : flood);
                        if (m_answer == Answer::HugeChunk) {
                            // About 32 MB/s, a fast line to the internet.
                            // Qt reads one chunk past its read buffer limit
                            // for as long as bytes come without a pause:
                            // what the kernel holds for the socket, up to
                            // its receive buffer, and what keeps coming
                            // while it reads. A sender on this machine at
                            // memory speed can keep that going.
                            QThread::usleep(2000);
                        }
                    }
                }
                // Without an event loop this call is what moves the bytes. What the peer sent
                // meanwhile is kept for readRequest.
                socket->waitForBytesWritten(50);
                pending += socket->readAll();
            }
            if (!isBomb) {
                break;
            }
            socket->waitForBytesWritten(1000);
        }
    }
}

void HostileServer::sendUnpaced(QTcpSocket* socket) {
    // Writes whenever the socket has taken the last ones, so the kernel's
    // buffer is never left empty; the sender runs in the measured process,
    // so what it keeps waiting is small.
    const QByteArray zeros(64 * 1024, '\0');
    qint64 sent = 0;
    while (!m_stop.loadAcquire() && socket->state() == QAbstractSocket::ConnectedState &&
           (m_total == 0 || sent < m_total)) {
        while (socket->bytesToWrite() < 8 * zeros.size() && (m_total == 0 || sent < m_total)) {
            // The last piece is cut to fit the announced size: for 100000 bytes, 65536 and then
            // 34464.
            const qint64 piece = m_total == 0 ? zeros.size() : qMin<qint64>(zeros.size(), m_total - sent);
            socket->write(zeros.constData(), piece);
            sent += piece;
        }
        socket->waitForBytesWritten(50);
        // Leaves out what Qt still queues: with 524288 written and 131072 waiting it stores
        // 393216.
        m_sent.storeRelease(sent - socket->bytesToWrite());
        socket->readAll();
    }
    // Ends the chunk and the body once every announced byte was written. A peer that leaves
    // earlier gets no ending.
    if (m_total > 0 && sent >= m_total) {
        socket->write("\r\n0\r\n\r\n");
        socket->waitForBytesWritten(1000);
    }
}

} // namespace hxtest
