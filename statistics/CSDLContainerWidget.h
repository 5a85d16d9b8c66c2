#pragma once
// The body of one statistics tile list: one column of tiles 48 pixels apart
// that are dragged within and between lists as "int/x-lm-item" payloads.
// While a drag is over the list, a placeholder (a null entry of `items`)
// opens a gap at the pointer's row. A list that does not keep drops refuses
// every drop. Each drop, accepted or refused, ends with signalRel().

#include "statistics/CSDLItem.h"
#include "widgets/CTileColumn.h"

#include <QSize>

class CAppSettings;

class CSDLContainerWidget : public CTileColumnOf<CSDLItem> {
    Q_OBJECT
public:
    CSDLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent = nullptr);

    // The drag payload of a tile, and a tile's values read back from one
    // (false for a payload that is cut short).
    static QByteArray payloadOf(const CSDLItem* item);
    static bool readPayload(const QByteArray& bytes, CSDLItem* item);
    // Whether a drag carrying this data may be dropped here.
    bool acceptsDrag(const QMimeData* data) const override;
    // The drop step of dropEvent, with the drag's source widget: true when
    // the drop was accepted (a tile was added). Emits signalRel() either way.
    bool dropPayload(const QMimeData* data, const QPoint& pos, QObject* source);

    int rowStep = 48;
    QSize tileSize{150, 44};
    bool keepDrops = true;

signals:
    void itemSel(void* item);
    void signalRel();

public slots:
    void OnItemSel(void* item) override;

protected:
    bool addDroppedTile(const QMimeData* data, const QPoint& pos, QObject* source);
    int rowPitch() const override { return rowStep; }
    int columnTileWidth() const override { return tileSize.width(); }
    bool staysOnDrag(const CSDLItem* item) const override { return item->keepOnDrag; }
    QByteArray tilePayload(const CSDLItem* item) const override { return payloadOf(item); }
    bool readTile(const QByteArray& bytes, CSDLItem* item) const override { return readPayload(bytes, item); }
    void sizeTile(CSDLItem* item) override { item->resize(tileSize); }
    bool dropTile(const QMimeData* data, const QPoint& pos, QObject* source) override {
        return dropPayload(data, pos, source);
    }
};
