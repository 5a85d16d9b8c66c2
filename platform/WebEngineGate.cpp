#include "platform/WebEngineGate.h"

#include "platform/ConnectionGate.h"

#include <QCoreApplication>
#include <QDebug>

namespace hxplatform {

namespace {

constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// An address of the documentation range (192.0.2.0/24), which no network
// routes: a stand-in proxy that never answers.
const QStringList kNowhereSwitches{QStringLiteral("--proxy-server=http://192.0.2.1:9"),
                                   QStringLiteral("--proxy-bypass-list=<-loopback>"),
                                   QStringLiteral("--disable-quic"),
                                   QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp")};

} // namespace

QString joinedEngineFlags(const QString& existing, const QStringList& switches) {
    const QString own = switches.join(QLatin1Char(' '));
    const QString before = existing.trimmed();
    return before.isEmpty() ? own : before + QLatin1Char(' ') + own;
}

bool startWebEngineGate(QString* error) {
    ConnectionGate& gate = ConnectionGate::instance();
    QString reason;
    const bool started = gate.start(&reason);
    const QStringList switches = started ? gate.engineSwitches() : kNowhereSwitches;
    if (!started) {
        qWarning().noquote() << "the connection gate did not start; web pages reach nothing:" << reason;
        if (error) {
            *error = reason;
        }
    }
    qputenv(kFlagsVariable,
            joinedEngineFlags(QString::fromLocal8Bit(qgetenv(kFlagsVariable)), switches).toLocal8Bit());
    static bool logging = false;
    if (started && !logging) {
        logging = true;
        QObject::connect(&gate, &ConnectionGate::refused, QCoreApplication::instance(),
                         [](const QString& host, const QString& reason) {
                             qInfo().noquote() << "connection refused:" << host << "-" << reason;
                         });
    }
    return started;
}

} // namespace hxplatform
