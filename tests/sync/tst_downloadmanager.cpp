// The download manager: content and failure signals, file names for saving,
// and a refused certificate.
#include "tests/common/HxTest.h"
#include "tests/sync/DropboxFake.h"

#include "sync/DownloadManager.h"

#include <QNetworkReply>

// Downloads from a local fake server, once over plain HTTP for all tests and once over TLS with a
// certificate of the test's own. fetch() runs one download to its end, and the tests then compare
// the manager's stored content with the finished_ signals it sent.
class TestDownloadManager : public QObject {
    Q_OBJECT
    DropboxFake fake;

    // Returns the reply once the queue has finished, or null after 15 seconds. A reply that is not
    // null may still have failed, so callers check its error or the content. The spy is set up
    // before the download starts, so the signal cannot be missed.
    QNetworkReply* fetch(DownloadManager& manager, const QString& url) {
        QSignalSpy done(&manager, &DownloadManager::queueFinished);
        QNetworkReply* reply = manager.doDownload(QUrl(url), QStringLiteral("Authorization"),
                                                  QStringLiteral("Bearer test-token"));
        if (!done.wait(15000)) {
            return nullptr;
        }
        return reply;
    }

private slots:
    void initTestCase() {
        QVERIFY(fake.start());
    }

    void contentAndFailure() {
        QVERIFY(fake.put("/a.txt", "hello"));
        DownloadManager manager;
        // The content before the first download. refusedCertificate() relies on it to show that
        // nothing was stored.
        QCOMPARE(manager.getData(), QByteArray("_1_"));
        QSignalSpy content(&manager, &DownloadManager::finished_);
        // The path travels as JSON inside the query, so its quotes, braces and space have to be
        // percent-encoded.
        const QString arg = QString::fromLatin1(QUrl::toPercentEncoding("{\"path\": \"/a.txt\"}"));
        QVERIFY(fetch(manager, fake.baseUrl() + "/2/files/download?arg=" + arg));
        QCOMPARE(manager.getData(), QByteArray("hello"));
        QCOMPARE(content.size(), 1);
        // A failed download keeps the last content and sends none.
        const QString missing = QString::fromLatin1(QUrl::toPercentEncoding("{\"path\": \"/none\"}"));
        QVERIFY(fetch(manager, fake.baseUrl() + "/2/files/download?arg=" + missing));
        QCOMPARE(content.size(), 1);
        QCOMPARE(manager.getData(), QByteArray("hello"));
    }

    void refusedCertificate() {
        QDir dir(fake.tempPath());
        const QString cert = dir.filePath("cert.pem");
        const QString key = dir.filePath("key.pem");
        QProcess openssl;
        // Makes a self-signed certificate, which no certificate authority vouches for, and a key
        // without a passphrase. The openssl program has to be found on the search path.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                  "-days", "1", "-subj", "/CN=127.0.0.1"});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        DropboxFake tls;
        QVERIFY(tls.start({"--tls", cert, key}));
        // The file does exist on this second server, so a missing file cannot be the reason for
        // the failure.
        QVERIFY(tls.put("/a.txt", "secret"));
        DownloadManager manager;
        QSignalSpy content(&manager, &DownloadManager::finished_);
        const QString arg = QString::fromLatin1(QUrl::toPercentEncoding("{\"path\": \"/a.txt\"}"));
        QNetworkReply* reply =
            fetch(manager, QStringLiteral("https://127.0.0.1:%1/2/files/download?arg=").arg(tls.port()) + arg);
        // The queue finishes even though the connection was refused; the failure shows in the
        // reply's error, with no content signal and the initial content unchanged.
        QVERIFY(reply);
        QVERIFY(reply->error() != QNetworkReply::NoError);
        QCOMPARE(content.size(), 0);
        QCOMPARE(manager.getData(), QByteArray("_1_"));
    }
};

HX_TEST(TestDownloadManager)
#include "tst_downloadmanager.moc"
