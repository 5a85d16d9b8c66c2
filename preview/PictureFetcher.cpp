/*
 * Fetches single pictures while the caller waits, and holds the address check shared by the
 * program. A data address is decoded directly, with no network manager and no check. A web address
 * goes through a loop of check, request and wait until an answer is no redirect, and that body is
 * decoded. The budget comes from the caller, so several fetches can draw on the same one.
 */
#include "preview/PictureFetcher.h"

#include "platform/BoundedReply.h"
#include "platform/LocalAddress.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

// Picture fetches that were refused or failed.
Q_LOGGING_CATEGORY(lcPictureFetch, "hx.preview.pictures")

namespace hxpreview {
namespace {

// Created on first use, so installing a check does not depend on the order in which static objects
// are set up. It starts empty, which fetchPicture() treats as a refusal.
AddressCheck& installedCheck() {
    static AddressCheck check;
    return check;
}

FetchedPicture pictureOf(const QByteArray& bytes, hxplatform::PictureBudget& budget, const QSize& fitInside) {
    // The pixmap made of the picture is a second copy of its pixels.
    const QImage image = budget.decode(bytes, fitInside, 4);
    if (image.isNull()) {
        return {QPixmap(), budget.refusal()};
    }
    return {QPixmap::fromImage(image), QString()};
}

// "data:[type][;base64],payload"
FetchedPicture dataUrlPicture(const QUrl& url, hxplatform::PictureBudget& budget, const QSize& fitInside) {
    const QByteArray text = url.toEncoded(QUrl::FullyEncoded);
    const int comma = text.indexOf(',');
    if (comma < 0) {
        return {QPixmap(), QStringLiteral("no picture in the data address")};
    }
    const QByteArray header = text.left(comma);
    // Percent escapes go first, then base64: "QUI%3D" becomes "QUI=" and then the bytes "AB".
    // Without the ";base64" ending the unescaped bytes are the picture.
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return pictureOf(header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload, budget, fitInside);
}

// Logs the host rather than the full address; the same reason goes to the caller.
FetchedPicture failed(const QUrl& url, const QString& why) {
    qCWarning(lcPictureFetch).noquote() << "picture from" << url.host() << "not taken:" << why;
    return {QPixmap(), why};
}

} // namespace

void setOutsideAddressCheck(AddressCheck check) {
    installedCheck() = std::move(check);
}

// The reference stays tied to the one stored check, so a later setOutsideAddressCheck() shows
// through it.
const AddressCheck& outsideAddressCheck() {
    return installedCheck();
}

bool isFetchablePictureUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("data"));
}

FetchedPicture fetchPicture(QNetworkAccessManager* manager, const QUrl& url, const AddressCheck& check,
                            hxplatform::PictureBudget& budget, const QSize& fitInside, int timeoutMs) {
    if (!isFetchablePictureUrl(url)) {
        return {QPixmap(), QStringLiteral("not a picture address")};
    }
    if (url.scheme() == QLatin1String("data")) {
        return dataUrlPicture(url, budget, fitInside);
    }
    if (!manager) {
        return {QPixmap(), QStringLiteral("no network")};
    }
    hxplatform::ReplyBounds bounds = hxplatform::replyBounds(hxplatform::ReplyKind::Picture);
    if (timeoutMs > 0) {
        // The shorter limit wins, and a limit of zero or less counts as none: a timeoutMs of 5000
        // against a reply limit of 3000 gives 3000.
        bounds.timeLimitMs = bounds.timeLimitMs > 0 ? std::min(timeoutMs, bounds.timeLimitMs) : timeoutMs;
    }
    QElapsedTimer clock;
    clock.start();
    // With maxPictureRedirects at 5 the loop sends at most six requests, the first and five
    // redirected ones; a sixth redirect ends in the error after the loop.
    QUrl address = url;
    // Redirects are followed here, not by Qt, so that each hop is checked
    // before anything is sent to it.
    for (int hop = 0; hop <= maxPictureRedirects; ++hop) {
        // The first address passed isFetchablePictureUrl(), but a redirect may name any scheme, so
        // each hop is tested again.
        if (!hxplatform::isWebUrl(address)) {
            return failed(address, QStringLiteral("not a web address"));
        }
        const QString refused =
            check ? check(address) : QStringLiteral("Refused: %1 was not checked").arg(address.host());
        if (!refused.isEmpty()) {
            return failed(address, refused);
        }
        hxplatform::ReplyBounds left = bounds;
        if (bounds.timeLimitMs > 0) {
            // The hops share the time: after 1800 of 5000 ms the next one gets 3200.
            left.timeLimitMs = int(bounds.timeLimitMs - clock.elapsed());
            if (left.timeLimitMs <= 0) {
                return failed(address, QStringLiteral("The answer took longer than %1 s.")
                                           .arg(QString::number(bounds.timeLimitMs / 1000.0, 'g', 3)));
            }
        }
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager->get(request);
        const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, left);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        reply->deleteLater();
        // Looked at before body.ok(), so the body of a redirect does not matter. A 3xx status
        // without a target falls through and is treated as an ordinary answer.
        if (status >= 300 && status < 400 && location.isValid() && !location.isEmpty()) {
            // A relative target is resolved against the current hop: "b.png" seen from "/x/a.png"
            // becomes "/x/b.png".
            address = address.resolved(location);
            continue;
        }
        if (!body.ok()) {
            return failed(address, body.error);
        }
        const FetchedPicture picture = pictureOf(body.bytes, budget, fitInside);
        if (picture.pixmap.isNull()) {
            return failed(address, picture.error);
        }
        return picture;
    }
    return failed(address, QStringLiteral("more than %1 redirects").arg(maxPictureRedirects));
}

QPixmap getImagePixmap(QNetworkAccessManager* manager, const QUrl& url, int timeoutMs) {
    hxplatform::PictureBudget budget;
    // The invalid QSize() asks for no fitting, and the reason for a failure is dropped: the caller
    // sees only a null pixmap.
    return fetchPicture(manager, url, outsideAddressCheck(), budget, QSize(), timeoutMs).pixmap;
}

} // namespace hxpreview
