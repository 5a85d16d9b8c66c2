#include "app/LogHandler.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

const char* const kSaveLogsMessage = "Save LOGS to file";

namespace {

// The collected lines, kept as UTF-8 so the crash path can write them with
// write(2). Guarded by g_mutex; g_busy tells the crash path that the buffer
// is being changed and must not be read.
QByteArray gLogString;
std::mutex g_mutex;
std::atomic<bool> g_busy{false};
QString g_folder;
// The log file path as a C string, prepared in advance for the crash path.
char g_logPathC[4096] = {0};

// Marks the buffer busy while the guard lives.
struct BusyGuard {
    BusyGuard() { g_busy.store(true, std::memory_order_release); }
    ~BusyGuard() { g_busy.store(false, std::memory_order_release); }
};

bool appendToLogFile(const QByteArray& bytes) {
    QFile file(logFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    // The log may hold paths and names of the user's collections: owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return ok;
}

} // namespace

void setLogFolder(const QString& folder) {
    g_folder = folder.endsWith('/') ? folder : folder + '/';
    QDir().mkpath(g_folder);
    QFile::setPermissions(g_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = QFile::encodeName(logFilePath());
    const size_t n = std::min(sizeof(g_logPathC) - 1, size_t(path.size()));
    std::memcpy(g_logPathC, path.constData(), n);
    g_logPathC[n] = 0;
}

QString logFolder() {
    return g_folder;
}

QString logFilePath() {
    return g_folder + QStringLiteral("HXLogFile.log");
}

QString logCopyPath() {
    return g_folder + QStringLiteral("HXLogFile.logcopy");
}

QString formatLogLine(QtMsgType type, const QString& message, const QDateTime& when) {
    QString line = QStringLiteral("[%1] ").arg(when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    switch (type) {
    case QtDebugMsg:
        line += QStringLiteral("{Debug} \t\t %1").arg(message);
        break;
    case QtWarningMsg:
        line += QStringLiteral("{Warning} \t %1").arg(message);
        break;
    case QtCriticalMsg:
        line += QStringLiteral("{Critical} \t %1").arg(message);
        break;
    default:
        // Information messages keep only the date prefix.
        break;
    }
    return line;
}

void customMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::abort();
    }
    const QString line = formatLogLine(type, message, QDateTime::currentDateTime());
    const QByteArray utf8 = line.toUtf8();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        BusyGuard busy;
        gLogString += utf8;
        gLogString += '\n';
    }
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (message == QLatin1String(kSaveLogsMessage)) {
        writeCollectedLog();
    }
}

QString collectedLogText() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return QString::fromUtf8(gLogString);
}

bool writeCollectedLog() {
    if (g_folder.isEmpty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Each batch ends with one empty line, as the log has always looked.
    if (!appendToLogFile(gLogString + '\n')) {
        // Keep the lines: a later write may succeed.
        return false;
    }
    {
        BusyGuard busy;
        gLogString.clear();
    }
    ShrinkFileSize(logFilePath(), 1000);
    return true;
}

void writeCollectedLogFromSignal() {
    if (g_logPathC[0] == 0 || g_busy.load(std::memory_order_acquire)) {
        return;
    }
    const int fd = ::open(g_logPathC, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0) {
        return;
    }
    const char* data = gLogString.constData();
    ssize_t left = gLogString.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n <= 0) {
            break;
        }
        data += n;
        left -= n;
    }
    ::close(fd);
}

bool ShrinkFileSize(const QString& path, int maxLines) {
    QFile file(path);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        lines << in.readLine();
    }
    file.close();
    if (lines.size() < maxLines) {
        return true;
    }
    // Rewrite through a temporary file, so a failure leaves the old log whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream stream(&out);
    for (int i = std::max(0, int(lines.size()) - maxLines); i < lines.size(); ++i) {
        stream << lines.at(i) << '\n';
    }
    stream.flush();
    if (!out.commit()) {
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void makeLogsFileCopy() {
    const QString log = logFilePath();
    if (!QFile::exists(log)) {
        return;
    }
    const QString copy = logCopyPath();
    if (QFile::exists(copy)) {
        QFile::remove(copy);
    }
    if (QFile::copy(log, copy)) {
        QFile::remove(log);
    }
}
