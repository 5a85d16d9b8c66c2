#pragma once
// The common part of the program's drag-and-drop tile columns: a surface
// whose tiles stand one row apart and are dragged within and between
// columns as "int/x-lm-item" payloads. While a drag hovers, a placeholder
// (a null entry of `items`) opens the row where the tile would land.
//
// CTileColumn holds the mouse and drag events; CTileColumnOf<Item> holds the
// tile list, its layout, the drag of a tile and the making of a dropped one.
// The columns differ only in the small virtual hooks below.

#include "widgets/CGlideTile.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>

class CAppSettings;
class QDrag;

class CTileColumn : public QWidget {
public:
    static const QString mimeType; // "int/x-lm-item"

    explicit CTileColumn(QWidget* parent = nullptr);
    ~CTileColumn() override;

    // Sizes the surface to its tiles and gives every tile its row.
    virtual void updateContainer() = 0;
    // Removes the placeholders and, when (x, y) lies inside the surface,
    // puts one at its row (past the end: appended). No layout.
    virtual void prepareItemPlace(int x, int y) = 0;
    virtual void removePlaceholders() = 0;
    // Drags the tile under pressPos.
    virtual void startDrag() = 0;

    // Runs a started drag; null runs QDrag::exec with the move action.
    // Tests replace it to play a drop.
    std::function<Qt::DropAction(QDrag*)> dragRunner;
    QPoint pressPos;

protected:
    // Whether a drag carrying this data may enter the column.
    virtual bool acceptsDrag(const QMimeData* data) const;
    // The drop of dropEvent with the drag's source widget: true when it was
    // accepted. A refused drop leaves the column as it was before the drag.
    virtual bool dropTile(const QMimeData* data, const QPoint& pos, QObject* source) = 0;

    // A drag of the payload showing the picture, its hot spot in the middle.
    QDrag* makeDrag(const QByteArray& payload, const QPixmap& picture);
    // Runs the drag (through dragRunner when set) and disposes of it.
    Qt::DropAction runDrag(const QPointer<QDrag>& drag);
    // Closes the gap a hovering drag opened.
    void closeGap();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Draws the thin frame line of a tile list: a label of `owner` on the list's
// geometry, lowered behind it, and moves the list 1 pixel inside it.
void frameTileList(QWidget* owner, QWidget* list, const CAppSettings* settings);

// Item: a tile widget made with (settings, parent) that has setPos(x, y),
// drawItem(QPixmap*), a `target` point and an itemSel(void*) signal.
template <class Item>
class CTileColumnOf : public CTileColumn {
public:
    CTileColumnOf(CAppSettings* appSettings, QWidget* parent) : CTileColumn(parent), settings(appSettings) {}

    // Gives the tile the target of its row.
    void calcItemPos(Item* item, int row) { item->setPos(6, row * rowPitch() + 4); }

    void updateContainer() override {
        int h = items.isEmpty() ? height() : (items.size() + 1) * heightPitch();
        if (QWidget* viewport = parentWidget()) {
            h = std::max(h, viewport->height());
        }
        resize(columnTileWidth() + 8, h);
        for (int i = 0; i < items.size(); ++i) {
            if (Item* item = items.at(i)) {
                calcItemPos(item, i);
            }
        }
    }

    void prepareItemPlace(int x, int y) override {
        removePlaceholders();
        if (opensGapAt(x, y)) {
            items.insert(std::min<int>(y / rowPitch(), items.size()), nullptr);
        }
    }

    void removePlaceholders() override { items.removeAll(nullptr); }

    void startDrag() override {
        auto* item = qobject_cast<Item*>(childAt(pressPos));
        const int row = items.indexOf(item);
        if (!item || row < 0) {
            return;
        }
        const QByteArray payload = tilePayload(item);
        QPixmap picture;
        item->drawItem(&picture);
        QPointer<QDrag> drag = makeDrag(payload, picture);
        if (!staysOnDrag(item)) {
            item->hide();
        }
        items.removeAt(row);
        const Qt::DropAction result = runDrag(drag);
        removePlaceholders();
        if (result != Qt::MoveAction || staysOnDrag(item)) {
            // Cancelled or refused, or a source tile whose copy now lives in
            // the target: the tile goes back to its row.
            item->show();
            items.insert(std::min(row, int(items.size())), item);
        } else {
            delete item; // the target made its own copy
        }
        updateContainer();
        dragEnded();
    }

    CAppSettings* settings = nullptr;
    QList<Item*> items;

protected:
    // The distance between rows, and the one the surface's height counts.
    virtual int rowPitch() const { return hxtiles::kRowHeight; }
    virtual int heightPitch() const { return rowPitch(); }
    virtual int columnTileWidth() const { return hxtiles::kTileWidth; }
    // Whether a hover at (x, y) opens a gap.
    virtual bool opensGapAt(int x, int y) const { return x > 0 && x < width() && y > 0 && y < height(); }
    // A tile that stays in place while its copy is dragged out.
    virtual bool staysOnDrag(const Item* item) const {
        Q_UNUSED(item)
        return false;
    }
    // Called at the end of every drag that started in this column.
    virtual void dragEnded() {}

    virtual QByteArray tilePayload(const Item* item) const = 0;
    virtual bool readTile(const QByteArray& bytes, Item* item) const = 0;
    // Gives a dropped tile its size; by default it keeps its own.
    virtual void sizeTile(Item* item) { Q_UNUSED(item) }
    // Emits the column's itemSel; every tile's itemSel reaches it.
    virtual void OnItemSel(void* item) = 0;
    // Puts a dropped tile in the list, at the placeholder (none: first) and
    // removes the placeholders.
    virtual void placeTile(Item* item) {
        items.insert(std::max(0, int(items.indexOf(nullptr))), item);
        removePlaceholders();
    }

    // A tile read from a dropped payload, placed at pos and laid out; null
    // for data that is not a whole tile payload.
    Item* takeTile(const QMimeData* data, const QPoint& pos) {
        if (!data || !data->hasFormat(mimeType)) {
            return nullptr;
        }
        auto* item = new Item(settings, this);
        if (!readTile(data->data(mimeType), item)) {
            delete item;
            return nullptr;
        }
        sizeTile(item);
        item->show();
        connect(item, &Item::itemSel, this, &CTileColumnOf::OnItemSel);
        prepareItemPlace(pos.x(), pos.y());
        placeTile(item);
        updateContainer();
        item->move(item->target);
        OnItemSel(nullptr);
        return item;
    }
};
