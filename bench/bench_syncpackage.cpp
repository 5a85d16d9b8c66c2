// The sync package writer and reader over a database file the size of
// 100,000 records (about 82 MB) with 2,000 pictures, each next to a plain
// copy of the same files in the same run (counter "ratio": package / copy).
// "peak_MB" is the most the writer or reader held at once, "bound_MB" the
// bound it should stay near: the database's size, or 10,000,000 bytes plus
// the largest picture. The reader's run feeds the package a piece a turn of
// the event loop, as a download does, and reports the window's longest gap
// (the reader's files are written aside) on the ordinary disk and on the
// slowed one ("slowed_").
#include "bench/SlowDisk.h"
#include "sync/SyncPackage.h"
#include "tests/common/HxMainThreadGaps.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_syncpackage {

constexpr qint64 kDatabaseBytes = 82 * 1000 * 1000;
constexpr int kPictures = 2000;
constexpr int kPictureBytes = 20 * 1000;

struct Sample {
    QTemporaryDir dir;
    QString db;
    Sample() {
        db = dir.path() + "/src/coins.hx";
        QDir().mkpath(dir.path() + "/src/coins");
        QFile file(db);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, 'd');
        for (qint64 written = 0; written < kDatabaseBytes; written += block.size()) {
            file.write(block.constData(), qMin<qint64>(block.size(), kDatabaseBytes - written));
        }
        file.close();
        QByteArray picture(kPictureBytes, 'p');
        for (int i = 0; i < kPictures; ++i) {
            QFile out(dir.path() + QStringLiteral("/src/coins/img%1.jpg").arg(i, 8, 16, QLatin1Char('0')));
            out.open(QIODevice::WriteOnly);
            out.write(picture);
        }
    }
    static Sample& get() {
        static Sample sample;
        return sample;
    }
};

double plainCopy(const Sample& s, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to + "/coins");
    QElapsedTimer timer;
    timer.start();
    QFile::copy(s.db, to + "/coins.hx");
    for (const QFileInfo& file : syncpackage::search(s.dir.path() + "/src/coins")) {
        QFile::copy(file.absoluteFilePath(), to + "/coins/" + file.fileName());
    }
    return timer.nsecsElapsed() / 1e9;
}


static void BM_SyncPackageWrite(benchmark::State& state) {
    Sample& s = Sample::get();
    const QString package = s.dir.path() + "/package.hxsync";
    qint64 peak = 0;
    for (auto _ : state) {
        const double copy = plainCopy(s, s.dir.path() + "/copy");
        QElapsedTimer timer;
        timer.start();
        QFile out(package);
        out.open(QIODevice::WriteOnly);
        const syncpackage::Writer writer(s.db, syncpackage::search(s.dir.path() + "/src/coins"));
        QString error;
        writer.write([&](QByteArray& piece) {
            peak = qMax<qint64>(peak, piece.size());
            return out.write(piece) == piece.size();
        }, error);
        out.close();
        const double elapsed = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(elapsed);
        state.counters["copy_s"] = copy;
        state.counters["ratio"] = elapsed / copy;
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["bound_MB"] = qMax<qint64>(kDatabaseBytes, syncpackage::pieceSize + kPictureBytes) / 1e6;
}
BENCHMARK(BM_SyncPackageWrite)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

static void BM_SyncPackageRead(benchmark::State& state) {
    Sample& s = Sample::get();
    const QString package = s.dir.path() + "/package.hxsync";
    if (!QFile::exists(package)) {
        QFile out(package);
        out.open(QIODevice::WriteOnly);
        QString error;
        syncpackage::Writer(s.db, syncpackage::search(s.dir.path() + "/src/coins"))
            .write([&](QByteArray& piece) { return out.write(piece) == piece.size(); }, error);
    }
    qint64 peak = 0;
    qint64 longestGap = 0;
    for (auto _ : state) {
        const double copy = plainCopy(s, s.dir.path() + "/copy");
        const QString work = s.dir.path() + "/work";
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        QElapsedTimer timer;
        timer.start();
        syncpackage::Reader reader;
        reader.reset(false);
        reader.setTarget(work, QStringLiteral("coins"));
        QFile in(package);
        in.open(QIODevice::ReadOnly);
        bool complete = false;
        {
            hxtest::MainThreadGaps gaps;
            while (!in.atEnd()) {
                reader.feed(in.read(syncpackage::pieceSize));
                peak = qMax<qint64>(peak, reader.unreadBytes() + syncpackage::pieceSize);
                QCoreApplication::processEvents();
            }
            complete = reader.complete();
            QCoreApplication::processEvents();
            longestGap = qMax(longestGap, gaps.longestMs());
        }
        const double elapsed = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(elapsed);
        state.counters["copy_s"] = copy;
        state.counters["ratio"] = elapsed / copy;
        state.counters["complete"] = complete ? 1 : 0;
    }
    // Target: within 100 ms, on the slowed disk too.
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["bound_MB"] = qMax<qint64>(kDatabaseBytes, syncpackage::pieceSize + kPictureBytes) / 1e6;
    if (!bench::onSlowedDisk()) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_SyncPackageRead/"));
    }
}
// One round on the slowed disk, where a round takes about a minute.
BENCHMARK(BM_SyncPackageRead)
    ->UseManualTime()
    ->Iterations(bench::onSlowedDisk() ? 1 : 2)
    ->Unit(benchmark::kMillisecond);

} // namespace bench_syncpackage
