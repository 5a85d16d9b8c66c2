/*
 * Moves a tile towards its target on a timer and paints its text on the theme's picture. The
 * owning list calls setPos(), which stores the target; timerEvent() then closes the gap step by
 * step and calls reachedTarget() on ticks that find no gap left. The timer keeps running after
 * arrival, so a later setPos() only has to change the target.
 */
#include "widgets/CGlideTile.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

#include <algorithm>

CGlideTile::CGlideTile(CAppSettings* appSettings, int tileImage, QWidget* parent)
    : QWidget(parent), settings(appSettings), m_tileImage(tileImage) {}

CGlideTile::~CGlideTile() {
    if (timerId >= 0) {
        killTimer(timerId);
    }
}

int CGlideTile::glideStep(int d) {
    // Integer division truncates towards zero, so the added 1 keeps the last pixel from giving a
    // step of 0. A distance of 5 is covered in steps of 3, 1 and 1, and -5 gives -3 first.
    return d > 0 ? (d + 1) / 2 : d < 0 ? (d - 1) / 2 : 0;
}

QPixmap CGlideTile::tilePicture() const {
    const bool known = settings && settings->style && m_tileImage >= 0 &&
                       m_tileImage < int(settings->style->tilePixmaps.size());
    return known ? settings->style->tilePixmaps[size_t(m_tileImage)] : QPixmap();
}

void CGlideTile::setPos(int x, int y) {
    target = QPoint(x, y);
    if (timerId < 0) {
        move(target);
        timerId = startTimer(30, Qt::CoarseTimer);
    }
}

void CGlideTile::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId || frozen()) {
        return;
    }
    const int dx = target.x() - x();
    const int dy = target.y() - y();
    if (dx == 0 && dy == 0) {
        reachedTarget();
        return;
    }
    move(x() + glideStep(dx), y() + glideStep(dy));
}

void CGlideTile::mousePressEvent(QMouseEvent* event) {
    emit itemSel(this);
    // The list records where a left press began.
    QWidget::mousePressEvent(event);
}

void CGlideTile::drawItem(QPainter* painter, bool withImage) {
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    if (withImage) {
        painter->drawPixmap(0, 0, tilePicture());
    }
    // Without the image the painter works on a drag pixmap, whose size may differ from the
    // widget's, so the text is centred on the device instead.
    const int w = withImage ? width() : painter->device()->width();
    const int h = withImage ? height() : painter->device()->height();
    painter->drawText(QRect(1, 1, w - 2, h - 5), Qt::AlignCenter, tileText());
}

QSize CGlideTile::blankSize() const {
    return QSize(hxtiles::kTileWidth, hxtiles::kTileHeight);
}

void CGlideTile::drawItem(QPixmap* pixmap) {
    *pixmap = tilePicture();
    if (pixmap->isNull()) {
        *pixmap = QPixmap(blankSize());
        pixmap->fill(Qt::white);
    }
    QPainter painter(pixmap);
    drawItem(&painter, false);
}

void CGlideTile::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    drawItem(&painter, true);
}

namespace hxtiles {

int columnHeight(int entries, int currentHeight, const QWidget* viewport) {
    // Three entries give (3 + 1) * 24 = 96 pixels, unless the viewport is taller.
    int h = entries > 0 ? (entries + 1) * kRowHeight : currentHeight;
    if (viewport) {
        h = std::max(h, viewport->height());
    }
    return h;
}

} // namespace hxtiles
