#include "reports/CWCLItem.h"

namespace {
// The theme's small tile image ("lmitem.png").
constexpr int kTileImage = 5;
} // namespace

CWCLItem::CWCLItem(CAppSettings* settings, QWidget* parent) : CGlideTile(settings, kTileImage, parent) {}

void CWCLItem::reachedTarget() {
    if (keepOnDrag) {
        arrived = true;
    }
}
