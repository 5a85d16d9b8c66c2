#include "platform/ConnectionGate.h"

#include "platform/LocalAddress.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostInfo>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QRunnable>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <arpa/inet.h>

namespace hxplatform {

namespace {

// The most a request's head may take, in bytes and in time.
constexpr int kMaxHeadBytes = 64 * 1024;
constexpr int kHeadTimeLimitMs = 30000;
// How long the connection to a checked address may take.
constexpr int kConnectTimeLimitMs = 20000;
// What the gate holds of one direction of a connection: it reads from one
// side only while the other side has less than this waiting to be sent.
constexpr qint64 kRelayBufferBytes = 256 * 1024;
// Lookups that may run at once; more wait their turn (within their time limit).
constexpr int kResolverThreads = 16;

const QString kEngineUser = QStringLiteral("web");

struct KindName {
    ReplyKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {
    {ReplyKind::Page, "page"},         {ReplyKind::Picture, "picture"},
    {ReplyKind::CloudApi, "cloudapi"}, {ReplyKind::CloudFile, "cloudfile"},
    {ReplyKind::CloudPackage, "cloudpackage"}, {ReplyKind::Notice, "notice"},
    {ReplyKind::AddOn, "addon"},       {ReplyKind::Upload, "upload"},
};

// What the credentials of a connection allow.
struct Client {
    bool valid = false;
    bool localRule = true; // local addresses refused unless listed
    qint64 maxBytes = 0;   // 0: no limit on what the connection passes on
};

// User names: "web" for the engine; "<kind>[+endpoint][;<bytes>|;unbounded]"
// for the program's own managers.
Client clientFor(const QString& user) {
    Client client;
    if (user == kEngineUser) {
        client.valid = true;
        return client;
    }
    QString kindText = user.section(QLatin1Char(';'), 0, 0);
    const QString bytesText = user.section(QLatin1Char(';'), 1);
    if (kindText.endsWith(QLatin1String("+endpoint"))) {
        client.localRule = false;
        kindText.chop(int(qstrlen("+endpoint")));
    }
    for (const KindName& entry : kKindNames) {
        if (kindText == QLatin1String(entry.name)) {
            client.valid = true;
            client.maxBytes = replyBounds(entry.kind).maxBytes;
        }
    }
    if (client.valid && bytesText == QLatin1String("unbounded")) {
        client.maxBytes = 0;
    } else if (client.valid && !bytesText.isEmpty()) {
        bool ok = false;
        const qint64 bytes = bytesText.toLongLong(&ok);
        client.valid = ok && bytes > 0;
        client.maxBytes = bytes;
    }
    return client;
}

qint64 nowMs() {
    static QElapsedTimer clock;
    static const bool started = (clock.start(), true);
    Q_UNUSED(started);
    return clock.elapsed();
}

// An address given as a number in the request: the IPv6 or dotted forms,
// and the shorter and other-base IPv4 forms a browser address bar takes
// ("2130706433", "0x7f.1"), which reach the same host.
QHostAddress literalAddress(const QString& host) {
    QHostAddress address;
    if (address.setAddress(host)) {
        return address;
    }
    in_addr v4{};
    if (::inet_aton(host.toLatin1().constData(), &v4) != 0) {
        return QHostAddress(ntohl(v4.s_addr));
    }
    return QHostAddress();
}

QByteArray httpAnswer(int status, const QByteArray& statusText, const QString& body,
                      const QByteArray& extraHeaders = QByteArray()) {
    const QByteArray text = body.toUtf8() + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText + "\r\n" + extraHeaders +
           "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(text.size()) +
           "\r\nConnection: close\r\nProxy-Connection: close\r\n\r\n" + text;
}

QString notFoundText(const QString& host) {
    return QStringLiteral("Refused: %1 was not found").arg(host);
}

QString tooSlowText(const QString& host) {
    return QStringLiteral("Refused: %1 did not resolve in time").arg(host);
}

} // namespace

class GateServer;

struct ConnectionGate::Shared {
    QMutex mutex;
    QString secret;
    quint16 port = 0;
    bool running = false;
    QHash<int, QStringList> listed;
    int nextListId = 1;
    Resolver resolver;
    QHash<QString, qint64> failedUntil; // lower-case name -> time it is asked again
    QHash<QString, QString> failedWhy;
    // "host:port" -> when and why the last connection to it was refused.
    QHash<QString, QPair<qint64, QString>> refusals;
    ConnectionGate* gate = nullptr;
    QThread* thread = nullptr;
    GateServer* server = nullptr;
    QThreadPool* pool = nullptr;

    bool isListed(const QString& host, quint16 port) {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(host);
        url.setPort(port);
        QMutexLocker lock(&mutex);
        for (const QStringList& entries : qAsConst(listed)) {
            if (isListedHost(url, entries)) {
                return true;
            }
        }
        return false;
    }

    static QString refusalKey(const QString& host, quint16 port) {
        return host.toLower() + QLatin1Char(':') + QString::number(port);
    }

    void notifyRefused(const QString& host, quint16 port, const QString& reason) {
        {
            QMutexLocker lock(&mutex);
            if (refusals.size() > 1000) {
                refusals.clear();
            }
            refusals.insert(refusalKey(host, port), qMakePair(nowMs(), reason));
        }
        ConnectionGate* target = gate;
        QMetaObject::invokeMethod(
            target, [target, host, reason] { emit target->refused(host, reason); }, Qt::QueuedConnection);
    }
};

namespace {

class GateSession;

} // namespace

// The listening socket and the connections, on the gate's thread.
class GateServer : public QTcpServer {
public:
    explicit GateServer(std::shared_ptr<ConnectionGate::Shared> shared) : m_shared(std::move(shared)) {}

    const std::shared_ptr<ConnectionGate::Shared>& shared() const { return m_shared; }

    // Starts a lookup on the pool; the answer comes back to the session with
    // this id on the gate's thread, unless it has gone.
    void resolve(quint64 session, const QString& name);
    void forget(quint64 session) { m_sessions.remove(session); }
    void deliver(quint64 session, const QList<QHostAddress>& addresses);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::shared_ptr<ConnectionGate::Shared> m_shared;
    QHash<quint64, QPointer<QObject>> m_sessions;
    quint64 m_nextSession = 1;
};

namespace {

class GateSession : public QObject {
public:
    GateSession(GateServer* server, quint64 id, qintptr descriptor)
        : QObject(server), m_server(server), m_id(id), m_shared(server->shared()) {
        m_client = new QTcpSocket(this);
        m_client->setSocketDescriptor(descriptor);
        m_client->setReadBufferSize(kRelayBufferBytes);
        connect(m_client, &QTcpSocket::readyRead, this, [this] { clientReadable(); });
        connect(m_client, &QTcpSocket::bytesWritten, this, [this] { pumpToClient(); });
        connect(m_client, &QTcpSocket::disconnected, this, [this] { sideClosed(); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { timedOut(); });
        m_timer.start(kHeadTimeLimitMs);
    }
    ~GateSession() override { m_server->forget(m_id); }

    void resolved(const QList<QHostAddress>& addresses) {
        if (m_state != State::Resolving) {
            return;
        }
        m_timer.stop();
        if (addresses.isEmpty()) {
            rememberFailure(notFoundText(m_host));
            refuse(404, "Not Found", notFoundText(m_host)); // Qt reads 404 from a proxy as "host not found"
            return;
        }
        checkAndConnect(addresses);
    }

private:
    enum class State { ReadingHead, Resolving, Connecting, Relaying, Closing };

    void clientReadable() {
        if (m_state == State::ReadingHead) {
            readHead();
        } else if (m_state == State::Relaying) {
            pumpToUpstream();
        }
        // While resolving and connecting the bytes wait in the socket.
    }

    void readHead() {
        m_head += m_client->readAll(); // at most the socket's read buffer
        const int end = m_head.indexOf("\r\n\r\n");
        if (end < 0 || end > kMaxHeadBytes) {
            if (m_head.size() > kMaxHeadBytes) {
                answerAndClose(httpAnswer(431, "Request Header Fields Too Large", QStringLiteral("Request too large.")));
            }
            return;
        }
        m_early = m_head.mid(end + 4); // bytes sent after the head: the body, or the tunnel's first bytes
        m_head.truncate(end);
        handleHead();
    }

    void handleHead() {
        const QList<QByteArray> lines = m_head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        QList<QByteArray> headers;
        for (int i = 1; i < lines.size(); ++i) {
            headers << lines.at(i).trimmed();
        }
        if (!authorise(headers)) {
            answerAndClose(httpAnswer(407, "Proxy Authentication Required", QStringLiteral("Proxy credentials needed."),
                                      "Proxy-Authenticate: Basic realm=\"Hoardex\"\r\n"));
            return;
        }
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
            answerAndClose(httpAnswer(400, "Bad Request", QStringLiteral("Not an HTTP request.")));
            return;
        }
        const QByteArray method = requestLine.at(0);
        const QByteArray target = requestLine.at(1);
        if (method == "CONNECT") {
            m_tunnel = true;
            if (!parseAuthority(QString::fromLatin1(target), 0)) {
                answerAndClose(httpAnswer(400, "Bad Request", QStringLiteral("Not a host and port.")));
                return;
            }
        } else {
            const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
            if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() ||
                !url.userInfo().isEmpty()) {
                answerAndClose(httpAnswer(405, "Method Not Allowed",
                                          QStringLiteral("Only CONNECT and requests for http addresses are served.")));
                return;
            }
            m_host = url.host();
            m_port = quint16(url.port(80));
            m_forward = forwardHead(method, url, requestLine.at(2), headers);
        }
        startResolving();
    }

    bool authorise(const QList<QByteArray>& headers) {
        for (const QByteArray& header : headers) {
            const int colon = header.indexOf(':');
            if (colon < 0 || header.left(colon).trimmed().toLower() != "proxy-authorization") {
                continue;
            }
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (!value.toLower().startsWith("basic ")) {
                return false;
            }
            const QString pair = QString::fromUtf8(QByteArray::fromBase64(value.mid(6).trimmed()));
            const int split = pair.indexOf(QLatin1Char(':'));
            if (split < 0) {
                return false;
            }
            QString secret;
            {
                QMutexLocker lock(&m_shared->mutex);
                secret = m_shared->secret;
            }
            if (secret.isEmpty() || !sameSecret(pair.mid(split + 1), secret)) {
                return false;
            }
            m_who = clientFor(pair.left(split));
            return m_who.valid;
        }
        return false;
    }

    static bool sameSecret(const QString& given, const QString& secret) {
        // Compared in full whatever differs, so the time taken tells nothing.
        const QByteArray a = given.toUtf8();
        const QByteArray b = secret.toUtf8();
        int differ = a.size() ^ b.size();
        for (int i = 0; i < b.size(); ++i) {
            differ |= (i < a.size() ? a.at(i) : 0) ^ b.at(i);
        }
        return differ == 0;
    }

    // "host:port" or "[v6]:port".
    bool parseAuthority(const QString& authority, int defaultPort) {
        QString host;
        QString portText;
        if (authority.startsWith(QLatin1Char('['))) {
            const int close = authority.indexOf(QLatin1Char(']'));
            if (close < 0) {
                return false;
            }
            host = authority.mid(1, close - 1);
            const QString rest = authority.mid(close + 1);
            if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) {
                return false;
            }
            portText = rest.mid(1);
        } else {
            const int colon = authority.lastIndexOf(QLatin1Char(':'));
            host = colon < 0 ? authority : authority.left(colon);
            portText = colon < 0 ? QString() : authority.mid(colon + 1);
            if (host.contains(QLatin1Char(':'))) {
                return false;
            }
        }
        bool ok = false;
        const int port = portText.isEmpty() ? defaultPort : portText.toInt(&ok);
        if ((!portText.isEmpty() && !ok) || port <= 0 || port > 65535 || host.isEmpty()) {
            return false;
        }
        m_host = host;
        m_port = quint16(port);
        return true;
    }

    // The request as the server is to get it: origin form, without the
    // gate's credentials, and asking the server to close the connection
    // after its answer, so that each connection to the gate carries one
    // answer of one host.
    static QByteArray forwardHead(const QByteArray& method, const QUrl& url, const QByteArray& version,
                                  const QList<QByteArray>& headers) {
        QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
        if (path.isEmpty()) {
            path = "/";
        }
        if (url.hasQuery()) {
            path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        }
        QByteArray head = method + ' ' + path + ' ' + version + "\r\n";
        bool hasHost = false;
        for (const QByteArray& header : headers) {
            const QByteArray name = header.left(header.indexOf(':')).trimmed().toLower();
            if (name.isEmpty() || name == "proxy-authorization" || name == "proxy-connection" ||
                name == "connection" || name == "keep-alive") {
                continue;
            }
            hasHost = hasHost || name == "host";
            head += header + "\r\n";
        }
        if (!hasHost) {
            head += "Host: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
        }
        return head + "Connection: close\r\n\r\n";
    }

    void startResolving() {
        const QHostAddress literal = literalAddress(m_host);
        if (!literal.isNull()) {
            checkAndConnect({literal});
            return;
        }
        const QString key = m_host.toLower();
        {
            QMutexLocker lock(&m_shared->mutex);
            const auto until = m_shared->failedUntil.constFind(key);
            if (until != m_shared->failedUntil.constEnd()) {
                if (*until > nowMs()) {
                    const QString why = m_shared->failedWhy.value(key);
                    lock.unlock();
                    refuse(404, "Not Found", why);
                    return;
                }
                m_shared->failedUntil.remove(key);
                m_shared->failedWhy.remove(key);
            }
        }
        m_state = State::Resolving;
        m_timer.start(ConnectionGate::kResolveTimeLimitMs);
        m_server->resolve(m_id, m_host);
    }

    void rememberFailure(const QString& why) {
        QMutexLocker lock(&m_shared->mutex);
        const QString key = m_host.toLower();
        m_shared->failedUntil.insert(key, nowMs() + ConnectionGate::kFailedNameMemoryMs);
        m_shared->failedWhy.insert(key, why);
    }

    void checkAndConnect(const QList<QHostAddress>& addresses) {
        const bool listed = m_shared->isListed(m_host, m_port);
        if (m_who.localRule && !listed) {
            for (const QHostAddress& address : addresses) {
                if (isLocalAddress(address)) {
                    refuse(403, "Forbidden", localAddressRefusal(m_host));
                    return;
                }
            }
        }
        // Every answer was checked; an IPv4 one is the likelier to be
        // reachable.
        QHostAddress chosen = addresses.first();
        for (const QHostAddress& address : addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                chosen = address;
                break;
            }
        }
        m_state = State::Connecting;
        m_upstream = new QTcpSocket(this);
        m_upstream->setReadBufferSize(kRelayBufferBytes);
        connect(m_upstream, &QTcpSocket::connected, this, [this] { upstreamConnected(); });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] { pumpToClient(); });
        connect(m_upstream, &QTcpSocket::bytesWritten, this, [this] { pumpToUpstream(); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { sideClosed(); });
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_state == State::Connecting) {
                m_timer.stop();
                // Qt reads 503 from a proxy as "connection refused".
                const bool refusedByHost = m_upstream->error() == QAbstractSocket::ConnectionRefusedError;
                answerAndClose(httpAnswer(refusedByHost ? 503 : 502, refusedByHost ? "Service Unavailable" : "Bad Gateway",
                                          QStringLiteral("%1: %2").arg(m_host, m_upstream->errorString())));
            } else {
                sideClosed();
            }
        });
        m_timer.start(kConnectTimeLimitMs);
        m_upstream->connectToHost(chosen, m_port);
    }

    void upstreamConnected() {
        m_timer.stop();
        m_state = State::Relaying;
        if (m_tunnel) {
            m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        } else {
            m_upstream->write(m_forward);
            m_forward.clear();
        }
        if (!m_early.isEmpty()) {
            m_upstream->write(m_early);
            m_early.clear();
        }
        pumpToUpstream();
        pumpToClient();
    }

    void pumpToUpstream() {
        if (!m_upstream || (m_state != State::Relaying && m_state != State::Closing)) {
            return;
        }
        while (m_client->bytesAvailable() > 0 && m_upstream->bytesToWrite() < kRelayBufferBytes &&
               m_upstream->state() == QAbstractSocket::ConnectedState) {
            m_upstream->write(m_client->read(kRelayBufferBytes - m_upstream->bytesToWrite()));
        }
        finishIfDrained();
    }

    void pumpToClient() {
        if (!m_upstream || (m_state != State::Relaying && m_state != State::Closing)) {
            return;
        }
        while (m_upstream->bytesAvailable() > 0 && m_client->bytesToWrite() < kRelayBufferBytes &&
               m_client->state() == QAbstractSocket::ConnectedState) {
            QByteArray chunk = m_upstream->read(kRelayBufferBytes - m_client->bytesToWrite());
            if (!m_tunnel && !m_answerHeadDone) {
                chunk = markAnswerHead(chunk);
                if (chunk.isEmpty()) {
                    continue;
                }
            }
            m_passed += chunk.size();
            if (m_who.maxBytes > 0 && m_passed > ConnectionGate::relayAllowance(m_who.maxBytes)) {
                // The answer has brought more than its kind may: the sender is
                // cut off, and the reader gets what passed, which is over its
                // limit, so the reader's bound names the error.
                m_upstream->abort();
                m_client->write(chunk);
                closeClient();
                return;
            }
            m_client->write(chunk);
        }
        finishIfDrained();
    }

    // Adds "Connection: close" to the head of a plain http answer, so the
    // client opens a new connection to the gate for its next request (which
    // may be for another host). Returns what is to be sent now.
    QByteArray markAnswerHead(const QByteArray& chunk) {
        m_answerHead += chunk;
        const int lineEnd = m_answerHead.indexOf("\r\n");
        const int headEnd = m_answerHead.indexOf("\r\n\r\n");
        if (headEnd < 0 && m_answerHead.size() < kMaxHeadBytes) {
            return QByteArray();
        }
        m_answerHeadDone = true;
        QByteArray out;
        out.swap(m_answerHead);
        if (lineEnd >= 0 && out.startsWith("HTTP/1.")) {
            out.insert(lineEnd + 2, "Connection: close\r\nProxy-Connection: close\r\n");
        }
        return out;
    }

    void sideClosed() {
        if (m_state == State::ReadingHead || m_state == State::Resolving || m_state == State::Connecting) {
            if (m_client->state() != QAbstractSocket::ConnectedState) {
                finish();
            }
            return;
        }
        m_state = State::Closing;
        pumpToClient();
        pumpToUpstream();
        finishIfDrained();
    }

    // Once one side has gone and what it sent has been passed on, the
    // other side is closed too (after its pending bytes).
    void finishIfDrained() {
        if (m_state != State::Closing || !m_upstream) {
            return;
        }
        const bool upstreamGone = m_upstream->state() != QAbstractSocket::ConnectedState;
        const bool clientGone = m_client->state() != QAbstractSocket::ConnectedState;
        if (upstreamGone && m_upstream->bytesAvailable() == 0 && m_client->state() == QAbstractSocket::ConnectedState) {
            m_client->disconnectFromHost(); // after what waits to be sent
        }
        if (clientGone && m_client->bytesAvailable() == 0 && m_upstream->state() == QAbstractSocket::ConnectedState) {
            m_upstream->disconnectFromHost();
        }
        if (m_upstream->state() == QAbstractSocket::UnconnectedState &&
            m_client->state() == QAbstractSocket::UnconnectedState) {
            finish();
        }
    }

    void closeClient() {
        m_state = State::Closing;
        if (m_client->state() == QAbstractSocket::ConnectedState) {
            m_client->disconnectFromHost();
        }
        if (m_client->state() == QAbstractSocket::UnconnectedState &&
            (!m_upstream || m_upstream->state() == QAbstractSocket::UnconnectedState)) {
            finish();
        }
    }

    void refuse(int status, const QByteArray& statusText, const QString& reason) {
        m_shared->notifyRefused(m_host, m_port, reason);
        answerAndClose(httpAnswer(status, statusText, reason));
    }

    void answerAndClose(const QByteArray& answer) {
        m_timer.stop();
        m_state = State::Closing;
        if (m_upstream) {
            m_upstream->abort();
        }
        m_client->write(answer);
        m_client->disconnectFromHost();
        if (m_client->state() == QAbstractSocket::UnconnectedState) {
            finish();
        }
    }

    void timedOut() {
        switch (m_state) {
        case State::ReadingHead:
            finish();
            break;
        case State::Resolving:
            m_state = State::Closing;
            rememberFailure(tooSlowText(m_host));
            refuse(504, "Gateway Timeout", tooSlowText(m_host));
            break;
        case State::Connecting:
            answerAndClose(httpAnswer(504, "Gateway Timeout", QStringLiteral("%1 did not answer").arg(m_host)));
            break;
        default:
            break;
        }
    }

    void finish() {
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_timer.stop();
        if (m_upstream) {
            m_upstream->abort();
        }
        m_client->abort();
        deleteLater();
    }

    GateServer* m_server;
    quint64 m_id;
    std::shared_ptr<ConnectionGate::Shared> m_shared;
    QTcpSocket* m_client = nullptr;
    QTcpSocket* m_upstream = nullptr;
    QTimer m_timer;
    State m_state = State::ReadingHead;
    bool m_finished = false;
    QByteArray m_head;
    QByteArray m_early;
    QByteArray m_forward;
    QByteArray m_answerHead;
    bool m_answerHeadDone = false;
    bool m_tunnel = false;
    Client m_who;
    QString m_host;
    quint16 m_port = 0;
    qint64 m_passed = 0;
};

// A lookup on the gate's pool.
class Lookup : public QRunnable {
public:
    Lookup(GateServer* server, quint64 session, QString name, ConnectionGate::Resolver resolver)
        : m_server(server), m_session(session), m_name(std::move(name)), m_resolver(std::move(resolver)) {}
    void run() override {
        const QList<QHostAddress> addresses = m_resolver(m_name);
        GateServer* server = m_server;
        const quint64 session = m_session;
        // The server lives as long as the gate's thread; a session that has
        // gone by now is not found.
        QMetaObject::invokeMethod(
            server,
            [server, session, addresses] { server->deliver(session, addresses); },
            Qt::QueuedConnection);
    }

private:
    GateServer* m_server;
    quint64 m_session;
    QString m_name;
    ConnectionGate::Resolver m_resolver;
};

QList<QHostAddress> systemResolver(const QString& name) {
    const QHostInfo info = QHostInfo::fromName(name);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

} // namespace

void GateServer::incomingConnection(qintptr descriptor) {
    const quint64 id = m_nextSession++;
    m_sessions.insert(id, new GateSession(this, id, descriptor));
}

void GateServer::resolve(quint64 session, const QString& name) {
    ConnectionGate::Resolver resolver;
    QThreadPool* pool = nullptr;
    {
        QMutexLocker lock(&m_shared->mutex);
        resolver = m_shared->resolver ? m_shared->resolver : ConnectionGate::Resolver(systemResolver);
        pool = m_shared->pool;
    }
    pool->start(new Lookup(this, session, name, std::move(resolver)));
}

void GateServer::deliver(quint64 session, const QList<QHostAddress>& addresses) {
    if (QObject* found = m_sessions.value(session)) {
        static_cast<GateSession*>(found)->resolved(addresses);
    }
}

// The gate ---------------------------------------------------------------

ConnectionGate& ConnectionGate::instance() {
    // Never destroyed: the gate's thread is stopped when the application
    // object goes (see start), and a lookup that hangs must not hold up the
    // end of the process.
    static ConnectionGate* gate = new ConnectionGate;
    return *gate;
}

ConnectionGate::ConnectionGate() : m_shared(std::make_shared<Shared>()) {
    m_shared->gate = this;
    m_shared->pool = new QThreadPool;
    m_shared->pool->setMaxThreadCount(kResolverThreads);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
    }
}

ConnectionGate::~ConnectionGate() = default;

namespace {

QMutex g_startMutex;

} // namespace

bool ConnectionGate::start(QString* error) {
    QMutexLocker starting(&g_startMutex);
    if (isRunning()) {
        return true;
    }
    if (!QCoreApplication::instance()) {
        if (error) {
            *error = QStringLiteral("The connection gate needs the application object.");
        }
        return false;
    }
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("ConnectionGate"));
    thread->start();
    auto* server = new GateServer(m_shared);
    server->moveToThread(thread);
    bool listening = false;
    QString why;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server,
        [&] {
            listening = server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
            why = server->errorString();
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete thread;
        if (error) {
            *error = why;
        }
        return false;
    }
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), secret.size() / 4);
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->secret = QString::fromLatin1(secret.toHex());
        m_shared->port = port;
        m_shared->thread = thread;
        m_shared->server = server;
        m_shared->running = true;
    }
    // The gate's thread ends with the application object, before Qt's own
    // statics that its sockets use are gone.
    static const bool routineAdded = (qAddPostRoutine([] {
                                          const std::shared_ptr<Shared> shared = instance().m_shared;
                                          QThread* running = nullptr;
                                          GateServer* server = nullptr;
                                          {
                                              QMutexLocker lock(&shared->mutex);
                                              running = shared->thread;
                                              server = shared->server;
                                              shared->running = false;
                                              shared->thread = nullptr;
                                              shared->server = nullptr;
                                              shared->secret.clear();
                                          }
                                          if (running) {
                                              // Closed, not deleted: a lookup that ends
                                              // later still posts its answer to it.
                                              QMetaObject::invokeMethod(
                                                  server, [server] { server->close(); }, Qt::BlockingQueuedConnection);
                                              running->quit();
                                              running->wait(5000);
                                          }
                                      }),
                                      true);
    Q_UNUSED(routineAdded);
    return true;
}

bool ConnectionGate::isRunning() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->running;
}

quint16 ConnectionGate::port() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->running ? m_shared->port : 0;
}

QStringList ConnectionGate::engineSwitches() const {
    const quint16 gatePort = port();
    if (gatePort == 0) {
        return {};
    }
    return {
        QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(gatePort),
        // Without it Chromium sends loopback and link-local addresses around
        // any proxy.
        QStringLiteral("--proxy-bypass-list=<-loopback>"),
        // QUIC is UDP, which no TCP proxy carries.
        QStringLiteral("--disable-quic"),
        QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
        // Names are the gate's to resolve.
        QStringLiteral("--dns-prefetch-disable"),
    };
}

void ConnectionGate::answerProxyAuthentication(QAuthenticator* auth) const {
    if (!auth) {
        return;
    }
    QMutexLocker lock(&m_shared->mutex);
    auth->setUser(kEngineUser);
    auth->setPassword(m_shared->secret);
}

int ConnectionGate::addListedHosts(const QStringList& entries) {
    QMutexLocker lock(&m_shared->mutex);
    const int id = m_shared->nextListId++;
    m_shared->listed.insert(id, entries);
    return id;
}

void ConnectionGate::setListedHosts(int id, const QStringList& entries) {
    QMutexLocker lock(&m_shared->mutex);
    if (m_shared->listed.contains(id)) {
        m_shared->listed.insert(id, entries);
    }
}

void ConnectionGate::removeListedHosts(int id) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->listed.remove(id);
}

void ConnectionGate::setResolver(Resolver resolver) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->resolver = std::move(resolver);
    m_shared->failedUntil.clear();
    m_shared->failedWhy.clear();
}

QNetworkProxy ConnectionGate::proxyFor(ReplyKind kind, Reach reach, qint64 maxBytes) const {
    QMutexLocker lock(&m_shared->mutex);
    if (!m_shared->running) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    QString user;
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) {
            user = QLatin1String(entry.name);
        }
    }
    if (reach == Reach::Endpoint) {
        user += QLatin1String("+endpoint");
    }
    if (maxBytes > 0) {
        user += QLatin1Char(';') + QString::number(maxBytes);
    } else if (maxBytes < 0) {
        user += QLatin1String(";unbounded");
    }
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_shared->port, user,
                        m_shared->secret);
    proxy.setCapabilities(QNetworkProxy::TunnelingCapability | QNetworkProxy::HostNameLookupCapability);
    // Qt sends the proxy's raw headers with every CONNECT: the credentials go
    // with the first request, so no connection is opened only to be told
    // to give them.
    proxy.setRawHeader("Proxy-Authorization", "Basic " + (user + QLatin1Char(':') + m_shared->secret).toUtf8().toBase64());
    return proxy;
}

QString ConnectionGate::refusalFor(const QUrl& url) const {
    const quint16 port = quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    QMutexLocker lock(&m_shared->mutex);
    const auto found = m_shared->refusals.constFind(Shared::refusalKey(url.host(), port));
    if (found == m_shared->refusals.constEnd() || nowMs() - found->first > 60000) {
        return QString();
    }
    return found->second;
}

qint64 ConnectionGate::relayAllowance(qint64 maxBytes) {
    // An answer's head, chunk lines and TLS records add well under this.
    return maxBytes + maxBytes / 256 + 512 * 1024;
}

} // namespace hxplatform
