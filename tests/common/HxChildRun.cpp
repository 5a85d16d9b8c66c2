/*
 * Starts the running executable again for one class and function, directly or under unshare, and
 * gathers its exit code, output and network log. runChild first builds the command line for the
 * chosen network, then layers the environment, then waits in an event loop until the child
 * finishes, fails or runs out of time. The child knows itself by HX_TEST_CHILD, which runChild
 * sets and childClassRequested reads. A caller that wants a namespace asks
 * privateNetworkUnavailable first, since runChild does not check it.
 */
#include "tests/common/HxChildRun.h"

#include "tests/common/HxTest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

namespace hxtest {

namespace {

QString joinedPorts(const QList<int>& ports) {
    QStringList texts;
    for (int port : ports) {
        texts << QString::number(port);
    }
    return texts.join(QLatin1Char(','));
}

} // namespace

QString privateNetworkUnavailable() {
    if (geteuid() != 0) {
        return QStringLiteral("a private network namespace needs root");
    }
    // The probe starts a process and may wait ten seconds, so its answer is worked out once and
    // kept for the life of the process.
    static const QString why = [] {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
            return QStringLiteral("unshare or ip is missing");
        }
        QProcess probe;
        // Makes the namespaces for real, because root in a container may still lack the right to.
        probe.start(unshare, {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--fork"),
                              QStringLiteral("true")});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            return QStringLiteral("unshare could not make a network namespace: ") +
                   QString::fromLocal8Bit(probe.readAllStandardError());
        }
        return QString();
    }();
    return why;
}

bool childClassRequested(const char* testClass) {
    // An unset variable reads as an empty string, so an ordinary run matches no class name.
    return qEnvironmentVariable("HX_TEST_CHILD") == QLatin1String(testClass);
}

ChildResult runChild(const QString& testClass, const QString& function, const ChildOptions& options) {
    ChildResult result;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return result;
    }
    const QString logPath = dir.filePath(QStringLiteral("netwatch.json"));
    QStringList command{QCoreApplication::applicationFilePath(), testClass, function};
    command += options.arguments;
    QString program;
    QStringList arguments;
    switch (options.network) {
    case ChildNetwork::Shared:
        program = command.takeFirst();
        arguments = command;
        break;
    case ChildNetwork::Private:
        program = QStringLiteral("unshare");
        // The shell takes the word after its script as $0, here the executable, and the rest as
        // $@. Because of exec the test replaces the shell, and --kill-child makes it die with
        // unshare when a timeout kills that.
        arguments << QStringLiteral("--net") << QStringLiteral("--fork") << QStringLiteral("--kill-child")
                  << QStringLiteral("--") << QStringLiteral("sh") << QStringLiteral("-c")
                  << QStringLiteral("ip link set lo up && ip addr flush dev lo && exec \"$0\" \"$@\"") << command;
        break;
    case ChildNetwork::Watched:
        program = QStringLiteral("unshare");
        // An empty port list still becomes an (empty) argument, so the script's arguments keep
        // their places.
        arguments << QStringLiteral("--net") << QStringLiteral("--mount") << QStringLiteral("--fork")
                  << QStringLiteral("--kill-child") << QStringLiteral("--") << pythonProgram()
                  << QStringLiteral(HX_TEST_SOURCE_ROOT "/tests/common/netwatch.py") << logPath
                  << joinedPorts(options.udpPorts) << joinedPorts(options.tcpPorts) << QStringLiteral("--")
                  << command;
        break;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HX_TEST_CHILD"), testClass);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))) {
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    }
    // Applied last, so a caller's variable replaces any set above.
    for (const QString& name : options.environment.keys()) {
        environment.insert(name, options.environment.value(name));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(options.timeoutMs, &loop, &QEventLoop::quit);
    child.start(program, arguments);
    if (child.waitForStarted(10000)) {
        loop.exec();
    }
    // A killed child counts as crashed, so its exit code stays -1.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(10000);
    }
    result.output = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit && child.error() != QProcess::FailedToStart) {
        result.exitCode = child.exitCode();
    }
    // Has to be read before dir goes and removes it. Without a log file the result's log stays
    // empty.
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly)) {
        result.log = QJsonDocument::fromJson(log.readAll()).object();
    }
    return result;
}

} // namespace hxtest
