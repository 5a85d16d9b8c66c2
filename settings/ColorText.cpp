/*
 * Formats a colour for style sheets: pure red gives "rgb(255, 0, 0)".
 */
#include "settings/ColorText.h"

#include <QColor>

QString colorRgbStr(const QColor& color) {
    return QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}
