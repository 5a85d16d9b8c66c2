/*
 * Collects a group's colours and hands them to buttons as they are added to the layout. A setter
 * only stores its colour and raises a flag, so it must run before addWidget to reach a button, and
 * a colour never set leaves the button's own alone. The addWidget overloads ignore null and
 * otherwise pass the widget to BoxLayout::addWidget.
 */
#include "widgets/BoxLayoutColor.h"

#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomePushButton.h"

BoxLayoutColor::BoxLayoutColor(bool horizontal, QWidget* parent) : BoxLayout(horizontal, parent) {}

void BoxLayoutColor::setDisabledIconColor(QColor color) {
    disabledIconColor = color;
    disabledIconColorSet = true;
}

void BoxLayoutColor::setIconColor(QColor color) {
    iconColor = color;
    iconColorSet = true;
}

void BoxLayoutColor::setTextColor(QColor color) {
    textColor = color;
    textColorSet = true;
}

void BoxLayoutColor::setTextColorDisabled(QColor color) {
    textColorDisabled = color;
    textColorDisabledSet = true;
}

void BoxLayoutColor::setActiveColors(QColor icon, QColor text, QColor background) {
    activeColors = {icon, text, background};
    activeColorsSet = true;
}

void BoxLayoutColor::setButtonColors(AweasomePushButton* button) {
    if (!button) {
        return;
    }
    if (disabledIconColorSet) {
        button->setDisabledIconColor(disabledIconColor);
    }
    if (iconColorSet) {
        button->setIconColor(iconColor);
    }
    if (textColorSet) {
        button->setTextColor(textColor);
    }
    if (textColorDisabledSet) {
        button->setTextColorDisabled(textColorDisabled);
    }
    // Last, so the group's hover colours win over those set just above.
    if (activeColorsSet) {
        button->setActiveColors(activeColors[0], activeColors[1], activeColors[2]);
    }
}

void BoxLayoutColor::addWidget(AweasomePushButton* button) {
    if (!button) {
        return;
    }
    setButtonColors(button);
    BoxLayout::addWidget(button);
}

void BoxLayoutColor::addWidget(AweasomeDoubleButtonVertical* pair) {
    if (!pair) {
        return;
    }
    // Either button may be null here, since setButtonColors checks for it.
    setButtonColors(pair->getButtonOne());
    setButtonColors(pair->getButtonTwo());
    if (AweasomePushButton* lower = pair->getButtonTwo()) {
        // Read once the group colours have been handed over, then darkened: a hover value of 236
        // becomes 186, and 30 becomes 0. Hue and saturation stay, and alpha becomes 255.
        const QColor hover = lower->getBackgroundColorActive().toHsv();
        // A value below 50 would leave the range: it stops at 0.
        const QColor darker =
            QColor::fromHsv(hover.hsvHue(), hover.hsvSaturation(), qMax(0, hover.value() - 50), 255);
        lower->setBackgroundColorActive(darker);
    }
    BoxLayout::addWidget(pair);
}

void BoxLayoutColor::addWidget(AweasomeFastSearch* search) {
    if (!search) {
        return;
    }
    BoxLayout::addWidget(search);
    // A search field takes only the active colours, and only on its button; the field itself is
    // added either way.
    if (activeColorsSet && search->getAwesomeBtn_search()) {
        search->getAwesomeBtn_search()->setActiveColors(activeColors[0], activeColors[1], activeColors[2]);
    }
}
