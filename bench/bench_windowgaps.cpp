// The window's longest gap between events (how late a 10 ms timer fired at
// worst, the lateness a user feels as a frozen window) while pictures from
// outside arrive, through the real window parts:
//   BM_ResultListGap/<kind>  a look-up's list of 60 results whose pictures a
//                            server on 127.0.0.1 answers (a process of its
//                            own, so that serving them costs the window's
//                            thread nothing), from the search's answer until
//                            every row has its picture or the reason it has
//                            none;
//   BM_CsvImportGap/<kind>   "Import from .CSV" of 60 rows, each naming a
//                            picture file of its own, until the import ends;
//   BM_ItemsFromImagesGap/<n> items made from n dropped 4000 x 3000 photos
//                            (JPEG, 4 MB), until the last item is shown; it
//                            runs again on the slowed disk, as slowed_<name>.
// Kinds: 0 an ordinary 300 x 200 PNG (the baseline), 1 an interlaced and 2 a
// 16-bit PNG of 8192 x 8192 pixels, which keep a decoder busy for seconds.
// Counters: gap_ms (the longest gap), took_ms (the whole action),
// ratio_to_ordinary: gap_ms over the ordinary pictures' gap of the same
// benchmark in the same run (kind 0 runs first), and of the window's thread
// during the action: window_cpu_ms, the processor time it took, and
// window_waited_ms, the time it waited for a processor once it could run
// (what a loaded machine adds to its gaps). BM_CsvImportGap/0 runs again in
// a child with the collection on the slowed disk (bench/SlowDisk.h), its
// counters as slowed_<name>; slowed_gap_ratio is its gap over the ordinary
// disk's.
#include "database/CDataFile.h"
#include "bench/SlowDisk.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "online/CAddDlg.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/common/PictureBombs.h"
#include "tests/common/StringFieldsDatabase.h"
#include "tests/images/ImageFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_windowgaps {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

constexpr int kRows = 60;

QByteArray pictureOfKind(int kind) {
    static QHash<int, QByteArray> made;
    if (!made.contains(kind)) {
        made.insert(kind, kind == 0   ? hxtest::flatPng(300, 200)
                          : kind == 1 ? hxtest::flatPngOf(8192, 8192, 2, 8, true)
                                      : hxtest::flatPngOf(8192, 8192, 2, 16, false));
    }
    return made.value(kind);
}

const char* nameOfKind(int kind) {
    return kind == 0 ? "ordinary 300 x 200 PNG" : kind == 1 ? "interlaced 8192 x 8192 PNG" : "16-bit 8192 x 8192 PNG";
}

// The longest gap of the ordinary pictures, per benchmark, in this run.
QHash<QString, double>& ordinaryGapMs() {
    static QHash<QString, double> gaps;
    return gaps;
}

// The calling thread's processor time and its wait for a processor once it
// could run, in nanoseconds (/proc/thread-self/schedstat).
struct ThreadTimes {
    qint64 runNs = 0;
    qint64 waitNs = 0;
    static ThreadTimes now() {
        ThreadTimes times;
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
            times.runNs = fields.value(0).toLongLong();
            times.waitNs = fields.value(1).toLongLong();
        }
        return times;
    }
};

void report(benchmark::State& state, const QString& benchmark, int kind, qint64 gapMs, qint64 tookMs,
            const ThreadTimes& before) {
    const ThreadTimes after = ThreadTimes::now();
    state.counters["window_cpu_ms"] = double(after.runNs - before.runNs) / 1e6;
    state.counters["window_waited_ms"] = double(after.waitNs - before.waitNs) / 1e6;
    state.counters["gap_ms"] = double(gapMs);
    state.counters["took_ms"] = double(tookMs);
    if (kind == 0) {
        ordinaryGapMs().insert(benchmark, qMax<double>(1.0, gapMs));
    }
    if (ordinaryGapMs().contains(benchmark)) {
        state.counters["ratio_to_ordinary"] = gapMs / ordinaryGapMs().value(benchmark);
    }
    state.SetLabel(nameOfKind(kind));
}

// A web server on 127.0.0.1 in a process of its own that answers the files
// of a folder (Python's, several requests at once).
class PictureSite {
public:
    explicit PictureSite(const QString& folder) {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice()); // its log of requests
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral("-u"), QStringLiteral("-c"),
                         QStringLiteral("import functools, http.server, sys\n"
                                        "handler = functools.partial(http.server.SimpleHTTPRequestHandler, "
                                        "directory=sys.argv[1])\n"
                                        "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
                                        "print(server.server_address[1])\n"
                                        "server.serve_forever()\n"),
                         folder});
        if (m_process.waitForStarted(20000) && m_process.waitForReadyRead(20000)) {
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    ~PictureSite() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    QProcess m_process;
    int m_port = 0;
};

void BM_ResultListGap(benchmark::State& state) {
    const int kind = int(state.range(0));
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false\nhx.preview.pictures=false"));
    QTemporaryDir folder;
    QFile picture(folder.filePath(QStringLiteral("picture.png")));
    const QByteArray bytes = pictureOfKind(kind);
    if (!picture.open(QIODevice::WriteOnly) || picture.write(bytes) != bytes.size()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    picture.close();
    const PictureSite server(folder.path());
    if (server.port() <= 0) {
        state.SkipWithError("the local server did not start");
        return;
    }
    CAppSettings settings(nullptr, nullptr);
    settings.valueMap.insert(CAppSettings::scriptLocalHostsKey, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    CDataFile df(nullptr, &settings, false);
    df.doc.docType = 5;
    hxtest::addStringFields(df, {"title", "id"});
    QStringList images;
    QStringList names;
    QStringList ids;
    for (int i = 0; i < kRows; ++i) {
        images << server.url(QStringLiteral("/picture.png?n=%1").arg(i));
        names << QStringLiteral("Row %1").arg(i);
        ids << QString::number(i);
    }
    for (auto _ : state) {
        CAddDlgWin frame(&df, &settings, nullptr);
        CAddDlg* dlg = frame.addDlg;
        dlg->killTimer(dlg->timerId); // no input watch: nothing is typed
        dlg->timerId = -1;
        frame.show();
        QSignalSpy done(dlg, &CAddDlg::resultPicturesDone);
        hxtest::MainThreadGaps gaps;
        const ThreadTimes threadBefore = ThreadTimes::now();
        QElapsedTimer clock;
        clock.start();
        dlg->searchResult(images, names, ids);
        if (done.count() == 0 && !done.wait(120000)) {
            state.SkipWithError("the list was not filled within 2 minutes");
            return;
        }
        report(state, QStringLiteral("list"), kind, gaps.longestMs(), clock.elapsed(), threadBefore);
    }
}
BENCHMARK(BM_ResultListGap)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// A window's content with an open collection of a name and a picture list
// in dir (Gaps.hx, its pictures in Gaps/, its thumbnails in cache/).
std::unique_ptr<CDedorazor> gapsCollection(const QTemporaryDir& dir) {
    auto content = std::make_unique<CDedorazor>(nullptr);
    CDataFile* db = content->datafile;
    db->doc.docType = 22;
    db->doc.forms.append(CDataFile::sForm{QStringLiteral("Main"), QIcon()});
    const QList<QPair<CDataFile::EntryTypes, QString>> fields = {
        {CDataFile::etString, QStringLiteral("name")}, {CDataFile::etImageList, QStringLiteral("pictures")}};
    for (const auto& field : fields) {
        CDataFile::sdtype def;
        def.type = field.first;
        def.fieldId = field.second;
        def.caption = def.fieldId;
        def.page = 1;
        def.inList = 1;
        db->doc.docHeader.append(def);
    }
    db->construcDataLine(db->doc.defaultLine);
    db->setCFilePath(dir.path());
    db->setCFileName(QStringLiteral("Gaps.hx"));
    db->genLocalData();
    QDir().mkpath(dir.filePath(QStringLiteral("Gaps")));
    QDir().mkpath(dir.filePath(QStringLiteral("cache")));
    content->m_pStorage->settings.setDocFolder(dir.filePath(QStringLiteral("Gaps")) + QLatin1Char('/'));
    content->m_pStorage->settings.setCacheFolder(dir.filePath(QStringLiteral("cache")) + QLatin1Char('/'));
    return content;
}

void BM_CsvImportGap(benchmark::State& state) {
    const int kind = int(state.range(0));
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto content = gapsCollection(dir);
        QString text = QStringLiteral("name,pictures\nName,Pictures\n");
        const QByteArray picture = pictureOfKind(kind);
        for (int i = 0; i < kRows; ++i) {
            QFile file(dir.filePath(QStringLiteral("picture%1.png").arg(i)));
            if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) {
                state.SkipWithError("the pictures could not be written");
                return;
            }
            text += QStringLiteral("Row %1,picture%1.png\n").arg(i);
        }
        const QString path = dir.filePath(QStringLiteral("rows.csv"));
        QFile csv(path);
        if (!csv.open(QIODevice::WriteOnly) || csv.write(text.toUtf8()) < 0) {
            state.SkipWithError("the CSV file could not be written");
            return;
        }
        csv.close();
        content->setCsvOptionsFunction([](int, QString* codec, QString* delimiter) {
            *codec = QStringLiteral("UTF-8");
            *delimiter = QStringLiteral(",");
            return true;
        });
        content->setOpenNameFunction([path](const QString&, const QString&, const QString&) { return path; });
        content->setInfoFunction([](const QString&, const QString&) {});
        content->UpdateList(true, false, QString());
        state.ResumeTiming();
        hxtest::MainThreadGaps gaps;
        const ThreadTimes threadBefore = ThreadTimes::now();
        QElapsedTimer clock;
        clock.start();
        content->OnImportCSV();
        report(state, QStringLiteral("import"), kind, gaps.longestMs(), clock.elapsed(), threadBefore);
    }
    if (kind == 0 && !bench::onSlowedDisk() && bench::runOnSlowedDisk(state, QStringLiteral("^BM_CsvImportGap/0/"))) {
        state.counters["slowed_gap_ratio"] =
            state.counters["slowed_gap_ms"] / qMax(1.0, double(state.counters["gap_ms"]));
    }
}
BENCHMARK(BM_CsvImportGap)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ItemsFromImagesGap(benchmark::State& state) {
    const int photos = int(state.range(0));
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
    static const QByteArray photo = imgtest::photoJpeg();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto content = gapsCollection(dir);
        CDataFile* db = content->datafile;
        QStringList files;
        for (int i = 0; i < photos; ++i) {
            QFile file(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)));
            if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size()) {
                state.SkipWithError("the photos could not be written");
                return;
            }
            files << file.fileName();
        }
        content->UpdateList(true, false, QString());
        state.ResumeTiming();
        hxtest::MainThreadGaps gaps;
        const ThreadTimes threadBefore = ThreadTimes::now();
        QElapsedTimer clock;
        clock.start();
        content->createItemFromImage(files);
        report(state, QStringLiteral("items"), photos, gaps.longestMs(), clock.elapsed(), threadBefore);
        state.SetLabel("4000 x 3000 JPEG photos");
        if (db->doc.records.size() != photos) {
            state.SkipWithError("not every photo made an item");
        }
    }
    if (!bench::onSlowedDisk() &&
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_ItemsFromImagesGap/%1/").arg(photos))) {
        state.counters["slowed_gap_ratio"] =
            state.counters["slowed_gap_ms"] / qMax(1.0, double(state.counters["gap_ms"]));
    }
}
BENCHMARK(BM_ItemsFromImagesGap)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace bench_windowgaps
