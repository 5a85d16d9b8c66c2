#pragma once
// A push button with a round counter badge.

#include "widgets/AweasomePushButton.h"

class QLabel;

class AweasomeNotificationsPushButton : public AweasomePushButton {
    Q_OBJECT
public:
    AweasomeNotificationsPushButton(QWidget* parent, QColor badgeColor, fa::icon icon, QColor iconColor,
                                    double iconScale);

    // Places the badge (an ellipse) on the rectangle and keeps it.
    void moveNotification(QRect rect);
    // Factors of the button's width (x, sizes) and height (y).
    void moveNotification(double x, double y);
    void moveNotification(double x, double y, double size);
    void moveNotification(double x, double y, double width, double height);
    // The button's resize; the badge keeps its pixel place and size.
    void resize(QSize size);
    void resize(int width, int height);

    int getNotificationCounter() const { return notificationCounter; }
    void setNotificationCounter(int value) { notificationCounter = value; }

private:
    int notificationCounter = 0;
    QLabel* badge = nullptr;
    QRect badgeRect;
};
