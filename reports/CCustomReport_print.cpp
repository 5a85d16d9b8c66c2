// Printing a designed report: the pages are filled with the records to
// print, one record per record-bound page or block, repeated while records
// remain. A PDF gets each page painted on it, as text, lines, bars and
// pictures; a print dialog's printer gets each page as one picture at the
// printer's resolution.
#include "reports/CCustomReport.h"

#include "database/CDataFile.h"
#include "platform/DesktopServices.h"
#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportCreator.h"
#include "reports/CReportCreatorWin.h"
#include "reports/CReportPE.h"
#include "reports/DesignPrint.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportGrid.h"
#include "reports/ReportOutput.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

void CCustomReport::showError() {
    if (m_info) {
        m_info(t("Error"), t("Can't create file!"));
    } else {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("Can't create file!"), settings, this);
    }
}

bool CCustomReport::loadReport(int entry, CReportPE* editor) {
    QFile file(reportFiles.at(entry).path);
    QString reason;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.fileName() + QStringLiteral(": ") + file.errorString();
    } else {
        QDataStream stream(&file);
        stream.setVersion(12);
        if (editor->load(stream) != 0) {
            reason = file.fileName() + QStringLiteral(": ") + editor->errorString();
        }
    }
    if (reason.isEmpty()) {
        return true;
    }
    qWarning() << "CCustomReport: cannot read" << reason;
    const QString text = t("Can't open file!") + QStringLiteral("\n") + reason;
    if (m_info) {
        m_info(t("Error"), text);
    } else {
        CInfoDlgWin::showInfoMessageBox(t("Error"), text, settings, this);
    }
    return false;
}

bool CCustomReport::gatherPrintItems() {
    CDataGridView* grid = itemViews->gridView;
    bool selectedOnly = false;
    if (grid->selectedItemsCount() > 0) {
        const int choice = m_printChoice ? m_printChoice() : CInfoDlgWin::showAskMessagePrint(settings, this);
        if (choice == -2) {
            return false;
        }
        selectedOnly = choice == 0;
    }
    return hxreports::rowPositions(grid, dataFile, hxreports::shownRows(grid, selectedOnly), &printItems);
}

void CCustomReport::printReport(int mode) {
    stopped = false;
    const int entry = currentEntry();
    if (entry < 0 || !dataFile) {
        return;
    }
    QString pdfName;
    if (mode == 1) {
        const QString caption = t("Save Report to") + QStringLiteral(" PDF");
        const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString filter = QStringLiteral("PDF ") + t("Files") + QStringLiteral(" (*.pdf)");
        pdfName = m_saveName ? m_saveName(caption, start, filter)
                             : hxchooser::saveFile(this, caption, start, filter);
        if (pdfName.isEmpty()) {
            return;
        }
        pdfName = hxreports::withPdfSuffix(pdfName);
    }
    if (itemViews && !gatherPrintItems()) {
        return;
    }
    std::unique_ptr<CReportCreatorWin> designer(new CReportCreatorWin(dataFile, settings, nullptr, 0));
    CReportPE* editor = designer->creator->pageEditor;
    if (!loadReport(entry, editor) || !editor->currentPage) {
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    // The paper and orientation the report was laid out on; the print
    // dialog and the page settings prompt start from them.
    hxreports::setDesignPaper(&printer, QSizeF(editor->currentPage->width, editor->currentPage->height));
    const auto setMargins = [&] {
        printer.setPageMargins(QMarginsF(settings->marginLeft, settings->marginTop, settings->marginRight,
                                         settings->marginBottom),
                               QPageLayout::Inch);
    };
    setMargins();
    // The PDF's bytes go through a file writer of its own, written, flushed
    // and put in place off the window's thread.
    std::unique_ptr<hxreports::PdfPages> pdf;
    // Fonts given in points take the resolution of the device they are
    // drawn on; pages drawn into a picture got the screen's. The PDF is
    // laid out at that resolution so that the page looks the same.
    const int screenDpi = QImage(1, 1, QImage::Format_ARGB32).logicalDpiY();
    if (mode == 1) {
        printer.setResolution(screenDpi > 0 ? screenDpi : 96);
        printer.setDocName(dataFile->doc.docName);
        const int answer = m_pageSettings ? m_pageSettings(&printer)
                                          : CInfoDlgWin::showAskPageSettings(t("Margin"), settings, this, &printer);
        if (answer != 0) {
            return;
        }
        setMargins();
        printer.setOutputFormat(QPrinter::PdfFormat);
        pdf = std::make_unique<hxreports::PdfPages>(&printer, pdfName);
    } else {
        int accepted = 0;
        if (m_printDialog) {
            accepted = m_printDialog(&printer);
        } else {
            // A window of its own: as a child of the manager it would take
            // the manager's style sheet, which draws its group titles over
            // their first rows.
            QPrintDialog dialog(&printer);
            dialog.setWindowTitle(t("Print Report"));
            accepted = hxchooser::runOver(this, dialog) == QDialog::Accepted ? 0 : -1;
        }
        if (accepted != 0) {
            return;
        }
        printer.setResolution(300);
    }

    std::unique_ptr<CProgressDialog> progress(
        hxreports::makeReportProgress(settings, this, printItems.size(), hxreports::ProgressVariant::Print));
    connect(progress->findChild<QPushButton*>(QStringLiteral("reportCancel")), &QPushButton::clicked, this,
            &CCustomReport::onStopReport);
    connect(progress.get(), &CProgressDialog::canceled, this, &CCustomReport::onStopReport);
    progress->show();
    QPainter onPrinter;
    QPainter* begun = pdf ? pdf->begin() : (onPrinter.begin(&printer) ? &onPrinter : nullptr);
    if (!begun) {
        progress->hide();
        showError();
        return;
    }
    QPainter& painter = *begun;
    const QRect area = printer.pageRect();
    const QRectF target(0, 0, area.width(), area.height());
    QImage image;
    if (mode != 1) {
        image = QImage(area.size(), QImage::Format_ARGB32);
    }
    QCoreApplication::processEvents();

    CDrawMode drawMode;
    drawMode.outputMode = true;
    drawMode.showBoundaries = true;
    drawMode.vectorOutput = mode == 1;
    drawMode.dataFile = dataFile;
    hxreports::DesignPagePrinter pages(printItems);
    pages.run(editor->groups, [&](CREPage* page, int, int next) {
        if (pages.pagesPrinted() > 0) {
            if (pdf) {
                // A write that failed ends the report: it is told below.
                if (!pdf->newPage()) {
                    return true;
                }
            } else {
                printer.newPage();
            }
        }
        progress->setValue(next);
        QCoreApplication::processEvents();
        if (image.isNull()) {
            painter.save();
            painter.setClipRect(target);
            page->draw(&painter, target, &drawMode, editor->style.get(), true, false);
            painter.restore();
            return stopped;
        }
        image.fill(Qt::white);
        {
            QPainter onImage(&image);
            page->draw(&onImage, target, &drawMode, editor->style.get(), true, false);
        }
        painter.drawImage(QPointF(0, 0), image);
        return stopped;
    });
    if (!stopped) {
        progress->setValue(printItems.size());
    }
    QCoreApplication::processEvents();
    if (mode != 1) {
        painter.end();
        return;
    }
    if (progress->wasCanceled() || stopped) {
        pdf->abandon();
        return;
    }
    // A PDF whose end could not be written, or that is not whole on disk,
    // is no report: the file chosen stays as it was.
    if (!pdf->finish([this, &progress] { return stopped || progress->wasCanceled(); })) {
        if (stopped || progress->wasCanceled()) {
            return;
        }
        progress->hide();
        showError();
        return;
    }
    if (!hxplatform::openUrlQuietly(QUrl::fromLocalFile(pdfName))) {
        const QString text = hxreports::reportNotShownText(pdfName);
        if (m_info) {
            m_info(t("Message"), text);
        } else {
            CInfoDlgWin::showInfoMessageBox(t("Message"), text, settings, this);
        }
    }
}
