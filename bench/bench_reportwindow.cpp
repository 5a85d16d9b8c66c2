// The reports that walk the whole collection, through the shown window over
// the databases hx_samplemaker writes (BenchN.hx, N the argument), every
// visible row, from the command to the file written:
//   BM_FullReport         every item's preview page joined into one file;
//   BM_HtmlExport         the browsable HTML export into an empty folder;
//   BM_DesignedReportPdf  a designed report of one page per record (data
//                         fields and the record's picture) printed to PDF
//                         from the custom report manager.
// Each prints report_s, per_record_to_1k (its time per record over that at
// 1,000 records in the same run: a report that grows linearly stays near 1),
// longest_gap_ms (how late a 10 ms timer on the window's thread fired at
// worst while the report ran, up to its return: the window's freeze) and
// added_mb (the process's peak resident size during the run less its size
// before it), and then runs again with Stop clicked halfway: stop_ms, from
// the click until the command returned, stop_gap_ms and stop_added_mb, the
// same figures for that run, and a label when it left a file behind.
#include "bench/BenchReportWindow.h"
#include "platform/DesktopServices.h"
#include "reports/CCustomReport.h"
#include "reports/CCustomReportWin.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportPE.h"
#include "tests/common/HxMainThreadGaps.h"
#include "bench/SlowDisk.h"
#include "tests/reports/ReportFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_reportwindow {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

void quiet() {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*=false"));
}

// Answers the desktop's "open this file" while it lives.
struct NoViewer {
    hxplatform::UrlOpener previous = hxplatform::setUrlOpener([](const QUrl&) { return true; });
    ~NoViewer() { hxplatform::setUrlOpener(previous); }
};

void BM_FullReport(benchmark::State& state) {
    quiet();
    const int records = int(state.range(0));
    bench::ReportBenchWindow window;
    if (!window.open(state, records)) {
        return;
    }
    CDedorazor& content = *window.content;
    const QString target = window.dir.filePath(QStringLiteral("full"));
    content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
    const NoViewer noViewer;
    for (auto _ : state) {
        QFile::remove(target + QStringLiteral(".html"));
        QCoreApplication::processEvents();
        const bench::AddedMemory added;
        hxtest::MainThreadGaps gaps;
        QElapsedTimer timer;
        timer.start();
        content.OnGenFullPDFReport();
        // The file is written when the report's page has loaded.
        while (content.pageProgress || !QFile::exists(target + QStringLiteral(".html"))) {
            if (timer.elapsed() > 3600 * 1000) {
                state.SkipWithError("no file within an hour");
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const double seconds = bench::secondsOf(timer);
        state.SetIterationTime(seconds);
        bench::reportRunFigures(state, "full", records, seconds, bench::longestGapMs(gaps));
        added.print(state, "added_mb");
        state.counters["file_MB"] = QFileInfo(target + QStringLiteral(".html")).size() / 1e6;
    }
    QFile::remove(target + QStringLiteral(".html"));
    bench::stopHalfway(
        state,
        [&] {
            content.OnGenFullPDFReport();
            while (content.pageProgress) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        },
        [&] { return bench::holdsNameWith(window.dir.path(), QStringLiteral("full")); });
}
BENCHMARK(BM_FullReport)
    ->ArgName("records")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_HtmlExport(benchmark::State& state) {
    quiet();
    const int records = int(state.range(0));
    bench::ReportBenchWindow window;
    if (!window.open(state, records)) {
        return;
    }
    CDedorazor& content = *window.content;
    int run = 0;
    QString folder;
    content.setFolderFunction([&](const QString&, const QString&) { return folder; });
    for (auto _ : state) {
        folder = window.dir.filePath(QStringLiteral("export%1").arg(run++));
        QCoreApplication::processEvents();
        const bench::AddedMemory added;
        hxtest::MainThreadGaps gaps;
        QElapsedTimer timer;
        timer.start();
        content.genHTMLReport(false);
        const double seconds = bench::secondsOf(timer);
        if (!QFile::exists(folder + QStringLiteral("/index.html"))) {
            state.SkipWithError("no index page was written");
            return;
        }
        state.SetIterationTime(seconds);
        bench::reportRunFigures(state, "html", records, seconds, bench::longestGapMs(gaps));
        added.print(state, "added_mb");
    }
    folder = window.dir.filePath(QStringLiteral("stopped"));
    bench::stopHalfway(
        state, [&] { content.genHTMLReport(false); },
        [&] { return !QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty(); });
    if (bench::onSlowedDisk()) {
        return;
    }
    const QString self = QStringLiteral("^BM_HtmlExport/records:%1/").arg(records);
    // Targets: a longest gap within 100 ms and a Stop done within 1 s on the
    // slowed disk (a 1,000-record export writes thousands of files there,
    // about 40 ms each); on the ordinary disk, within 1.3 times the same run
    // with its flushes made no-ops ("noflush_").
    if (records <= 1000) {
        bench::runOnSlowedDisk(state, self);
    }
    if (records <= 10000) {
        bench::runOnSlowedDisk(state, self,
                               {{"HX_SLOWDISK_NOFLUSH", "1"},
                                {"HX_SLOWDISK_WRITE_MS", "0"},
                                {"HX_SLOWDISK_SYNC_MS", "0"},
                                {"HX_SLOWDISK_CREATE_MS", "0"},
                                {"HX_SLOWDISK_RENAME_MS", "0"},
                                {"HX_SLOWDISK_REMOVE_MS", "0"}},
                               "noflush_");
        const double noFlush = state.counters.count("noflush_report_s") ? double(state.counters["noflush_report_s"]) : 0;
        const double here = state.counters.count("report_s") ? double(state.counters["report_s"]) : 0;
        state.counters["to_noflush"] = noFlush > 0 ? here / noFlush : 0;
    }
}
BENCHMARK(BM_HtmlExport)
    ->ArgName("records")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A design of one A4 page per record: six data fields and the record's
// first picture.
bool writeRecordPageDesign(CDataFile* db, CAppSettings* settings, const QString& path) {
    using reportfixture::place;
    CReportPE doc(db, settings);
    doc.currentPage->setPageSize(QSizeF(840, 1188));
    const char* const fields[] = {"title", "country", "series", "code", "price", "date"};
    for (int i = 0; i < 6; ++i) {
        place(doc.currentPage, CREPageItem::ItDataField, QString::fromLatin1(fields[i]),
              QRectF(40, 40 + i * 60, 400, 50));
    }
    place(doc.currentPage, CREPageItem::ItDataField, QStringLiteral("notes"), QRectF(40, 420, 760, 200));
    place(doc.currentPage, CREPageItem::ItListImage, QStringLiteral("images"), QRectF(460, 40, 340, 340));
    return reportfixture::saveToFile(doc, path);
}

void BM_DesignedReportPdf(benchmark::State& state) {
    quiet();
    const int records = int(state.range(0));
    bench::ReportBenchWindow window;
    if (!window.open(state, records)) {
        return;
    }
    CDedorazor& content = *window.content;
    CCustomReportWin frame(content.datafile, content.settings, &content);
    CCustomReport* manager = frame.content();
    if (!writeRecordPageDesign(content.datafile, content.settings, manager->reportFolder() + "report1.hxr")) {
        state.SkipWithError("the design could not be written");
        return;
    }
    manager->loadDBPreviews();
    manager->updateList();
    manager->itemViews = content.listWidget;
    manager->setInfoFunction([](const QString&, const QString&) {});
    manager->setPrintChoiceFunction([] { return 1; });
    manager->setPageSettingsFunction([](QPrinter*) { return 0; });
    const QString target = window.dir.filePath(QStringLiteral("designed.pdf"));
    manager->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        state.SkipWithError("the report manager was not shown");
        return;
    }
    const NoViewer noViewer;
    for (auto _ : state) {
        QFile::remove(target);
        QCoreApplication::processEvents();
        const bench::AddedMemory added;
        hxtest::MainThreadGaps gaps;
        QElapsedTimer timer;
        timer.start();
        manager->printReport(1);
        const double seconds = bench::secondsOf(timer);
        if (!QFile::exists(target)) {
            state.SkipWithError("no PDF was written");
            return;
        }
        state.SetIterationTime(seconds);
        bench::reportRunFigures(state, "designed", records, seconds, bench::longestGapMs(gaps));
        added.print(state, "added_mb");
        state.counters["file_MB"] = QFileInfo(target).size() / 1e6;
    }
    QFile::remove(target);
    bench::stopHalfway(
        state, [&] { manager->printReport(1); },
        [&] { return bench::holdsNameWith(window.dir.path(), QStringLiteral("designed")); });
    // Target: a longest gap within 100 ms on the slowed disk too.
    if (!bench::onSlowedDisk() && records <= 1000) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_DesignedReportPdf/records:%1/").arg(records));
    }
}
BENCHMARK(BM_DesignedReportPdf)
    ->ArgName("records")
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace bench_reportwindow
