#include "platform/PictureDecoder.h"

#include "platform/PictureDecoderAnswer.h"
#include "platform/PictureRule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcPictures)

namespace hxplatform {
namespace {

namespace wire = decoderwire;

const QString kDecoderName = QStringLiteral("hoardex-picture-decoder");
// Starting takes a Qt application and its picture plugins.
constexpr int kStartLimitMs = 20000;
// The most one picture handed back may take, whatever a caller allows.
constexpr qint64 kMostBytes = qint64(256) << 20;

QString seconds(int ms) {
    return QString::number(ms / 1000.0, 'g', 3);
}

// What /proc tells of process `pid`: the processor time it has used, in
// milliseconds (-1 when unknown), and its state letter ('R' while it runs or
// waits for a processor, 'S' asleep, 'T' stopped; 0 when unknown).
struct ProcessState {
    qint64 processorMs = -1;
    char state = 0;
};

ProcessState processStateOf(qint64 pid) {
    ProcessState result;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return result;
    }
    const QByteArray text = stat.readAll();
    // The command name, in parentheses, may hold blanks: count from after it.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return result;
    }
    result.state = fields.at(0).isEmpty() ? char(0) : fields.at(0).at(0);
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong(); // utime, stime
    result.processorMs = ticks * 1000 / qMax<long>(1, sysconf(_SC_CLK_TCK));
    return result;
}

// How long one exchange may take: `ms` of the decoder's processor time,
// so a busy computer does not make an ordinary picture late, and a few
// times that on the clock for a decoder that does not run at all. The
// clock counts only while the decoder neither runs nor waits for a
// processor: one that a busy computer gives little time is not late, one
// that sleeps or is stopped is.
class ExchangeLimit {
public:
    ExchangeLimit(qint64 pid, int ms, QString late, const DecoderLimits* action = nullptr)
        : m_pid(pid), m_ms(ms), m_clockMs(qint64(ms) * kClockFactor), m_start(processStateOf(pid).processorMs),
          m_late(std::move(late)), m_action(action) {
        m_wall.start();
    }

    // Why the exchange is over its limit; empty while it is not.
    QString expired() const {
        if (m_action && m_action->stopped && m_action->stopped->load()) {
            return m_action->stopReason;
        }
        if (m_action && m_action->deadline.hasExpired()) {
            return m_action->deadlineReason;
        }
        const ProcessState now = look();
        if (m_start >= 0 && now.processorMs >= 0 && now.processorMs - m_start > m_ms) {
            return m_late;
        }
        if (m_stalledMs > m_clockMs) {
            return QStringLiteral("the picture decoder did not answer within %1 s").arg(seconds(int(m_clockMs)));
        }
        return QString();
    }
    // The next wait, in milliseconds (at most 50, so that the decoder's
    // state is looked at often).
    int slice() const {
        look();
        qint64 left = m_clockMs - m_stalledMs;
        if (m_action && !m_action->deadline.isForever()) {
            left = qMin(left, m_action->deadline.remainingTime());
        }
        return int(qBound<qint64>(1, left, 50));
    }

private:
    // Counts the time since the last look as the state seen now.
    ProcessState look() const {
        const ProcessState now = processStateOf(m_pid);
        const qint64 elapsed = m_wall.elapsed();
        if (now.state != 'R') {
            m_stalledMs += elapsed - m_lastLookMs;
        }
        m_lastLookMs = elapsed;
        return now;
    }

    static constexpr int kClockFactor = 4;
    qint64 m_pid;
    int m_ms;
    qint64 m_clockMs;
    qint64 m_start;
    QElapsedTimer m_wall;
    mutable qint64 m_lastLookMs = 0;
    mutable qint64 m_stalledMs = 0; // on the clock while the decoder did not run
    QString m_late;
    const DecoderLimits* m_action; // the action's stop and deadline; not owned, may be null
};

class Decoder {
public:
    ~Decoder() { stop(true); }

    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    void end() { stop(true); }

    DecoderAnswer decode(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                         qint64 extraBytesPerPixel, const DecoderLimits& limits) {
        const int timeLimitMs = limits.timeLimitMs;
        DecoderAnswer answer;
        if (!m_process || m_process->state() != QProcess::Running) {
            const QString why = start(limits);
            if (!why.isEmpty()) {
                answer.why = why;
                answer.notStarted = true;
                return answer;
            }
        }
        wire::Request request;
        request.fitWidth = fitInside.isValid() ? fitInside.width() : -1;
        request.fitHeight = fitInside.isValid() ? fitInside.height() : -1;
        request.formatBytes = format.size();
        request.extraBytesPerPixel = extraBytesPerPixel;
        request.allowance = qBound<qint64>(0, limits.allowance, kMostBytes);
        request.workBytes = qBound<qint64>(request.allowance, limits.workBytes, decoderMostWorkBytes);
        request.maxPixels = limits.maxPixels > 0 ? limits.maxPixels : maxPicturePixels;
        request.bytes = bytes.size();
        const auto fail = [&](const QString& why) {
            answer = DecoderAnswer();
            answer.refused = true;
            answer.why = why;
            stop(false);
            return answer;
        };
        const ExchangeLimit limit(
            m_process->processId(), timeLimitMs,
            QStringLiteral("the picture took longer than the %1 s it may take to decode").arg(seconds(timeLimitMs)),
            &limits);
        if (m_process->write(reinterpret_cast<const char*>(&request), sizeof request) != qint64(sizeof request) ||
            m_process->write(format) != format.size() || m_process->write(bytes) != bytes.size()) {
            return fail(stopped());
        }
        while (m_process->bytesToWrite() > 0) {
            if (!m_process->waitForBytesWritten(limit.slice())) {
                const QString why = m_process->state() == QProcess::Running ? limit.expired() : stopped();
                if (!why.isEmpty()) {
                    return fail(why);
                }
            }
        }
        wire::Asked asked;
        asked.fitInside = fitInside;
        asked.extraBytesPerPixel = request.extraBytesPerPixel;
        asked.allowance = request.allowance;
        const qint64 pid = m_process->processId();
        const wire::Outcome outcome = wire::readAnswer(
            asked, [&](char* out, qint64 n, QString* why) { return readExactly(out, n, limit, why); },
            [pid](qint32 segment) {
                if (segment < 0) {
                    return -1;
                }
                const QByteArray path = QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(segment).toLocal8Bit();
                // Not blocking: a descriptor that names no memory file (a
                // pipe with no writer) must not keep the program waiting.
                return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            });
        if (outcome.broken) {
            return fail(outcome.answer.why);
        }
        answer = outcome.answer;
        // The picture is copied: the decoder may use its memory file again.
        if (!answer.image.isNull() && !tellCopied(limit)) {
            stop(false); // the picture is whole; the next one starts another decoder
            return answer;
        }
        if (outcome.endsAfter) {
            stop(true);
        }
        return answer;
    }

private:
    QString start(const DecoderLimits& limits) {
        stop(false);
        const int startLimitMs = limits.startLimitMs > 0 ? limits.startLimitMs : kStartLimitMs;
        const QString path = pictureDecoderPath();
        if (path.isEmpty()) {
            return QStringLiteral("the picture decoder %1 is missing beside the program").arg(kDecoderName);
        }
        m_process = std::make_unique<QProcess>();
        // The decoder says nothing on its output channel but its answers; what
        // the decoders it runs write about damaged pictures is not shown.
        m_process->setStandardErrorFile(QProcess::nullDevice());
        m_process->start(path, {QStringLiteral("--most-bytes"), QString::number(decoderMostWorkBytes)});
        char ready = 0;
        QString why;
        // The start limit is on the clock: a decoder that has not started
        // has used no processor time to count.
        const QString late = QStringLiteral("the picture decoder did not start within %1 s").arg(seconds(startLimitMs));
        const bool started = m_process->waitForStarted(startLimitMs);
        if (started && limits.belowWindow) {
            setpriority(PRIO_PROCESS, id_t(m_process->processId()), 10);
        }
        if (!started ||
            !readExactly(&ready, 1, ExchangeLimit(m_process->processId(), startLimitMs / 4, late, &limits), &why) ||
            ready != wire::readyByte) {
            why = QStringLiteral("the picture decoder could not be started: %1")
                      .arg(why.isEmpty() ? m_process->errorString() : why);
            qCWarning(lcPictures).noquote() << why;
            stop(false);
            return why;
        }
        return QString();
    }

    // Ends the decoder: by closing its input when it is idle (`gently`), by
    // killing it otherwise.
    void stop(bool gently) {
        if (!m_process) {
            return;
        }
        if (m_process->state() != QProcess::NotRunning) {
            if (gently) {
                m_process->closeWriteChannel();
                if (!m_process->waitForFinished(2000)) {
                    m_process->kill();
                    m_process->waitForFinished(2000);
                }
            } else {
                m_process->kill();
                m_process->waitForFinished(2000);
            }
        }
        m_process.reset();
    }

    // Writes copiedByte and waits until it is in the pipe; false when the
    // decoder is gone or no longer takes input within its limit.
    bool tellCopied(const ExchangeLimit& limit) {
        if (m_process->write(&wire::copiedByte, 1) != 1) {
            return false;
        }
        while (m_process->bytesToWrite() > 0) {
            if (!m_process->waitForBytesWritten(limit.slice()) &&
                (m_process->state() != QProcess::Running || !limit.expired().isEmpty())) {
                return false;
            }
        }
        return true;
    }

    QString stopped() const {
        if (m_process && m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::CrashExit) {
            return QStringLiteral("the picture decoder stopped while it decoded the picture (it may have run out of "
                                  "the memory it may take)");
        }
        return QStringLiteral("the picture decoder stopped while it decoded the picture");
    }

    bool readExactly(char* out, qint64 n, const ExchangeLimit& limit, QString* why) {
        qint64 got = 0;
        while (got < n) {
            if (m_process->bytesAvailable() == 0) {
                if (m_process->waitForReadyRead(limit.slice())) {
                    continue;
                }
                *why = m_process->state() == QProcess::Running ? limit.expired() : stopped();
                if (!why->isEmpty()) {
                    return false;
                }
                continue;
            }
            const qint64 read = m_process->read(out + got, n - got);
            if (read < 0) {
                *why = stopped();
                return false;
            }
            got += read;
        }
        return true;
    }

    std::unique_ptr<QProcess> m_process;
};

Decoder& threadDecoder() {
    thread_local Decoder decoder;
    return decoder;
}

} // namespace

namespace {
QString& decoderPathOverride() {
    static QString path;
    return path;
}
} // namespace

void setPictureDecoderPath(const QString& path) {
    decoderPathOverride() = path;
}

QString pictureDecoderPath() {
    if (!decoderPathOverride().isEmpty()) {
        return decoderPathOverride();
    }
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString& candidate :
         {folder + QLatin1Char('/') + kDecoderName, folder + QStringLiteral("/../libexec/hoardex/") + kDecoderName}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            return info.absoluteFilePath();
        }
    }
    return QString();
}

qint64 pictureDecoderProcessId() {
    return threadDecoder().processId();
}

void endPictureDecoder() {
    threadDecoder().end();
}

DecoderAnswer decodeInDecoder(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                              qint64 extraBytesPerPixel, qint64 allowance, int timeLimitMs) {
    DecoderLimits limits;
    limits.allowance = allowance;
    limits.workBytes = allowance;
    limits.timeLimitMs = timeLimitMs;
    return threadDecoder().decode(bytes, format, fitInside, extraBytesPerPixel, limits);
}

DecoderAnswer decodeInDecoder(const QByteArray& bytes, const QByteArray& format, const QSize& fitInside,
                              qint64 extraBytesPerPixel, const DecoderLimits& limits) {
    return threadDecoder().decode(bytes, format, fitInside, extraBytesPerPixel, limits);
}

} // namespace hxplatform
