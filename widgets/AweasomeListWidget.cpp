/*
 * Passes the list's scroll bar styling to ScrollArea and its added rules to the rules member.
 */
#include "widgets/AweasomeListWidget.h"

#include "widgets/ScrollArea.h"

AweasomeListWidget::AweasomeListWidget(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : QListWidget(parent), parentClassName(std::move(parentClassName)) {
    // The parameter of the same name has been moved from, so the member must be read through this.
    ScrollArea::setScrollBarStylesheet(this, settings, this->parentClassName);
}

AweasomeListWidget::~AweasomeListWidget() = default;

void AweasomeListWidget::addStylesheet(QString text) {
    rules.addText(this, text);
}
