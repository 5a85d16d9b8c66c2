#pragma once
// The large answer of the cloud client's JSON reader, for its growth check
// and its benchmark: an object of 16 MB, its keys each holding an object,
// in the order a service's map gives them (not sorted).

#include <QByteArray>
#include <QString>

namespace hxtest {

struct LargeJsonObject {
    QByteArray bytes;
    int keys = 0;
    // The key of the `index`th entry (each holds {"n": index}).
    static QString keyOf(int index) { return "k" + QString::number((qint64(index) * 7919) % 1000003); }
};

inline LargeJsonObject largeJsonObject() {
    LargeJsonObject object;
    object.bytes = "{";
    while (object.bytes.size() < 16 * 1000 * 1000) {
        object.bytes += (object.keys > 0 ? ", \"" : "\"") + LargeJsonObject::keyOf(object.keys).toLatin1() +
                        "\": {\"n\": " + QByteArray::number(object.keys) + "}";
        ++object.keys;
    }
    object.bytes += "}";
    return object;
}

} // namespace hxtest
