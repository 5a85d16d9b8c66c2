/*
 * Sets the size, background, circle scale and paddings of round icon buttons. The caller's scale
 * gives the pixel sizes directly, while circleLayoutScale combines it with the screen factor into
 * a value that only selects the branch for circle scale and paddings. A narrow primary screen has
 * the last word on the circle scale.
 */
#include "widgets/CircleButtons.h"

#include "widgets/AweasomePushButton.h"
#include "widgets/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QtMath>

double circleLayoutScale(double scale, int screenFactor) {
    // Rounding lets nearby values match: 0.768 becomes 77 and yields 1.5, while 0.764 becomes 76
    // and is returned unchanged.
    if (screenFactor == 75 && qRound(scale * 100.0) == 77) {
        return 1.5;
    }
    return scale;
}

bool primaryScreenAtMost(int width) {
    // Without a screen the answer is false, which leaves the small-screen rule off.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().width() <= width;
}

void processCircleButtons(QList<AweasomePushButtonContainer> buttons, double scale) {
    const int factor = getScaleFactor();
    const double t = circleLayoutScale(scale, factor);
    const bool smallScreen = primaryScreenAtMost(1366);
    for (const AweasomePushButtonContainer& entry : buttons) {
        AweasomePushButton* button = entry.button;
        if (!button) {
            continue;
        }
        button->setEnableNativePaintEvent(false);
        // Uses scale, not t: at 0.77 the button is int(19.25) = 19 pixels, even where t is 1.5.
        const int n = int(25 * scale);
        button->resize(n, n);
        if (entry.widget) {
            entry.widget->resize(button->size());
            entry.widget->setProperty("wgt_asdf_adf", true);
            entry.widget->setStyleSheet(
                QStringLiteral("QWidget[wgt_asdf_adf=true] { background: transparent; border: none; }"));
        }
        button->setBackgroundColor(QColor(Qt::transparent));
        const int m = int(50 * scale);
        button->setIconSize(m, m);
        button->setIconCircleBackground(true, QColor(Qt::transparent), QColor(QStringLiteral("#ECECEC")));
        // Exact comparison works for the substituted 1.5, which a double holds exactly. At t =
        // 1.5, a factor other than 75, 100 or 125 leaves circle scale and paddings untouched.
        if (t == 1.0) {
            button->setIconCircleScale(0.55);
        } else if (t != 1.5) {
            button->setIconCircleScale(0.8);
            button->setPaddingIconTop(-1);
        } else if (factor == 100 || factor == 125) {
            button->setIconCircleScale(0.7);
            button->setPaddingIconLeft(-1);
        } else if (factor == 75) {
            button->setIconCircleScale(0.4);
            button->setPaddingIconLeft(0);
            button->setPaddingIconTop(0);
        }
        // Must follow the branches to replace their circle scale; their paddings stay.
        if (smallScreen) {
            button->setIconCircleScale(0.55);
        }
        button->addStyleSheet(QStringLiteral("AweasomePushButton { padding-top: -2px; padding-left: 1px; }"));
        button->addStyleSheet(QStringLiteral("AweasomePushButton { border: none; }"));
        button->setIconAlignVertical(true);
    }
}
