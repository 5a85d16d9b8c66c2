// Size of a large image folder: the full walk, and the walk within a time
// budget as the database manager runs it (3,000 ms there; 20 ms here, so
// that the budget is spent before the walk ends). The budgeted run reports
// the share of the bytes it counted and its time against the budget.
#include "database/CDataFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_folders {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 300;

// An image folder of 30,000 small files in 100 subfolders, made once.
const QString& largeFolder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString root = dir.path() + QStringLiteral("/Coins");
        for (int f = 0; f < kFolders; ++f) {
            const QString sub = root + QStringLiteral("/sub%1").arg(f);
            QDir().mkpath(sub);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                QFile file(sub + QStringLiteral("/img%1.jpg").arg(i, 8, 16, QLatin1Char('0')));
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(QByteArray(100, 'x'));
                }
            }
        }
        return root;
    }();
    return path;
}

void BM_DirSizeFull(benchmark::State& state) {
    const QString& folder = largeFolder();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CDataFile::dir_size(folder, -1, -1));
    }
    state.counters["files"] = kFolders * kFilesPerFolder;
}
BENCHMARK(BM_DirSizeFull)->Unit(benchmark::kMillisecond);

void BM_DirSizeBudget20ms(benchmark::State& state) {
    const QString& folder = largeFolder();
    const double full = double(CDataFile::dir_size(folder, -1, -1));
    double counted = 0;
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        counted = double(CDataFile::dir_size(folder, QDateTime::currentMSecsSinceEpoch(), 20));
        worstMs = std::max(worstMs, double(timer.elapsed()));
    }
    state.counters["counted_share"] = full > 0 ? counted / full : 0;
    state.counters["worst_ms_per_budget_ms"] = worstMs / 20.0;
}
BENCHMARK(BM_DirSizeBudget20ms)->Unit(benchmark::kMillisecond);

} // namespace bench_folders
