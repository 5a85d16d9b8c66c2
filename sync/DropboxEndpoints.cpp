/*
 * Supplies the Dropbox keys and hosts from the settings, turns a host text into a base URL, and
 * prepares network error texts for display or logging.
 */
#include "sync/DropboxEndpoints.h"

#include "settings/CAppSettings.h"

#include <QHostAddress>
#include <QNetworkReply>

const QString sDropboxEndpoints::appKeyKey = QStringLiteral("dropboxAppKey");
const QString sDropboxEndpoints::appSecretKey = QStringLiteral("dropboxAppSecret");
const QString sDropboxEndpoints::placeholderTokenKey = QStringLiteral("dropboxPlaceholderToken");
const QString sDropboxEndpoints::apiHostKey = QStringLiteral("dropboxApiHost");
const QString sDropboxEndpoints::contentHostKey = QStringLiteral("dropboxContentHost");
const QString sDropboxEndpoints::authHostKey = QStringLiteral("dropboxAuthHost");

// A key absent from the map keeps the struct's default, and null settings give all defaults. A
// stored value wins even when it is empty.
sDropboxEndpoints sDropboxEndpoints::fromSettings(const CAppSettings* settings) {
    sDropboxEndpoints e;
    if (!settings) {
        return e;
    }
    const auto& map = settings->valueMap;
    e.appKey = map.value(appKeyKey, e.appKey);
    e.appSecret = map.value(appSecretKey, e.appSecret);
    e.placeholderToken = map.value(placeholderTokenKey, e.placeholderToken);
    e.apiHost = map.value(apiHostKey, e.apiHost);
    e.contentHost = map.value(contentHostKey, e.contentHost);
    e.authHost = map.value(authHostKey, e.authHost);
    return e;
}

// A bare host gets https. An empty QUrl is the answer to anything unusable, so callers must check
// for it.
QUrl dropboxBaseUrl(const QString& host) {
    const QString text = host.trimmed();
    if (text.isEmpty()) {
        return QUrl();
    }
    QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return QUrl();
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return url;
    }
    // QHostAddress parses only literal IP addresses and looks nothing up, so localhost is compared
    // by name. Plain http passes for these local hosts alone.
    const QHostAddress address(url.host());
    const bool loopback = url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    return scheme == QLatin1String("http") && loopback ? url : QUrl();
}

QString replyErrorText(QNetworkReply* reply) {
    QString text = reply->errorString();
    const QUrl url = reply->url();
    // Qt may quote the URL in its message in different spellings, so each form is replaced by one
    // without query and user info.
    for (const QString& form : {url.toString(), url.toDisplayString(), url.toString(QUrl::FullyEncoded)}) {
        text.replace(form, url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    }
    return text;
}
