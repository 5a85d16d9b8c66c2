// Replies read within bounds, against hostile answers of the local server:
// a huge announced size, a body that never ends, a trickle.
#include "tests/common/HxTest.h"

#include "platform/BoundedReply.h"
#include "tests/common/HxHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// The most the process has held in memory so far, in bytes.
qint64 peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// Sends an endless chunked body as fast as the peer takes it, from a thread
// of its own: unlike the test server it does not wait for this thread's
// event loop, so the network thread can run ahead of the reader as it would
// with a fast host.
class FloodServer : public QThread {
public:
    bool start() {
        QThread::start();
        for (int i = 0; i < 500 && m_port.loadAcquire() == 0; ++i) {
            QThread::msleep(10);
        }
        return m_port.loadAcquire() > 0;
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/flood").arg(m_port.loadAcquire()); }
    ~FloodServer() override {
        m_stop.storeRelease(1);
        wait();
    }

protected:
    void run() override {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost)) {
            m_port.storeRelease(-1);
            return;
        }
        m_port.storeRelease(server.serverPort());
        const QByteArray piece(64 * 1024, 'f');
        const QByteArray frame = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        while (!m_stop.loadAcquire()) {
            if (!server.waitForNewConnection(50)) {
                continue;
            }
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000)) {
                request += socket->readAll();
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n"
                          "Connection: close\r\n\r\n");
            while (!m_stop.loadAcquire() && socket->state() == QAbstractSocket::ConnectedState) {
                if (socket->bytesToWrite() < 4 * frame.size()) {
                    socket->write(frame);
                }
                socket->waitForBytesWritten(50);
                socket->readAll();
            }
        }
    }

private:
    QAtomicInt m_port{0};
    QAtomicInt m_stop{0};
};

} // namespace

class TestBoundedReply : public QObject {
    Q_OBJECT
private slots:
    void init() {
        server = std::make_unique<hxtest::HttpServer>();
        QVERIFY(server->start());
    }

    void hostileAnswers_data() {
        QTest::addColumn<hxtest::HttpReply>("answer");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("timeLimitMs");
        QTest::addColumn<QString>("error");
        const hxtest::HttpReply huge = hxtest::hugeAnnouncedReply('x');
        const hxtest::HttpReply endless = hxtest::endlessReply('y');
        const hxtest::HttpReply trickle = hxtest::trickleReply('z');
        const qint64 limit = 32 * 1024 * 1024;
        QTest::addRow("3 GB announced") << huge << limit << 60000 << "The answer is larger than 32 MB.";
        QTest::addRow("an endless chunked body") << endless << limit << 60000 << "The answer is larger than 32 MB.";
        QTest::addRow("a byte a second") << trickle << limit << 2000 << "The answer took longer than 2 s.";
    }
    void hostileAnswers() {
        QFETCH(hxtest::HttpReply, answer);
        QFETCH(qint64, maxBytes);
        QFETCH(int, timeLimitMs);
        QFETCH(QString, error);
        server->setReply("/answer", answer);
        QNetworkAccessManager manager;
        const qint64 peakBefore = peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server->url("/answer"))));
        const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, {maxBytes, timeLimitMs});
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(body.error, error);
        QVERIFY(body.bytes.isEmpty());
        QCOMPARE(hxplatform::boundError(reply), error);
        // Ends with its bound: at the time limit (not a byte a second for
        // ever), and a large answer well before any time limit.
        QVERIFY2(elapsed < timeLimitMs + 3000, qPrintable(QString::number(elapsed)));
        if (timeLimitMs >= 60000) {
            QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
        } else {
            QVERIFY2(elapsed >= timeLimitMs - 100, qPrintable(QString::number(elapsed)));
        }
        // A reply holds at most its limit; the rest of the growth is the
        // network stack's own.
        const qint64 grown = peakResidentBytes() - peakBefore;
        QVERIFY2(grown < maxBytes + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
        QVERIFY(server->streamedBytes() < 3 * maxBytes);
        delete reply;
    }

    // A host that sends faster than this thread reads: the network thread
    // must still hold to the limit, whether the request carries a body (it
    // then starts from the event loop) or not.
    void fastHostHeldToTheLimit_data() {
        QTest::addColumn<bool>("withBody");
        QTest::addRow("GET") << false;
        QTest::addRow("POST") << true;
    }
    void fastHostHeldToTheLimit() {
        QFETCH(bool, withBody);
        FloodServer flood;
        QVERIFY(flood.start());
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(flood.url())};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = withBody ? manager.post(request, QByteArray("{}")) : manager.get(request);
        const qint64 limit = 4 * 1024 * 1024;
        const qint64 peakBefore = peakResidentBytes();
        const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, {limit, 20000});
        QCOMPARE(body.error, QString("The answer is larger than 4 MB."));
        const qint64 grown = peakResidentBytes() - peakBefore;
        QVERIFY2(grown < limit + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
        delete reply;
    }

    // Within its bounds a reply reads whole; an HTTP error page still reads,
    // with the reply's own error text.
    void withinBounds() {
        server->setReply("/page", {200, "text/plain", "hello"});
        server->setReply("/missing", {404, "text/plain", "gone"});
        QNetworkAccessManager manager;
        hxplatform::ReplyBody body =
            hxplatform::waitForReply(manager.get(QNetworkRequest(QUrl(server->url("/page")))), {5, 5000});
        QVERIFY(body.ok());
        QCOMPARE(body.bytes, QByteArray("hello"));
        body = hxplatform::waitForReply(manager.get(QNetworkRequest(QUrl(server->url("/page")))), {4, 5000});
        QCOMPARE(body.error, QString("The answer is larger than 4 bytes."));
        QVERIFY(body.bytes.isEmpty());
        body = hxplatform::waitForReply(manager.get(QNetworkRequest(QUrl(server->url("/missing")))), {100, 5000});
        QVERIFY(!body.ok());
        QCOMPARE(body.bytes, QByteArray("gone"));
        QVERIFY(hxplatform::readReply(nullptr, hxplatform::ReplyKind::Page).error.size() > 0);
    }

    // The time limit counts from the request: bytes that keep coming do not
    // extend it.
    void timeLimitNotExtendedByBytes() {
        hxtest::HttpReply steady;
        steady.streamChunk = "0123456789";
        steady.streamIntervalMs = 50;
        server->setReply("/steady", steady);
        QNetworkAccessManager manager;
        QElapsedTimer clock;
        clock.start();
        const hxplatform::ReplyBody body =
            hxplatform::waitForReply(manager.get(QNetworkRequest(QUrl(server->url("/steady")))), {1000000, 1000});
        QCOMPARE(body.error, QString("The answer took longer than 1 s."));
        QVERIFY2(clock.elapsed() < 4000, "hang guard");
    }

    void kindsHaveBounds() {
        QCOMPARE(hxplatform::replyBounds(hxplatform::ReplyKind::Picture).maxBytes, 64LL * 1024 * 1024);
        for (auto kind : {hxplatform::ReplyKind::Page, hxplatform::ReplyKind::Picture, hxplatform::ReplyKind::CloudApi,
                          hxplatform::ReplyKind::CloudFile, hxplatform::ReplyKind::CloudPackage,
                          hxplatform::ReplyKind::Notice}) {
            const hxplatform::ReplyBounds bounds = hxplatform::replyBounds(kind);
            QVERIFY(bounds.timeLimitMs > 0);
            QVERIFY(bounds.maxBytes > 0 || kind == hxplatform::ReplyKind::CloudPackage);
        }
        const hxplatform::ReplyBounds previous = hxplatform::setReplyBounds(hxplatform::ReplyKind::Notice, {10, 20});
        QCOMPARE(hxplatform::replyBounds(hxplatform::ReplyKind::Notice).maxBytes, 10);
        hxplatform::setReplyBounds(hxplatform::ReplyKind::Notice, previous);
        QCOMPARE(hxplatform::replyBounds(hxplatform::ReplyKind::Notice).maxBytes, previous.maxBytes);
    }

private:
    std::unique_ptr<hxtest::HttpServer> server;
};

HX_TEST(TestBoundedReply)
#include "tst_boundedreply.moc"
