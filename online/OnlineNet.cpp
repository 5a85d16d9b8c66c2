/*
 * Prepares, screens and awaits the requests of the online look-ups. The User-Agent is chosen by
 * the address a request already carries, so its URL must be set first. A script's address is
 * compared with the listed hosts before it is tested for being local. Waiting bounds the reply and
 * then runs a local event loop under a time limit.
 */
#include "online/OnlineNet.h"

#include "online/OnlineSettings.h"
#include "online/ScriptSandbox.h"
#include "platform/LocalAddress.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace OnlineNet {

const QByteArray kAcceptHeader = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

QUrl urlFromText(const QString& text) {
    return QUrl::fromEncoded(text.toUtf8(), QUrl::TolerantMode);
}

QString textUpToZero(const QByteArray& bytes) {
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

void setRequestUserAgent(QNetworkRequest& request, const OnlineSettings& settings) {
    const QString url = request.url().toString();
    // A proxy request without a proxy value gets no header here; it does not fall back to the
    // desktop one.
    if (!settings.catalogueProxyEndpoint.isEmpty() && url.contains(settings.catalogueProxyEndpoint)) {
        if (!settings.catalogueProxyUserAgent.isEmpty()) {
            request.setRawHeader("User-Agent", settings.catalogueProxyUserAgent.toUtf8());
        }
    } else if (!settings.desktopUserAgent.isEmpty()) {
        request.setRawHeader("User-Agent", settings.desktopUserAgent.toUtf8());
    }
}

QStringList listedHosts(const OnlineSettings& settings) {
    QStringList entries = settings.scriptLocalHosts;
    entries << settings.catalogueProxyEndpoint << settings.catalogueSiteHost;
    return entries;
}

QString scriptFetchRefusal(const QUrl& url, const OnlineSettings& settings) {
    const QString host = url.host();
    // Tested first, so that a listed host passes even when it is a local address.
    if (hxplatform::isListedHost(url, listedHosts(settings))) {
        return QString();
    }
    QHostAddress literal;
    if (literal.setAddress(host)) {
        return hxplatform::isLocalAddress(literal) ? hxplatform::localAddressRefusal(host) : QString();
    }
    return QString();
}

bool waitForReply(QNetworkReply* reply, int timeoutMs, hxplatform::ReplyKind kind) {
    if (!reply) {
        return false;
    }
    hxplatform::boundReply(reply, kind);
    // A finished reply does not emit finished again, so the loop would only end with the timer.
    if (reply->isFinished()) {
        return true;
    }
    QEventLoop loop;
    ScriptSandbox::WaitScope notScriptTime(&loop);
    const int limit = notScriptTime.limit(timeoutMs);
    if (limit <= 0) {
        return false;
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(limit);
    loop.exec();
    // Both the reply and the timer end the loop, so the reply itself is asked which it was. A
    // timeout does not abort it here.
    return reply->isFinished();
}

} // namespace OnlineNet
