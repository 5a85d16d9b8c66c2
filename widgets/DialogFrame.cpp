/*
 * Sets up and centres dialog windows and keeps the closing keys away from them. place applies size
 * and flags, then lets centre work from the requested size instead of asking the window for its
 * own.
 */
#include "widgets/DialogFrame.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace dialogframe {

void centre(QWidget* frame, QSize size, ScreenArea fallback) {
    QRect over;
    if (QWidget* opener = frame->parentWidget()) {
        over = opener->window()->geometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        over = fallback == ScreenArea::Whole ? screen->geometry() : screen->availableGeometry();
    }
    // For a 400 wide box over an opener at x 100, 800 wide, x is 100 + 200 = 300. With neither
    // opener nor screen the rectangle is empty and the frame goes to 0, 0.
    frame->move(qMax(0, over.x() + (over.width() - size.width()) / 2),
                qMax(0, over.y() + (over.height() - size.height()) / 2));
}

void place(QWidget* frame, const QString& title, int width, int height, ScreenArea fallback) {
    frame->setWindowTitle(title);
    frame->resize(width, height);
    frame->setFixedSize(width, height);
    // Changing the flags hides a visible window, so place belongs before show.
    frame->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    centre(frame, QSize(width, height), fallback);
}

bool swallowsKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return true;
    default:
        return false;
    }
}

} // namespace dialogframe

DialogFrameWindow::DialogFrameWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void DialogFrameWindow::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape and press the default button on Return.
    if (!dialogframe::swallowsKey(event)) {
        QDialog::keyPressEvent(event);
    }
}
