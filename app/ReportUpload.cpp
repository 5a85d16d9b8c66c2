/*
 * Sends a file to an HTTP endpoint as a multipart form and reports the outcome through a callback.
 * A call from a thread other than the application's queues itself there and starts over. The file
 * must exist and the url be set before it is renamed to a stamped name, opened and posted. Each
 * early exit and the reply handler end in the same helper, which tells the caller and then, if
 * asked, ends the event loop. The file is deleted only in the reply handler, after success.
 */
#include "app/ReportUpload.h"

#include "platform/BoundedReply.h"
#include "platform/NetworkAccess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

namespace {

// Quotes a value for a Content-Disposition parameter: backslashes and quotes
// are escaped, line breaks dropped, so a file name cannot add header lines.
QByteArray quotedParameter(const QString& value) {
    QByteArray out = "\"";
    // Working on single bytes is sound in UTF-8: the bytes of a multi-byte character are all 0x80
    // or above, so none equals a quote, backslash or line break. The name a"b becomes "a\"b".
    for (const char c : value.toUtf8()) {
        if (c == '\r' || c == '\n') {
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

void finish(bool ok, bool quitWhenDone, const std::function<void(bool)>& onFinished) {
    // The callback may be empty, as it is for the dump scan. It runs before the exit request, so
    // the caller has the result before the loop ends.
    if (onFinished) {
        onFinished(ok);
    }
    if (quitWhenDone) {
        QCoreApplication::exit(ok ? 0 : 1);
    }
}

} // namespace

QString uploadFileName(const QString& filePath, unsigned int version, const QDateTime& when) {
    const QFileInfo info(filePath);
    QString name = info.absolutePath() + QDir::separator();
    // With version 0x070101, "a.dmp" becomes "70101__a_05_03_2024 14-07-09.dmp": the hex form has
    // no leading zero.
    if (version != 0) {
        name += QString::number(version, 16) + QStringLiteral("__");
    }
    name += info.completeBaseName();
    name += when.toString(QStringLiteral("_dd_MM_yyyy hh-mm-ss."));
    name += info.suffix();
    return name;
}

QNetworkReply* StartHTTPUpload(const QString& filePath, const QString& url, bool removeAfterUpload,
                               bool quitWhenDone, std::function<void(bool ok)> onFinished, unsigned int version) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        qDebug() << "Need to run in the main thread!";
        // The lambda holds copies of the arguments, since the calling thread may have ended by the
        // time it runs. The result then arrives only through onFinished.
        QMetaObject::invokeMethod(app, [=] {
            StartHTTPUpload(filePath, url, removeAfterUpload, quitWhenDone, onFinished, version);
        }, Qt::QueuedConnection);
        return nullptr;
    }
    if (filePath.isEmpty() || !QFile::exists(filePath)) {
        qDebug() << "File not exist: " << filePath;
        // Reported before this function returns, so a caller's callback must be ready for that.
        finish(false, quitWhenDone, onFinished);
        return nullptr;
    }
    if (url.isEmpty()) {
        // No report service is configured: nothing leaves the machine.
        qDebug() << "No report endpoint set; not sending" << QFileInfo(filePath).fileName();
        finish(false, quitWhenDone, onFinished);
        return nullptr;
    }
    QString path = filePath;
    const QString renamed = uploadFileName(filePath, version, QDateTime::currentDateTime());
    // A failed rename is tolerated and the old name is sent. A successful one outlasts a failed
    // upload; the kept suffix lets chooseDumpToSend match a dump again.
    if (QFile::rename(filePath, renamed)) {
        path = renamed;
    }
    qDebug() << "Send to server: " << url;
    qDebug() << "New file path:  " << path;

    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug() << "File opening fail";
        delete file;
        finish(false, quitWhenDone, onFinished);
        return nullptr;
    }
    auto* manager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Upload, hxplatform::ConnectionGate::Reach::Endpoint);
    manager->setTransferTimeout(30000);
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart typePart;
    typePart.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"type\""));
    typePart.setBody("mac");
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
    // Only the file's name goes to the server, never the local folder.
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=") + quotedParameter(QFileInfo(path).fileName()));
    filePart.setBodyDevice(file);
    // setBodyDevice takes no ownership, and the file must stay open while the body is sent. The
    // file belongs to the multipart and that to the reply, so deleting the reply frees all three.
    file->setParent(multi);
    multi->append(typePart);
    multi->append(filePart);

    QNetworkReply* reply = manager->post(QNetworkRequest(QUrl(url)), multi);
    multi->setParent(reply);
    hxplatform::boundReply(reply, hxplatform::ReplyKind::Upload);
    QObject::connect(reply, &QNetworkReply::finished, manager, [=] {
        const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Upload);
        if (body.ok()) {
            qDebug() << "Sending finished with reply: " << QString::fromLatin1(body.bytes.left(body.bytes.indexOf('\0')));
        } else {
            qDebug() << "Sending failed:" << body.error;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing status reads as 0 and counts as failure; 204 passes, 302 does not.
        const bool ok = body.ok() && status >= 200 && status < 300;
        file->close();
        if (removeAfterUpload && ok) {
            qDebug() << "Removing file status: " << (QFile::remove(path) ? "true" : "false");
        }
        // Deferred because this code runs inside the reply's own signal.
        reply->deleteLater();
        manager->deleteLater();
        finish(ok, quitWhenDone, onFinished);
    });
    qDebug() << "Waiting for server reply...";
    return reply;
}
