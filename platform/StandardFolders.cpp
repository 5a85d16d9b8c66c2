/*
 * Finds the user's folders through QStandardPaths and makes private ones with POSIX calls. The
 * lookups only compute a path and leave the disk alone; the two functions that create folders work
 * on the name in the file system's own encoding. ensurePrivateFolder first creates, then checks
 * what really stands under the name, and reports each refusal through one small helper.
 */
#include "platform/StandardFolders.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace hxplatform {

namespace {

// A lone "/" is kept: "/a//" becomes "/a", while "/" and an empty path come back unchanged.
QString withoutFinalSlash(QString path) {
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    return path;
}

bool fail(QString* error, const QString& reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

} // namespace

QString applicationSupportFolder() {
    return withoutFinalSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString documentsFolder() {
    // Qt's test mode redirects the data folders but not the documents
    // folder; tests get one of their own beside their data.
    if (QStandardPaths::isTestModeEnabled()) {
        return withoutFinalSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
               QStringLiteral("/Documents");
    }
    return withoutFinalSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

bool ensurePrivateFolder(const QString& path, QString* error) {
    // The final slash has to go before lstat: with "link/" the system would follow the link and
    // the check for one below would not see it.
    const QByteArray native = QFile::encodeName(withoutFinalSlash(path));
    if (native.isEmpty()) {
        return fail(error, QStringLiteral("empty folder path"));
    }
    // EEXIST is no failure yet, as the name may belong to a folder, a file or a link; the checks
    // below decide. Creating first and looking afterwards means a folder made by another process
    // in between is checked too.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return fail(error, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // lstat, so that a symbolic link planted under the name is seen as such.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        return fail(error, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISLNK(st.st_mode)) {
        return fail(error, QStringLiteral("%1 is a symbolic link").arg(path));
    }
    if (!S_ISDIR(st.st_mode)) {
        return fail(error, QStringLiteral("%1 is not a folder").arg(path));
    }
    if (st.st_uid != ::geteuid()) {
        return fail(error, QStringLiteral("%1 belongs to another user").arg(path));
    }
    // Only group and other bits trigger the change: 0755 & 077 is 055, so the folder becomes 0700,
    // while 0700 or 0500 stays as it is.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        return fail(error, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return true;
}

QString createUniquePrivateFolder(const QString& prefix) {
    // mkdtemp writes the chosen characters over the six X's in this buffer, so the same array
    // holds the real path afterwards.
    QByteArray pattern = QFile::encodeName(prefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return QString();
    }
    return QFile::decodeName(pattern);
}

QString userIdText() {
    return QString::number(::geteuid());
}

} // namespace hxplatform
