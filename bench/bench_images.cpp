// Image store benchmarks: cache synchronisation over a large database and
// thumbnail building in the thread pool.
#include "images/CStorage.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_images {

QByteArray jpegBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] = qRgb((x * 255) / w, (y * 255) / h, ((x ^ y) * 7) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Folders {
    QTemporaryDir root;
    QString docs = root.path() + "/db/";
    QString cache = root.path() + "/cache/";
    Folders() {
        QDir().mkpath(docs);
        QDir().mkpath(cache);
    }
    std::unique_ptr<CStorage> store() const {
        CStorageSettings settings;
        settings.setDocFolder(docs);
        settings.setCacheFolder(cache);
        return std::make_unique<CStorage>(nullptr, settings);
    }
};

// 20,000 image files, each with its cache file.
const Folders& syncFolders() {
    static Folders* folders = [] {
        auto* f = new Folders;
        const QByteArray image = jpegBytes(16, 16);
        auto store = f->store();
        for (int id = 1; id <= 20000; ++id) {
            writeFile(store->getNamebyID(id, false), image);
            writeFile(store->genNamebyID(id), image);
        }
        return f;
    }();
    return *folders;
}

void BM_SyncThumbsFolderImage(benchmark::State& state) {
    const Folders& folders = syncFolders();
    auto store = folders.store();
    for (auto _ : state) {
        store->syncThumbsFolderImage(nullptr);
    }
    state.counters["images"] = 20000;
    state.counters["cache files left"] = QDir(folders.cache).entryList(QDir::Files).size();
}
BENCHMARK(BM_SyncThumbsFolderImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 photos with their cache files, as a collection made before
// thumbnails were turned upright: every second photo tagged 6 (its
// thumbnail written since, with the mark) and the others untagged (their
// thumbnails from before, without it). The first load's sync reads every
// photo's header once; later loads find the folder's mark and read none.
const Folders& uprightCheckFolders() {
    static Folders* folders = [] {
        auto* f = new Folders;
        const QByteArray plain = jpegBytes(16, 12);
        // An APP1 "Exif" segment with Orientation 6 after the JFIF one.
        QByteArray exif("Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
        const int length = exif.size() + 2;
        const QByteArray segment = QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length) + exif;
        const QByteArray tagged = plain.left(20) + segment + plain.mid(20);
        QByteArray marked;
        QBuffer buffer(&marked);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setText(QStringLiteral("Hoardex"), QStringLiteral("upright"));
        writer.write(QImage::fromData(plain));
        auto store = f->store();
        for (int id = 1; id <= 100000; ++id) {
            writeFile(store->getNamebyID(id, false), id % 2 ? tagged : plain);
            writeFile(store->genNamebyID(id), id % 2 ? marked : plain);
        }
        return f;
    }();
    return *folders;
}

// Arg 1: the folder's first sync, which checks for thumbnails on their
// side; arg 0: a later one (the baseline of the same run).
void BM_SyncUprightCheck(benchmark::State& state) {
    const Folders& folders = uprightCheckFolders();
    auto store = folders.store();
    const QString mark = folders.cache + QStringLiteral(".upright-thumbnails");
    store->syncThumbsFolderImage(nullptr);
    static double laterSyncMs = 0;
    QElapsedTimer clock;
    qint64 syncs = 0;
    qint64 elapsedNs = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            QFile::remove(mark);
        }
        clock.start();
        store->syncThumbsFolderImage(nullptr);
        elapsedNs += clock.nsecsElapsed();
        ++syncs;
    }
    const double ms = syncs ? elapsedNs / 1e6 / syncs : 0;
    if (state.range(0) == 0) {
        laterSyncMs = ms;
    } else if (laterSyncMs > 0) {
        state.counters["ratio_to_later_sync"] = ms / laterSyncMs;
    }
    state.counters["images"] = 100000;
    state.counters["cache files left"] = QDir(folders.cache).entryList(QDir::Files).size();
}
BENCHMARK(BM_SyncUprightCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Listing both folders once, the floor under any synchronisation.
void BM_SyncBaselineListing(benchmark::State& state) {
    const Folders& folders = syncFolders();
    for (auto _ : state) {
        benchmark::DoNotOptimize(QDir(folders.docs).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase));
        benchmark::DoNotOptimize(QDir(folders.cache).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    }
}
BENCHMARK(BM_SyncBaselineListing)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 photos of 2000 x 1500 pixels.
const Folders& thumbFolders() {
    static Folders* folders = [] {
        auto* f = new Folders;
        const QByteArray image = jpegBytes(2000, 1500);
        auto store = f->store();
        for (int id = 1; id <= 500; ++id) {
            writeFile(store->getNamebyID(id, false), image);
        }
        return f;
    }();
    return *folders;
}

std::map<int, double>& ratesByThreads() {
    static std::map<int, double> rates;
    return rates;
}

// The tasks run in the global pool limited to `threads`, as the store runs
// them by default. Qt's smooth scaling spreads a large image over the global
// pool unless it already runs there, so tasks in a pool of their own would
// borrow the global pool's threads and one "thread" would be several.
void BM_ThumbnailCreation(benchmark::State& state) {
    const int threads = int(state.range(0));
    const Folders& folders = thumbFolders();
    auto store = folders.store();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int previousMax = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store->fullRemoveCahce();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 500; ++i) {
            LoadThumbIconArgs args;
            args.recordIndex = i;
            args.images = {{i + 1, QString()}};
            args.taskIndex = i;
            store->startLoadThumbIconThread(args, pool);
        }
        store->waitForThumbTasks();
        seconds += timer.nsecsElapsed() / 1e9;
    }
    pool->setMaxThreadCount(previousMax);
    const double rate = 500.0 * double(state.iterations()) / seconds;
    ratesByThreads()[threads] = rate;
    state.counters["thumbs/s"] = rate;
    if (ratesByThreads().count(1)) {
        state.counters["x 1 thread"] = rate / ratesByThreads()[1];
    }
}
BENCHMARK(BM_ThumbnailCreation)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Decoding a 4000 x 3000 JPEG for a thumbnail: in full and then scaled,
// against QImageReader::setScaledSize, which lets the decoder scale in the
// DCT.
const QByteArray& largePhoto() {
    static const QByteArray bytes = jpegBytes(4000, 3000);
    return bytes;
}

void BM_DecodeFullThenScale(benchmark::State& state) {
    const QByteArray& bytes = largePhoto();
    for (auto _ : state) {
        QImage image = QImage::fromData(bytes, "JPG").scaled(512, 384, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DecodeFullThenScale)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeScaledSize(benchmark::State& state) {
    const QByteArray& bytes = largePhoto();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "JPG");
        reader.setScaledSize(QSize(512, 384));
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DecodeScaledSize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bench_images
