#pragma once
// Fetches web resources with an HTTP GET through a network manager of its
// own, with one raw header per request, and reports progress, arriving bytes
// and the finished content through signals. The replies stay with the
// network manager; the receiver of queueFinished releases them.

#include "platform/BoundedReply.h"
#include "platform/NetworkAccess.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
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
    // A file name for the URL's content, in the current folder: the last
    // part of the path ("download" when empty), followed by ".0", ".1", ...
    // when a file of that name exists.
    static QString saveFileName(const QUrl& url);
    // Writes what data still holds to filename (through a temporary name);
    // false with a message on the error stream when that fails.
    static bool saveToDisk(const QString& filename, QIODevice* data);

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
