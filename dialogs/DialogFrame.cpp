#include "dialogs/DialogFrame.h"

#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace DialogFrame {

bool swallows(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

void place(QWidget* content, const QString& title, QSize size) {
    content->resize(size);
    QWidget* frame = content->parentWidget();
    if (!frame) {
        return;
    }
    frame->setWindowTitle(title);
    frame->resize(size);
    frame->setFixedSize(size);
    frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    QRect reference;
    if (QWidget* opener = frame->parentWidget()) {
        reference = opener->window()->geometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        reference = screen->geometry();
    }
    frame->move(qMax(0, reference.x() + (reference.width() - size.width()) / 2),
                qMax(0, reference.y() + (reference.height() - size.height()) / 2));
}

void style(CAppSettings* settings, QWidget* widget, DialogsID dialog, WidgetType kind) {
    if (settings && settings->style) {
        settings->style->setWidgetStyle(widget, dialog, kind);
    }
}

QString t(const char* text) {
    return StaticTranslate::t(QString::fromUtf8(text));
}

} // namespace DialogFrame
