#pragma once
// Colours and sizes shared by the grid's cell painters.

#include <QColor>

class CAppSettings;

namespace CellColors {
// The fill of selected cells, moved into the current colour theme.
QColor selectionFill(const CAppSettings* settings);
// The colour moved into the current theme; unchanged without settings.
QColor themed(const CAppSettings* settings, const QColor& color);
// The interface text scale (1, 1.5 or 2); 1 without settings.
double textScale(const CAppSettings* settings);
} // namespace CellColors
