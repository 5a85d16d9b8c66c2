#pragma once
// The body of one statistics tile list: one column of tiles 48 pixels apart
// that are dragged within and between lists as "int/x-lm-item" payloads.
// While a drag is over the list, a placeholder (a null entry of `items`)
// opens a gap at the pointer's row. A list that does not keep drops refuses
// every drop. Each drop, accepted or refused, ends with signalRel().

#include <QList>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

class CAppSettings;
class CSDLItem;
class QDrag;
class QMimeData;

class CSDLContainerWidget : public QWidget {
    Q_OBJECT
public:
    static const QString mimeType; // "int/x-lm-item"

    CSDLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent = nullptr);
    ~CSDLContainerWidget() override;

    // Gives the tile its row target.
    void calcItemPos(CSDLItem* item, int row);
    // Sizes the body to its tiles and gives every tile its row.
    void updateContainer();
    // Removes the placeholders and, when (x, y) lies inside the body, puts
    // one at row y / rowStep.
    void prepareItemPlace(int x, int y);
    void removePlaceholders();
    // Drags the tile under pressPos.
    void startDrag();

    // The drag payload of a tile, and a tile's values read back from one
    // (false for a payload that is cut short).
    static QByteArray payloadOf(const CSDLItem* item);
    static bool readPayload(const QByteArray& bytes, CSDLItem* item);
    // Whether a drag carrying this data may be dropped here.
    bool acceptsDrag(const QMimeData* data) const;
    // The drop step of dropEvent, with the drag's source widget: true when
    // the drop was accepted (a tile was added). Emits signalRel() either way.
    bool dropPayload(const QMimeData* data, const QPoint& pos, QObject* source);

    // Runs a started drag; null runs QDrag::exec with the move action. Tests
    // replace it to play a drop.
    std::function<Qt::DropAction(QDrag*)> dragRunner;

    CAppSettings* settings = nullptr;
    QPoint pressPos;
    QList<CSDLItem*> items;
    int rowStep = 48;
    QSize tileSize{150, 44};
    bool keepDrops = true;

signals:
    void itemSel(void* item);
    void signalRel();

public slots:
    void OnItemSel(void* item);

protected:
    bool addDroppedTile(const QMimeData* data, const QPoint& pos, QObject* source);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
