/*
 * Adds a menu to the double button: a press on the caret runs the base class's slot, which ends
 * the hover, and then this class's slot, which opens or closes the menu. When the menu hides, its
 * signal calls leaveEventWrapper on the caret. The offset and colour calls do nothing without a
 * menu, and the offset then reads as 0.
 */
#include "widgets/AweasomeDoubleButtonVertical_PopupMenu.h"

#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"

AweasomeDoubleButtonVertical_PopupMenu::AweasomeDoubleButtonVertical_PopupMenu(AweasomePushButton* upper,
                                                                               QWidget* parent)
    : AweasomeDoubleButtonVertical(upper, new AweasomePushButton(upper, QString(), fa::caretdown, parent), parent) {
    auto* newMenu = new AweasomePopupMenuColumnar(buttonOne);
    newMenu->setVariableName(QStringLiteral("menu"));
    // Has to run before the signalHide connection below, because menu is null until then.
    setMenu(newMenu);
    connect(buttonTwo, &AweasomePushButton::mousePressEventSignal, this,
            &AweasomeDoubleButtonVertical_PopupMenu::downButtonClick);
    connect(menu, &AweasomePopupMenuAbstract::signalHide, this,
            &AweasomeDoubleButtonVertical_PopupMenu::downButtonLeaveEvent);
}

void AweasomeDoubleButtonVertical_PopupMenu::setMenu(AweasomePopupMenuColumnar* newMenu) {
    if (!newMenu) {
        return;
    }
    // The comparison lets the installed menu be passed again; deleting it here would leave the
    // pointer dangling.
    if (menu && menu != newMenu) {
        delete menu;
    }
    menu = newMenu;
    menu->setDistantParent(true);
    menu->hide();
}

void AweasomeDoubleButtonVertical_PopupMenu::setMenuXoffset(int offset) {
    if (menu) {
        menu->setXOffsetShow(offset);
    }
}

int AweasomeDoubleButtonVertical_PopupMenu::getMenuXoffset() const { return menu ? menu->getXOffsetShow() : 0; }

void AweasomeDoubleButtonVertical_PopupMenu::setMenuItemBackgroundColorActive(QColor color) {
    if (menu) {
        menu->setMenuItemBackgroundColorActive(color);
    }
}

void AweasomeDoubleButtonVertical_PopupMenu::downButtonClick(QMouseEvent*) {
    if (!menu) {
        return;
    }
    if (menu->isVisible()) {
        menu->hide();
    } else {
        menu->show();
    }
}

void AweasomeDoubleButtonVertical_PopupMenu::downButtonLeaveEvent() {
    if (buttonTwo) {
        buttonTwo->leaveEventWrapper();
    }
}
