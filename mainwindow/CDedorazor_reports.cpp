// The report commands: the report manager and its dispatch, the PDF list of
// the grid, the full report, the page flow of the item print, and the
// browsable HTML export. What the reports write is built in the report
// library (reports/); here are the dialogs, the progress and the grid.
#include "mainwindow/CDedorazor.h"

#include "images/CStorage.h"
#include "platform/DesktopServices.h"
#include "reports/CCustomReport.h"
#include "reports/CCustomReportWin.h"
#include "reports/CReportDlg.h"
#include "reports/CReportDlgWin.h"
#include "reports/CWizardContentList.h"
#include "reports/CWizardContentListWin.h"
#include "reports/HtmlExport.h"
#include "reports/ListPages.h"
#include "reports/ListReport.h"
#include "reports/PageFlow.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportGrid.h"
#include "reports/ReportOutput.h"
#include "preview/BuiltPage.h"
#include "preview/CItemPreview.h"
#include "preview/CWebPage.h"
#include "settings/CAppSettings.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"
#include "widgets/InertText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

namespace {

QString pdfFilter() { return QStringLiteral("PDF ") + t("Files") + QStringLiteral(" (*.pdf)"); }

// The report page is made of item pages, from the item template: a built
// page, which loads the template's, the bundled and the database's files
// only and opens no connection (preview/BuiltPage.h).
void showReportPage(CWebPage* page, const QString& html, const CItemPreview* preview, const CDataFile* db) {
    page->setBuiltPageFolders(hxpreview::itemPageFolders(preview->templateBaseUrl, db));
    page->setHtml(html, QUrl());
}

} // namespace

// ---- hooks ----

int CDedorazor::askPrintChoice() {
    return m_printChoice ? m_printChoice() : CInfoDlgWin::showAskMessagePrint(settings, this);
}

int CDedorazor::askPageSettings(QPrinter* printer) {
    return m_pageSettings ? m_pageSettings(printer)
                          : CInfoDlgWin::showAskPageSettings(t("Margin"), settings, this, printer);
}

void CDedorazor::showReportError() {
    if (m_info) {
        m_info(t("Can't create file!"), t("Error"));
    } else {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("Can't create file!"), settings, this);
    }
}

void CDedorazor::runReportDialog(QDialog* frame) {
    if (m_reportRunner) {
        m_reportRunner(frame);
    } else {
        frame->exec();
    }
}

bool CDedorazor::chooseReportRows(QList<int>* rows) {
    CDataGridView* grid = listWidget->gridView;
    bool selectedOnly = false;
    if (grid->selectedItemsCount() > 0) {
        const int choice = askPrintChoice();
        if (choice == -2) {
            return false;
        }
        selectedOnly = choice == 0;
    }
    *rows = hxreports::shownRows(grid, selectedOnly);
    return true;
}

// ---- the report manager ----

void CDedorazor::OnReport() {
    AutoSaveSuspension suspended(this);
    auto* frame = new CReportDlgWin(datafile, settings, this);
    runReportDialog(frame);
    const int code = frame->content()->result;
    delete frame;
    switch (code) {
    case 1:
        genPDFReport();
        break;
    case 2:
        genHTMLReport(false);
        break;
    case 3:
        OnTACT();
        break;
    case 4:
        OnGenFullPDFReport();
        break;
    case 5:
        slotOnContentList(0);
        break;
    case 6:
        slotOnContentList(1);
        break;
    default:
        break;
    }
}

void CDedorazor::OnTACT() {
    auto* frame = new CCustomReportWin(datafile, settings, this);
    frame->content()->itemViews = listWidget;
    runReportDialog(frame);
    delete frame;
}

void CDedorazor::slotOnContentList() {
    slotOnContentList(0);
}

void CDedorazor::slotOnCards() {
    slotOnContentList(1);
}

// The wizard saves a design; the custom report manager then opens it in the
// designer and prints it for the grid's visible rows, fixed here in the
// grid's visual order.
void CDedorazor::slotOnContentList(int mode) {
    QString reportPath;
    {
        std::unique_ptr<CWizardContentListWin> wizard(new CWizardContentListWin(datafile, settings, mode, this));
        runReportDialog(wizard.get());
        if (wizard->content()->result != 0) {
            return;
        }
        reportPath = wizard->content()->reportPath;
    }
    std::unique_ptr<CCustomReportWin> manager(new CCustomReportWin(datafile, settings, this));
    CCustomReport* reports = manager->content();
    CDataGridView* grid = listWidget->gridView;
    if (!hxreports::rowPositions(grid, datafile, hxreports::shownRows(grid, false), &reports->printItems)) {
        return;
    }
    if (m_reportRunner) {
        reports->setDialogRunner(m_reportRunner);
    }
    manager->show();
    reports->setCurentToPath(reportPath);
    reports->OnEdit();
    runReportDialog(manager.get());
}

// ---- the PDF list report ----

void CDedorazor::genPDFReport() {
    if (!datafile || !listWidget) {
        return;
    }
    const QString caption = t("Save Report to") + QStringLiteral(" PDF");
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = m_saveName ? m_saveName(caption, start, pdfFilter())
                                    : hxchooser::saveFile(this, caption, start, pdfFilter());
    if (name.isEmpty()) {
        return;
    }
    std::unique_ptr<CProgressDialog> progress(
        hxreports::makeReportProgress(settings, this, 100, hxreports::ProgressVariant::Stoppable));
    connect(progress->findChild<QPushButton*>(QStringLiteral("reportCancel")), &QPushButton::clicked, this,
            &CDedorazor::onStopReport);
    connect(progress.get(), &CProgressDialog::canceled, this, &CDedorazor::onStopReport);
    reportStopped = false;
    progress->setValue(0);
    progress->show();

    QList<int> rows;
    if (!chooseReportRows(&rows)) {
        return;
    }
    // One bar over the three passes: reading the rows, fitting the columns
    // to their values, laying out and writing the pages (most of the time).
    // The window's events run between units of work (a row, a page) at
    // least every few milliseconds and whenever the bar moves by a step, so
    // that even a pass too quick for the clock shows its steps, and Stop is
    // seen there: a pass that sees it ends at once.
    constexpr double readShare = 10;
    constexpr double fitShare = 10;
    const double perRow = rows.isEmpty() ? 0.0 : 1.0 / rows.size();
    double shown = 0;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    const auto advance = [&](double value, bool now = false) {
        if (sinceTurn.elapsed() >= 15 || value >= shown + 1 || now) {
            if (value > shown) {
                shown = value;
                progress->setValue(shown);
            }
            QCoreApplication::processEvents();
            sinceTurn.restart();
        }
        return !reportStopped;
    };
    hxreports::ListReport report(listWidget->gridView, datafile, m_pStorage);
    if (!report.build(nullptr, rows, [&](int done) { return advance(readShare * done * perRow); })) {
        return;
    }
    const QString path = hxreports::withPdfSuffix(name);
    QPrinter printer(QPrinter::HighResolution);
    if (askPageSettings(&printer) != 0 || !advance(readShare, true)) {
        return;
    }
    printer.setPageMargins(settings->marginLeft, settings->marginTop, settings->marginRight, settings->marginBottom,
                           QPrinter::Inch);
    if (!report.fitToPage(nullptr, &printer,
                          [&](int done) { return advance(readShare + fitShare * done * perRow); })) {
        // A page that cannot hold the table readably prints nothing.
        if (!report.errorString().isEmpty()) {
            progress->hide();
            inform(report.errorString(), t("Message"));
        }
        return;
    }
    hxreports::PdfPages pdf(&printer, path);
    QPainter* painter = pdf.begin();
    if (!painter) {
        showReportError();
        return;
    }
    hxreports::ListPages pages(&report, &printer);
    const double pageShare = 100 - readShare - fitShare;
    for (;;) {
        pages.drawNextPage(painter);
        if (!advance(readShare + fitShare + pageShare * pages.rowsDone() * perRow)) {
            return; // the unfinished file goes with pdf
        }
        if (pages.atEnd()) {
            break;
        }
        if (!pdf.newPage()) {
            showReportError();
            return;
        }
    }
    // Stop while the file goes to disk still leaves nothing.
    if (!pdf.finish([this] { return reportStopped; })) {
        if (!reportStopped) {
            showReportError();
        }
        return;
    }
    progress->setValue(100);
    progress->hide();
    if (!hxplatform::openUrlQuietly(QUrl::fromLocalFile(path))) {
        inform(hxreports::reportNotShownText(path), t("Message"));
    }
}

// ---- the full report, and the page flow of the item print ----

// The pages are written to the file as they are built, so the report holds
// one page at a time and the file is whole once the box closes; the file's
// own thread writes them and flushes the file to disk, the window's events
// running meanwhile. Stop ends it after the page being built, or during the
// flush; the file is then not written.
void CDedorazor::OnGenFullPDFReport() {
    if (!datafile || !listWidget || !itemPreview) {
        return;
    }
    reportItemPos = 0;
    reportItems.clear();
    QList<int> rows;
    if (!chooseReportRows(&rows) || !hxreports::rowPositions(listWidget->gridView, datafile, rows, &reportItems) ||
        reportItems.isEmpty()) {
        return;
    }
    const QString name = askPageFileName();
    if (name.isEmpty()) {
        return;
    }
    pageHtml.clear();
    const int count = reportItems.size();
    std::unique_ptr<CProgressDialog> progress(
        hxreports::makeReportProgress(settings, this, count, hxreports::ProgressVariant::PageFlow));
    connect(progress->findChild<QPushButton*>(QStringLiteral("reportCancel")), &QPushButton::clicked, this,
            &CDedorazor::onStopReport);
    connect(progress.get(), &CProgressDialog::canceled, this, &CDedorazor::onStopReport);
    reportStopped = false;
    progress->calcDecimalSpaces(count);
    progress->setValue(0);
    progress->show();
    wait(50);
    const auto stopped = [this] { return reportStopped; };
    hxreports::FullReportFile file(name);
    bool written = file.open();
    // Repaints and event runs are spaced: one per page would cost more than
    // a page on a large collection.
    QElapsedTimer sincePaint;
    sincePaint.start();
    for (int i = 0; written && i < count; ++i) {
        pageHtml.clear();
        itemPreview->genItemHTML(pageHtml, datafile, datafile->doc.records.at(reportItems.at(i)), true, true, false,
                                 false);
        written = file.addPage(pageHtml, i == count - 1);
        file.catchUp(stopped);
        if (sincePaint.elapsed() >= 50) {
            progress->setValue(i + 1);
            QCoreApplication::processEvents();
            sincePaint.restart();
        }
        if (reportStopped) {
            return;
        }
    }
    progress->setValue(count);
    written = written && file.commit(stopped);
    if (!written && reportStopped) {
        return;
    }
    progress->hide();
    if (!written) {
        qWarning() << "Full report:" << name << file.errorString();
        showReportError();
        return;
    }
    if (!hxplatform::openUrlQuietly(QUrl::fromLocalFile(name))) {
        inform(t("The page was saved, but no web browser could be started to show it."), t("Message"));
    }
}

QString CDedorazor::askPageFileName() {
    const QString caption = QStringLiteral("Save file");
    const QString start = CAppSettings::getDefaultDocFolder(QString());
    const QString filter = QStringLiteral("HTML (*.html)");
    QString name = m_saveName ? m_saveName(caption, start, filter) : hxchooser::saveFile(this, caption, start, filter);
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (!name.isEmpty() && suffix != QLatin1String("html") && suffix != QLatin1String("htm")) {
        name += QStringLiteral(".html");
    }
    return name;
}

void CDedorazor::OnGFPDFLoadFinished(bool ok) {
    Q_UNUSED(ok);
    if (!pageProgress) {
        return; // a load that no flow started
    }
    QString name = pageTarget;
    const bool printing = !name.isEmpty();
    pageTarget.clear();
    if (name.isEmpty()) {
        name = askPageFileName();
    }
    if (!name.isEmpty()) {
        if (hxreports::writeUtf8TextFile(name, hxreports::printOnLoad(pageHtml))) {
            // The browser prints the page; without one the user is told.
            if (!hxplatform::openUrlQuietly(QUrl::fromLocalFile(name))) {
                pageProgress->hide();
                inform(printing ? t("No web browser could be started to print the page.")
                                : t("The page was saved, but no web browser could be started to show it."),
                       t("Message"));
            }
        } else {
            pageProgress->hide();
            showReportError();
        }
    }
    ++reportItemPos;
    pageProgress->setValue(reportItemPos);
    pageProgress->close();
    delete pageProgress;
    pageProgress = nullptr;
    pageFlowLoop.exit(0);
}

void CDedorazor::OnPrintItem() {
    OnPrintPreview();
}

void CDedorazor::OnPrintPreview() {
    if (!datafile || !listWidget || !itemPreview || hxreports::shownRows(listWidget->gridView, true).isEmpty()) {
        inform(t("Nothing to print: no item is selected."), t("Print"));
        return;
    }
    pageTarget = hxreports::printPageFile();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        if (askPageSettings(&printer) == 0) {
            printer.setPageMargins(settings->marginLeft, settings->marginTop, settings->marginRight,
                                   settings->marginBottom, QPrinter::Inch);
            printPreview(&printer);
        }
    }
    if (reportItemPos == 0) {
        pageTarget.clear(); // no page was loaded
    }
}

void CDedorazor::printPreview(QPrinter* printer) {
    Q_UNUSED(printer);
    reportItemPos = 0;
    reportItems.clear();
    if (!datafile || !listWidget || !itemPreview) {
        return;
    }
    const QList<int> rows = hxreports::shownRows(listWidget->gridView, true);
    if (!hxreports::rowPositions(listWidget->gridView, datafile, rows, &reportItems) || reportItems.isEmpty()) {
        return;
    }
    delete pageProgress;
    pageProgress =
        hxreports::makeReportProgress(settings, this, reportItems.size(), hxreports::ProgressVariant::Print);
    pageProgress->setValue(0);
    pageProgress->show();
    QString text;
    for (int i = 0; i < reportItems.size(); ++i) {
        pageHtml.clear();
        itemPreview->genItemHTML(pageHtml, datafile, datafile->doc.records.at(reportItems.at(i)), true, true, false,
                                 false);
        hxreports::appendItemPage(text, pageHtml, false);
        pageProgress->setValueWait(double(i) / reportItems.size(), 1);
    }
    pageHtml = text;
    showReportPage(reportPage(), pageHtml, itemPreview, datafile);
    while (reportItemPos == 0) {
        pageFlowLoop.exec();
    }
}

// ---- the browsable HTML export ----

void CDedorazor::OnSaveHTMLItem() {
    reportItemPos = 0;
    reportItems.clear();
    if (!listWidget) {
        return;
    }
    CDataGridView* grid = listWidget->gridView;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (hxreports::isRowSelected(grid, r)) {
            reportItems.append(r);
        }
    }
    if (reportItems.isEmpty()) {
        inform(t("Nothing to save: no item is selected."), t("Message"));
        return;
    }
    genHTMLReport(true);
}

void CDedorazor::genHTMLReport() {
    genHTMLReport(false);
}

void CDedorazor::genHTMLReport(bool isSelected) {
    if (!datafile || !listWidget) {
        return;
    }
    const QString caption = tr("Save folder");
    const QString start = CAppSettings::getDefaultDocFolder(QString());
    const QString folder =
        m_folder ? m_folder(caption, start)
                 : hxchooser::existingFolder(this, caption, start,
                                                     QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty()) {
        return;
    }
    std::unique_ptr<CProgressDialog> progress(
        hxreports::makeReportProgress(settings, this, 100, hxreports::ProgressVariant::Stoppable));
    connect(progress->findChild<QPushButton*>(QStringLiteral("reportCancel")), &QPushButton::clicked, this,
            &CDedorazor::onStopReport);
    connect(progress.get(), &CProgressDialog::canceled, this, &CDedorazor::onStopReport);
    reportStopped = false;
    progress->setValue(0);
    progress->show();
    wait(100);

    CDataGridView* grid = listWidget->gridView;
    hxreports::HtmlExportRun run(grid, datafile, m_pStorage, folder);
    if (!run.prepareFolders()) {
        progress->hide();
        showReportError();
        return;
    }
    QList<int> rows = reportItems;
    if (!isSelected && !chooseReportRows(&rows)) {
        return;
    }
    // Stopped: what the run wrote goes again (a large collection's export is
    // hundreds of thousands of files), in sight.
    const auto undo = [&] { run.rollback(undoProgress(progress.get())); };
    run.beginIndex();
    // The index rows take the first 30 % of the bar, the item pages the
    // rest; the index is placed last, once the pages are on the disk.
    for (int i = 0; i < rows.size(); ++i) {
        run.addIndexRow(rows.at(i));
        if (reportStopped) {
            undo();
            return;
        }
        progress->setValueWait(30.0 * (i + 1) / rows.size(), 1);
        QCoreApplication::processEvents();
    }
    run.prepareTemplate(itemPreview);
    for (int i = 0; i < rows.size(); ++i) {
        if (run.writeItemPage(rows.at(i)) == 0) {
            continue;
        }
        if (reportStopped) {
            undo();
            return;
        }
        progress->setValue(30.0 + 70.0 * (i + 1) / rows.size());
        QCoreApplication::processEvents();
    }
    const int settled = run.settle([this] { return !reportStopped; });
    if (settled == 0) {
        undo();
        return;
    }
    const bool placed = settled > 0 && run.writeIndex();
    if (reportStopped) {
        undo();
        return;
    }
    progress->hide();
    if (settled < 0 || !placed) {
        // Pages that are not on the disk, or no index to name them: no export.
        run.rollback();
        showReportError();
    } else if (run.failed()) {
        // A page or a thumbnail missing: the export stays, and is told.
        showReportError();
    }
}
