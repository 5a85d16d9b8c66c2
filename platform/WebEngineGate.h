#pragma once
// Names the connection gate (ConnectionGate) to the embedded web engine.
// The engine reads its switches once, when its first page or profile is
// made, so this runs after the application object exists and before that.

#include <QString>
#include <QStringList>

namespace hxplatform {

// Starts the gate and adds its switches to QTWEBENGINE_CHROMIUM_FLAGS,
// after what the environment already sets there (a later switch wins, so
// the gate's proxy holds). Refusals of the gate are logged with their host
// and reason. When the gate cannot start, the engine is named a proxy that
// answers nothing, so its pages reach nothing rather than go around the
// gate; false then, with the reason in *error.
bool startWebEngineGate(QString* error = nullptr);

// The flags text: the existing one followed by the switches.
QString joinedEngineFlags(const QString& existing, const QStringList& switches);

} // namespace hxplatform
