#pragma once
// The list report's table laid out and drawn a page at a time. Each page is
// the table's top with its header row, the body rows that fit above the
// line kept for the page's number, and the table's bottom; a row that does
// not fit begins the next page, and only a row higher than a page runs
// over, cut between its lines. Rows are laid out as the page needs them and
// forgotten once drawn, so a page costs the same at any row of any report.
//
// The lengths are those of the table's HTML as the text engine lays it out
// (cells padded by 4 CSS pixels, borders of 1, 2 between cells), scaled to
// the device as the engine scales them, so a page shows what the engine
// would draw of the same table.

#include <QFont>
#include <QRectF>
#include <QVector>
#include <deque>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace hxreports {

class ListReport;

// The table's lengths on a device, in its units.
struct ListGeometry {
    static constexpr double kPadding = 4; // CSS pixels, each side of a cell's content
    static constexpr double kBorder = 1;  // the table's and each cell's border
    static constexpr double kSpacing = 2; // between cells, and between them and the table's border

    explicit ListGeometry(QPaintDevice* device);

    // The body's font, and the header's (bold).
    static QFont bodyFont();
    static QFont headerFont();
    // The font the page number is printed in.
    static QFont numberFont();

    // A CSS length on the device, rounded as the engine rounds it.
    double toDevice(double css) const;
    // The content width of a column `css` pixels wide (its padding in it).
    double contentWidth(int css) const;
    // What the columns' widths may add up to on the device: the printable
    // width less the table's border and spacing and each column's borders
    // and spacing.
    double columnsRoom(int columns) const;
    // What columns of these CSS widths take of that room.
    double columnsWidth(const QVector<int>& css) const;
    // What a row adds to its highest cell's content: padding, borders and
    // the space between rows.
    double rowFrame() const { return 2 * (padding + border) + spacing; }
    // The band above the header row (the table's border and half the
    // spacing) and the one below the last row.
    double tableTop() const { return border + spacing / 2; }
    double tableFoot() const { return spacing / 2 + border; }

    double scale = 1; // device units per CSS pixel
    double border = 0;
    double spacing = 0;
    double padding = 0;
    double width = 0;       // the device's printable width
    double tableHeight = 0; // what a page gives the table: its printable height less the line for its number
};

class ListPages {
public:
    // The table of a fitted report on the device's pages: each page holds
    // the table down to the line kept at its foot for its number (a line
    // of the number's font and 5 points above it). Neither is owned.
    ListPages(const ListReport* table, QPaintDevice* device);
    ~ListPages();

    // Whether every row is drawn (a table without body rows draws one page).
    bool atEnd() const;
    // The body rows drawn so far.
    int rowsDone() const { return m_done; }
    // Lays out the next page and draws it with the painter, whose origin is
    // the top left of the printable area.
    void drawNextPage(QPainter* painter);

    // A cell's text laid out in a column `space` device units wide, as a
    // page draws it: a header centred in its bold font, a value left
    // aligned, lines broken at blanks and at line separators. *height is
    // the height of its lines.
    static std::unique_ptr<QTextLayout> layOutText(const QString& text, bool header, QPaintDevice* device, double space,
                                                   double* height);

    // Where a page ends inside a row higher than the room left: the lowest
    // place at or above `limit` (both from the row's top) that cuts none of
    // its lines or pictures in two, or `limit` when that would leave no line
    // above the cut (a line or picture higher than the room). Exposed for
    // the page's own use and its tests' comparison.
    struct Row;
    double lineCut(const Row& row, double from, double limit) const;

private:
    // The part [from, to) of a row (from its top) placed at y on a page.
    struct Band {
        const Row* row = nullptr;
        double from = 0;
        double to = 0;
        double y = 0;
    };
    std::unique_ptr<Row> layOut(int row) const;
    // A band's lines and pictures, in the painter's pen.
    void drawRow(QPainter* painter, const Band& band) const;
    // The borders of a page: the table's, down to bottom, and those of each
    // band's cells.
    void drawFrame(QPainter* painter, const std::vector<Band>& bands, double bottom) const;

    const ListReport* m_table = nullptr;
    QPaintDevice* m_device = nullptr;
    ListGeometry m_geometry;
    QVector<double> m_columnLeft; // per column, its cell's left border
    QVector<double> m_space;      // per column, its content's width
    double m_tableWidth = 0;
    double m_lineGap = 0; // what a line of pictures adds to their height before the next line
    std::unique_ptr<Row> m_header;
    double m_head = 0; // the band above the body rows: the table's top and its header row
    double m_foot = 0; // the band below them: the table's bottom
    std::deque<std::unique_ptr<Row>> m_pending; // laid out, not yet drawn
    int m_next = 1;       // the next body row to lay out
    double m_from = 0;    // where the first pending row continues (inside a row higher than a page)
    int m_done = 0;
    int m_pages = 0;
};

} // namespace hxreports
