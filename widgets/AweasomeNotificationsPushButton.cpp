#include "widgets/AweasomeNotificationsPushButton.h"

#include <QLabel>
#include <QRegion>

AweasomeNotificationsPushButton::AweasomeNotificationsPushButton(QWidget* parent, QColor badgeColor, fa::icon icon,
                                                                 QColor iconColor, double iconScale)
    : AweasomePushButton(parent, icon, iconColor, iconScale, false, true) {
    badge = new QLabel(QStringLiteral("22"), this);
    badge->setAlignment(Qt::AlignCenter);
    // The badge's own declarations sit in a rule of their own: after the
    // button's rules, bare declarations would make Qt reject the sheet.
    badge->setStyleSheet(styleSheet() + QStringLiteral("QLabel { color: white; font: 7.5pt; font-weight: bold;  "
                                                       "background-color: rgb(%1, %2, %3); }")
                                            .arg(badgeColor.red())
                                            .arg(badgeColor.green())
                                            .arg(badgeColor.blue()));
    moveNotification(QRect(int(0.3 * width()), int(0.05 * height()), int(0.205 * width()), int(0.205 * width())));
}

void AweasomeNotificationsPushButton::moveNotification(QRect rect) {
    badge->move(rect.topLeft());
    badge->resize(rect.size());
    badge->setMask(QRegion(QRect(QPoint(0, 0), rect.size()), QRegion::Ellipse));
    badgeRect = rect;
}

void AweasomeNotificationsPushButton::moveNotification(double x, double y) {
    moveNotification(QRect(int(width() * x), int(height() * y), badge->width(), badge->height()));
}

void AweasomeNotificationsPushButton::moveNotification(double x, double y, double size) {
    const int side = int(size * width());
    moveNotification(QRect(int(x * width()), int(height() * y), side, side));
}

void AweasomeNotificationsPushButton::moveNotification(double x, double y, double w, double h) {
    // The height factor is taken of the width as well, so the badge keeps
    // its shape when the button is not square.
    moveNotification(QRect(int(x * width()), int(height() * y), int(w * width()), int(h * width())));
}

void AweasomeNotificationsPushButton::resize(QSize size) {
    resize(size.width(), size.height());
}

void AweasomeNotificationsPushButton::resize(int width, int height) {
    AweasomePushButton::resize(width, height);
    moveNotification(badgeRect);
}
