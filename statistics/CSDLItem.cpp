/*
 * Draws a statistics tile, either on its background image or bare on any paint device, and stops a
 * tile kept on drag from moving once it has reached its place.
 */
#include "statistics/CSDLItem.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QPainter>
#include <QPixmap>

namespace {
// The theme's tile image of the statistics lists ("lmitembig.png").
constexpr int kTileImage = 6;
} // namespace

CSDLItem::CSDLItem(CAppSettings* settings, QWidget* parent) : CGlideTile(settings, kTileImage, parent) {}

void CSDLItem::reachedTarget() {
    // Setting arrived makes frozen() true. Other tiles stay free to glide to a new row.
    if (keepOnDrag) {
        arrived = true;
    }
}

void CSDLItem::drawItem(QPainter* painter, bool withBackground) {
    if (withBackground) {
        painter->drawPixmap(0, 0, tilePicture());
    }
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    // Without the background the painter may target a device of another size than the tile, so the
    // device gives the measure. A width of 150 leaves the text 100 pixels, from x 42 to 142.
    const int w = withBackground ? QWidget::width() : painter->device()->width();
    const int h = withBackground ? QWidget::height() : painter->device()->height();
    painter->drawText(QRect(42, 1, w - 50, h - 5), Qt::AlignLeft | Qt::AlignVCenter, text);
    // Kinds outside 0..14 have no icon; their place stays empty.
    if (settings && settings->style && kind >= 0 && kind < settings->style->statIcons.size()) {
        painter->drawPixmap(5, 5, settings->style->statIcons.at(kind));
    }
}
