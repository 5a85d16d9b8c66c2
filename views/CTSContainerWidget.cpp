/*
 * Moves field tiles between lists by writing a tile into a byte payload and reading it back on the
 * receiving side. A drop goes through dropTile to dropPayload, which has the tile taken in,
 * discards it again on a list that does not accept, and then reports signalRel().
 */
#include "views/CTSContainerWidget.h"

#include "views/CTSItem.h"

#include <QDataStream>

namespace {
constexpr int kStreamVersion = 12;
}

CTSContainerWidget::CTSContainerWidget(CAppSettings* appSettings, bool keeps, QWidget* parent)
    : CTileColumnOf<CTSItem>(appSettings, parent), accepting(keeps) {}

void CTSContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
}

void CTSContainerWidget::placeTile(CTSItem* item) {
    // The first null entry is the hover gap: with items A, null, B the tile becomes the second
    // row.
    const int place = items.indexOf(nullptr);
    if (place >= 0) {
        items[place] = item;
    } else {
        items.append(item);
    }
}

QByteArray CTSContainerWidget::payloadOf(const CTSItem* item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // Order and integer widths must match readPayload, as must the stream version; the payload
    // carries no field names.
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
    // Checked once after all five reads, so a payload that is cut short leaves the item untouched.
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

bool CTSContainerWidget::dropPayload(const QMimeData* data, const QPoint& pos) {
    CTSItem* item = takeTile(data, pos);
    if (!item) {
        return false;
    }
    if (!accepting) {
        // Taken off the list before the delete, so no dangling pointer remains for
        // updateContainer() or the signalRel() listeners.
        items.removeAll(item);
        delete item;
        updateContainer();
    }
    emit signalRel();
    return true;
}

bool CTSContainerWidget::dropTile(const QMimeData* data, const QPoint& pos, QObject* source) {
    Q_UNUSED(source)
    if (dropPayload(data, pos)) {
        return true;
    }
    // A refused drop must still remove the row that the hover opened.
    closeGap();
    return false;
}
