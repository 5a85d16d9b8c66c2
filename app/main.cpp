// Hoardex start-up and exit.
#include "app/Program.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    // The desktop entry's name, so the desktop puts the window with its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral(HX_APP_ID));
    return runProgram(argc, argv);
}
