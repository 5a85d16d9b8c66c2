#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests: it records
// every request and answers from a table of canned replies by path.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QMetaType>
#include <QTcpServer>

namespace hxtest {

struct HttpRequest {
    QByteArray method;
    QByteArray path; // with the query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/plain";
    QByteArray body;
    // Content-Length announced in place of the body's size (a reply cut
    // short); -1 announces the size.
    qint64 declaredLength = -1;
    // A body that never ends: after `body`, streamChunk is sent again and
    // again, every streamIntervalMs (0: as fast as the peer takes it), until
    // the peer closes. Sent chunked unless declaredLength is set.
    QByteArray streamChunk{};
    int streamIntervalMs = 0;
    // The status line's reason phrase.
    QByteArray reason = "X";
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(QObject* parent = nullptr);
    // Listens on 127.0.0.1 at a free port; false when that fails.
    bool start();
    quint16 port() const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path = QString()) const;
    // The reply for a path (without the query); others get defaultReply.
    void setReply(const QByteArray& path, const HttpReply& reply);
    // Further header lines of the reply for a path.
    void setReplyHeaders(const QByteArray& path, const QList<QPair<QByteArray, QByteArray>>& headers);
    // The reply for a path leaves this long after its request came.
    void setReplyDelay(const QByteArray& path, int ms);
    HttpReply defaultReply{404, "text/plain", "not found"};
    const QList<HttpRequest>& requests() const { return m_requests; }
    // Bytes of streamed bodies sent so far.
    qint64 streamedBytes() const { return m_streamed; }
    // Requests for a path (without the query) so far.
    int requestCount(const QByteArray& path) const;

signals:
    void requestReceived();

private:
    void onConnection();
    QTcpServer m_server;
    QHash<QByteArray, HttpReply> m_replies;
    QHash<QByteArray, QList<QPair<QByteArray, QByteArray>>> m_headers;
    QHash<QByteArray, int> m_delays;
    QList<HttpRequest> m_requests;
    qint64 m_streamed = 0;
    void stream(QTcpSocket* socket, const HttpReply& reply);
};

// Hostile answers for the bounded-reply tests, each of `fill` bytes: one
// that announces 3 GB and streams toward it, a chunked body that never ends,
// and one byte a second of an announced 100.
inline HttpReply hugeAnnouncedReply(char fill) {
    HttpReply reply;
    reply.declaredLength = 3LL * 1000 * 1000 * 1000;
    reply.streamChunk = QByteArray(64 * 1024, fill);
    return reply;
}
inline HttpReply endlessReply(char fill) {
    HttpReply reply;
    reply.streamChunk = QByteArray(64 * 1024, fill);
    return reply;
}
inline HttpReply trickleReply(char fill) {
    HttpReply reply;
    reply.declaredLength = 100;
    reply.streamChunk = QByteArray(1, fill);
    reply.streamIntervalMs = 1000;
    return reply;
}

// Splits a multipart/form-data body into its parts: name -> {headers, body}.
struct MultipartPart {
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};
QList<MultipartPart> parseMultipart(const HttpRequest& request);

// A red PNG of w by h pixels, for pictures the server hands out.
QByteArray pngBytes(int w = 4, int h = 4);

} // namespace hxtest

// Replies go into test tables as a column.
Q_DECLARE_METATYPE(hxtest::HttpReply)
