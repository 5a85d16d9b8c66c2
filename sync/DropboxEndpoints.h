#pragma once
// Where the cloud client sends its requests and which application it signs
// in as. Every value is a setting (kept in CAppSettings::valueMap under the
// keys below) so that tests and test builds can point the client at a local
// fake of the service.

#include <QString>
#include <QUrl>

class CAppSettings;

struct sDropboxEndpoints {
    QString appKey = QStringLiteral("r7tkq2nw8zy5xjd");
    QString appSecret = QStringLiteral("m4hsv9pcw3e6gfa");
    QString placeholderToken = QStringLiteral("p2dxe7ujk5rw9mt");
    // Base URLs: scheme and host (and port), no final "/".
    QString apiHost = QStringLiteral("https://api.dropboxapi.com");
    QString contentHost = QStringLiteral("https://content.dropboxapi.com");
    QString authHost = QStringLiteral("https://www.dropbox.com");

    // The defaults above, replaced by the values the settings hold.
    static sDropboxEndpoints fromSettings(const CAppSettings* settings);

    static const QString appKeyKey;
    static const QString appSecretKey;
    static const QString placeholderTokenKey;
    static const QString apiHostKey;
    static const QString contentHostKey;
    static const QString authHostKey;
};

// The base URL for a configured host: "https://host" for a bare host name,
// the URL itself when it is https, or http to a loopback address. Anything
// else gives an empty URL, and nothing is sent there.
QUrl dropboxBaseUrl(const QString& host);

class QNetworkReply;
// The reply's error text with its address cut to scheme, host and path, so
// no argument or signature of the query reaches a log or a message.
QString replyErrorText(QNetworkReply* reply);
