// Reading the benchmark databases (BenchN.hx) as a fresh program does: the
// heap freed before the read is handed back to the system first, so every
// page the records take is touched for the first time, as in the window's
// open. Next to it, in the same run, the same read into heap that is already
// mapped (the freed records of the previous read). Counters: both times, the
// heap the records hold and the page faults of the fresh read.
#include "bench/BenchData.h"
#include "tests/common/PeakMemory.h"

#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_open {

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_OpenReadFreshHeap(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int records = int(state.range(0));
    QString error;
    const QString path = bench::databasePath(records, &error);
    if (path.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    double fresh = 0;
    double reused = 0;
    double heldBytes = 0;
    long faults = 0;
    for (auto _ : state) {
        {
            malloc_trim(0);
            const long faultsBefore = minorFaults();
            const double heapBefore = double(hxtest::heapInUseBytes());
            bench::OpenDatabase db;
            QElapsedTimer timer;
            timer.start();
            if (!db.open(path)) {
                state.SkipWithError("the database does not load");
                return;
            }
            const double seconds = bench::secondsOf(timer);
            fresh += seconds;
            state.SetIterationTime(seconds);
            faults += minorFaults() - faultsBefore;
            heldBytes = double(hxtest::heapInUseBytes()) - heapBefore;
        }
        {
            bench::OpenDatabase db;
            QElapsedTimer timer;
            timer.start();
            db.open(path);
            reused += bench::secondsOf(timer);
        }
    }
    const double n = double(state.iterations());
    state.counters["fresh_ms"] = 1000 * fresh / n;
    state.counters["reused_ms"] = 1000 * reused / n;
    state.counters["fresh_per_reused"] = reused > 0 ? fresh / reused : 0;
    state.counters["held_MB"] = heldBytes / 1048576.0;
    state.counters["faults"] = double(faults) / n;
}


BENCHMARK(BM_OpenReadFreshHeap)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace bench_open
