/*
 * Derives the painters' colours and text scale from the settings, falling back to the plain colour
 * or 1.0 when settings, style or a positive scale is absent.
 */
#include "views/CellColors.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

namespace CellColors {

QColor themed(const CAppSettings* settings, const QColor& color) {
    return settings && settings->style ? settings->style->updateColor(color) : color;
}

QColor selectionFill(const CAppSettings* settings) {
    return themed(settings, QColor(0x8F, 0xBA, 0xE7));
}

double textScale(const CAppSettings* settings) {
    return settings && settings->uiScale > 0 ? settings->uiScale : 1.0;
}

} // namespace CellColors
