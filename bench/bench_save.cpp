// Saving the 100,000-record benchmark database (Bench100000.hx, written by
// hx_samplemaker) through the main window's save: the temporary file with
// its fsync, the restore-copy rotation and the rename. Two cases: saves
// within a minute (only slot 0 moves) and saves a day apart (every slot and
// side copy moves). Each iteration also times, in the same run, the
// baselines: the same bytes written with one QFile::write, without and with
// an fsync. Counters: records per second, the times, and the ratios.
#include "bench/BenchData.h"
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_save {

const QString kSampleName = QStringLiteral("Bench100000.hx");

using bench::secondsOf;

// One QFile::write of `bytes` into a new file, optionally fsynced.
double timeRawWrite(const QString& path, const QByteArray& bytes, bool sync) {
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.flush();
    if (sync) {
        ::fsync(file.handle());
    }
    file.close();
    const double seconds = secondsOf(timer);
    QFile::remove(path);
    return seconds;
}

void BM_SaveWithRotation(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const bool everySlot = state.range(0) != 0;
    QString error;
    const QString sample = bench::databasePath(100000, &error);
    if (sample.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QTemporaryDir dir;
    const QString db = dir.filePath(kSampleName);
    QFile::copy(sample, db);
    auto content = std::make_unique<CDedorazor>(nullptr);
    content->setInfoFunction([](const QString&, const QString&) {});
    content->datafile->setCFilePath(dir.path());
    content->datafile->setCFileName(kSampleName);
    if (!content->loadDocument(false)) {
        state.SkipWithError("the benchmark database does not load");
        return;
    }
    const int records = content->datafile->doc.records.size();
    double saveSeconds = 0;
    double writeSeconds = 0;
    double syncedSeconds = 0;
    qint64 bytesSaved = 0;
    qint64 versionTime = QDateTime::currentMSecsSinceEpoch() - 30LL * 86400 * 1000;
    for (auto _ : state) {
        state.PauseTiming();
        if (everySlot) {
            // Each version is dated 25 hours after the one before, and the
            // copies keep their versions' dates: every slot is due.
            QFile current(db);
            current.open(QIODevice::ReadWrite);
            current.setFileTime(QDateTime::fromMSecsSinceEpoch(versionTime), QFileDevice::FileModificationTime);
            versionTime += 25LL * 3600 * 1000;
        }
        content->datafile->localData.modified = true;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        if (!content->saveDocument(false)) {
            state.SkipWithError("the save failed");
            return;
        }
        saveSeconds += secondsOf(timer);

        state.PauseTiming();
        QFile saved(db);
        saved.open(QIODevice::ReadOnly);
        const QByteArray bytes = saved.readAll();
        saved.close();
        bytesSaved += bytes.size();
        writeSeconds += timeRawWrite(dir.filePath(QStringLiteral("raw.bin")), bytes, false);
        syncedSeconds += timeRawWrite(dir.filePath(QStringLiteral("raw.bin")), bytes, true);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["records"] = records;
    state.counters["file_MB"] = double(bytesSaved) / n / 1e6;
    state.counters["records_per_s"] = saveSeconds > 0 ? records * n / saveSeconds : 0;
    state.counters["save_ms"] = saveSeconds * 1000 / n;
    state.counters["one_write_ms"] = writeSeconds * 1000 / n;
    state.counters["one_write_fsync_ms"] = syncedSeconds * 1000 / n;
    state.counters["ratio_to_one_write"] = writeSeconds > 0 ? saveSeconds / writeSeconds : 0;
    state.counters["ratio_to_one_write_fsync"] = syncedSeconds > 0 ? saveSeconds / syncedSeconds : 0;
    content.reset();
}


BENCHMARK(BM_SaveWithRotation)->ArgName("every_slot_due")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace bench_save
