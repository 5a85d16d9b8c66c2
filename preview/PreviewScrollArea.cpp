/*
 * Reports each resize once the base class has handled it, and calls QScrollArea's wheel handler by
 * name, bypassing any override in ScrollArea.
 */
#include "preview/PreviewScrollArea.h"

#include <QResizeEvent>

PreviewScrollArea::PreviewScrollArea(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : ScrollArea(settings, std::move(parentClassName), parent) {}

PreviewScrollArea::~PreviewScrollArea() = default;

void PreviewScrollArea::wheelEvent(QWheelEvent* event) {
    QScrollArea::wheelEvent(event);
}

void PreviewScrollArea::resizeEvent(QResizeEvent* event) {
    ScrollArea::resizeEvent(event);
    emit sizeChanged(event->size());
}
