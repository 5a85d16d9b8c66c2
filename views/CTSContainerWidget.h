#pragma once
// One list surface of the quick cards creator: field tiles 24 pixels apart,
// exchanged by drag and drop as "int/x-lm-item" payloads. While a drag
// hovers, a placeholder (a null entry of `items`) opens the row where the
// tile would land. An accepting list keeps what is dropped on it; the list
// of available fields discards it, and its own tiles are copied out.

#include "views/CTSItem.h"
#include "widgets/CTileColumn.h"

class CAppSettings;

class CTSContainerWidget : public CTileColumnOf<CTSItem> {
    Q_OBJECT
public:
    CTSContainerWidget(CAppSettings* settings, bool accepting, QWidget* parent = nullptr);

    // This list's name for removePlaceholders().
    void removePlaceholder() { removePlaceholders(); }

    // The payload of a tile, and a tile read back from one (false for a
    // payload that does not read whole).
    static QByteArray payloadOf(const CTSItem* item);
    static bool readPayload(const QByteArray& bytes, CTSItem* item);
    // The drop step of dropEvent: true when the drop was taken.
    bool dropPayload(const QMimeData* data, const QPoint& pos);

    bool accepting = true;

signals:
    void itemSel(void* item);
    // After every drop on this list.
    void signalRel();

public slots:
    void OnItemSel(void* item) override;

protected:
    // A hover anywhere inside the surface, its edges included, opens a gap.
    bool opensGapAt(int x, int y) const override { return rect().contains(x, y); }
    bool staysOnDrag(const CTSItem* item) const override { return item->isSource; }
    QByteArray tilePayload(const CTSItem* item) const override { return payloadOf(item); }
    bool readTile(const QByteArray& bytes, CTSItem* item) const override { return readPayload(bytes, item); }
    // The tile takes the placeholder's row; without one it is appended.
    void placeTile(CTSItem* item) override;
    bool dropTile(const QMimeData* data, const QPoint& pos, QObject* source) override;
};
