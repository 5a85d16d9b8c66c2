// Switches of the web engine that would undo the connection gate, given in
// QTWEBENGINE_CHROMIUM_FLAGS or on the command line, are dropped with a
// warning before the engine starts: a page then still reaches a service of
// this computer only through the gate, which refuses it. When the gate
// cannot start, the engine's pages reach nothing at all.
#include "platform/ConnectionGate.h"
#include "platform/WebEngineGate.h"
#include "preview/CWebPage.h"
#include "tests/common/HxChildRun.h"
#include "tests/common/HxLocalService.h"
#include "tests/common/HxTest.h"
#include "tests/preview/WebHelpers.h"

#include <QProcess>
#include <QWebEnginePage>

namespace {

// Loads the address in a page of the engine that only the gate's
// credentials ready, with no request guard of ours: what keeps it from the
// service is the gate alone. True when the load failed.
bool loadFails(const QUrl& address) {
    QWebEnginePage page;
    joinConnectionGate(&page);
    QSignalSpy loads(&page, &QWebEnginePage::loadFinished);
    page.load(address);
    if (!loads.wait(webtest::kTimeoutMs)) {
        return false;
    }
    return !loads.first().first().toBool();
}

// The switches the engine gets that would undo the gate: those of the
// command line, and those of the flags before the gate's own.
QStringList routeSwitchesLeft() {
    QStringList left;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (hxplatform::isEngineRouteSwitch(argument)) {
            left << argument;
        }
    }
    QStringList flags = hxplatform::engineFlagArguments(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"));
    const hxplatform::ConnectionGate& gate = hxplatform::ConnectionGate::instance();
    const int own = gate.isRunning() ? gate.engineSwitches().size() : 4;
    for (const QString& flag : flags.mid(0, flags.size() - own)) {
        if (hxplatform::isEngineRouteSwitch(flag)) {
            left << flag;
        }
    }
    return left;
}

} // namespace

class TestEngineSwitches : public QObject {
    Q_OBJECT
private slots:
    void dropped_data() {
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QString>("routeSwitch");
        const QStringList switches{"--no-proxy-server", "--proxy-server=http://127.0.0.1:%PORT%",
                                   "--proxy-pac-url=http://127.0.0.1:%PORT%/proxy.pac", "--proxy-bypass-list=*",
                                   "--proxy-auto-detect", "--enable-quic", "--origin-to-force-quic-on=127.0.0.1:%PORT%",
                                   "--force-webrtc-ip-handling-policy=default"};
        for (const QString& s : switches) {
            QTest::addRow("environment: %s", qPrintable(s.section('=', 0, 0))) << false << s;
        }
        for (const QString& s : {QStringLiteral("--no-proxy-server"), QStringLiteral("-no-proxy-server"),
                                 QStringLiteral("--proxy-pac-url=http://127.0.0.1:%PORT%/proxy.pac")}) {
            QTest::addRow("command line: %s", qPrintable(s.section('=', 0, 0))) << true << s;
        }
    }
    void dropped() {
        QFETCH(bool, commandLine);
        QFETCH(QString, routeSwitch);
        hxtest::LocalService service;
        QVERIFY(service.start());
        routeSwitch.replace(QStringLiteral("%PORT%"), QString::number(service.port()));
        hxtest::ChildOptions options;
        options.environment.insert(QStringLiteral("HX_CHILD_TARGET"),
                                   QStringLiteral("http://127.0.0.1:%1/page").arg(service.port()));
        if (commandLine) {
            options.arguments << routeSwitch;
        } else {
            options.environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                                       QStringLiteral("--disable-gpu ") + routeSwitch);
        }
        const hxtest::ChildResult child =
            hxtest::runChild(QStringLiteral("EngineSwitchChild"), QStringLiteral("reachesNothing"), options);
        const QString output = QString::fromLocal8Bit(child.output);
        QVERIFY2(service.connections() == 0, qPrintable(service.log().join(QStringLiteral(" | "))));
        QVERIFY2(child.exitCode == 0, qPrintable(output.right(4000)));
        const QString warning = QStringLiteral("web engine switch dropped from %1 (it would undo the connection gate): %2")
                                    .arg(commandLine ? QStringLiteral("the command line")
                                                     : QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                                         routeSwitch);
        QVERIFY2(output.contains(warning), qPrintable(output.right(4000)));
    }

    // In a network namespace whose loopback has no address at the start the
    // gate cannot listen; the child then gives it its addresses and serves.
    void fallbackReachesNothing() {
        const QString unavailable = hxtest::privateNetworkUnavailable();
        if (!unavailable.isEmpty()) {
            QSKIP(qPrintable(unavailable));
        }
        hxtest::ChildOptions options;
        options.network = hxtest::ChildNetwork::Private;
        options.environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                                   QStringLiteral("--disable-gpu --no-proxy-server"));
        const hxtest::ChildResult child =
            hxtest::runChild(QStringLiteral("EngineSwitchChild"), QStringLiteral("fallback"), options);
        const QString output = QString::fromLocal8Bit(child.output);
        QVERIFY2(child.exitCode == 0, qPrintable(output.right(4000)));
        QVERIFY2(output.contains(QStringLiteral("the connection gate did not start; web pages reach nothing")),
                 qPrintable(output.right(4000)));
    }
};

// The child runs: the engine started with the switches given to it.
class EngineSwitchChild : public QObject {
    Q_OBJECT
private slots:
    void reachesNothing() {
        QVERIFY(hxplatform::ConnectionGate::instance().isRunning());
        QVERIFY(loadFails(QUrl(qEnvironmentVariable("HX_CHILD_TARGET"))));
        QCOMPARE(routeSwitchesLeft(), QStringList());
    }
    void fallback() {
        QVERIFY(!hxplatform::ConnectionGate::instance().isRunning());
        QCOMPARE(QProcess::execute(QStringLiteral("ip"), {"addr", "add", "127.0.0.1/8", "dev", "lo"}), 0);
        QCOMPARE(QProcess::execute(QStringLiteral("ip"), {"addr", "add", "::1/128", "dev", "lo"}), 0);
        hxtest::LocalService service;
        QVERIFY(service.start());
        QVERIFY(loadFails(QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(service.port()))));
        QVERIFY(loadFails(QUrl(QStringLiteral("http://[::1]:%1/page").arg(service.port()))));
        QVERIFY2(service.connections() == 0, qPrintable(service.log().join(QStringLiteral(" | "))));
        QCOMPARE(routeSwitchesLeft(), QStringList());
    }
};

HX_TEST(TestEngineSwitches)
[[maybe_unused]] static const int kChildRegistered =
    hxtest::childClassRequested("EngineSwitchChild")
        ? hxtest::registerTest("EngineSwitchChild", [] { return static_cast<QObject*>(new EngineSwitchChild); })
        : 0;
#include "tst_engineswitches.moc"
