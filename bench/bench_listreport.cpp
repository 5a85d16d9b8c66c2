// The item list PDF report of the main window over the 10,000-record
// benchmark database (Bench10000.hx, written by hx_samplemaker, with its
// thumbnails): genPDFReport through the real window, from the table text to
// the written PDF, and in the same run the bare QTextDocument print of the
// same table (the same HTML fitted to the page, style sheet, wrapping and
// thumbnail resources) into a PDF. Counters give both times and their ratio
// (target: at most 1.3), and the time of building the table alone.
#include "bench/BenchData.h"
#include "mainwindow/CDedorazor.h"
#include "platform/DesktopServices.h"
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

struct ReportWindow {
    QTemporaryDir dir;
    std::unique_ptr<CDedorazor> content;

    bool open(int records, QString* error) {
        const QString source = bench::databasePath(records, error);
        if (source.isEmpty()) {
            return false;
        }
        const QFileInfo info(source);
        const QString path = dir.filePath(info.fileName());
        const QString images = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        QDir().mkpath(dir.filePath(info.completeBaseName()));
        QFile::copy(source, path);
        for (const QString& name : QDir(images).entryList(QDir::Files)) {
            QFile::copy(images + QLatin1Char('/') + name, dir.filePath(info.completeBaseName()) + '/' + name);
        }
        content = std::make_unique<CDedorazor>(nullptr);
        content->setInfoFunction([](const QString&, const QString&) {});
        content->setPageSettingsFunction([](QPrinter*) { return 0; });
        content->setPrintChoiceFunction([] { return 1; }); // every visible row
        content->resize(1400, 860);
        content->show();
        QTest::qWaitForWindowExposed(content.get());
        content->datafile->setCFilePath(dir.path());
        content->datafile->setCFileName(info.fileName());
        content->OnOpenDoc(true);
        content->awaitThumbTasks();
        QCoreApplication::processEvents();
        if (content->datafile->doc.records.size() != records) {
            *error = QStringLiteral("the database did not open");
            return false;
        }
        return true;
    }
};

void BM_ListReportPdf(benchmark::State& state) {
    const int records = int(state.range(0));
    ReportWindow window;
    QString error;
    if (!window.open(records, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    CDedorazor& content = *window.content;
    const QString target = window.dir.filePath(QStringLiteral("list.pdf"));
    content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
    const hxplatform::UrlOpener previous = hxplatform::setUrlOpener([](const QUrl&) { return true; });
    double reportSeconds = 0;
    double bareSeconds = 0;
    double tableSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        content.genPDFReport();
        reportSeconds = bench::secondsOf(timer);

        timer.restart();
        InertTextDocument document;
        hxreports::ListReport table(content.listWidget->gridView, content.datafile, content.m_pStorage);
        table.build(&document, hxreports::shownRows(content.listWidget->gridView, false));
        QPrinter page(QPrinter::HighResolution);
        page.setPageMargins(0.3, 0.3, 0.3, 1.0, QPrinter::Inch);
        table.fitToPage(&document, &page);
        tableSeconds = bench::secondsOf(timer);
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
        printer.setOutputFileName(window.dir.filePath(QStringLiteral("bare.pdf")));
        bare.print(&printer);
        bareSeconds = bench::secondsOf(timer);
        state.SetIterationTime(reportSeconds);
    }
    hxplatform::setUrlOpener(previous);
    if (!QFile::exists(target)) {
        state.SkipWithError("no PDF was written");
        return;
    }
    state.counters["report_s"] = reportSeconds;
    state.counters["bare_print_s"] = bareSeconds;
    // The report's own part: the table text, its thumbnails, its fitting to
    // the page and setHtml.
    state.counters["table_s"] = tableSeconds;
    state.counters["ratio"] = bareSeconds > 0 ? reportSeconds / bareSeconds : 0;
}
BENCHMARK(BM_ListReportPdf)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace bench_listreport
