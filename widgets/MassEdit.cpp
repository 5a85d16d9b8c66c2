/*
 * Keeps the mass-edit state in a dynamic property, so any widget can carry it; a null widget reads
 * as unmarked, and marking it does nothing.
 */
#include "widgets/MassEdit.h"

#include <QVariant>
#include <QWidget>

namespace MassEdit {

bool inMassEdit(const QWidget* widget) {
    if (!widget) {
        return false;
    }
    const QString value = widget->property("isMassEdit").toString();
    return value == QLatin1String("true") || value == QLatin1String("true|edited");
}

void mark(QWidget* widget, const QString& value) {
    if (!widget) {
        return;
    }
    widget->setProperty("isMassEdit", value);
    widget->setStyleSheet(widget->styleSheet());
}

} // namespace MassEdit
