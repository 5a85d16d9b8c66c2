#pragma once

#include <QString>

class QColor;

// "rgb(r, g, b)" with the colour's red, green and blue in decimal (no alpha),
// as style sheets take it.
QString colorRgbStr(const QColor& color);
