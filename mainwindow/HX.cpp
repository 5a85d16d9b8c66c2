#include "mainwindow/HX.h"

#include "mainwindow/CDedorazor.h"
#include "platform/WindowServices.h"
#include "settings/CAppSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QRandomGenerator>
#include <QShortcut>

HX::sPlacement HX::choosePlacement(const QRect& available, bool savePosition, int storedX, int storedY,
                                   int storedWidthOrState, int storedHeight) {
    const int left = available.left();
    const int top = available.top();
    const int width = available.width();
    const int height = available.height();
    const int right = left + width - 1;
    const int bottom = top + height - 1;

    sPlacement p;
    if (!savePosition) {
        p.w = defaultWidth;
        p.h = defaultHeight;
        p.x = (width - defaultWidth) / 2;
        p.y = (height - defaultHeight) / 2;
    } else if (storedWidthOrState == stateMaximized || storedWidthOrState == stateFullScreen) {
        p.maximized = storedWidthOrState == stateMaximized;
        p.fullScreen = storedWidthOrState == stateFullScreen;
        p.w = storedWidthOrState;
        p.h = storedHeight;
        // Centred for the minimum size, should the state ever be left.
        p.x = (width - minimumWidth) / 2;
        p.y = (height - minimumHeight) / 2;
    } else {
        p.x = storedX;
        p.y = storedY;
        p.w = storedWidthOrState;
        p.h = storedHeight;
    }
    // The halvings above are not offset by the area's corner: the clamps
    // below bring the window into the area.
    p.w = std::min(p.w, width);
    p.h = std::min(p.h, height);
    p.x = std::max(p.x, left);
    p.y = std::max(p.y, top);
    if (p.x > right - p.w) {
        p.x = left;
    }
    if (p.y > bottom - p.h && !p.maximized) {
        p.y = top;
    }
    return p;
}

HX::HX(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    setUnifiedTitleAndToolBarOnMac(true);
    hxplatform::setFullScreenIcon(effectiveWinId());
    auto* minimize = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this);
    minimize->setContext(Qt::WindowShortcut);
    connect(minimize, &QShortcut::activated, this, [this] { QWidget::showMinimized(); });

    m_dedorazor = new CDedorazor(this);
    m_dedorazor->installLookupRunner();
    // The content fills the whole frame; a main window keeps its own layout,
    // so the content is its central widget.
    setCentralWidget(m_dedorazor);

    setMouseTracking(true);
    setMinimumSize(minimumWidth, minimumHeight);
    placeFromSettings(m_dedorazor->settings, m_dedorazor->settings->savePosition);
}

HX::~HX() {
    // The content stores the window's geometry: it goes while the frame is
    // still whole.
    delete m_dedorazor;
    m_dedorazor = nullptr;
}

void HX::placeAsStored() {
    placeFromSettings(m_dedorazor->settings, true);
}

void HX::placeFromSettings(CAppSettings* settings, bool stored) {
    QScreen* screen = this->screen();
    settings->screenNumber = QGuiApplication::screens().indexOf(screen);
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, defaultWidth, defaultHeight);
    const sPlacement p = choosePlacement(available, stored, settings->windowX, settings->windowY,
                                         settings->windowWidth, settings->windowHeight);
    needShowMaximized = p.maximized;
    needShowFullScreen = p.fullScreen;
    if (p.fullScreen) {
        // The database manager puts the window into full-screen state.
        m_dedorazor->fullScreen = true;
    }
    if (p.w == stateMaximized || p.w == stateFullScreen) {
        sizeBackup = QSize(defaultWidth, defaultHeight);
        positionBackup = QPoint(p.x, p.y);
        return;
    }
    resize(p.w, p.h);
    sizeBackup = size();
    move(p.x, p.y);
}

void HX::resize(int w, int h) {
    lastSize = QSize(w, h);
    QMainWindow::resize(w, h);
}

void HX::resize(const QSize& size) {
    resize(size.width(), size.height());
}

void HX::move(int x, int y) {
    qDebug() << "void HX::move(int x, int y)  " << QPoint(x, y);
    QMainWindow::move(x, y);
}

void HX::move(const QPoint& point) {
    move(point.x(), point.y());
}

void HX::show() {
    QMainWindow::show();
}

void HX::showMaximized() {
    QMainWindow::showMaximized();
}

void HX::showNormal() {
    qDebug() << "void HX::showNormal()  ";
    QMainWindow::showNormal();
}

void HX::showMinimized() {
    qDebug() << "void HX::showMinimized() ";
    QMainWindow::showMinimized();
}

void HX::focusOutEvent(QFocusEvent* event) {
    qDebug() << "void HX::focusOutEvent(QFocusEvent *event)   rand = " << QRandomGenerator::global()->bounded(1000);
    QMainWindow::focusOutEvent(event);
}

void HX::leaveEvent(QEvent* event) {
    qDebug() << "HX::leaveEvent(QEvent *event)  rand " << QRandomGenerator::global()->bounded(1000);
    m_dedorazor->leaveEvent();
    QMainWindow::leaveEvent(event);
}

void HX::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
}

void HX::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_dedorazor->resize(event->size());
}

void HX::closeEvent(QCloseEvent* event) {
    closing = true;
    // Cancel at the "Save changes?" question keeps the window open.
    if (!m_dedorazor->OnExit()) {
        closing = false;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void HX::showEvent(QShowEvent* event) {
    qDebug() << "void HX::showEvent ( QShowEvent * event )";
    QMainWindow::showEvent(event);
}

void HX::hideEvent(QHideEvent* event) {
    // Hidden by the window system (the desktop's minimise): keep the window
    // in the minimised state so it comes back from the dock.
    if (event->spontaneous()) {
        qDebug() << "void HX::showMinimized() ";
        setWindowState(windowState() | Qt::WindowMinimized);
    }
}

void HX::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
}
