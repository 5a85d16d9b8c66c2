/*
 * Moves one cloud file between the service and its user behind the QIODevice interface. Downloads
 * run through a DownloadManager and leave by getData(); writes gather in buffer and are sent by
 * flush() or close(), either whole or as pieces of an upload session. post() sends and
 * waitForWrite() then blocks in an event loop until networkRequestFinished() has run the handler,
 * which leaves its result in members such as _lastStatus and lastErrorCode. Addresses, credential
 * and metadata come from the QDropbox object, and both directions share aborted, which makes late
 * replies be dropped.
 */
#include "sync/QDropboxFile.h"

#include "platform/BoundedReply.h"
#include "platform/QtJson.h"
#include "sync/DownloadManager.h"
#include "sync/QDropbox.h"
#include "sync/QDropboxFileInfo.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The statuses the service uses for a refused request; other answers (409
// for an existing folder, say) leave removal and folder creation successful.
bool isErrorStatus(int status) {
    switch (status) {
    case 400:
    case 401:
    case 403:
    case 404:
    case 405:
    case 503:
    case 507:
        return true;
    default:
        return false;
    }
}

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

int statusOf(QNetworkReply* reply) {
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

// A text as the inside of a JSON string literal.
QString jsonInside(const QString& text) {
    // Relies on quote() adding one quote mark at each end: a"b is quoted as the six characters
    // "a\"b", and the middle four, a\"b, are kept. The callers put their own quotes around the
    // result.
    const QString quoted = QDropboxJson::quote(text);
    return quoted.mid(1, quoted.size() - 2);
}

} // namespace

QDropboxFile::QDropboxFile(QObject* parent) : QIODevice(parent), _manager(hxplatform::ReplyKind::CloudApi, hxplatform::ConnectionGate::Reach::Endpoint, this) {
    init();
}

QDropboxFile::QDropboxFile(QDropbox* api, QObject* parent) : QIODevice(parent), _manager(hxplatform::ReplyKind::CloudApi, hxplatform::ConnectionGate::Reach::Endpoint, this), _api(api) {
    init();
}

QDropboxFile::QDropboxFile(QString filename, QDropbox* api, QObject* parent)
    : QIODevice(parent), _manager(hxplatform::ReplyKind::CloudApi, hxplatform::ConnectionGate::Reach::Endpoint, this), _filename(std::move(filename)), _api(api) {
    init();
}

QDropboxFile::~QDropboxFile() = default;

void QDropboxFile::init() {
    connect(&_manager, &QNetworkAccessManager::finished, this, &QDropboxFile::networkRequestFinished);
}

QString QDropboxFile::credential() const {
    return _api ? _api->bearerText() : QString();
}

// The transfer requests carry their JSON argument in the query after
// "arg=", percent-encoded whole, so "#", "&" or a quote in a path stay part
// of that path.
QUrl QDropboxFile::contentUrl(const QString& path, const QString& argJson) const {
    const QUrl base = _api ? _api->contentUrl() : QUrl();
    if (base.isEmpty()) {
        return QUrl();
    }
    // Built from encoded text so that the percent signs are not encoded again. The argument
    // {"path": "/a&b"} becomes %7B%22path%22%3A%20%22%2Fa%26b%22%7D, in which the & can no longer
    // end the argument.
    return QUrl::fromEncoded(base.toEncoded(QUrl::StripTrailingSlash) + path.toUtf8() + "?arg=" +
                                 QUrl::toPercentEncoding(argJson),
                             QUrl::StrictMode);
}

QUrl QDropboxFile::apiUrl(const QString& path) const {
    const QString base = _api ? _api->apiUrl() : QString();
    return base.isEmpty() ? QUrl() : QUrl(base + path);
}

QNetworkReply* QDropboxFile::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                                  bool piece) {
    // A null return means nothing was sent. Callers must then not wait, as no reply would end the
    // loop.
    if (!url.isValid() || url.isEmpty()) {
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + credential()).toLocal8Bit());
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = _manager.post(request, body);
    // The answers are small. A piece carries file bytes, so it may take as
    // long as a cloud file may; a service that never answers it ends the
    // upload all the same.
    hxplatform::ReplyBounds bounds = hxplatform::replyBounds(hxplatform::ReplyKind::CloudApi);
    if (piece) {
        bounds.timeLimitMs = _uploadTimeLimitMs > 0 ? _uploadTimeLimitMs
                                                    : hxplatform::replyBounds(hxplatform::ReplyKind::CloudFile).timeLimitMs;
    }
    hxplatform::boundReply(reply, bounds);
    return reply;
}

void QDropboxFile::waitForWrite() {
    // The mode makes networkRequestFinished() choose writeHandler(). The loop is made once and
    // reused; currentReply is cleared afterwards because the reply is due for deletion once the
    // wait is over.
    waitMode = 2;
    if (!eventLoop) {
        eventLoop = new QEventLoop(this);
    }
    eventLoop->exec();
    currentReply = nullptr;
}

bool QDropboxFile::open(QIODevice::OpenMode mode) {
    aborted = false;
    if (!QIODevice::open(mode)) {
        return false;
    }
    // ReadWrite contains the WriteOnly bit, so it too starts with an empty buffer unless Append is
    // given. Reading alone, or Append without Truncate, asks for the present content.
    if ((mode & QIODevice::WriteOnly) && ((mode & QIODevice::Truncate) || !(mode & QIODevice::Append))) {
        buffer.clear();
        position = 0;
    } else {
        getFileContent(_filename);
        if (mode & QIODevice::WriteOnly) {
            position = buffer.size();
        } else if (mode & QIODevice::ReadOnly) {
            position = 0;
        }
    }
    refreshMetadata();
    return true;
}

void QDropboxFile::refreshMetadata() {
    // Blocks until the metadata call returns. Pointers to the old record are invalid afterwards;
    // an answer that is not valid leaves a cleared record, not null, so only a missing API object
    // leaves _metadata null.
    delete _metadata;
    _metadata = nullptr;
    if (!_api) {
        return;
    }
    const QDropboxFileInfo info = _api->requestMetadataAndWait(_filename, true);
    _metadata = new QDropboxFileInfo(info.strContent(), this);
    if (!_metadata->isValid()) {
        _metadata->clear();
    }
}

bool QDropboxFile::seek(qint64 offset) {
    if (offset < 0 || offset > buffer.size()) {
        return false;
    }
    position = offset;
    return true;
}

bool QDropboxFile::reset() {
    position = 0;
    return true;
}

qint64 QDropboxFile::readData(char* data, qint64 maxSize) {
    if (buffer.isEmpty() || position >= buffer.size()) {
        return 0;
    }
    // With 10 bytes in the buffer, position 8 and maxSize 5, count is 2 and position ends at 10;
    // the next call gives 0.
    const qint64 count = qMin(maxSize, qint64(buffer.size()) - position);
    memcpy(data, buffer.constData() + position, size_t(count));
    position += count;
    return count;
}

qint64 QDropboxFile::writeData(const char* data, qint64 len) {
    buffer.insert(int(position), data, int(len));
    position += len;
    return len;
}

bool QDropboxFile::event(QEvent* event) {
    return QObject::event(event);
}

// Downloads.

bool QDropboxFile::getFileContent(QString path) {
    // Blocks until the download is over and returns true whatever came of it; failure is told by
    // error(). The flags are reset first, since _stoppedByCaller may be left over from an earlier
    // abortTransfer().
    waitMode = 1;
    _downloadFailed = false;
    _stoppedByCaller = false;
    const QUrl url = contentUrl(QStringLiteral("/2/files/download"),
                                QStringLiteral("{\"path\": \"") + jsonInside(path) + QStringLiteral("\"}"));
    if (url.isEmpty()) {
        emit error();
        return true;
    }
    _downloadBoundError.clear();
    auto* downloads = new DownloadManager(this);
    // A streamed download is handed on as it comes and may be large; one
    // read whole is held in memory and bounded in size.
    hxplatform::ReplyBounds bounds = hxplatform::replyBounds(streamDownload ? hxplatform::ReplyKind::CloudPackage
                                                                            : hxplatform::ReplyKind::CloudFile);
    if (_downloadTimeLimitMs > 0) {
        bounds.timeLimitMs = _downloadTimeLimitMs;
    }
    downloads->setBounds(bounds);
    connect(downloads, &DownloadManager::finished_, this, &QDropboxFile::downloadBytes);
    connect(downloads, &DownloadManager::downloadProgress, this, &QDropboxFile::clacProgress);
    if (streamDownload) {
        connect(downloads, &DownloadManager::readyRead, this, &QDropboxFile::slotReadyRead);
    }
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    // Queued, so that it runs from the event loop: a quit() before exec() would have no effect,
    // and currentReply would not be set yet. guard turns null when the loop is gone, so a late
    // call cannot touch it.
    connect(
        downloads, &DownloadManager::queueFinished, this,
        [this, guard](QNetworkReply* reply) {
            if (reply->error() != QNetworkReply::NoError || !isSuccessStatus(statusOf(reply))) {
                _downloadFailed = true;
            }
            _downloadBoundError = hxplatform::boundError(reply);
            emit cleanupNetworkReply(reply);
            reply->deleteLater();
            if (guard) {
                guard->quit();
            }
        },
        Qt::QueuedConnection);
    currentReply = downloads->doDownload(url, QStringLiteral("Authorization"), QStringLiteral("Bearer ") + credential());
    qDebug() << "QDropboxFile::getFileContent" << url.toString(QUrl::RemoveQuery);
    loop.exec();
    currentReply = nullptr;
    downloads->deleteLater();
    // A transfer its owner stopped (the head of a package was enough, or a
    // cancel) is no failure to report.
    if (_downloadFailed && !aborted && !_stoppedByCaller) {
        emit error();
    }
    return true;
}

void QDropboxFile::downloadBytes(QByteArray bytes) {
    if (aborted) {
        return;
    }
    // Only a successful answer is content; an error page is not the file.
    if (!isSuccessStatus(statusOf(currentReply))) {
        _downloadFailed = true;
        return;
    }
    emit getData(bytes);
}

void QDropboxFile::slotReadyRead() {
    if (!currentReply || !currentReply->isOpen()) {
        abortTransfer();
        emit error();
        return;
    }
    // An error page is not the file: it is dropped, and the failure is
    // reported once the reply has finished.
    const int status = statusOf(currentReply);
    // Status 0 is let through because the headers may not be known yet. Reading and dropping the
    // bytes keeps an error page from piling up in the reply.
    if (currentReply->error() != QNetworkReply::NoError || (status != 0 && !isSuccessStatus(status))) {
        _downloadFailed = true;
        currentReply->readAll();
        return;
    }
    emit getData(currentReply->readAll());
}

// Uploads.

bool QDropboxFile::flush(bool) {
    if (aborted) {
        return false;
    }
    return useUploadSession ? putChunked() : putFile();
}

bool QDropboxFile::sendPiece(const QUrl& url) {
    // Failure is assumed until writeHandler() says otherwise, so an abort or a closed reply, which
    // skip the handler, count as failed. The result is read from members, because the reply may be
    // gone after the wait.
    _lastStatus = 0;
    _networkFailed = true;
    currentReply = post(url, buffer, "application/octet-stream", true);
    if (!currentReply) {
        return false;
    }
    connect(currentReply, &QNetworkReply::uploadProgress, this, &QDropboxFile::clacProgress);
    waitForWrite();
    return !aborted && !_networkFailed && isSuccessStatus(_lastStatus);
}

bool QDropboxFile::putChunked(bool) {
    aborted = false;
    QUrl url;
    // Offset 0 opens a session, whose id writeHandler() takes from the answer. With pieces of 1000
    // and 500 bytes, start sends the first, append_v2 sends the second at offset 1000, and
    // putChunkedEnd() finishes at 1500.
    if (sessionOffset == 0) {
        url = contentUrl(QStringLiteral("/2/files/upload_session/start"), QStringLiteral("{\"close\": false}"));
    } else {
        url = contentUrl(QStringLiteral("/2/files/upload_session/append_v2"),
                         QStringLiteral("{\"cursor\":{\"offset\":%1,\"session_id\":\"%2\"},\"close\": false}")
                             .arg(sessionOffset)
                             .arg(jsonInside(sessionId)));
    }
    // The offset counts only what the service accepted, and a refused piece
    // stays in the buffer, so it can be sent again at the same offset.
    if (!sendPiece(url)) {
        return false;
    }
    sessionOffset += quint64(buffer.size());
    qDebug() << "offset   " << sessionOffset;
    buffer.clear();
    position = 0;
    return true;
}

bool QDropboxFile::putChunkedEnd(QString, QString path) {
    if (aborted) {
        return false;
    }
    path = path.trimmed();
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
    }
    // The last bytes travel with the finish request. The session id and the path go in through one
    // arg() call with two texts, so a %3 inside the id would not be taken for the path's place.
    // Mode overwrite replaces a file at that path, where putFile() adds one under another name.
    const QUrl url =
        contentUrl(QStringLiteral("/2/files/upload_session/finish"),
                   QStringLiteral("{\"cursor\":{\"offset\":%1,\"session_id\":\"%2\"},\"commit\":{\"path\":\"%3\","
                                  "\"mode\":\"overwrite\",\"autorename\": true,\"mute\": false}}")
                       .arg(sessionOffset)
                       .arg(jsonInside(sessionId), jsonInside(path)));
    _lastStatus = 0;
    _networkFailed = true;
    currentReply = post(url, buffer, "application/octet-stream", true);
    if (currentReply) {
        waitForWrite();
    }
    // The session is given up whatever the result, so the next putChunked() starts a new one.
    sessionOffset = 0;
    return !aborted && !_networkFailed && isSuccessStatus(_lastStatus);
}

void QDropboxFile::close(QString root, QString path) {
    currentReply = nullptr;
    // abortTransfer() sets aborted before it calls this, so an aborted file closes without
    // uploading its buffer.
    if (aborted) {
        QIODevice::close();
        return;
    }
    if (!(openMode() & QIODevice::WriteOnly)) {
        return;
    }
    _lastCloseOk = useUploadSession ? putChunkedEnd(std::move(root), std::move(path)) : putFile();
}

bool QDropboxFile::putFile() {
    aborted = false;
    QString target = _filename.trimmed();
    if (!target.startsWith(QLatin1Char('/'))) {
        target.prepend(QLatin1Char('/'));
    }
    const QUrl url = contentUrl(QStringLiteral("/2/files/upload"),
                                QStringLiteral("{\"path\":\"%1\",\"mode\": \"add\",\"autorename\": true,\"mute\":false}")
                                    .arg(jsonInside(target)));
    return sendPiece(url);
}

bool QDropboxFile::removeFile(QString path, QString) {
    const QByteArray body = (QStringLiteral("{\"path\": \"") + jsonInside(path) + QStringLiteral("\" }")).toUtf8();
    _lastStatus = 0;
    _networkFailed = true;
    QNetworkReply* reply = post(apiUrl(QStringLiteral("/2/files/delete")), body, "application/json");
    if (!reply) {
        return false;
    }
    waitForWrite();
    // Success here means an HTTP answer outside the list of isErrorStatus(), which is wider than
    // the 2xx rule of sendPiece(): a 409 gives true.
    return !aborted && !_networkFailed && lastErrorCode == 0;
}

bool QDropboxFile::createFolder(QString path, QString) {
    const QByteArray body =
        (QStringLiteral("{\"path\": \"") + jsonInside(path) + QStringLiteral("\", \"autorename\": false}")).toUtf8();
    _lastStatus = 0;
    _networkFailed = true;
    QNetworkReply* reply = post(apiUrl(QStringLiteral("/2/files/create_folder")), body, "application/json");
    if (!reply) {
        return false;
    }
    waitForWrite();
    return !aborted && !_networkFailed && lastErrorCode == 0;
}

void QDropboxFile::abortTransfer() {
    // aborted is set and currentReply cleared before abort(), which can emit finished() before it
    // returns; the handlers must then drop the reply. _stoppedByCaller keeps getFileContent() from
    // reporting the stop as an error.
    aborted = true;
    _stoppedByCaller = true;
    if (currentReply) {
        QNetworkReply* reply = currentReply;
        currentReply = nullptr;
        reply->abort();
    }
    if (eventLoop && eventLoop->isRunning()) {
        eventLoop->quit();
    }
    close(QString(), QString());
}

// Replies of the file's own requests.

void QDropboxFile::networkRequestFinished(QNetworkReply* rply) {
    // The handler runs before quit(), so its results are in place when the waiting call goes on. A
    // closed or aborted reply skips the handler but still ends the wait, leaving the failure
    // values that were set before sending.
    if (!rply->isOpen() || aborted) {
        if (eventLoop) {
            eventLoop->quit();
        }
    } else if (waitMode == 2 || waitMode == 1) {
        if (waitMode == 2) {
            writeHandler(rply);
        } else {
            readHandler(rply);
        }
        if (eventLoop) {
            eventLoop->quit();
        }
    }
    if (rply == currentReply) {
        currentReply = nullptr;
    }
    rply->deleteLater();
}

void QDropboxFile::writeHandler(QNetworkReply* reply) {
    lastErrorCode = 0;
    const QByteArray body = hxplatform::readReply(reply, hxplatform::ReplyKind::CloudApi).bytes;
    _lastStatus = statusOf(reply);
    _networkFailed = _lastStatus == 0;
    if (body.contains("path/insufficient_space/")) {
        writeSuccess = false;
    }
    if (!body.isEmpty() && isSuccessStatus(_lastStatus)) {
        const int nul = body.indexOf('\0');
        bool ok = false;
        const QVariant parsed = QtJson::parse(QString::fromLatin1(nul >= 0 ? body.left(nul) : body), ok);
        const QString id = ok ? parsed.toMap().value(QStringLiteral("session_id")).toString() : QString();
        // An answer without an id, as for an appended piece, must not wipe the id of the running
        // session.
        if (!id.isEmpty()) {
            sessionId = id;
        }
    }
    if (isErrorStatus(_lastStatus)) {
        lastErrorCode = _lastStatus;
        return;
    }
    const QDropboxJson json(QString::fromUtf8(body).trimmed());
    uploadId = json.isValid() ? json.getString(QStringLiteral("upload_id")) : QString();
    emit bytesWritten(buffer.size());
}

void QDropboxFile::readHandler(QNetworkReply* reply) {
    lastErrorCode = 0;
    const int status = statusOf(reply);
    if (isErrorStatus(status)) {
        lastErrorCode = status;
        return;
    }
    buffer = hxplatform::readReply(reply, hxplatform::ReplyKind::CloudFile).bytes;
    emit readyRead();
}

void QDropboxFile::clacProgress(qint64 bytes, qint64 bytesTotal) {
    if (aborted) {
        return;
    }
    // 50 of 200 bytes gives 100 / 200 * 50 = 25 percent.
    emit progressDropboxFile(100.0 / double(bytesTotal) * double(bytes));
    emit progressByte(double(bytes));
}

// Metadata.

QDropboxFileInfo* QDropboxFile::metadata() {
    if (!_metadata) {
        refreshMetadata();
    }
    if (!_api) {
        return _metadata;
    }
    const QDropboxFileInfo info = _api->requestMetadataAndWait(_filename, true);
    // Each call with an API object asks the service again and returns a new record owned by this
    // file; _metadata is left as it was first filled.
    return new QDropboxFileInfo(info.strContent(), this);
}

bool QDropboxFile::hasChanged() {
    // Compares the stored revision with a fresh one. _metadata is not updated, so later calls
    // still compare with the old revision until refreshMetadata() runs. When nothing was stored,
    // metadata() stores a record first, and the comparison is with that moment.
    if (!_metadata) {
        QDropboxFileInfo* fresh = metadata();
        if (!fresh || !fresh->isValid()) {
            return false;
        }
    }
    if (!_api) {
        return false;
    }
    const QDropboxFileInfo info = _api->requestMetadataAndWait(_filename, true);
    return info.revision() != _metadata->revision();
}

QList<QDropboxFileInfo> QDropboxFile::revisions(int max) {
    if (!_api) {
        return {};
    }
    QList<QDropboxFileInfo> result = _api->requestRevisionsAndWait(_filename, max);
    // An empty list may mean no API object, an error, or no revisions; error() of the API object
    // tells the last two apart.
    return _api->error() != QDropbox::ErrNone ? QList<QDropboxFileInfo>() : result;
}
