#pragma once
// The gate every connection to the outside passes: an HTTP proxy of the
// program's own on 127.0.0.1, served from a thread of its own.
//
// It answers two kinds of request and refuses any other: CONNECT host:port
// (a tunnel, for https, WebSockets and anything else the web engine
// tunnels) and absolute-form requests for http addresses
// ("GET http://host/path HTTP/1.1"); the head is read by GateHead. For each
// connection the gate resolves the name once, off the window's thread and
// within a time limit, applies the address rule (hxplatform::isLocalAddress,
// unless the host and port are listed for the client), and connects to
// exactly the address it checked: a name that answers differently the next
// time cannot redirect the connection. A name whose look-up failed is
// remembered for a short while for the client that asked, so a broken name
// server costs that client one time limit per name, not one per request.
//
// Every client gives credentials (Basic proxy credentials); a client without
// valid ones gets 407. Each web page is a client of its own
// (addPageClient): its own user and password, and only the hosts its page
// lists. The program's own network managers use proxyFor(), with the secret
// made at each start and a user that names the reply kind: the gate then
// stops a connection once the bytes it has passed on exceed the kind's byte
// limit (with a little room for headers), before Qt's HTTP reader has
// buffered them, however fast the sender is. Bytes are relayed with
// back-pressure: the gate reads from one side only as fast as the other
// side takes them.
//
// No other process of this computer can hold the gate up: a head must come
// whole within a few seconds (408 after), only a few dozen connections of
// other processes may wait for their head at once (further ones are closed
// at once, while this process's own are always taken), and connections are
// taken from a long listen queue in batches. Name look-ups of the program's
// own managers run on threads of their own; the pages share a bounded pool,
// each page a few look-ups at once, and a look-up's time limit starts when
// it starts.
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
    // How long a request's head may take to arrive whole, from the connection on.
    static constexpr int kHeadTimeLimitMs = 5000;
    // Connections of other processes that may wait for their head at once.
    static constexpr int kMaxWaitingHeads = 48;
    // Look-ups the pages' pool runs at once, and those of one page.
    static constexpr int kPageLookupThreads = 16;
    static constexpr int kLookupsPerPage = 4;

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
    // A web page's client of the gate: credentials of its own, and the hosts
    // that page may reach although they are local (the entries
    // hxplatform::isListedHost takes), applied to that client alone. Returns
    // the client's id for the other calls.
    int addPageClient(const QStringList& listed = QStringList());
    void setPageListedHosts(int client, const QStringList& entries);
    void removePageClient(int client);
    // Fills the page client's proxy credentials, for
    // QWebEnginePage::proxyAuthenticationRequired when the proxy is the gate.
    // The engine reuses them for every page of a profile: a page client
    // needs a profile of its own.
    void answerProxyAuthentication(int client, QAuthenticator* auth) const;

    // Hosts that the program's own managers may reach although they are
    // local. A host:port is allowed when any current registration lists it;
    // pages never get these. addListedHosts returns the id for the other
    // two calls.
    int addListedHosts(const QStringList& entries);
    void setListedHosts(int id, const QStringList& entries);
    void removeListedHosts(int id);

    // Replaces the resolver (tests); a null one restores the system's. Also
    // forgets the names that failed. It may block; the gate's own limits
    // hold all the same.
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

// A registration of listed hosts for the program's own managers, for as
// long as it lives: the owner of a setting that lists hosts keeps one and
// sets it anew when the setting changes.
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
