// Cloud transfers through the remote file against the local fake of the
// service, each next to a plain QNetworkAccessManager transfer of the same
// bytes to the same fake in the same run (counter "ratio": file / plain).
#include "sync/QDropbox.h"
#include "sync/QDropboxFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_sync {

// A whole multiple of kPiece, giving 200,000,000 / 10,000,000 = 20 pieces. With a remainder, the
// integer division in the benchmarks would write fewer bytes than kTotal, and both downloads would
// return -1.
constexpr qint64 kTotal = 200 * 1000 * 1000;
constexpr int kPiece = 10 * 1000 * 1000;
// Given to the fake at its start, to the plain requests' header and to the client, so both sides
// of a comparison use the same one.
const QString kToken = QStringLiteral("bench-token");

// The fake of the service, started once for every benchmark of this file.
struct Fake {
    QTemporaryDir dir;
    QProcess process;
    QString base;
    Fake() {
        const QString script = QStringLiteral(HX_SOURCE_ROOT "/tests/sync/dropbox_fake.py");
        process.start("python3", {script, "--store", dir.path() + "/store", "--token", kToken});
        QByteArray line;
        // Output can arrive in fragments, so it is collected until a newline is there. The loop
        // also ends when a wait of 20 s brings nothing or the process exits.
        while (!line.contains('\n') && process.waitForReadyRead(20000)) {
            line += process.readAllStandardOutput();
        }
        // mid(5) skips "PORT ", so "PORT 8123\n" gives 8123. Without a number toInt yields 0, and
        // the check below prints what was read.
        base = QStringLiteral("http://127.0.0.1:%1").arg(line.mid(5).trimmed().toInt());
        if (!line.startsWith("PORT ")) {
            fprintf(stderr, "the fake service did not start: %s %s\n", line.constData(),
                    process.readAllStandardError().constData());
        }
        // The download benchmark writes its file straight into this folder, and QFile does not
        // create missing folders.
        QDir().mkpath(dir.path() + "/store/Hoardex");
    }
    // The process has to be gone before the members are destroyed, as dir then removes the store
    // it works in.
    ~Fake() {
        process.kill();
        process.waitForFinished(5000);
    }
    static Fake& get() {
        static Fake fake;
        return fake;
    }
};

// Every byte is assigned, so the buffer can start uninitialized. The seed shifts the pattern: seed
// 2 begins 2, 33, 64, and index 9 gives 281 & 0xFF = 25.
QByteArray piece(int seed) {
    QByteArray bytes(kPiece, Qt::Uninitialized);
    for (int i = 0; i < kPiece; ++i) {
        bytes[i] = char((i * 31 + seed) & 0xFF);
    }
    return bytes;
}

void wait(QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and exec() would then
    // never return.
    if (!reply->isFinished()) {
        loop.exec();
    }
}

// The JSON argument travels in the query, percent-encoded beforehand and parsed with fromEncoded
// so the escapes are kept: an empty object becomes ?arg=%7B%7D.
QNetworkRequest request(const QString& base, const QString& path, const QJsonObject& arg) {
    QUrl url = QUrl::fromEncoded((base + path).toUtf8() + "?arg=" +
                                 QUrl::toPercentEncoding(QJsonDocument(arg).toJson(QJsonDocument::Compact)));
    QNetworkRequest r(url);
    r.setRawHeader("Authorization", ("Bearer " + kToken).toUtf8());
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    return r;
}

// The same session protocol with a plain network manager.
double plainUpload(const QString& base, const QList<QByteArray>& pieces) {
    QNetworkAccessManager manager;
    QElapsedTimer timer;
    timer.start();
    QString session;
    qint64 offset = 0;
    for (const QByteArray& bytes : pieces) {
        QNetworkReply* reply = session.isEmpty()
                                   ? manager.post(request(base, "/2/files/upload_session/start", {}), bytes)
                                   : manager.post(request(base, "/2/files/upload_session/append_v2",
                                                          {{"cursor", QJsonObject{{"offset", offset},
                                                                                  {"session_id", session}}}}),
                                                  bytes);
        wait(reply);
        if (reply->error() != QNetworkReply::NoError) {
            fprintf(stderr, "plain upload: %s\n", qPrintable(reply->errorString()));
        }
        if (session.isEmpty()) {
            session = QJsonDocument::fromJson(reply->readAll())["session_id"].toString();
        }
        offset += bytes.size();
        delete reply;
    }
    QNetworkReply* reply = manager.post(
        request(base, "/2/files/upload_session/finish",
                {{"cursor", QJsonObject{{"offset", offset}, {"session_id", session}}},
                 {"commit", QJsonObject{{"path", "/Hoardex/plain.hxsync"}}}}),
        QByteArray());
    wait(reply);
    delete reply;
    return timer.nsecsElapsed() / 1e9;
}

// Uses the same 10 MB steps as plainUpload. closeSending lies inside the timed span, as the finish
// request does there.
double fileUpload(QDropbox* client, const QList<QByteArray>& pieces) {
    QDropboxFile file(client);
    file.useUploadSession = true;
    file.setFilename(QStringLiteral("/Hoardex/file.hxsync"));
    QElapsedTimer timer;
    timer.start();
    file.open(QIODevice::WriteOnly);
    for (const QByteArray& bytes : pieces) {
        file.write(bytes);
        file.flush();
    }
    file.closeSending(QString(), QStringLiteral("Hoardex/file.hxsync"));
    return timer.nsecsElapsed() / 1e9;
}

double plainDownload(const QString& base) {
    QNetworkAccessManager manager;
    QNetworkRequest r = request(base, "/2/files/download", {{"path", "/Hoardex/big.hxsync"}});
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* reply = manager.get(r);
    qint64 received = 0;
    // Draining the body as it arrives keeps the count running; the readAll after the wait adds
    // whatever is still buffered. A wrong total returns -1 instead of a time.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll().size(); });
    wait(reply);
    received += reply->readAll().size();
    delete reply;
    return received == kTotal ? timer.nsecsElapsed() / 1e9 : -1;
}

double fileDownload(QDropbox* client) {
    QDropboxFile file(QStringLiteral("/Hoardex/big.hxsync"), client);
    file.streamDownload = true;
    qint64 received = 0;
    // Connected before open, because the total is compared as soon as open returns; bytes
    // signalled later would not count.
    QObject::connect(&file, &QDropboxFile::getData, [&](const QByteArray& bytes) { received += bytes.size(); });
    QElapsedTimer timer;
    timer.start();
    file.open(QIODevice::ReadOnly);
    return received == kTotal ? timer.nsecsElapsed() / 1e9 : -1;
}

std::unique_ptr<QDropbox> makeClient(const QString& base) {
    auto client = std::make_unique<QDropbox>("KEY", "SECRET", QDropbox::SignPlainText, base);
    // Content requests get the same base as the client's constructor, so they go to the fake too.
    client->setContentUrl(base);
    client->setToken(kToken);
    return client;
}

// The iteration time is the file transfer's alone. With plain 0.5 s and file 0.8 s the ratio is
// 1.6 and the rate 250 MB/s. Counters are overwritten in each iteration, so they show the last
// one.
void report(benchmark::State& state, double plain, double file) {
    state.SetIterationTime(file);
    state.counters["plain_s"] = plain;
    state.counters["file_s"] = file;
    state.counters["ratio"] = plain > 0 ? file / plain : -1;
    state.counters["MB_per_s"] = kTotal / 1e6 / file;
}


static void BM_SyncUpload200MB(benchmark::State& state) {
    Fake& fake = Fake::get();
    // Built once, outside the loop, so both uploads send identical bytes and generating them is
    // not timed.
    QList<QByteArray> pieces;
    for (int i = 0; i < kTotal / kPiece; ++i) {
        pieces << piece(i);
    }
    auto client = makeClient(fake.base);
    for (auto _ : state) {
        const double plain = plainUpload(fake.base, pieces);
        const double file = fileUpload(client.get(), pieces);
        report(state, plain, file);
    }
}
// Manual time is needed because the loop body runs both transfers; wall time would add the plain
// one to the result.
BENCHMARK(BM_SyncUpload200MB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

static void BM_SyncDownload200MB(benchmark::State& state) {
    Fake& fake = Fake::get();
    {
        QFile big(fake.dir.path() + "/store/Hoardex/big.hxsync");
        big.open(QIODevice::WriteOnly);
        for (int i = 0; i < kTotal / kPiece; ++i) {
            big.write(piece(i));
        }
    }
    auto client = makeClient(fake.base);
    for (auto _ : state) {
        const double plain = plainDownload(fake.base);
        const double file = fileDownload(client.get());
        report(state, plain, file);
    }
}
BENCHMARK(BM_SyncDownload200MB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace bench_sync
