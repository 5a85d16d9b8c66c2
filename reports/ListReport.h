#pragma once
// The item list PDF report's table: the grid's visible columns in the order
// the user arranged them, one row per grid row given, thumbnails in the
// thumbnail column and the rating stars as white stars. The rows are read
// once into a compact snapshot; the columns are then fitted to the page and
// ListPages lays the table out and draws it a page at a time, so a report
// of any size costs the same per row and holds no more than a page laid out.
//
// The table looks as the text engine lays out its HTML form (the same table
// as a document with the style sheet below, every column given its width):
// html() gives that form, and a document handed to build and fitToPage is
// set to it, for comparison and for printing it the engine's way.

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVector>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class CDataFile;
class CDataGridView;
class CStorage;
class QFontMetricsF;
class QPaintDevice;
class InertTextDocument;
class QTextLayout;

namespace hxreports {

struct ListGeometry;

class ListReport {
public:
    // Called now and then with the number of rows done; false stops.
    using Progress = std::function<bool(int done)>;

    // None is owned; storage may be null (no thumbnails).
    ListReport(CDataGridView* grid, CDataFile* db, CStorage* storage);
    ~ListReport();

    // Reads the cells of `rows` (view rows, in output order) from the grid.
    // With a document, the table's HTML is set into it, with the thumbnails
    // as its image resources. False when progress stopped the run; nothing
    // of it is kept then.
    bool build(InertTextDocument* document, const QList<int>& rows, const Progress& progress = {});
    // Fits the columns to the printable width of `device` (its page layout
    // set): columns share the width by need (below), text wraps only at
    // blanks, a word longer than its column is elided with a mark, and a
    // number stays on one line, whole or elided. A header wraps at its
    // blanks, and inside a word wider than its column, so that every letter
    // of it is printed; the header row is as tall as its tallest header,
    // but never more than half of the table's height on a page: a header
    // that would be taller is cut there, its last line ending with the mark
    // (the one case where a header is cut). With a document, the fitted table's HTML is set into it.
    // False when progress stopped the run, or when the page cannot print
    // the table readably (errorString() then says why): where it cannot
    // give every column the room of the mark (a picture column its widest
    // picture), or has no room for a line of the header and one of a row.
    //
    // Sharing by need: while the page has room for every column's longest
    // word, the headers' words included, each column keeps its longest word
    // whole (each header word on one line) and the columns share the rest
    // as water fills by what their values need: one whose widest value
    // needs less than an equal share of what is left gets what it needs,
    // the others share the rest alike. Room left once every value is whole
    // widens the headers to one line, and with room for everything every
    // column grows by its size, so the table spans the printable width.
    // Without room for every longest word, the values' longest words stay
    // whole while they fit and the headers share what is left; without
    // room even for those, the values' longest words are cut first, down to
    // a common length, and the headers break inside their words to the
    // widths their values leave. No column is narrower than its widest
    // picture, a letter of its header, or a letter and a mark of its values
    // while the page has room for that, nor ever narrower than the mark.
    bool fitToPage(InertTextDocument* document, QPaintDevice* device, const Progress& progress = {});

    // Why the last fitToPage could not fit the table to its page, in words
    // for the user; empty when it could.
    const QString& errorString() const { return m_error; }

    // The fitted table's HTML (the table before fitting until fitToPage
    // ran); made when asked, as it holds every row.
    QString html() const;
    // The document's default style sheet.
    static QString styleSheet();

    // The rows of the table: the header row, then one per body row.
    int rowCount() const { return std::max(0, int(m_rowStart.size()) - 1); }
    int columnCount() const { return m_columns; }
    // What a cell shows once fitted (row 0: the header, its lines
    // separated by QChar::LineSeparator), stars made white; empty for a
    // thumbnail cell.
    QString shownText(int row, int column) const;
    // The thumbnail column, or -1.
    int pictureColumn() const { return m_pictureColumn; }
    // The thumbnails of a body row (row >= 1), each scaled to fit 80 x 80
    // pixels; the same picture gives the same image, so a PDF holds it once.
    QList<QImage> pictures(int row) const;
    // Their sizes in CSS pixels as the table shows them (half the scaled
    // size).
    QVector<QSize> pictureSizes(int row) const;
    // The fitted columns' widths in CSS pixels, each with its cells'
    // padding (the HTML's widths); empty before fitToPage.
    const QVector<int>& columnWidths() const { return m_widths; }
    // Whether a cell's text is a number (kept on one line).
    static bool isNumberText(const QString& text);

private:
    void clear();
    QString cellText(int row, int column) const;
    QString fitted(int row, int column) const;
    // A header's text broken into the lines its column of `space` device
    // units prints, joined by line separators: at blanks, and inside a word
    // wider than the column, after as many letters as fit (one at least).
    QString headerLines(const QString& text, double space) const;
    // Breaks the headers into their lines, cut to the header row's room
    // on a page; false (with m_error) when the page has no room for a line
    // of the header and one of a row.
    bool fitHeaders(QPaintDevice* device, const ListGeometry& geometry);
    // A header laid out in `layout` cut to its lines that end within `room`
    // (one at least), the last ending with the mark.
    QString cutHeader(const QTextLayout& layout, double room, double space) const;
    // How many columns fit across the page whichever of these least
    // widths (CSS pixels) they have: as many as of the widest fit.
    static int columnsThatFit(const ListGeometry& geometry, QVector<int> pixels);
    struct ColumnsFit {
        int count = 0;             // columns that fit whichever they are
        bool pictureAlone = false; // the picture column does not fit even alone (not counted then)
    };
    ColumnsFit columnsFit(const ListGeometry& geometry, const QVector<int>& leastPixels) const;
    // The refusal of a table whose columns do not fit across the page,
    // with advice that prints when it is followed.
    QString tooManyColumns(QPaintDevice* device, const QVector<int>& leastPixels) const;
    double pieceWidth(const QString& piece, bool header) const;
    QString tableHtml(bool fittedText) const;
    void setDocument(InertTextDocument* document) const;
    QImage scaledThumb(const QImage& thumb) const;

    CDataGridView* m_grid = nullptr;
    CDataFile* m_db = nullptr;
    CStorage* m_storage = nullptr;
    int m_columns = 0;
    int m_pictureColumn = -1;
    bool m_pictureIsIcon = false;

    // The cells' texts, row by row, one string for all: row r's cells are
    // the pieces between m_cellEnd entries (header row 0 first).
    QString m_text;
    std::vector<int> m_cellEnd;   // per cell: where its text ends in m_text
    std::vector<int> m_rowStart;  // per row: its first cell in m_cellEnd; one past the last row at the end
    std::vector<int> m_positions; // per body row: the record position, or -1
    // Per body row, the sizes of its thumbnails (CSS pixels shown).
    std::vector<int> m_pictureStart; // per body row, into m_pictureSizes; one more at the end
    std::vector<QSize> m_pictureSizes;

    // Fitting: the printer's metrics and the widths.
    QVector<int> m_widths;
    QVector<double> m_space;  // per column, the content width in device units
    QVector<QString> m_headers; // per column, its header's fitted lines
    QString m_error;
    double m_toCss = 1;       // device units to CSS pixels
    std::unique_ptr<QFontMetricsF> m_bodyMetrics;
    std::unique_ptr<QFontMetricsF> m_headMetrics;
    mutable QHash<QString, double> m_bodyWidths; // measured pieces
    mutable QHash<QString, double> m_headWidths;
    mutable QHash<qint64, QImage> m_scaled;      // thumbnails scaled, by their picture
};

} // namespace hxreports
