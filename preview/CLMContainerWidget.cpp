/*
 * Turns the tiles of a column into drag payloads and back, and decides which drops are accepted.
 * The tile column base class calls these functions through the overrides in the header. A drop
 * goes from dropTile to dropPayload, which checks the drag's source before the base class takes
 * the tile. If that fails, the gap opened for the tile is closed again.
 */
#include "preview/CLMContainerWidget.h"

#include "preview/CLMItem.h"

#include <QDataStream>

namespace {
// Writer and reader must set the same version, as the encoding of fonts and colours depends on it.
constexpr int kStreamVersion = 12;
}

CLMContainerWidget::CLMContainerWidget(CAppSettings* settings, QWidget* parent)
    : CTileColumnOf<CLMItem>(settings, parent) {}

void CLMContainerWidget::OnItemSel(void* item) {
    emit itemSel(item);
}

// The order and types of the fields must match readPayload, since the stream carries no names.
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
    // Values are read into locals first, so a payload that ends early leaves the item untouched.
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

bool CLMContainerWidget::dropPayload(const QMimeData* data, const QPoint& pos, QObject* source) {
    // The cast gives null for a null source or another kind of widget, so takeTile runs only for
    // drags from such a column.
    return qobject_cast<CLMContainerWidget*>(source) && takeTile(data, pos);
}

bool CLMContainerWidget::dropTile(const QMimeData* data, const QPoint& pos, QObject* source) {
    if (dropPayload(data, pos, source)) {
        return true;
    }
    closeGap();
    return false;
}
