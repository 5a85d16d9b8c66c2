#include "app/LogSending.h"

#include "app/CrashReporting.h"
#include "app/LogHandler.h"
#include "app/ReportUpload.h"
#include "app/Startup.h"
#include "mainwindow/CDedorazor.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

void sendLogsToServer(const QString& endpoint, std::function<void(bool)> finished) {
    if (endpoint.isEmpty()) {
        qDebug() << "No report endpoint set; logs not sent";
        if (finished) {
            finished(false);
        }
        return;
    }
    const QFileInfo log(logFilePath());
    const QString copy = log.absolutePath() + QDir::separator() + log.completeBaseName() + QStringLiteral("_.") +
                         log.suffix();
    QFile::remove(copy);
    // Nothing the copy logs is collected into the file being copied.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    const bool copied = QFile::copy(log.absoluteFilePath(), copy);
    qInstallMessageHandler(previous);
    if (!copied) {
        qDebug() << "Failed - copy log file: " << log.absoluteFilePath() << "  to: " << copy;
        if (finished) {
            finished(false);
        }
        return;
    }
    // Both uploads report here; the caller hears once, when both ended.
    struct Progress {
        int pending = 2;
        bool allSent = true;
    };
    auto progress = std::make_shared<Progress>();
    auto oneDone = [progress, finished](bool ok) {
        progress->allSent = progress->allSent && ok;
        if (--progress->pending == 0 && finished) {
            finished(progress->allSent);
        }
    };
    // Every way out of an upload reports to oneDone, also a failure before sending.
    StartHTTPUpload(copy, endpoint, true, false, oneDone, kReportVersion);
    StartHTTPUpload(logCopyPath(), endpoint, true, false, oneDone, kReportVersion);
}

void checkAndSendLogsToServer(CDedorazor* dedorazor) {
    if (dedorazor && hasCrashDumps(reportFolder())) {
        dedorazor->OnSendLogs(true);
    }
}
