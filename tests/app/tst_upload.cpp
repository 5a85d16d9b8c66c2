// Uploads of dumps and logs against a server on 127.0.0.1.
#include "app/ReportUpload.h"
#include "platform/BoundedReply.h"
#include "tests/common/HxHostileServer.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace {

// Sends small files from a temporary folder through StartHTTPUpload and compares three results:
// what the server received, the flag given to the callback, and whether the file is still there.
// Uploads finish asynchronously, so the tests wait with QTRY macros, which keep the event loop
// running until the callback or the request has arrived. Where a result flag is checked, it starts
// as the opposite of the expected value, so a callback that never runs cannot pass.
QString writeUploadFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

class TestUpload : public QObject {
    Q_OBJECT
private slots:
    void uploadName_data() {
        QTest::addColumn<unsigned int>("version");
        QTest::addColumn<QString>("expected");
        // The version is written in hex without its leading zero: 0x070101 becomes "70101". The
        // double underscore before the date is the file's own trailing one plus the separator;
        // "a.dmp" in the next test has a single one.
        QTest::addRow("with version") << 0x070101u << "70101__HXLogFile__14_03_2026 09-05-07.log";
        // Version 0 drops the number and its separator altogether.
        QTest::addRow("version 0") << 0u << "HXLogFile__14_03_2026 09-05-07.log";
    }
    void uploadName() {
        QFETCH(unsigned int, version);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2026, 3, 14), QTime(9, 5, 7));
        QCOMPARE(QFileInfo(uploadFileName("/tmp/x/HXLogFile_.log", version, when)).fileName(), expected);
    }

    // The parts "type" and "file" arrive; a 2xx answer deletes the file.
    void partsArriveAndFileRemoved() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/report", {200, "text/plain", "ok"});
        QTemporaryDir dir;
        const QString path = writeUploadFile(dir, "a.dmp", "dump bytes");
        bool ok = false;
        bool done = false;
        QVERIFY(StartHTTPUpload(path, server.url("/report"), true, false, [&](bool r) { ok = r; done = true; },
                                kReportVersion));
        QTRY_VERIFY(done);
        QVERIFY(ok);
        QCOMPARE(server.requests().size(), 1);
        const auto parts = hxtest::parseMultipart(server.requests().first());
        // Also guards the indexing below: a failed count returns before parts[1] is touched.
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts[0].headers.value("content-disposition").contains("name=\"type\""));
        QCOMPARE(parts[0].body, QByteArray("mac"));
        const QByteArray disposition = parts[1].headers.value("content-disposition");
        QVERIFY(disposition.contains("name=\"file\""));
        // Only the file name is sent, never the local folder.
        QVERIFY(disposition.contains("filename=\"70101__a_"));
        QVERIFY(!disposition.contains(QFile::encodeName(dir.path())));
        QCOMPARE(parts[1].body, QByteArray("dump bytes"));
        // The whole folder must be empty, so a copy left under the upload name would fail here as
        // well as the original.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // A report service that answers faster than this thread reads, or with
    // a body that would inflate to a gigabyte: the answer holds to its
    // bound, the upload counts as failed and the file stays.
    void hostileAnswerHeldToTheBound_data() {
        QTest::addColumn<hxtest::HostileServer::Answer>("answer");
        QTest::addRow("fast host") << hxtest::HostileServer::Answer::Flood;
        QTest::addRow("gzip bomb") << hxtest::HostileServer::Answer::GzipBomb;
    }
    void hostileAnswerHeldToTheBound() {
        QFETCH(hxtest::HostileServer::Answer, answer);
        hxtest::HostileServer host(answer);
        QVERIFY(host.start());
        QTemporaryDir dir;
        const QString path = writeUploadFile(dir, "c.dmp", "dump bytes");
        bool ok = true;
        bool done = false;
        // The peak is a high-water mark. Without the reset, a larger peak from an earlier test
        // could hide growth during this one.
        QVERIFY(hxtest::resetPeak());
        const qint64 peakBefore = hxtest::peakResidentBytes();
        QVERIFY(StartHTTPUpload(path, host.url("/report"), true, false, [&](bool r) { ok = r; done = true; }, 0));
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QVERIFY(!ok);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        const qint64 grown = hxtest::peakResidentBytes() - peakBefore;
        // Read from replyBounds instead of repeated here, so the test follows a changed bound. The
        // extra 8 MiB leaves room for other memory the process takes meanwhile; a body inflated to
        // a gigabyte would still go far beyond it.
        const qint64 limit = hxplatform::replyBounds(hxplatform::ReplyKind::Upload).maxBytes;
        QVERIFY2(grown < limit + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    // A refused upload keeps the file for a later try.
    void failureKeepsFile() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/report", {500, "text/plain", "no"});
        QTemporaryDir dir;
        writeUploadFile(dir, "b.dmp", "x");
        bool ok = true;
        bool done = false;
        StartHTTPUpload(dir.filePath("b.dmp"), server.url("/report"), true, false,
                        [&](bool r) { ok = r; done = true; }, 0);
        QTRY_VERIFY(done);
        QVERIFY(!ok);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    // No endpoint configured: nothing is sent and the file stays.
    void emptyEndpointSendsNothing() {
        QTemporaryDir dir;
        const QString path = writeUploadFile(dir, "c.dmp", "x");
        bool ok = true;
        // With no endpoint the call returns null and reports false before it returns, which is why
        // no wait follows.
        QVERIFY(!StartHTTPUpload(path, QString(), true, false, [&](bool r) { ok = r; }, 0));
        QVERIFY(!ok);
        QVERIFY(QFile::exists(path));
    }

    // From another thread the call is queued to the main thread.
    void workerThreadIsQueued() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/report", {200, "text/plain", "ok"});
        QTemporaryDir dir;
        const QString path = writeUploadFile(dir, "d.dmp", "x");
        // A non-null marker that is never dereferenced: the comparison with nullptr below can
        // succeed only if the worker really stored its result.
        QNetworkReply* fromWorker = reinterpret_cast<QNetworkReply*>(1);
        // waitForFinished blocks this thread, so the queued upload cannot start yet and the worker
        // gets null instead of a reply. The wait also keeps the captured locals alive while the
        // worker uses them.
        QtConcurrent::run([&] { fromWorker = StartHTTPUpload(path, server.url("/report"), true, false, nullptr, 0); })
            .waitForFinished();
        QCOMPARE(fromWorker, nullptr);
        // Running the event loop here lets the queued call go out. There is no callback to wait
        // for, so the recorded request is the sign that it did.
        QTRY_COMPARE(server.requests().size(), 1);
    }
};
HX_TEST(TestUpload)
#include "tst_upload.moc"
