// Child process of the application tests.
//   crash <dump folder>                : installs the crash handler and crashes
//   send <lock folder> <key> <path>    : a second start handing over a path
//   anything else                      : the program itself, its window
//                                        played by WindowAgent (HX_AGENT_DIR)
#include "app/CrashReporting.h"
#include "app/Program.h"
#include "app/SingleInstance.h"
#include "tests/app/helper/WindowAgent.h"

#include <QCoreApplication>
#include <csignal>
#include <cstring>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "crash") == 0 || std::strcmp(mode, "send") == 0) {
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments();
        if (args.value(1) == QLatin1String("crash")) {
            google_breakpad::Init(args.value(2).toUtf8().constData(), "", "");
            std::raise(SIGSEGV);
            return 3;
        }
        SingleInstance instance(args.value(2), args.value(3));
        if (instance.acquire(0)) {
            return 2; // nobody was running
        }
        return instance.sendToRunning(args.value(4)) ? 0 : 1;
    }
    const QString folder = qEnvironmentVariable("HX_AGENT_DIR");
    const int code = runProgram(argc, argv, [folder](HX* window) { new WindowAgent(window, folder); });
    WindowAgent::log(folder, QStringLiteral("exit %1").arg(code));
    return code;
}
