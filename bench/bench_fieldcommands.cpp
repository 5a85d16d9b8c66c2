// The window's chosen-items CSV export and text replacement over the
// 100,000-record benchmark database (Bench100000.hx, about 20 fields), each
// with its baseline measured in the same run:
// - BM_ExportVisibleCsv: "Export Visible Items" (no pictures) against the
//   same cell texts, made beforehand, written with one QTextStream (also
//   shown: the time those texts take to make, the same stream written
//   through a QSaveFile as the export writes, and the ratios to them);
//   The window's longest gap during the export is shown too, on the
//   ordinary disk and on the slowed one ("slowed_");
// - BM_ReplaceInStringField: Replace in one String field against one plain
//   QString::replace pass over copies of the same values.
#include "bench/BenchData.h"
#include "bench/SlowDisk.h"
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CReplaceFieldDialog.h"
#include "reports/CsvWriter.h"
#include "tests/common/HxMainThreadGaps.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_fieldcommands {

const QString kSampleFile = QStringLiteral("Bench100000.hx");

// The window with the benchmark database open and its grid filled.
std::unique_ptr<CDedorazor> openSample(QTemporaryDir& dir, QString* error) {
    const QString sample = bench::databasePath(100000, error);
    if (sample.isEmpty()) {
        return nullptr;
    }
    QFile::copy(sample, dir.filePath(kSampleFile));
    auto content = std::make_unique<CDedorazor>(nullptr);
    content->setInfoFunction([](const QString&, const QString&) {});
    content->datafile->setCFilePath(dir.path());
    content->datafile->setCFileName(kSampleFile);
    if (!content->loadDocument(false)) {
        *error = QStringLiteral("the benchmark database does not load");
        return nullptr;
    }
    content->UpdateList(true, false, QString());
    return content;
}

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_ExportVisibleCsv(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<CDedorazor> content = openSample(dir, &error);
    if (!content) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    CDataFile* db = content->datafile;
    const QString target = dir.filePath(QStringLiteral("visible.csv"));
    content->setCsvOptionsFunction([](int, QString* codec, QString* delimiter) {
        *codec = QStringLiteral("UTF-8");
        *delimiter = QStringLiteral(",");
        return true;
    });
    content->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
    // The baseline's cell texts, made once; the time they take is shown
    // beside the ratio (cell by cell, each row as one string).
    QElapsedTimer making;
    making.start();
    Csv::CellStyle style;
    style.ratingMark = QString(QChar(0x2605));
    style.packedTime = true;
    QStringList rows;
    rows.reserve(db->doc.records.size());
    for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
        QStringList cells;
        for (int n = 0; n < db->doc.docHeader.size(); ++n) {
            cells << Csv::cellText(*db, record, n, style, [](int) { return QString(); });
        }
        rows << Csv::row(cells, QStringLiteral(","));
    }
    const double makingSeconds = seconds(making);
    double exportSeconds = 0;
    double streamSeconds = 0;
    double safeStreamSeconds = 0;
    qint64 longestGap = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            hxtest::MainThreadGaps gaps;
            content->OnExportCSVVisible();
            QCoreApplication::processEvents();
            longestGap = qMax(longestGap, gaps.longestMs());
        }
        exportSeconds += seconds(timer);

        state.PauseTiming();
        QElapsedTimer plain;
        plain.start();
        QFile file(dir.filePath(QStringLiteral("plain.csv")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream out(&file);
        out.setCodec("UTF-8");
        for (const QString& row : qAsConst(rows)) {
            out << row;
        }
        out.flush();
        file.close();
        streamSeconds += seconds(plain);

        // The same stream into a file written as the export writes its
        // own: to a temporary name, synced, then renamed over the last one.
        plain.start();
        QSaveFile safe(dir.filePath(QStringLiteral("safe.csv")));
        safe.open(QIODevice::WriteOnly);
        QTextStream safeOut(&safe);
        safeOut.setCodec("UTF-8");
        for (const QString& row : qAsConst(rows)) {
            safeOut << row;
        }
        safeOut.flush();
        safe.commit();
        safeStreamSeconds += seconds(plain);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["records"] = db->doc.records.size();
    state.counters["export_ms"] = exportSeconds * 1000 / n;
    state.counters["one_stream_ms"] = streamSeconds * 1000 / n;
    state.counters["ratio_to_one_stream"] = streamSeconds > 0 ? exportSeconds / streamSeconds : 0;
    // For comparison: the one stream written as safely as the export.
    state.counters["one_safe_stream_ms"] = safeStreamSeconds * 1000 / n;
    state.counters["ratio_to_one_safe_stream"] = safeStreamSeconds > 0 ? exportSeconds / safeStreamSeconds : 0;
    // For comparison: the same texts made cell by cell, then streamed.
    state.counters["cell_texts_ms"] = makingSeconds * 1000;
    state.counters["ratio_to_texts_and_stream"] =
        streamSeconds > 0 ? (exportSeconds / n) / (makingSeconds + streamSeconds / n) : 0;
    // Target: within 100 ms, on the slowed disk too.
    state.counters["longest_gap_ms"] = double(longestGap);
    content.reset();
    if (!bench::onSlowedDisk()) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_ExportVisibleCsv"));
    }
}

void BM_ReplaceInStringField(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<CDedorazor> content = openSample(dir, &error);
    if (!content) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    CDataFile* db = content->datafile;
    int field = -1;
    for (int n = 0; n < db->doc.docHeader.size() && field < 0; ++n) {
        if (db->doc.docHeader.at(n).type == CDataFile::etString) {
            field = n;
        }
    }
    if (field < 0) {
        state.SkipWithError("the benchmark database has no String field");
        return;
    }
    const QString id = db->doc.docHeader.at(field).fieldId;
    QStringList values;
    values.reserve(db->doc.records.size());
    for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
        values << record->getStringValue(field, CDataFile::etString, id);
    }
    // Each round swaps "e" and "#" back and forth, so every round finds as
    // much to replace as the one before.
    double replaceSeconds = 0;
    double plainSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        const QString from = round % 2 == 0 ? QStringLiteral("e") : QStringLiteral("#");
        const QString to = round % 2 == 0 ? QStringLiteral("#") : QStringLiteral("e");
        ++round;
        QElapsedTimer timer;
        timer.start();
        const int made = CReplaceFieldDialog::replaceInRecords(db, {id}, from, to, Qt::CaseSensitive);
        replaceSeconds += seconds(timer);
        benchmark::DoNotOptimize(made);

        state.PauseTiming();
        QStringList copies = values;
        QElapsedTimer plain;
        plain.start();
        for (QString& value : copies) {
            value.replace(from, to, Qt::CaseSensitive);
        }
        plainSeconds += seconds(plain);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["records"] = db->doc.records.size();
    state.counters["replace_ms"] = replaceSeconds * 1000 / n;
    state.counters["plain_replace_ms"] = plainSeconds * 1000 / n;
    state.counters["ratio_to_plain_replace"] = plainSeconds > 0 ? replaceSeconds / plainSeconds : 0;
}


BENCHMARK(BM_ExportVisibleCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceInStringField)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace bench_fieldcommands
