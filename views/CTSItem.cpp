/*
 * Sizes a field tile to the shared tile measures and freezes a source tile on arrival; other tiles
 * stay movable.
 */
#include "views/CTSItem.h"

namespace {
// The theme's tile picture ("lmitem.png").
constexpr int kTileImage = 5;
} // namespace

CTSItem::CTSItem(CAppSettings* settings, QWidget* parent) : CGlideTile(settings, kTileImage, parent) {
    resize(hxtiles::kTileWidth, hxtiles::kTileHeight);
}

void CTSItem::reachedTarget() {
    if (isSource) {
        isFrozen = true;
    }
}
