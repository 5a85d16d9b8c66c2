/*
 * Starts from the add-on kind's standard bounds and lets a stored setting replace the byte limit
 * alone.
 */
#include "settings/AddOnBounds.h"

#include "settings/CAppSettings.h"

QString addOnMaxBytesKey() {
    return QStringLiteral("addOnMaxBytes");
}

hxplatform::ReplyBounds addOnReplyBounds(const CAppSettings* settings) {
    hxplatform::ReplyBounds bounds = hxplatform::replyBounds(hxplatform::ReplyKind::AddOn);
    bool ok = false;
    const qint64 bytes = settings ? settings->valueMap.value(addOnMaxBytesKey()).toLongLong(&ok) : 0;
    // Null settings, a missing key or text that is no number leave ok false.
    if (ok && bytes > 0) {
        bounds.maxBytes = bytes;
    }
    return bounds;
}
