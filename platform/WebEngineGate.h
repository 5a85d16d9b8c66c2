#pragma once
// Names the connection gate (ConnectionGate) to the embedded web engine.
// The engine reads its switches once, when its first page or profile is
// made, so this runs after the application object exists and before that.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hxplatform {

// Whether a Chromium switch would take the engine's connections around the
// gate or change what goes past it: proxy switches (--no-proxy-server,
// --proxy-server=, --proxy-pac-url=, --proxy-bypass-list=,
// --proxy-auto-detect, ...), QUIC and WebRTC switches. Switches are
// matched as Chromium reads them ("--name" or "-name", "=value" ignored),
// without regard to case.
bool isEngineRouteSwitch(const QString& argument);

// The text of QTWEBENGINE_CHROMIUM_FLAGS split into switches: at white
// space outside double quotes, the quotes taken away.
QStringList engineFlagArguments(const QString& flags);

// Takes such switches out of the program's arguments, which the engine
// reads too (the first, the program itself, stays); returns those taken
// out. Before the application object is made from the arguments.
QStringList dropEngineRouteSwitches(QStringList& arguments);

// The flags text the engine gets: the existing one without such switches
// (those taken out in *dropped), followed by the switches.
QString engineFlags(const QString& existing, const QStringList& switches, QStringList* dropped = nullptr);

// Starts the gate and puts its switches into QTWEBENGINE_CHROMIUM_FLAGS
// after what the environment set there, less the switches that would undo
// them; each switch dropped there or from the arguments (droppedArguments,
// from dropEngineRouteSwitches) is named in a warning. Refusals of the gate
// are logged with their host and reason. When the gate cannot start, the
// engine is named a proxy that answers nothing, so its pages reach nothing
// rather than go around the gate; false then, with the reason in *error.
bool startWebEngineGate(const QStringList& droppedArguments = QStringList(), QString* error = nullptr);

// The environment for a program this one starts (the program itself started
// again): this process's, with the engine flags as they were before the
// gate's switches were added, so the new process adds its own gate's.
QProcessEnvironment environmentForPrograms();

} // namespace hxplatform
