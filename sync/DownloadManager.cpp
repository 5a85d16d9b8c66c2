/*
 * Runs GET requests under a common set of size and time bounds and turns their outcome into
 * signals. doDownload starts a request and tracks its reply; when the network manager reports the
 * end, downloadFinished reads the body, keeps it for getData and announces it.
 */
#include "sync/DownloadManager.h"

#include "sync/DropboxEndpoints.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstdio>

DownloadManager::DownloadManager(QObject* parent) : QObject(parent), manager(hxplatform::ReplyKind::CloudFile, hxplatform::ConnectionGate::Reach::Endpoint, this) {
    qRegisterMetaType<QNetworkReply*>("QNetworkReply*");
    // Connected before the relay below, so receivedData is already updated when finished goes out.
    connect(&manager, &QNetworkAccessManager::finished, this, &DownloadManager::downloadFinished);
    connect(&manager, &QNetworkAccessManager::finished, this, &DownloadManager::finished);
}

QNetworkReply* DownloadManager::doDownload(const QUrl& url, QString headerName, QString headerValue) {
    QNetworkRequest request(url);
    request.setRawHeader(headerName.toLocal8Bit(), headerValue.toLocal8Bit());
    QNetworkReply* reply = manager.get(request);
    hxplatform::boundReply(reply, m_bounds);
    connect(reply, &QNetworkReply::downloadProgress, this, &DownloadManager::downloadProgressSlot);
    connect(reply, &QNetworkReply::readyRead, this, &DownloadManager::readyRead);
    connect(reply, &QNetworkReply::sslErrors, this, &DownloadManager::sslErrors);
    currentDownloads.append(reply);
    return reply;
}

// finished_ is emitted only for a complete, accepted body; a failed download leaves receivedData
// as it was. queueFinished follows in every case, so its receiver must look at the reply to learn
// about a failure.
void DownloadManager::downloadFinished(QNetworkReply* reply) {
    const QString stopped = hxplatform::boundError(reply);
    if (!stopped.isEmpty()) {
        qDebug() << "download stopped:" << stopped;
    } else if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "reply->errorString()   " << replyErrorText(reply);
    } else {
        const hxplatform::ReplyBody body = hxplatform::readReply(reply, m_bounds);
        if (body.ok()) {
            receivedData = body.bytes;
            emit finished_(receivedData);
        } else {
            qDebug() << "download refused:" << body.error;
        }
    }
    // Dropped from the list first, since the receiver of queueFinished may release the reply.
    currentDownloads.removeAll(reply);
    emit queueFinished(reply);
}

void DownloadManager::downloadProgressSlot(qint64 bytesReceived, qint64 bytesTotal) {
    emit downloadProgress(bytesReceived, bytesTotal);
}

void DownloadManager::sslErrors(QList<QSslError> errors) {
    // The errors are not ignored: the download then fails.
    for (const QSslError& error : errors) {
        fprintf(stderr, "SSL error: %s\n", qPrintable(error.errorString()));
    }
}
