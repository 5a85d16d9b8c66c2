// "Save As" of the 100,000-record benchmark database with 1,000 pictures in
// its image folder, through the main window's command: the checks of the
// target, the image copy and the save. Baseline in the same run: the plain
// save of the same database (saveDocument) plus a copy of the image folder
// with one QFile::copy per file. Counters: both times and their ratio.
#include "bench/BenchData.h"
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_savecopy {

const QString kSample = QStringLiteral("Bench100000.hx");
constexpr int kPictures = 1000;
constexpr int kPictureBytes = 40000;

void writePictures(const QString& folder) {
    QDir().mkpath(folder);
    QByteArray bytes(kPictureBytes, '\0');
    for (int i = 0; i < kPictures; ++i) {
        for (char& c : bytes) {
            c = char(QRandomGenerator::global()->generate());
        }
        QFile file(folder + QStringLiteral("/img%1.jpg").arg(i, 8, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
}

double plainFolderCopy(const QString& from, const QString& to) {
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_SaveAsWithImages(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString error;
    const QString sample = bench::databasePath(100000, &error);
    if (sample.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    QDir().mkpath(source);
    QFile::copy(sample, source + QLatin1Char('/') + kSample);
    writePictures(source + QStringLiteral("/Bench100000"));
    auto content = std::make_unique<CDedorazor>(nullptr);
    content->setInfoFunction([](const QString&, const QString&) {});
    content->datafile->setCFilePath(source);
    content->datafile->setCFileName(kSample);
    if (!content->loadDocument(false)) {
        state.SkipWithError("the benchmark database does not load");
        return;
    }
    double copySeconds = 0;
    double baselineSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString openFolder = content->datafile->getCFilePath();
        const QString openImages = openFolder + QLatin1Char('/') + QFileInfo(content->datafile->getCFileName()).baseName();
        const QString name = dir.filePath(QStringLiteral("Copy%1").arg(round));
        content->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return name; });
        QElapsedTimer timer;
        timer.start();
        content->OnSaveCopy(false);
        copySeconds += double(timer.nsecsElapsed()) / 1e9;
        if (content->datafile->getCFilePath() != name) {
            state.SkipWithError("Save As failed");
            return;
        }

        state.PauseTiming();
        // Baseline: the same database saved where it is, and its pictures
        // copied file by file beside it.
        content->datafile->localData.modified = true;
        QElapsedTimer save;
        save.start();
        content->saveDocument(false);
        baselineSeconds += double(save.nsecsElapsed()) / 1e9;
        baselineSeconds += plainFolderCopy(openImages, dir.filePath(QStringLiteral("plain%1").arg(round)));
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["save_as_ms"] = copySeconds * 1000 / n;
    state.counters["save_plus_copy_ms"] = baselineSeconds * 1000 / n;
    state.counters["ratio_to_save_plus_copy"] = baselineSeconds > 0 ? copySeconds / baselineSeconds : 0;
    content.reset();
}


BENCHMARK(BM_SaveAsWithImages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace bench_savecopy
