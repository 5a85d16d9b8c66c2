#pragma once
// Uploads of crash dumps and log files to the report service.

#include <QString>
#include <functional>

class QNetworkReply;

// Version the dumps and logs are sent with (written in hex into the name).
constexpr unsigned int kReportVersion = 0x070101;

// The name a file gets before it is sent: within its own folder,
// "<version hex>__" (left out for version 0), the file's complete base name,
// the time as "_dd_MM_yyyy hh-mm-ss." and its suffix.
QString uploadFileName(const QString& filePath, unsigned int version, const QDateTime& when);

// Sends one file as multipart form data (parts "type" = "mac" and "file") by
// POST to url. Must run on the main thread: from another thread the call is
// queued there and nullptr is returned. The file is renamed to its upload
// name first. When removeAfterUpload is set, the file is deleted only after
// the server answered with a 2xx status; on any failure it stays for a later
// try. quitWhenDone ends the event loop (0 on success, 1 on failure).
// onFinished receives whether the upload succeeded. An empty url sends
// nothing and reports failure.
QNetworkReply* StartHTTPUpload(const QString& filePath, const QString& url, bool removeAfterUpload,
                               bool quitWhenDone, std::function<void(bool ok)> onFinished, unsigned int version);
