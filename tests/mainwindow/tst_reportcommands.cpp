// The report manager's dispatch and the PDF list report of the grid, read
// back with poppler's tools.
#include "reports/CReportDlg.h"
#include "reports/CReportDlgWin.h"
#include "reports/ListPages.h"
#include "reports/ListReport.h"
#include "reports/ReportGrid.h"
#include "tests/mainwindow/ReportWindow.h"
#include "tests/mainwindow/SampleFixture.h"
#include "widgets/CProgressDialog.h"
#include "widgets/InertText.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPushButton>
#include <QProgressBar>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <numeric>

// The resolution of the documents' own lengths (CSS pixels in their HTML).
Q_GUI_EXPORT int qt_defaultDpiY();

using reportwindow::ReportWindow;
using reportwindow::run;

namespace {

// The lines of the PDF's text, blanks trimmed, empty lines and the page
// number the text layout prints under each page dropped.
QStringList pdfLines(const QString& path) {
    QStringList lines;
    for (const QString& line : run("pdftotext", {"-layout", path, "-"}).split('\n')) {
        bool number = false;
        line.trimmed().toInt(&number);
        if (!line.trimmed().isEmpty() && !number) {
            lines << line.simplified();
        }
    }
    return lines;
}

// Sizes of the images pdfimages lists.
QList<QSize> pdfImageSizes(const QString& path) {
    QList<QSize> sizes;
    const QStringList lines = run("pdfimages", {"-list", path}).split('\n');
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cells = lines[i].simplified().split(' ');
        if (cells.size() > 4) {
            sizes << QSize(cells[3].toInt(), cells[4].toInt());
        }
    }
    return sizes;
}

// The widest picture pdfimages lists on the first page, as drawn, in points
// (its pixels at its resolution); 0 without one.
double widestFirstPagePicture(const QString& path) {
    double widest = 0;
    const QStringList lines = run("pdfimages", {"-list", path}).split('\n');
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cells = lines[i].simplified().split(' ');
        if (cells.size() > 12 && cells[0] == QLatin1String("1") && cells[12].toDouble() > 0) {
            widest = std::max(widest, cells[3].toDouble() * 72 / cells[12].toDouble());
        }
    }
    return widest;
}

// "ok" when the preview tests' checker finds the page well formed.
QString checkHtml(const QString& path) {
    QByteArray out;
    hxtest::runPython(hxtest::dataFolder() + "../preview/check_html.py", {path}, &out);
    return QString::fromUtf8(out).trimmed();
}

// What listpages.py reads from a list report's PDF (see there).
QJsonObject listPdfPages(const QString& path, bool edges = false, const QString& bands = QString()) {
    QByteArray out;
    QByteArray err;
    QStringList args{path};
    if (edges) {
        args << QStringLiteral("--edges");
    }
    if (!bands.isEmpty()) {
        args << QStringLiteral("--bands") << bands;
    }
    if (hxtest::runPython(QStringLiteral("listpages.py"), args, &out, &err) != 0) {
        qWarning("%s", err.constData());
    }
    return QJsonDocument::fromJson(out).object();
}

// What listheaders.py reads from the header row of a list report's first
// page (see there), the table's headers given from left to right, and the
// cells' padding a side in points.
QJsonObject listPdfHeaders(const QString& path, const QStringList& captions, double padding = 0) {
    QByteArray out;
    QByteArray err;
    const QStringList args = QStringList{"--padding", QString::number(padding), path} + captions;
    if (hxtest::runPython(QStringLiteral("listheaders.py"), args, &out, &err) != 0) {
        qWarning("%s", err.constData());
    }
    return QJsonDocument::fromJson(out).object();
}

// How the headers of a list report fit their columns.
enum HeaderFit {
    OneLine,    // each caption printed on one line
    WordsWhole, // each word of a caption printed whole (a caption may wrap at its blanks)
    WordsBroken // most captions broken inside their words
};

QStringList jsonStrings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        list << item.toString();
    }
    return list;
}

// Points in one CSS pixel of a document.
double cssPixel() {
    return 72.0 / qt_defaultDpiY();
}

// The tag of row n of the tables below, which its cells' words begin with.
QString rowTag(int n) {
    return QStringLiteral("R%1").arg(n, 3, 10, QLatin1Char('0'));
}

// The column widths a fitted table's HTML gives (CSS pixels).
QList<int> headerWidths(const QString& html) {
    static const QRegularExpression th(QStringLiteral("<th width=\"([0-9]+)\">"));
    QList<int> widths;
    auto heads = th.globalMatch(html);
    while (heads.hasNext()) {
        widths << heads.next().captured(1).toInt();
    }
    return widths;
}

// The page settings of a list report: A4 in this orientation, with these
// margins (inches, left, top, right, bottom).
void setListPage(ReportWindow& w, QPageLayout::Orientation orientation, const QList<double>& margins) {
    w.content->settings->marginLeft = margins.at(0);
    w.content->settings->marginTop = margins.at(1);
    w.content->settings->marginRight = margins.at(2);
    w.content->settings->marginBottom = margins.at(3);
    w.content->setPageSettingsFunction([orientation](QPrinter* printer) {
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(orientation);
        return 0;
    });
}

// A printer set up as the list report's, and the table of the grid's rows
// fitted to it.
struct FittedTable {
    QPrinter printer{QPrinter::HighResolution};
    InertTextDocument document;
    hxreports::ListReport table;
    FittedTable(ReportWindow& w, QPageLayout::Orientation orientation, const QList<double>& margins)
        : table(w.grid(), w.db, w.content->m_pStorage) {
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        printer.setPageMargins(margins.at(0), margins.at(1), margins.at(2), margins.at(3), QPrinter::Inch);
        table.build(&document, hxreports::shownRows(w.grid(), false));
        table.fitToPage(&document, &printer);
    }
    // The line under each page kept for its number: a line of the
    // document's font and 5 pt above it, in printer dots.
    double numberLine() {
        return QFontMetricsF(document.defaultFont(), &printer).height() + 5.0 * printer.logicalDpiY() / 72;
    }
    // The rows of each page as Qt's own layout paginates the same table
    // over the printable height less the number's line: the text of each
    // body row's first cell, page by page.
    QList<QStringList> qtPages() {
        std::unique_ptr<QTextDocument> copy(document.clone());
        copy->documentLayout()->setPaintDevice(&printer);
        QTextFrameFormat root = copy->rootFrame()->frameFormat();
        root.setMargin(0);
        copy->rootFrame()->setFrameFormat(root);
        const double height = printer.height() - numberLine();
        copy->setPageSize(QSizeF(printer.width(), height));
        QList<QStringList> pages;
        for (QTextFrame* frame : copy->rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            for (int r = 1; table && r < table->rows(); ++r) {
                const QTextBlock block = table->cellAt(r, 0).firstCursorPosition().block();
                const int page = int(copy->documentLayout()->blockBoundingRect(block).top() / height);
                while (pages.size() <= page) {
                    pages.append(QStringList());
                }
                pages[page] << block.text();
            }
        }
        return pages;
    }
};

// Whether the first body row of a list report prints every value the grid
// shows: each cell's words as the grid has them, or a word's first letters
// and the mark where it does not fit, or the mark alone; never nothing. And
// no word of the first page is drawn over another. Empty when so, else what
// was printed where.
QString firstRowShown(const QString& path, CDataGridView* grid, CDataFile* db) {
    const hxreports::GridColumns columns = hxreports::visibleColumns(grid, db);
    QStringList captions;
    for (const int c : columns.logical) {
        captions << hxreports::headerText(grid, c);
    }
    const QJsonObject read = listPdfHeaders(path, captions);
    const QString dump = QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact));
    if (read.value("columns").toInt() != columns.logical.size()) {
        return QStringLiteral("%1 columns read of %2: ").arg(read.value("columns").toInt()).arg(columns.logical.size()) +
               dump;
    }
    if (!read.value("overlaps").toArray().isEmpty()) {
        return QStringLiteral("words drawn over each other: ") + jsonStrings(read.value("overlaps")).join(' ');
    }
    // The picture column holds its widest picture whole beside the cells'
    // padding of 4 CSS pixels a side (within a pixel of the page as
    // listheaders.py draws it, at 144 dots per inch).
    const int pictures = columns.logical.indexOf(columns.thumbColumn);
    if (pictures >= 0) {
        const QJsonArray span = read.value("spans").toArray().at(pictures).toArray();
        const double room = span.at(1).toDouble() - span.at(0).toDouble() - 2 * 4 * cssPixel();
        const double widest = widestFirstPagePicture(path);
        if (room < widest - 0.5) {
            return QStringLiteral("the picture column (%1) has %2 pt for a picture of %3 pt")
                .arg(captions[pictures])
                .arg(room)
                .arg(widest);
        }
    }
    const QStringList cells = jsonStrings(read.value("rowCells"));
    const int row = hxreports::shownRows(grid, false).value(0);
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00a0}]+"));
    const QChar mark(0x2026);
    for (int i = 0; i < columns.logical.size(); ++i) {
        if (columns.logical[i] == columns.thumbColumn) {
            continue;
        }
        const QString value = hxreports::cellText(grid, row, columns.logical[i]).replace(QChar(0x2605), QChar(0x2606));
        const QStringList want = value.split(blanks, Qt::SkipEmptyParts);
        const QStringList got = cells.value(i).split(blanks, Qt::SkipEmptyParts);
        bool shown = got.size() <= want.size() && (got.isEmpty() == want.isEmpty());
        for (int k = 0; shown && k < got.size(); ++k) {
            const QString& word = got[k];
            shown = word == want[k] || (word.endsWith(mark) && want[k].startsWith(word.chopped(1)));
        }
        if (!shown || (got.size() < want.size() && !cells.value(i).contains(mark))) {
            return QStringLiteral("column %1 (%2): \"%3\" printed for \"%4\"")
                .arg(i)
                .arg(captions[i], cells.value(i), value);
        }
    }
    return QString();
}

// The numbers a refusal of too many columns gives: how many of how many
// columns fit.
QPair<int, int> columnsFitting(const QString& message) {
    static const QRegularExpression count(QStringLiteral("only ([0-9]+) of the ([0-9]+) columns"));
    const QRegularExpressionMatch found = count.match(message);
    return found.hasMatch() ? qMakePair(found.captured(1).toInt(), found.captured(2).toInt()) : qMakePair(-1, -1);
}

// Adds `count` empty text fields, "Extra field 1" on, to the open
// database, shown in the grid after its columns.
void addTextFields(CDedorazor* content, int count) {
    CDataFile* db = content->datafile;
    for (int i = 1; i <= count; ++i) {
        C::sdtype def;
        def.type = C::etString;
        def.fieldId = QStringLiteral("extra%1").arg(i);
        def.caption = QStringLiteral("Extra field %1").arg(i);
        def.page = 1;
        def.inList = 1;
        db->doc.docHeader.append(def);
        for (C::slinedata* record : qAsConst(db->doc.records)) {
            record->appendField(C::newField(C::etString, def.fieldId), def.fieldId);
        }
        if (db->doc.defaultLine) {
            db->doc.defaultLine->appendField(C::newField(C::etString, def.fieldId), def.fieldId);
        }
    }
    if (count > 0) {
        db->genLocalData();
        content->UpdateList(true, false, QString());
    }
}

QString readText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestReportCommands : public QObject {
    Q_OBJECT
private slots:
    void managerDispatch_data() {
        QTest::addColumn<int>("button"); // -1: the window is closed
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("modified");
        QTest::addRow("closed") << -1 << QStringList() << false;
        QTest::addRow("pdf list") << 3 << QStringList{"Save Report to PDF"} << false;
        QTest::addRow("advanced marks the database") << 0 << QStringList() << true;
    }
    void managerDispatch() {
        QFETCH(int, button);
        QFETCH(QStringList, captions);
        QFETCH(bool, modified);
        ReportWindow w;
        w.show();
        w.saveName.clear(); // a chosen command stops at its file dialog
        bool suspendedWhileShown = false;
        w.content->setReportDialogRunner([&](QDialog* frame) {
            auto* win = qobject_cast<CReportDlgWin*>(frame);
            if (!win) {
                return; // the windows a command opens are closed at once
            }
            suspendedWhileShown = w.content->autoSaveSuspended;
            CReportDlg* dlg = win->content();
            const QList<QToolButton*> buttons{dlg->advButton, dlg->listButton, dlg->cardsButton,
                                              dlg->pdfButton, dlg->fullButton, dlg->htmlButton};
            if (button >= 0) {
                buttons[button]->click();
            }
        });
        w.content->OnReport();
        QVERIFY(suspendedWhileShown);
        QVERIFY(!w.content->autoSaveSuspended);
        QCOMPARE(w.captions, captions);
        QCOMPARE(w.db->localData.modified, modified);
    }

    // Visible columns in visual order, stars as white stars, markup as text,
    // and the ".pdf" suffix for a name without one.
    void listTable() {
        ReportWindow w;
        w.record("<b>x</b>", 3, "hidden note");
        w.record("Penny & Co", 0);
        w.show();
        CDataGridView* grid = w.grid();
        QHeaderView* header = grid->horizontalHeader();
        header->moveSection(header->visualIndex(1), 0); // Rating first
        grid->setColumnHidden(3, true);
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        QVERIFY(QFile::exists(path));
        QCOMPARE(w.opened.urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        const QStringList lines = pdfLines(path);
        QVERIFY2(lines.size() == 3, qPrintable(lines.join('|')));
        QCOMPARE(lines[0], QStringLiteral("Rating Name Thumbnail"));
        // The rows come in the grid's order, which sorts them.
        QCOMPARE(QSet<QString>(lines.begin() + 1, lines.end()), (QSet<QString>{"☆☆☆ <b>x</b>", "Penny & Co"}));
        QVERIFY(!lines.join(' ').contains("hidden note"));
        QVERIFY(!QFile::exists(w.saveName));
    }

    // Twelve columns of stamps on a portrait page: lines break only at
    // blanks, a word longer than its column and a number that does not fit
    // end in a mark, every other word and number is printed whole on one
    // line, every header prints all its letters, and the columns are as
    // wide as their contents need (the empty ones narrow).
    // However many columns the grid shows, the table stays within the
    // page's printable width; an empty column is no wider than its header's
    // word, where the page leaves room to tell.
    void wideListStaysOnThePage_data() {
        QTest::addColumn<int>("columns");
        QTest::addRow("15 columns") << 15;
        QTest::addRow("21 columns") << 21;
    }
    void wideListStaysOnThePage() {
        QFETCH(int, columns);
        QList<QPair<C::EntryTypes, QString>> extra;
        for (int i = 0; i < columns - 4; ++i) {
            extra.append({i % 3 == 0 ? C::etNumber : C::etString, QStringLiteral("Column%1").arg(i)});
        }
        ReportWindow w(extra);
        for (int k = 0; k < 5; ++k) {
            C::slinedata* r = w.record(QStringLiteral("Item %1").arg(1000 + k), 3);
            for (int i = 0; i < columns - 4; ++i) {
                const int f = 4 + i;
                const QString id = w.db->doc.docHeader.at(f).fieldId;
                if (i % 3 == 0) {
                    r->setDoubleValue(f, 861.36 + k, id);
                } else {
                    r->setStringValue(f, QStringLiteral("Word%1").arg(k), C::etString, id);
                }
            }
        }
        w.show();
        QCOMPARE(w.grid()->columnCount(), columns);
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        QVERIFY(QFile::exists(path));
        // The page's printable width: the paper less the margins set, and
        // no margin of the printing's own beside them.
        const double left = w.content->settings->marginLeft * 72;
        const double right = 595.28 - w.content->settings->marginRight * 72;
        double leftmost = 595.28;
        static const QRegularExpression wordBox(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" "
                                                               "xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
        auto found = wordBox.globalMatch(run("pdftotext", {"-bbox", path, "-"}));
        int words = 0;
        while (found.hasNext()) {
            const QRegularExpressionMatch word = found.next();
            QVERIFY2(word.captured(2).toDouble() <= right, qPrintable(word.captured(3) + " at " + word.captured(2)));
            leftmost = std::min(leftmost, word.captured(1).toDouble());
            ++words;
        }
        QVERIFY(words > columns);
        // The table starts at the left margin and takes the width to the
        // right one: its borders, the ink of the page above its number, lie
        // at the left margin and short of the right one by no more than the
        // room each column keeps for rounding (its pixel and the rounding
        // itself, under 1.5 pt); its words begin a cell's padding and border
        // inside. (The page number, drawn at the right margin, is no part of
        // the table.)
        QVERIFY2(leftmost >= left && leftmost < left + 12, qPrintable(QString::number(leftmost)));
        const QJsonObject ink = listPdfPages(path, true).value("edges").toArray().first().toObject();
        QVERIFY2(ink.value("left").toDouble() >= left - 0.5 && ink.value("left").toDouble() < left + 2,
                 qPrintable(QStringLiteral("left border at %1 pt").arg(ink.value("left").toDouble())));
        QVERIFY2(ink.value("right").toDouble() <= right + 0.5 && ink.value("right").toDouble() > right - 1.5 * columns,
                 qPrintable(QStringLiteral("right border at %1 pt, the margin at %2 pt")
                                .arg(ink.value("right").toDouble())
                                .arg(right)));

        InertTextDocument document;
        hxreports::ListReport table(w.grid(), w.db, w.content->m_pStorage);
        QVERIFY(table.build(&document, hxreports::shownRows(w.grid(), false)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        table.fitToPage(&document, &printer);
        const QList<int> widths = headerWidths(table.html());
        QCOMPARE(widths.size(), columns);
        if (columns > 15) {
            return; // every column is as narrow as a column may be
        }
        // The empty Thumbnail and Note columns take no more than their
        // headers' words and the cells' padding.
        QFont bold;
        bold.setPointSizeF(8);
        bold.setBold(true);
        const double toCss = double(qt_defaultDpiY()) / printer.logicalDpiX();
        for (const int c : {2, 3}) {
            const double header =
                QFontMetricsF(bold, &printer).horizontalAdvance(hxreports::headerText(w.grid(), c)) * toCss;
            QVERIFY2(widths.at(c) <= std::ceil(header) + 8 + 1,
                     qPrintable(QStringLiteral("%1: %2 for %3").arg(c).arg(widths.at(c)).arg(header)));
        }
    }

    // Each page holds the rows that Qt's own layout of the same table puts
    // on a page as high as the paper less the margins and the line for the
    // page number: the same rows, page by page, under a header row of one
    // line or of many.
    void listPagesAsQtLaysThem_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("quantities"); // columns of a quantity each, their headers broken inside words
        QTest::addColumn<QString>("caption"); // the first quantity's caption, when given
        QTest::addRow("A4 portrait") << int(QPageLayout::Portrait) << 150 << 0 << QString();
        QTest::addRow("A4 landscape") << int(QPageLayout::Landscape) << 100 << 0 << QString();
        QTest::addRow("A4 portrait, tall headers") << int(QPageLayout::Portrait) << 150 << 14 << QString();
        QTest::addRow("A4 portrait, a header cut at half the page")
            << int(QPageLayout::Portrait) << 150 << 14 << QStringLiteral("Numismaticalcatalogue").repeated(10).left(207);
    }
    void listPagesAsQtLaysThem() {
        QFETCH(int, orientation);
        QFETCH(int, records);
        QFETCH(int, quantities);
        QFETCH(QString, caption);
        const auto layout = QPageLayout::Orientation(orientation);
        const QList<double> margins{0.5, 0.6, 0.4, 0.7};
        QList<QPair<C::EntryTypes, QString>> extra{{C::etString, "Country"}, {C::etInteger, "Year"}};
        for (int i = 0; i < quantities; ++i) {
            extra.append({C::etInteger, i == 0 && !caption.isEmpty() ? caption : QStringLiteral("Denomination%1").arg(i)});
        }
        ReportWindow w(extra);
        for (int k = 0; k < records; ++k) {
            C::slinedata* r = w.record(rowTag(k), k % 6);
            r->setStringValue(4, QStringLiteral("Sweden"), C::etString, "country");
            r->setIntValue(5, 1850 + k, C::etInteger, "year");
            for (int i = 0; i < quantities; ++i) {
                r->setIntValue(6 + i, 1 + (k + i) % 9, C::etInteger, w.db->doc.docHeader.at(6 + i).fieldId);
            }
        }
        w.show();
        setListPage(w, layout, margins);
        w.content->genPDFReport();
        const QJsonObject pdf = listPdfPages(w.saveName + ".pdf");
        QList<QStringList> printed;
        for (const QJsonValue& page : pdf.value("pages").toArray()) {
            printed << jsonStrings(page.toObject().value("rows"));
        }
        FittedTable qt(w, layout, margins);
        QVERIFY(quantities == 0 || qt.table.shownText(0, 6).count(QChar(QChar::LineSeparator)) >= 2);
        QVERIFY(caption.isEmpty() || qt.table.shownText(0, 6).endsWith(QChar(0x2026)));
        const QList<QStringList> expected = qt.qtPages();
        QVERIFY(expected.size() > 2);
        const auto counts = [](const QList<QStringList>& pages) {
            QStringList shown;
            for (const QStringList& page : pages) {
                shown << QString::number(page.size());
            }
            return shown.join(' ');
        };
        QVERIFY2(printed == expected, qPrintable("rows per page " + counts(printed) + ", Qt's " + counts(expected) +
                                                 "; first page " + printed.value(0).join(' ')));
    }

    // A row is printed whole on one page, its picture with it: one that
    // does not fit begins the next page. Only a row higher than a page runs
    // over, from the top of a page of its own. Each page but the last is
    // filled: the next page's first row would not have fitted below its
    // last one.
    void listRowsStayWhole_data() {
        QTest::addColumn<int>("orientation");
        QTest::addRow("A4 portrait") << int(QPageLayout::Portrait);
        QTest::addRow("A4 landscape") << int(QPageLayout::Landscape);
    }
    void listRowsStayWhole() {
        QFETCH(int, orientation);
        const auto layout = QPageLayout::Orientation(orientation);
        const QList<double> margins{0.5, 0.6, 0.4, 0.7};
        ReportWindow w({{C::etString, "Remarks"}});
        const int records = 90;
        const int tall = 47; // a note longer than a page
        QSet<QString> pictured;
        for (int k = 0; k < records; ++k) {
            QStringList note;
            const int words = k == tall ? 3000 : (k * 7) % 23;
            for (int n = 0; n < words; ++n) {
                note << rowTag(k) + QStringLiteral("n%1").arg(n);
            }
            C::slinedata* r = w.record(rowTag(k), k % 4, note.join(' '));
            r->setStringValue(4, rowTag(k) + QStringLiteral("r1 ") + rowTag(k) + QStringLiteral("r2"), C::etString,
                              "remarks");
        }
        w.show();
        for (int k = 0; k < records; ++k) {
            if (k % 3 != 1) {
                continue;
            }
            const int position = hxreports::rowPosition(w.grid(), w.db, k);
            QVERIFY(position >= 0);
            w.thumbnails(position, {QSize(80, 60 + (k % 5) * 5)});
            pictured << hxreports::cellText(w.grid(), k, 0);
        }
        setListPage(w, layout, margins);
        w.content->genPDFReport();
        if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            QFile::copy(w.saveName + ".pdf", qEnvironmentVariable("HX_SHOT_DIR") +
                                                 QStringLiteral("/list-rows-%1.pdf").arg(QTest::currentDataTag()));
        }
        const QJsonObject pdf = listPdfPages(w.saveName + ".pdf");
        const QJsonArray pages = pdf.value("pages").toArray();
        const QJsonObject rows = pdf.value("rows").toObject();
        QVERIFY(pages.size() > 3);
        QCOMPARE(rows.size(), records);

        FittedTable fitted(w, layout, margins);
        const double toPt = 72.0 / fitted.printer.logicalDpiY();
        const double bottom =
            pages.at(0).toObject().value("height").toDouble() - margins.at(3) * 72 - fitted.numberLine() * toPt;
        // A cell's padding and border (4 and 1 CSS pixels), the space
        // between rows (2) and the table's border below them, in points.
        const double edge = 5 * cssPixel();
        const double spacing = 2 * cssPixel();
        QStringList order;
        QVector<int> picturesOn(pages.size() + 1, 0);
        for (int p = 0; p < pages.size(); ++p) {
            const QJsonObject page = pages.at(p).toObject();
            const QStringList tags = jsonStrings(page.value("rows"));
            for (const QString& tag : tags) {
                const QJsonArray on = rows.value(tag).toObject().value("pages").toArray();
                if (tag == rowTag(tall)) {
                    // Runs over from the top of a page of its own.
                    QVERIFY2(on.size() > 1, qPrintable(tag));
                    QVERIFY2(on.first().toInt() != p + 1 || tags.first() == tag, qPrintable(tags.join(' ')));
                } else {
                    QVERIFY2(on.size() == 1,
                             qPrintable(tag + " is printed on pages " + QString::fromUtf8(QJsonDocument(on).toJson())));
                }
                if (on.first().toInt() == p + 1) {
                    order << tag;
                    picturesOn[p] += pictured.contains(tag) ? 1 : 0;
                }
            }
            QVERIFY2(page.value("images").toInt() == picturesOn.at(p),
                     qPrintable(QStringLiteral("page %1: %2 pictures, rows with pictures %3")
                                    .arg(p + 1)
                                    .arg(page.value("images").toInt())
                                    .arg(picturesOn.at(p))));
        }
        QStringList all; // the grid's order
        for (const int row : hxreports::shownRows(w.grid(), false)) {
            all << hxreports::cellText(w.grid(), row, 0);
        }
        QCOMPARE(order, all);
        // The row higher than a page is cut between its lines: none is
        // printed on two pages, and on each page every line shows whole, its
        // ink as high as the others' (a border is a thin run).
        const QJsonObject cut = listPdfPages(w.saveName + ".pdf", false, rowTag(tall) + QLatin1Char('n'));
        const QJsonObject printedWords = cut.value("words").toObject(); // the note's
        QCOMPARE(printedWords.size(), 3000);
        for (auto word = printedWords.begin(); word != printedWords.end(); ++word) {
            QVERIFY2(word.value().toInt() == 1, qPrintable(word.key() + " printed " + QString::number(word.value().toInt()) +
                                                            " times"));
        }
        const QJsonObject bands = cut.value("bands").toObject();
        QVERIFY(bands.size() > 2);
        for (auto page = bands.begin(); page != bands.end(); ++page) {
            QList<int> lines;
            for (const QJsonValue& band : page.value().toArray()) {
                if (band.toInt() > 3) {
                    lines << band.toInt();
                }
            }
            QVERIFY(lines.size() > 2);
            QList<int> sorted = lines;
            std::sort(sorted.begin(), sorted.end());
            const int full = sorted.at(sorted.size() / 2);
            for (const int line : qAsConst(lines)) {
                QVERIFY2(line >= full - 1, qPrintable(QStringLiteral("page %1: a line %2 px high, the others %3 px")
                                                          .arg(page.key())
                                                          .arg(line)
                                                          .arg(full)));
            }
        }

        // The table's bottom on each page, from its ink.
        const QJsonArray edges = listPdfPages(w.saveName + ".pdf", true).value("edges").toArray();
        QCOMPARE(edges.size(), pages.size());
        for (int p = 0; p + 1 < pages.size(); ++p) {
            const QStringList tags = jsonStrings(pages.at(p).toObject().value("rows"));
            if (tags.last() == rowTag(tall)) {
                continue;
            }
            // The next page's first row, as high as its words or its
            // picture, with the edges of its cells and the space above
            // them, did not fit below this page's last row: the table's
            // bottom would have passed the line kept for the number.
            const QString next = jsonStrings(pages.at(p + 1).toObject().value("rows")).first();
            if (next == rowTag(tall)) {
                continue;
            }
            const QJsonArray first =
                rows.value(next).toObject().value("extent").toObject().value(QString::number(p + 2)).toArray();
            double height = first.at(1).toDouble() - first.at(0).toDouble();
            if (pictured.contains(next)) {
                const int k = next.mid(1).toInt();
                height = std::max(height, (60 + (k % 5) * 5) / 2 * cssPixel()); // shown at half its size
            }
            const double tableBottom = edges.at(p).toObject().value("bottom").toDouble();
            const double needed = tableBottom + spacing + 2 * edge + height;
            QVERIFY2(needed > bottom - 2, qPrintable(QStringLiteral("page %1 ends its table at %2 pt, %3 pt above "
                                                                    "its foot; the next row needs %4 pt")
                                                         .arg(p + 1)
                                                         .arg(tableBottom)
                                                         .arg(bottom - tableBottom)
                                                         .arg(needed - tableBottom)));
        }
    }

    // A column without values takes no more than its header needs while
    // the columns with values need more room than the page has: a letter
    // of it where their words are cut (the header broken to its letters),
    // its longest word where they fit (the header wrapped at its blanks);
    // the room goes to the values. What they leave widens the empty
    // columns' headers, printed on one line where the page has room for
    // all. Every header prints every letter, none a mark. The table stays
    // within the printable width.
    void listEmptyColumnsGiveTheirRoom_data() {
        QTest::addColumn<int>("valueColumns");
        QTest::addColumn<bool>("cut");      // the values need more room than the page has
        QTest::addColumn<int>("headerFit"); // how the empty columns' headers fit
        QTest::addRow("21 columns, values cut") << 13 << true << int(WordsBroken);
        QTest::addRow("10 columns, values whole") << 2 << false << int(WordsWhole);
        QTest::addRow("8 columns, room to spare") << 0 << false << int(OneLine);
    }
    void listEmptyColumnsGiveTheirRoom() {
        QFETCH(int, valueColumns);
        QFETCH(bool, cut);
        QFETCH(int, headerFit);
        const bool headersWhole = headerFit == OneLine; // each on one line
        const QStringList emptyHeaders{"ID or Serial", "BarCode", "Custom", "Size"};
        QList<QPair<C::EntryTypes, QString>> extra;
        for (int i = 0; i < valueColumns; ++i) {
            extra.append({i % 2 ? C::etNumber : C::etString, QStringLiteral("Value%1").arg(i)});
        }
        for (const QString& header : emptyHeaders) {
            extra.append({C::etString, header});
        }
        ReportWindow w(extra);
        for (int k = 0; k < 6; ++k) {
            C::slinedata* r = w.record(QStringLiteral("Sestertius %1").arg(k), 2);
            for (int i = 0; i < valueColumns; ++i) {
                const int f = 4 + i;
                const QString id = w.db->doc.docHeader.at(f).fieldId;
                if (i % 2) {
                    r->setDoubleValue(f, 1234567.25 + k, id);
                } else {
                    // Words too long for a column of a full page.
                    r->setStringValue(
                        f,
                        (headersWhole ? QStringLiteral("Aureus%1") : QStringLiteral("Aureus%1Denarius Quinarius"))
                            .arg(k),
                        C::etString, id);
                }
            }
        }
        w.show();
        const QList<double> margins{0.5, 0.6, 0.4, 0.7};
        setListPage(w, QPageLayout::Portrait, margins);
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        const QStringList lines = pdfLines(path);
        const QString mark(QChar(0x2026));

        FittedTable fitted(w, QPageLayout::Portrait, margins);
        const QList<int> widths = headerWidths(fitted.table.html());
        QCOMPARE(widths.size(), 4 + valueColumns + emptyHeaders.size());
        // The empty columns: Thumbnail and Note, then those named above.
        QList<int> empties{2, 3};
        for (int i = 0; i < emptyHeaders.size(); ++i) {
            empties << 4 + valueColumns + i;
        }
        QFont bold = fitted.document.defaultFont();
        bold.setPointSizeF(8);
        bold.setBold(true);
        const double toCss = double(qt_defaultDpiY()) / fitted.printer.logicalDpiX();
        const double letterWidth = QFontMetricsF(bold, &fitted.printer).horizontalAdvance(QStringLiteral("W")) * toCss;
        QString shown;
        for (int c = 0; c < widths.size(); ++c) {
            shown += hxreports::headerText(w.grid(), c) + '=' + QString::number(widths.at(c)) + ' ';
        }
        const QStringList body = lines.mid(1).join(' ').split(' ');
        const bool valuesCut = std::any_of(body.begin(), body.end(), [&](const QString& word) {
            return word.endsWith(mark) && QStringLiteral("Aureus").startsWith(word.chopped(1));
        });
        QVERIFY2(valuesCut == cut, qPrintable(lines.join('\n')));
        // Each empty column as wide as a letter of its header and the
        // cell's padding while the values' words need the room.
        for (const int c : qAsConst(empties)) {
            const QString caption = hxreports::headerText(w.grid(), c);
            double longest = 0;
            for (const QString& word : caption.split(' ')) {
                longest = std::max(longest, QFontMetricsF(bold, &fitted.printer).horizontalAdvance(word) * toCss);
            }
            QVERIFY2(!cut || widths.at(c) <= std::ceil(std::min(letterWidth, longest)) + 8 + 1,
                     qPrintable(caption + ": " + shown));
        }
        QStringList captions;
        for (int c = 0; c < widths.size(); ++c) {
            captions << hxreports::headerText(w.grid(), c);
        }
        const QJsonObject read = listPdfHeaders(path, captions);
        const QString dump = QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact));
        QVERIFY2(read.value("columns").toInt() == captions.size() && read.value("marks").toInt() == 0 &&
                     read.value("outside").toArray().isEmpty(),
                 qPrintable(dump));
        for (const QJsonValue& value : read.value("heads").toArray()) {
            const QJsonObject head = value.toObject();
            QVERIFY2(head.value("letters").toBool(), qPrintable(dump));
            if (emptyHeaders.contains(head.value("caption").toString())) {
                QVERIFY2(head.value("whole").toBool() == (headerFit != WordsBroken), qPrintable(dump));
                QVERIFY2(!headersWhole || head.value("oneLine").toBool(), qPrintable(dump));
            }
        }
        // The columns, each with its cells' borders and the space between
        // cells (1 and 2 CSS pixels), and the table's border and space, take
        // no more than the printable width.
        const double printable = (595.28 - (margins.at(0) + margins.at(2)) * 72) / cssPixel();
        const double taken = std::accumulate(widths.begin(), widths.end(), 0.0) + widths.size() * 4 + 4;
        QVERIFY2(taken <= printable,
                 qPrintable(QStringLiteral("%1 of %2 px: %3").arg(taken).arg(printable).arg(shown)));
        const double right = 595.28 - margins.at(2) * 72;
        const double inkRight =
            listPdfPages(path, true).value("edges").toArray().first().toObject().value("right").toDouble();
        QVERIFY2(
            inkRight <= right + 0.5 && inkRight > right - 1.5 * widths.size(),
            qPrintable(
                QStringLiteral("the table's right border at %1 pt, the margin at %2 pt").arg(inkRight).arg(right)));
    }

    void listWrapsAtBlanks() {
        const QList<QPair<C::EntryTypes, QString>> extra = {
            {C::etString, "Country"}, {C::etInteger, "Year"},   {C::etNumber, "Value"},  {C::etNumber, "Estimate"},
            {C::etString, "Colour"},  {C::etString, "Printer"}, {C::etString, "Remarks"}, {C::etString, "Plate"}};
        ReportWindow w(extra);
        const struct {
            const char* name;
            const char* country;
            int year;
            double value;
            double estimate;
            const char* colour;
            const char* printer;
        } stamps[] = {
            {"Blue Mauritius", "Mauritius", 1847, 1200000, 12345678.9, "deep blue", "Joseph Osmond Barnard"},
            {"Inverted Jenny", "United States", 1918, 1350000, 1593000, "carmine rose and blue",
             "Bureau of Engraving and Printing"},
            {"Treskilling Yellow", "Sweden", 1855, 2300000, 2875000.25, "yellow", "Royal Swedish Post"},
            {"Penny Black", "United Kingdom", 1840, 2500, 1234.5, "black",
             "Perkins Bacon Pneumonoultramicroscopicsilicovolcanoconiosis"},
        };
        for (const auto& stamp : stamps) {
            C::slinedata* r = w.record(QString::fromUtf8(stamp.name), 3);
            r->setStringValue(4, QString::fromUtf8(stamp.country), C::etString, "country");
            r->setIntValue(5, stamp.year, C::etInteger, "year");
            r->setDoubleValue(6, stamp.value, "value");
            r->setDoubleValue(7, stamp.estimate, "estimate");
            r->setStringValue(8, QString::fromUtf8(stamp.colour), C::etString, "colour");
            r->setStringValue(9, QString::fromUtf8(stamp.printer), C::etString, "printer");
        }
        w.show();
        CDataGridView* grid = w.grid();
        QCOMPARE(grid->columnCount(), 12);

        // What the grid shows: the words of each cell, a number as one.
        const QRegularExpression numeric(QStringLiteral("^[-0-9.,\\s\\x{00a0}]*[0-9][-0-9.,\\s\\x{00a0}]*$"));
        QSet<QString> words{QStringLiteral("1")}; // the page number
        QStringList numbers;
        QStringList longWords;
        for (int row = -1; row < grid->rowCount(); ++row) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString text = row < 0 ? hxreports::headerText(grid, c) : hxreports::cellText(grid, row, c);
                if (numeric.match(text).hasMatch()) {
                    numbers << text.simplified();
                    words << text.simplified().split(QLatin1Char(' ')).join(QChar(0x00a0));
                } else {
                    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                        words << QString(word).replace(QChar(0x2605), QChar(0x2606)); // stars print white

                        if (word.size() > 30) {
                            longWords << word;
                        }
                    }
                }
            }
        }
        QVERIFY2(numbers.size() >= 12, qPrintable(numbers.join('|')));
        QCOMPARE(longWords.size(), 1);

        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        QVERIFY(QFile::exists(path));
        if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            QFile::copy(path, qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/list-report.pdf"));
        }
        static const QRegularExpression wordBox(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        // The headers print every letter, broken where their columns are
        // narrower than their words (Thumbnail, Note, Remarks and Plate,
        // without values, as narrow as a letter); below them, the values.
        QStringList captions;
        for (int c = 0; c < grid->columnCount(); ++c) {
            captions << hxreports::headerText(grid, c);
        }
        const QJsonObject heads = listPdfHeaders(path, captions);
        const QString dump = QString::fromUtf8(QJsonDocument(heads).toJson(QJsonDocument::Compact));
        QVERIFY2(heads.value("columns").toInt() == captions.size() && heads.value("marks").toInt() == 0,
                 qPrintable(dump));
        for (const QJsonValue& head : heads.value("heads").toArray()) {
            QVERIFY2(head.toObject().value("letters").toBool(), qPrintable(dump));
        }
        const double headerBottom = heads.value("header").toArray().at(1).toDouble();
        QStringList printed;
        auto found = wordBox.globalMatch(run("pdftotext", {"-bbox", path, "-"}));
        while (found.hasNext()) {
            const QRegularExpressionMatch word = found.next();
            if ((word.captured(2).toDouble() + word.captured(4).toDouble()) / 2 > headerBottom) {
                printed << word.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            }
        }
        QVERIFY(!printed.isEmpty());
        const QString mark(QChar(0x2026));
        QStringList elided;
        for (const QString& word : qAsConst(printed)) {
            if (words.contains(word)) {
                continue;
            }
            // Anything else is a beginning of a word or number, with the mark.
            QVERIFY2(word.endsWith(mark) && word.size() > 1, qPrintable(word + " in: " + printed.join(' ')));
            const QString start = word.chopped(1);
            QVERIFY2(std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return w.startsWith(start); }),
                     qPrintable(word));
            elided << word;
        }
        // The long word is elided; every number is printed on one line,
        // whole or elided.
        QVERIFY2(std::any_of(elided.cbegin(), elided.cend(),
                             [&](const QString& e) { return longWords.first().startsWith(e.chopped(1)); }),
                 qPrintable(elided.join(' ')));
        for (const QString& number : qAsConst(numbers)) {
            const QString whole = QString(number).replace(QLatin1Char(' '), QChar(0x00a0));
            const bool shown = std::any_of(printed.cbegin(), printed.cend(), [&](const QString& p) {
                return p == whole || (p.endsWith(mark) && whole.startsWith(p.chopped(1)));
            });
            QVERIFY2(shown, qPrintable(number + " in: " + printed.join(' ')));
        }

        // The widths the table gives its columns follow their contents.
        InertTextDocument document;
        hxreports::ListReport table(grid, w.db, w.content->m_pStorage);
        QVERIFY(table.build(&document, hxreports::shownRows(grid, false)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        table.fitToPage(&document, &printer);
        const QList<int> widths = headerWidths(table.html()); // in the columns' order: none was moved
        QCOMPARE(widths.size(), 12);
        const double equal = std::accumulate(widths.begin(), widths.end(), 0.0) / widths.size();
        QString shown;
        for (int c = 0; c < widths.size(); ++c) {
            shown += hxreports::headerText(grid, c) + '=' + QString::number(widths.at(c)) + ' ';
        }
        // The empty Note and Plate columns are as narrow as a letter of
        // their headers.
        QVERIFY2(widths.at(3) < equal && widths.at(11) < equal, qPrintable(shown));
        QVERIFY2(widths.at(0) > equal && widths.at(9) > equal, qPrintable(shown)); // Name, Printer
    }

    // A page of the report is what the text engine draws of the same
    // table's HTML (the fitted widths, the style sheet, the thumbnails as
    // its resources): borders, header (broken inside its words), wrapped
    // words, elided words, numbers, stars and pictures, pixel for pixel but
    // for the edges of glyphs and pictures that the two paint with other
    // rounding.
    void listPageAsTheEngineDrawsIt_data() {
        QTest::addColumn<int>("dpi");
        QTest::addRow("150 dpi") << 150;
        QTest::addRow("300 dpi") << 300;
    }
    void listPageAsTheEngineDrawsIt() {
        QFETCH(int, dpi);
        ReportWindow w({{C::etNumber, "Value"}, {C::etString, "Remarks"}});
        const char* notes[] = {"", "Perforated 12 on all four sides with a small thin spot",
                               "Pneumonoultramicroscopicsilicovolcanoconiosis", "Unused"};
        for (int k = 0; k < 8; ++k) {
            C::slinedata* r = w.record(QStringLiteral("%1 Lira %2").arg(k * 25).arg(1900 + k), k % 6,
                                       QString::fromLatin1(notes[k % 4]));
            r->setDoubleValue(4, 1234567.25 * k, "value");
            r->setStringValue(5, k % 2 ? QStringLiteral("mint") : QString(), C::etString, "remarks");
        }
        w.show();
        w.thumbnails(1, {QSize(80, 60)});
        w.thumbnails(2, {QSize(400, 200), QSize(100, 300)});
        w.thumbnails(4, {QSize(80, 6)});

        const auto page = [dpi] {
            QImage image(int(8.27 * dpi * 0.7), int(11.69 * dpi * 0.5), QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            image.fill(Qt::white);
            return image;
        };
        QImage ours = page();
        InertTextDocument document;
        hxreports::ListReport table(w.grid(), w.db, w.content->m_pStorage);
        QVERIFY(table.build(&document, hxreports::shownRows(w.grid(), false)));
        QVERIFY(table.fitToPage(&document, &ours));
        // The page is too narrow for the longest note's word: headers
        // break inside their words (Thumbnail, Remarks).
        int broken = 0;
        for (int c = 0; c < table.columnCount(); ++c) {
            const QString shown = table.shownText(0, c).replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
            broken += shown.split(' ') != hxreports::headerText(w.grid(), c).split(' ') ? 1 : 0;
        }
        QVERIFY(broken >= 2);
        {
            hxreports::ListPages pages(&table, &ours);
            QPainter painter(&ours);
            pages.drawNextPage(&painter);
            QVERIFY(pages.atEnd());
        }
        QImage engine = page();
        {
            document.documentLayout()->setPaintDevice(&engine);
            QTextFrameFormat root = document.rootFrame()->frameFormat();
            root.setMargin(0);
            document.rootFrame()->setFrameFormat(root);
            document.setTextWidth(engine.width());
            QPainter painter(&engine);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
        }
        if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            ours.save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/list-ours-%1.png").arg(dpi));
            engine.save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/list-engine-%1.png").arg(dpi));
        }
        // The page number, below the table, is the report's own.
        const int tableBottom = int(document.documentLayout()->documentSize().height()) + 2;
        QVERIFY(tableBottom < ours.height() * 0.9);
        int differ = 0;
        int inked = 0;
        QString first;
        for (int y = 0; y < tableBottom; ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                const int a = qGray(ours.pixel(x, y));
                const int b = qGray(engine.pixel(x, y));
                inked += b < 200 ? 1 : 0;
                if (std::abs(a - b) > 96) {
                    ++differ;
                    if (first.isEmpty()) {
                        first = QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(a).arg(b);
                    }
                }
            }
        }
        QVERIFY(inked > 1000);
        QVERIFY2(differ <= inked / 200, qPrintable(QStringLiteral("%1 of %2 inked pixels differ, the first at %3")
                                                        .arg(differ)
                                                        .arg(inked)
                                                        .arg(first)));
    }

    // A page holds its borders as the text engine draws them and no more:
    // four filled rectangles for the table and for each cell of its header
    // and rows, each of the two greys set once for the page; no path of
    // lines, colour or saved state per cell or row. Each picture is drawn
    // once and stored once.
    void listBordersFilledOncePerPage() {
        ReportWindow w({{C::etString, "Country"}, {C::etInteger, "Year"}});
        const int records = 120;
        for (int k = 0; k < records; ++k) {
            const QString note =
                k % 5 ? QString() : rowTag(k) + QStringLiteral("n1 ") + rowTag(k) + QStringLiteral("n2");
            C::slinedata* r = w.record(rowTag(k), k % 6, note);
            r->setStringValue(4, QStringLiteral("Sweden"), C::etString, "country");
            r->setIntValue(5, 1850 + k, C::etInteger, "year");
        }
        w.show();
        int pictures = 0;
        for (int k = 0; k < records; k += 7, ++pictures) {
            w.thumbnails(hxreports::rowPosition(w.grid(), w.db, k), {QSize(80, 60)});
        }
        setListPage(w, QPageLayout::Portrait, {0.5, 0.6, 0.4, 0.7});
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        const QJsonArray rows = listPdfPages(path).value("pages").toArray();
        QByteArray out;
        QByteArray err;
        QCOMPARE(hxtest::runPython(QStringLiteral("pdfpaint.py"), {path}, &out, &err), 0);
        const QJsonObject pdf = QJsonDocument::fromJson(out).object();
        const QJsonArray pages = pdf.value("pages").toArray();
        QVERIFY(pages.size() > 2);
        QCOMPARE(pages.size(), rows.size());
        const int columns = w.grid()->columnCount();
        const QString dark = QStringLiteral("0.501960784 0.501960784 0.501960784");
        const QString light = QStringLiteral("0.752941176 0.752941176 0.752941176");
        int drawn = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QJsonObject page = pages.at(p).toObject();
            const QJsonObject ops = page.value("ops").toObject();
            const QJsonObject rects = page.value("rects").toObject();
            const QJsonObject fills = page.value("fillColours").toObject();
            const int boxes = 1 + columns * (1 + rows.at(p).toObject().value("rows").toArray().size());
            const QString seen = QStringLiteral("page %1 of %2 boxes: ").arg(p + 1).arg(boxes) +
                                 QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
            QVERIFY2(rects.value(dark).toArray().size() == 2 * boxes &&
                         rects.value(light).toArray().size() == 2 * boxes,
                     qPrintable(seen));
            QVERIFY2(ops.value("m").toInt() == 0 && ops.value("l").toInt() == 0, qPrintable(seen));
            QVERIFY2(fills.value(dark).toInt() == 1 && fills.value(light).toInt() == 1, qPrintable(seen));
            const int images = ops.value("Do").toInt();
            QVERIFY2(ops.value("q").toInt() <= ops.value("BT").toInt() + images + 10, qPrintable(seen));
            drawn += images;
        }
        QCOMPARE(drawn, pictures);
        QCOMPARE(pdf.value("images").toInt(), pictures);
    }

    // Columns share the page by need: one whose values need less than an
    // equal share of what is left gets what they need and prints them
    // whole on one line (a Quantity of 1 no more than its header's word);
    // the others share the rest alike, and only they cut or wrap their
    // values. The table spans the printable width.
    void listColumnsShareByNeed() {
        const QList<QPair<C::EntryTypes, QString>> extra = {
            {C::etInteger, "Quantity"}, {C::etInteger, "Year"},  {C::etString, "Country"},
            {C::etString, "Remarks"},   {C::etString, "Metal"}, {C::etString, "Mint"}};
        ReportWindow w(extra);
        const QString words = QStringLiteral("a long description of the piece that takes many words to tell");
        for (int k = 0; k < 6; ++k) {
            C::slinedata* r = w.record(QStringLiteral("Item %1").arg(100640 + k), 3, words);
            r->setIntValue(4, 1, C::etInteger, "quantity");
            r->setIntValue(5, 1901 + k, C::etInteger, "year");
            r->setStringValue(6, QStringLiteral("Italy"), C::etString, "country");
            r->setStringValue(7, words, C::etString, "remarks");
            r->setStringValue(8, QStringLiteral("Silver"), C::etString, "metal");
            r->setStringValue(9, QStringLiteral("Rome"), C::etString, "mint");
        }
        w.show();
        const QList<double> margins{0.5, 0.6, 0.4, 0.7};
        setListPage(w, QPageLayout::Portrait, margins);
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        FittedTable fitted(w, QPageLayout::Portrait, margins);
        const QList<int> widths = headerWidths(fitted.table.html());
        QCOMPARE(widths.size(), 10);
        QString shown;
        for (int c = 0; c < widths.size(); ++c) {
            shown += hxreports::headerText(w.grid(), c) + '=' + QString::number(widths.at(c)) + ' ';
        }
        // Note and Remarks lack room: they share alike.
        const QList<int> long_{3, 7};
        for (const int c : long_) {
            QVERIFY2(std::abs(widths.at(c) - widths.at(3)) <= 1, qPrintable(shown));
        }
        // Every other column is narrower, as wide as its widest value or
        // its header's longest word and its padding need (its header
        // wrapped at its blanks, as the others lack room).
        QFont body = fitted.document.defaultFont();
        body.setPointSizeF(8);
        const double toCss = double(qt_defaultDpiY()) / fitted.printer.logicalDpiY();
        QFont bold = body;
        bold.setBold(true);
        for (int c = 0; c < widths.size(); ++c) {
            if (long_.contains(c)) {
                continue;
            }
            double need = 0;
            for (const QString& word : hxreports::headerText(w.grid(), c).split(' ')) {
                need = std::max(need, QFontMetricsF(bold, &fitted.printer).horizontalAdvance(word));
            }
            for (int row = 0; row < w.grid()->rowCount(); ++row) {
                need = std::max(need, QFontMetricsF(body, &fitted.printer)
                                          .horizontalAdvance(QString(hxreports::cellText(w.grid(), row, c))
                                                                 .replace(QChar(0x2605), QChar(0x2606))));
            }
            need = need * toCss + 8;
            QVERIFY2(widths.at(c) >= need - 1 && widths.at(c) <= need + 2 && widths.at(c) < widths.at(3),
                     qPrintable(QStringLiteral("column %1 needs %2: %3").arg(c).arg(need).arg(shown)));
        }
        // The short values print whole, each on one line: the lines of the
        // PDF hold "Item 1006xx" and "Italy" with the words of one line of
        // the long columns beside them.
        const QStringList lines = pdfLines(path);
        for (int k = 0; k < 6; ++k) {
            const QString item = QStringLiteral("Item %1").arg(100640 + k);
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString& line) {
                                     return line.startsWith(item + ' ') && line.contains(QString::number(1901 + k)) &&
                                            line.contains("Italy") && line.contains("Silver") && line.contains("Rome");
                                 }),
                     qPrintable(lines.join('\n')));
        }
        // The table's borders reach the right margin, short of it by less
        // than a point.
        const double right = 595.28 - margins.at(2) * 72;
        const double inkRight =
            listPdfPages(path, true).value("edges").toArray().first().toObject().value("right").toDouble();
        QVERIFY2(inkRight <= right + 0.5 && inkRight > right - 1,
                 qPrintable(QStringLiteral("the table's right border at %1 pt, the margin at %2 pt").arg(inkRight).arg(right)));
    }

    // No header is cut or printed as a mark, as poppler reads the first
    // page: while the page has room for every column's longest word, the
    // headers' words included, each header word is printed whole on one
    // line (a caption of several words may wrap at its blanks), the short
    // values whole beside them; where the page has not that room, a header
    // wraps onto as many lines as it needs, broken inside a word wider than
    // its column, every letter printed inside the header row, and the
    // first body row lies whole below it.
    void listHeadersWhole_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QStringList>("captions"); // the columns after the name and the note, of short values
        QTest::addColumn<bool>("longNote");
        QTest::addColumn<int>("fit");
        const QStringList eight{"Quantity", "Denomination", "Condition", "Grade",
                                "Category", "Country",      "Rarity",    "Metal"};
        const QStringList more{"Weight",  "Diameter", "Thickness", "Edge",      "Shape",   "Mintage",     "Obverse",
                               "Reverse", "Designer", "Engraver",  "Catalogue", "Variety", "Composition", "Alloy"};
        QTest::addRow("title, long note, eight short columns, A4 portrait")
            << int(QPageLayout::Portrait) << eight << true << int(OneLine);
        QTest::addRow("captions of several words, A4 portrait")
            << int(QPageLayout::Portrait)
            << QStringList{"Date Acquired",    "ID or Serial", "My Rating", "Face Value",
                           "Catalogue Number", "Mint Mark",    "Edge Type", "Obverse Legend"}
            << true << int(WordsWhole);
        QTest::addRow("24 columns, A4 portrait")
            << int(QPageLayout::Portrait) << eight + more << true << int(WordsBroken);
        QTest::addRow("room to spare, A4 landscape")
            << int(QPageLayout::Landscape) << QStringList{"Quantity", "Date Acquired", "Denomination", "Grade"} << false
            << int(OneLine);
    }
    void listHeadersWhole() {
        QFETCH(int, orientation);
        QFETCH(QStringList, captions);
        QFETCH(bool, longNote);
        QFETCH(int, fit);
        QList<QPair<C::EntryTypes, QString>> extra;
        for (const QString& caption : captions) {
            extra.append({C::etString, caption});
        }
        ReportWindow w(extra);
        const QStringList shortValues{"1", "VF", "C1"};
        const QString note = longNote ? QStringLiteral("Struck on a broad flan, the legend clear on both sides, "
                                                       "a small scratch behind the portrait and toning at the rim")
                                      : QStringLiteral("Toned");
        for (int k = 0; k < 12; ++k) {
            C::slinedata* r = w.record(QStringLiteral("Austria %1 Schilling %2").arg(k + 1).arg(1930 + k), 3, note);
            for (int i = 0; i < captions.size(); ++i) {
                r->setStringValue(4 + i, shortValues.at((i + k) % 3), C::etString,
                                  w.db->doc.docHeader.at(4 + i).fieldId);
            }
        }
        w.show();
        w.grid()->setColumnHidden(1, true); // a title, a note and the short columns
        w.grid()->setColumnHidden(2, true);
        setListPage(w, QPageLayout::Orientation(orientation), {0.3, 0.3, 0.3, 1.0});
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            QFile::copy(path,
                        qEnvironmentVariable("HX_SHOT_DIR") +
                            QStringLiteral("/list-headers-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-'));
        }
        const QStringList heads = QStringList{"Name", "Note"} + captions;
        const QJsonObject read = listPdfHeaders(path, heads);
        const QString dump = QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact));
        QVERIFY2(read.value("columns").toInt() == heads.size(), qPrintable(dump));
        QVERIFY2(read.value("marks").toInt() == 0, qPrintable(dump));
        QVERIFY2(read.value("outside").toArray().isEmpty(), qPrintable(dump));
        QVERIFY2(!read.value("firstRow").isNull() && read.value("rowOutside").toArray().isEmpty(), qPrintable(dump));
        int broken = 0;
        for (const QJsonValue& value : read.value("heads").toArray()) {
            const QJsonObject head = value.toObject();
            const QString shown = QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Compact));
            QVERIFY2(head.value("letters").toBool(), qPrintable(shown));
            const bool oneWord = !head.value("caption").toString().contains(' ');
            if (fit == OneLine || (fit == WordsWhole && oneWord)) {
                QVERIFY2(head.value("oneLine").toBool(), qPrintable(shown));
            } else if (fit == WordsWhole) {
                QVERIFY2(head.value("whole").toBool(), qPrintable(shown));
            }
            broken += head.value("whole").toBool() ? 0 : 1;
        }
        // Where the words do not fit, most headers are broken inside them.
        QVERIFY2((fit == WordsBroken) == (broken > heads.size() / 2), qPrintable(dump));
        // The short values print whole where the words fit.
        if (fit != WordsBroken) {
            const QStringList lines = pdfLines(path);
            QVERIFY2(!lines.join(' ').contains(QChar(0x2026)), qPrintable(lines.join('\n')));
        }
    }

    // Each column keeps its longest word whole while the page has room for
    // every column's, however many words its neighbours need: notes of many
    // words do not take the room of one very long word, nor does rounding
    // the widths to whole pixels take a pixel of it.
    void listLongestWordStaysWhole() {
        const QList<QPair<C::EntryTypes, QString>> extra = {
            {C::etString, "Remarks"}, {C::etString, "Description"}, {C::etString, "History"}};
        ReportWindow w(extra);
        const QString many =
            QStringLiteral("a long description of the piece that takes many words to tell ").repeated(3);
        const QString longWord = QStringLiteral("Supercalifragilisticexpialidocious");
        for (int k = 0; k < 4; ++k) {
            C::slinedata* r = w.record(QStringLiteral("Piece %1").arg(k), 3, many);
            r->setStringValue(4, many + longWord, C::etString, "remarks");
            r->setStringValue(5, many, C::etString, "description");
            r->setStringValue(6, many, C::etString, "history");
        }
        w.show();
        setListPage(w, QPageLayout::Portrait, {0.5, 0.6, 0.4, 0.7});
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        const QStringList printed = run("pdftotext", {path, "-"}).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        QVERIFY2(printed.count(longWord) == 4, qPrintable(printed.filter(longWord.left(8)).join(' ')));
        QVERIFY2(!printed.join(' ').contains(QChar(0x2026)), qPrintable(printed.join(' ')));
    }

    // A thumbnail is never wider than its column, however little room the
    // other columns leave: the column is at least as wide as its widest
    // picture where the words of all columns do not fit, and where not even
    // each column's least width fits.
    void listThumbnailFitsItsColumn_data() {
        QTest::addColumn<int>("valueColumns");
        QTest::addRow("20 columns, the words cut") << 16;
        QTest::addRow("22 columns, the columns at their least") << 18;
    }
    void listThumbnailFitsItsColumn() {
        QFETCH(int, valueColumns);
        QList<QPair<C::EntryTypes, QString>> extra;
        for (int i = 0; i < valueColumns; ++i) {
            extra.append({C::etString, QStringLiteral("Value%1").arg(i)});
        }
        ReportWindow w(extra);
        for (int k = 0; k < 3; ++k) {
            C::slinedata* r = w.record(QStringLiteral("Aureus%1Denarius").arg(k), 2);
            for (int i = 0; i < valueColumns; ++i) {
                r->setStringValue(4 + i, QStringLiteral("Sestertius%1Quinarius").arg(k), C::etString,
                                  w.db->doc.docHeader.at(4 + i).fieldId);
            }
        }
        w.show();
        for (int k = 0; k < 3; ++k) {
            w.thumbnails(hxreports::rowPosition(w.grid(), w.db, k), {QSize(80, 80)});
        }
        const QList<double> margins{0.5, 0.6, 0.4, 0.7};
        FittedTable fitted(w, QPageLayout::Portrait, margins);
        const QList<int> widths = headerWidths(fitted.table.html());
        QCOMPARE(widths.size(), 4 + valueColumns);
        QCOMPARE(fitted.table.pictureColumn(), 2);
        QCOMPARE(fitted.table.pictureSizes(1).value(0), QSize(40, 40));
        // The picture (40 CSS pixels) and the cell's padding (4 a side); the
        // other columns are narrower, their words cut.
        QVERIFY2(widths.at(2) >= 40 + 8, qPrintable(QString::number(widths.at(2))));
        QVERIFY2(widths.at(5) < 40 + 8, qPrintable(QString::number(widths.at(5))));
    }

    // Every column keeps at least the room of the mark beside its padding,
    // and the picture column its picture's, where the sharing of the page
    // by need alone would give less: to columns whose header and values
    // are narrower than the mark beside a long one, and to the pictures
    // among many columns of long words on a page that just holds them all.
    // Every value of the first row is printed whole, or its first letters
    // and the mark.
    void listNoColumnBelowTheMark_data() {
        QTest::addColumn<int>("wordColumns"); // columns of one long word, beside the narrow ones
        QTest::addColumn<bool>("pictures");   // the rows have thumbnails
        QTest::addRow("narrow columns beside a long note") << 0 << false;
        // As many columns as A4 portrait holds with the pictures.
        QTest::addRow("pictures among many columns of long words") << 21 << true;
    }
    void listNoColumnBelowTheMark() {
        QFETCH(int, wordColumns);
        QFETCH(bool, pictures);
        // One-letter captions over one-figure values: both narrower than
        // the mark.
        const QStringList narrow{"I", "l", "j", "t", "f", "r"};
        QList<QPair<C::EntryTypes, QString>> extra;
        for (const QString& caption : narrow) {
            extra.append({C::etString, caption});
        }
        for (int i = 0; i < wordColumns; ++i) {
            extra.append({C::etString, QStringLiteral("Word%1").arg(i)});
        }
        ReportWindow w(extra);
        const QString note = QStringLiteral("a long description of the piece that takes many words to tell").repeated(4);
        for (int k = 0; k < 3; ++k) {
            C::slinedata* r = w.record(rowTag(k), 1, note);
            for (int i = 0; i < narrow.size(); ++i) {
                r->setStringValue(4 + i, QStringLiteral("1"), C::etString, w.db->doc.docHeader.at(4 + i).fieldId);
            }
            for (int i = 0; i < wordColumns; ++i) {
                const int field = 4 + narrow.size() + i;
                r->setStringValue(field, QStringLiteral("Numismatics%1").arg(k), C::etString,
                                  w.db->doc.docHeader.at(field).fieldId);
            }
        }
        w.show();
        if (pictures) {
            for (int k = 0; k < 3; ++k) {
                w.thumbnails(hxreports::rowPosition(w.grid(), w.db, k), {QSize(80, 60)});
            }
        } else {
            w.grid()->setColumnHidden(2, true);
        }
        setListPage(w, QPageLayout::Portrait, {0.3, 0.3, 0.3, 1.0});
        const QString path = w.saveName + ".pdf";
        w.content->genPDFReport();
        QVERIFY2(w.messages.isEmpty() && QFile::exists(path), qPrintable(w.messages.join(' ')));
        const QString wrong = firstRowShown(path, w.grid(), w.db);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // The columns as the reader finds them on the page, against the
        // mark's width in the body's font and each side's padding (4 CSS
        // pixels); the mark's room may be rounded down by half a pixel, and
        // the reader sees the borders to half a point.
        const hxreports::GridColumns columns = hxreports::visibleColumns(w.grid(), w.db);
        QStringList captions;
        for (const int c : columns.logical) {
            captions << hxreports::headerText(w.grid(), c);
        }
        const QJsonObject read = listPdfHeaders(path, captions);
        const QJsonArray spans = read.value("spans").toArray();
        QCOMPARE(spans.size(), captions.size());
        QPrinter printer(QPrinter::HighResolution);
        const double mark = QFontMetricsF(hxreports::ListGeometry::bodyFont(), &printer)
                                .horizontalAdvance(QChar(0x2026)) * 72 / printer.logicalDpiX();
        const double padding = 2 * 4 * cssPixel();
        const double picture = 40 * cssPixel();
        QString found;
        int below = 0;
        for (int i = 0; i < spans.size(); ++i) {
            const double width = spans[i].toArray()[1].toDouble() - spans[i].toArray()[0].toDouble();
            const bool isPicture = pictures && columns.logical[i] == columns.thumbColumn;
            const double least = (isPicture ? picture : mark) + padding - 0.5 * cssPixel() - 0.5;
            found += QStringLiteral("%1=%2pt ").arg(captions[i]).arg(width, 0, 'f', 1);
            below += width < least ? 1 : 0;
        }
        QVERIFY2(below == 0, qPrintable(QStringLiteral("%1 columns narrower than %2pt + %3pt: %4")
                                            .arg(below)
                                            .arg(mark, 0, 'f', 2)
                                            .arg(padding, 0, 'f', 2)
                                            .arg(found)));
    }

    // However many columns the grid shows, no value is printed as nothing
    // and no letter over another: every column has at least the room of
    // the mark, so a value that does not fit prints its first letters and
    // the mark, or the mark alone. Where the page cannot give every column
    // that much, nothing is written and the user is told how many of the
    // columns fit, truly: that many print, one more does not.
    void listEveryValueShown_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("prints");
        QTest::addRow("30 columns, A4 portrait") << 30 << int(QPageLayout::Portrait) << true;
        QTest::addRow("32 columns, A4 portrait") << 32 << int(QPageLayout::Portrait) << true;
        QTest::addRow("40 columns, A4 portrait") << 40 << int(QPageLayout::Portrait) << false;
        QTest::addRow("40 columns, A4 landscape") << 40 << int(QPageLayout::Landscape) << true;
        QTest::addRow("60 columns, A4 landscape") << 60 << int(QPageLayout::Landscape) << false;
        QTest::addRow("150 columns, A4 portrait") << 150 << int(QPageLayout::Portrait) << false;
    }
    void listEveryValueShown() {
        QFETCH(int, columns);
        QFETCH(int, orientation);
        QFETCH(bool, prints);
        QList<QPair<C::EntryTypes, QString>> extra;
        for (int i = 0; i < columns - 3; ++i) {
            extra.append({C::etString, QStringLiteral("Field%1").arg(i)});
        }
        ReportWindow w(extra);
        const QStringList values{"VF", "C1", "DE", "Struck on a broad flan", "Germany", "1930", "$2.50", "Au"};
        for (int k = 0; k < 4; ++k) {
            C::slinedata* r = w.record(QStringLiteral("Austria %1 Schilling %2").arg(k + 1).arg(1930 + k), 3,
                                       QStringLiteral("A small scratch behind the portrait"));
            for (int i = 0; i < columns - 3; ++i) {
                r->setStringValue(4 + i, values.at((i + k) % values.size()), C::etString,
                                  w.db->doc.docHeader.at(4 + i).fieldId);
            }
        }
        w.show();
        w.grid()->setColumnHidden(2, true); // no pictures: every column holds text
        QCOMPARE(hxreports::visibleColumns(w.grid(), w.db).logical.size(), columns);
        setListPage(w, QPageLayout::Orientation(orientation), {0.3, 0.3, 0.3, 1.0});
        const QString path = w.saveName + ".pdf";
        const auto print = [&] {
            QFile::remove(path);
            w.messages.clear();
            w.opened.clear();
            w.content->genPDFReport();
        };
        const auto printed = [&]() -> QString {
            if (!w.messages.isEmpty() || !QFile::exists(path) || w.opened.urls().size() != 1) {
                return QStringLiteral("not printed: ") + w.messages.join(' ');
            }
            return firstRowShown(path, w.grid(), w.db);
        };
        print();
        if (prints) {
            const QString wrong = printed();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            return;
        }
        QVERIFY2(!QFile::exists(path) && w.opened.urls().isEmpty(), "a page that cannot hold the columns wrote a file");
        QCOMPARE(w.messages.size(), 1);
        const QPair<int, int> fit = columnsFitting(w.messages.first());
        QVERIFY2(fit.second == columns && fit.first > 0 && fit.first < columns, qPrintable(w.messages.first()));
        QVERIFY2(w.messages.first().contains(orientation == QPageLayout::Portrait ? "landscape" : "Hide"),
                 qPrintable(w.messages.first()));
        // As many columns as it says fit print, every value shown; one more
        // does not.
        const QList<int> logical = hxreports::visibleColumns(w.grid(), w.db).logical;
        for (int i = fit.first + 1; i < logical.size(); ++i) {
            w.grid()->setColumnHidden(logical[i], true);
        }
        print();
        QVERIFY2(!w.messages.isEmpty() && !QFile::exists(path), "one column more than fit was printed");
        w.grid()->setColumnHidden(logical[fit.first], true);
        print();
        const QString wrong = printed();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The Coins sample with every one of its columns shown: on A4 portrait
    // its columns and its pictures do not all fit, and the user is told to
    // hide some or turn the page, where they all fit; on landscape it
    // prints, every value of its first row shown.
    void listSampleWithEveryColumn_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("prints");
        QTest::addRow("A4 portrait") << int(QPageLayout::Portrait) << false;
        QTest::addRow("A4 landscape") << int(QPageLayout::Landscape) << true;
    }
    void listSampleWithEveryColumn() {
        QFETCH(int, orientation);
        QFETCH(bool, prints);
        QTemporaryDir dir;
        std::unique_ptr<CDedorazor> content = samplefixture::openSampleWindow(QStringLiteral("Coins.hx"), dir.path());
        QVERIFY(content && content->datafile->doc.records.size() > 0);
        hxtest::UrlOpenRecorder opened;
        QStringList messages;
        const QString name = dir.filePath("coins");
        content->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return name; });
        content->setInfoFunction([&](const QString& text, const QString&) { messages << text; });
        content->setPrintChoiceFunction([] { return -1; });
        content->setPageSettingsFunction([orientation](QPrinter* printer) {
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Orientation(orientation));
            return 0;
        });
        CDataGridView* grid = content->listWidget->gridView;
        for (int c = 0; c < grid->horizontalHeader()->count(); ++c) {
            grid->setColumnHidden(c, false);
        }
        const int shown = hxreports::visibleColumns(grid, content->datafile).logical.size();
        QVERIFY(shown > 25);
        content->genPDFReport();
        if (!prints) {
            QVERIFY(!QFile::exists(name + ".pdf") && opened.urls().isEmpty());
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().contains(QStringLiteral("columns shown in the grid fit across A4 paper in "
                                                              "portrait, %1 in landscape")
                                                   .arg(shown)),
                     qPrintable(messages.first()));
            return;
        }
        QVERIFY2(messages.isEmpty() && QFile::exists(name + ".pdf"), qPrintable(messages.join(' ')));
        const QString wrong = firstRowShown(name + ".pdf", grid, content->datafile);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A refusal of too many columns gives advice that prints when it is
    // followed, whichever columns the collector hides: hiding as many as
    // its counts say (those it names among them), in the grid's order from
    // the end, right after the first, or keeping the pictures, prints the
    // report, every value of its first row shown; and so does its count
    // for landscape, followed there. A picture column too wide for the
    // page even alone is named.
    void listRefusalAdviceHolds_data() {
        QTest::addColumn<int>("fields"); // text fields added to the Coins sample
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QList<double>>("margins"); // inches: left, top, right, bottom
        QTest::addColumn<QString>("named");         // the caption the message names, or none
        QTest::addRow("8 fields added, A4 portrait")
            << 8 << int(QPageLayout::Portrait) << QList<double>{0.3, 0.3, 0.3, 1.0} << QString();
        QTest::addRow("side margins of 1.5 in, A4 portrait")
            << 0 << int(QPageLayout::Portrait) << QList<double>{1.5, 0.3, 1.5, 1.0} << QString();
        QTest::addRow("8 fields added, side margins of 1.5 in, A4 portrait")
            << 8 << int(QPageLayout::Portrait) << QList<double>{1.5, 0.3, 1.5, 1.0} << QString();
        QTest::addRow("8 fields added, side margins of 1.5 in, A4 landscape")
            << 8 << int(QPageLayout::Landscape) << QList<double>{1.5, 0.3, 1.5, 1.0} << QString();
        QTest::addRow("pictures wider than A4 portrait")
            << 0 << int(QPageLayout::Portrait) << QList<double>{3.95, 0.3, 3.95, 1.0} << QStringLiteral("Thumbnail");
        QTest::addRow("pictures wider than A4 landscape")
            << 0 << int(QPageLayout::Landscape) << QList<double>{5.6, 0.3, 5.6, 1.0} << QStringLiteral("Thumbnail");
    }
    void listRefusalAdviceHolds() {
        QFETCH(int, fields);
        QFETCH(int, orientation);
        QFETCH(QList<double>, margins);
        QFETCH(QString, named);
        QTemporaryDir dir;
        std::unique_ptr<CDedorazor> content = samplefixture::openSampleWindow(QStringLiteral("Coins.hx"), dir.path());
        QVERIFY(content && content->datafile->doc.records.size() > 0);
        CDataFile* db = content->datafile;
        addTextFields(content.get(), fields);
        hxtest::UrlOpenRecorder opened;
        QStringList messages;
        const QString name = dir.filePath("coins");
        QPageLayout::Orientation turn = QPageLayout::Orientation(orientation);
        content->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return name; });
        content->setInfoFunction([&](const QString& text, const QString&) { messages << text; });
        content->setPrintChoiceFunction([] { return -1; });
        content->setPageSettingsFunction([&turn](QPrinter* printer) {
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(turn);
            return 0;
        });
        const auto setMargins = [&content](const QList<double>& inches) {
            content->settings->marginLeft = inches[0];
            content->settings->marginTop = inches[1];
            content->settings->marginRight = inches[2];
            content->settings->marginBottom = inches[3];
        };
        const auto usual = qScopeGuard([&] { setMargins({0.3, 0.3, 0.3, 1.0}); });
        setMargins(margins);
        CDataGridView* grid = content->listWidget->gridView;
        const auto showAll = [grid] {
            for (int c = 0; c < grid->horizontalHeader()->count(); ++c) {
                grid->setColumnHidden(c, false);
            }
        };
        showAll();
        const hxreports::GridColumns columns = hxreports::visibleColumns(grid, db);
        const QList<int> logical = columns.logical;
        QCOMPARE(logical.size(), 32 + fields);
        QVERIFY(columns.thumbColumn >= 0 && logical.contains(columns.thumbColumn));
        // The report printed, or the refusal's text.
        const auto print = [&]() -> QString {
            QFile::remove(name + ".pdf");
            messages.clear();
            opened.clear();
            content->genPDFReport();
            if (!messages.isEmpty() || !QFile::exists(name + ".pdf") || opened.urls().size() != 1) {
                return QStringLiteral("not printed: ") + messages.join(' ');
            }
            return firstRowShown(name + ".pdf", grid, db);
        };
        const QString refusal = print();
        QVERIFY2(refusal.startsWith("not printed: The list cannot be printed"), qPrintable(refusal));
        QVERIFY2(!QFile::exists(name + ".pdf") && opened.urls().isEmpty(), "a refused report wrote a file");
        const QPair<int, int> fit = columnsFitting(refusal);
        QVERIFY2(fit.second == logical.size() && fit.first > 0 && fit.first < logical.size(), qPrintable(refusal));
        // The captions it names, each in quotes, are to be hidden.
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        QStringList captions;
        for (auto found = quoted.globalMatch(refusal); found.hasNext();) {
            const QString caption = found.next().captured(1);
            if (!captions.contains(caption)) {
                captions << caption;
            }
        }
        QCOMPARE(captions, named.isEmpty() ? QStringList() : QStringList{named});
        QList<int> toHide;
        for (const int c : logical) {
            if (captions.contains(hxreports::headerText(grid, c))) {
                toHide << c;
            }
        }
        QCOMPARE(toHide.size(), captions.size());
        if (orientation == QPageLayout::Landscape) {
            // Its count of columns to hide is the one its numbers give.
            const int count = logical.size() - fit.first;
            QVERIFY2(refusal.contains(count == 1 ? QStringLiteral("Hide \"%1\"").arg(named)
                                                 : QStringLiteral("Hide %1 columns").arg(count)),
                     qPrintable(refusal));
        }
        // Hiding `count` columns, the named ones among them, in each of
        // these orders prints the report.
        const auto follow = [&](int count, const QList<int>& named, const QString& how) {
            const QList<int> others = [&] {
                QList<int> rest;
                for (const int c : logical) {
                    if (!named.contains(c)) {
                        rest << c;
                    }
                }
                return rest;
            }();
            QList<int> fromEnd = others;
            std::reverse(fromEnd.begin(), fromEnd.end());
            QList<int> afterFirst = others.mid(1) + others.mid(0, 1);
            QList<int> keepPictures; // the text columns, from the end; the picture column last
            for (const int c : qAsConst(fromEnd)) {
                if (c != columns.thumbColumn) {
                    keepPictures << c;
                }
            }
            if (others.contains(columns.thumbColumn)) {
                keepPictures << columns.thumbColumn;
            }
            const QList<QPair<QString, QList<int>>> orders{
                {"the last ones in the grid's order", fromEnd},
                {"the ones right after the first", afterFirst},
                {"text columns, the pictures kept", keepPictures}};
            for (const auto& order : orders) {
                showAll();
                QList<int> hidden = named + order.second.mid(0, count - named.size());
                for (const int c : qAsConst(hidden)) {
                    grid->setColumnHidden(c, true);
                }
                QCOMPARE(hxreports::visibleColumns(grid, db).logical.size(), logical.size() - count);
                const QString wrong = print();
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1, then %2 columns hidden (%3): %4")
                                                         .arg(refusal, QString::number(count), how + ", " + order.first,
                                                              wrong)));
            }
            showAll();
        };
        follow(logical.size() - fit.first, toHide, QStringLiteral("as it says"));
        if (orientation == QPageLayout::Portrait) {
            // Its count for landscape, followed there: hiding that many of
            // the columns, the named ones too where it says that they do
            // not fit in landscape either, or none.
            static const QRegularExpression turned(QStringLiteral(", ([0-9]+) in landscape"));
            const QRegularExpressionMatch found = turned.match(refusal);
            QVERIFY2(found.hasMatch(), qPrintable(refusal));
            const int landscape = found.captured(1).toInt();
            turn = QPageLayout::Landscape;
            if (landscape == logical.size()) {
                const QString wrong = print();
                QVERIFY2(wrong.isEmpty(), qPrintable(refusal + ", then landscape: " + wrong));
            } else {
                QVERIFY2(landscape > fit.first, qPrintable(refusal));
                // It says so: choosing landscape alone would not print.
                const int more = logical.size() - landscape;
                QVERIFY2(refusal.contains("or choose narrower margins") ||
                             refusal.contains(more == 1 ? QStringLiteral("landscape and hide 1 column there")
                                                        : QStringLiteral("landscape and hide %1 columns there").arg(more)),
                         qPrintable(refusal));
                follow(logical.size() - landscape, refusal.contains("in landscape even alone") ? toHide : QList<int>(),
                       QStringLiteral("in landscape"));
            }
        }
    }

    // The header row takes at most half of the table's height on a page:
    // a header that would be taller is cut there, its last line ending
    // with the mark, so that every page holds rows and a report needs no
    // more pages than its rows' lines. Where the margins leave no room for
    // a line of the header and one of a row, nothing is written and the
    // user is told.
    void listHeaderNeverTakesThePage_data() {
        QTest::addColumn<QList<double>>("margins"); // inches: left, top, right, bottom
        QTest::addColumn<bool>("longCaption");      // the sixth caption one word of 207 letters
        QTest::addColumn<bool>("prints");
        QTest::addRow("a caption of 207 letters") << QList<double>{0.3, 0.3, 0.3, 1.0} << true << true;
        QTest::addRow("ordinary captions, large margins") << QList<double>{0.3, 5.0, 0.3, 5.0} << false << true;
        QTest::addRow("no room for a header and a row") << QList<double>{0.3, 5.6, 0.3, 5.6} << false << false;
    }
    void listHeaderNeverTakesThePage() {
        QFETCH(QList<double>, margins);
        QFETCH(bool, longCaption);
        QFETCH(bool, prints);
        QList<QPair<C::EntryTypes, QString>> extra;
        const QStringList captions{"Quantity", "Denomination", "Condition", "Grade",    "Category", "Country",
                                   "Rarity",   "Metal",        "Weight",    "Diameter", "Thickness", "Edge",
                                   "Shape",    "Mintage",      "Obverse",   "Reverse",  "Designer", "Engraver",
                                   "Catalogue", "Variety",     "Alloy"};
        for (const QString& caption : captions) {
            extra.append({C::etString, caption});
        }
        const QString word = QStringLiteral("Numismaticalcatalogue").repeated(10).left(207);
        if (longCaption) {
            extra[1].second = word; // the sixth column
        }
        ReportWindow w(extra);
        const int records = 6;
        for (int k = 0; k < records; ++k) {
            C::slinedata* r = w.record(rowTag(k), 1);
            for (int i = 0; i < captions.size(); ++i) {
                r->setStringValue(4 + i, QStringLiteral("1"), C::etString, w.db->doc.docHeader.at(4 + i).fieldId);
            }
        }
        w.show();
        QCOMPARE(hxreports::visibleColumns(w.grid(), w.db).logical.size(), 24 + 1);
        w.grid()->setColumnHidden(2, true);
        // The margins stay in the settings for the next report: the usual
        // ones are put back.
        const auto usual = qScopeGuard([&w] { setListPage(w, QPageLayout::Portrait, {0.3, 0.3, 0.3, 1.0}); });
        setListPage(w, QPageLayout::Portrait, margins);
        const QString path = w.saveName + ".pdf";
        w.content->genPDFReport();
        if (!prints) {
            QVERIFY2(!QFile::exists(path) && w.opened.urls().isEmpty(), "a page without room wrote a file");
            QCOMPARE(w.messages.size(), 1);
            QVERIFY2(w.messages.first().contains("margins"), qPrintable(w.messages.first()));
            return;
        }
        QVERIFY2(w.messages.isEmpty() && QFile::exists(path), qPrintable(w.messages.join(' ')));
        const QJsonArray pages = listPdfPages(path).value("pages").toArray();
        QVERIFY2(pages.size() >= 1 && pages.size() <= records, qPrintable(QString::number(pages.size())));
        const QStringList heads = QStringList{"Name", "Rating", "Note"} + (longCaption ? [&] {
            QStringList shown = captions;
            shown[1] = word;
            return shown;
        }() : captions);
        const QJsonObject read = listPdfHeaders(path, heads, 4 * cssPixel());
        const QString dump = QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact));
        const QJsonArray header = read.value("header").toArray();
        const double tableHeight = 841.89 - 72 * (margins[1] + margins[3]);
        QVERIFY2(header.size() == 2 && header[1].toDouble() - header[0].toDouble() <= tableHeight / 2,
                 qPrintable(dump));
        QVERIFY2(read.value("outside").toArray().isEmpty() && !read.value("firstRow").isNull(), qPrintable(dump));
        // A header is cut only where it would be too tall: its letters are
        // the caption's first, then the mark; the others print whole. Every
        // line of a header, the cut one with its mark too, stays inside its
        // column.
        int cut = 0;
        for (const QJsonValue& value : read.value("heads").toArray()) {
            const QJsonObject head = value.toObject();
            const QString printed = jsonStrings(head.value("printed")).join(QString());
            QVERIFY2(head.value("beyond").toArray().isEmpty(),
                     qPrintable(QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Compact))));
            if (head.value("letters").toBool()) {
                continue;
            }
            ++cut;
            QVERIFY2(printed.endsWith(QChar(0x2026)) && head.value("caption").toString().startsWith(printed.chopped(1)),
                     qPrintable(QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Compact))));
        }
        QVERIFY2(longCaption ? cut == 1 : cut >= 1, qPrintable(dump));
        QCOMPARE(read.value("marks").toInt(), cut);
    }

    // The engine lays each header of the table's HTML out in the lines the
    // report prints, over a sweep of page widths: a word broken inside
    // ends its line, and a long word begins a line of its own, where the
    // engine would otherwise fill a line with the pieces around them (the
    // header's lines are forced breaks in the HTML). Its pagination of the
    // table then agrees with the report's.
    void listHeaderLinesAsTheEngineLaysThem() {
        ReportWindow w({{C::etString, "I WWWWWWWWWWWW"},
                        {C::etString, "Ox Mummification Wherewithal"},
                        {C::etString, "Overwhelmingly Mammoth"},
                        {C::etString, "A MMMMMMMMMMMM"}});
        for (int k = 0; k < 3; ++k) {
            w.record(QStringLiteral("Coin %1").arg(k), 1);
        }
        w.show();
        int sizes = 0;
        for (int width = 250; width <= 700; width += 2) {
            QImage page(width, 1200, QImage::Format_RGB32);
            page.setDotsPerMeterX(qRound(100 / 0.0254));
            page.setDotsPerMeterY(qRound(100 / 0.0254));
            InertTextDocument document;
            hxreports::ListReport table(w.grid(), w.db, w.content->m_pStorage);
            QVERIFY(table.build(&document, hxreports::shownRows(w.grid(), false)));
            QVERIFY(table.fitToPage(&document, &page));
            document.documentLayout()->setPaintDevice(&page);
            QTextFrameFormat root = document.rootFrame()->frameFormat();
            root.setMargin(0);
            document.rootFrame()->setFrameFormat(root);
            document.setTextWidth(page.width());
            QTextTable* engine = nullptr;
            for (QTextFrame* frame : document.rootFrame()->childFrames()) {
                engine = engine ? engine : qobject_cast<QTextTable*>(frame);
            }
            QVERIFY(engine);
            for (int c = 0; c < table.columnCount(); ++c) {
                const QTextBlock block = engine->cellAt(0, c).firstCursorPosition().block();
                QStringList laid;
                for (int i = 0; i < block.layout()->lineCount(); ++i) {
                    const QTextLine line = block.layout()->lineAt(i);
                    laid << block.text().mid(line.textStart(), line.textLength()).remove(QChar(QChar::LineSeparator)).trimmed();
                }
                const QStringList ours = table.shownText(0, c).split(QChar(QChar::LineSeparator));
                QVERIFY2(laid == ours, qPrintable(QStringLiteral("%1 px wide, column %2: the engine lays out \"%3\", "
                                                                 "the report prints \"%4\"")
                                                      .arg(width)
                                                      .arg(c)
                                                      .arg(laid.join('|'), ours.join('|'))));
                sizes += ours.size() > 2 ? 1 : 0;
            }
        }
        QVERIFY(sizes > 20); // many headers are broken into several lines
    }

    // A row higher than the room a page leaves it is cut where a page ends,
    // and every page holds a part of a row: a picture that no page can hold
    // whole is cut through, not moved below a page of padding alone.
    void listEveryPageHoldsARow() {
        ReportWindow w;
        const int records = 4;
        for (int k = 0; k < records; ++k) {
            w.record(rowTag(k), 1);
        }
        w.show();
        for (int k = 0; k < records; ++k) {
            w.thumbnails(hxreports::rowPosition(w.grid(), w.db, k), {QSize(80, 80)});
        }
        const auto usual = qScopeGuard([&w] { setListPage(w, QPageLayout::Portrait, {0.3, 0.3, 0.3, 1.0}); });
        setListPage(w, QPageLayout::Portrait, {0.3, 5.4, 0.3, 5.4});
        w.content->genPDFReport();
        const QString path = w.saveName + ".pdf";
        QVERIFY2(w.messages.isEmpty() && QFile::exists(path), qPrintable(w.messages.join(' ')));
        const QJsonArray pages = listPdfPages(path).value("pages").toArray();
        QVERIFY(pages.size() > records); // the pictures run over
        for (int i = 0; i < pages.size(); ++i) {
            const QJsonObject page = pages[i].toObject();
            QVERIFY2(!page.value("rows").toArray().isEmpty() || page.value("images").toInt() > 0,
                     qPrintable(QStringLiteral("page %1 of %2 holds no part of a row").arg(i + 1).arg(pages.size())));
        }
    }

    // Stop ends the run in the pass that sees it, whichever it is: nothing
    // is read, fitted, laid out or written after it (the bar stands where
    // it was, and a Stop while the rows are read comes before the page is
    // asked for), no file and no temporary is left, nothing is opened or
    // told, the grid is as it was, and the bar only ever moved forward
    // until then.
    void listStopLeavesNothing_data() {
        QTest::addColumn<int>("stopAt"); // the bar's value at which Stop is pressed
        QTest::addRow("reading the rows") << 1;
        QTest::addRow("fitting the columns") << 12;
        QTest::addRow("writing the pages") << 60;
    }
    void listStopLeavesNothing() {
        QFETCH(int, stopAt);
        ReportWindow w({{C::etString, "Remarks"}});
        for (int k = 0; k < 3000; ++k) {
            w.record(QStringLiteral("Coin %1").arg(k), k % 6, QStringLiteral("struck in %1 at the mint of Rome").arg(k))
                ->setStringValue(4, QStringLiteral("very fine"), C::etString, "remarks");
        }
        w.show();
        const QStringList before = [&] {
            QStringList names;
            for (const int row : hxreports::shownRows(w.grid(), false)) {
                names << hxreports::cellText(w.grid(), row, 0);
            }
            return names;
        }();
        QList<int> values;
        bool pressed = false;
        int pressedAt = -1; // the values seen when Stop was pressed
        int pageAsked = -1; // the values seen when the page was asked for
        w.content->setPageSettingsFunction([&](QPrinter*) {
            pageAsked = values.size();
            return 0;
        });
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CProgressDialog*>(top);
                auto* bar = box && box->isVisible() ? box->findChild<QProgressBar*>() : nullptr;
                if (!bar) {
                    continue;
                }
                if (values.isEmpty() || values.last() != bar->value()) {
                    values << bar->value();
                }
                if (!pressed && bar->value() >= stopAt) {
                    pressed = true;
                    pressedAt = values.size();
                    box->findChild<QPushButton*>(QStringLiteral("reportCancel"))->click();
                }
            }
        });
        watch.start();
        QElapsedTimer clock;
        clock.start();
        w.content->genPDFReport();
        watch.stop();
        QStringList went;
        for (const int value : qAsConst(values)) {
            went << QString::number(value);
        }
        QVERIFY2(pressed, qPrintable("the bar went " + went.join(' ')));
        QVERIFY(values.last() < 100);
        QVERIFY2(values.size() == pressedAt,
                 qPrintable(QStringLiteral("the bar went %1, Stop pressed at the %2th value")
                                .arg(went.join(' '))
                                .arg(pressedAt)));
        if (stopAt < 10) {
            QVERIFY2(pageAsked < 0, "the page was asked for after a Stop while the rows were read");
        } else {
            QVERIFY(pageAsked >= 0 && pageAsked <= pressedAt);
        }
        QVERIFY2(std::is_sorted(values.begin(), values.end()), qPrintable("the bar went " + went.join(' ')));
        QVERIFY(!QFile::exists(w.saveName + ".pdf"));
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".pdf")), QStringList());
        QVERIFY(w.opened.urls().isEmpty());
        QVERIFY(w.messages.isEmpty());
        QStringList after;
        for (const int row : hxreports::shownRows(w.grid(), false)) {
            after << hxreports::cellText(w.grid(), row, 0);
        }
        QCOMPARE(after, before);
        QVERIFY(!w.db->localData.modified);
        // The box is gone and the window takes input at once.
        const auto boxShown = [] {
            const QWidgetList tops = QApplication::topLevelWidgets();
            return std::any_of(tops.begin(), tops.end(),
                               [](QWidget* top) { return qobject_cast<CProgressDialog*>(top) && top->isVisible(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!boxShown(), 1000);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void emptyGridGivesTheHeader() {
        ReportWindow w;
        w.show();
        w.saveName = w.dir.filePath("empty.PDF");
        w.content->genPDFReport();
        const QStringList lines = pdfLines(w.saveName);
        QCOMPARE(lines.value(0), QStringLiteral("Name Rating Thumbnail Note"));
        QVERIFY2(lines.size() == 1, qPrintable(lines.join('|')));
    }

    void twoThumbnails() {
        ReportWindow w;
        w.record("Stamp", 1);
        w.show();
        w.thumbnails(0, {QSize(400, 200), QSize(100, 300)});
        w.content->genPDFReport();
        const QList<QSize> sizes = pdfImageSizes(w.saveName + ".pdf");
        QCOMPARE(sizes.size(), 2);
        for (const QSize& size : sizes) {
            QVERIFY2(size.width() <= 80 && size.height() <= 80, qPrintable(QString::number(size.width())));
        }
    }

    // Nothing is written or opened when a question is cancelled; a file
    // that cannot be written is reported and the old one stays.
    void endsWithoutOutput_data() {
        QTest::addColumn<int>("printChoice");
        QTest::addColumn<int>("pageAnswer");
        QTest::addColumn<bool>("unwritable");
        QTest::addRow("selection prompt closed") << -2 << 0 << false;
        QTest::addRow("page settings cancelled") << 0 << -1 << false;
        QTest::addRow("folder is a file") << 0 << 0 << true;
    }
    void endsWithoutOutput() {
        QFETCH(int, printChoice);
        QFETCH(int, pageAnswer);
        QFETCH(bool, unwritable);
        ReportWindow w;
        w.record("One", 1);
        w.show();
        w.grid()->selectAll();
        w.printChoice = printChoice;
        w.pageAnswer = pageAnswer;
        if (unwritable) {
            QFile blocker(w.dir.filePath("file"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            w.saveName = w.dir.filePath("file/out.pdf");
        }
        w.content->genPDFReport();
        QVERIFY(w.opened.urls().isEmpty());
        QVERIFY(!QFile::exists(w.saveName) && !QFile::exists(w.saveName + ".pdf"));
        QCOMPARE(w.messages, unwritable ? QStringList{"Can't create file!"} : QStringList());
        // Nor is a temporary file left beside it.
        const QStringList left = QDir(QFileInfo(w.saveName).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.filter(QStringLiteral(".hxtmp")).isEmpty(), qPrintable(left.join(' ')));
    }

    // The export's tree: the index, one page per item named by its key, the
    // no-image picture and the thumbnails named by position and number.
    void htmlExportTree() {
        ReportWindow w;
        w.record("<b>x</b>", 2);
        for (int i = 1; i < 4; ++i) {
            w.record(QStringLiteral("Item %1").arg(i), 0);
        }
        w.show();
        w.thumbnails(3, {QSize(60, 40)});
        const QString folder = w.dir.filePath("export");
        w.content->setFolderFunction([&](const QString&, const QString&) { return folder; });
        w.content->genHTMLReport(false);
        const QString index = readText(folder + "/index.html");
        QCOMPARE(checkHtml(folder + "/index.html"), QStringLiteral("ok"));
        QVERIFY(index.contains("<title>Stamps</title>"));
        QVERIFY(index.contains("<td><a href=\"items/item" + QString::number(w.db->doc.records[0]->key) +
                               ".html\">&lt;b&gt;x&lt;/b&gt;</a></td><td>&#9734;&#9734;</td>"));
        QVERIFY(index.contains("<img src=\"items/images/thumb30.jpg\" hspace=\"1\" vspace=\"1\" />"));
        QVERIFY(index.contains("<img src=\"items/images/thumb-noimage.png\""));
        QVERIFY(QFile::exists(folder + "/items/images/thumb30.jpg"));
        QVERIFY(QFile::exists(folder + "/items/images/thumb-noimage.png"));
        for (const auto* record : w.db->doc.records) {
            const QString page = folder + "/items/item" + QString::number(record->key) + ".html";
            QVERIFY2(QFile::exists(page), qPrintable(page));
            QCOMPARE(checkHtml(page), QStringLiteral("ok"));
        }
        QVERIFY(w.messages.isEmpty());
    }

    // The index of a collection far larger than the page text the export
    // gathers before writing it out, read back by a reader of its own: every
    // row once, in the grid's order, its texts whole across the pieces the
    // file was written in (names and notes beyond ASCII, one emoji each).
    void htmlIndexOfALargeCollection() {
        ReportWindow w;
        const int records = 2500;
        QStringList names;
        QStringList notes;
        for (int i = 0; i < records; ++i) {
            names << QStringLiteral("M\u00fcnze \u2116%1 \U0001F4B0").arg(i, 4, 10, QLatin1Char('0'));
            notes << QStringLiteral("Pr\u00e4gung %1 \u2014 ").arg(i) + QString(120, QChar(0x00e9)) + "<&>";
            w.record(names.last(), i % 6, notes.last());
        }
        w.show();
        const QString folder = w.dir.filePath("export");
        w.content->setFolderFunction([&](const QString&, const QString&) { return folder; });
        w.content->genHTMLReport(false);
        QVERIFY(w.messages.isEmpty());
        QVERIFY2(QFileInfo(folder + "/index.html").size() > 2 * (1 << 18), "the index fits in one piece");
        QByteArray out;
        QByteArray err;
        QCOMPARE(hxtest::runPython("htmlindex.py", {folder + "/index.html"}, &out, &err), 0);
        const QJsonObject index = QJsonDocument::fromJson(out).object();
        QCOMPARE(index.value("encoding").toString(), QString("utf-8"));
        QCOMPARE(index.value("title").toString(), QString("Stamps"));
        const QJsonArray rows = index.value("rows").toArray();
        QCOMPARE(rows.size(), records);
        const int nameColumn = jsonStrings(index.value("header")).indexOf("Name");
        const int noteColumn = jsonStrings(index.value("header")).indexOf("Note");
        QVERIFY(nameColumn >= 0 && noteColumn >= 0);
        for (int row = 0; row < records; ++row) {
            const int position = w.db->getIndex(w.grid()->model()->index(row, 0).data(256).toInt());
            const QStringList cells = jsonStrings(rows.at(row).toObject().value("cells"));
            QCOMPARE(cells.value(nameColumn), names.at(position));
            QCOMPARE(cells.value(noteColumn), notes.at(position));
            QCOMPARE(rows.at(row).toObject().value("link").toString(),
                     "items/item" + QString::number(w.db->doc.records.at(position)->key) + ".html");
        }
    }

    // Cancel removes what the run wrote and keeps what was there.
    void htmlExportCancelKeepsEarlierFiles() {
        ReportWindow w;
        w.record("One", 1);
        w.record("Two", 1);
        w.show();
        const QString folder = w.dir.filePath("export");
        QDir().mkpath(folder);
        QFile earlier(folder + "/mine.txt");
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        w.content->setFolderFunction([&](const QString&, const QString&) { return folder; });
        QTimer::singleShot(0, w.content.get(), [&] { w.content->onStopReport(); });
        w.content->genHTMLReport(false);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"mine.txt"});
    }

    // The export of the grid follows the rows' visual order; "Save to HTML"
    // takes the selected rows in row order.
    void htmlExportOrder_data() {
        QTest::addColumn<bool>("selected");
        QTest::addRow("visible, visual order") << false;
        QTest::addRow("save selected, row order") << true;
    }
    void htmlExportOrder() {
        QFETCH(bool, selected);
        ReportWindow w;
        for (const char* name : {"A", "B", "C"}) {
            w.record(name, 0);
        }
        w.show();
        QHeaderView* rows = w.grid()->verticalHeader();
        rows->moveSection(2, 0);
        QStringList byRow;
        QStringList byVisual;
        for (int i = 0; i < 3; ++i) {
            byRow << w.grid()->model()->index(i, 0).data().toString();
            byVisual << w.grid()->model()->index(rows->logicalIndex(i), 0).data().toString();
        }
        QVERIFY(byRow != byVisual);
        const QStringList order = selected ? byRow : byVisual;
        const QString folder = w.dir.filePath("export");
        w.content->setFolderFunction([&](const QString&, const QString&) { return folder; });
        if (selected) {
            w.grid()->selectAll();
            w.content->OnSaveHTMLItem();
        } else {
            w.content->genHTMLReport(false);
        }
        const QString index = readText(folder + "/index.html");
        QList<int> at;
        for (const QString& name : order) {
            at << index.indexOf(".html\">" + name + "</a>");
        }
        QVERIFY2(at[0] >= 0 && at[0] < at[1] && at[1] < at[2], qPrintable(index));
    }

    // The full report: three pages joined by two separators, one viewport
    // element, and the body that prints itself; the file is HTML.
    void fullReport() {
        ReportWindow w;
        for (const char* name : {"A", "B", "C"}) {
            w.record(name, 0);
        }
        w.show();
        w.content->OnGenFullPDFReport();
        const QString path = w.saveName + ".html";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
        QCOMPARE(w.captions, QStringList{"Save file"});
        const QString text = readText(path);
        QVERIFY2(text.count("page-break-before:always") == 2, qPrintable(text.left(3000)));
        QCOMPARE(text.count("name=\"viewport\""), 1);
        QVERIFY(text.contains("<body onload=\" setTimeout( function() { window.print(); }, 300);\""));
        QVERIFY(text.contains("@page {margin: 0mm;}"));
        QCOMPARE(w.opened.urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QVERIFY(!w.content->pageProgress);
    }

    // The print of the selected items waits for its page and writes the
    // temporary page file; each page keeps its viewport element.
    void printSelected() {
        ReportWindow w;
        for (const char* name : {"A", "B", "C"}) {
            w.record(name, 0);
        }
        w.show();
        w.grid()->selectionModel()->select(w.grid()->model()->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.grid()->selectionModel()->select(w.grid()->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.content->OnPrintPreview();
        QCOMPARE(w.opened.urls().size(), 1);
        const QString path = w.opened.urls()[0].toLocalFile();
        QVERIFY(path.endsWith("/.hoardex123131231231231.html"));
        const QString text = readText(path);
        QCOMPARE(text.count("page-break-before:always"), 1);
        QCOMPARE(text.count("name=\"viewport\""), 2);
        QVERIFY(w.captions.isEmpty());
        QVERIFY(w.content->pageTarget.isEmpty());
    }

    // Without a selected item nothing is printed or saved, and the user is told why.
    void printWithoutSelectionTells() {
        ReportWindow w;
        w.record("A", 0);
        w.show();
        w.content->OnPrintPreview();
        w.content->OnSaveHTMLItem();
        QVERIFY(w.opened.urls().isEmpty());
        QVERIFY(w.content->pageTarget.isEmpty());
        QCOMPARE(w.messages,
                 QStringList({"Nothing to print: no item is selected.", "Nothing to save: no item is selected."}));
    }
};

HX_TEST(TestReportCommands)
#include "tst_reportcommands.moc"
