#include "platform/LocalAddress.h"

#include <QRegularExpression>

namespace hxplatform {

namespace {

// The IPv4 address an IPv6 one carries in its last 32 bits when its first
// 96 bits are zero (IPv4-compatible) or 80 zeros and 16 ones (IPv4-mapped):
// both reach the IPv4 host.
QHostAddress embeddedIPv4(const QHostAddress& address) {
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return address;
    }
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    bool zeros = true;
    for (int i = 0; i < 10; ++i) {
        zeros = zeros && bytes[i] == 0;
    }
    const bool compatible = zeros && bytes[10] == 0 && bytes[11] == 0;
    const bool mapped = zeros && bytes[10] == 0xff && bytes[11] == 0xff;
    if (!compatible && !mapped) {
        return address;
    }
    return QHostAddress(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 |
                        quint32(bytes[15]));
}

} // namespace

bool isLocalAddress(const QHostAddress& given) {
    const QHostAddress address = embeddedIPv4(given);
    if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast() ||
        address.isSiteLocal() || address.isMulticast() || address.isBroadcast()) {
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        return address == QHostAddress::AnyIPv6;
    }
    // 0/8 "this network", 100.64/10 shared by carrier-grade NAT.
    for (const char* subnet : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
                               "172.16.0.0/12", "192.168.0.0/16"}) {
        if (address.isInSubnet(QHostAddress::parseSubnet(QLatin1String(subnet)))) {
            return true;
        }
    }
    return false;
}

namespace {

// "host" and the port (-1: any) of a listed entry.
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

} // namespace

bool isListedHost(const QUrl& url, const QStringList& entries) {
    const int urlPort = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    for (const QString& entry : entries) {
        QString host;
        int port = -1;
        splitHostEntry(entry, host, port);
        if (!host.isEmpty() && host.compare(url.host(), Qt::CaseInsensitive) == 0 && (port < 0 || port == urlPort)) {
            return true;
        }
    }
    return false;
}

QString hostEntry(const QUrl& url) {
    const QString host = url.host();
    if (host.isEmpty()) {
        return QString();
    }
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

QStringList hostEntries(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QString localAddressRefusal(const QString& host) {
    return QStringLiteral("Refused: %1 is on this computer or its local network").arg(host);
}

} // namespace hxplatform
