/*
 * Serialises tiles for dragging and decides what becomes of a drop. A drop goes from dropTile to
 * takeDrop, which checks the source and lets the base class make the tile; a discarding list then
 * deletes it again. A refused drop only closes the gap.
 */
#include "reports/CWCLContainerWidget.h"

#include "reports/CWCLItem.h"

#include <QDataStream>

namespace {
// Writer and reader must set the same version, since it fixes how QDataStream encodes values.
constexpr int kContainerStreamVersion = 12;
}

CWCLContainerWidget::CWCLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent)
    : CTileColumnOf<CWCLItem>(settings, parent), keepDrops(keepDrops) {}

void CWCLContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
}

QByteArray CWCLContainerWidget::payloadOf(const CWCLItem* item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kContainerStreamVersion);
    out << item->fieldIndex << item->spare1 << item->spare2 << item->text << item->fieldType;
    return bytes;
}

bool CWCLContainerWidget::readPayload(const QByteArray& bytes, CWCLItem* item) {
    QDataStream in(bytes);
    in.setVersion(kContainerStreamVersion);
    qint32 fieldIndex = 0;
    qint32 spare1 = 0;
    qint32 spare2 = 0;
    QString text;
    qint32 fieldType = 0;
    in >> fieldIndex >> spare1 >> spare2 >> text >> fieldType;
    // Checked once after all reads, because a failed QDataStream keeps its error status.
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

bool CWCLContainerWidget::takeDrop(const QMimeData* data, const QPoint& pos, QObject* source) {
    // The cast also yields null for a null source, so drags from other widgets or programs are
    // refused.
    if (!qobject_cast<CWCLContainerWidget*>(source)) {
        return false;
    }
    CWCLItem* item = takeTile(data, pos);
    if (!item) {
        return false;
    }
    if (!keepDrops) {
        // Taken out of items before the delete, so that updateContainer never meets a dangling
        // pointer.
        items.removeOne(item);
        delete item;
        updateContainer();
    }
    return true;
}

bool CWCLContainerWidget::dropTile(const QMimeData* data, const QPoint& pos, QObject* source) {
    if (takeDrop(data, pos, dropSource ? dropSource() : source)) {
        return true;
    }
    // Nothing changes; the gap a move opened closes again.
    closeGap();
    return false;
}
