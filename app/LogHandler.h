#pragma once
// The program's log: every message of the program and of the libraries goes
// through customMessageHandler, which stamps it, prints it and collects it in
// memory. The collected lines reach the log file only when the message
// "Save LOGS to file" is logged; the file is then cut to its last 1,000 lines.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Sets the folder of the log files (ends with "/"); created with mode 0700
// when missing. Must be called before the handler is installed.
void setLogFolder(const QString& folder);
QString logFolder();
// "<folder>HXLogFile.log" and the previous run's copy "<folder>HXLogFile.logcopy".
QString logFilePath();
QString logCopyPath();

// The text that makes the handler write the collected lines to the file.
extern const char* const kSaveLogsMessage;

// Formats one log line (without line end) as the handler does.
QString formatLogLine(QtMsgType type, const QString& message, const QDateTime& when);

void customMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Keeps the last maxLines lines of a text file, through a temporary file that
// replaces it; a file with fewer lines is left untouched. Returns false when
// the file could not be rewritten (it then stays as it was).
bool ShrinkFileSize(const QString& path, int maxLines);

// Turns the log file of the previous run into the copy "HXLogFile.logcopy".
void makeLogsFileCopy();

// The lines collected since the last write (for tests and the crash path).
QString collectedLogText();

// Writes the collected lines to the log file now, as "Save LOGS to file" does.
// Lines stay in memory when the file cannot be opened. Returns whether written.
bool writeCollectedLog();

// Called from the crash handler in signal context: appends the collected lines
// to the log file with async-signal-safe calls, unless another thread is in
// the middle of changing them.
void writeCollectedLogFromSignal();
