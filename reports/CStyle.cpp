/*
 * Copies the application style's handle pictures into named members by position.
 */
#include "reports/CStyle.h"

#include "settings/CAppStyle.h"

CStyle::CStyle(const CAppStyle* appStyle) {
    if (!appStyle) {
        return;
    }
    // The application style keeps the pictures in this order.
    QImage* const targets[] = {&scaleImage,        &rotateImage,    &moveImage,       &contentScaleImage,
                               &contentResetImage, &dataFieldImage, &fieldTitleImage, &placeholderImage};
    // targets has eight entries, so handleImages may not hold more; reordering either side swaps
    // pictures.
    for (size_t i = 0; i < appStyle->handleImages.size(); ++i) {
        *targets[i] = appStyle->handleImages[i];
    }
}
