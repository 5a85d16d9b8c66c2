#pragma once
// A round icon button and the plain widget that hosts it; the host can clip
// the button when a layout runs out of room.

class AweasomePushButton;
class QWidget;

struct AweasomePushButtonContainer {
    // Marks the host transparent and borderless ("buttons_wgt").
    AweasomePushButtonContainer(QWidget* widget, AweasomePushButton* button);

    QWidget* widget = nullptr;
    AweasomePushButton* button = nullptr;
};
