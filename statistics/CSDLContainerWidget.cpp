/*
 * Turns tiles into drag payloads and back, and decides which drops a list takes. A drop passes
 * through dropPayload to addDroppedTile, which checks the data and the drag's source before the
 * base class makes the tile. The payload holds bare values without names, so writer and reader
 * must keep the same fields, types and order.
 */
#include "statistics/CSDLContainerWidget.h"

#include "statistics/CSDLItem.h"

#include <QDataStream>

namespace {
// Writer and reader both set this version, so the encoding does not depend on the default of the
// Qt in use.
constexpr int kStreamVersion = 12;
}

CSDLContainerWidget::CSDLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent)
    : CTileColumnOf<CSDLItem>(settings, parent), keepDrops(keepDrops) {}

void CSDLContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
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
    // Values go into a temporary tile first, so a payload that is cut short leaves the caller's
    // tile unchanged.
    CSDLItem read(nullptr);
    in >> read.kind >> read.spare1 >> read.spare2 >> read.text >> read.diagram >> read.colorIndex >>
        read.groupField >> read.width >> read.valueField >> read.quantityField >> read.outputFormat >> read.script >>
        read.styleIndex >> read.sortIndex;
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    // keepOnDrag and arrived are not part of the payload; the target tile keeps its own.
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

bool CSDLContainerWidget::acceptsDrag(const QMimeData* data) const {
    return keepDrops && CTileColumnOf<CSDLItem>::acceptsDrag(data);
}

bool CSDLContainerWidget::dropPayload(const QMimeData* data, const QPoint& pos, QObject* source) {
    const bool accepted = addDroppedTile(data, pos, source);
    if (!accepted) {
        // A refused drop leaves no tile to fill the gap, so it is closed before listeners hear of
        // the drop.
        closeGap();
    }
    emit signalRel();
    return accepted;
}

bool CSDLContainerWidget::addDroppedTile(const QMimeData* data, const QPoint& pos, QObject* source) {
    // The source must be another tile list or this one. It is null for a drag from another
    // application, and the cast then refuses the drop.
    if (!acceptsDrag(data) || !qobject_cast<CSDLContainerWidget*>(source)) {
        return false;
    }
    return takeTile(data, pos) != nullptr;
}
