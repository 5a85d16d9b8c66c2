#pragma once
// One column of the layout manager: the tiles of one layout area, 24 pixels
// apart, dragged within and between columns as "int/x-lm-item" payloads.
// While a drag hovers, a placeholder (a null entry of `items`) opens a row
// where the tile would land. Only drags from another column are taken.

#include "preview/CLMItem.h"
#include "widgets/CTileColumn.h"

class CAppSettings;

class CLMContainerWidget : public CTileColumnOf<CLMItem> {
    Q_OBJECT
public:
    explicit CLMContainerWidget(CAppSettings* settings, QWidget* parent = nullptr);

    // The payload of a tile, and a tile read back from one (false for a
    // payload that is cut short).
    static QByteArray payloadOf(const CLMItem* item);
    static bool readPayload(const QByteArray& bytes, CLMItem* item);
    // The drop step of dropEvent with the drag's source: true when a tile
    // was added.
    bool dropPayload(const QMimeData* data, const QPoint& pos, QObject* source);

    int rowHeight = 24;
    int tileWidth = 150;
    int tileHeight = 22;

signals:
    void itemSel(void* item);
    // At the end of every drag that started in this column.
    void signalDroped();

public slots:
    void OnItemSel(void* item) override;

protected:
    // Tiles stand rowHeight apart; the surface's height counts the standard
    // row.
    int rowPitch() const override { return rowHeight; }
    int heightPitch() const override { return hxtiles::kRowHeight; }
    int columnTileWidth() const override { return tileWidth; }
    bool opensGapAt(int x, int y) const override { return x >= 1 && x < width() && y >= 1 && y < height(); }
    void dragEnded() override { emit signalDroped(); }
    QByteArray tilePayload(const CLMItem* item) const override { return payloadOf(item); }
    bool readTile(const QByteArray& bytes, CLMItem* item) const override { return readPayload(bytes, item); }
    void sizeTile(CLMItem* item) override { item->resize(tileWidth, tileHeight); }
    bool dropTile(const QMimeData* data, const QPoint& pos, QObject* source) override;
};
