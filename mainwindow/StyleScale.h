#pragma once
// The interface-scale markers of the theme sheets.

#include <QString>

namespace hxstyle {

// The sheet with every "/*FONT_SCALE_12PX*/" replaced by a font size of
// 12 * scale px and, when withTreeHeight is set, every
// "/*TREE_ITEM_HEIGHT_22PX*/" by a height of 22 * scale px (numbers in the
// shortest form: 12, 27.5).
QString replaceScaleMarkers(QString sheet, double scale, bool withTreeHeight = true);

} // namespace hxstyle
