#pragma once
// One column of the layout manager: the tiles of one layout area, 24 pixels
// apart, dragged within and between columns as "int/x-lm-item" payloads.
// While a drag hovers, a placeholder (a null entry of `items`) opens a row
// where the tile would land. Only drags from another column are taken.

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class CAppSettings;
class CLMItem;
class QDrag;
class QMimeData;

class CLMContainerWidget : public QWidget {
    Q_OBJECT
public:
    static const QString mimeType; // "int/x-lm-item"

    explicit CLMContainerWidget(CAppSettings* settings, QWidget* parent = nullptr);
    ~CLMContainerWidget() override;

    void updateContainer();
    void calcItemPos(CLMItem* item, int index);
    // Removes the placeholders; for 1 <= x < width, 1 <= y < height puts one
    // at index y / rowHeight (past the end: appended).
    void prepareItemPlace(int x, int y);
    void removePlaceholders();
    void startDrag();

    // The payload of a tile, and a tile read back from one (false for a
    // payload that is cut short).
    static QByteArray payloadOf(const CLMItem* item);
    static bool readPayload(const QByteArray& bytes, CLMItem* item);
    // The drop step of dropEvent with the drag's source: true when a tile
    // was added.
    bool dropPayload(const QMimeData* data, const QPoint& pos, QObject* source);

    // Runs a started drag; null runs QDrag::exec with the move action. Tests
    // replace it to play a drop.
    std::function<Qt::DropAction(QDrag*)> dragRunner;

    CAppSettings* settings = nullptr;
    QPoint pressPos;
    QList<CLMItem*> items;
    int rowHeight = 24;
    int tileWidth = 150;
    int tileHeight = 22;

signals:
    void itemSel(void* item);
    // At the end of every drag that started in this column.
    void signalDroped();

public slots:
    void OnItemSel(void* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
