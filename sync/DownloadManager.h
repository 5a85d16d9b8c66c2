#pragma once
// Fetches web resources with an HTTP GET through a network manager of its
// own, with one raw header per request, and reports progress, arriving bytes
// and the finished content through signals. The replies stay with the
// network manager; the receiver of queueFinished releases them.

#include "platform/BoundedReply.h"
#include "platform/NetworkAccess.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QUrl>

class QIODevice;
class QNetworkReply;

class DownloadManager : public QObject {
    Q_OBJECT
public:
    explicit DownloadManager(QObject* parent = nullptr);

    // Starts a GET of url carrying the header headerName: headerValue,
    // bounded by bounds() (a cloud file read whole, unless set otherwise).
    QNetworkReply* doDownload(const QUrl& url, QString headerName, QString headerValue);
    void setBounds(const hxplatform::ReplyBounds& bounds) {
        m_bounds = bounds;
        manager.setMaxBytes(bounds.maxBytes > 0 ? bounds.maxBytes : -1);
    }
    hxplatform::ReplyBounds bounds() const { return m_bounds; }
    // The content of the last download that finished without error ("_1_"
    // before the first one).
    QByteArray getData() const { return receivedData; }

signals:
    void queueFinished(QNetworkReply* reply);
    void finished(QNetworkReply* reply);
    void finished_(QByteArray data);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void readyRead();

public slots:
    void downloadFinished(QNetworkReply* reply);
    void sslErrors(QList<QSslError> errors);
    void downloadProgressSlot(qint64 bytesReceived, qint64 bytesTotal);

private:
    hxplatform::NetworkAccess manager;
    QList<QNetworkReply*> currentDownloads;
    QByteArray receivedData = "_1_";
    hxplatform::ReplyBounds m_bounds = hxplatform::replyBounds(hxplatform::ReplyKind::CloudFile);
};
