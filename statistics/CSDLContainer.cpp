/*
 * Wraps a tile list in a scroll area with a permanent vertical scroll bar, lays the list out again
 * on each resize and forwards its drop signal.
 */
#include "statistics/CSDLContainer.h"

#include "statistics/CSDLContainerWidget.h"

CSDLContainer::CSDLContainer(CAppSettings* settings, const QString& id, QWidget* parent, bool keepDrops)
    : ScrollArea(settings, id, parent), settings(settings) {
    containerWidget = new CSDLContainerWidget(settings, keepDrops);
    // The list is created without a parent; setWidget makes the scroll area its owner.
    setWidget(containerWidget);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollArea::setScrollBarStylesheet(this, settings, id);
    connect(containerWidget, &CSDLContainerWidget::signalRel, this, &CSDLContainer::signalPress);
}

CSDLContainer::~CSDLContainer() = default;

void CSDLContainer::resizeEvent(QResizeEvent* event) {
    // The base class handles the new size first, so the list is laid out after it.
    ScrollArea::resizeEvent(event);
    if (containerWidget) {
        containerWidget->updateContainer();
    }
}

void CSDLContainer::paintEvent(QPaintEvent* event) {
    ScrollArea::paintEvent(event);
}
