#include "statistics/CSDLContainerWidget.h"

#include "statistics/CSDLItem.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <algorithm>

const QString CSDLContainerWidget::mimeType = QStringLiteral("int/x-lm-item");

namespace {
constexpr int kStreamVersion = 12;
}

CSDLContainerWidget::CSDLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent)
    : QWidget(parent), settings(settings), keepDrops(keepDrops) {
    setMouseTracking(true);
    setAcceptDrops(true);
}

CSDLContainerWidget::~CSDLContainerWidget() = default;

void CSDLContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
}

void CSDLContainerWidget::calcItemPos(CSDLItem* item, int row) {
    item->setPos(6, row * rowStep + 4);
}

void CSDLContainerWidget::updateContainer() {
    int h = items.isEmpty() ? height() : (items.size() + 1) * rowStep;
    if (QWidget* viewport = parentWidget()) {
        h = std::max(h, viewport->height());
    }
    resize(tileSize.width() + 8, h);
    for (int i = 0; i < items.size(); ++i) {
        if (CSDLItem* item = items.at(i)) {
            calcItemPos(item, i);
        }
    }
}

void CSDLContainerWidget::removePlaceholders() {
    items.removeAll(nullptr);
}

void CSDLContainerWidget::prepareItemPlace(int x, int y) {
    removePlaceholders();
    if (x > 0 && x < width() && y > 0 && y < height()) {
        const int row = std::min<int>(y / rowStep, items.size());
        items.insert(row, nullptr);
    }
}

QByteArray CSDLContainerWidget::payloadOf(const CSDLItem* item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << item->kind << item->spare1 << item->spare2 << item->text << item->diagram << item->colorIndex
        << item->groupField << item->width << item->valueField << item->quantityField << item->outputFormat
        << item->script << item->styleIndex << item->sortIndex;
    return bytes;
}

bool CSDLContainerWidget::readPayload(const QByteArray& bytes, CSDLItem* item) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    CSDLItem read(nullptr);
    in >> read.kind >> read.spare1 >> read.spare2 >> read.text >> read.diagram >> read.colorIndex >>
        read.groupField >> read.width >> read.valueField >> read.quantityField >> read.outputFormat >> read.script >>
        read.styleIndex >> read.sortIndex;
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    item->kind = read.kind;
    item->spare1 = read.spare1;
    item->spare2 = read.spare2;
    item->text = read.text;
    item->diagram = read.diagram;
    item->colorIndex = read.colorIndex;
    item->groupField = read.groupField;
    item->width = read.width;
    item->valueField = read.valueField;
    item->quantityField = read.quantityField;
    item->outputFormat = read.outputFormat;
    item->script = read.script;
    item->styleIndex = read.styleIndex;
    item->sortIndex = read.sortIndex;
    return true;
}

void CSDLContainerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressPos = event->localPos().toPoint();
    }
}

void CSDLContainerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    if ((event->localPos().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag();
    }
}

void CSDLContainerWidget::startDrag() {
    auto* item = qobject_cast<CSDLItem*>(childAt(pressPos));
    const int row = items.indexOf(item);
    if (!item || row < 0) {
        return;
    }
    auto* data = new QMimeData;
    data->setData(mimeType, payloadOf(item));
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    QPixmap image;
    item->drawItem(&image);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    if (!item->keepOnDrag) {
        item->hide();
    }
    items.removeAt(row);

    const Qt::DropAction result = dragRunner ? dragRunner(drag) : drag->exec(Qt::MoveAction);
    if (drag) {
        drag->deleteLater();
    }
    removePlaceholders();
    if (result != Qt::MoveAction || item->keepOnDrag) {
        // Cancelled or refused, or a source tile whose copy now lives in the
        // target: the tile goes back to its row.
        item->show();
        items.insert(std::min(row, int(items.size())), item);
    } else {
        // The target made its own copy.
        delete item;
    }
    updateContainer();
}

bool CSDLContainerWidget::acceptsDrag(const QMimeData* data) const {
    return keepDrops && data && data->hasFormat(mimeType);
}

void CSDLContainerWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrag(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CSDLContainerWidget::dragMoveEvent(QDragMoveEvent* event) {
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

void CSDLContainerWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_UNUSED(event)
    removePlaceholders();
    updateContainer();
}

bool CSDLContainerWidget::dropPayload(const QMimeData* data, const QPoint& pos, QObject* source) {
    const bool accepted = addDroppedTile(data, pos, source);
    if (!accepted) {
        removePlaceholders();
        updateContainer();
    }
    emit signalRel();
    return accepted;
}

bool CSDLContainerWidget::addDroppedTile(const QMimeData* data, const QPoint& pos, QObject* source) {
    if (!acceptsDrag(data) || !qobject_cast<CSDLContainerWidget*>(source)) {
        return false;
    }
    auto* item = new CSDLItem(settings, this);
    if (!readPayload(data->data(mimeType), item)) {
        delete item;
        return false;
    }
    item->resize(tileSize);
    item->show();
    connect(item, &CSDLItem::itemSel, this, &CSDLContainerWidget::OnItemSel);
    prepareItemPlace(pos.x(), pos.y());
    const int row = std::max(0, int(items.indexOf(nullptr)));
    items.insert(row, item);
    removePlaceholders();
    updateContainer();
    item->move(item->target);
    emit itemSel(nullptr);
    return true;
}

void CSDLContainerWidget::dropEvent(QDropEvent* event) {
    if (dropPayload(event->mimeData(), event->posF().toPoint(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CSDLContainerWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}
