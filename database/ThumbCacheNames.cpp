/*
 * Builds the path of a database's thumbnail cache folder and recognises the cache's own file names
 * by prefix, length and digits. Both work on text alone and never touch the disk.
 */
#include "database/ThumbCacheNames.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

bool isSafeFolderChar(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || u == '-' ||
           u == '_' || u == '.';
}

// Accepted characters are ASCII, so 200 of them are 200 bytes, and 204 with ".cch".
bool isSafeFolderName(const QString& name) {
    // Long names are digested too: file systems limit a name to 255 bytes.
    if (name.isEmpty() || name.size() > 200 || name.startsWith('.')) {
        return false;
    }
    return std::all_of(name.cbegin(), name.cend(), isSafeFolderChar);
}

// Empty text passes, so callers check the length as well.
bool isHexDigits(const QString& text, bool lowerOnly) {
    return std::all_of(text.cbegin(), text.cend(), [lowerOnly](QChar c) {
        const ushort u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (!lowerOnly && u >= 'A' && u <= 'F');
    });
}

} // namespace

QString thumbCacheFolderFor(const QString& localDataPath, const QString& databaseId, const QString& baseName) {
    QString name = databaseId + baseName;
    if (!isSafeFolderName(name)) {
        name = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    // cleanPath drops a trailing slash, so it is added afterwards.
    return QDir::cleanPath(localDataPath + QStringLiteral("/TavrinHX/") + name + QStringLiteral(".cch")) + '/';
}

bool isThumbCacheFileName(const QString& fileName) {
    if (fileName.startsWith(QLatin1String("ij"))) {
        return fileName.size() == 2 + 32 + 16 && isHexDigits(fileName.mid(2), true);
    }
    if (fileName.startsWith(QLatin1String("it"))) {
        // The older form has no upper length and allows upper-case digits; 18 characters is the
        // shortest accepted.
        return fileName.size() >= 2 + 16 && isHexDigits(fileName.mid(2), false);
    }
    return false;
}
