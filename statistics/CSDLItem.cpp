#include "statistics/CSDLItem.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

namespace {

// The theme's tile image of the statistics lists ("lmitembig.png").
QPixmap tileImage(const CAppSettings* settings) {
    return settings && settings->style ? settings->style->tilePixmaps[6] : QPixmap();
}

// One glide step: half the distance, rounded away from zero.
int stepOf(int d) {
    return d > 0 ? (d + 1) / 2 : d < 0 ? (d - 1) / 2 : 0;
}

} // namespace

CSDLItem::CSDLItem(CAppSettings* settings, QWidget* parent) : QWidget(parent), settings(settings) {}

CSDLItem::~CSDLItem() {
    if (timerId >= 0) {
        killTimer(timerId);
    }
}

void CSDLItem::setPos(int x, int y) {
    target = QPoint(x, y);
    if (timerId < 0) {
        move(target);
        timerId = startTimer(30, Qt::CoarseTimer);
    }
}

void CSDLItem::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId || arrived) {
        return;
    }
    const int dx = target.x() - x();
    const int dy = target.y() - y();
    if (dx != 0 || dy != 0) {
        move(x() + stepOf(dx), y() + stepOf(dy));
    } else if (keepOnDrag) {
        arrived = true;
    }
}

void CSDLItem::mousePressEvent(QMouseEvent* event) {
    emit itemSel(this);
    // The list body records where the press began.
    QWidget::mousePressEvent(event);
}

void CSDLItem::drawItem(QPainter* painter, bool withBackground) {
    if (withBackground) {
        painter->drawPixmap(0, 0, tileImage(settings));
    }
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    const int w = withBackground ? QWidget::width() : painter->device()->width();
    const int h = withBackground ? QWidget::height() : painter->device()->height();
    painter->drawText(QRect(42, 1, w - 50, h - 5), Qt::AlignLeft | Qt::AlignVCenter, text);
    // Kinds outside 0..14 have no icon; their place stays empty.
    if (settings && settings->style && kind >= 0 && kind < settings->style->statIcons.size()) {
        painter->drawPixmap(5, 5, settings->style->statIcons.at(kind));
    }
}

void CSDLItem::drawItem(QPixmap* pixmap) {
    *pixmap = tileImage(settings);
    if (pixmap->isNull()) {
        *pixmap = QPixmap(150, 44);
        pixmap->fill(Qt::white);
    }
    QPainter painter(pixmap);
    drawItem(&painter, false);
}

void CSDLItem::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    drawItem(&painter, true);
}
