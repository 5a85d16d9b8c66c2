#include "reports/CWCLItem.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

namespace {

// The theme's small tile image ("lmitem.png").
QPixmap tileImage(const CAppSettings* settings) {
    return settings && settings->style ? settings->style->tilePixmaps[5] : QPixmap();
}

// One glide step: half the distance, rounded away from zero, so the last
// pixel is always covered.
int stepOf(int d) {
    return d > 0 ? (d + 1) / 2 : d < 0 ? (d - 1) / 2 : 0;
}

} // namespace

CWCLItem::CWCLItem(CAppSettings* settings, QWidget* parent) : QWidget(parent), settings(settings) {}

CWCLItem::~CWCLItem() {
    if (timerId >= 0) {
        killTimer(timerId);
    }
}

void CWCLItem::setPos(int x, int y) {
    target = QPoint(x, y);
    if (timerId < 0) {
        move(target);
        timerId = startTimer(30, Qt::CoarseTimer);
    }
}

void CWCLItem::timerEvent(QTimerEvent* event) {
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

void CWCLItem::mousePressEvent(QMouseEvent* event) {
    emit itemSel(this);
    // The list body records where the press began.
    QWidget::mousePressEvent(event);
}

void CWCLItem::drawItem(QPainter* painter, bool withBackground) {
    if (withBackground) {
        painter->drawPixmap(0, 0, tileImage(settings));
    }
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    const int w = withBackground ? QWidget::width() : painter->device()->width();
    const int h = withBackground ? QWidget::height() : painter->device()->height();
    painter->drawText(QRect(1, 1, w - 2, h - 5), Qt::AlignCenter, text);
}

void CWCLItem::drawItem(QPixmap* pixmap) {
    *pixmap = tileImage(settings);
    if (pixmap->isNull()) {
        *pixmap = QPixmap(150, 22);
        pixmap->fill(Qt::white);
    }
    QPainter painter(pixmap);
    drawItem(&painter, false);
}

void CWCLItem::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    drawItem(&painter, true);
}
