#pragma once
// The program's one top-level window: a thin frame around CDedorazor, which
// holds all content. The frame restores the stored size and state, and passes
// resizes and the close request on to its content.

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>

class CAppSettings;
class CDedorazor;

class HX : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 600;
    static constexpr int defaultWidth = 1024;
    static constexpr int defaultHeight = 650;
    static constexpr int stateMaximized = -5; // stored in place of the width
    static constexpr int stateFullScreen = -7;

    // Where and how the window starts. w is stateMaximized or
    // stateFullScreen when the window gets no explicit size.
    struct sPlacement {
        int x = 0;
        int y = 0;
        int w = defaultWidth;
        int h = defaultHeight;
        bool maximized = false;
        bool fullScreen = false;
    };
    // The placement from the stored values on a screen whose available area
    // is `available`. Without savePosition the stored values are ignored.
    static sPlacement choosePlacement(const QRect& available, bool savePosition, int storedX, int storedY,
                                      int storedWidthOrState, int storedHeight);

    explicit HX(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HX() override;

    bool getNeedShowMaximized() const { return needShowMaximized; }
    bool getNeedShowFullScreen() const { return needShowFullScreen; }
    // The size after construction (1024 x 650 when maximized or full screen).
    QSize getSizeBackup() const { return sizeBackup; }
    CDedorazor* dedorazor() const { return m_dedorazor; }
    bool isClosing() const { return closing; }
    // Takes the stored size, place and state whatever "Save Position" says:
    // a relaunch opening another database comes back as the window was.
    void placeAsStored();

    // These hide the widget functions of the same name: they log and
    // remember what they did.
    void resize(int w, int h);
    void resize(const QSize& size);
    void move(int x, int y);
    void move(const QPoint& point);
    void show();
    void showMaximized();
    void showNormal();
    void showMinimized();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeFromSettings(CAppSettings* settings, bool stored);

    bool needShowMaximized = false;
    bool needShowFullScreen = false;
    QSize sizeBackup{-1, -1};
    QPoint positionBackup{0, 0};
    QSize lastSize{-1, -1};
    bool closing = false;
    CDedorazor* m_dedorazor = nullptr;
};
