// The web engine's switches: the gate's come after what the environment
// already set, and the test harness (like the program) has put them in
// place before any web page.
#include "platform/ConnectionGate.h"
#include "platform/WebEngineGate.h"
#include "tests/common/HxTest.h"

class TestWebEngineGate : public QObject {
    Q_OBJECT
private slots:
    void joinedFlags_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("joined");
        QTest::addRow("nothing set") << "" << "--a --b";
        QTest::addRow("blanks only") << "  " << "--a --b";
        QTest::addRow("set before") << " --disable-gpu " << "--disable-gpu --a --b";
        // A proxy of the user's own comes first, so the gate's wins.
        QTest::addRow("another proxy") << "--proxy-server=http://10.0.0.1:3128" << "--proxy-server=http://10.0.0.1:3128 --a --b";
    }
    void joinedFlags() {
        QFETCH(QString, existing);
        QFETCH(QString, joined);
        QCOMPARE(hxplatform::joinedEngineFlags(existing, {"--a", "--b"}), joined);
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
};

HX_TEST(TestWebEngineGate)
#include "tst_webenginegate.moc"
