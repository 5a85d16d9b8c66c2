/*
 * Both colour lookups go through styleOf, so null settings and a missing style take the same
 * fallback path.
 */
#include "widgets/ThemeAccess.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

namespace ThemeAccess {

const CAppStyle* styleOf(const CAppSettings* settings) {
    // Borrowed pointer: the caller must not delete it.
    return settings ? settings->style.get() : nullptr;
}

QColor themeColor(const CAppSettings* settings, const QString& hex, int percent) {
    if (const CAppStyle* style = styleOf(settings)) {
        return style->generateStyleColor(hex, percent);
    }
    // The invalid QColor stands in for the missing theme colour.
    return CAppStyle::generateStyleColor(QColor(), hex, percent);
}

QColor currentThemeColor(const CAppSettings* settings) {
    const CAppStyle* style = styleOf(settings);
    return style ? style->currentColor : QColor();
}

} // namespace ThemeAccess
