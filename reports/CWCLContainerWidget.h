#pragma once
// The body of one field list of the checklist and cards wizard: one column
// of tiles 24 pixels apart, dragged within and between lists as
// "int/x-lm-item" payloads. While a drag is over the list a placeholder (a
// null entry of `items`) opens a gap at the pointer's row. Drops are taken
// only from another list body (or this one); a list that does not keep
// drops deletes what is dropped on it, so it serves as a discard target.

#include "reports/CWCLItem.h"
#include "widgets/CTileColumn.h"

#include <QSize>

#include <functional>

class CAppSettings;

class CWCLContainerWidget : public CTileColumnOf<CWCLItem> {
    Q_OBJECT
public:
    CWCLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent = nullptr);

    // The drag payload of a tile, and a tile's values read back from one
    // (false for a payload that is cut short; the tile is then unchanged).
    static QByteArray payloadOf(const CWCLItem* item);
    static bool readPayload(const QByteArray& bytes, CWCLItem* item);

    // The widget a drop comes from; null takes the drop event's source.
    // Tests name the source of the drop events they send.
    std::function<QObject*()> dropSource;

    int rowStep = 24;
    QSize tileSize{150, 22};
    bool keepDrops = true;

signals:
    void itemSel(void* item);
    void signalRel();

public slots:
    void OnItemSel(void* item) override;

protected:
    int rowPitch() const override { return rowStep; }
    int columnTileWidth() const override { return tileSize.width(); }
    bool staysOnDrag(const CWCLItem* item) const override { return item->keepOnDrag; }
    QByteArray tilePayload(const CWCLItem* item) const override { return payloadOf(item); }
    bool readTile(const QByteArray& bytes, CWCLItem* item) const override { return readPayload(bytes, item); }
    void sizeTile(CWCLItem* item) override { item->resize(tileSize); }
    bool dropTile(const QMimeData* data, const QPoint& pos, QObject* source) override;

private:
    // The drop of dropEvent: true when accepted (a tile was made).
    bool takeDrop(const QMimeData* data, const QPoint& pos, QObject* source);
};
