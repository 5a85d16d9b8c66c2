/*
 * Holds one property row's value, with a constructor for each kind of value, and reports button
 * clicks and combo changes through the same signal.
 */
#include "reports/CPWItem.h"

#include "widgets/AweasomeComboBox.h"

CPWItem::CPWItem() = default;

CPWItem::CPWItem(const QString& name, int type) : type(type), name(name) {}

CPWItem::CPWItem(const QString& name, const QString& text) : type(RtText), name(name), text(text) {}

CPWItem::CPWItem(const QString& name, const QColor& color) : type(RtColor), name(name), color(color) {}

CPWItem::CPWItem(const QString& name, const QFont& font) : type(RtFont), name(name), font(font) {}

void CPWItem::initComboBox(int option) {
    // Does nothing until the row has its combo box.
    if (!combo) {
        return;
    }
    combo->setEnablePopupFix(true);
    combo->setPopupFixOption(option == -1 ? 5 : option);
}

void CPWItem::OnItemButton() {
    emit itemButtonClicked(this);
}

void CPWItem::OnItemCombo(int) {
    emit itemButtonClicked(this);
}
