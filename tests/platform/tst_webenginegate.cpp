// The web engine's switches: the gate's come after what the environment
// already set, less the proxy, QUIC and WebRTC switches that would undo
// them there or on the command line, and the test harness (like the
// program) has put them in place before any web page.
#include "platform/ConnectionGate.h"
#include "platform/WebEngineGate.h"
#include "tests/common/HxTest.h"

class TestWebEngineGate : public QObject {
    Q_OBJECT
private slots:
    void routeSwitches_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("route");
        QTest::addRow("no proxy") << "--no-proxy-server" << true;
        QTest::addRow("one dash") << "-no-proxy-server" << true;
        QTest::addRow("upper case") << "--NO-PROXY-SERVER" << true;
        QTest::addRow("proxy server") << "--proxy-server=http://10.0.0.1:3128" << true;
        QTest::addRow("pac address") << "--proxy-pac-url=http://wpad/wpad.dat" << true;
        QTest::addRow("bypass list") << "--proxy-bypass-list=*" << true;
        QTest::addRow("auto-detect") << "--proxy-auto-detect" << true;
        QTest::addRow("windows resolver") << "--winhttp-proxy-resolver" << true;
        QTest::addRow("quic on") << "--enable-quic" << true;
        QTest::addRow("quic forced") << "--origin-to-force-quic-on=example.com:443" << true;
        QTest::addRow("quic version") << "--quic-version=h3-29" << true;
        QTest::addRow("webrtc policy") << "--force-webrtc-ip-handling-policy=default" << true;
        QTest::addRow("webrtc check") << "--enforce-webrtc-ip-permission-check" << true;
        QTest::addRow("webrtc loopback") << "--allow-loopback-in-peer-connection" << true;
        QTest::addRow("webrtc stun trial") << "--webrtc-stun-probe-trial=x" << true;
        QTest::addRow("other switch") << "--disable-gpu" << false;
        QTest::addRow("a value only") << "--lang=proxy-server" << false;
        QTest::addRow("not a switch") << "no-proxy-server" << false;
        QTest::addRow("end of switches") << "--" << false;
    }
    void routeSwitches() {
        QFETCH(QString, argument);
        QFETCH(bool, route);
        QCOMPARE(hxplatform::isEngineRouteSwitch(argument), route);
    }

    // The gate's switches come after what the environment set, less what
    // would undo them; what is kept keeps its spelling.
    void flags_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("dropped");
        QTest::addRow("nothing set") << "" << "--a --b" << QStringList();
        QTest::addRow("blanks only") << "  " << "--a --b" << QStringList();
        QTest::addRow("set before") << " --disable-gpu " << "--disable-gpu --a --b" << QStringList();
        QTest::addRow("no proxy") << "--disable-gpu --no-proxy-server" << "--disable-gpu --a --b"
                                  << QStringList{"--no-proxy-server"};
        QTest::addRow("another proxy") << "--proxy-server=http://10.0.0.1:3128 --disable-gpu"
                                       << "--disable-gpu --a --b" << QStringList{"--proxy-server=http://10.0.0.1:3128"};
        QTest::addRow("quoted") << "\"--proxy-pac-url=http://x/p.pac\" --disable-gpu" << "--disable-gpu --a --b"
                                << QStringList{"--proxy-pac-url=http://x/p.pac"};
        QTest::addRow("quotes inside") << "--proxy-bypass-list=\"<-loopback> ;*\"" << "--a --b"
                                       << QStringList{"--proxy-bypass-list=<-loopback> ;*"};
        QTest::addRow("tabs and new lines") << "--disable-gpu\t--enable-quic\n--quic-version=h3" << "--disable-gpu --a --b"
                                            << QStringList{"--enable-quic", "--quic-version=h3"};
        QTest::addRow("a kept value with blanks") << "--lang=\"en US\" --no-proxy-server" << "--lang=\"en US\" --a --b"
                                                  << QStringList{"--no-proxy-server"};
    }
    void flags() {
        QFETCH(QString, existing);
        QFETCH(QString, flags);
        QFETCH(QStringList, dropped);
        QStringList took;
        QCOMPARE(hxplatform::engineFlags(existing, {"--a", "--b"}, &took), flags);
        QCOMPARE(took, dropped);
    }

    void commandLine() {
        QStringList arguments{"/usr/bin/--proxy-server=x", "--no-proxy-server", "Coins.hx", "-proxy-pac-url=http://x",
                              "-style=fusion", "--enable-quic"};
        const QStringList dropped = hxplatform::dropEngineRouteSwitches(arguments);
        QCOMPARE(arguments, (QStringList{"/usr/bin/--proxy-server=x", "Coins.hx", "-style=fusion"}));
        QCOMPARE(dropped, (QStringList{"--no-proxy-server", "-proxy-pac-url=http://x", "--enable-quic"}));
    }

    void harnessStartedTheGate() {
        const hxplatform::ConnectionGate& gate = hxplatform::ConnectionGate::instance();
        QVERIFY(gate.isRunning());
        const QString flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
        const QStringList switches = gate.engineSwitches();
        QVERIFY(switches.contains(QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(gate.port())));
        QVERIFY(switches.contains(QStringLiteral("--proxy-bypass-list=<-loopback>")));
        QVERIFY(flags.endsWith(switches.join(' ')));
    }

    // A program started again from this one gets the engine flags without
    // this process's gate switches, which its own gate replaces (it would
    // drop them, with a warning each); what the environment set stays.
    void programsGetTheFlagsBeforeTheGate() {
        const QString variable = QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS");
        const QString flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
        QVERIFY(flags.contains(QStringLiteral("--proxy-server=")));
        const QProcessEnvironment environment = hxplatform::environmentForPrograms();
        const QString given = environment.value(variable);
        QVERIFY2(!given.contains(QStringLiteral("--proxy-server=")), qPrintable(given));
        QVERIFY2(!given.contains(QStringLiteral("--proxy-bypass-list")), qPrintable(given));
        // The harness starts the tests with the flags the web tests need.
        QVERIFY2(flags.startsWith(given), qPrintable(given + " | " + flags));
    }

    // A refusal reaches the log with its host and reason: the log writes the
    // text of debug, warning and critical messages (an information message
    // keeps only its date).
    void refusalsAreLoggedWithTheirText() {
        static QList<QPair<QtMsgType, QString>> seen;
        seen.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) { seen.append({type, text}); });
        emit hxplatform::ConnectionGate::instance().refused(QStringLiteral("fake.test"), QStringLiteral("Refused: why"));
        qInstallMessageHandler(previous);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().second, QStringLiteral("connection refused: fake.test - Refused: why"));
        QVERIFY(seen.first().first == QtDebugMsg || seen.first().first == QtWarningMsg);
    }
};

HX_TEST(TestWebEngineGate)
#include "tst_webenginegate.moc"
