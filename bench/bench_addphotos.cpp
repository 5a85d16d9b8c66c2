// Photos added through the entry form's picture editor, as its Add button
// does once the files are chosen:
//   BM_AddPhotos/<count>  one or ten 4000 x 3000 JPEGs (camera photos
//                         within the stored size) chosen at once, from the
//                         choice until the last one's thumbnail is in the
//                         editor's list.
// Counters: longest_gap_ms, the window's longest gap over that time (how
// late a 10 ms timer on the window's thread fired at worst); ms_per_photo,
// the time from the choice to the last thumbnail over the photos;
// stored_to_file, the stored files' bytes over the chosen files' bytes;
// decode_ms, the picture decoder's own decode of one such file at the
// stored size (PictureBudget::decodeFile, what every add does at least),
// measured in the same run, and ratio_to_decode, ms_per_photo over it.
// The same add with the collection on the slowed disk (bench/SlowDisk.h)
// follows in a child, its counters as slowed_<name>; slowed_gap_ratio is its
// longest gap over the ordinary disk's.
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "bench/SlowDisk.h"
#include "platform/PictureBudget.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/images/ImageFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_addphotos {

// Ten photo files, each of its own bytes (the same picture, one comment
// apart), made once per run.
struct PhotoFiles {
    QTemporaryDir dir;
    QStringList paths;
    qint64 bytesEach = 0;
    PhotoFiles() {
        const QByteArray photo = imgtest::photoJpeg();
        for (int i = 0; i < 10; ++i) {
            // A comment segment after the start of the image keeps it a
            // valid JPEG with bytes of its own.
            const QByteArray comment = QByteArray("photo ") + QByteArray::number(i);
            QByteArray bytes = photo.left(2);
            bytes += char(0xFF);
            bytes += char(0xFE);
            bytes += char(0);
            bytes += char(comment.size() + 2);
            bytes += comment;
            bytes += photo.mid(2);
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
            }
            paths << path;
            bytesEach = bytes.size();
        }
    }
};

const PhotoFiles& photoFiles() {
    static const PhotoFiles* files = new PhotoFiles;
    return *files;
}

qint64 bytesIn(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
        total += info.size();
    }
    return total;
}

void BM_AddPhotos(benchmark::State& state) {
    const int count = int(state.range(0));
    const PhotoFiles& files = photoFiles();
    const QStringList chosen = files.paths.mid(0, count);
    CAppSettings settings(nullptr, nullptr);

    // The decoder's own decode of one file, the least an add does, after
    // one that starts this thread's decoder.
    {
        hxplatform::PictureBudget budget;
        benchmark::DoNotOptimize(budget.decodeFile(chosen.first(), QSize(4096, 4096)));
    }
    QElapsedTimer decodeClock;
    decodeClock.start();
    constexpr int kDecodes = 3;
    for (int i = 0; i < kDecodes; ++i) {
        hxplatform::PictureBudget budget;
        benchmark::DoNotOptimize(budget.decodeFile(chosen.first(), QSize(4096, 4096)));
    }
    const double decodeMs = double(decodeClock.nsecsElapsed()) / 1e6 / kDecodes;

    double totalMs = 0;
    qint64 longestGap = 0;
    double storedToFile = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir store;
        QDir(store.path()).mkpath(QStringLiteral("db"));
        QDir(store.path()).mkpath(QStringLiteral("cache"));
        CStorageSettings s;
        s.docFolder = store.path() + QStringLiteral("/db/");
        s.cacheFolder = store.path() + QStringLiteral("/cache/");
        CStorage storage(nullptr, s);
        CImageManager editor(nullptr, nullptr, 36, &storage, &settings, nullptr, 1.0);
        editor.resize(600, 140);
        editor.show();
        QTest::qWait(50);
        editor.setFileChoosers([&chosen](QWidget*, const QString&, const QString&, const QString&) { return chosen; },
                               nullptr);
        QElapsedTimer clock;
        hxtest::MainThreadGaps gaps;
        clock.start();
        editor.OnAddImage();
        while (editor.m_images.size() < count && clock.elapsed() < 120000) {
            QTest::qWait(1);
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        QTest::qWait(20); // a tick after the last thumbnail ends the last gap
        longestGap = qMax(longestGap, gaps.longestMs());
        if (editor.m_images.size() != count) {
            state.SkipWithError("not every photo was added");
            return;
        }
        totalMs += ms;
        storedToFile += double(bytesIn(s.docFolder)) / double(files.bytesEach * count);
        ++runs;
        state.SetIterationTime(ms / 1000.0);
    }
    const double msPerPhoto = totalMs / qMax(1, runs) / count;
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["ms_per_photo"] = msPerPhoto;
    state.counters["stored_to_file"] = storedToFile / qMax(1, runs);
    state.counters["decode_ms"] = decodeMs;
    state.counters["ratio_to_decode"] = msPerPhoto / decodeMs;
    state.counters["file_mb"] = double(files.bytesEach) / (1 << 20);
    if (!bench::onSlowedDisk() && bench::runOnSlowedDisk(state, QStringLiteral("^BM_AddPhotos/%1/").arg(count))) {
        state.counters["slowed_gap_ratio"] =
            state.counters["slowed_longest_gap_ms"] / qMax(1.0, double(state.counters["longest_gap_ms"]));
    }
}
BENCHMARK(BM_AddPhotos)->Arg(1)->Arg(10)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace bench_addphotos
