// The item list PDF report of the main window over the benchmark databases
// (BenchN.hx, written by hx_samplemaker, with their thumbnails):
// genPDFReport through the real window, from the command to the written
// PDF, at 1,000, 10,000 and 100,000 records. Counters:
//   report_s          the whole report;
//   per_record_to_1k  its time per record over that of the 1,000-record run
//                     of the same process (target: at most 1.2);
//   added_mb          the process's peak resident size during the report
//                     less its size before it (target: at most 300 MB at
//                     100,000 records);
//   longest_gap_ms    how late a 10 ms timer on the window's thread fired at
//                     worst while the report ran (target: at most 100 ms);
//   stop_ms, stop_gap_ms, stop_added_mb
//                     a second run with Stop clicked halfway: the time from
//                     the click until the command returned, the window's
//                     longest gap and the memory added in that run (a label
//                     when it left a file);
//   bare_print_s      at up to 10,000 records, the text engine's own print
//                     of the same table (QTextDocument::print of the fitted
//                     HTML, style sheet, wrapping and thumbnail resources)
//                     into a PDF, after the report;
//   ratio             report_s over bare_print_s (target: at most 0.25 at
//                     10,000 records);
//   file_mb           the size of the report's PDF, in megabytes of 2^20
//                     bytes (as added_mb);
//   bare_file_mb      at up to 10,000 records, the size of the bare print's;
//   file_to_bare      file_mb over bare_file_mb (target: at most 1.1).
#include "bench/BenchData.h"
#include "bench/BenchReportWindow.h"
#include "mainwindow/CDedorazor.h"
#include "platform/DesktopServices.h"
#include "tests/common/HxMainThreadGaps.h"
#include "bench/SlowDisk.h"
#include "reports/ListReport.h"
#include "reports/ReportGrid.h"
#include "views/CListWidget.h"
#include "widgets/InertText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_listreport {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

// Seconds per record of the 1,000-record run, for the larger ones.
double& perRecordAt1k() {
    static double seconds = 0;
    return seconds;
}

void BM_ListReportPdf(benchmark::State& state) {
    const int records = int(state.range(0));
    bench::ReportBenchWindow window;
    if (!window.open(state, records)) {
        return;
    }
    CDedorazor& content = *window.content;
    const QString target = window.dir.filePath(QStringLiteral("list.pdf"));
    content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
    const hxplatform::UrlOpener previous = hxplatform::setUrlOpener([](const QUrl&) { return true; });
    double reportSeconds = 0;
    double bareSeconds = 0;
    double addedMb = -1;
    qint64 longestGap = 0;
    const QString bareTarget = window.dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const bench::AddedMemory added;
        QElapsedTimer timer;
        timer.start();
        {
            hxtest::MainThreadGaps gaps;
            content.genPDFReport();
            reportSeconds = bench::secondsOf(timer);
            longestGap = bench::longestGapMs(gaps);
        }
        addedMb = added.mb();
        state.SetIterationTime(reportSeconds);
        if (records > 10000 || bench::onSlowedDisk()) {
            continue; // the engine's own print of so many rows takes many minutes and gigabytes
        }

        InertTextDocument document;
        hxreports::ListReport table(content.listWidget->gridView, content.datafile, content.m_pStorage);
        table.build(&document, hxreports::shownRows(content.listWidget->gridView, false));
        QPrinter page(QPrinter::HighResolution);
        page.setPageMargins(0.3, 0.3, 0.3, 1.0, QPrinter::Inch);
        table.fitToPage(&document, &page);
        const QString html = table.html();
        QTextDocument bare;
        bare.setDefaultTextOption(document.defaultTextOption());
        for (int pos = 0; pos < content.datafile->doc.records.size(); ++pos) {
            const QList<QImage> thumbs = content.m_pStorage->getThumbImage(pos);
            for (int n = 0; n < thumbs.size(); ++n) {
                bare.addResource(QTextDocument::ImageResource,
                                 QUrl(QStringLiteral("mydata://i%1%2.jpg").arg(pos).arg(n)),
                                 thumbs.at(n).scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
        }
        timer.restart();
        bare.setDefaultStyleSheet(hxreports::ListReport::styleSheet());
        bare.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageMargins(0.3, 0.3, 0.3, 1.0, QPrinter::Inch);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(bareTarget);
        bare.print(&printer);
        bareSeconds = bench::secondsOf(timer);
    }
    if (!QFile::exists(target)) {
        hxplatform::setUrlOpener(previous);
        state.SkipWithError("no PDF was written");
        return;
    }
    const double fileMb = double(QFileInfo(target).size()) / (1024 * 1024); // before the stopped run
    QFile::remove(target);
    bench::stopHalfway(
        state, [&] { content.genPDFReport(); },
        [&] { return bench::holdsNameWith(window.dir.path(), QStringLiteral("list.pdf")); });
    hxplatform::setUrlOpener(previous);
    const double perRecord = reportSeconds / records;
    if (records == 1000) {
        perRecordAt1k() = perRecord;
    }
    state.counters["report_s"] = reportSeconds;
    state.counters["per_record_to_1k"] = perRecordAt1k() > 0 ? perRecord / perRecordAt1k() : 0;
    bench::AddedMemory::print(state, "added_mb", addedMb);
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["file_mb"] = fileMb;
    if (bareSeconds > 0) {
        state.counters["bare_print_s"] = bareSeconds;
        state.counters["ratio"] = reportSeconds / bareSeconds;
        const double bareMb = double(QFileInfo(bareTarget).size()) / (1024 * 1024);
        state.counters["bare_file_mb"] = bareMb;
        state.counters["file_to_bare"] = bareMb > 0 ? fileMb / bareMb : 0;
    }
    // Target: a longest gap within 100 ms on the slowed disk too.
    if (!bench::onSlowedDisk() && records <= 10000) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_ListReportPdf/%1/").arg(records));
    }
}
BENCHMARK(BM_ListReportPdf)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace bench_listreport
