// Record ids given when a database is opened and after items are added or
// imported: 100,000 records without ids, a database in which only the newest
// tenth lacks them, and one where every record has an id (the check that runs
// at every opening). Each run prints its time in seconds and as a share of
// the 0.1 s allowed for the first case.
#include "database/CDataFile.h"

#include <QSet>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_staticids {

constexpr int kRecords = 100000;
constexpr double kTargetSeconds = 0.1;

std::unique_ptr<CDataFile> makeDatabase() {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    CDataFile::sdtype title;
    title.type = CDataFile::etString;
    title.fieldId = QStringLiteral("title");
    df->doc.docHeader.append(title);
    df->construcDataLine(df->doc.defaultLine);
    df->doc.records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record, {}, false);
        record->setStringValue(0, QStringLiteral("Item %1").arg(i), CDataFile::etString, "title");
        df->doc.records.append(record);
    }
    return df;
}

// Clears the ids of the records from `firstWithout` on; the others keep
// distinct ids of their own.
void resetIds(CDataFile* df, int firstWithout) {
    for (int i = 0; i < df->doc.records.size(); ++i) {
        df->doc.records.at(i)->staticID = i < firstWithout ? qint64(i + 1) : 0;
    }
}

void runIds(benchmark::State& state, int firstWithout) {
    auto df = makeDatabase();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetIds(df.get(), firstWithout);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        df->OnChectDBToUStaticID();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    QSet<qint64> ids;
    bool anyZero = false;
    for (const CDataFile::slinedata* record : qAsConst(df->doc.records)) {
        ids.insert(record->staticID);
        anyZero = anyZero || record->staticID == 0;
    }
    const double perRun = state.iterations() > 0 ? seconds / double(state.iterations()) : 0;
    state.counters["seconds"] = perRun;
    state.counters["of_target"] = perRun / kTargetSeconds;
    state.counters["distinct"] = double(ids.size());
    state.counters["all_given"] = anyZero ? 0 : 1;
}

void BM_StaticIds_NoneHaveIds(benchmark::State& state) {
    runIds(state, 0);
}
BENCHMARK(BM_StaticIds_NoneHaveIds)->Unit(benchmark::kMillisecond);

void BM_StaticIds_NewestTenthWithout(benchmark::State& state) {
    runIds(state, kRecords - kRecords / 10);
}
BENCHMARK(BM_StaticIds_NewestTenthWithout)->Unit(benchmark::kMillisecond);

void BM_StaticIds_AllHaveIds(benchmark::State& state) {
    runIds(state, kRecords);
}
BENCHMARK(BM_StaticIds_AllHaveIds)->Unit(benchmark::kMillisecond);

} // namespace bench_staticids
