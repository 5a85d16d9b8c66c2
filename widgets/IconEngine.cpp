#include "widgets/IconEngine.h"

#include "widgets/IconFont.h"

#include <QDebug>

namespace {

QString& family() {
    static QString name;
    return name;
}

} // namespace

QString IconEngine::text(IconAweasome code, bool reload) {
    if (reload) {
        family().clear();
    }
    if (family().isEmpty()) {
        // A reload asks the shared registration again; the file is read only
        // when nothing is registered.
        const IconFont::LoadResult result = IconFont::ensureLoaded(&family());
        if (result == IconFont::LoadResult::FileMissing) {
            qDebug().noquote() << QStringLiteral("Font awesome font could not be loaded!  ") + IconFont::fontFilePath();
        }
        if (result != IconFont::LoadResult::Loaded) {
            family().clear();
            return QString();
        }
    }
    if (code < 0 || code > 0xFFFF) {
        return QString();
    }
    return QString(QChar(code));
}

QFont IconEngine::getFont(bool reload) {
    // 0xF2B9 is arbitrary: the call is made for its loading side effect.
    if (reload) {
        text(0xF2B9, true);
    } else if (family().isEmpty()) {
        text(0xF2B9, false);
    }
    return QFont(family(), -1, -1, false);
}

QString IconEngine::getFontName() {
    return family();
}
