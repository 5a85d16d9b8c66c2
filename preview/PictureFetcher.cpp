#include "preview/PictureFetcher.h"

#include "platform/BoundedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace hxpreview {
namespace {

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
    QNetworkReply* reply = manager->get(request);
    hxplatform::ReplyBounds bounds = hxplatform::replyBounds(hxplatform::ReplyKind::Picture);
    if (timeoutMs > 0) {
        bounds.timeLimitMs = bounds.timeLimitMs > 0 ? std::min(timeoutMs, bounds.timeLimitMs) : timeoutMs;
    }
    const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, bounds);
    reply->deleteLater();
    return body.ok() ? pictureOf(body.bytes) : QPixmap();
}

} // namespace hxpreview
