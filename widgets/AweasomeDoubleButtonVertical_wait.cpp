/*
 * Spins a nested event loop until the timer quits it, so other slots can run before wait returns
 * to its caller.
 */
#include "widgets/AweasomeDoubleButtonVertical.h"

#include <QEventLoop>
#include <QTimer>

void AweasomeDoubleButtonVertical::wait(int ms) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}
