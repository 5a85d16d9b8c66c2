#include "platform/GateHead.h"

#include <cstring>

namespace hxplatform {
namespace gatehead {

namespace {

void fail(Request& request, int status, const QByteArray& text, const QString& reason) {
    request.status = status;
    request.statusText = text;
    request.reason = reason;
}

// "host:port" or "[v6]:port"; false when it is neither.
bool parseAuthority(const QString& authority, QString& host, quint16& port) {
    QString portText;
    if (authority.startsWith(QLatin1Char('['))) {
        const int close = authority.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return false;
        }
        host = authority.mid(1, close - 1);
        const QString rest = authority.mid(close + 1);
        if (!rest.startsWith(QLatin1Char(':'))) {
            return false;
        }
        portText = rest.mid(1);
    } else {
        const int colon = authority.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            return false;
        }
        host = authority.left(colon);
        portText = authority.mid(colon + 1);
        if (host.contains(QLatin1Char(':'))) {
            return false;
        }
    }
    // Digits only: toInt would also take a sign and blanks.
    if (portText.isEmpty() || portText.size() > 5) {
        return false;
    }
    for (const QChar c : portText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    const int number = portText.toInt();
    // A host is a name (in its ASCII form) or an address: no blanks,
    // slashes, at signs or brackets inside.
    for (const QChar c : host) {
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char('[') ||
            c == QLatin1Char(']') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() >= 0x7f) {
            return false;
        }
    }
    if (number <= 0 || number > 65535 || host.isEmpty()) {
        return false;
    }
    port = quint16(number);
    return true;
}

void readCredentials(Request& request) {
    for (const QByteArray& header : qAsConst(request.headers)) {
        const int colon = header.indexOf(':');
        if (colon < 0 || header.left(colon).trimmed().toLower() != "proxy-authorization") {
            continue;
        }
        const QByteArray value = header.mid(colon + 1).trimmed();
        if (!value.toLower().startsWith("basic ")) {
            return;
        }
        const QByteArray decoded = QByteArray::fromBase64(value.mid(6).trimmed());
        const QString pair = QString::fromUtf8(decoded.constData(), decoded.size()); // a zero byte included
        const int split = pair.indexOf(QLatin1Char(':'));
        if (split < 0) {
            return;
        }
        request.hasCredentials = true;
        request.user = pair.left(split);
        request.password = pair.mid(split + 1);
        return;
    }
}

} // namespace

int headEnd(const QByteArray& received) {
    return received.indexOf("\r\n\r\n");
}

// A method or a header's name is a token: letters, digits and a few marks.
bool isToken(const QByteArray& text) {
    static const char marks[] = "!#$%&'*+-.^_`|~";
    for (const char c : text) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && (c == '\0' || !std::strchr(marks, c))) {
            return false;
        }
    }
    return !text.isEmpty();
}

Request parse(const QByteArray& head) {
    Request request;
    const QList<QByteArray> lines = head.split('\n');
    bool clean = true;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // A carriage return or a zero byte inside a line could end the line
        // for the server that gets it forwarded.
        clean = clean && !line.contains('\r') && !line.contains('\0');
        if (i > 0) {
            // A header is a name (a token, right before its colon) and a value.
            const int colon = line.indexOf(':');
            clean = clean && colon > 0 && isToken(line.left(colon));
            request.headers << line.trimmed();
        }
    }
    readCredentials(request);
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (!clean || requestLine.size() != 3 || !isToken(requestLine.at(0)) ||
        (requestLine.at(2) != "HTTP/1.1" && requestLine.at(2) != "HTTP/1.0")) {
        fail(request, 400, "Bad Request", QStringLiteral("Not an HTTP request."));
        return request;
    }
    request.method = requestLine.at(0);
    request.version = requestLine.at(2);
    const QByteArray target = requestLine.at(1);
    // A target is printable ASCII (a name in its ASCII form).
    for (const char c : target) {
        if (c < 0x21 || c > 0x7e) {
            fail(request, 400, "Bad Request", QStringLiteral("Not an HTTP request."));
            return request;
        }
    }
    if (request.method == "CONNECT") {
        request.tunnel = true;
        if (!parseAuthority(QString::fromLatin1(target), request.host, request.port)) {
            fail(request, 400, "Bad Request", QStringLiteral("Not a host and port."));
        }
        return request;
    }
    const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
    // No user information at all in the address, an empty one included.
    const int authorityStart = target.indexOf("//") + 2;
    int authorityEnd = target.size();
    for (const char c : {'/', '?', '#'}) {
        const int at = target.indexOf(c, authorityStart);
        if (at >= 0 && at < authorityEnd) {
            authorityEnd = at;
        }
    }
    const QByteArray authorityText = target.mid(authorityStart, authorityEnd - authorityStart);
    const bool userInfo = authorityStart < 2 || authorityText.contains('@');
    // The port as written (the address's parser wraps numbers that are too
    // large for one): digits only, within 1..65535, else none.
    const int colon = authorityText.lastIndexOf(':');
    const QByteArray portText = colon > authorityText.lastIndexOf(']') ? authorityText.mid(colon + 1) : QByteArray();
    bool portOk = portText.size() <= 5;
    for (const char c : portText) {
        portOk = portOk && c >= '0' && c <= '9';
    }
    const int writtenPort = portText.isEmpty() ? 80 : portText.toInt();
    portOk = portOk && writtenPort >= 1 && writtenPort <= 65535 && url.port(80) == writtenPort;
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() || userInfo || !portOk) {
        fail(request, 405, "Method Not Allowed", QStringLiteral("Only CONNECT and requests for http addresses are served."));
        return request;
    }
    request.url = url;
    request.host = url.host(QUrl::FullyEncoded);
    request.port = quint16(url.port(80));
    return request;
}

QByteArray forwardHead(const Request& request) {
    QByteArray path = request.url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty()) {
        path = "/";
    }
    if (request.url.hasQuery()) {
        path += '?' + request.url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray head = request.method + ' ' + path + ' ' + request.version + "\r\n";
    bool hasHost = false;
    for (const QByteArray& header : request.headers) {
        const QByteArray name = header.left(header.indexOf(':')).trimmed().toLower();
        if (name.isEmpty() || name == "proxy-authorization" || name == "proxy-connection" || name == "connection" ||
            name == "keep-alive") {
            continue;
        }
        hasHost = hasHost || name == "host";
        head += header + "\r\n";
    }
    if (!hasHost) {
        head += "Host: " + request.url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    }
    return head + "Connection: close\r\n\r\n";
}

} // namespace gatehead
} // namespace hxplatform
