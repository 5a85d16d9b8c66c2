/*
 * Filters two kinds of event: file-open requests become the uriOpened signal, limited by a repeat
 * timer, and wheel turns over an embedded web view are reposted to the surrounding scroll area.
 * Other events pass on untouched.
 */
#include "mainwindow/CURIEventFilter.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

Q_DECLARE_METATYPE(QScrollArea*)

CURIEventFilter::CURIEventFilter(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QScrollArea*>("QScrollArea*");
    m_repeatGuard.setSingleShot(true);
    m_repeatGuard.setInterval(defaultRepeatGuard);
}

// Repeats the signal for the stored URL without consulting the repeat guard; the text is empty if
// no request came yet.
void CURIEventFilter::emitUrlOpened() {
    emit uriOpened(lastUrl);
}

bool CURIEventFilter::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::FileOpen) {
        // Ignored requests do not restart the timer, so the guard ends a fixed time after it was
        // started.
        if (m_repeatGuard.isActive()) {
            return false;
        }
        m_repeatGuard.start();
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        if (url.isEmpty()) {
            return false;
        }
        lastUrl = url.toString();
        emit uriOpened(lastUrl);
        return false;
    }
    // Returning true consumes the wheel turn, so the page does not scroll as well.
    if (event->type() == QEvent::Wheel && forwardWheel(object, event)) {
        return true;
    }
    return QObject::eventFilter(object, event);
}

// The web engine's render widget swallows wheel turns; a view that sits in a
// scroll area names that area in its "ParentScrollArea" property, and the
// area scrolls instead of the page.
bool CURIEventFilter::forwardWheel(QObject* object, QEvent* event) {
    if (!QByteArray(object->metaObject()->className()).contains("QtWebEngineCore::RenderWidgetHostViewQtDelegateWidge")) {
        return false;
    }
    QObject* view = object->parent();
    if (!view || !view->inherits("QWebEngineView")) {
        return false;
    }
    // A missing property yields null, and the page keeps its wheel turn.
    auto* area = view->property("ParentScrollArea").value<QScrollArea*>();
    if (!area || !area->verticalScrollBar()) {
        return false;
    }
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint pos = wheel->position().toPoint();
    // The event queue takes ownership of a posted event, hence a new heap copy rather than the
    // original.
    QApplication::postEvent(area->verticalScrollBar(),
                            new QWheelEvent(pos, wheel->globalPosition().toPoint(), wheel->pixelDelta(),
                                            wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                            wheel->phase(), wheel->inverted()));
    return true;
}
