// The connection gate: what it relays, what it refuses, and that a refused
// connection never reaches the local service.
#include "platform/ConnectionGate.h"
#include "platform/LocalAddress.h"
#include "tests/common/HxTest.h"
#include "tests/common/OwnFetches.h"

#include "tests/common/PeakMemory.h"

#include <QAtomicInt>
#include <QDir>
#include <QProcess>
#include <sys/resource.h>
#include <QAuthenticator>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using hxplatform::ConnectionGate;

// A local service that counts every TCP connection it accepts, on 127.0.0.1
// and [::1] at the same port, from a thread of its own (so it counts while
// the test's thread waits). It answers each request "hello" and closes.
class GateCountingService : public QThread {
public:
    // The stop flag goes up first and the thread is then joined, because run() uses the members
    // below until it returns. An idle loop sees the flag after at most two waits of 20 ms; one
    // busy in answer() finishes that connection first.
    ~GateCountingService() override {
        m_stop.storeRelease(1);
        wait();
    }
    // Hides QThread::start and blocks until run() has tried to listen, so port() and
    // listensOnIPv6() hold their final values once this returns. If listening failed, the port is
    // still 0 and the result is false.
    bool start() {
        QThread::start();
        m_ready.acquire();
        return m_port.loadAcquire() > 0;
    }
    quint16 port() const { return quint16(m_port.loadAcquire()); }
    bool listensOnIPv6() const { return m_v6.loadAcquire() != 0; }
    int connections() const { return m_connections.loadAcquire(); }

protected:
    // Both servers are created here, not as members, so that they and their sockets belong to this
    // thread. The blocking waitFor calls do the work, so no event loop is needed.
    void run() override {
        QTcpServer v4;
        QTcpServer v6;
        // Port 0 lets the system choose a free port, and the IPv6 server then asks for that same
        // number. If [::1] is missing or the port is taken there, the service goes on with IPv4
        // alone and m_v6 stays 0.
        if (v4.listen(QHostAddress::LocalHost, 0)) {
            m_v6.storeRelease(v6.listen(QHostAddress::LocalHostIPv6, v4.serverPort()) ? 1 : 0);
            m_port.storeRelease(v4.serverPort());
        }
        // Released whether or not listening worked; otherwise start() would wait forever after a
        // failure.
        m_ready.release();
        while (!m_stop.loadAcquire() && v4.isListening()) {
            for (QTcpServer* server : {&v4, &v6}) {
                if (server->isListening() && server->waitForNewConnection(20)) {
                    // Counted before a byte is read, so a connection that sends nothing counts
                    // too. It also comes before the answer: a test that has read "hello" can
                    // compare the count at once, without waiting.
                    m_connections.fetchAndAddOrdered(1);
                    answer(server->nextPendingConnection());
                }
            }
        }
    }

private:
    // Reads up to the blank line that ends a request head, or until 5 seconds pass without data,
    // and answers in either case. Connections are served one after another, so a silent one holds
    // up the next for that long.
    static void answer(QTcpSocket* socket) {
        QByteArray head;
        while (!head.contains("\r\n\r\n") && socket->waitForReadyRead(5000)) {
            head += socket->readAll();
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello");
        socket->waitForBytesWritten(5000);
        socket->disconnectFromHost();
        // With nothing left to send, disconnectFromHost may have closed the socket already, and
        // waiting for a disconnection is only valid on a socket that is not yet unconnected.
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            socket->waitForDisconnected(2000);
        }
        // The socket is a child of its server and would otherwise stay until the server is
        // destroyed at the end of run().
        delete socket;
    }

    // Released once by run() and acquired once by start(). The atomics below carry values between
    // the service's thread and the test's; a port of 0 means that the service is not listening.
    QSemaphore m_ready;
    QAtomicInt m_port{0};
    QAtomicInt m_v6{0};
    QAtomicInt m_stop{0};
    QAtomicInt m_connections{0};
};

namespace {

// Gives a whole header line with its line end, ready to be put into a head. User "a" and password
// "b" become "a:b", which is "YTpi" in Base64.
QByteArray basic(const QString& user, const QString& password) {
    return "Proxy-Authorization: Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64() + "\r\n";
}

// A web page's client of the gate while it lives, with the hosts it lists.
struct PageClient {
    // Registration and removal are tied to the object's life, so a test that fails halfway leaves
    // no client behind in the shared gate. The id must have one owner: tests hold a PageClient as
    // a local or through unique_ptr.
    explicit PageClient(const QStringList& listed = QStringList())
        : id(ConnectionGate::instance().addPageClient(listed)) {}
    ~PageClient() { ConnectionGate::instance().removePageClient(id); }
    // Its credentials, as its page would give them.
    QByteArray credentials() const {
        // Asks the gate to fill in an authenticator, the same object Qt hands out when a proxy
        // demands credentials. The result is plain text, so it can be kept and sent after the
        // client is removed.
        QAuthenticator auth;
        ConnectionGate::instance().answerProxyAuthentication(id, &auth);
        return basic(auth.user(), auth.password());
    }
    int id;
};

// Sends a request to the gate and reads what comes back until the gate
// closes the connection. A CONNECT that the gate grants gets `inner` sent
// through the tunnel once the gate's 200 has come.
QByteArray exchange(const QByteArray& request, const QByteArray& inner = QByteArray()) {
    // The socket is driven by blocking calls that do not run this thread's event loop, so the gate
    // has to answer without its help.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, ConnectionGate::instance().port());
    // The text returned here starts with no HTTP status, so the callers' checks on the status line
    // fail and print it.
    if (!socket.waitForConnected(10000)) {
        return "no connection to the gate";
    }
    socket.write(request);
    QByteArray answer;
    // Without an inner request there is nothing to wait for, so a 200 that arrives is kept as the
    // answer.
    bool innerSent = inner.isEmpty();
    QElapsedTimer guard;
    guard.start();
    // Ends when the gate closes the connection. The 30 seconds are a guard against a gate that
    // leaves it open; the caller then gets whatever has come so far.
    while (socket.state() == QAbstractSocket::ConnectedState && guard.elapsed() < 30000) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
        // The gate's own 200 is thrown away, so a granted tunnel returns just what came through
        // it, starting with the service's status line. A refusal has another status: it is kept,
        // and the inner request is not sent.
        if (!innerSent && answer.startsWith("HTTP/1.1 200") && answer.contains("\r\n\r\n")) {
            answer.clear();
            socket.write(inner);
            innerSent = true;
        }
    }
    // Picks up bytes that arrived together with the close, after the last read in the loop.
    return answer + socket.readAll();
}

// The credentials are a complete header line or nothing at all; either way the last line end
// written here is the blank line that closes the head.
QByteArray connectRequest(const QString& authority, const QByteArray& credentials) {
    return "CONNECT " + authority.toLatin1() + " HTTP/1.1\r\nHost: " + authority.toLatin1() + "\r\n" + credentials +
           "\r\n";
}

// The form a client uses towards a proxy for plain http: the whole address stands in the request
// line, and no tunnel is opened.
QByteArray absoluteRequest(const QString& authority, const QByteArray& credentials) {
    return "GET http://" + authority.toLatin1() + "/page?q=1 HTTP/1.1\r\nHost: " + authority.toLatin1() + "\r\n" +
           credentials + "\r\n";
}

// The request a tunnel carries to the service.
const QByteArray kInnerRequest = "GET / HTTP/1.1\r\nHost: service\r\n\r\n";

// Lists entries for the program's own managers while it lives.
struct ListedHosts {
    // Like PageClient, this undoes its registration when it goes out of scope, so a list from one
    // test cannot let a later one through.
    explicit ListedHosts(const QStringList& entries) : id(ConnectionGate::instance().addListedHosts(entries)) {}
    ~ListedHosts() { ConnectionGate::instance().removeListedHosts(id); }
    int id;
};

// A resolver for the test while it lives; the system's comes back after.
struct FakeResolver {
    // Resolvers that capture locals by reference need those locals declared before this object:
    // destruction runs backwards, so the resolver is taken out of the gate while they still exist.
    explicit FakeResolver(ConnectionGate::Resolver resolver) {
        ConnectionGate::instance().setResolver(std::move(resolver));
    }
    ~FakeResolver() { ConnectionGate::instance().setResolver(nullptr); }
};

// Gives the loopback address for whatever name is asked, so that a made-up name such as
// service.test leads to the counting service.
QList<QHostAddress> loopbackResolver(const QString&) {
    return {QHostAddress(QStringLiteral("127.0.0.1"))};
}

// 2^64 + port, in decimal: a number that a reader of 64 bits wraps to the port.
QByteArray wrappingPort(quint16 port) {
    // The sum does not fit in 64 bits, so it is done on the decimal text, from the last digit up.
    // For port 50000 the last four digits stay 1616, then 5 + 5 writes 0 and carries 1, and the
    // next 5 becomes 6: 18446744073709601616.
    QByteArray digits = "18446744073709551616";
    int carry = port;
    for (int i = digits.size() - 1; i >= 0 && carry > 0; --i) {
        // The carry starts as the whole port and gives up one decimal digit per step. A digit sum
        // is at most 9 + 9 = 18, so it adds at most 1 to what remains of the port.
        const int sum = (digits[i] - '0') + carry % 10;
        carry = carry / 10 + sum / 10;
        digits[i] = char('0' + sum % 10);
    }
    return digits;
}

// Counts the entries the Linux kernel shows for this process's open descriptors. The test uses it
// for the difference between two moments, not as an absolute number.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// The program's own fetches of the service at `authority`.
QString ownFetch(const QString& authority) {
    // An empty string means that the fetch went through; the tests compare with QString() for
    // that.
    return hxtest::ownFetch(QUrl(QStringLiteral("http://%1/").arg(authority)));
}

// Returns the failures, so an empty list means that all fetches went through. The callback lets a
// test take measurements while the fetches are going on.
QStringList ownFetchesWhile(const QString& authority, int count, const std::function<void()>& after = nullptr) {
    return hxtest::ownFetchesWhile(QUrl(QStringLiteral("http://%1/").arg(authority)), count, after);
}

} // namespace

// The gate is one object for the whole process and the service is shared by the tests as well.
// Each test therefore compares connection counts with the value it read at its own start, and
// leaves its registrations and resolver to scoped objects that undo them.
class TestConnectionGate : public QObject {
    Q_OBJECT
private slots:
    // The gate and the service must both run before any test: the others read their ports to build
    // requests.
    void initTestCase() {
        QString error;
        QVERIFY2(ConnectionGate::instance().start(&error), qPrintable(error));
        QVERIFY(ConnectionGate::instance().start()); // again: still the same gate
        QVERIFY(ConnectionGate::instance().port() > 0);
        QVERIFY(m_service.start());
    }

    void engineSwitchesNameTheGate() {
        // The list names the port the gate is listening on, so it is read after the gate has
        // started.
        const QStringList switches = ConnectionGate::instance().engineSwitches();
        QVERIFY(switches.contains(
            QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(ConnectionGate::instance().port())));
        // Each switch closes a way round the proxy. Chromium skips a proxy for loopback addresses
        // unless "<-loopback>" is given, QUIC runs over UDP, which a CONNECT tunnel does not
        // carry, and WebRTC would otherwise send UDP directly.
        for (const char* needed : {"--proxy-bypass-list=<-loopback>", "--disable-quic",
                                   "--force-webrtc-ip-handling-policy=disable_non_proxied_udp"}) {
            QVERIFY2(switches.contains(QLatin1String(needed)), needed);
        }
    }

    // The "%1" in an entry is the place for the service's port, which the system chooses at run
    // time.
    void relaysToListedHost_data() {
        QTest::addColumn<bool>("tunnel");
        QTest::addColumn<QString>("entry");
        QTest::addRow("CONNECT, host and port listed") << true << "127.0.0.1:%1";
        QTest::addRow("CONNECT, host listed") << true << "127.0.0.1";
        QTest::addRow("absolute form, host and port listed") << false << "127.0.0.1:%1";
        QTest::addRow("absolute form, a name listed") << false << "service.test:%1";
    }
    void relaysToListedHost() {
        QFETCH(bool, tunnel);
        QFETCH(QString, entry);
        const QString port = QString::number(m_service.port());
        // The entry without a marker is used as it is, since QString::arg warns when there is
        // nothing to replace.
        const PageClient page({entry.contains(QLatin1String("%1")) ? entry.arg(port) : entry});
        const FakeResolver resolver(loopbackResolver);
        const QString host = entry.section(QLatin1Char(':'), 0, 0);
        const QString authority = host + QLatin1Char(':') + port;
        const int before = m_service.connections();
        const QByteArray answer = tunnel ? exchange(connectRequest(authority, page.credentials()), kInnerRequest)
                                         : exchange(absoluteRequest(authority, page.credentials()));
        // The same check fits both forms, because exchange() has dropped the gate's own 200 from a
        // tunnel's answer.
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK") && answer.endsWith("hello"), answer.constData());
        // Exactly one more: the gate neither probes the service beforehand nor connects to it
        // twice.
        QCOMPARE(m_service.connections(), before + 1);
        if (!tunnel) {
            // The next request for another host comes on a new connection.
            QVERIFY2(answer.contains("\r\nConnection: close\r\n"), answer.constData());
        }
    }

    // Several spellings of one address. 2130706433 is 127 * 2^24 + 1, and in 0x7f.1 the first part
    // is 127 while the 1 fills the remaining three bytes, so both mean 127.0.0.1.
    void refusesLocalAddresses_data() {
        QTest::addColumn<bool>("tunnel");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("v6");
        for (const bool tunnel : {true, false}) {
            const char* form = tunnel ? "CONNECT" : "absolute form";
            QTest::addRow("%s, 127.0.0.1", form) << tunnel << "127.0.0.1" << false;
            QTest::addRow("%s, [::1]", form) << tunnel << "[::1]" << true;
            QTest::addRow("%s, 2130706433", form) << tunnel << "2130706433" << false;
            QTest::addRow("%s, 0x7f.1", form) << tunnel << "0x7f.1" << false;
            QTest::addRow("%s, a name resolving to 127.0.0.1", form) << tunnel << "local.test" << false;
        }
    }
    void refusesLocalAddresses() {
        QFETCH(bool, tunnel);
        QFETCH(QString, host);
        QFETCH(bool, v6);
        // With no listener on [::1] the connection count could not rise whatever the gate did, so
        // the row would prove nothing.
        if (v6 && !m_service.listensOnIPv6()) {
            QSKIP("no [::1] on this machine");
        }
        // Another port of the same host is listed: the rule goes by host and port.
        const PageClient page({QStringLiteral("127.0.0.1:1")});
        const FakeResolver resolver(loopbackResolver);
        // The spy must exist before the request is sent, or the signal could be missed.
        QSignalSpy refused(&ConnectionGate::instance(), &ConnectionGate::refused);
        const QString authority = host + QLatin1Char(':') + QString::number(m_service.port());
        const int before = m_service.connections();
        const QByteArray answer = tunnel ? exchange(connectRequest(authority, page.credentials()), kInnerRequest)
                                         : exchange(absoluteRequest(authority, page.credentials()));
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        QVERIFY2(answer.contains("is on this computer or its local network"), answer.constData());
        // The answer may arrive before the signal has been recorded, so the count is awaited here
        // and not compared at once.
        QTRY_COMPARE(refused.count(), 1);
        QVERIFY(refused.at(0).at(1).toString().contains(QLatin1String("is on this computer or its local network")));
        // Gives a stray connection time to be counted. The service looks at each of its two
        // servers for 20 ms in turn, so 100 ms covers a full round.
        QTest::qWait(100);
        QCOMPARE(m_service.connections(), before);
    }

    // The name answers an outside address first and this computer after: the
    // gate asks once per connection and connects to what it checked.
    void rebindingNameNeverReachesTheService() {
        QAtomicInt calls{0};
        const FakeResolver resolver([&calls](const QString&) {
            return QList<QHostAddress>{QHostAddress(calls.fetchAndAddOrdered(1) % 2 == 0 ? "192.0.2.1" : "127.0.0.1")};
        });
        const PageClient page;
        const int before = m_service.connections();
        const QString authority = QStringLiteral("rebind.test:%1").arg(m_service.port());
        // Round 0 uses CONNECT and round 1 the absolute form, since the address check has to hold
        // on both paths.
        for (int round = 0; round < 2; ++round) {
            // 192.0.2.1 goes nowhere: the first connection is left unanswered, then dropped.
            QTcpSocket first;
            first.connectToHost(QHostAddress::LocalHost, ConnectionGate::instance().port());
            QVERIFY(first.waitForConnected(10000));
            first.write(round == 0 ? connectRequest(authority, page.credentials())
                                   : absoluteRequest(authority, page.credentials()));
            // The second request must not start before the first has used up its look-up, or the
            // two could get each other's address. The count to wait for is 1 in round 0 and 3 in
            // round 1.
            QTRY_COMPARE_WITH_TIMEOUT(calls.loadAcquire(), 2 * round + 1, 10000);
            const QByteArray second = round == 0 ? exchange(connectRequest(authority, page.credentials()), kInnerRequest)
                                                 : exchange(absoluteRequest(authority, page.credentials()));
            QVERIFY2(second.startsWith("HTTP/1.1 403"), second.constData());
            // The total is 2 after round 0 and 4 after round 1, which means one look-up per
            // connection. A second look-up between check and connect would show up here.
            QCOMPARE(calls.loadAcquire(), 2 * round + 2);
        }
        QTest::qWait(100);
        QCOMPARE(m_service.connections(), before);
    }

    // A name server that never answers: the request is refused once the
    // time limit has passed, the window's thread goes on meanwhile, and the
    // name is not asked again for a while.
    void silentResolverTimesOut() {
        // Stands for the name server's silence: the resolver waits on it until the test releases
        // it near the end, with a cap of 60 seconds so that a failed test does not block it for
        // good.
        QSemaphore never;
        QAtomicInt calls{0};
        QAtomicInt returned{0};
        const FakeResolver resolver([&never, &calls, &returned](const QString&) {
            calls.fetchAndAddOrdered(1);
            never.tryAcquire(1, 60000);
            // Counted as the last use of the captured locals, so the test can wait for the call to
            // be over before they go out of scope.
            returned.fetchAndAddOrdered(1);
            return QList<QHostAddress>{QHostAddress("127.0.0.1")};
        });
        const PageClient page;
        const int before = m_service.connections();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, ConnectionGate::instance().port());
        QVERIFY(socket.waitForConnected(10000));
        socket.write(connectRequest(QStringLiteral("silent.test:%1").arg(m_service.port()), page.credentials()));
        // The main thread keeps its pace: a 10 ms timer is never late by
        // anything like the wait for the name.
        QElapsedTimer clock;
        // The clock serves two checks: the spacing of the timer's ticks and the total time until
        // the refusal.
        clock.start();
        qint64 last = 0;
        qint64 longestGap = 0;
        QTimer ticks;
        // Records the longest time between two ticks. With the last tick at 100 ms and the next at
        // 112 ms, the gap is 12; a blocked main thread would show up as one long gap.
        connect(&ticks, &QTimer::timeout, this, [&] {
            longestGap = qMax(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticks.start(10);
        // Waits by running the event loop, which the timer and the socket both depend on. A
        // blocking wait on the socket would itself stop the ticks.
        QTRY_VERIFY_WITH_TIMEOUT(socket.state() != QAbstractSocket::ConnectedState,
                                 ConnectionGate::kResolveTimeLimitMs + 15000);
        ticks.stop();
        const QByteArray answer = socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 504"), answer.constData());
        // The clock starts just after the request is written, so it may read a little less than
        // the gate's own wait; 500 ms are allowed for that.
        QVERIFY(clock.elapsed() >= ConnectionGate::kResolveTimeLimitMs - 500);
        // Had the main thread waited for the name itself, the gap would be close to the whole
        // limit; half of it tells the two cases apart.
        QVERIFY2(longestGap < ConnectionGate::kResolveTimeLimitMs / 2, qPrintable(QString::number(longestGap)));
        // Asked again soon, the gate refuses without asking the name server.
        const QByteArray again =
            exchange(absoluteRequest(QStringLiteral("silent.test:%1").arg(m_service.port()), page.credentials()));
        QVERIFY2(again.contains("silent.test did not resolve in time"), again.constData());
        // Still 1 after two requests: the second refusal came from what the gate remembered.
        QCOMPARE(calls.loadAcquire(), 1);
        never.release(16);
        QTRY_COMPARE(returned.loadAcquire(), 1);
        QCOMPARE(m_service.connections(), before);
    }

    // Most of these values are labels that the test replaces with real credentials, since the
    // secrets exist only at run time. The empty row and the Bearer row are sent as they stand.
    void refusesWithoutTheSecret_data() {
        QTest::addColumn<QByteArray>("credentials");
        QTest::addRow("none") << QByteArray();
        QTest::addRow("wrong secret") << QByteArray("wrong");
        QTest::addRow("empty secret") << QByteArray("empty");
        QTest::addRow("another page's secret") << QByteArray("other page");
        QTest::addRow("the managers' secret for a page") << QByteArray("own secret");
        QTest::addRow("a page's secret for a manager") << QByteArray("page secret");
        QTest::addRow("a page that has gone") << QByteArray("gone");
        QTest::addRow("unknown user") << QByteArray("unknown");
        QTest::addRow("not Basic") << QByteArray("Proxy-Authorization: Bearer abc\r\n");
    }
    void refusesWithoutTheSecret() {
        QFETCH(QByteArray, credentials);
        // The service's host is listed for both pages and for the managers, so the address rule
        // has no reason to refuse and the outcome rests on the credentials.
        const PageClient page({QStringLiteral("127.0.0.1")});
        const PageClient other({QStringLiteral("127.0.0.1")});
        const ListedHosts listed({QStringLiteral("127.0.0.1")});
        QAuthenticator pageAuth;
        ConnectionGate::instance().answerProxyAuthentication(page.id, &pageAuth);
        QAuthenticator otherAuth;
        ConnectionGate::instance().answerProxyAuthentication(other.id, &otherAuth);
        const QString ownSecret = ConnectionGate::instance().proxyFor(hxplatform::ReplyKind::Page).password();
        QVERIFY(!ownSecret.isEmpty());
        int goneId = 0;
        QAuthenticator goneAuth;
        {
            // The inner block ends this client's life at a known point while its user name and
            // password are kept for the "gone" row.
            const PageClient gone;
            goneId = gone.id;
            ConnectionGate::instance().answerProxyAuthentication(gone.id, &goneAuth);
        }
        if (credentials == "wrong") {
            credentials = basic(pageAuth.user(), QStringLiteral("not the secret"));
        } else if (credentials == "empty") {
            credentials = basic(pageAuth.user(), QString());
        } else if (credentials == "other page") {
            credentials = basic(pageAuth.user(), otherAuth.password());
        } else if (credentials == "own secret") {
            credentials = basic(pageAuth.user(), ownSecret);
        } else if (credentials == "page secret") {
            // A user name from the managers' side with a page's secret, the reverse of the row
            // above it: a secret counts only together with the user it was given to.
            credentials = basic(QStringLiteral("page+endpoint"), pageAuth.password());
        } else if (credentials == "gone") {
            // Makes sure the credentials were real while the page lived; with empty ones the row
            // would pass without testing removal.
            QVERIFY(!goneAuth.user().isEmpty());
            credentials = basic(goneAuth.user(), goneAuth.password());
        } else if (credentials == "unknown") {
            // The secret is a valid one here, so the refusal has to come from the user name.
            credentials = basic(QStringLiteral("someone"), ownSecret);
        }
        Q_UNUSED(goneId)
        const QString authority = QStringLiteral("127.0.0.1:%1").arg(m_service.port());
        const int before = m_service.connections();
        // Both request forms are tried with the same credentials. The inner request goes out only
        // if a 200 comes back, and then the service's count would rise.
        for (const QByteArray& request : {connectRequest(authority, credentials), absoluteRequest(authority, credentials)}) {
            const QByteArray answer = exchange(request, kInnerRequest);
            QVERIFY2(answer.startsWith("HTTP/1.1 407"), answer.constData());
            // HTTP requires this header on a 407, and clients need it to know which kind of
            // credentials to send.
            QVERIFY2(answer.contains("\r\nProxy-Authenticate: Basic"), answer.constData());
        }
        QCOMPARE(m_service.connections(), before);
    }

    // The test lists the host and sends valid credentials, which leaves the form of the request
    // line as what is being tried.
    void refusesOtherRequests_data() {
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addRow("origin form") << QByteArray("GET /page HTTP/1.1");
        QTest::addRow("https in absolute form") << QByteArray("GET https://127.0.0.1:%1/ HTTP/1.1");
        QTest::addRow("ftp") << QByteArray("GET ftp://127.0.0.1:%1/ HTTP/1.1");
        QTest::addRow("asterisk") << QByteArray("OPTIONS * HTTP/1.1");
        QTest::addRow("CONNECT without a port") << QByteArray("CONNECT 127.0.0.1 HTTP/1.1");
        QTest::addRow("CONNECT to a URL") << QByteArray("CONNECT http://127.0.0.1:%1/ HTTP/1.1");
        QTest::addRow("not HTTP") << QByteArray("HELLO 127.0.0.1:%1");
        QTest::addRow("HTTP/2 preface") << QByteArray("PRI * HTTP/2.0");
        QTest::addRow("credentials in the address") << QByteArray("GET http://user:pw@127.0.0.1:%1/ HTTP/1.1");
    }
    void refusesOtherRequests() {
        QFETCH(QByteArray, requestLine);
        const PageClient page({QStringLiteral("127.0.0.1")});
        const int before = m_service.connections();
        // Works on a copy, and rows without the marker come through unchanged.
        const QByteArray line = QByteArray(requestLine).replace("%1", QByteArray::number(m_service.port()));
        const QByteArray answer = exchange(line + "\r\nHost: 127.0.0.1\r\n" + page.credentials() + "\r\n");
        // Any status from 400 to 499 will do, because the rows fail for different reasons. What
        // matters more is the count that follows.
        QVERIFY2(answer.startsWith("HTTP/1.1 4"), answer.constData());
        QCOMPARE(m_service.connections(), before);
    }

    // Heads whose lines a server could read otherwise than the gate, or that
    // name a host in another form than the one looked up, are refused whole
    // (400, or 405 for an address the gate does not serve).
    void refusesMalformedHeads_data() {
        // The markers are filled in by the test: %1 is the service's port, %w that port plus 2^64,
        // and %c the page's credentials line.
        QTest::addColumn<QByteArray>("head");
        QTest::addRow("carriage return inside a header")
            << QByteArray("GET http://127.0.0.1:%1/ HTTP/1.1\r\nX-A: 1\rX-B: 2\r\n%c\r\n");
        // Kept as an array because a QByteArray made from a plain pointer would stop at the zero
        // byte. The size is taken with sizeof, less 1 for the terminating zero that the compiler
        // adds.
        static const char zero[] = "GET http://127.0.0.1:%1/ HTTP/1.1\r\nX-A: 1\0X-B: 2\r\n%c\r\n";
        QTest::addRow("zero byte inside a header") << QByteArray(zero, int(sizeof zero) - 1);
        QTest::addRow("header without a colon") << QByteArray("GET http://127.0.0.1:%1/ HTTP/1.1\r\nX-A 1\r\n%c\r\n");
        QTest::addRow("folded header line")
            << QByteArray("GET http://127.0.0.1:%1/ HTTP/1.1\r\nX-A: 1\r\n X-B: 2\r\n%c\r\n");
        QTest::addRow("blank before the colon")
            << QByteArray("GET http://127.0.0.1:%1/ HTTP/1.1\r\nX-A : 1\r\n%c\r\n");
        QTest::addRow("method not a token") << QByteArray("G\"T http://127.0.0.1:%1/ HTTP/1.1\r\n%c\r\n");
        QTest::addRow("HTTP/1.2") << QByteArray("GET http://127.0.0.1:%1/ HTTP/1.2\r\n%c\r\n");
        QTest::addRow("empty user information") << QByteArray("GET http://@127.0.0.1:%1/ HTTP/1.1\r\n%c\r\n");
        QTest::addRow("host not in ASCII") << QByteArray("CONNECT b\xfccher.test:%1 HTTP/1.1\r\n%c\r\n");
        // Many number parsers accept a leading plus, so the gate and another reader could disagree
        // on whether this is a port.
        QTest::addRow("port with a sign") << QByteArray("CONNECT 127.0.0.1:+%1 HTTP/1.1\r\n%c\r\n");
        // 2^64 + the port: a reader that wraps would take the service's port.
        QTest::addRow("port too large for a number") << QByteArray("GET http://127.0.0.1:%w/ HTTP/1.1\r\n%c\r\n");
    }
    void refusesMalformedHeads() {
        QFETCH(QByteArray, head);
        // The hosts are listed without a port, so any port on them is allowed. A head that was
        // misread instead of refused could therefore reach the service and be counted.
        const PageClient page({QStringLiteral("127.0.0.1"), QStringLiteral("b\u00fccher.test")});
        const FakeResolver resolver(loopbackResolver);
        const int before = m_service.connections();
        QByteArray request = head;
        request.replace("%1", QByteArray::number(m_service.port()));
        request.replace("%w", wrappingPort(m_service.port()));
        request.replace("%c", page.credentials());
        const QByteArray answer = exchange(request, kInnerRequest);
        QVERIFY2(answer.startsWith("HTTP/1.1 400") || answer.startsWith("HTTP/1.1 405"), answer.constData());
        QCOMPARE(m_service.connections(), before);
    }

    // Sends a header value of 102,400 bytes and no credentials. The 431 shows that the size is
    // judged first: a head checked for credentials would have got a 407.
    void refusesOversizedHead() {
        const QByteArray answer =
            exchange("GET http://127.0.0.1/ HTTP/1.1\r\nX-Filler: " + QByteArray(100 * 1024, 'x') + "\r\n\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 431"), answer.constData());
    }

    // The program's own managers: Qt gives the credentials proxyFor names,
    // and the rule follows the reach.
    void ownManagerThroughTheGate_data() {
        // The reach travels as an int and is cast back in the test, so the enum needs no
        // registration with Qt's meta-type system. The last row shows the difference: a configured
        // endpoint is reached without being listed.
        QTest::addColumn<int>("reach");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("reaches");
        QTest::addRow("outside content, listed") << int(ConnectionGate::Reach::Outside) << true << true;
        QTest::addRow("outside content, not listed") << int(ConnectionGate::Reach::Outside) << false << false;
        QTest::addRow("configured endpoint, not listed") << int(ConnectionGate::Reach::Endpoint) << false << true;
    }
    void ownManagerThroughTheGate() {
        QFETCH(int, reach);
        QFETCH(bool, listed);
        QFETCH(bool, reaches);
        // An empty list is registered in the rows that list nothing, so the object's life is the
        // same in every row.
        const ListedHosts entries(listed ? QStringList{QStringLiteral("127.0.0.1")} : QStringList());
        QNetworkAccessManager manager;
        manager.setProxy(ConnectionGate::instance().proxyFor(hxplatform::ReplyKind::Page, ConnectionGate::Reach(reach)));
        const int before = m_service.connections();
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_service.port()))));
        // The manager works through this thread's event loop, which the macro keeps running while
        // it waits.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Page);
        QCOMPARE(body.ok(), reaches);
        if (reaches) {
            QCOMPARE(body.bytes, QByteArray("hello"));
        } else {
            // The reply says why, in the gate's words.
            QCOMPARE(body.error, hxplatform::localAddressRefusal(QStringLiteral("127.0.0.1")));
        }
        QCOMPARE(m_service.connections(), before + (reaches ? 1 : 0));
        // The reply is a child of the manager and the caller's to delete; this happens before the
        // manager goes out of scope.
        delete reply;
    }

    // A page's listed hosts are that page's alone: another page's list, and
    // the registrations of the program's own managers, let it reach nothing.
    void listsApplyToTheirOwnClient_data() {
        // The same name and port are used in each row, and just the place where they are
        // registered changes.
        QTest::addColumn<QString>("lister");
        QTest::addColumn<bool>("reaches");
        QTest::addRow("the page's own list") << "own" << true;
        QTest::addRow("another page's list") << "other" << false;
        QTest::addRow("the managers' registration") << "managers" << false;
    }
    void listsApplyToTheirOwnClient() {
        QFETCH(QString, lister);
        QFETCH(bool, reaches);
        const QString entry = QStringLiteral("service.test:%1").arg(m_service.port());
        // Of the three registrations at most one holds the entry, and the request is sent with the
        // credentials of "asking" in every row. The fake resolver makes the name local, so it gets
        // through only by a list that counts for this client.
        const PageClient asking(lister == QLatin1String("own") ? QStringList{entry} : QStringList());
        const PageClient other(lister == QLatin1String("other") ? QStringList{entry} : QStringList());
        const ListedHosts managers(lister == QLatin1String("managers") ? QStringList{entry} : QStringList());
        const FakeResolver resolver(loopbackResolver);
        const int before = m_service.connections();
        const QByteArray answer = exchange(connectRequest(entry, asking.credentials()), kInnerRequest);
        if (reaches) {
            QVERIFY2(answer.startsWith("HTTP/1.1 200 OK") && answer.endsWith("hello"), answer.constData());
        } else {
            QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        }
        QCOMPARE(m_service.connections(), before + (reaches ? 1 : 0));
    }

    // A head that does not come whole in time is answered 408 and closed.
    void headMustComeInTime() {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, ConnectionGate::instance().port());
        QVERIFY(socket.waitForConnected(10000));
        // The head breaks off inside its second line, with no blank line and no credentials. The
        // answer is still 408 and not 407, so the time limit applies before the credentials are
        // looked at.
        socket.write("CONNECT slow.test:443 HTTP/1.1\r\nHost: slow");
        // The socket's state changes through the event loop, which runs during this wait. The
        // extra 30 seconds leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(socket.state() != QAbstractSocket::ConnectedState,
                                 ConnectionGate::kHeadTimeLimitMs + 30000);
        const QByteArray answer = socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
    }

    // Another process of this computer holds 2,000 connections to the gate
    // without a head, at a limit of 1,024 descriptors: the program's own
    // fetches all go through, and its descriptors and memory stay flat.
    void otherProcessesCannotHoldTheGate() {
        rlimit old{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &old) == 0);
        // Only the soft limit is lowered. A process may raise that again up to its hard limit
        // without privileges, which the restore below depends on.
        rlimit low = old;
        // The soft limit may not exceed the hard one, so the smaller of the two is taken where the
        // hard limit is under 1,024.
        low.rlim_cur = qMin<rlim_t>(old.rlim_max, 1024);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
        // A failed QVERIFY returns from the function at once, and the guard puts the old limit
        // back on that path too.
        const auto restore = qScopeGuard([&old] { ::setrlimit(RLIMIT_NOFILE, &old); });
        const QString authority = QStringLiteral("127.0.0.1:%1").arg(m_service.port());
        // One fetch before the baseline is taken, so that what a first fetch opens or allocates
        // for good is not counted as growth later.
        QCOMPARE(ownFetch(authority), QString());
        const int descriptorsBefore = openDescriptors();
        const qint64 memoryBefore = hxtest::residentBytes();
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The connections are held by a separate process, so their client ends use up its
        // descriptors and not those of the process being measured.
        holder.start(QStringLiteral("python3"), {hxtest::dataFolder() + QStringLiteral("hold_connections.py"),
                                                 QString::number(ConnectionGate::instance().port()),
                                                 QStringLiteral("2000"), QStringLiteral("120")});
        QVERIFY(holder.waitForStarted(10000));
        // The fetches must not start before the holder reports in, or they would run while the
        // gate is still free.
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 60000);
        const QByteArray held = holder.readLine().trimmed();
        QVERIFY2(held == "held 2000", held.constData());
        int descriptorsDuring = 0;
        qint64 memoryDuring = 0;
        // Keeps the highest values seen during the ten fetches, while the holder is still running.
        const QStringList failures = ownFetchesWhile(authority, 10, [&] {
            descriptorsDuring = qMax(descriptorsDuring, openDescriptors());
            memoryDuring = qMax(memoryDuring, hxtest::residentBytes());
        });
        // The script is expected to end when its input closes; if it does not, the wait below
        // fails after 60 seconds.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(60000));
        const QByteArray summary = holder.readAll().trimmed();
        qInfo().noquote() << QStringLiteral("descriptors %1 -> at most %2, memory %3 MB -> at most %4 MB; holder: %5")
                                 .arg(descriptorsBefore)
                                 .arg(descriptorsDuring)
                                 .arg(memoryBefore / 1048576.0, 0, 'f', 1)
                                 .arg(memoryDuring / 1048576.0, 0, 'f', 1)
                                 .arg(QString::fromLatin1(summary));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // The connections waiting for their head, and a few of the fetches' own.
        QVERIFY2(descriptorsDuring - descriptorsBefore <= ConnectionGate::kMaxWaitingHeads + 16,
                 qPrintable(QString::number(descriptorsDuring - descriptorsBefore)));
        // The limit is 33,554,432 bytes. Spread over 2,000 connections that is about 16 KB each,
        // so keeping a sizeable buffer for every one of them would go over it.
        QVERIFY2(memoryDuring - memoryBefore < 32 * 1048576,
                 qPrintable(QString::number(memoryDuring - memoryBefore)));
    }

    // Pages whose names never answer fill the pages' look-ups: the
    // program's own look-ups have threads of their own and all go through.
    void pageLookupsLeaveOwnLookupsAlone() {
        // Declared before the resolver and the guard, which both use it, so it outlives them.
        QSemaphore release;
        QAtomicInt waiting{0};
        const FakeResolver resolver([&release, &waiting](const QString& name) {
            if (name.endsWith(QLatin1String(".never.test"))) {
                // Goes up on entry and down on leaving, so it gives the look-ups blocked at this
                // moment and not the total so far.
                waiting.fetchAndAddOrdered(1);
                release.tryAcquire(1, 120000);
                waiting.fetchAndAddOrdered(-1);
                return QList<QHostAddress>();
            }
            return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
        });
        // Runs before the resolver and the counters are destroyed, also after a failed check. The
        // 10,000 permits are far more than the 200 names asked for, so queued look-ups pass as
        // well, and the wait ensures none still uses the locals.
        const auto releaseAll = qScopeGuard([&release, &waiting] {
            release.release(10000);
            QTRY_COMPARE(waiting.loadAcquire(), 0);
        });
        // A burst of 200 tunnels from ten pages.
        std::vector<std::unique_ptr<PageClient>> pages;
        std::vector<std::unique_ptr<QTcpSocket>> tunnels;
        // A new page is made at i = 0, 20, 40 and so on up to 180, which gives ten pages with 20
        // tunnels each.
        for (int i = 0; i < 200; ++i) {
            if (i % 20 == 0) {
                pages.push_back(std::make_unique<PageClient>());
            }
            tunnels.push_back(std::make_unique<QTcpSocket>());
            tunnels.back()->connectToHost(QHostAddress::LocalHost, ConnectionGate::instance().port());
            // Qt buffers what is written while the socket is still connecting and sends it once
            // the connection stands, so the loop does not have to wait for each one.
            tunnels.back()->write(connectRequest(QStringLiteral("n%1.never.test:443").arg(i), pages.back()->credentials()));
        }
        // The count stops at the number of look-up threads for pages although 200 names were asked
        // for; the others have to queue. From here on the pages' threads are all taken.
        QTRY_COMPARE_WITH_TIMEOUT(waiting.loadAcquire(), ConnectionGate::kPageLookupThreads, 60000);
        const QString authority = QStringLiteral("own.test:%1").arg(m_service.port());
        // This name resolves at once, so a failure here would mean that the look-up was stuck
        // behind the pages' names.
        QStringList failures = ownFetchesWhile(authority, 8);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // The pages' names are still stuck; the pages gone, the program goes on.
        QCOMPARE(waiting.loadAcquire(), ConnectionGate::kPageLookupThreads);
        // The sockets are closed before their pages are removed. The blocked look-ups are not
        // released yet, so the three fetches that follow run while clients have gone in the middle
        // of a look-up.
        tunnels.clear();
        pages.clear();
        failures = ownFetchesWhile(authority, 3);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A name whose look-up failed is refused again, without asking, only to
    // the client whose look-up it was.
    void failedNameIsTheAskersAlone() {
        // The first look-up finds nothing and the later ones succeed, so a client that really asks
        // again gets through, and the count tells who asked.
        QAtomicInt calls{0};
        const FakeResolver resolver([&calls](const QString&) {
            return calls.fetchAndAddOrdered(1) == 0 ? QList<QHostAddress>()
                                                    : QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
        });
        const QString entry = QStringLiteral("flaky.test:%1").arg(m_service.port());
        // Both pages list the same entry, so the address rule treats them alike and the difference
        // lies in whose look-up failed.
        const PageClient first({entry});
        const PageClient second({entry});
        QByteArray answer = exchange(connectRequest(entry, first.credentials()), kInnerRequest);
        // An empty result from the resolver is answered 404, unlike a look-up that runs out of
        // time, which gets 504.
        QVERIFY2(answer.startsWith("HTTP/1.1 404"), answer.constData());
        answer = exchange(connectRequest(entry, second.credentials()), kInnerRequest);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK") && answer.endsWith("hello"), answer.constData());
        // The second page caused a look-up of its own; had the first page's failure been shared,
        // this would still be 1.
        QCOMPARE(calls.loadAcquire(), 2);
        QCOMPARE(ownFetch(entry), QString());
        // The program's own fetch asked for itself too, which makes it the third look-up.
        QCOMPARE(calls.loadAcquire(), 3);
        // The first page is told at once, as before.
        answer = exchange(connectRequest(entry, first.credentials()), kInnerRequest);
        QVERIFY2(answer.contains("flaky.test was not found"), answer.constData());
        // No fourth look-up: the first page gets its remembered failure although the resolver
        // would now give an address.
        QCOMPARE(calls.loadAcquire(), 3);
    }

private:
    // Lives as long as the test object, so one port and one running count serve all tests, and its
    // destructor joins the thread at the end.
    GateCountingService m_service;
};

// The class uses Q_OBJECT inside a source file, so the code moc generates for it has to be
// included here, after the class is complete.
HX_TEST(TestConnectionGate)
#include "tst_connectiongate.moc"
