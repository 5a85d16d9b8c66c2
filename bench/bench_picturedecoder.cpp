// Pictures from outside decoded in the program's picture decoder process
// against the same decode in the program itself (what every picture from
// outside cost before it moved there), for ordinary photos of 4000 x 3000
// pixels:
//   BM_OrdinaryPicture/<kind>/<where>
//     kind 0: JPEG whole (an image store import), 1: PNG whole,
//          2: JPEG at 64 x 64 (a look-up result's row), 3: PNG at 64 x 64;
//     where 0: in the program (the picture rule, in process),
//           1: in the decoder process (PictureBudget).
// Counters: ms_per_picture and cpu_ms_per_picture (the processor time of
// this process and, on the decoder's runs, of the decoder), and on the
// decoder's runs ratio_to_in_process and cpu_ratio_to_in_process (against
// the in-process run of the same kind measured just before) and
// decoder_wait_ms_per_picture, the time the decoder waited for a processor
// once it could run (a loaded machine's share of the wall time). Each run
// reads one byte of every page of the picture it got, as showing it would.
// One picture of the same kind is decoded before the timed ones, its wall
// time first_ms (first_ratio_to_in_process on the decoder's runs): through
// the decoder it pays for the memory file the decoder then keeps for the
// next picture, and in both for the first pages of a picture's size.
// own_mb_held_per_picture is what the program's own (anonymous) memory grew
// by while it held the picture, with own_mb_ratio_to_in_process on the
// decoder's runs: the program copies the decoder's picture out of the
// decoder's memory file into memory of its own, as its own decode holds
// the picture in its heap, so the two hold the same.
#include "platform/PictureBudget.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureRule.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

namespace picturedecoder {

// Smooth colours with noise, so the file packs like a photo.
QByteArray photoFile(const char* format) {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator noise(11);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int n = int(noise.bounded(12));
            row[x] = qRgb((x / 16 + n) & 0xff, (y / 12 + n) & 0xff, ((x + y) / 28 + n) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

const QByteArray& fileOf(int kind) {
    static const QByteArray jpeg = photoFile("JPG");
    static const QByteArray png = photoFile("PNG");
    return kind == 1 || kind == 3 ? png : jpeg;
}

std::map<int, double>& inProcessMs() {
    static std::map<int, double> ms;
    return ms;
}

std::map<int, double>& inProcessCpuMs() {
    static std::map<int, double> ms;
    return ms;
}

std::map<int, double>& inProcessFirstMs() {
    static std::map<int, double> ms;
    return ms;
}

// One picture of `bytes` fitted inside `fit`, in the decoder or in the
// program, with one byte of each of its pages read.
bool decodeOne(const QByteArray& bytes, const QSize& fit, bool inDecoder) {
    QImage image;
    if (inDecoder) {
        hxplatform::PictureBudget budget;
        image = budget.decode(bytes, fit);
    } else {
        image = hxplatform::decodeByRule(bytes, QByteArray(), fit, 0, hxplatform::PictureBudget::actionBytes).image;
    }
    const uchar* bits = image.constBits();
    unsigned sum = 0;
    for (qint64 at = 0; at < image.sizeInBytes(); at += 4096) {
        sum += bits[at];
    }
    benchmark::DoNotOptimize(sum);
    return !image.isNull();
}

std::map<int, double>& inProcessHeldMb() {
    static std::map<int, double> mb;
    return mb;
}

// The program's own memory that is resident (RssAnon of /proc/self/status),
// in bytes; -1 when unknown.
qint64 anonymousResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:")) {
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

qint64 processCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The time all threads of process `pid` ran and waited for a processor
// once they could run, in nanoseconds (/proc/<pid>/task/*/schedstat).
struct RunAndWait {
    qint64 runNs = 0;
    qint64 waitNs = 0;
};

RunAndWait runAndWaitOf(qint64 pid) {
    RunAndWait total;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
            if (fields.size() >= 2) {
                total.runNs += fields.at(0).toLongLong();
                total.waitNs += fields.at(1).toLongLong();
            }
        }
    }
    return total;
}

void BM_OrdinaryPicture(benchmark::State& state) {
    const int kind = int(state.range(0));
    const bool inDecoder = state.range(1) == 1;
    const QByteArray& bytes = fileOf(kind);
    const QSize fit = kind >= 2 ? QSize(64, 64) : QSize();
    if (inDecoder) {
        hxplatform::PictureBudget warm; // the decoder is started once, not per picture
        warm.decode(fileOf(2), QSize(8, 8));
    }
    QElapsedTimer firstClock;
    firstClock.start();
    if (!decodeOne(bytes, fit, inDecoder)) {
        state.SkipWithError("the picture was not decoded");
        return;
    }
    const double firstMs = double(firstClock.nsecsElapsed()) / 1e6;
    const qint64 decoder = inDecoder ? hxplatform::pictureDecoderProcessId() : 0;
    const RunAndWait decoderBefore = runAndWaitOf(decoder);
    const qint64 cpuBefore = processCpuNs();
    QElapsedTimer clock;
    qint64 ns = 0;
    int pictures = 0;
    qint64 heldBytes = 0;
    for (auto _ : state) {
        const qint64 ownBefore = anonymousResidentBytes();
        clock.start();
        QImage image;
        if (inDecoder) {
            hxplatform::PictureBudget budget;
            image = budget.decode(bytes, fit);
        } else {
            image = hxplatform::decodeByRule(bytes, QByteArray(), fit, 0, hxplatform::PictureBudget::actionBytes).image;
        }
        if (image.isNull()) {
            state.SkipWithError("the picture was not decoded");
            break;
        }
        const uchar* bits = image.constBits();
        unsigned sum = 0;
        for (qint64 at = 0; at < image.sizeInBytes(); at += 4096) {
            sum += bits[at];
        }
        benchmark::DoNotOptimize(sum);
        ns += clock.nsecsElapsed();
        ++pictures;
        heldBytes += anonymousResidentBytes() - ownBefore;
    }
    // Processor time of the loop as a whole (the page reads included); a
    // decoder that ended and was started again mid-loop is counted out.
    qint64 cpuNs = processCpuNs() - cpuBefore;
    if (inDecoder) {
        const RunAndWait decoderAfter = runAndWaitOf(decoder);
        const bool sameDecoder = hxplatform::pictureDecoderProcessId() == decoder;
        state.counters["decoder_restarted"] = sameDecoder ? 0 : 1;
        cpuNs += decoderAfter.runNs - decoderBefore.runNs;
        if (pictures > 0) {
            state.counters["decoder_wait_ms_per_picture"] =
                double(decoderAfter.waitNs - decoderBefore.waitNs) / 1e6 / pictures;
        }
    }
    const double ms = pictures > 0 ? double(ns) / 1e6 / pictures : 0;
    const double cpuMs = pictures > 0 ? double(cpuNs) / 1e6 / pictures : 0;
    const double heldMb = pictures > 0 ? double(heldBytes) / (1 << 20) / pictures : 0;
    state.counters["ms_per_picture"] = ms;
    state.counters["cpu_ms_per_picture"] = cpuMs;
    state.counters["own_mb_held_per_picture"] = heldMb;
    state.counters["first_ms"] = firstMs;
    if (!inDecoder) {
        inProcessFirstMs()[kind] = firstMs;
        inProcessMs()[kind] = ms;
        inProcessCpuMs()[kind] = cpuMs;
        inProcessHeldMb()[kind] = heldMb;
    } else if (inProcessMs().count(kind) && inProcessMs()[kind] > 0) {
        state.counters["ratio_to_in_process"] = ms / inProcessMs()[kind];
        if (inProcessCpuMs()[kind] > 0) {
            state.counters["cpu_ratio_to_in_process"] = cpuMs / inProcessCpuMs()[kind];
        }
        if (inProcessFirstMs()[kind] > 0) {
            state.counters["first_ratio_to_in_process"] = firstMs / inProcessFirstMs()[kind];
        }
        if (inProcessHeldMb()[kind] > 1) {
            state.counters["own_mb_ratio_to_in_process"] = heldMb / inProcessHeldMb()[kind];
        }
    }
}
BENCHMARK(BM_OrdinaryPicture)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace picturedecoder
