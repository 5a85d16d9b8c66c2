/*
 * Puts one tile surface into a vertically scrolling area, passes the surface's drop signal on as
 * signalPress(), and has the tiles placed again after a resize.
 */
#include "views/CTSContainer.h"

#include "views/CTSContainerWidget.h"

CTSContainer::CTSContainer(CAppSettings* settings, QString styleId, QWidget* parent, bool accepting)
    : ScrollArea(settings, styleId, parent) {
    containerWidget = new CTSContainerWidget(settings, accepting);
    setWidget(containerWidget);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollArea::setScrollBarStylesheet(this, settings, QStringLiteral(" CTSContainer"));
    connect(containerWidget, &CTSContainerWidget::signalRel, this, &CTSContainer::signalPress);
}

void CTSContainer::resizeEvent(QResizeEvent* event) {
    ScrollArea::resizeEvent(event);
    // The pointer is null until the constructor body has made the surface; a resize before that
    // does nothing here.
    if (containerWidget) {
        containerWidget->updateContainer();
    }
}
