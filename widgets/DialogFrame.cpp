#include "widgets/DialogFrame.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace dialogframe {

void place(QWidget* frame, const QString& title, int width, int height) {
    frame->setWindowTitle(title);
    frame->resize(width, height);
    frame->setFixedSize(width, height);
    frame->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QRect over;
    if (QWidget* opener = frame->parentWidget()) {
        over = opener->window()->geometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    frame->move(qMax(0, over.x() + (over.width() - width) / 2), qMax(0, over.y() + (over.height() - height) / 2));
}

} // namespace dialogframe
