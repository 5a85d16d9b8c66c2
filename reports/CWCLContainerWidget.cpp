#include "reports/CWCLContainerWidget.h"

#include "reports/CWCLItem.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

#include <algorithm>

const QString CWCLContainerWidget::mimeType = QStringLiteral("int/x-lm-item");

namespace {
constexpr int kStreamVersion = 12;
}

CWCLContainerWidget::CWCLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent)
    : QWidget(parent), settings(settings), keepDrops(keepDrops) {
    setMouseTracking(true);
    setAcceptDrops(true);
}

CWCLContainerWidget::~CWCLContainerWidget() = default;

void CWCLContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
}

void CWCLContainerWidget::calcItemPos(CWCLItem* item, int row) {
    item->setPos(6, row * rowStep + 4);
}

void CWCLContainerWidget::updateContainer() {
    int h = items.isEmpty() ? height() : (items.size() + 1) * rowStep;
    if (QWidget* viewport = parentWidget()) {
        h = std::max(h, viewport->height());
    }
    resize(tileSize.width() + 8, h);
    for (int i = 0; i < items.size(); ++i) {
        if (CWCLItem* item = items.at(i)) {
            calcItemPos(item, i);
        }
    }
}

void CWCLContainerWidget::removePlaceholders() {
    items.removeAll(nullptr);
}

void CWCLContainerWidget::prepareItemPlace(int x, int y) {
    removePlaceholders();
    if (x > 0 && x < width() && y > 0 && y < height()) {
        items.insert(std::min<int>(y / rowStep, items.size()), nullptr);
    }
}

QByteArray CWCLContainerWidget::payloadOf(const CWCLItem* item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << item->fieldIndex << item->spare1 << item->spare2 << item->text << item->fieldType;
    return bytes;
}

bool CWCLContainerWidget::readPayload(const QByteArray& bytes, CWCLItem* item) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    qint32 fieldIndex = 0;
    qint32 spare1 = 0;
    qint32 spare2 = 0;
    QString text;
    qint32 fieldType = 0;
    in >> fieldIndex >> spare1 >> spare2 >> text >> fieldType;
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    item->fieldIndex = fieldIndex;
    item->spare1 = spare1;
    item->spare2 = spare2;
    item->text = text;
    item->fieldType = fieldType;
    return true;
}

void CWCLContainerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressPos = event->localPos().toPoint();
    }
}

void CWCLContainerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    if ((event->localPos().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag();
    }
}

void CWCLContainerWidget::startDrag() {
    auto* item = qobject_cast<CWCLItem*>(childAt(pressPos));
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

void CWCLContainerWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(mimeType)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CWCLContainerWidget::dragMoveEvent(QDragMoveEvent* event) {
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

void CWCLContainerWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_UNUSED(event)
    removePlaceholders();
    updateContainer();
}

bool CWCLContainerWidget::takeDrop(const QMimeData* data, const QPoint& pos, QObject* source) {
    if (!data || !data->hasFormat(mimeType) || !qobject_cast<CWCLContainerWidget*>(source)) {
        return false;
    }
    auto* item = new CWCLItem(settings, this);
    if (!readPayload(data->data(mimeType), item)) {
        delete item;
        return false;
    }
    item->resize(tileSize);
    item->show();
    connect(item, &CWCLItem::itemSel, this, &CWCLContainerWidget::OnItemSel);
    prepareItemPlace(pos.x(), pos.y());
    items.insert(std::max(0, int(items.indexOf(nullptr))), item);
    removePlaceholders();
    updateContainer();
    item->move(item->target);
    emit itemSel(nullptr);
    if (!keepDrops) {
        items.removeOne(item);
        delete item;
        updateContainer();
    }
    return true;
}

void CWCLContainerWidget::dropEvent(QDropEvent* event) {
    QObject* source = dropSource ? dropSource() : event->source();
    if (takeDrop(event->mimeData(), event->posF().toPoint(), source)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // Nothing changes; the gap a move opened closes again.
        removePlaceholders();
        updateContainer();
        event->ignore();
    }
}
