#pragma once
// The body of one field list of the checklist and cards wizard: one column
// of tiles 24 pixels apart, dragged within and between lists as
// "int/x-lm-item" payloads. While a drag is over the list a placeholder (a
// null entry of `items`) opens a gap at the pointer's row. Drops are taken
// only from another list body (or this one); a list that does not keep
// drops deletes what is dropped on it, so it serves as a discard target.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

class CAppSettings;
class CWCLItem;
class QDrag;
class QMimeData;

class CWCLContainerWidget : public QWidget {
    Q_OBJECT
public:
    static const QString mimeType; // "int/x-lm-item"

    CWCLContainerWidget(CAppSettings* settings, bool keepDrops, QWidget* parent = nullptr);
    ~CWCLContainerWidget() override;

    // Gives the tile its row target.
    void calcItemPos(CWCLItem* item, int row);
    // Sizes the body to its tiles (at least the viewport's height) and gives
    // every tile its row.
    void updateContainer();
    // Removes the placeholders and, when (x, y) lies inside the body, puts
    // one at row y / rowStep (past the end: appended). No layout.
    void prepareItemPlace(int x, int y);
    void removePlaceholders();
    // Drags the tile under pressPos.
    void startDrag();

    // The drag payload of a tile, and a tile's values read back from one
    // (false for a payload that is cut short; the tile is then unchanged).
    static QByteArray payloadOf(const CWCLItem* item);
    static bool readPayload(const QByteArray& bytes, CWCLItem* item);

    // Runs a started drag; null runs QDrag::exec with the move action.
    // Tests replace it to play the drag's events on a target.
    std::function<Qt::DropAction(QDrag*)> dragRunner;
    // The widget a drop comes from; null takes the drop event's source.
    // Tests name the source of the drop events they send.
    std::function<QObject*()> dropSource;

    CAppSettings* settings = nullptr;
    QPoint pressPos;
    QList<CWCLItem*> items;
    int rowStep = 24;
    QSize tileSize{150, 22};
    bool keepDrops = true;

signals:
    void itemSel(void* item);
    void signalRel();

public slots:
    void OnItemSel(void* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The drop of dropEvent: true when accepted (a tile was made).
    bool takeDrop(const QMimeData* data, const QPoint& pos, QObject* source);
};
