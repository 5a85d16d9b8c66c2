// Signing the product service's requests: HMAC-SHA-256 and base64, both
// written so they can go into a URL query as they stand.
#include "online/Script.h"

#include <QMessageAuthenticationCode>

QByteArray Script::hmacSha256(const QByteArray& key, const QByteArray& message) {
    // RFC 2104: keys longer than the 64-byte block are hashed first.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QString Script::urlBase64(const QByteArray& bytes) {
    QString text = QString::fromLatin1(bytes.toBase64());
    text.replace(QLatin1Char('+'), QLatin1String("%2B"));
    text.replace(QLatin1Char('='), QLatin1String("%3D"));
    text.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return text;
}

QString Script::cryptoHMacSHA256(const QString& baseStr, const QString& keyStr) {
    return urlBase64(hmacSha256(keyStr.toUtf8(), baseStr.toUtf8()));
}

QString Script::toBase64(const QString& data) {
    return urlBase64(QByteArray::fromHex(data.toUtf8()));
}
