#pragma once
// Draws a grid cell's plain text as the cell's rich-text label shows it,
// without building a document: the text laid out once with QTextLayout
// (word wrap, forced breaks at line ends), the search marks filled behind
// their ranges, all at twice the cell's scale and drawn at half, as the
// label is.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

namespace PlainCellLayout {

// The ranges {start, length} of `word` in `compared`, matched without
// regard to case from the left, none overlapping (the rule of the search
// marks).
QVector<QPair<int, int>> markRanges(const QString& compared, const QString& word);

// Draws `text` into `cell` (the cell's rectangle in the painter's
// coordinates): `font` at twice the cell's scale, `alignment` 1 left,
// 2 right, 4 centred; the places where `search` holds `mark` filled with
// `markColor`.
void draw(QPainter* painter, const QRect& cell, const QString& text, const QString& search, const QString& mark,
          const QFont& font, int alignment, const QColor& markColor);

} // namespace PlainCellLayout
