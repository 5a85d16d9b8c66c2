/*
 * Converts pixel places and sizes to cell codes and back.
 */
#include "entry/FieldGrid.h"

namespace FieldGrid {

namespace {

int pack(int across, int down) {
    // The masks keep one part from spilling into the other: 2048 pixels are 256 cells, which pack
    // as 0.
    return ((across / kCell) & 0xFF) + ((down / kCell) & 0xFF) * 256;
}

} // namespace

int packPoint(const QPoint& point) {
    return pack(point.x(), point.y());
}

int packSize(const QSize& size) {
    return pack(size.width(), size.height());
}

QPoint unpackPoint(int packed) {
    return QPoint((packed & 0xFF) * kCell, ((packed >> 8) & 0xFF) * kCell);
}

QSize unpackSize(int packed) {
    return QSize((packed & 0xFF) * kCell, ((packed >> 8) & 0xFF) * kCell);
}

} // namespace FieldGrid
