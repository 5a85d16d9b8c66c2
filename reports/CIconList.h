#pragma once
// The tile strips of the report designer's pages and blocks panel. A strip
// (CIconList) shows one column of tiles (CILItem) in a scroll container
// (CILContainer); clicking a tile chooses it, dragging it up or down
// reorders the strip, and releasing it outside the strip announces a drop
// with the screen position. The strip polls the mouse (every 30 ms, from
// its panel) instead of handling move and release events; tiles glide to
// their places on timers of their own.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class CAppSettings;
class CDataFile;
class CREPage;

class CILItem : public QWidget {
    Q_OBJECT
public:
    explicit CILItem(CAppSettings* settings, QWidget* parent = nullptr);
    ~CILItem() override;

    // Sets where the tile glides to; the first placement moves it there at
    // once and starts its glide timer.
    void setPos(int x, int y);
    // One glide step towards targetPos: half the distance, rounded away from zero.
    void glideStep();

    QString name;
    QString countText;
    QImage* picture = nullptr; // not owned
    bool selected = false;
    CREPage* page = nullptr;   // not owned
    int number = -1;
    void* pData = nullptr;     // the object the tile stands for
    bool dragged = false;
    int timerId = -1;
    QPoint targetPos;
    CAppSettings* settings = nullptr;

signals:
    // A mouse button was pressed on the tile (the tile itself).
    void startDD(void* tile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
};

class CILContainerWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class CILContainer : public QScrollArea {
    Q_OBJECT
public:
    CILContainer(CAppSettings* settings, QWidget* parent);

    // Lays the tiles out, a placeholder (null entry) taking a row.
    void updateContainer();
    // Moves the placeholder to the row under (x, y), given in the strip's
    // coordinates; (-1000, -1000) only removes it.
    void prepareItemPlace(int x, int y);
    // Places a tile for a row.
    void calcItemPos(CILItem* tile, int row);

    CAppSettings* settings = nullptr;
    CILContainerWidget* inner = nullptr;
    QList<CILItem*> tiles;
    int rowPitch = 64;
    QSize tileSize = QSize(70, 60);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class CIconList : public QWidget {
    Q_OBJECT
public:
    CIconList(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);
    ~CIconList() override;

    CILItem* addItem(const QString& name, int number, CREPage* page);
    void clear();
    void clearSel();
    void setCurrentItem(CILItem* tile, bool select);
    void setCurrentItemByPData(void* data, bool select);
    CILItem* getSelectedItem() const;
    // One poll step of clicks and drags; floating copies are shown in dragLayer.
    void processItems(QWidget* dragLayer);
    void updateList();
    void setItemPicture(QImage* picture);
    void updateFields() {}

    // Where the poll reads the pointer; tests replace them.
    static std::function<QPoint()> cursorPos;
    static std::function<Qt::MouseButtons()> mouseButtons;

    QList<CILContainer*> containers;
    CILItem* currentTile = nullptr;
    CILItem* dragCopy = nullptr;
    QPoint pressPos;
    bool dragging = false;
    bool pressed = false;
    CILContainer* dragSource = nullptr;
    int dragSourceIndex = -1;
    QImage tilePicture;
    CAppSettings* settings = nullptr;
    CDataFile* dataFile = nullptr;

public slots:
    void OnStartDD(void* tile);

signals:
    void itemSelected(CILItem* tile);
    void itemDropped(CILItem* tile, QPoint globalPos);
    void signalItemDrop();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool owns(const CILItem* tile) const;
    void startDrag(QWidget* dragLayer);
    void followDrag(QWidget* dragLayer, const QPoint& cursor);
    void endDrag(const QPoint& cursor);
};
