/*
 * Runs a Python script as a child process, learns from its standard output which port it listens
 * on, and then sends it HTTP requests on the loopback address. The control calls build their URL
 * from that port, so start() has to succeed before they can reach the server. Placing and reading
 * drive files goes around HTTP and works directly on the store folder the script was given.
 */
#include "tests/sync/DropboxFake.h"

#include "tests/common/HxTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

DropboxFake::~DropboxFake() {
    stop();
}

bool DropboxFake::start(const QStringList& extra) {
    // Found from the source root, so other libraries' tests can start it too.
    QStringList args{QStringLiteral(HX_TEST_SOURCE_ROOT "/tests/sync/dropbox_fake.py"), QStringLiteral("--store"),
                     store()};
    args << extra;
    m_process.start(hxtest::pythonProgram(), args);
    if (!m_process.waitForStarted(10000)) {
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    // Output can arrive in pieces, so it is gathered until a whole line is there. A script that
    // has ended, or 20 seconds without a newline, ends the wait.
    while (timer.elapsed() < 20000 && !line.contains('\n')) {
        m_process.waitForReadyRead(500);
        line += m_process.readAllStandardOutput();
        if (m_process.state() != QProcess::Running) {
            return false;
        }
    }
    if (!line.startsWith("PORT ")) {
        return false;
    }
    // "PORT 8123\n" gives "8123\n" after the first five characters and 8123 after trimming. Text
    // that is no number becomes 0, which counts as a failed start.
    m_port = quint16(line.mid(5).trimmed().toUInt());
    return m_port != 0;
}

void DropboxFake::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString DropboxFake::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// Turns the asynchronous request into a blocking call by running a local event loop until the
// reply finishes. The timer ends that loop after 10 seconds at the latest, and the result is then
// whatever has been received, possibly nothing.
QByteArray DropboxFake::control(const QString& path, const QByteArray& body, bool post) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = post ? manager.post(request, body) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray result = reply->readAll();
    // Deleted here, while the local manager that is its parent still exists.
    delete reply;
    return result;
}

bool DropboxFake::rule(const QJsonObject& rule) {
    return control(QStringLiteral("/_hx/rule"), QJsonDocument(rule).toJson(), true).contains("ok");
}

bool DropboxFake::config(const QJsonObject& values) {
    return control(QStringLiteral("/_hx/config"), QJsonDocument(values).toJson(), true).contains("ok");
}

bool DropboxFake::reset() {
    return control(QStringLiteral("/_hx/reset"), "{}", true).contains("ok");
}

bool DropboxFake::clearStore() {
    QDir(store()).removeRecursively();
    return QDir().mkpath(store());
}

QJsonArray DropboxFake::log() {
    // A reply that is no JSON array, an empty one included, yields an empty array.
    return QJsonDocument::fromJson(control(QStringLiteral("/_hx/log"), QByteArray(), false)).array();
}

QList<QJsonObject> DropboxFake::requests(const QString& path) {
    QList<QJsonObject> result;
    for (const auto& value : log()) {
        if (value.toObject().value(QStringLiteral("path")).toString() == path) {
            result << value.toObject();
        }
    }
    return result;
}

bool DropboxFake::put(const QString& drivePath, const QByteArray& bytes) {
    // The two strings are joined as they are, so drivePath has to begin with a slash.
    const QString local = store() + drivePath;
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array.
QByteArray DropboxFake::get(const QString& drivePath) const {
    QFile file(store() + drivePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
