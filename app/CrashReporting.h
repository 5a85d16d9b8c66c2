#pragma once
// Crash reporting around our crash handler: at start a scan thread keeps the
// newest usable dump of the dump folder and hands it to the uploader; the
// handler writes the in-memory log and a dump when the program crashes.

#include <QString>

// Largest dump that is sent (one byte under 50 MiB).
constexpr qint64 kMaxDumpSize = 0x31FFFFF;

// Chooses the newest "*.dmp" (any case) of the folder that is at most
// kMaxDumpSize bytes, deletes every other entry matching the pattern and
// returns the chosen path (empty when there is none).
QString chooseDumpToSend(const QString& dumpFolder);

// True when the folder holds a "*.dmp" file (any case).
bool hasCrashDumps(const QString& dumpFolder);

namespace google_breakpad {

// Stores the report endpoint, starts the scan thread and installs the crash
// handler for the dump folder. logPath is not used. An empty endpoint sends
// nothing (the dump stays for a later start).
bool Init(const char* dumpFolder, const char* reportUrl, const char* logPath);

// Joins the scan thread and removes the crash handler.
void CleanUp();

} // namespace google_breakpad
