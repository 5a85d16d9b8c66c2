// Opening files that hold huge flat pictures ("picture bombs": a flat
// picture of 8192 x 8192 pixels is about 260 KB as PNG). Each run writes the
// file, then measures the peak resident memory of the open against the
// target of 64 MB + 20 x the file's size:
//   BM_PictureBombDatabase/1   a 0.5 MB database: the header icon and one
//                              entry-form page icon of 8192 x 8192 pixels;
//   BM_PictureBombDatabase/40  a 10 MB database: 40 page icons of that size;
//   BM_PictureBombReport/6/8192   a 1.3 MB report file: six pages, each
//                              with a background picture of that size;
//   BM_PictureBombReport/20/2048  20 pages of 2048 x 2048 pixels each: the
//                              pictures that fit the budget are decoded, so
//                              this is the peak of a budget spent in full;
//   BM_PictureBombPreview      the header preview of the first database.
// Counters: file_MB, peak_MB, limit_MB and ratio_to_limit (below 1 holds the
// target), and the time of the open.
#include "database/CDataFile.h"
#include "reports/CREPage.h"
#include "reports/CReportPE.h"
#include "settings/CAppSettings.h"
#include "tests/common/PeakMemory.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

#include <malloc.h>

#include <memory>

namespace picturebombs {

QByteArray pngOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.write(picture);
    return bytes;
}

// The PNG of a flat 24-bit picture of side x side pixels, made once.
QByteArray bombPng(int side) {
    static QHash<int, QByteArray> made;
    if (!made.contains(side)) {
        QImage flat(side, side, QImage::Format_RGB32);
        flat.fill(QColor(200, 180, 160));
        made.insert(side, pngOf(flat));
    }
    return made.value(side);
}

// A small picture whose PNG bytes stand in the file where the bomb goes.
QImage marker() {
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(QColor(1, 2, 3));
    return picture;
}

// Pictures are stored as their PNG bytes alone, so the marker's bytes can be
// swapped for the bomb's without changing anything else of the file.
QByteArray withBombs(QByteArray file, int side = 8192) {
    const QByteArray stand = pngOf(marker());
    return file.replace(stand, bombPng(side));
}

QByteArray databaseFile(int pageIcons) {
    CDataFile db(nullptr, nullptr, false);
    CDataFile::sdtype def;
    def.type = CDataFile::etString;
    def.fieldId = QStringLiteral("title");
    def.caption = QStringLiteral("Title");
    db.doc.docHeader.append(def);
    db.construcDataLine(db.doc.defaultLine);
    auto* record = new CDataFile::slinedata;
    db.construcDataLine(record);
    db.doc.records.append(record);
    db.doc.docName = QStringLiteral("Bombs");
    db.doc.icon = pageIcons == 1 ? marker() : QImage();
    const QIcon icon(QPixmap::fromImage(marker()));
    for (int i = 0; i < pageIcons; ++i) {
        db.doc.forms.append(CDataFile::sForm{QStringLiteral("Page %1").arg(i), icon});
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    db.save(out, QStringLiteral("/nonexistent/"), QStringLiteral("bombs.hx"), false, true);
    return withBombs(buffer.data());
}

QByteArray reportFile(int pages, int side) {
    CAppSettings settings(nullptr);
    CDataFile db(nullptr, &settings, false);
    CReportPE report(&db, &settings);
    report.currentPage->bgImage = marker();
    for (int i = 1; i < pages; ++i) {
        report.addPage(QSizeF(595, 842), QStringLiteral("Page %1").arg(i))->bgImage = marker();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    report.save(out);
    return withBombs(buffer.data(), side);
}

void writeTo(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Runs `open` once per iteration and reports its peak memory against the
// target for a file of `fileBytes`.
template <typename Open>
void measure(benchmark::State& state, qint64 fileBytes, Open open) {
    long peakKb = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Heap freed while the file was made goes back first, so that the
        // open's pages are counted as they are touched.
        malloc_trim(0);
        const qint64 before = hxtest::residentBytes();
        if (!hxtest::resetPeak()) {
            std::fputs("the peak could not be reset: the peak growth printed is not this step's\n", stderr);
        }
        QElapsedTimer timer;
        timer.start();
        if (!open()) {
            state.SkipWithError("the file does not open");
            return;
        }
        seconds += timer.nsecsElapsed() / 1e9;
        peakKb = qMax(peakKb, long((hxtest::peakResidentBytes() - before) / 1024));
    }
    const double fileMB = fileBytes / 1048576.0;
    const double limitMB = 64.0 + 20.0 * fileMB;
    state.counters["file_MB"] = fileMB;
    state.counters["peak_MB"] = peakKb / 1024.0;
    state.counters["limit_MB"] = limitMB;
    state.counters["ratio_to_limit"] = (peakKb / 1024.0) / limitMB;
    state.counters["open_ms"] = 1000 * seconds / double(state.iterations());
}

void BM_PictureBombDatabase(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.database.*=false"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bombs.hx"));
    writeTo(path, databaseFile(int(state.range(0))));
    measure(state, QFileInfo(path).size(), [&] {
        CDataFile db(nullptr, nullptr, false);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QDataStream in(&file);
        return db.load(in, dir.path() + QLatin1Char('/'), QStringLiteral("bombs.hx"), nullptr) == 0;
    });
}

void BM_PictureBombReport(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.database.*=false"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bombs.hxr"));
    const int pages = int(state.range(0));
    writeTo(path, reportFile(pages, int(state.range(1))));
    CAppSettings settings(nullptr);
    CDataFile db(nullptr, &settings, false);
    measure(state, QFileInfo(path).size(), [&] {
        CReportPE report(&db, &settings);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QDataStream in(&file);
        return report.load(in) == 0;
    });
}

void BM_PictureBombPreview(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.database.*=false"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bombs.hx"));
    writeTo(path, databaseFile(1));
    measure(state, QFileInfo(path).size(), [&] {
        CDataFile::sDBFile info;
        return CDataFile::loadDBPreview(path, info, QString(), nullptr) && !info.icon.isNull();
    });
}

BENCHMARK(BM_PictureBombDatabase)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PictureBombReport)->Args({6, 8192})->Args({20, 2048})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PictureBombPreview)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace picturebombs
