#pragma once
// Sending the log files to the report service: after a crash at start-up,
// and on the user's request.

#include <QString>
#include <functional>

class CDedorazor;

// Copies the log file to "HXLogFile_.log" (with the log handler removed, so
// the copy logs nothing) and uploads the copy and the previous run's log to
// endpoint. finished(sent) is called once both uploads ended; sent is true
// when both reached the server. With an empty endpoint nothing is copied or
// sent and finished(false) is called at once.
void sendLogsToServer(const QString& endpoint, std::function<void(bool sent)> finished);

// When crash dumps are left in the report folder, sends the logs silently.
void checkAndSendLogsToServer(CDedorazor* dedorazor);
