#pragma once
// One list surface of the quick cards creator: field tiles 24 pixels apart,
// exchanged by drag and drop as "int/x-lm-item" payloads. While a drag
// hovers, a placeholder (a null entry of `items`) opens the row where the
// tile would land. An accepting list keeps what is dropped on it; the list
// of available fields discards it, and its own tiles are copied out.

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class CAppSettings;
class CTSItem;
class QDrag;
class QMimeData;

class CTSContainerWidget : public QWidget {
    Q_OBJECT
public:
    static const QString mimeType; // "int/x-lm-item"

    CTSContainerWidget(CAppSettings* settings, bool accepting, QWidget* parent = nullptr);

    void updateContainer();
    // Removes the placeholder; inside the surface puts one at index y / 24.
    void prepareItemPlace(int x, int y);
    void calcItemPos(CTSItem* item, int index);
    void removePlaceholder();
    void startDrag();

    // The payload of a tile, and a tile read back from one (false for a
    // payload that does not read whole).
    static QByteArray payloadOf(const CTSItem* item);
    static bool readPayload(const QByteArray& bytes, CTSItem* item);
    // The drop step of dropEvent: true when the drop was taken.
    bool dropPayload(const QMimeData* data, const QPoint& pos);

    // Runs a started drag; null runs QDrag::exec with the move action.
    // Tests replace it to play a drop.
    std::function<Qt::DropAction(QDrag*)> dragRunner;

    CAppSettings* settings = nullptr;
    bool accepting = true;
    QList<CTSItem*> items;
    QPoint pressPos;

signals:
    void itemSel(void* item);
    // After every drop on this list.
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
};
