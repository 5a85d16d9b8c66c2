#pragma once
// The crash handler: on a fatal signal it writes a report "<id>.dmp" into a
// folder (signal, faulting address, back trace, loaded modules) using only
// async-signal-safe calls, then lets the signal end the process as usual.

#include <QString>

namespace hxcrash {

// Called in signal context; must be async-signal-safe.
using BeforeDump = void (*)();
using AfterDump = void (*)(const char* dumpPath, bool succeeded);

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an
// alternate stack. Returns false when the folder is empty or the handler
// could not be installed. A second call replaces the first.
bool install(const QString& dumpFolder, BeforeDump before = nullptr, AfterDump after = nullptr);

// Restores the previous signal actions.
void uninstall();

bool isInstalled();

} // namespace hxcrash
