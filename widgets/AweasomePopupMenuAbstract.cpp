/*
 * Places a popup menu relative to its anchor widget and disposes of its listed actions. The screen
 * size is read once, at construction, and later bounds the position in show(). Both a mouse press
 * and a close event emit signalHide(), so one dismissal can emit it twice and receivers must
 * tolerate that.
 */
#include "widgets/AweasomePopupMenuAbstract.h"

#include "widgets/AweasomeAction.h"

#include <QGuiApplication>
#include <QScreen>

AweasomePopupMenuAbstract::AweasomePopupMenuAbstract(QWidget* parent) : QMenu(parent) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        screenSize = screen->geometry().size();
    }
}

AweasomePopupMenuAbstract::~AweasomePopupMenuAbstract() = default;

void AweasomePopupMenuAbstract::clear() {
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action) {
            action->hideWidget();
            // Deleting an action only nulls its guarded pointer; the list keeps its length, so the
            // loop stays valid.
            delete action.data();
        }
    }
    actionsList.clear();
    QMenu::clear();
}

QWidget* AweasomePopupMenuAbstract::parentWidget() const {
    return qobject_cast<QWidget*>(parent());
}

void AweasomePopupMenuAbstract::show() {
    QWidget* anchor = parentWidget();
    if (anchor && distantParent && anchor->parentWidget()) {
        anchor = anchor->parentWidget();
    }
    if (anchor) {
        const QPoint wanted = showInCenter ? QPoint(anchor->width() / 2 - width() / 2, anchor->height())
                                           : QPoint(0, anchor->height());
        QPoint global = anchor->mapToGlobal(wanted);
        // A 200 px menu wanted at x 1800 on a 1920 px screen moves to 1720.
        if (global.x() + width() > screenSize.width()) {
            global.setX(screenSize.width() - width());
        }
        move(global);
    }
    QWidget::show();
}

void AweasomePopupMenuAbstract::addStylesheet(QString rules) {
    setStyleSheet(styleSheet() + rules);
}

void AweasomePopupMenuAbstract::setItemHeightLeftpadding(int height, int padding) {
    itemHeight = height;
    leftPadding = padding;
}

void AweasomePopupMenuAbstract::mousePressEvent(QMouseEvent*) {
    emit signalHide();
}

void AweasomePopupMenuAbstract::closeEvent(QCloseEvent* event) {
    emit signalHide();
    QWidget::closeEvent(event);
}
