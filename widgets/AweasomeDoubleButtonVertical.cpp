/*
 * Relays signals between two buttons so that they hover and check as one. An enter or leave signal
 * from one button calls the other's handler, and each relay drops the four hover connections first
 * and restores them afterwards, so signals raised by those calls cannot start another relay. The
 * checked state travels one way, from buttonOne to buttonTwo. The constructor uses both buttons
 * unchecked, so neither may be null.
 */
#include "widgets/AweasomeDoubleButtonVertical.h"

#include "widgets/AweasomePushButton.h"
#include "widgets/ScreenScale.h"
#include "widgets/VBoxLayoutColor.h"

#include <QBoxLayout>
#include <QTimer>

AweasomeDoubleButtonVertical::AweasomeDoubleButtonVertical(AweasomePushButton* upper, AweasomePushButton* lower,
                                                           QWidget* parent)
    : QWidget(parent) {
    layout = new VBoxLayoutColor(this);
    layout->setAlignment(Qt::AlignTop);
    buttonOne = upper;
    buttonTwo = lower;
    resize(size());
    layout->addWidget(buttonOne);
    layout->addWidget(buttonTwo);

    buttonTwo->setIconScale(1.0);
    buttonTwo->setPaddingIconTop(-7);
    buttonTwo->addStyleSheet(
        QStringLiteral("AweasomePushButton { padding-top: -7px; }  AweasomePopupMenu { background-color: white; }"));
    // Stays connected when connectProcess drops the hover connections. The slot is not virtual, so
    // a subclass that connects its own downButtonClick gets both calls, this one first.
    connect(buttonTwo, &AweasomePushButton::mousePressEventSignal, this,
            &AweasomeDoubleButtonVertical::downButtonClick);
    buttonOne->setTrackMouse(true);
    buttonTwo->setTrackMouse(true);
    connectProcess(true);
    connectChecked(true);
    buttonTwo->setCheckedColor(buttonOne);
    buttonTwo->setHoverColorImportantThanChecked(true);

    const int factor = getScaleFactor();
    // Only the two-button rule is applied below, because the lower button starts visible; the
    // other waits for setVisibleButtonTwo. At factors other than 75, 100 and 125 neither string is
    // assigned.
    if (factor == 75 || factor == 125) {
        styleSheetTwo = QStringLiteral("AweasomePushButton { padding-bottom: -1%; }");
        styleSheetOne = QStringLiteral("AweasomePushButton { padding-bottom: 12%; }");
    } else if (factor == 100) {
        styleSheetTwo = QStringLiteral("AweasomePushButton { padding-bottom: -2%; }");
        styleSheetOne = QStringLiteral("AweasomePushButton { padding-bottom: 11%; }");
    }
    buttonOne->addStyleSheet(styleSheetTwo);
    buttonTwo->setIconScale(0.65);
}

// Deleting the layout takes it off this widget's child list, so QWidget's destructor does not
// delete it again. The buttons outlive the layout and go as children.
AweasomeDoubleButtonVertical::~AweasomeDoubleButtonVertical() { delete layout; }

void AweasomeDoubleButtonVertical::resize(int width, int height) {
    if (!buttonOne || !buttonTwo) {
        QWidget::resize(width, height);
        return;
    }
    if (visibleButtonTwo) {
        // The product is truncated and the lower button gets the rest: height 99 gives 79 and 20.
        // The width is read back from buttonOne, so the lower button and the pair follow whatever
        // width it settled on.
        buttonOne->resize(width, int(height * 0.8));
        buttonTwo->resize(buttonOne->width(), height - buttonOne->height());
    } else {
        buttonOne->resize(width, height);
        buttonTwo->resize(buttonOne->width(), 0);
    }
    QWidget::resize(buttonOne->width(), height);
}

void AweasomeDoubleButtonVertical::setVisibleButtonTwo(bool visible) {
    if (!buttonTwo) {
        return;
    }
    if (visible && !visibleButtonTwo) {
        buttonOne->addStyleSheet(styleSheetTwo);
    } else if (!visible && visibleButtonTwo) {
        buttonOne->addStyleSheet(styleSheetOne);
    }
    // Must precede the resize, which reads this flag: hiding the lower button of a pair 100 high
    // turns 80 and 20 into 100 and 0.
    visibleButtonTwo = visible;
    buttonTwo->setVisible(visible);
    resize(size());
}

bool AweasomeDoubleButtonVertical::getMouseEntered() const {
    return (buttonOne && buttonOne->getMouseEntered()) || (buttonTwo && buttonTwo->getMouseEntered());
}

void AweasomeDoubleButtonVertical::leaveEvent() {
    for (AweasomePushButton* button : {buttonOne, buttonTwo}) {
        if (button && button->getMouseEntered()) {
            button->leaveEvent();
        }
    }
}

void AweasomeDoubleButtonVertical::connectProcess(bool on) {
    // Old connections go first, so two calls with true do not make each relay run twice.
    // Disconnecting an empty handle only returns false.
    for (QMetaObject::Connection& connection : hover) {
        disconnect(connection);
        connection = {};
    }
    if (!on) {
        return;
    }
    hover[0] = connect(buttonOne, &AweasomePushButton::enterEventSignal, this,
                       &AweasomeDoubleButtonVertical::processEnterMouse);
    hover[1] = connect(buttonTwo, &AweasomePushButton::enterEventSignal, this,
                       &AweasomeDoubleButtonVertical::processEnterMouse);
    hover[2] = connect(buttonOne, &AweasomePushButton::leaveEventSignal, this,
                       &AweasomeDoubleButtonVertical::processLeaveMouseOne);
    hover[3] = connect(buttonTwo, &AweasomePushButton::leaveEventSignal, this,
                       &AweasomeDoubleButtonVertical::processLeaveMouseTwo);
}

void AweasomeDoubleButtonVertical::connectProcessTrue() { connectProcess(true); }

void AweasomeDoubleButtonVertical::connectChecked(bool on) {
    disconnect(checkedConnection);
    checkedConnection = {};
    if (on) {
        checkedConnection = connect(buttonOne, &AweasomePushButton::checkedChangedSignal, this,
                                    &AweasomeDoubleButtonVertical::processChecked);
    }
}

void AweasomeDoubleButtonVertical::processEnterMouse() {
    connectProcess(false);
    buttonOne->enterEvent();
    buttonTwo->enterEvent();
    connectProcess(true);
}

void AweasomeDoubleButtonVertical::processLeaveMouseOne() {
    connectProcess(false);
    buttonTwo->leaveEvent();
    connectProcess(true);
}

void AweasomeDoubleButtonVertical::processLeaveMouseTwo() {
    connectProcess(false);
    buttonOne->leaveEvent();
    connectProcess(true);
}

void AweasomeDoubleButtonVertical::downButtonClick(QMouseEvent*) {
    connectProcess(false);
    buttonTwo->leaveEventWrapper();
    buttonOne->leaveEvent();
    // Until this fires, enter signals are not relayed, so the hover just ended does not spread to
    // both buttons again. With this as context, the call is dropped if the pair is destroyed
    // first.
    QTimer::singleShot(200, this, &AweasomeDoubleButtonVertical::connectProcessTrue);
}

void AweasomeDoubleButtonVertical::processChecked(bool checked) {
    connectChecked(false);
    buttonTwo->setChecked(checked);
    connectChecked(true);
}
