#include "preview/CLMContainerWidget.h"

#include "preview/CLMItem.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

#include <algorithm>

const QString CLMContainerWidget::mimeType = QStringLiteral("int/x-lm-item");

namespace {
constexpr int kStreamVersion = 12;
}

CLMContainerWidget::CLMContainerWidget(CAppSettings* settings, QWidget* parent) : QWidget(parent), settings(settings) {
    setMouseTracking(true);
    setAcceptDrops(true);
}

CLMContainerWidget::~CLMContainerWidget() = default;

void CLMContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
}

void CLMContainerWidget::calcItemPos(CLMItem* item, int index) {
    item->setPos(6, index * rowHeight + 4);
}

void CLMContainerWidget::updateContainer() {
    resize(tileWidth + 8, hxtiles::columnHeight(items.size(), height(), parentWidget()));
    for (int i = 0; i < items.size(); ++i) {
        if (CLMItem* item = items.at(i)) {
            calcItemPos(item, i);
        }
    }
}

void CLMContainerWidget::removePlaceholders() {
    items.removeAll(nullptr);
}

void CLMContainerWidget::prepareItemPlace(int x, int y) {
    removePlaceholders();
    if (x >= 1 && x < width() && y >= 1 && y < height()) {
        items.insert(std::min<int>(y / rowHeight, items.size()), nullptr);
    }
}

QByteArray CLMContainerWidget::payloadOf(const CLMItem* item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << qint32(item->fieldIndex) << item->reserved << item->extraValue << item->caption << item->titleFont
        << item->valueFont << item->titleColor << item->titleShown << item->valueShown << item->separator
        << item->valueColor << item->alignment << item->imageNamePos;
    return bytes;
}

bool CLMContainerWidget::readPayload(const QByteArray& bytes, CLMItem* item) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    qint32 fieldIndex = -1;
    qint32 reserved = 0;
    qint32 extra = 0;
    QString caption, separator, alignment, imageNamePos;
    QFont titleFont, valueFont;
    QColor titleColor, valueColor;
    bool titleShown = false;
    bool valueShown = false;
    in >> fieldIndex >> reserved >> extra >> caption >> titleFont >> valueFont >> titleColor >> titleShown >>
        valueShown >> separator >> valueColor >> alignment >> imageNamePos;
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    item->fieldIndex = fieldIndex;
    item->reserved = reserved;
    item->extraValue = extra;
    item->caption = caption;
    item->titleFont = titleFont;
    item->valueFont = valueFont;
    item->titleColor = titleColor;
    item->titleShown = titleShown;
    item->valueShown = valueShown;
    item->separator = separator;
    item->valueColor = valueColor;
    item->alignment = alignment;
    item->imageNamePos = imageNamePos;
    return true;
}

void CLMContainerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressPos = event->localPos().toPoint();
    }
}

void CLMContainerWidget::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) &&
        (event->localPos().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag();
    }
}

void CLMContainerWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}

void CLMContainerWidget::startDrag() {
    auto* item = qobject_cast<CLMItem*>(childAt(pressPos));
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
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    drag->setPixmap(picture);
    item->hide();
    items.removeAt(index);
    const Qt::DropAction result = dragRunner ? dragRunner(drag) : drag->exec(Qt::MoveAction);
    if (drag) {
        drag->deleteLater();
    }
    removePlaceholders();
    if (result == Qt::MoveAction) {
        delete item; // the target column made its own copy
    } else {
        item->show();
        items.insert(std::min(index, int(items.size())), item);
    }
    updateContainer();
    emit signalDroped();
}

void CLMContainerWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(mimeType)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CLMContainerWidget::dragMoveEvent(QDragMoveEvent* event) {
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

void CLMContainerWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_UNUSED(event)
    removePlaceholders();
    updateContainer();
}

bool CLMContainerWidget::dropPayload(const QMimeData* data, const QPoint& pos, QObject* source) {
    if (!data || !data->hasFormat(mimeType) || !qobject_cast<CLMContainerWidget*>(source)) {
        return false;
    }
    auto* item = new CLMItem(settings, this);
    if (!readPayload(data->data(mimeType), item)) {
        delete item;
        return false;
    }
    item->resize(tileWidth, tileHeight);
    item->show();
    connect(item, &CLMItem::itemSel, this, &CLMContainerWidget::OnItemSel);
    prepareItemPlace(pos.x(), pos.y());
    items.insert(std::max(0, int(items.indexOf(nullptr))), item);
    removePlaceholders();
    updateContainer();
    item->move(item->target);
    emit itemSel(nullptr);
    return true;
}

void CLMContainerWidget::dropEvent(QDropEvent* event) {
    if (dropPayload(event->mimeData(), event->posF().toPoint(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        removePlaceholders();
        updateContainer();
        event->ignore();
    }
}
