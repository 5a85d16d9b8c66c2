#include "settings/Folders.h"

#include "platform/StandardFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString getUserName() {
    QString name = QString::fromUtf8(qgetenv("USER"));
    if (name.isEmpty()) {
        name = QString::fromUtf8(qgetenv("USERNAME"));
    }
    return name;
}

QString getSettingsLocationFolder() {
    return hxplatform::applicationSupportFolder();
}

QString hxDataPathFor(const QString& programFolder) {
    // An installed program reads <prefix>/share/hoardex/hxdata/ from <prefix>/bin/;
    // the build tree keeps its data in Resources/hxdata/ beside bin/. Both are
    // found from the program's own place, so either tree can be moved.
    const QString installed = programFolder + QStringLiteral("/../share/hoardex/hxdata/");
    if (QFileInfo(installed).isDir()) {
        return installed;
    }
    return programFolder + QStringLiteral("/../Resources/hxdata/");
}

QString getHxDataPath() {
    return hxDataPathFor(QCoreApplication::applicationDirPath());
}

QString hxDataFilePath(const QString& relativePath) {
    const QString shipped = getHxDataPath() + relativePath;
    if (QFileInfo::exists(shipped)) {
        return shipped;
    }
    // The installed package does not copy these two files of other Debian
    // packages; it depends on those packages and reads their files.
    static const struct {
        const char* relative;
        const char* system;
    } kSystemFiles[] = {
        {"fonts/fontawesome-4.7.0.ttf", "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"},
        {"jquery/jquery-3.1.0.min.js", "/usr/share/javascript/jquery/jquery.min.js"},
    };
    for (const auto& file : kSystemFiles) {
        if (relativePath == QLatin1String(file.relative) && QFileInfo::exists(QString::fromLatin1(file.system))) {
            return QString::fromLatin1(file.system);
        }
    }
    return shipped;
}

QString getApplicationPath() {
    return QCoreApplication::applicationFilePath();
}

namespace {

// Filled on the first call of getTmpPath, on the main thread during start-up.
QString g_tmpPath;

} // namespace

QString getTmpPath() {
    if (!g_tmpPath.isEmpty()) {
        return g_tmpPath;
    }
    QString base = QDir::tempPath();
    if (!base.endsWith('/')) {
        base += '/';
    }
    // Per user, so that another account cannot plant or read our scratch files.
    const QString path = base + QStringLiteral("hxtemp-files-") + hxplatform::userIdText();
    QString error;
    if (hxplatform::ensurePrivateFolder(path, &error)) {
        g_tmpPath = path;
    } else {
        qWarning("getTmpPath: refusing the scratch folder: %s", qPrintable(error));
        g_tmpPath = hxplatform::createUniquePrivateFolder(path + '-');
        if (g_tmpPath.isEmpty()) {
            qWarning("getTmpPath: cannot create a private scratch folder in %s", qPrintable(base));
        }
    }
    return g_tmpPath;
}

void clearFolder(QString path) {
    if (path.isEmpty()) {
        return;
    }
    QDir dir(path);
    if (!dir.exists()) {
        return;
    }
    const QStringList files = dir.entryList({QStringLiteral("*")}, QDir::Files | QDir::System);
    for (const QString& name : files) {
        dir.remove(name);
    }
}

void clearTmpFolder(QString path) {
    clearFolder(path);
}

void clearTmpFolder() {
    const QString tmp = getTmpPath();
    if (tmp.isEmpty()) {
        return;
    }
    if (QFileInfo(tmp).isDir()) {
        clearFolder(tmp + '/');
    } else {
        hxplatform::ensurePrivateFolder(tmp);
    }
}

void copyFolder(QString from, QString to, bool overwrite) {
    if (from.isEmpty() || to.isEmpty()) {
        return;
    }
    QDir source(from);
    if (!source.exists()) {
        return;
    }
    if (!QDir(to).exists()) {
        QDir().mkdir(to);
    }
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    for (const QString& name : source.entryList(QDir::Files, order)) {
        const QString target = to + '/' + name;
        if (overwrite) {
            QFile::remove(target);
        }
        QFile::copy(from + '/' + name, target);
    }
    // Links to folders are not followed: a link back up the tree would never end.
    for (const QString& name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, order)) {
        copyFolder(from + '/' + name, to + '/' + name, overwrite);
    }
}

QString duCheckDir(QString path) {
    if (QFileInfo::exists(path)) {
        return path;
    }
    if (path.endsWith(QStringLiteral("untitled/"))) {
        path.chop(9);
    } else if (path.endsWith(QStringLiteral("untitled"))) {
        path.chop(8);
    }
    return path;
}

bool getFreeTotalSpace(QString path, double& free, double& total) {
    return true;
}

bool getFreeTmpTotalSpace(double& free, double& total) {
    getTmpPath();
    return true;
}

void* allowDBAccess(QString path) {
    return nullptr;
}

void stopDBAccess(void* handle) {}

int getHXVER() {
    return 0x070101;
}
