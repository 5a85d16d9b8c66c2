#pragma once
// The rule that keeps requests made for outside content (parser scripts,
// pictures named by a web page, the web pages the program shows) on the
// web: addresses of this computer and its network are refused unless the
// user listed the host.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace hxplatform {

// Loopback, private (10/8, 172.16/12, 192.168/16), shared carrier-grade NAT
// (100.64/10), link-local, unique-local, site-local, multicast, broadcast
// and unspecified addresses. An IPv6 address that carries an IPv4 address
// in a standard place is judged by that IPv4 address alone: the mapped
// (::ffff:a.b.c.d), compatible (::a.b.c.d) and translated (::ffff:0:a.b.c.d)
// forms, NAT64 (64:ff9b::/96, and 64:ff9b:1::/48 in each layout of a
// translator's prefix the address fits), 6to4 (2002::/16) and Teredo
// (2001:0::/32, by its client address). A null address counts as local.
bool isLocalAddress(const QHostAddress& address);

// An http or https address with a host: the only addresses fetched or
// loaded from the web.
bool isWebUrl(const QUrl& url);

// Whether the address's host (and port) is one of the entries: "host" (any
// port) or "host:port", "[v6]" or "[v6]:port"; a scheme and a path in an
// entry are ignored, hosts compare without regard to case. The port of an
// address without one is its scheme's (443 for https, else 80).
bool isListedHost(const QUrl& url, const QStringList& entries);

// The "host:port" entry ("[v6]:port") that lists the address's host and
// port (its scheme's when it names none); "" without a host.
QString hostEntry(const QUrl& url);

// A settings text of such entries, separated by commas, semicolons or white
// space.
QStringList hostEntries(const QString& text);

// The refusal text for a host.
QString localAddressRefusal(const QString& host);

} // namespace hxplatform
