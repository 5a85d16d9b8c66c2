#pragma once
// A small JSON reader and writer on QJsonDocument, with the calls the cloud
// client uses: a text becomes a QVariant (an object a QVariantMap, an array a
// QVariantList) and back.

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace QtJson {

// Parses a JSON text. success is true when the whole text is one JSON object
// or array; otherwise it is false and the result is an invalid QVariant.
QVariant parse(const QString& json, bool& success);
QVariant parse(const QString& json);

// The compact JSON text of a map or a list; empty for anything else.
QByteArray serialize(const QVariant& data);
QString serializeStr(const QVariant& data);

} // namespace QtJson
