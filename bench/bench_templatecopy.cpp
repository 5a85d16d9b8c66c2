// A new database made from the 100,000-record benchmark database as
// template, with 5,000 pictures in its image folder: the template bytes held
// in memory as the chooser hands them over, written with the pictures copied
// file by file (CDedorazor::writeTemplateFiles); the write is timed.
// Baseline in the same run: a plain QFile::copy of the database file and of
// every picture, before the write in every other round. Counters: both
// times, their ratio (target at most 1.5), and the peak memory that holding
// and writing the template added, against the file's size plus 64 MB.
#include "bench/BenchData.h"
#include "mainwindow/CDedorazor.h"
#include "tests/common/PeakMemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

#include <algorithm>
#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_templatecopy {

constexpr int kRecords = 100000;
constexpr int kPictures = 5000;
constexpr int kPictureBytes = 20000;
constexpr double kMb = 1024.0 * 1024.0;

QStringList writePictures(const QString& folder) {
    QDir().mkpath(folder);
    QByteArray bytes(kPictureBytes, '\0');
    QRandomGenerator random(5);
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        for (char& c : bytes) {
            c = char(random.generate());
        }
        const QString path = folder + QStringLiteral("/img%1.jpg").arg(i, 8, 16, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        paths << path;
    }
    return paths;
}

double plainCopy(const QString& database, const QStringList& pictures, const QString& to) {
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(to + QStringLiteral("/pictures"));
    QFile::copy(database, to + QStringLiteral("/copy.hx"));
    for (const QString& picture : pictures) {
        QFile::copy(picture, to + QStringLiteral("/pictures/") + QFileInfo(picture).fileName());
    }
    return bench::secondsOf(timer);
}

void BM_TemplateCopy(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString error;
    const QString database = bench::databasePath(kRecords, &error);
    if (database.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QTemporaryDir dir;
    const QStringList pictures = writePictures(dir.filePath(QStringLiteral("template")));
    const double fileBytes = double(QFileInfo(database).size());
    auto content = std::make_unique<CDedorazor>(nullptr);
    double writeSeconds = 0;
    double baselineSeconds = 0;
    double peakBytes = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString target = dir.filePath(QStringLiteral("new%1.hx").arg(round));
        const QString plain = dir.filePath(QStringLiteral("plain%1").arg(round));
        // The baseline goes first in every other round, so neither side
        // always meets the other's unfinished write-back.
        if (round % 2 == 0) {
            baselineSeconds += plainCopy(database, pictures, plain);
        }
        const qint64 before = hxtest::residentBytes();
        const qint64 heapBefore = hxtest::heapInUseBytes();
        if (!hxtest::resetPeak()) {
            std::fputs("the peak could not be reset: the peak growth printed is not this step's\n", stderr);
        }
        {
            QFile in(database);
            in.open(QIODevice::ReadOnly);
            content->templateBuffers.bytes = in.readAll();
        }
        content->templateBuffers.imagePaths = pictures;
        QElapsedTimer timer;
        timer.start();
        const bool written =
            content->writeTemplateFiles(target + QStringLiteral("/new.hx"), target + QStringLiteral("/new/"), &error);
        const double seconds = bench::secondsOf(timer);
        writeSeconds += seconds;
        state.SetIterationTime(seconds);
        // Resident growth misses memory the heap had kept resident from
        // earlier work; the heap's own count sees it.
        peakBytes = std::max({peakBytes, double(hxtest::peakResidentBytes() - before),
                              double(hxtest::heapInUseBytes() - heapBefore)});
        content->templateBuffers = TemplateBuffers();
        if (!written) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        if (round % 2 == 1) {
            baselineSeconds += plainCopy(database, pictures, plain);
        }
        QDir(target).removeRecursively();
        QDir(plain).removeRecursively();
    }
    const double n = double(state.iterations());
    state.counters["write_ms"] = writeSeconds * 1000 / n;
    state.counters["qfile_copy_ms"] = baselineSeconds * 1000 / n;
    state.counters["ratio_to_copy"] = baselineSeconds > 0 ? writeSeconds / baselineSeconds : 0; // target: <= 1.5
    state.counters["file_mb"] = fileBytes / kMb;
    state.counters["peak_added_mb"] = peakBytes / kMb;
    state.counters["peak_limit_mb"] = fileBytes / kMb + 64; // target: peak_added_mb below it
}


BENCHMARK(BM_TemplateCopy)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

} // namespace bench_templatecopy
