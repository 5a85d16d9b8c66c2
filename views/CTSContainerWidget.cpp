#include "views/CTSContainerWidget.h"

#include "views/CTSItem.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

#include <algorithm>

const QString CTSContainerWidget::mimeType = QStringLiteral("int/x-lm-item");

namespace {
constexpr int kStreamVersion = 12;
}

CTSContainerWidget::CTSContainerWidget(CAppSettings* appSettings, bool keeps, QWidget* parent)
    : QWidget(parent), settings(appSettings), accepting(keeps) {
    setMouseTracking(true);
    setAcceptDrops(true);
}

void CTSContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
}

void CTSContainerWidget::calcItemPos(CTSItem* item, int index) {
    const QPoint target = hxtiles::tileTarget(index);
    item->setPos(target.x(), target.y());
}

void CTSContainerWidget::updateContainer() {
    resize(hxtiles::kTileWidth + 8, hxtiles::columnHeight(items.size(), height(), parentWidget()));
    for (int i = 0; i < items.size(); ++i) {
        if (CTSItem* item = items.at(i)) {
            calcItemPos(item, i);
        }
    }
}

void CTSContainerWidget::removePlaceholder() {
    items.removeAll(nullptr);
}

void CTSContainerWidget::prepareItemPlace(int x, int y) {
    removePlaceholder();
    if (rect().contains(x, y)) {
        items.insert(std::min<int>(y / hxtiles::kRowHeight, items.size()), nullptr);
    }
}

QByteArray CTSContainerWidget::payloadOf(const CTSItem* item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << qint32(item->fieldIndex) << item->second << item->third << item->caption << qint32(item->fieldType);
    return bytes;
}

bool CTSContainerWidget::readPayload(const QByteArray& bytes, CTSItem* item) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    qint32 fieldIndex = 0;
    qint32 second = 0;
    qint32 third = 0;
    qint32 fieldType = 0;
    QString caption;
    in >> fieldIndex >> second >> third >> caption >> fieldType;
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    item->fieldIndex = fieldIndex;
    item->second = second;
    item->third = third;
    item->caption = caption;
    item->fieldType = fieldType;
    return true;
}

void CTSContainerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressPos = event->localPos().toPoint();
    }
}

void CTSContainerWidget::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) &&
        (event->localPos().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag();
    }
}

void CTSContainerWidget::startDrag() {
    auto* item = qobject_cast<CTSItem*>(childAt(pressPos));
    const int index = items.indexOf(item);
    if (!item || index < 0) {
        return;
    }
    auto* data = new QMimeData;
    data->setData(mimeType, payloadOf(item));
    QPixmap picture;
    item->drawItem(&picture);
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    if (!item->isSource) {
        item->hide();
    }
    items.removeAt(index);
    const Qt::DropAction result = dragRunner ? dragRunner(drag) : drag->exec(Qt::MoveAction);
    if (drag) {
        drag->deleteLater();
    }
    removePlaceholder();
    if (result == Qt::MoveAction && !item->isSource) {
        delete item; // the target list made its own tile
    } else {
        item->show();
        items.insert(std::min(index, int(items.size())), item);
    }
    updateContainer();
}

void CTSContainerWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(mimeType)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CTSContainerWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(mimeType)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const QPoint pos = event->posF().toPoint();
    prepareItemPlace(pos.x(), pos.y());
    updateContainer();
}

void CTSContainerWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_UNUSED(event)
    removePlaceholder();
    updateContainer();
}

bool CTSContainerWidget::dropPayload(const QMimeData* data, const QPoint& pos) {
    if (!data || !data->hasFormat(mimeType)) {
        return false;
    }
    auto* item = new CTSItem(settings, this);
    if (!readPayload(data->data(mimeType), item)) {
        delete item;
        return false;
    }
    item->show();
    connect(item, &CTSItem::itemSel, this, &CTSContainerWidget::OnItemSel);
    prepareItemPlace(pos.x(), pos.y());
    const int place = items.indexOf(nullptr);
    if (place >= 0) {
        items[place] = item;
    } else {
        items.append(item);
    }
    updateContainer();
    item->move(item->target);
    emit itemSel(nullptr);
    if (!accepting) {
        items.removeAll(item);
        delete item;
        updateContainer();
    }
    emit signalRel();
    return true;
}

void CTSContainerWidget::dropEvent(QDropEvent* event) {
    if (dropPayload(event->mimeData(), event->posF().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        removePlaceholder();
        updateContainer();
        event->ignore();
    }
}
