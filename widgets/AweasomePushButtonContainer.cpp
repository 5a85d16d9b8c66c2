/*
 * Marks the host with a dynamic property, then gives it a sheet whose selector matches only
 * widgets so marked; a null host is merely stored.
 */
#include "widgets/AweasomePushButtonContainer.h"

#include <QVariant>
#include <QWidget>

AweasomePushButtonContainer::AweasomePushButtonContainer(QWidget* widget, AweasomePushButton* button)
    : widget(widget), button(button) {
    if (widget) {
        widget->setProperty("buttons_wgt", true);
        widget->setStyleSheet(QStringLiteral(
            "QWidget[buttons_wgt=true] { border: none; border-radius: 0px; background-color: transparent; }"));
    }
}
