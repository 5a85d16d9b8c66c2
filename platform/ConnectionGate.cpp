#include "platform/ConnectionGate.h"

#include "platform/GateHead.h"
#include "platform/LocalAddress.h"
#include "platform/LocalPeer.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostInfo>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QRunnable>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hxplatform {

namespace {

// Connections of other processes beyond ConnectionGate::kMaxWaitingHeads
// are closed as soon as they are accepted; the program's own (its network
// managers and pages) are never turned away.
constexpr int kHeadTimeLimitMs = ConnectionGate::kHeadTimeLimitMs;
constexpr int kMaxWaitingHeads = ConnectionGate::kMaxWaitingHeads;
// The listen queue, and how many connections one pass takes from it before
// the gate's thread turns to the connections it has.
constexpr int kListenBacklog = 4096;
constexpr int kAcceptBatch = 64;
// How long accepting pauses when the process has no descriptor left.
constexpr int kAcceptPauseMs = 200;
// How long the connection to a checked address may take.
constexpr int kConnectTimeLimitMs = 20000;
// What the gate holds of one direction of a connection: it reads from one
// side only while the other side has less than this waiting to be sent.
constexpr qint64 kRelayBufferBytes = 256 * 1024;

// Name look-ups. The program's own managers have threads of their own;
// the pages share theirs, each page with a few look-ups at once. Look-ups
// beyond those wait their turn (their time limit starts when they start);
// a client with too many waiting has further ones refused.
constexpr int kOwnLookupThreads = 8;
constexpr int kOwnOutsideLookups = 4; // own fetches for outside content, of those 8
constexpr int kPageLookupThreads = ConnectionGate::kPageLookupThreads;
constexpr int kLookupsPerPage = ConnectionGate::kLookupsPerPage;
constexpr int kMostWaitingLookups = 512;
// Names remembered as failed, for all clients together.
constexpr int kMostFailedNames = 4096;

const QString kPageUserPrefix = QStringLiteral("page.");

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
    int page = 0;          // the page client's id; 0 for the program's own managers
    QString user;          // whose failed names these are
};

// User names of the program's own managers: "<kind>[+endpoint][;<bytes>|;unbounded]".
Client ownClientFor(const QString& user) {
    Client client;
    client.user = user;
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

bool sameSecret(const QString& given, const QString& secret) {
    // Compared in full whatever differs, so the time taken tells nothing.
    const QByteArray a = given.toUtf8();
    const QByteArray b = secret.toUtf8();
    int differ = a.size() ^ b.size();
    for (int i = 0; i < b.size(); ++i) {
        differ |= (i < a.size() ? a.at(i) : 0) ^ b.at(i);
    }
    return differ == 0;
}

QString randomSecret() {
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), secret.size() / 4);
    return QString::fromLatin1(secret.toHex());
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
    // A web page's client: its password and the hosts its page lists.
    struct PageClient {
        QString password;
        QStringList listed;
    };

    QMutex mutex;
    QString secret;
    quint16 port = 0;
    bool running = false;
    QHash<int, QStringList> listed; // registrations of the program's own managers
    int nextListId = 1;
    QHash<int, PageClient> pages;
    int nextPage = 1;
    Resolver resolver;
    // "<client user>\n<lower-case name>" -> when it is asked again, and why it failed.
    QHash<QString, QPair<qint64, QString>> failed;
    // "host:port" -> when and why the last connection to it was refused.
    QHash<QString, QPair<qint64, QString>> refusals;
    ConnectionGate* gate = nullptr;
    QThread* thread = nullptr;
    GateServer* server = nullptr;
    QThreadPool* ownPool = nullptr;
    QThreadPool* pagePool = nullptr;

    bool isListed(const Client& client, const QString& host, quint16 port) {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(host);
        url.setPort(port);
        QMutexLocker lock(&mutex);
        if (client.page != 0) {
            return isListedHost(url, pages.value(client.page).listed);
        }
        for (const QStringList& entries : qAsConst(listed)) {
            if (isListedHost(url, entries)) {
                return true;
            }
        }
        return false;
    }

    static QString failedKey(const Client& client, const QString& host) {
        return client.user + QLatin1Char('\n') + host.toLower();
    }

    // Why the client's look-up of the name failed within the last while; "" when it did not.
    QString failure(const Client& client, const QString& host) {
        QMutexLocker lock(&mutex);
        const QString key = failedKey(client, host);
        const auto found = failed.constFind(key);
        if (found == failed.constEnd()) {
            return QString();
        }
        if (found->first > nowMs()) {
            return found->second;
        }
        failed.remove(key);
        return QString();
    }

    void rememberFailure(const Client& client, const QString& host, const QString& why) {
        QMutexLocker lock(&mutex);
        if (failed.size() >= kMostFailedNames) {
            failed.clear();
        }
        failed.insert(failedKey(client, host), qMakePair(nowMs() + ConnectionGate::kFailedNameMemoryMs, why));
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

// Who a look-up is for: the lane it waits in, with how many of its look-ups
// may run at once, on which pool.
struct LookupLane {
    QString key;
    int most = 1;
    bool own = false;
};

LookupLane laneFor(const Client& client) {
    if (client.page != 0) {
        return {kPageUserPrefix + QString::number(client.page), kLookupsPerPage, false};
    }
    if (client.localRule) {
        return {QStringLiteral("own outside"), kOwnOutsideLookups, true};
    }
    return {QStringLiteral("own endpoint"), kOwnLookupThreads, true};
}

} // namespace

// The listening socket, the connections and the look-ups' lanes, on the
// gate's thread.
class GateServer : public QObject {
public:
    explicit GateServer(std::shared_ptr<ConnectionGate::Shared> shared) : m_shared(std::move(shared)) {}
    ~GateServer() override { close(); }

    const std::shared_ptr<ConnectionGate::Shared>& shared() const { return m_shared; }

    // Listens on 127.0.0.1 at a port of the system's choosing.
    bool listen(QString* why);
    void close();
    quint16 port() const { return m_port; }

    // Queues a look-up of the session's; the session hears when it starts
    // (lookupStarted) and what it found (resolved), on the gate's thread,
    // unless it has gone. False when the lane has too many waiting.
    bool resolve(quint64 session, const LookupLane& lane, const QString& name);
    void forget(quint64 session) { m_sessions.remove(session); }
    void started(quint64 session);
    void done(const QString& lane, quint64 session, const QList<QHostAddress>& addresses);

    // A connection of the session waits for its head, or no longer does.
    void headWaiting(bool waiting) { m_waitingHeads += waiting ? 1 : -1; }

private:
    struct Lane {
        int running = 0;
        int most = 1;
        bool own = false;
        QList<QPair<quint64, QString>> waiting;
    };

    void acceptSome();
    void admit(int descriptor);
    void runLane(const QString& key);

    std::shared_ptr<ConnectionGate::Shared> m_shared;
    int m_listener = -1;
    quint16 m_port = 0;
    QSocketNotifier* m_notifier = nullptr;
    QHash<quint64, QPointer<QObject>> m_sessions;
    QHash<QString, Lane> m_lanes;
    quint64 m_nextSession = 1;
    int m_waitingHeads = 0;
};

namespace {

class GateSession : public QObject {
public:
    GateSession(GateServer* server, quint64 id, int descriptor)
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
        m_server->headWaiting(true);
        // Bytes may have come with the connection.
        QTimer::singleShot(0, this, [this] { clientReadable(); });
    }
    ~GateSession() override {
        leaveHead();
        m_server->forget(m_id);
    }

    void lookupStarted() {
        if (m_state == State::Queued) {
            m_state = State::Resolving;
            m_timer.start(ConnectionGate::kResolveTimeLimitMs);
        }
    }

    void resolved(const QList<QHostAddress>& addresses) {
        if (m_state != State::Resolving && m_state != State::Queued) {
            return;
        }
        m_timer.stop();
        if (addresses.isEmpty()) {
            m_shared->rememberFailure(m_who, m_host, notFoundText(m_host));
            refuse(404, "Not Found", notFoundText(m_host)); // Qt reads 404 from a proxy as "host not found"
            return;
        }
        checkAndConnect(addresses);
    }

private:
    enum class State { ReadingHead, Queued, Resolving, Connecting, Relaying, Closing };

    // The connection no longer counts among those waiting for their head.
    void leaveHead() {
        if (m_countedAsWaiting) {
            m_countedAsWaiting = false;
            m_server->headWaiting(false);
        }
    }

    void clientReadable() {
        if (m_state == State::ReadingHead) {
            readHead();
        } else if (m_state == State::Relaying) {
            pumpToUpstream();
        }
        // While resolving and connecting the bytes wait in the socket.
    }

    void readHead() {
        m_head += m_client->read(gatehead::kMaxHeadBytes + 4 - m_head.size());
        const int end = gatehead::headEnd(m_head);
        if (end < 0 || end > gatehead::kMaxHeadBytes) {
            if (m_head.size() > gatehead::kMaxHeadBytes) {
                answerAndClose(httpAnswer(431, "Request Header Fields Too Large", QStringLiteral("Request too large.")));
            }
            return;
        }
        m_early = m_head.mid(end + 4) + m_client->readAll(); // the body, or the tunnel's first bytes
        m_head.truncate(end);
        leaveHead();
        m_timer.stop();
        handleHead(gatehead::parse(m_head));
        m_head.clear();
    }

    void handleHead(const gatehead::Request& request) {
        if (!authorise(request)) {
            answerAndClose(httpAnswer(407, "Proxy Authentication Required", QStringLiteral("Proxy credentials needed."),
                                      "Proxy-Authenticate: Basic realm=\"Hoardex\"\r\n"));
            return;
        }
        if (request.status != 0) {
            answerAndClose(httpAnswer(request.status, request.statusText, request.reason));
            return;
        }
        m_tunnel = request.tunnel;
        m_host = request.host;
        m_port = request.port;
        if (!m_tunnel) {
            m_forward = gatehead::forwardHead(request);
        }
        startResolving();
    }

    bool authorise(const gatehead::Request& request) {
        if (!request.hasCredentials) {
            return false;
        }
        QMutexLocker lock(&m_shared->mutex);
        if (m_shared->secret.isEmpty()) {
            return false;
        }
        if (request.user.startsWith(kPageUserPrefix)) {
            bool ok = false;
            const int page = request.user.mid(kPageUserPrefix.size()).toInt(&ok);
            const auto found = m_shared->pages.constFind(page);
            if (!ok || page <= 0 || found == m_shared->pages.constEnd() || !sameSecret(request.password, found->password)) {
                return false;
            }
            m_who = Client();
            m_who.valid = true;
            m_who.page = page;
            m_who.user = request.user;
            return true;
        }
        if (!sameSecret(request.password, m_shared->secret)) {
            return false;
        }
        m_who = ownClientFor(request.user);
        return m_who.valid;
    }

    void startResolving() {
        const QHostAddress literal = literalAddress(m_host);
        if (!literal.isNull()) {
            checkAndConnect({literal});
            return;
        }
        const QString why = m_shared->failure(m_who, m_host);
        if (!why.isEmpty()) {
            refuse(404, "Not Found", why);
            return;
        }
        m_state = State::Queued;
        if (!m_server->resolve(m_id, laneFor(m_who), m_host)) {
            answerAndClose(httpAnswer(503, "Service Unavailable",
                                      QStringLiteral("Refused: too many names waiting to be looked up")));
        }
    }

    void checkAndConnect(const QList<QHostAddress>& addresses) {
        const bool listed = m_shared->isListed(m_who, m_host, m_port);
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
        if (headEnd < 0 && m_answerHead.size() < gatehead::kMaxHeadBytes) {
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
        if (m_state == State::ReadingHead || m_state == State::Queued || m_state == State::Resolving ||
            m_state == State::Connecting) {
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
        leaveHead();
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
            answerAndClose(httpAnswer(408, "Request Timeout", QStringLiteral("The request did not come in time.")));
            break;
        case State::Resolving:
            m_state = State::Closing;
            m_shared->rememberFailure(m_who, m_host, tooSlowText(m_host));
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
        leaveHead();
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
    bool m_countedAsWaiting = true;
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

// A look-up on one of the gate's pools.
class Lookup : public QRunnable {
public:
    Lookup(GateServer* server, QString lane, quint64 session, QString name, ConnectionGate::Resolver resolver)
        : m_server(server), m_lane(std::move(lane)), m_session(session), m_name(std::move(name)),
          m_resolver(std::move(resolver)) {}
    void run() override {
        // The server lives as long as the gate's thread; a session that has
        // gone by now is not found.
        GateServer* server = m_server;
        const quint64 session = m_session;
        QMetaObject::invokeMethod(server, [server, session] { server->started(session); }, Qt::QueuedConnection);
        const QList<QHostAddress> addresses = m_resolver(m_name);
        const QString lane = m_lane;
        QMetaObject::invokeMethod(
            server, [server, lane, session, addresses] { server->done(lane, session, addresses); },
            Qt::QueuedConnection);
    }

private:
    GateServer* m_server;
    QString m_lane;
    quint64 m_session;
    QString m_name;
    ConnectionGate::Resolver m_resolver;
};

QList<QHostAddress> systemResolver(const QString& name) {
    const QHostInfo info = QHostInfo::fromName(name);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

} // namespace

bool GateServer::listen(QString* why) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, kListenBacklog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        *why = QString::fromLocal8Bit(::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptSome(); });
    return true;
}

void GateServer::close() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

void GateServer::acceptSome() {
    for (int i = 0; i < kAcceptBatch && m_listener >= 0; ++i) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd);
            continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // No descriptor left: the queue waits until some are closed.
            m_notifier->setEnabled(false);
            QTimer::singleShot(kAcceptPauseMs, this, [this] {
                if (m_notifier) {
                    m_notifier->setEnabled(true);
                }
            });
            return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        }
        // A connection that went before it was taken: the next one.
    }
    // More may wait: the notifier fires again after the connections had their turn.
}

void GateServer::admit(int descriptor) {
    if (m_waitingHeads >= kMaxWaitingHeads && !peerIsThisProcess(descriptor)) {
        ::close(descriptor);
        return;
    }
    const quint64 id = m_nextSession++;
    m_sessions.insert(id, new GateSession(this, id, descriptor));
}

bool GateServer::resolve(quint64 session, const LookupLane& lane, const QString& name) {
    auto found = m_lanes.find(lane.key);
    if (found == m_lanes.end()) {
        found = m_lanes.insert(lane.key, Lane());
        found->most = lane.most;
        found->own = lane.own;
    }
    if (found->waiting.size() >= kMostWaitingLookups) {
        return false;
    }
    found->waiting.append(qMakePair(session, name));
    runLane(lane.key);
    return true;
}

void GateServer::runLane(const QString& key) {
    const auto found = m_lanes.find(key);
    if (found == m_lanes.end()) {
        return;
    }
    ConnectionGate::Resolver resolver;
    QThreadPool* pool = nullptr;
    {
        QMutexLocker lock(&m_shared->mutex);
        resolver = m_shared->resolver ? m_shared->resolver : ConnectionGate::Resolver(systemResolver);
        pool = found->own ? m_shared->ownPool : m_shared->pagePool;
    }
    while (found->running < found->most && !found->waiting.isEmpty()) {
        const QPair<quint64, QString> next = found->waiting.takeFirst();
        if (!m_sessions.value(next.first)) {
            continue; // gone while it waited
        }
        ++found->running;
        pool->start(new Lookup(this, key, next.first, next.second, resolver));
    }
    if (found->running == 0 && found->waiting.isEmpty()) {
        m_lanes.erase(found);
    }
}

void GateServer::started(quint64 session) {
    if (QObject* found = m_sessions.value(session)) {
        static_cast<GateSession*>(found)->lookupStarted();
    }
}

void GateServer::done(const QString& lane, quint64 session, const QList<QHostAddress>& addresses) {
    const auto found = m_lanes.find(lane);
    if (found != m_lanes.end()) {
        --found->running;
    }
    if (QObject* sessionObject = m_sessions.value(session)) {
        static_cast<GateSession*>(sessionObject)->resolved(addresses);
    }
    runLane(lane);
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
    m_shared->ownPool = new QThreadPool;
    m_shared->ownPool->setMaxThreadCount(kOwnLookupThreads);
    m_shared->pagePool = new QThreadPool;
    m_shared->pagePool->setMaxThreadCount(kPageLookupThreads);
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
            listening = server->listen(&why);
            port = server->port();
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
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->secret = randomSecret();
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

int ConnectionGate::addPageClient(const QStringList& listed) {
    QMutexLocker lock(&m_shared->mutex);
    const int id = m_shared->nextPage++;
    m_shared->pages.insert(id, {randomSecret(), listed});
    return id;
}

void ConnectionGate::setPageListedHosts(int client, const QStringList& entries) {
    QMutexLocker lock(&m_shared->mutex);
    const auto found = m_shared->pages.find(client);
    if (found != m_shared->pages.end()) {
        found->listed = entries;
    }
}

void ConnectionGate::removePageClient(int client) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->pages.remove(client);
}

void ConnectionGate::answerProxyAuthentication(int client, QAuthenticator* auth) const {
    if (!auth) {
        return;
    }
    QMutexLocker lock(&m_shared->mutex);
    const auto found = m_shared->pages.constFind(client);
    if (found == m_shared->pages.constEnd()) {
        return;
    }
    auth->setUser(kPageUserPrefix + QString::number(client));
    auth->setPassword(found->password);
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
    m_shared->failed.clear();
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
