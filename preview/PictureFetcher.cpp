#include "preview/PictureFetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace hxpreview {
namespace {

constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;

QPixmap pictureOf(const QByteArray& bytes) {
    QPixmap pixmap;
    pixmap.loadFromData(bytes);
    return pixmap;
}

// "data:[type][;base64],payload"
QPixmap dataUrlPicture(const QUrl& url) {
    const QByteArray text = url.toEncoded(QUrl::FullyEncoded);
    const int comma = text.indexOf(',');
    if (comma < 0) {
        return QPixmap();
    }
    const QByteArray header = text.left(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return pictureOf(header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload);
}

} // namespace

bool isFetchablePictureUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("data"));
}

QPixmap getImagePixmap(QNetworkAccessManager* manager, const QUrl& url, int timeoutMs) {
    if (!isFetchablePictureUrl(url)) {
        return QPixmap();
    }
    if (url.scheme() == QLatin1String("data")) {
        return dataUrlPicture(url);
    }
    if (!manager) {
        return QPixmap();
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = manager->get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [reply](qint64 received, qint64) {
        if (received > kMaxPictureBytes && reply) {
            reply->abort();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply) {
        return QPixmap();
    }
    QPixmap pixmap;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        pixmap = pictureOf(reply->readAll());
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return pixmap;
}

} // namespace hxpreview
