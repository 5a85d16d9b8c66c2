#pragma once
// The common part of the tiles of the program's reorderable tile lists
// (layout columns, card field lists, the wizard's and the statistics' lists):
// a tile on the theme's tile picture that glides to the place its list gives
// it, half the remaining distance per 30 ms tick, and reports every press
// with itself. Unless a tile draws itself, it shows its text centred.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class CAppSettings;
class QPixmap;

class CGlideTile : public QWidget {
    Q_OBJECT
public:
    // tileImage: the index of the theme's tile picture (CAppStyle::tilePixmaps).
    CGlideTile(CAppSettings* settings, int tileImage, QWidget* parent = nullptr);
    ~CGlideTile() override;

    // Glides to (x, y); the first placement jumps there and starts the timer.
    void setPos(int x, int y);
    bool timerRunning() const { return timerId >= 0; }
    // The text centred, red while selected, on the theme's tile picture
    // when withImage.
    virtual void drawItem(QPainter* painter, bool withImage);
    // The drag picture: the tile picture (a white one of blankSize() without
    // a theme) with drawItem(painter, false) on it.
    void drawItem(QPixmap* pixmap);
    // One glide step: half the distance, rounded away from zero.
    static int glideStep(int distance);
    QPixmap tilePicture() const;

    bool selected = false; // drawn in red
    int timerId = -1;
    CAppSettings* settings = nullptr;
    QPoint target;

signals:
    // On a press of any button, with the tile itself.
    void itemSel(void* item);

protected:
    // The text the tile shows.
    virtual const QString& tileText() const = 0;
    // Called on each tick that finds the tile at its target; a tile that
    // answers true to frozen() no longer moves.
    virtual void reachedTarget() {}
    virtual bool frozen() const { return false; }
    // The size of the drag picture when the theme has no tile picture.
    virtual QSize blankSize() const;

    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tileImage = 0;
};

namespace hxtiles {

constexpr int kRowHeight = 24;
constexpr int kTileWidth = 150;
constexpr int kTileHeight = 22;

// The height of a list surface of n entries: a free row below the last, at
// least the viewport's height; the current height when the list is empty.
int columnHeight(int entries, int currentHeight, const QWidget* viewport);
// The target of the tile at index i.
inline QPoint tileTarget(int index) {
    return QPoint(6, index * kRowHeight + 4);
}

} // namespace hxtiles
