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
// and unspecified addresses, in IPv4, IPv4-mapped (::ffff:a.b.c.d) and
// IPv4-compatible (::a.b.c.d) form. A null address counts as local.
bool isLocalAddress(const QHostAddress& address);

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
