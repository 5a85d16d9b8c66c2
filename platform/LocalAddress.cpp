#include "platform/LocalAddress.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace hxplatform {

namespace {

quint32 ipv4At(const Q_IPV6ADDR& bytes, std::initializer_list<int> at, quint8 mask = 0) {
    quint32 value = 0;
    for (int i : at) {
        value = value << 8 | quint8(bytes[i] ^ mask);
    }
    return value;
}

bool zeroBytes(const Q_IPV6ADDR& bytes, int from, int to) {
    for (int i = from; i < to; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// The IPv4 addresses an IPv6 address stands for when it carries one in a
// standard place: a packet to it reaches that IPv4 host through a
// translator or a tunnel. Empty for any other address.
//   ::a.b.c.d             IPv4-compatible
//   ::ffff:a.b.c.d        IPv4-mapped
//   ::ffff:0:a.b.c.d      translated (SIIT)
//   64:ff9b::a.b.c.d      NAT64, the well-known prefix
//   64:ff9b:1::/48        NAT64 of local use, whose translator may take a
//                         prefix of 48, 56, 64 or 96 bits: every layout the
//                         address fits (the byte after bit 64 and the bytes
//                         after the IPv4 zero) is read
//   2002:a.b.c.d::/48     6to4
//   2001:0::/32           Teredo: the client, its bits inverted, in the last 32
QList<quint32> carriedIPv4(const QHostAddress& address) {
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return {};
    }
    const Q_IPV6ADDR b = address.toIPv6Address();
    const quint32 last = ipv4At(b, {12, 13, 14, 15});
    if (zeroBytes(b, 0, 10) && ((b[10] == 0 && b[11] == 0) || (b[10] == 0xff && b[11] == 0xff))) {
        return {last};
    }
    if (zeroBytes(b, 0, 8) && b[8] == 0xff && b[9] == 0xff && b[10] == 0 && b[11] == 0) {
        return {last};
    }
    if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b) {
        if (zeroBytes(b, 4, 12)) {
            return {last};
        }
        if (b[4] == 0x00 && b[5] == 0x01) {
            QList<quint32> layouts{last};
            if (b[8] == 0) {
                if (zeroBytes(b, 11, 16)) {
                    layouts << ipv4At(b, {6, 7, 9, 10});
                }
                if (zeroBytes(b, 12, 16)) {
                    layouts << ipv4At(b, {7, 9, 10, 11});
                }
                if (zeroBytes(b, 13, 16)) {
                    layouts << ipv4At(b, {9, 10, 11, 12});
                }
            }
            return layouts;
        }
    }
    if (b[0] == 0x20 && b[1] == 0x02) {
        return {ipv4At(b, {2, 3, 4, 5})};
    }
    if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x00 && b[3] == 0x00) {
        return {ipv4At(b, {12, 13, 14, 15}, 0xff)};
    }
    return {};
}

bool isLocalIPv4(const QHostAddress& address) {
    if (address.isLoopback() || address.isLinkLocal() || address.isMulticast() || address.isBroadcast()) {
        return true;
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

} // namespace

bool isLocalAddress(const QHostAddress& address) {
    if (address.isNull()) {
        return true;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return isLocalIPv4(address);
    }
    const QList<quint32> carried = carriedIPv4(address);
    if (!carried.isEmpty()) {
        return std::any_of(carried.begin(), carried.end(),
                           [](quint32 ipv4) { return isLocalIPv4(QHostAddress(ipv4)); });
    }
    return address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast() ||
           address.isSiteLocal() || address.isMulticast() || address == QHostAddress::AnyIPv6;
}

bool isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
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
