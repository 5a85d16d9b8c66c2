// "Save As" of the 100,000-record benchmark database with 1,000 pictures in
// its image folder, through the main window's command: the checks of the
// target, the image copy and the save. Baseline in the same run: the plain
// save of the same database (saveDocument) plus a copy of the image folder
// with one QFile::copy per file. Counters: both times and their ratio, the
// window's longest gap and the longest time the progress box stood still
// while shown, on the ordinary disk and on the slowed one ("slowed_").
//
// "Backup now" and the day's rotating backup (two kept, so each one removes
// the oldest with its 1,000 pictures) of the 10,000-record database with
// 1,000 pictures. Baseline in the same run: the database file and the
// pictures copied with QFile::copy on the window's thread, as the backup did
// before. The same counters.
#include "bench/BenchData.h"
#include "bench/SlowDisk.h"
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxMainThreadGaps.h"
#include "widgets/CProgressDialog.h"

#include <QApplication>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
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

// The longest time a shown progress box stood still, looked at every 10 ms.
class BoxWatch {
public:
    BoxWatch() {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start();
    }
    qint64 longestStillMs() const { return m_longest; }

private:
    void look() {
        const qint64 now = m_clock.elapsed();
        CProgressDialog* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<CProgressDialog*>(window); found && found->isVisible()) {
                box = found;
            }
        }
        if (!box) {
            m_since = -1;
            return;
        }
        const double value = box->getDoubleValue();
        if (m_since < 0 || box != m_box || value != m_value) {
            m_box = box;
            m_value = value;
            m_since = now;
        }
        m_longest = qMax(m_longest, now - m_since);
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    CProgressDialog* m_box = nullptr;
    double m_value = -1;
    qint64 m_since = -1;
    qint64 m_longest = 0;
};

double plainFolderCopy(const QString& from, const QString& to) {
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The benchmark database of `records` records copied as `name` into
// `dir`/source with kPictures pictures in its image folder, and loaded in a
// window's content; null, the benchmark skipped, when either fails.
std::unique_ptr<CDedorazor> loadWithPictures(benchmark::State& state, const QTemporaryDir& dir, int records,
                                             const QString& name) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString error;
    const QString sample = bench::databasePath(records, &error);
    if (sample.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return nullptr;
    }
    const QString source = dir.filePath(QStringLiteral("source"));
    QDir().mkpath(source);
    QFile::copy(sample, source + QLatin1Char('/') + name);
    writePictures(source + QLatin1Char('/') + QFileInfo(name).baseName());
    auto content = std::make_unique<CDedorazor>(nullptr);
    content->setInfoFunction([](const QString&, const QString&) {});
    content->datafile->setCFilePath(source);
    content->datafile->setCFileName(name);
    if (!content->loadDocument(false)) {
        state.SkipWithError("the benchmark database does not load");
        return nullptr;
    }
    return content;
}

void BM_SaveAsWithImages(benchmark::State& state) {
    QTemporaryDir dir;
    auto content = loadWithPictures(state, dir, 100000, kSample);
    if (!content) {
        return;
    }
    double copySeconds = 0;
    double baselineSeconds = 0;
    qint64 longestGap = 0;
    qint64 longestStill = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString openFolder = content->datafile->getCFilePath();
        const QString openImages = openFolder + QLatin1Char('/') + QFileInfo(content->datafile->getCFileName()).baseName();
        const QString name = dir.filePath(QStringLiteral("Copy%1").arg(round));
        content->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return name; });
        QElapsedTimer timer;
        timer.start();
        {
            hxtest::MainThreadGaps gaps;
            BoxWatch box;
            content->OnSaveCopy(false);
            QCoreApplication::processEvents();
            longestGap = qMax(longestGap, gaps.longestMs());
            longestStill = qMax(longestStill, box.longestStillMs());
        }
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
    // Targets on the slowed disk: a gap within 100 ms, the box never still
    // for a second while the pictures are copied.
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["box_still_ms"] = double(longestStill);
    content.reset();
    if (!bench::onSlowedDisk()) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_SaveAsWithImages/"));
    }
}

void BM_BackupWithImages(benchmark::State& state) {
    const bool rotating = state.range(0) == 1;
    const QString name = QStringLiteral("Bench10000.hx");
    QTemporaryDir dir;
    auto content = loadWithPictures(state, dir, 10000, name);
    if (!content) {
        return;
    }
    const QString source = dir.filePath(QStringLiteral("source"));
    CDataFile* data = content->datafile;
    data->settings->backupCount = 2;
    data->settings->backupFolder = dir.filePath(QStringLiteral("backups/"));
    if (rotating) {
        // Two kept already: each backup from now on removes the oldest.
        for (int i = 0; i < 2; ++i) {
            if (!data->doBackup()) {
                state.SkipWithError("the first backups failed");
                return;
            }
        }
    }
    double backupSeconds = 0;
    double baselineSeconds = 0;
    qint64 longestGap = 0;
    qint64 longestStill = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        QElapsedTimer timer;
        timer.start();
        bool written = false;
        {
            hxtest::MainThreadGaps gaps;
            BoxWatch box;
            written = rotating ? data->doBackup() : data->manualBackup(dir.filePath(QStringLiteral("manual")));
            QCoreApplication::processEvents();
            longestGap = qMax(longestGap, gaps.longestMs());
            longestStill = qMax(longestStill, box.longestStillMs());
        }
        backupSeconds += double(timer.nsecsElapsed()) / 1e9;
        if (!written) {
            state.SkipWithError("the backup failed");
            return;
        }

        state.PauseTiming();
        // Baseline: the file and the pictures copied on this thread.
        const QString plain = dir.filePath(QStringLiteral("plain%1").arg(round));
        QElapsedTimer copy;
        copy.start();
        QDir().mkpath(plain);
        QFile::copy(source + QLatin1Char('/') + name, plain + QLatin1Char('/') + name);
        baselineSeconds += double(copy.nsecsElapsed()) / 1e9;
        baselineSeconds += plainFolderCopy(source + QStringLiteral("/Bench10000"), plain + QStringLiteral("/Bench10000"));
        QDir(plain).removeRecursively();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["backup_ms"] = backupSeconds * 1000 / n;
    state.counters["plain_copy_ms"] = baselineSeconds * 1000 / n;
    state.counters["ratio_to_plain_copy"] = baselineSeconds > 0 ? backupSeconds / baselineSeconds : 0;
    // Targets on the slowed disk: a gap within 100 ms, the box never still
    // for a second.
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["box_still_ms"] = double(longestStill);
    content.reset();
    if (!bench::onSlowedDisk()) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_BackupWithImages/rotating:%1/").arg(state.range(0)));
    }
}


// One round on the slowed disk, where a round takes tens of seconds.
BENCHMARK(BM_SaveAsWithImages)->Unit(benchmark::kMillisecond)->Iterations(bench::onSlowedDisk() ? 1 : 3);
BENCHMARK(BM_BackupWithImages)
    ->ArgName("rotating")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::onSlowedDisk() ? 1 : 3);

} // namespace bench_savecopy
