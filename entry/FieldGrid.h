#pragma once
// The packed grid values of the entry form, shared by the form and the
// template editor. The form is laid out on cells of 8 x 8 pixels; a field
// definition keeps its caption's and its editor's place as
// column + row * 256 and their size as width + height * 256, in cells, each
// part in 8 bits. Packing drops the remainder: an item 20 pixels wide is
// stored as 2 cells and comes back 16 pixels wide.

#include <QPoint>
#include <QSize>

namespace FieldGrid {

constexpr int kCell = 8;

// Place in pixels to its packed form; each part keeps its low 8 bits.
int packPoint(const QPoint& point);
// Size in pixels to its packed form; each part keeps its low 8 bits.
int packSize(const QSize& size);
// The pixel place of a packed value; the bits above 15 are not read.
QPoint unpackPoint(int packed);
// The pixel size of a packed value; the bits above 15 are not read.
QSize unpackSize(int packed);

} // namespace FieldGrid
