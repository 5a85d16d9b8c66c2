#include "app/CrashReporting.h"

#include "app/LogHandler.h"
#include "app/ReportUpload.h"
#include "platform/CrashHandler.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <thread>

namespace {

QString g_reportUrl;

// The dump scan. A process that ends through exit() without CleanUp (the
// display connection lost) must not destroy a joinable thread, which would
// abort it and leave a crash dump behind.
struct ScanThread {
    std::thread thread;
    ~ScanThread() {
        if (thread.joinable()) {
            thread.detach();
        }
    }
};
std::unique_ptr<ScanThread> g_scanThread;

QFileInfoList dumpEntries(const QString& folder) {
    QDir dir(folder);
    return dir.entryInfoList({QStringLiteral("*.dmp")}, QDir::Files,
                             QDir::Name | QDir::IgnoreCase);
}

// Runs in signal context: only async-signal-safe work.
void FilterCallback() {
    writeCollectedLogFromSignal();
}

// Runs in signal context after the dump was written. Nothing more can be done
// safely here; the next start finds the dump and sends it.
void MinidumpCallback(const char*, bool) {}

} // namespace

QString chooseDumpToSend(const QString& dumpFolder) {
    QString chosen;
    QDateTime newest;
    const QFileInfoList entries = dumpEntries(dumpFolder);
    for (const QFileInfo& info : entries) {
        if (info.size() > kMaxDumpSize) {
            continue;
        }
        if (!newest.isValid() || info.lastModified() >= newest) {
            newest = info.lastModified();
            chosen = info.absoluteFilePath();
        }
    }
    // Only the dumps looked at are removed: a crash during the scan may be
    // writing a new one right now, and it must survive for the next start.
    for (const QFileInfo& info : entries) {
        if (info.absoluteFilePath() != chosen) {
            QFile::remove(info.absoluteFilePath());
        }
    }
    return chosen;
}

bool hasCrashDumps(const QString& dumpFolder) {
    return !dumpEntries(dumpFolder).isEmpty();
}

namespace google_breakpad {

bool Init(const char* dumpFolder, const char* reportUrl, const char* logPath) {
    Q_UNUSED(logPath);
    g_reportUrl = QString::fromUtf8(reportUrl);
    const QString folder = QString::fromUtf8(dumpFolder);
    const QString url = g_reportUrl;
    g_scanThread = std::make_unique<ScanThread>();
    g_scanThread->thread = std::thread([folder, url] {
        const QString chosen = chooseDumpToSend(folder);
        if (!chosen.isEmpty()) {
            // Queued to the main thread by the uploader itself.
            StartHTTPUpload(chosen, url, true, false, nullptr, kReportVersion);
        }
    });
    return hxcrash::install(folder, &FilterCallback, &MinidumpCallback);
}

void CleanUp() {
    if (g_scanThread) {
        if (g_scanThread->thread.joinable()) {
            g_scanThread->thread.join();
        }
        g_scanThread.reset();
    }
    hxcrash::uninstall();
}

} // namespace google_breakpad
