// Child process of the application tests.
//   crash <dump folder>                : installs the crash handler and crashes
//   send <lock folder> <key> <path>    : a second start handing over a path
#include "app/CrashReporting.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("crash")) {
        google_breakpad::Init(args.value(2).toUtf8().constData(), "", "");
        std::raise(SIGSEGV);
        return 3;
    }
    if (args.value(1) == QLatin1String("send")) {
        SingleInstance instance(args.value(2), args.value(3));
        if (instance.acquire(0)) {
            return 2; // nobody was running
        }
        return instance.sendToRunning(args.value(4)) ? 0 : 1;
    }
    return 4;
}
