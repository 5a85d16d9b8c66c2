#pragma once
// One tile of the layout manager's columns: a field placed in an area of a
// preview layout, with the layout settings of that field. A tile glides to
// the row its column gives it in 30 ms steps; its first placement jumps.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>

class CAppSettings;
class QPixmap;

class CLMItem : public QWidget {
    Q_OBJECT
public:
    CLMItem(CAppSettings* settings, QWidget* parent = nullptr);
    ~CLMItem() override;

    // Glides to (x, y); the first placement jumps there and starts the timer.
    void setPos(int x, int y);
    void drawItem(QPainter* painter, bool withImage);
    // The drag picture: the tile image with the caption on it.
    void drawItem(QPixmap* pixmap);
    bool timerRunning() const { return timerId >= 0; }

    QString caption;
    bool selected = false;
    int fieldIndex = -1;
    qint32 reserved = 0;
    QFont titleFont;
    QFont valueFont;
    QColor titleColor;
    QColor valueColor;
    bool titleShown = false;
    bool valueShown = false;
    QString separator;       // "none", "above" or "below"
    QString alignment;       // "none", "left", "right" or "center"
    QString imageNamePos;    // "hide", "top" or "bottom"
    qint32 extraValue = 0;
    int timerId = -1;
    CAppSettings* settings = nullptr;
    QPoint target;

signals:
    // On a press of any button, with the tile itself.
    void itemSel(void* item);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
