#include "reports/ReportOutput.h"

#include "settings/StaticTranslate.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace hxreports {

QString temporaryNameFor(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".hxtmp");
}

bool replaceFile(const QString& tmp, const QString& target) {
    // QFile::rename does not replace an existing file; rename(2) does, in one step.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool writeUtf8TextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    return stream.status() == QTextStream::Ok && file.commit();
}

bool printWithinMargins(const QTextDocument* document, QPrinter* printer) {
    // A copy laid out in the printer's own units, on pages as large as the
    // printer's page less its margins; the bottom keeps a line for the page
    // number. (QTextDocument::print would add margins of 2 cm of its own.)
    std::unique_ptr<QTextDocument> copy(document->clone());
    copy->documentLayout()->setPaintDevice(printer);
    const QFontMetricsF metrics(copy->defaultFont(), printer);
    const double numberGap = 5.0 * printer->logicalDpiY() / 72;
    const double numberLine = metrics.height() + numberGap;
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setBottomMargin(numberLine);
    copy->rootFrame()->setFrameFormat(frame);
    const QSizeF page(printer->width(), printer->height());
    copy->setPageSize(page);

    QPainter painter;
    if (!painter.begin(printer)) {
        return false;
    }
    const int pages = copy->pageCount();
    for (int index = 0; index < pages; ++index) {
        if (index > 0 && !printer->newPage()) {
            return false;
        }
        const QRectF view(0, index * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
        // The page's number at the bottom right, in the line kept for it.
        painter.setFont(copy->defaultFont());
        const QString number = QString::number(index + 1);
        painter.drawText(QPointF(page.width() - painter.fontMetrics().horizontalAdvance(number),
                                 page.height() - painter.fontMetrics().descent()),
                         number);
    }
    return painter.end();
}

bool printDocumentToPdf(QTextDocument* document, QPrinter* printer, const QString& path) {
    const QString tmp = temporaryNameFor(path);
    QFile::remove(tmp);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(tmp);
    if (!printWithinMargins(document, printer) || printer->printerState() == QPrinter::Error) {
        QFile::remove(tmp);
        return false;
    }
    return finishPdf(tmp, path);
}

bool pdfComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    constexpr qint64 tailBytes = 256;
    if (!file.seek(qMax<qint64>(0, size - tailBytes))) {
        return false;
    }
    const QByteArray tail = file.read(tailBytes);
    const int at = tail.lastIndexOf("startxref");
    if (at < 0) {
        return false;
    }
    const QList<QByteArray> words = tail.mid(at + 9).simplified().split(' ');
    if (words.size() != 2 || words.at(1) != "%%EOF") {
        return false;
    }
    bool ok = false;
    const qint64 offset = words.at(0).toLongLong(&ok);
    if (!ok || offset < 0 || offset >= size || !file.seek(offset)) {
        return false;
    }
    return file.read(4) == "xref";
}

bool finishPdf(const QString& tmp, const QString& target) {
    bool ok = pdfComplete(tmp);
    if (ok) {
        QFile file(tmp);
        ok = file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
    }
    if (!ok) {
        QFile::remove(tmp);
        return false;
    }
    return replaceFile(tmp, target);
}

bool setDesignPaper(QPrinter* printer, const QSizeF& pageUnits) {
    constexpr double unitsPerMm = 4.0;
    const double shortSide = qMin(pageUnits.width(), pageUnits.height()) / unitsPerMm;
    const double longSide = qMax(pageUnits.width(), pageUnits.height()) / unitsPerMm;
    if (!(shortSide > 0)) {
        return false;
    }
    // Sizes typed in inches come back in millimetres with rounding, so a
    // paper within a few points of a standard one is that one.
    const QPageSize paper(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (!paper.isValid()) {
        return false;
    }
    printer->setPageSize(paper);
    printer->setPageOrientation(pageUnits.width() > pageUnits.height() ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    return true;
}

QString withPdfSuffix(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path;
}

QString reportNotShownText(const QString& path) {
    return StaticTranslate::t(QStringLiteral("The report was saved as %1, but no program could be started to show it."))
        .arg(QDir::toNativeSeparators(path));
}

} // namespace hxreports
