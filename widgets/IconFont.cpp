/*
 * Reads the icon font into Qt's application font database and hands out its family name, with
 * g_fontId as the cache: once a load succeeds, later calls skip the file.
 */
#include "widgets/IconFont.h"

#include "settings/Folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace IconFont {
namespace {

// Main thread only, like every user of the font.
int g_fontId = -1;
QString g_testFontFile;

} // namespace

QString fontFilePath() {
    if (!g_testFontFile.isEmpty()) {
        return g_testFontFile;
    }
    return hxDataFilePath(QStringLiteral("fonts/fontawesome-4.7.0.ttf"));
}

LoadResult ensureLoaded(QString* family) {
    if (g_fontId < 0) {
        QFile file(fontFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return LoadResult::FileMissing;
        }
        const QByteArray data = file.readAll();
        file.close();
        g_fontId = QFontDatabase::addApplicationFontFromData(data);
    }
    // An id of -1 from a rejected font gives an empty list too, so one check covers both failures.
    const QStringList families = g_fontId >= 0 ? QFontDatabase::applicationFontFamilies(g_fontId) : QStringList();
    if (families.isEmpty()) {
        if (g_fontId >= 0) {
            QFontDatabase::removeApplicationFont(g_fontId);
        }
        g_fontId = -1;
        return LoadResult::Empty;
    }
    // The caller may pass null; on failure its string is left untouched.
    if (family) {
        *family = families.first();
    }
    return LoadResult::Loaded;
}

int fontId() {
    return g_fontId;
}

// While g_fontId is 0 or more the new path goes unread, so forgetRegistrationForTesting() is
// needed too.
void setFontFileForTesting(const QString& path) {
    g_testFontFile = path;
}

void forgetRegistrationForTesting() {
    g_fontId = -1;
}

} // namespace IconFont
