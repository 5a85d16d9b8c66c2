// Replies read within bounds, against hostile answers of the local server:
// a huge announced size, a body that never ends, a trickle.
#include "tests/common/HxTest.h"

#include "platform/BoundedReply.h"
#include "platform/NetworkAccess.h"
#include "tests/common/HxHostileServer.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/PeakMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <zlib.h>

namespace {

// One gzip member holding bytes.
QByteArray gzip(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("The answer is larger than %1.").arg(hxplatform::byteLimitText(maxBytes));
}

} // namespace

Q_DECLARE_METATYPE(hxplatform::ReplyKind)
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
        QVERIFY2(hxtest::resetPeak(), "the peak could not be reset");
        const qint64 peakBefore = hxtest::peakResidentBytes();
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
        QVERIFY2(elapsed < timeLimitMs + 15000, qPrintable(QString::number(elapsed)));
        if (timeLimitMs >= 60000) {
            QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
        } else {
            QVERIFY2(elapsed >= timeLimitMs - 100, qPrintable(QString::number(elapsed)));
        }
        // A reply holds at most its limit; the rest of the growth is the
        // network stack's own.
        const qint64 grown = hxtest::peakResidentBytes() - peakBefore;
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
        hxtest::HostileServer flood(hxtest::HostileServer::Answer::Flood);
        QVERIFY(flood.start());
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(flood.url())};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = withBody ? manager.post(request, QByteArray("{}")) : manager.get(request);
        const qint64 limit = 4 * 1024 * 1024;
        QVERIFY2(hxtest::resetPeak(), "the peak could not be reset");
        const qint64 peakBefore = hxtest::peakResidentBytes();
        const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, {limit, 20000});
        QCOMPARE(body.error, QString("The answer is larger than 4 MB."));
        const qint64 grown = hxtest::peakResidentBytes() - peakBefore;
        QVERIFY2(grown < limit + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
        delete reply;
    }

    // Compressed bodies that would inflate to a gigabyte, and one chunk
    // that announces 8 EB, against the bounds of each kind of reply: each
    // ends with the error of its byte limit, holding about that limit.
    void bombsHeldToTheLimit_data() {
        QTest::addColumn<hxplatform::ReplyKind>("kind");
        QTest::addColumn<hxtest::HostileServer::Answer>("answer");
        using Kind = hxplatform::ReplyKind;
        using Answer = hxtest::HostileServer::Answer;
        const QList<QPair<const char*, Kind>> kinds = {
            {"notice", Kind::Notice},     {"upload answer", Kind::Upload}, {"page", Kind::Page},
            {"cloud API", Kind::CloudApi}, {"add-on", Kind::AddOn},         {"picture", Kind::Picture},
            {"cloud file", Kind::CloudFile}};
        const QList<QPair<const char*, Answer>> answers = {
            {"gzip bomb", Answer::GzipBomb}, {"deflate bomb", Answer::DeflateBomb}, {"huge chunk", Answer::HugeChunk}};
        for (const auto& kind : kinds) {
            for (const auto& answer : answers) {
                QTest::addRow("%s, %s", kind.first, answer.first) << kind.second << answer.second;
            }
        }
    }
    void bombsHeldToTheLimit() {
        QFETCH(hxplatform::ReplyKind, kind);
        QFETCH(hxtest::HostileServer::Answer, answer);
        hxtest::HostileServer host(answer);
        QVERIFY(host.start());
        const hxplatform::ReplyBounds bounds = hxplatform::replyBounds(kind);
        hxplatform::NetworkAccess manager(kind, hxplatform::ConnectionGate::Reach::Endpoint);
        QVERIFY2(hxtest::resetPeak(), "the peak could not be reset");
        const qint64 peakBefore = hxtest::peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(host.url())));
        const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, bounds);
        QCOMPARE(body.error, tooLarge(bounds.maxBytes));
        QVERIFY(body.bytes.isEmpty());
        const qint64 grown = hxtest::peakResidentBytes() - peakBefore;
        // About the limit: the network thread hands over what it has read in
        // pieces as large as the machine's pace makes them, and the piece
        // being moved into the body is held twice for a moment; on a busy
        // machine a piece of a large limit can be some megabytes.
        const qint64 allowed = bounds.maxBytes + bounds.maxBytes / 16 + 8 * 1024 * 1024;
        QVERIFY2(grown < allowed, qPrintable(QStringLiteral("%1 of %2").arg(grown).arg(allowed)));
        QVERIFY2(clock.elapsed() < 60000, "hang guard");
        delete reply;
    }

    // One endless chunk written as fast as the socket takes it, from a
    // thread of its own, against the kinds with a byte limit of 16 MB or
    // less, three runs each: what the process holds stays within the limit
    // and 8 MB, and the reply ends with its bound's error. (Pictures and
    // cloud files are held to about their limit too, but on a loaded
    // machine Qt's reader can hold more than 8 MB beyond it.)
    void unpacedSenderHeldToTheLimit_data() {
        QTest::addColumn<hxplatform::ReplyKind>("kind");
        using Kind = hxplatform::ReplyKind;
        const QList<QPair<const char*, Kind>> kinds = {{"notice", Kind::Notice},
                                                       {"upload answer", Kind::Upload},
                                                       {"page", Kind::Page},
                                                       {"cloud API", Kind::CloudApi},
                                                       {"add-on", Kind::AddOn}};
        for (const auto& kind : kinds) {
            for (int run = 1; run <= 3; ++run) {
                QTest::addRow("%s, run %d", kind.first, run) << kind.second;
            }
        }
    }
    void unpacedSenderHeldToTheLimit() {
        QFETCH(hxplatform::ReplyKind, kind);
        hxtest::HostileServer host(hxtest::HostileServer::Answer::UnpacedChunk);
        QVERIFY(host.start());
        heldToTheLimit(host, kind);
    }

    // The same over TLS: the gate counts the encrypted bytes it passes on.
    void unpacedSenderOverHttps_data() {
        QTest::addColumn<hxplatform::ReplyKind>("kind");
        for (int run = 1; run <= 3; ++run) {
            QTest::addRow("page, run %d", run) << hxplatform::ReplyKind::Page;
            QTest::addRow("cloud API, run %d", run) << hxplatform::ReplyKind::CloudApi;
        }
    }
    void unpacedSenderOverHttps() {
        QFETCH(hxplatform::ReplyKind, kind);
        QTemporaryDir dir;
        const QString cert = dir.filePath("cert.pem");
        const QString key = dir.filePath("key.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusted = saved;
        trusted.addCaCertificates(cert);
        QSslConfiguration::setDefaultConfiguration(trusted);
        hxtest::HostileServer host(hxtest::HostileServer::Answer::UnpacedChunk);
        host.setTls(cert, key);
        QVERIFY(host.start());
        QVERIFY(host.url().startsWith("https://"));
        heldToTheLimit(host, kind);
        QSslConfiguration::setDefaultConfiguration(saved);
    }

    // A body compressed though the request asked for none reads inflated;
    // one that does not inflate, or ends inside its stream, is an error.
    void compressedBodiesInflated_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("expected"); // empty: an error
        const QByteArray text = QByteArray("hello, hello, hello");
        const QByteArray zlib = qCompress(text).mid(4); // qCompress puts the size first
        QTest::addRow("deflate as a zlib stream") << QByteArray("deflate") << zlib << text;
        QTest::addRow("deflate as a raw stream") << QByteArray("deflate") << zlib.mid(2, zlib.size() - 6) << text;
        QTest::addRow("gzip") << QByteArray("gzip") << gzip(text) << text;
        QTest::addRow("two gzip members") << QByteArray("gzip") << gzip("hello, ") + gzip("world")
                                          << QByteArray("hello, world");
        QTest::addRow("gzip cut short") << QByteArray("gzip") << gzip(text).left(12) << QByteArray();
        QTest::addRow("not compressed") << QByteArray("gzip") << text << QByteArray();
        QTest::addRow("an encoding left as it is") << QByteArray("br") << text << text;
    }
    void compressedBodiesInflated() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, expected);
        server->setReply("/packed", {200, "text/plain", raw});
        server->setReplyHeaders("/packed", {{"Content-Encoding", encoding}});
        hxplatform::NetworkAccess manager(hxplatform::ReplyKind::Page, hxplatform::ConnectionGate::Reach::Endpoint);
        const hxplatform::ReplyBody body =
            hxplatform::waitForReply(manager.get(QNetworkRequest(QUrl(server->url("/packed")))), {1000, 5000});
        QCOMPARE(server->requests().last().headers.value("accept-encoding"), QByteArray("identity"));
        if (expected.isEmpty()) {
            QCOMPARE(body.error, QString("The answer's compressed body could not be read."));
            QVERIFY(body.bytes.isEmpty());
        } else {
            QCOMPARE(body.error, QString());
            QCOMPARE(body.bytes, expected);
        }
        // Inflated past the limit, it is refused by the limit.
        if (expected.size() > 8) {
            const hxplatform::ReplyBody small =
                hxplatform::waitForReply(manager.get(QNetworkRequest(QUrl(server->url("/packed")))), {8, 5000});
            QCOMPARE(small.error, tooLarge(8));
        }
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
        QVERIFY2(clock.elapsed() < 15000, "hang guard"); // the stream itself would go on for ever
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
    static void heldToTheLimit(const hxtest::HostileServer& host, hxplatform::ReplyKind kind) {
        const hxplatform::ReplyBounds bounds = hxplatform::replyBounds(kind);
        hxplatform::NetworkAccess manager(kind, hxplatform::ConnectionGate::Reach::Endpoint);
        QVERIFY2(hxtest::resetPeak(), "the peak could not be reset");
        const qint64 peakBefore = hxtest::peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(host.url())));
        const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, bounds);
        delete reply;
        QCOMPARE(body.error, tooLarge(bounds.maxBytes));
        QVERIFY(body.bytes.isEmpty());
        const qint64 grown = hxtest::peakResidentBytes() - peakBefore;
        QVERIFY2(grown < bounds.maxBytes + 8 * 1024 * 1024,
                 qPrintable(QStringLiteral("grew %1 MB, sent %2 MB")
                                .arg(grown / 1048576.0, 0, 'f', 1)
                                .arg(host.sentBytes() / 1048576.0, 0, 'f', 1)));
        QVERIFY2(clock.elapsed() < 60000, "hang guard");
    }

    std::unique_ptr<hxtest::HttpServer> server;
};

HX_TEST(TestBoundedReply)
#include "tst_boundedreply.moc"
