#pragma once
// One tile of the Statistic Manager's lists: a statistics item with its
// twelve values, drawn with the theme's tile image, the icon of its kind and
// its name. A tile glides to the row its list gives it in 30 ms steps. The
// main window's formula editor also uses a free tile to hand a script to the
// script editor.

#include <QPoint>
#include <QString>
#include <QWidget>

class CAppSettings;
class QPixmap;

class CSDLItem : public QWidget {
    Q_OBJECT
public:
    // The parent may be null (a tile that is never shown).
    CSDLItem(CAppSettings* settings, QWidget* parent = nullptr);
    ~CSDLItem() override;

    // Glides to (x, y); the first placement jumps there and starts the timer.
    void setPos(int x, int y);
    void drawItem(QPainter* painter, bool withBackground);
    // The drag image: the theme's tile image with the text and icon on it.
    void drawItem(QPixmap* pixmap);
    bool timerRunning() const { return timerId >= 0; }

    QString text;
    bool selected = false;
    bool keepOnDrag = false;
    qint32 diagram = 0;
    qint32 kind = -1;
    qint32 spare1 = 0;
    qint32 spare2 = 0;
    qint32 colorIndex = 0;
    qint32 width = 0;
    qint32 styleIndex = 0;
    qint32 sortIndex = 0;
    int timerId = -1;
    bool arrived = false;
    QString valueField;
    QString quantityField;
    qint32 outputFormat = 0;
    QString script;
    QString groupField;
    CAppSettings* settings = nullptr;
    QPoint target;

signals:
    // On a press, with the tile itself.
    void itemSel(void* item);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
