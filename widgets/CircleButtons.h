#pragma once
// The look of the round icon buttons of the field editors (Tags, image
// list) and of the other dialogs that borrow it.

#include "widgets/AweasomePushButtonContainer.h"

#include <QList>

// The scale the round-button rules work with: s, except 1.5 when the screen
// factor is 75 and s rounded to two decimals is 0.77.
double circleLayoutScale(double scale, int screenFactor);

// Sizes each button to int(25 * s) square with a circle background and its
// host to the button's size, and picks circle scale and paddings from the
// scale and the screen factor (getScaleFactor); a primary screen at most
// 1,366 px wide always gets circle scale 0.55.
void processCircleButtons(QList<AweasomePushButtonContainer> buttons, double scale);

// True when the primary screen is at most `width` pixels wide.
bool primaryScreenAtMost(int width);
