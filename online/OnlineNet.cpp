#include "online/OnlineNet.h"

#include "online/OnlineSettings.h"
#include "online/ScriptSandbox.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace OnlineNet {

const QByteArray kAcceptHeader = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

bool isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl urlFromText(const QString& text) {
    return QUrl::fromEncoded(text.toUtf8(), QUrl::TolerantMode);
}

QString textUpToZero(const QByteArray& bytes) {
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

void setRequestUserAgent(QNetworkRequest& request, const OnlineSettings& settings) {
    const QString url = request.url().toString();
    if (!settings.catalogueProxyEndpoint.isEmpty() && url.contains(settings.catalogueProxyEndpoint)) {
        if (!settings.catalogueProxyUserAgent.isEmpty()) {
            request.setRawHeader("User-Agent", settings.catalogueProxyUserAgent.toUtf8());
        }
    } else if (!settings.desktopUserAgent.isEmpty()) {
        request.setRawHeader("User-Agent", settings.desktopUserAgent.toUtf8());
    }
}

namespace {

// Loopback, private, link-local, unique-local and unspecified addresses:
// those of this computer and its network.
bool isLocalAddress(QHostAddress address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        address = QHostAddress(v4);
    }
    if (address.isNull() || address.isLoopback() || address == QHostAddress::AnyIPv4 ||
        address == QHostAddress::AnyIPv6 || address.isLinkLocal() || address.isUniqueLocalUnicast() ||
        address.isSiteLocal()) {
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        for (const char* subnet : {"0.0.0.0/8", "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16",
                                   "127.0.0.0/8"}) {
            if (address.isInSubnet(QHostAddress::parseSubnet(QLatin1String(subnet)))) {
                return true;
            }
        }
    }
    return false;
}

// "host" and the port (-1: any) of a listed entry; a scheme and a path are
// ignored.
void splitHostEntry(QString entry, QString& host, int& port) {
    entry = entry.trimmed();
    const int scheme = entry.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        entry = entry.mid(scheme + 3);
    }
    const int slash = entry.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        entry.truncate(slash);
    }
    port = -1;
    const int bracket = entry.lastIndexOf(QLatin1Char(']'));
    const int colon = entry.lastIndexOf(QLatin1Char(':'));
    if (entry.startsWith(QLatin1Char('['))) {
        if (colon > bracket) {
            port = entry.mid(colon + 1).toInt();
        }
        host = entry.mid(1, bracket - 1);
    } else if (colon >= 0 && entry.indexOf(QLatin1Char(':')) == colon) {
        port = entry.mid(colon + 1).toInt();
        host = entry.left(colon);
    } else {
        host = entry; // a bare host, or an IPv6 address without brackets
    }
}

bool isListedHost(const QUrl& url, const OnlineSettings& settings) {
    QStringList entries = settings.scriptLocalHosts;
    entries << settings.catalogueProxyEndpoint << settings.catalogueSiteHost;
    const int urlPort = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    for (const QString& entry : qAsConst(entries)) {
        QString host;
        int port = -1;
        splitHostEntry(entry, host, port);
        if (!host.isEmpty() && host.compare(url.host(), Qt::CaseInsensitive) == 0 && (port < 0 || port == urlPort)) {
            return true;
        }
    }
    return false;
}

// The addresses a host name stands for; empty when it cannot be resolved
// in time.
QList<QHostAddress> resolveForScript(const QString& host) {
    QEventLoop loop;
    ScriptSandbox::WaitScope notScriptTime(&loop);
    const int limit = notScriptTime.limit(10000);
    if (limit <= 0) {
        return {};
    }
    QList<QHostAddress> addresses;
    bool answered = false;
    const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& info) {
        answered = true;
        if (info.error() == QHostInfo::NoError) {
            addresses = info.addresses();
        }
        loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!answered) {
        loop.exec();
    }
    if (!answered) {
        QHostInfo::abortHostLookup(id);
    }
    return addresses;
}

} // namespace

QString localAddressRefusal(const QString& host) {
    return QStringLiteral("Refused: %1 is on this computer or its local network").arg(host);
}

QString scriptFetchRefusal(const QUrl& url, const OnlineSettings& settings) {
    const QString host = url.host();
    if (isListedHost(url, settings)) {
        return QString();
    }
    QHostAddress literal;
    if (literal.setAddress(host)) {
        return isLocalAddress(literal) ? localAddressRefusal(host) : QString();
    }
    const QList<QHostAddress> addresses = resolveForScript(host);
    if (addresses.isEmpty()) {
        return QStringLiteral("Refused: %1 was not found").arg(host);
    }
    for (const QHostAddress& address : addresses) {
        if (isLocalAddress(address)) {
            return localAddressRefusal(host);
        }
    }
    return QString();
}

bool waitForReply(QNetworkReply* reply, int timeoutMs, hxplatform::ReplyKind kind) {
    if (!reply) {
        return false;
    }
    hxplatform::boundReply(reply, kind);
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
    return reply->isFinished();
}

} // namespace OnlineNet
