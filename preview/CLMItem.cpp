#include "preview/CLMItem.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

namespace {

// The theme's tile image of the layout columns ("lmitem.png").
QPixmap tileImage(const CAppSettings* settings) {
    return settings && settings->style ? settings->style->tilePixmaps[5] : QPixmap();
}

// One glide step: half the distance, rounded away from zero.
int stepOf(int d) {
    return d > 0 ? (d + 1) / 2 : d < 0 ? (d - 1) / 2 : 0;
}

} // namespace

CLMItem::CLMItem(CAppSettings* settings, QWidget* parent) : QWidget(parent), settings(settings) {}

CLMItem::~CLMItem() {
    if (timerId >= 0) {
        killTimer(timerId);
    }
}

void CLMItem::setPos(int x, int y) {
    target = QPoint(x, y);
    if (timerId < 0) {
        move(target);
        timerId = startTimer(30, Qt::CoarseTimer);
    }
}

void CLMItem::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId) {
        return;
    }
    const int dx = target.x() - x();
    const int dy = target.y() - y();
    if (dx != 0 || dy != 0) {
        move(x() + stepOf(dx), y() + stepOf(dy));
    }
}

void CLMItem::mousePressEvent(QMouseEvent* event) {
    emit itemSel(this);
    // The column records where a left press began.
    QWidget::mousePressEvent(event);
}

void CLMItem::drawItem(QPainter* painter, bool withImage) {
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    if (withImage) {
        painter->drawPixmap(0, 0, tileImage(settings));
    }
    const int w = withImage ? width() : painter->device()->width();
    const int h = withImage ? height() : painter->device()->height();
    painter->drawText(QRect(1, 1, w - 2, h - 5), Qt::AlignCenter, caption);
}

void CLMItem::drawItem(QPixmap* pixmap) {
    *pixmap = tileImage(settings);
    if (pixmap->isNull()) {
        *pixmap = QPixmap(150, 22);
        pixmap->fill(Qt::white);
    }
    QPainter painter(pixmap);
    drawItem(&painter, false);
}

void CLMItem::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    drawItem(&painter, true);
}
