// "Export All to .CSV" and "Import from .CSV" through the window over the
// benchmark databases (BenchN.hx, about 20 fields): the export of the open
// database of 1,000, 10,000 and 100,000 records (the argument) in the shown
// window, with the figures of the other reports that walk the whole
// collection (bench/BenchReportWindow.h: time, gaps, memory added, a run
// stopped halfway), then the import of the
// 100,000-record file into an empty copy. Next to each, in the same run, its
// baseline: the library export (Csv::Exporter) of the same records without
// the window, and the library's reading of the same file (Csv::readFile).
//
// The import is reported in two parts: up to its final "items successfully
// imported" box (reading, converting and appending the rows), and what the
// window does after it (the refresh of grid, tree and statistics and the
// thumbnail pass over all records). BM_WindowCsvImport imports the records
// without their pictures; BM_WindowCsvImportPictures imports the first
// 1,000 and 4,000 records with their pictures (each added to the image
// store), reported per row, so the growth of the per-row cost shows.
#include "bench/BenchData.h"
#include "bench/BenchReportWindow.h"
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "reports/CsvReader.h"
#include "reports/CsvWriter.h"
#include "tests/common/HxMainThreadGaps.h"
#include "bench/SlowDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_csvwindow {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

const QString kSampleFile = QStringLiteral("Bench100000.hx");

// The window on a copy of the benchmark database, its grid filled; with
// empty, the copy has the same structure and no records.
std::unique_ptr<CDedorazor> openCopy(QTemporaryDir& dir, bool empty, QString* error) {
    const QString sample = bench::databasePath(100000, error);
    if (sample.isEmpty()) {
        return nullptr;
    }
    QFile::copy(sample, dir.filePath(kSampleFile));
    // The pictures beside it, which the export copies next to the CSV file.
    const QString base = QFileInfo(sample).completeBaseName();
    const QString images = QFileInfo(sample).absolutePath() + QLatin1Char('/') + base;
    QDir().mkpath(dir.filePath(base));
    for (const QString& name : QDir(images).entryList(QDir::Files)) {
        QFile::copy(images + QLatin1Char('/') + name, dir.filePath(base + QLatin1Char('/') + name));
    }
    auto content = std::make_unique<CDedorazor>(nullptr);
    content->setInfoFunction([](const QString&, const QString&) {});
    content->datafile->setCFilePath(dir.path());
    content->datafile->setCFileName(kSampleFile);
    if (!content->loadDocument(false)) {
        *error = QStringLiteral("the benchmark database does not load");
        return nullptr;
    }
    if (empty) {
        qDeleteAll(content->datafile->doc.records);
        content->datafile->doc.records.clear();
        content->datafile->genLocalData();
    }
    content->UpdateList(true, false, QString());
    content->setCsvOptionsFunction([](int, QString* codec, QString* delimiter) {
        *codec = QStringLiteral("UTF-8");
        *delimiter = QStringLiteral(",");
        return true;
    });
    return content;
}

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

void quiet() {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*=false"));
}

// The library export of the same records with the same image store into
// `path`, in seconds.
double libraryExport(CDedorazor& content, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    Csv::Exporter(content.datafile, content.m_pStorage).write(path, QStringLiteral("UTF-8"), QStringLiteral(","));
    return seconds(timer);
}

void BM_WindowCsvExport(benchmark::State& state) {
    quiet();
    const int records = int(state.range(0));
    bench::ReportBenchWindow shown;
    if (!shown.open(state, records)) {
        return;
    }
    CDedorazor& content = *shown.content;
    const QString target = shown.dir.filePath(QStringLiteral("all.csv"));
    content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
    double library = 0;
    for (auto _ : state) {
        QFile::remove(target);
        QCoreApplication::processEvents();
        const bench::AddedMemory added;
        hxtest::MainThreadGaps gaps;
        QElapsedTimer timer;
        timer.start();
        content.OnExportCSV();
        const double took = seconds(timer);
        const qint64 gapMs = bench::longestGapMs(gaps);
        added.print(state, "added_mb");
        if (!QFile::exists(target)) {
            state.SkipWithError("no CSV file was written");
            return;
        }
        QDir().mkpath(shown.dir.filePath(QStringLiteral("library")));
        library = libraryExport(content, shown.dir.filePath(QStringLiteral("library/all.csv")));
        state.SetIterationTime(took);
        bench::reportRunFigures(state, "csv", records, took, gapMs);
        state.counters["file_MB"] = QFileInfo(target).size() / 1e6;
        state.counters["library_export_s"] = library;
        state.counters["ratio_to_library"] = library > 0 ? took / library : 0;
    }
    QFile::remove(target);
    bench::stopHalfway(
        state, [&] { content.OnExportCSV(); },
        [&] { return bench::holdsNameWith(shown.dir.path(), QStringLiteral("all.csv")); });
    // Target: a longest gap within 100 ms on the slowed disk too.
    if (!bench::onSlowedDisk() && records <= 10000) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_WindowCsvExport/records:%1/").arg(records));
    }
}
BENCHMARK(BM_WindowCsvExport)
    ->ArgName("records")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The CSV export of the 1,000-record collection whose first `items` items
// hold ten 4 MB photos each (files of zeros, made without writing them, so
// that the slowed disk spends its time on the export's copies): the
// window's longest gap and the time from Stop to the command's return, on
// the ordinary disk and on the slowed one. Target: a longest gap within
// 100 ms and a Stop within 100 ms of its click on both.
void BM_WindowCsvPhotos(benchmark::State& state) {
    quiet();
    bench::ReportBenchWindow shown;
    if (!shown.open(state, 1000)) {
        return;
    }
    CDedorazor& content = *shown.content;
    CDataFile* db = content.datafile;
    int field = -1;
    for (int n = 0; n < db->doc.docHeader.size() && field < 0; ++n) {
        field = db->doc.docHeader.at(n).type == CDataFile::etImageList ? n : -1;
    }
    if (field < 0) {
        state.SkipWithError("the collection has no picture field");
        return;
    }
    const int items = int(state.range(0));
    int id = 0x7000000;
    for (int i = 0; i < items && i < db->doc.records.size(); ++i) {
        QList<idNameImg> photos;
        for (int k = 0; k < 10; ++k, ++id) {
            QFile photo(content.m_pStorage->getNamebyID(id, false));
            if (!photo.open(QIODevice::WriteOnly) || !photo.resize(qint64(4) << 20)) {
                state.SkipWithError("a photo could not be made");
                return;
            }
            photos.append(idNameImg{id, QStringLiteral("photo")});
        }
        db->doc.records.at(i)->setListIdNameImg(field, photos, db->doc.docHeader.at(field).fieldId);
    }
    const QString folder = shown.dir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/all.csv");
    content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
    for (auto _ : state) {
        QCoreApplication::processEvents();
        hxtest::MainThreadGaps gaps;
        QElapsedTimer timer;
        timer.start();
        content.OnExportCSV();
        const double took = seconds(timer);
        if (!QFile::exists(target)) {
            state.SkipWithError("no CSV file was written");
            return;
        }
        state.SetIterationTime(took);
        state.counters["export_s"] = took;
        state.counters["longest_gap_ms"] = double(bench::longestGapMs(gaps));
        state.counters["copied_MB"] = [&] {
            qint64 bytes = 0;
            for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
                bytes += info.size();
            }
            return bytes / 1e6;
        }();
    }
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    bench::stopHalfway(
        state, [&] { content.OnExportCSV(); },
        [&] { return !QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty(); });
    if (!bench::onSlowedDisk()) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_WindowCsvPhotos/items:%1/").arg(items));
    }
}
BENCHMARK(BM_WindowCsvPhotos)->ArgName("items")->Arg(5)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Imports `csv` into an empty copy of the database; adds the seconds up to
// the final box and after it. False (with the state skipped) on failure.
bool timedImport(benchmark::State& state, const QString& csv, double* rows, double* after, int* imported) {
    state.PauseTiming();
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<CDedorazor> content = openCopy(dir, true, &error);
    if (!content) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    content->setOpenNameFunction([&](const QString&, const QString&, const QString&) { return csv; });
    QElapsedTimer timer;
    double toBox = 0;
    QStringList messages;
    content->setInfoFunction([&](const QString& text, const QString&) {
        messages << text;
        if (text.contains(QLatin1String("items successfully imported"))) {
            toBox = seconds(timer);
        }
    });
    state.ResumeTiming();
    timer.start();
    content->OnImportCSV();
    const double total = seconds(timer);
    state.PauseTiming();
    if (toBox == 0 || messages.size() != 1) {
        state.SkipWithError(qPrintable(QStringLiteral("the import said: ") + messages.mid(0, 3).join('|')));
        return false;
    }
    *rows += toBox;
    *after += total - toBox;
    *imported = content->datafile->doc.records.size();
    content.reset();
    state.ResumeTiming();
    return true;
}

void BM_WindowCsvImport(benchmark::State& state) {
    quiet();
    QTemporaryDir sourceDir;
    QString error;
    const QString csv = sourceDir.filePath(QStringLiteral("all.csv"));
    {
        std::unique_ptr<CDedorazor> source = openCopy(sourceDir, false, &error);
        if (!source) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        CDataFile* db = source->datafile;
        for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
            for (int n = 0; n < db->doc.docHeader.size(); ++n) {
                if (db->doc.docHeader.at(n).type == CDataFile::etImageList) {
                    record->setListIdNameImg(n, {}, db->doc.docHeader.at(n).fieldId);
                }
            }
        }
        source->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return csv; });
        source->OnExportCSV();
    }
    double rows = 0;
    double after = 0;
    double reading = 0;
    int imported = 0;
    for (auto _ : state) {
        if (!timedImport(state, csv, &rows, &after, &imported)) {
            return;
        }
        state.PauseTiming();
        QElapsedTimer plain;
        plain.start();
        const Csv::FileContents contents = Csv::readFile(csv, QStringLiteral("UTF-8"), QStringLiteral(","));
        reading += seconds(plain);
        benchmark::DoNotOptimize(contents.table.rows.size());
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["records"] = imported;
    // Target: under 5,000 ms.
    state.counters["import_ms"] = 1000 * rows / n;
    state.counters["refresh_and_icons_ms"] = 1000 * after / n;
    state.counters["library_read_ms"] = 1000 * reading / n;
    state.counters["ratio_to_read"] = reading > 0 ? rows / reading : 0;
}
BENCHMARK(BM_WindowCsvImport)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WindowCsvImportPictures(benchmark::State& state) {
    quiet();
    const int count = int(state.range(0));
    QTemporaryDir sourceDir;
    QString error;
    const QString csv = sourceDir.filePath(QStringLiteral("first.csv"));
    {
        std::unique_ptr<CDedorazor> source = openCopy(sourceDir, false, &error);
        if (!source) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        QVector<int> first(count);
        std::iota(first.begin(), first.end(), 0);
        Csv::Exporter(source->datafile, source->m_pStorage)
            .write(csv, QStringLiteral("UTF-8"), QStringLiteral(","), &first);
    }
    double rows = 0;
    double after = 0;
    int imported = 0;
    for (auto _ : state) {
        if (!timedImport(state, csv, &rows, &after, &imported)) {
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["records"] = imported;
    state.counters["import_ms"] = 1000 * rows / n;
    state.counters["import_us_per_row"] = imported > 0 ? 1e6 * rows / n / imported : 0;
    state.counters["refresh_and_icons_ms"] = 1000 * after / n;
}
BENCHMARK(BM_WindowCsvImportPictures)->ArgName("records")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace bench_csvwindow
