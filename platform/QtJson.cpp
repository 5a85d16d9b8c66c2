/*
 * Converts between JSON text and QVariant trees through QJsonDocument, keeping no state between
 * calls.
 */
#include "platform/QtJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace QtJson {

// On malformed or empty text `success` is false and the result an invalid QVariant, never a
// partial tree.
QVariant parse(const QString& json, bool& success) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    success = error.error == QJsonParseError::NoError && !doc.isNull();
    return success ? doc.toVariant() : QVariant();
}

// Failure shows here only as an invalid QVariant.
QVariant parse(const QString& json) {
    bool ignored = false;
    return parse(json, ignored);
}

QByteArray serialize(const QVariant& data) {
    if (data.canConvert<QVariantMap>() && data.type() == QVariant::Map) {
        return QJsonDocument(QJsonObject::fromVariantMap(data.toMap())).toJson(QJsonDocument::Compact);
    }
    if (data.type() == QVariant::List || data.type() == QVariant::StringList) {
        return QJsonDocument(QJsonArray::fromVariantList(data.toList())).toJson(QJsonDocument::Compact);
    }
    // A bare number, string, QVariantHash or invalid variant ends here: empty bytes, with no error
    // reported.
    return QByteArray();
}

QString serializeStr(const QVariant& data) {
    return QString::fromUtf8(serialize(data));
}

} // namespace QtJson
