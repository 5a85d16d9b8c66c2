/*
 * Wires a tile list body into a scroll area, forwards the body's release signal and has the body
 * lay itself out again after each resize.
 */
#include "reports/CWCLContainer.h"

#include "reports/CWCLContainerWidget.h"

CWCLContainer::CWCLContainer(CAppSettings* settings, const QString& id, QWidget* parent, bool keepDrops)
    : ScrollArea(settings, id, parent) {
    containerWidget = new CWCLContainerWidget(settings, keepDrops);
    // The scroll area takes ownership of the body here, so the destructor has nothing to delete.
    setWidget(containerWidget);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollArea::setScrollBarStylesheet(this, settings, QStringLiteral("CWCLContainer "));
    connect(containerWidget, &CWCLContainerWidget::signalRel, this, &CWCLContainer::signalPress);
}

CWCLContainer::~CWCLContainer() = default;

void CWCLContainer::resizeEvent(QResizeEvent* event) {
    ScrollArea::resizeEvent(event);
    containerWidget->updateContainer();
}
