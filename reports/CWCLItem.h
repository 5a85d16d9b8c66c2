#pragma once
// One tile of the checklist and cards wizard's field lists: a database field
// shown by its caption on the theme's tile image. A tile glides to the row
// its list gives it in 30 ms steps; a source tile (keepOnDrag) stays where
// it is once it got there, so it never opens a gap for a drag.

#include <QPoint>
#include <QString>
#include <QWidget>

class CAppSettings;
class QPixmap;

class CWCLItem : public QWidget {
    Q_OBJECT
public:
    // Neither argument is owned; the parent may be null (a tile never shown).
    CWCLItem(CAppSettings* settings, QWidget* parent = nullptr);
    ~CWCLItem() override;

    // Glides to (x, y); the first placement jumps there and starts the timer.
    void setPos(int x, int y);
    void drawItem(QPainter* painter, bool withBackground);
    // The drag image: the theme's tile image with the caption on it.
    void drawItem(QPixmap* pixmap);
    bool timerRunning() const { return timerId >= 0; }

    QString text;
    bool selected = false;
    bool keepOnDrag = false;
    qint32 fieldIndex = 0;  // position in the database's field list
    qint32 spare1 = 0;
    qint32 spare2 = 0;
    qint32 fieldType = 0;   // CDataFile::EntryTypes
    int timerId = -1;
    bool arrived = false;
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
