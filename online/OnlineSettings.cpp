/*
 * Turns the program's stored text settings into the values the online look-ups work with. The keys
 * name the entries, and from() reads them into a fresh struct, so a later change to the stored
 * settings needs another call. Without settings the struct's own defaults are returned.
 */
#include "online/OnlineSettings.h"

#include "settings/CAppSettings.h"


const QString OnlineSettings::scriptTimeLimitKey = QStringLiteral("scriptTimeLimit");
const QString OnlineSettings::scriptWallLimitKey = QStringLiteral("scriptWallLimit");
const QString& OnlineSettings::scriptLocalHostsKey = CAppSettings::scriptLocalHostsKey;
const QString OnlineSettings::desktopUserAgentKey = QStringLiteral("desktopUserAgent");
const QString OnlineSettings::catalogueProxyEndpointKey = QStringLiteral("catalogueProxyEndpoint");
const QString OnlineSettings::catalogueProxyUserAgentKey = QStringLiteral("catalogueProxyUserAgent");
const QString OnlineSettings::catalogueSiteHostKey = QStringLiteral("catalogueSiteHost");

const QString OnlineSettings::defaultDesktopUserAgent =
    QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/52.0.2743.116 Safari/537.36");

OnlineSettings OnlineSettings::from(const CAppSettings* settings) {
    OnlineSettings result;
    if (!settings) {
        return result;
    }
    const auto& values = settings->valueMap;
    bool ok = false;
    // A missing key yields an empty text, which does not parse, so the default limit stays.
    const int limit = values.value(scriptTimeLimitKey).toInt(&ok);
    if (ok) {
        result.scriptTimeLimitMs = limit;
    }
    const int wall = values.value(scriptWallLimitKey).toInt(&ok);
    if (ok) {
        result.scriptWallLimitMs = wall;
    }
    result.scriptLocalHosts = settings->scriptLocalHosts();
    // Presence is tested, not content: a stored empty text replaces the default, and
    // setRequestUserAgent then sets no desktop header.
    if (values.contains(desktopUserAgentKey)) {
        result.desktopUserAgent = values.value(desktopUserAgentKey);
    }
    result.catalogueProxyEndpoint = values.value(catalogueProxyEndpointKey);
    result.catalogueProxyUserAgent = values.value(catalogueProxyUserAgentKey);
    result.catalogueSiteHost = values.value(catalogueSiteHostKey);
    return result;
}
