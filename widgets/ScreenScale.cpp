#include "widgets/ScreenScale.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace {
int g_scaleScreenWidth = 0;
}

int scaleScreenWidth() {
    return g_scaleScreenWidth;
}

void setScaleScreenWidth(int width) {
    g_scaleScreenWidth = width;
}

// With 1920 pixels at start and 2560 now, 256000 / 1920 gives 133. The width is read afresh on
// each call, so the result follows a change of the primary screen or its resolution.
int getScaleFactor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 0;
    // Without a reference width there is nothing to compare with.
    const int factor = g_scaleScreenWidth > 0 && width > 0 ? width * 100 / g_scaleScreenWidth : 100;
    qDebug() << "getScaleFactor" << width << g_scaleScreenWidth << factor;
    if (screen) {
        qDebug() << "desktop" << screen->virtualGeometry().size();
    }
    return factor;
}
