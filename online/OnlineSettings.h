#pragma once
// The settings of the online look-ups. They live in the settings object's
// key/value store, so the user (or a test) can point the look-ups at other
// hosts; nothing here is a built-in address.

#include "online/ScriptSandbox.h"

#include <QString>
#include <QStringList>

class CAppSettings;

struct OnlineSettings {
    // Keys in CAppSettings::valueMap.
    static const QString scriptTimeLimitKey;         // milliseconds of script running time per run
    static const QString scriptWallLimitKey;         // milliseconds per run from start to end, waits included
    static const QString& scriptLocalHostsKey;       // hosts on this computer or network scripts may reach
    static const QString desktopUserAgentKey;        // User-Agent of every request but the proxy's
    static const QString catalogueProxyEndpointKey;  // the maker's catalogue proxy, host and path
    static const QString catalogueProxyUserAgentKey; // the User-Agent that proxy expects
    static const QString catalogueSiteHostKey;       // host of the catalogue's web site ("example.com")

    static const QString defaultDesktopUserAgent;

    int scriptTimeLimitMs = ScriptSandbox::defaultTimeLimitMs;
    int scriptWallLimitMs = ScriptSandbox::defaultWallLimitMs;
    // "host" or "host:port" entries ("192.168.1.5:8080", "nas.local",
    // "[fd00::1]:80"): addresses on this computer or its network that the
    // user lets parser scripts reach. The catalogue proxy's and the
    // catalogue site's hosts count as listed.
    QStringList scriptLocalHosts;
    QString desktopUserAgent = defaultDesktopUserAgent;
    QString catalogueProxyEndpoint; // empty: no request counts as one to the proxy
    QString catalogueProxyUserAgent;
    QString catalogueSiteHost; // empty: no link names a catalogue item

    // The values stored in the settings; defaults for what is not stored
    // (and for a null pointer).
    static OnlineSettings from(const CAppSettings* settings);
};
