#include "widgets/CheckboxListWidgetItem.h"

#include "widgets/AweasomeListWidgetItemCheckbox.h"

CheckboxListWidgetItem::CheckboxListWidgetItem(const QString& text) : QListWidgetItem(text) {}

QString CheckboxListWidgetItem::text() const {
    return wgt ? wgt->getText() : QListWidgetItem::text();
}

void CheckboxListWidgetItem::setCheckState(Qt::CheckState state, bool emitSignal) {
    if (skipSetCheckState) {
        return;
    }
    // Setting and removing the role tells the views of the change without
    // letting the list draw a check box of its own.
    QListWidgetItem::setCheckState(state);
    setData(Qt::CheckStateRole, QVariant());
    checked = state != Qt::Unchecked;
    if (wgt) {
        wgt->setChecked(checked, emitSignal);
    }
}
