#include "preview/CLMItem.h"

namespace {
// The theme's tile picture of the layout columns ("lmitem.png").
constexpr int kTileImage = 5;
} // namespace

CLMItem::CLMItem(CAppSettings* settings, QWidget* parent) : CGlideTile(settings, kTileImage, parent) {}

CLMItem::~CLMItem() = default;
