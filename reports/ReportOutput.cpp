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
#include <QTextTable>
#include <algorithm>
#include <cmath>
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

namespace {

// A band of a laid-out document, [top, bottom) in its coordinates, drawn on
// a page at y.
struct Band {
    double top = 0;
    double bottom = 0;
    double y = 0;
    QTextDocument* source = nullptr; // none: the document printed
};

// Lays the document out in the printer's own units across the page's
// printable width, as high as it runs.
void layOutForPrinter(QTextDocument* document, QPrinter* printer) {
    document->documentLayout()->setPaintDevice(printer);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    document->setTextWidth(printer->width());
}

QTextTable* firstTable(QTextDocument* document) {
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
}

// The cuts of a document that holds a table: each body row's band, between
// the middles of the spaces that part it from its neighbours, with the band
// above the body rows (all before them: the table's top and its header
// rows) and the one below them (the table's bottom and all after it).
struct TableCuts {
    QVector<double> cuts; // cuts[i]: above body row i; the last one below them all
    double end = 0;       // the document's height
    QTextTable* table = nullptr;
    int header = 1;      // the header rows
    QVector<int> widest; // per column, the body row whose cell holds its widest line
    bool valid() const { return cuts.size() > 1; }
};

TableCuts tableCuts(QTextDocument* document) {
    TableCuts result;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    result.end = layout->documentSize().height();
    QTextTable* table = firstTable(document);
    if (!table || table->rows() < 2) {
        return result;
    }
    result.table = table;
    // A row's content runs from the top of its cells' first lines to the
    // bottom of its highest cell; its cells' padding and borders above and
    // below are alike, so the middle between two rows' contents is the
    // middle of the space between their borders.
    const int rows = table->rows();
    const int columns = table->columns();
    const int header = std::max(1, std::min(table->format().headerRowCount(), rows - 1));
    result.header = header;
    QVector<double> tops(rows, result.end);
    QVector<double> bottoms(rows, 0);
    QVector<double> widest(columns, -1);
    result.widest.fill(header, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c) {
                continue; // covered by a spanning cell
            }
            const QTextBlock first = cell.firstCursorPosition().block();
            const QTextBlock last = cell.lastCursorPosition().block();
            tops[r] = std::min(tops[r], layout->blockBoundingRect(first).top());
            bottoms[r] = std::max(bottoms[r], layout->blockBoundingRect(last).bottom());
            for (QTextBlock block = first; r >= header && block.isValid(); block = block.next()) {
                for (int i = 0; block.layout() && i < block.layout()->lineCount(); ++i) {
                    const double width = block.layout()->lineAt(i).naturalTextWidth();
                    if (width > widest[c]) {
                        widest[c] = width;
                        result.widest[c] = r;
                    }
                }
                if (block == last) {
                    break;
                }
            }
        }
    }
    const double half = (tops[header] - bottoms[header - 1]) / 2;
    for (int r = header; r < rows; ++r) {
        result.cuts.append(tops[r] - half);
    }
    result.cuts.append(std::min(result.end, bottoms[rows - 1] + half));
    return result;
}

// The table's bottom, below its last row, ends every page. The layout draws
// a place below a table's last row by going through all the table's rows,
// so it is drawn from a copy of the document that keeps of the table's body
// only the rows that hold each column's widest line: its columns, and so
// its bottom, are as wide. Null when that copy's table comes out otherwise.
std::unique_ptr<QTextDocument> footDocument(const QTextDocument* document, const TableCuts& table, double tableWidth,
                                            QPrinter* printer) {
    std::unique_ptr<QTextDocument> foot(document->clone());
    QTextTable* reduced = firstTable(foot.get());
    if (!reduced || reduced->rows() != table.table->rows()) {
        return nullptr;
    }
    QVector<int> kept = table.widest;
    std::sort(kept.begin(), kept.end());
    int below = reduced->rows(); // rows from here on are already gone
    for (int k = kept.size() - 1; k >= -1; --k) {
        const int keep = k >= 0 ? kept.at(k) : table.header - 1;
        if (keep + 1 < below) {
            reduced->removeRows(keep + 1, below - keep - 1);
        }
        below = std::min(below, keep);
    }
    layOutForPrinter(foot.get(), printer);
    const double width = foot->documentLayout()->frameBoundingRect(reduced).width();
    return std::abs(width - tableWidth) < 1 ? std::move(foot) : nullptr;
}

// Where to end a page inside body row `row` that runs over: the lowest
// place at or above `limit` that cuts none of its cells' lines or
// pictures in two, or `limit` when one line is higher than the room left.
double lineCut(QTextDocument* document, const TableCuts& table, int row, double from, double limit) {
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    QVector<QPair<double, double>> lines;
    const int r = table.header + row;
    for (int c = 0; c < table.table->columns(); ++c) {
        const QTextTableCell cell = table.table->cellAt(r, c);
        const int end = cell.lastCursorPosition().position();
        for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid() && block.position() <= end;
             block = block.next()) {
            const double top = layout->blockBoundingRect(block).top();
            const QTextLayout* text = block.layout();
            for (int i = 0; text && i < text->lineCount(); ++i) {
                const QRectF line = text->lineAt(i).rect();
                lines.append({top + line.top(), top + line.bottom()});
            }
        }
    }
    // Lines of a cell may overlap by a rounding's dot: such an overlap is
    // not a line cut in two.
    constexpr double overlap = 2;
    double cut = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& line : qAsConst(lines)) {
            if (line.first < cut && cut < line.second - overlap) {
                cut = line.first;
                moved = true;
            }
        }
    }
    return cut > from ? cut : limit;
}

// The bands of each page: the header band, the body rows that fit below it
// and the table's bottom, `footBand`. A row that does not fit begins the
// next page; one higher than a whole page is cut into as many pages as it
// needs.
QVector<QVector<Band>> tablePages(QTextDocument* document, const TableCuts& table, const Band& footBand,
                                  double pageHeight) {
    const double head = table.cuts.first();
    const double room = pageHeight - head - (footBand.bottom - footBand.top);
    QVector<QVector<Band>> pages;
    if (room <= 0) {
        return pages;
    }
    const int rows = table.cuts.size() - 1;
    int row = 0;
    double from = table.cuts.first(); // where the page's body starts: a row's top or inside a high row
    while (row < rows) {
        int last = row;
        while (last < rows && table.cuts.at(last + 1) - from <= room) {
            ++last;
        }
        const double to = last > row ? table.cuts.at(last) : lineCut(document, table, row, from, from + room);
        QVector<Band> page{{0, head, 0}, {from, to, head}, footBand};
        page.last().y = head + (to - from);
        pages.append(page);
        if (last > row) {
            row = last;
            from = table.cuts.at(row);
        } else {
            from = to; // the rest of a row higher than the page
            if (from >= table.cuts.at(row + 1)) {
                from = table.cuts.at(++row);
            }
        }
    }
    return pages;
}

// The bands of a document without a table: its height cut into pages.
QVector<QVector<Band>> plainPages(double height, double pageHeight) {
    QVector<QVector<Band>> pages;
    for (double top = 0; top < height || pages.isEmpty(); top += pageHeight) {
        pages.append({{top, std::min(height, top + pageHeight), 0}});
    }
    return pages;
}

} // namespace

bool printWithinMargins(const QTextDocument* document, QPrinter* printer) {
    // A copy laid out once, in the printer's own units, across the page's
    // printable width and as high as it runs; each page then shows the
    // bands of it that fit above the line kept for the page's number.
    // (QTextDocument::print would add margins of 2 cm of its own, and
    // would split a row whose cells do not all fit the page.)
    std::unique_ptr<QTextDocument> copy(document->clone());
    layOutForPrinter(copy.get(), printer);
    const QFontMetricsF metrics(copy->defaultFont(), printer);
    const double numberGap = 5.0 * printer->logicalDpiY() / 72;
    const double pageHeight = printer->height() - metrics.height() - numberGap;

    const TableCuts table = tableCuts(copy.get());
    QVector<QVector<Band>> pages;
    std::unique_ptr<QTextDocument> foot;
    if (table.valid()) {
        Band footBand{table.cuts.last(), table.end, 0, copy.get()};
        foot = footDocument(document, table, copy->documentLayout()->frameBoundingRect(table.table).width(), printer);
        const TableCuts footCuts = foot ? tableCuts(foot.get()) : TableCuts();
        if (footCuts.valid()) {
            footBand = Band{footCuts.cuts.last(), footCuts.end, 0, foot.get()};
        }
        pages = tablePages(copy.get(), table, footBand, pageHeight);
    }
    if (pages.isEmpty()) {
        pages = plainPages(copy->documentLayout()->documentSize().height(), pageHeight);
    }

    QPainter painter;
    if (!painter.begin(printer)) {
        return false;
    }
    for (int index = 0; index < pages.size(); ++index) {
        if (index > 0 && !printer->newPage()) {
            return false;
        }
        for (const Band& band : pages.at(index)) {
            if (band.bottom <= band.top) {
                continue;
            }
            const QRectF view(0, band.top, printer->width(), band.bottom - band.top);
            painter.save();
            painter.translate(0, band.y - band.top);
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            (band.source ? band.source : copy.get())->documentLayout()->draw(&painter, context);
            painter.restore();
        }
        // The page's number at the bottom right, in the line kept for it.
        painter.setFont(copy->defaultFont());
        const QString number = QString::number(index + 1);
        painter.drawText(QPointF(printer->width() - painter.fontMetrics().horizontalAdvance(number),
                                 printer->height() - painter.fontMetrics().descent()),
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
