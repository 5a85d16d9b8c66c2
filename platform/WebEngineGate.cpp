/*
 * Routes the embedded engine's connections by rewriting its flags variable in this process's
 * environment. The existing text is split into switches, those that concern routing are dropped,
 * and the gate's own, or those of a dead-end proxy when the gate fails, are appended. The first
 * start also saves the variable's earlier state in file-level variables, from which
 * environmentForPrograms restores it in the copy handed to a child process. Command-line arguments
 * go through the same test beforehand, and startWebEngineGate receives the dropped ones just to
 * warn about them.
 */
#include "platform/WebEngineGate.h"

#include "platform/ConnectionGate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QProcessEnvironment>

namespace hxplatform {

namespace {

constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// The engine flags as the environment set them before the gate's switches
// were added; unset when it set none.
bool g_flagsSaved = false;
// Tells a variable that was unset from one set to an empty text, which qgetenv alone does not.
bool g_flagsWereSet = false;
QByteArray g_flagsBefore;

// An address of the documentation range (192.0.2.0/24), which no network
// routes: a stand-in proxy that never answers.
const QStringList kNowhereSwitches{QStringLiteral("--proxy-server=http://192.0.2.1:9"),
                                   QStringLiteral("--proxy-bypass-list=<-loopback>"),
                                   QStringLiteral("--disable-quic"),
                                   QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp")};

// One switch of a flags text: as written (quotes kept) and as read.
struct FlagToken {
    // Goes back into the flags text, so that a quoted space still does not split the switch when
    // the text is read again.
    QString written;
    QString read;
};

// Splits in one pass, with quotes allowed inside a switch: --a="x y" -b gives a first token
// written as it stands and read as --a=x y, then -b. A quote left open runs to the end of the
// text.
QList<FlagToken> flagTokens(const QString& flags) {
    QList<FlagToken> tokens;
    FlagToken current;
    bool inToken = false;
    bool quoted = false;
    for (const QChar c : flags) {
        if (!quoted && c.isSpace()) {
            if (inToken) {
                tokens << current;
                current = FlagToken();
                inToken = false;
            }
            continue;
        }
        // Kept apart from the token's text, since a bare pair of quotes is a token too, although
        // it reads as empty.
        inToken = true;
        current.written += c;
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else {
            current.read += c;
        }
    }
    if (inToken) {
        tokens << current;
    }
    return tokens;
}

} // namespace

bool isEngineRouteSwitch(const QString& argument) {
    // Chromium takes "--" and "-" as switch prefixes here.
    if (!argument.startsWith(QLatin1Char('-'))) {
        return false;
    }
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // Without "=" indexOf gives -1, and left(-1) returns the whole name.
    name = name.left(name.indexOf(QLatin1Char('='))).toLower();
    // A match anywhere in the name counts, so "no-proxy-server" is caught by "proxy"; the value
    // after "=" has been cut off and cannot cause a match.
    for (const char* word : {"proxy", "quic", "webrtc", "peer-connection"}) {
        if (name.contains(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}

QStringList engineFlagArguments(const QString& flags) {
    QStringList arguments;
    for (const FlagToken& token : flagTokens(flags)) {
        arguments << token.read;
    }
    return arguments;
}

QStringList dropEngineRouteSwitches(QStringList& arguments) {
    QStringList dropped;
    // Runs from the back so that takeAt does not shift entries still to be visited; prepend then
    // restores the original order. Stopping at 1 spares the program's name, and an empty list
    // skips the loop.
    for (int i = arguments.size() - 1; i >= 1; --i) {
        if (isEngineRouteSwitch(arguments.at(i))) {
            dropped.prepend(arguments.takeAt(i));
        }
    }
    return dropped;
}

QString engineFlags(const QString& existing, const QStringList& switches, QStringList* dropped) {
    QStringList kept;
    for (const FlagToken& token : flagTokens(existing)) {
        if (isEngineRouteSwitch(token.read)) {
            if (dropped) {
                *dropped << token.read;
            }
        } else {
            kept << token.written;
        }
    }
    return (kept + switches).join(QLatin1Char(' '));
}

bool startWebEngineGate(const QStringList& droppedArguments, QString* error) {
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
    QStringList droppedFlags;
    // The dead-end switches each contain a word the route test matches, so a new call after a
    // failed start takes them out instead of piling them up.
    const QString flags = engineFlags(QString::fromLocal8Bit(qgetenv(kFlagsVariable)), switches, &droppedFlags);
    for (const QString& flag : droppedFlags) {
        qWarning().noquote() << "web engine switch dropped from" << kFlagsVariable << "(it would undo the connection gate):"
                             << flag;
    }
    for (const QString& argument : droppedArguments) {
        qWarning().noquote() << "web engine switch dropped from the command line (it would undo the connection gate):"
                             << argument;
    }
    // Only the first call saves, and it does so before qputenv below: a later one would find the
    // switches added here and take them for the user's own.
    if (!g_flagsSaved) {
        g_flagsSaved = true;
        g_flagsWereSet = qEnvironmentVariableIsSet(kFlagsVariable);
        g_flagsBefore = qgetenv(kFlagsVariable);
    }
    qputenv(kFlagsVariable, flags.toLocal8Bit());
    // Connected once per process, or repeated calls would log each refusal several times. A failed
    // start leaves this false, so a later successful one still connects.
    static bool logging = false;
    if (started && !logging) {
        logging = true;
        QObject::connect(&gate, &ConnectionGate::refused, QCoreApplication::instance(),
                         [](const QString& host, const QString& reason) {
                             qDebug().noquote() << "connection refused:" << host << "-" << reason;
                         });
    }
    return started;
}

QProcessEnvironment environmentForPrograms() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // If startWebEngineGate has not run, the variable was not touched here and the environment
    // passes on unchanged.
    if (g_flagsSaved) {
        if (g_flagsWereSet) {
            environment.insert(QString::fromLatin1(kFlagsVariable), QString::fromLocal8Bit(g_flagsBefore));
        } else {
            environment.remove(QString::fromLatin1(kFlagsVariable));
        }
    }
    return environment;
}

} // namespace hxplatform
