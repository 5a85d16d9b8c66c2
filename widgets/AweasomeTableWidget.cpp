/*
 * Styles the scroll bars once, while each table is built; settings and the class name are passed
 * on and not kept. Both tables are cast to QAbstractItemView, so they take the same ScrollArea
 * call.
 */
#include "widgets/AweasomeTableWidget.h"

#include "widgets/ScrollArea.h"

AweasomeTableWidget::AweasomeTableWidget(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : QTableWidget(parent) {
    ScrollArea::setScrollBarStylesheet(static_cast<QAbstractItemView*>(this), settings, parentClassName);
}

AweasomeTableWidget::~AweasomeTableWidget() = default;

AweasomeTableView::AweasomeTableView(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : QTableView(parent) {
    ScrollArea::setScrollBarStylesheet(static_cast<QAbstractItemView*>(this), settings, parentClassName);
}

AweasomeTableView::~AweasomeTableView() = default;
