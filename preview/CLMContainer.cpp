/*
 * Puts one column of tiles into a scrolling area, has it lay itself out again on each resize and
 * passes its drop signal on to the area's owner.
 */
#include "preview/CLMContainer.h"

#include "preview/CLMContainerWidget.h"

CLMContainer::CLMContainer(CAppSettings* settings, const QString& name, QWidget* parent)
    : ScrollArea(settings, name, parent) {
    containerWidget = new CLMContainerWidget(settings);
    setWidget(containerWidget);
    setBackgroundRole(QPalette::Dark);
    // Columns scroll vertically only, with the bar kept visible so that it takes no width away
    // later.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(containerWidget, &CLMContainerWidget::signalDroped, this, &CLMContainer::signalDroped);
    ScrollArea::setScrollBarStylesheet(this, settings, QStringLiteral("CLMContainer "));
}

CLMContainer::~CLMContainer() = default;

void CLMContainer::resizeEvent(QResizeEvent* event) {
    ScrollArea::resizeEvent(event);
    if (containerWidget) {
        containerWidget->updateContainer();
    }
}
