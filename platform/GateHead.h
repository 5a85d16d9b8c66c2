#pragma once
// The connection gate's reading of a request head (ConnectionGate): what a
// client asks for (a tunnel to host:port, or an http address) and with which
// credentials. Nothing here touches a socket, so every head can be tried
// on it alone.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace hxplatform {
namespace gatehead {

// The most a request's head may take.
constexpr int kMaxHeadBytes = 64 * 1024;

// Where the head ends in the bytes received so far: the offset of the blank
// line ("\r\n\r\n"), or -1 while it has not come.
int headEnd(const QByteArray& received);

struct Request {
    // 0 when the request is one the gate serves; else the status of its
    // answer (400 not a request or not a host and port, 405 not served).
    int status = 0;
    QByteArray statusText;
    QString reason;

    // Whether a Proxy-Authorization header of the Basic scheme came, and the
    // user and password it carries (the first such header counts).
    bool hasCredentials = false;
    QString user;
    QString password;

    bool tunnel = false; // CONNECT
    QByteArray method;
    QString host;        // without brackets
    quint16 port = 0;
    QUrl url;            // absolute form: the address asked for
    QByteArray version;
    QList<QByteArray> headers; // each without its line end, trimmed
};

// Reads a head (without the blank line that ends it).
Request parse(const QByteArray& head);

// The request as the server is to get it: origin form, without the gate's
// credentials, and asking the server to close the connection after its
// answer, so that each connection to the gate carries one answer of one host.
QByteArray forwardHead(const Request& request);

} // namespace gatehead
} // namespace hxplatform
