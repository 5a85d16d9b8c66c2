/*
 * Cuts the bytes of local TCP connections into HTTP requests and answers them from per-path
 * tables. Each connection has a buffer of its own; once a request in it is complete, it is
 * recorded, its path without the query picks the reply, and the reply goes out at once, after a
 * delay, or as a stream without end. The handlers need the event loop of the server's thread, so a
 * test must keep it turning while it waits for an answer. Two free functions take multipart bodies
 * apart and make PNG pictures.
 */
#include "tests/common/HxHttpServer.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace hxtest {

HttpServer::HttpServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

bool HttpServer::start() {
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 HttpServer::port() const {
    return m_server.serverPort();
}

QString HttpServer::url(const QString& path) const {
    // The path goes in last, so a percent escape such as %20 in it is not taken for a place marker
    // by arg().
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpServer::setReply(const QByteArray& path, const HttpReply& reply) {
    m_replies.insert(path, reply);
}

void HttpServer::setReplyHeaders(const QByteArray& path, const QList<QPair<QByteArray, QByteArray>>& headers) {
    m_headers.insert(path, headers);
}

void HttpServer::setReplyDelay(const QByteArray& path, int ms) {
    m_delays.insert(path, ms);
}

void HttpServer::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            // One read may bring more than one request; the loop takes them off the buffer until
            // what is left is incomplete.
            for (;;) {
                const int headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0) {
                    return;
                }
                HttpRequest request;
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                // "GET /a?x=1 HTTP/1.1" gives the method GET and the path /a?x=1; value() yields
                // an empty string where a word is missing.
                request.path = first.value(1);
                for (int i = 1; i < lines.size(); ++i) {
                    const int colon = lines[i].indexOf(':');
                    if (colon > 0) {
                        // Names are lowered so that lookups need one spelling only; a repeated
                        // header keeps its last value.
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                               lines[i].mid(colon + 1).trimmed());
                    }
                }
                const int length = request.headers.value("content-length", "0").toInt();
                // The 4 is the CRLF CRLF that ends the headers: with headerEnd 100 and a body of 7
                // bytes, 111 bytes must be there.
                if (buffer->size() < headerEnd + 4 + length) {
                    return; // wait for the body
                }
                request.body = buffer->mid(headerEnd + 4, length);
                buffer->remove(0, headerEnd + 4 + length);
                m_requests << request;

                QByteArray path = request.path;
                const int query = path.indexOf('?');
                if (query >= 0) {
                    path.truncate(query);
                }
                const HttpReply reply = m_replies.value(path, defaultReply);
                // Streamed replies branch off here, so the extra headers and the delay set for a
                // path act on ordinary replies only.
                if (!reply.streamChunk.isEmpty()) {
                    stream(socket, reply);
                    emit requestReceived();
                    return;
                }
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason + "\r\n";
                out += "Content-Type: " + reply.contentType + "\r\n";
                out += "Content-Length: " +
                       QByteArray::number(reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size()) +
                       "\r\n";
                for (const auto& header : m_headers.value(path)) {
                    out += header.first + ": " + header.second + "\r\n";
                }
                out += "Connection: close\r\n\r\n";
                out += reply.body;
                const int delay = m_delays.value(path);
                if (delay > 0) {
                    // The peer may hang up during the delay, and the socket then deletes itself;
                    // the QPointer turns null and the reply is dropped.
                    QPointer<QTcpSocket> later(socket);
                    QTimer::singleShot(delay, this, [later, out] {
                        if (later) {
                            later->write(out);
                            later->disconnectFromHost();
                        }
                    });
                    emit requestReceived();
                    return;
                }
                socket->write(out);
                // disconnectFromHost() closes only after the queued bytes are written, so the
                // reply is not cut off.
                socket->disconnectFromHost();
                emit requestReceived();
            }
        });
    }
}

void HttpServer::stream(QTcpSocket* socket, const HttpReply& reply) {
    const bool chunked = reply.declaredLength < 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                    : "Content-Length: " + QByteArray::number(reply.declaredLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // Chunked framing puts the size in hex before the data: 65536 bytes go out as 10000, CRLF, the
    // data, CRLF. No closing chunk of size 0 follows, which is what leaves the body without an
    // end.
    const auto framed = [chunked](const QByteArray& bytes) {
        return chunked ? QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n" : bytes;
    };
    socket->write(head);
    if (!reply.body.isEmpty()) {
        socket->write(framed(reply.body));
    }
    const QByteArray piece = framed(reply.streamChunk);
    const QPointer<QTcpSocket> alive(socket);
    // A piece goes out whenever the last one has left (or at each tick), so
    // the server never queues more than a piece or two.
    const auto sendPiece = [this, alive, piece, size = reply.streamChunk.size()] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState && alive->bytesToWrite() < 2 * piece.size()) {
            alive->write(piece);
            m_streamed += size;
        }
    };
    if (reply.streamIntervalMs > 0) {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, sendPiece);
        timer->start(reply.streamIntervalMs);
    } else {
        // The bytesWritten signal asks for the next piece, so the peer's reading sets the pace.
        // The socket is the context object, so the connection ends with it.
        connect(socket, &QTcpSocket::bytesWritten, socket, sendPiece);
        sendPiece();
    }
}

int HttpServer::requestCount(const QByteArray& path) const {
    int count = 0;
    for (const HttpRequest& request : m_requests) {
        const int query = request.path.indexOf('?');
        if ((query >= 0 ? request.path.left(query) : request.path) == path) {
            ++count;
        }
    }
    return count;
}

QList<MultipartPart> parseMultipart(const HttpRequest& request) {
    QList<MultipartPart> parts;
    const QByteArray type = request.headers.value("content-type");
    const int b = type.indexOf("boundary=");
    if (b < 0) {
        return parts;
    }
    // The 9 skips the text boundary= itself. A quoted value loses its quotes: "ab" becomes ab, and
    // the delimiter is then --ab.
    QByteArray boundary = type.mid(b + 9);
    if (boundary.startsWith('"')) {
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    int pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (request.body.mid(pos, 2) == "--") {
            break;
        }
        pos += 2; // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for along with
        // it and stays out of the part's body. A part with no delimiter after it is dropped.
        const int next = request.body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) {
            break;
        }
        const QByteArray chunk = request.body.mid(pos, next - pos);
        const int headerEnd = chunk.indexOf("\r\n\r\n");
        MultipartPart part;
        for (const QByteArray& line : chunk.left(headerEnd).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0) {
                part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
        }
        part.body = chunk.mid(headerEnd + 4);
        parts << part;
        // Skips that CRLF only, so pos stands on the dashes of the next delimiter, where the loop
        // expects it.
        pos = next + 2;
    }
    return parts;
}

QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace hxtest
