#pragma once
// The gate every connection to the outside passes: an HTTP proxy of the
// program's own on 127.0.0.1, served from a thread of its own.
//
// It answers two kinds of request and refuses any other: CONNECT host:port
// (a tunnel, for https, WebSockets and anything else the web engine
// tunnels) and absolute-form requests for http addresses
// ("GET http://host/path HTTP/1.1"). For each connection the gate resolves
// the name once, off the window's thread and within a time limit, applies
// the address rule (hxplatform::isLocalAddress, unless the host and port are
// listed), and connects to exactly the address it checked: a name that
// answers differently the next time cannot redirect the connection. Names
// that could not be resolved are remembered for a short while, so a broken
// name server costs one time limit per name, not one per request.
//
// Every client must give the secret made at each start (Basic proxy
// credentials); a client without it gets 407. The web engine's pages give
// user "web" (answerProxyAuthentication); the program's own network
// managers use proxyFor(), whose credentials name the reply kind: the gate
// then stops a connection once the bytes it has passed on exceed the kind's
// byte limit (with a little room for headers), before Qt's HTTP reader has
// buffered them, however fast the sender is. Bytes are relayed with
// back-pressure: the gate reads from one side only as fast as the other
// side takes them.
//
// Process-wide, because the web engine's proxy switches are: one gate per
// process, reached through instance(). Its public calls may come from any
// thread; refused() is delivered on the main thread.

#include "platform/BoundedReply.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAuthenticator;
class QUrl;

namespace hxplatform {

class ConnectionGate : public QObject {
    Q_OBJECT
public:
    // Whom a network manager's fetches may reach.
    enum class Reach {
        Outside,  // outside content (pages, pictures a page names): local addresses refused unless listed
        Endpoint, // an endpoint the user configured (cloud API, catalogue, add-on host): any address
    };

    // Resolves a name to its addresses (empty: not found). Called on a
    // thread of the gate's, never the main thread; it may block.
    using Resolver = std::function<QList<QHostAddress>(const QString& name)>;

    // How long a name may take to resolve before its connection is refused.
    static constexpr int kResolveTimeLimitMs = 5000;
    // How long a name that failed or timed out is refused without asking again.
    static constexpr int kFailedNameMemoryMs = 30000;

    static ConnectionGate& instance();

    // Listens on 127.0.0.1 at a random port on the gate's own thread and
    // makes a new secret. True when the gate runs (also when it already
    // did); false with the reason otherwise.
    bool start(QString* error = nullptr);
    bool isRunning() const;
    quint16 port() const;

    // The Chromium switches that send the web engine's every connection
    // through the gate; to be added before the engine starts. Empty when the
    // gate does not run.
    QStringList engineSwitches() const;
    // Fills the web engine's proxy credentials (user "web", the secret), for
    // QWebEnginePage::proxyAuthenticationRequired when the proxy is the gate.
    void answerProxyAuthentication(QAuthenticator* auth) const;

    // Hosts that may be reached although they are local: the entries
    // hxplatform::isListedHost takes. A host:port is allowed when any
    // current registration lists it. addListedHosts returns the id for the
    // other two calls.
    int addListedHosts(const QStringList& entries);
    void setListedHosts(int id, const QStringList& entries);
    void removeListedHosts(int id);

    // Replaces the resolver (tests); a null one restores the system's. Also
    // forgets the names that failed.
    void setResolver(Resolver resolver);

    // The proxy for a network manager of the program whose replies are of
    // `kind`: the gate's address and credentials that carry the kind (and
    // the byte limit when given, else the kind's at connection time; a
    // negative one: none) and
    // the reach. Every request is tunnelled (CONNECT), plain http too, so
    // that an answer of the gate is never taken for the server's. A proxy
    // of type NoProxy when the gate does not run.
    QNetworkProxy proxyFor(ReplyKind kind, Reach reach = Reach::Outside, qint64 maxBytes = 0) const;

    // Why the gate refused the last connection to the address's host and
    // port within the last minute (the text refused() gave), or "" when it
    // did not: how a reply of ours whose tunnel was refused learns why.
    QString refusalFor(const QUrl& url) const;

    // The bytes the gate lets through a connection whose replies may bring
    // maxBytes: room for the answer's head, chunk lines and TLS framing.
    static qint64 relayAllowance(qint64 maxBytes);

    // The gate's state, shared with its thread and its lookups.
    struct Shared;

signals:
    // A connection was refused by the address rule or because its name
    // could not be resolved; reason is the text shown to the user
    // (hxplatform::localAddressRefusal for a local address).
    void refused(const QString& host, const QString& reason);

private:
    ConnectionGate();
    ~ConnectionGate() override;
    std::shared_ptr<Shared> m_shared;
};

// A registration of listed hosts with the gate for as long as it lives:
// the owner of a setting that lists hosts keeps one and sets it anew when
// the setting changes.
class ListedHostsRegistration {
public:
    explicit ListedHostsRegistration(const QStringList& entries = QStringList())
        : m_id(ConnectionGate::instance().addListedHosts(entries)) {}
    ~ListedHostsRegistration() { ConnectionGate::instance().removeListedHosts(m_id); }
    ListedHostsRegistration(const ListedHostsRegistration&) = delete;
    ListedHostsRegistration& operator=(const ListedHostsRegistration&) = delete;
    void set(const QStringList& entries) { ConnectionGate::instance().setListedHosts(m_id, entries); }

private:
    int m_id;
};

} // namespace hxplatform
