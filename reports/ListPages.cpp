#include "reports/ListPages.h"

#include "reports/ListReport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// The resolution of the document's own lengths (CSS pixels): they are
// scaled from it to the device's.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace hxreports {

namespace {

// The table's borders: the table's own raised (light above and left), each
// cell's sunken (dark above and left), as the text engine draws a table
// with a border.
const QColor kDark(0x80, 0x80, 0x80);
const QColor kLight(0xc0, 0xc0, 0xc0);

// A page's borders, collected before they are drawn: all of one colour are
// filled in one call, so the PDF holds each as one short rectangle under one
// colour set for the page, not a path with its own state.
struct Edges {
    QVector<QRectF> dark;
    QVector<QRectF> light;
};

// A border of width w inside rect as the text engine draws one: the edge
// on the left the whole height and the top one beside it in one colour, the
// right and bottom edges inside those in the other. Each edge is a filled
// rectangle, kept to the band [top, bottom) of the page it is drawn on.
void addEdges(Edges* edges, const QRectF& rect, double w, bool raised, double top, double bottom) {
    const double x1 = rect.left();
    const double y1 = rect.top();
    const double x2 = rect.right();
    const double y2 = rect.bottom();
    QVector<QRectF>& topLeft = raised ? edges->light : edges->dark;
    QVector<QRectF>& bottomRight = raised ? edges->dark : edges->light;
    const auto add = [top, bottom](QVector<QRectF>& to, const QRectF& edge) {
        const QRectF kept(edge.left(), std::max(edge.top(), top), edge.width(),
                          std::min(edge.bottom(), bottom) - std::max(edge.top(), top));
        if (kept.height() > 0 && kept.width() > 0) {
            to << kept;
        }
    };
    add(topLeft, QRectF(x1, y1, w, y2 - y1));
    add(topLeft, QRectF(x1 + w, y1, x2 - x1 - w, w));
    add(bottomRight, QRectF(x2 - w, y1 + w, w, y2 - y1 - 2 * w));
    add(bottomRight, QRectF(x1 + w, y2 - w, x2 - x1 - w, w));
}

// Lines of a cell overlap by a rounding's dot (device units): such an
// overlap is not a line cut in two.
constexpr double kOverlap = 2;

} // namespace

// ---- the lengths ----

ListGeometry::ListGeometry(QPaintDevice* device) {
    if (device && device->logicalDpiY() > 0) {
        scale = double(device->logicalDpiY()) / qt_defaultDpiY();
        width = device->width();
        // The page's number takes a line of its font and 5 points above it.
        const QFontMetricsF number(numberFont(), device);
        tableHeight = device->height() - number.height() - 5.0 * device->logicalDpiY() / 72;
    }
    border = toDevice(kBorder);
    spacing = toDevice(kSpacing);
    padding = toDevice(kPadding);
}

QFont ListGeometry::bodyFont() {
    QFont font;
    font.setPointSizeF(8);
    return font;
}

QFont ListGeometry::headerFont() {
    QFont font = bodyFont();
    font.setBold(true);
    return font;
}

QFont ListGeometry::numberFont() {
    return QFont();
}

double ListGeometry::toDevice(double css) const {
    return std::round(css * scale);
}

double ListGeometry::contentWidth(int css) const {
    return std::max(0.0, toDevice(css) - 2 * padding);
}

double ListGeometry::columnsRoom(int columns) const {
    return width - 2 * border - spacing - columns * (2 * border + spacing);
}

double ListGeometry::columnsWidth(const QVector<int>& css) const {
    double sum = 0;
    for (const int w : css) {
        sum += toDevice(w);
    }
    return sum;
}

// ---- one row laid out ----

struct ListPages::Row {
    struct Cell {
        std::unique_ptr<QTextLayout> text; // none: a cell of pictures
        QVector<QRectF> pictures;          // from the content's top left
        QList<QImage> images;
    };
    std::vector<Cell> cells;
    double content = 0; // the highest cell's content
    double span = 0;    // the row's band: its cells, their borders and the space between rows
};

ListPages::ListPages(const ListReport* table, QPaintDevice* device)
    : m_table(table), m_device(device), m_geometry(device) {
    m_lineGap = QFontMetricsF(ListGeometry::bodyFont(), device).leading();
    double x = m_geometry.border + m_geometry.spacing;
    for (int c = 0; c < table->columnCount(); ++c) {
        m_columnLeft << x;
        m_space << m_geometry.contentWidth(table->columnWidths().value(c));
        x += 2 * (m_geometry.border + m_geometry.padding) + m_space.last() + m_geometry.spacing;
    }
    m_tableWidth = x + m_geometry.border;
    m_header = layOut(0);
    m_head = m_geometry.tableTop() + m_header->span;
    m_foot = m_geometry.tableFoot();
}

ListPages::~ListPages() = default;

bool ListPages::atEnd() const {
    return m_pages > 0 && m_pending.empty() && m_next >= m_table->rowCount();
}

std::unique_ptr<ListPages::Row> ListPages::layOut(int r) const {
    auto row = std::make_unique<Row>();
    const bool header = r == 0;
    row->cells.resize(m_space.size());
    for (int c = 0; c < m_space.size(); ++c) {
        Row::Cell& cell = row->cells[c];
        const double space = m_space[c];
        double height = 0;
        if (!header && c == m_table->pictureColumn() && !m_table->pictureSizes(r).isEmpty()) {
            // Pictures side by side, on their line's base line; a picture
            // that does not fit beside the others begins a line of its own.
            const QVector<QSize> sizes = m_table->pictureSizes(r);
            cell.images = m_table->pictures(r);
            double x = 0;
            double top = 0;
            double line = 0;
            int first = 0;
            const auto endLine = [&](int end) {
                for (int i = first; i < end; ++i) {
                    cell.pictures[i].moveTop(top + line - cell.pictures[i].height());
                }
                height = top + line;
            };
            for (int i = 0; i < sizes.size(); ++i) {
                const double w = m_geometry.toDevice(sizes[i].width());
                const double h = m_geometry.toDevice(sizes[i].height());
                if (x > 0 && x + w > space) {
                    endLine(i);
                    top += std::ceil(line + m_lineGap);
                    x = 0;
                    line = 0;
                    first = i;
                }
                cell.pictures << QRectF(x, 0, w, h);
                line = std::max(line, h);
                x += w;
            }
            endLine(sizes.size());
        } else {
            cell.text = layOutText(m_table->shownText(r, c), header, m_device, space, &height);
        }
        row->content = std::max(row->content, height);
    }
    row->span = row->content + m_geometry.rowFrame();
    return row;
}

std::unique_ptr<QTextLayout> ListPages::layOutText(const QString& text, bool header, QPaintDevice* device,
                                                   double space, double* height) {
    const QFont font = header ? ListGeometry::headerFont() : ListGeometry::bodyFont();
    QTextOption option(header ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    auto layout = std::make_unique<QTextLayout>(text.isEmpty() ? QString(QChar(0x00a0)) : text, font, device);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    *height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(space);
        line.setPosition(QPointF(0, y));
        *height = y + line.height();
        y += std::ceil(line.ascent() + line.descent() + line.leading());
    }
    layout->endLayout();
    return layout;
}

double ListPages::lineCut(const Row& row, double from, double limit) const {
    const double top = m_geometry.padding + m_geometry.border + m_geometry.spacing / 2;
    QVector<QPair<double, double>> lines;
    for (const Row::Cell& cell : row.cells) {
        for (int i = 0; cell.text && i < cell.text->lineCount(); ++i) {
            const QTextLine line = cell.text->lineAt(i);
            lines.append({top + line.y(), top + line.y() + line.height()});
        }
        for (const QRectF& picture : cell.pictures) {
            lines.append({top + picture.top(), top + picture.bottom()});
        }
    }
    double cut = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& line : qAsConst(lines)) {
            if (line.first < cut && cut < line.second - kOverlap) {
                cut = line.first;
                moved = true;
            }
        }
    }
    // A cut that leaves no line above it would give a page of padding
    // alone: the row is then cut at the limit, through a line or picture
    // higher than the room.
    return cut > std::max(from, top) ? cut : limit;
}

void ListPages::drawRow(QPainter* painter, const Band& band) const {
    const Row& row = *band.row;
    const bool whole = band.from <= 0 && band.to >= row.span;
    if (!whole) {
        // A line or picture may reach past the band's ends: it is cut there.
        painter->save();
        painter->setClipRect(QRectF(0, band.y, m_tableWidth, band.to - band.from));
    }
    const double top = band.y - band.from; // the row's top on the page
    const double half = m_geometry.spacing / 2;
    const double inset = m_geometry.border + m_geometry.padding;
    // A line belongs to the band it lies in; lines of a cell overlap by a
    // rounding's dot, which does not put a line on two pages.
    const auto inBand = [&](double lineTop, double lineBottom) {
        return lineBottom - kOverlap > band.from && lineTop < band.to - kOverlap;
    };
    for (int c = 0; c < int(row.cells.size()); ++c) {
        const Row::Cell& cell = row.cells[c];
        const QPointF origin(m_columnLeft[c] + inset, half + inset);
        for (int i = 0; cell.text && i < cell.text->lineCount(); ++i) {
            const QTextLine line = cell.text->lineAt(i);
            const double lineTop = origin.y() + line.y();
            if (inBand(lineTop, lineTop + line.height())) {
                line.draw(painter, origin + QPointF(0, top));
            }
        }
        for (int i = 0; i < cell.pictures.size() && i < cell.images.size(); ++i) {
            const QRectF place = cell.pictures[i].translated(origin);
            if (inBand(place.top(), place.bottom())) {
                painter->drawImage(place.translated(0, top), cell.images[i]);
            }
        }
    }
    if (!whole) {
        painter->restore();
    }
}

void ListPages::drawFrame(QPainter* painter, const std::vector<Band>& bands, double bottom) const {
    Edges edges;
    addEdges(&edges, QRectF(0, 0, m_tableWidth, bottom), m_geometry.border, true, 0, bottom);
    const double half = m_geometry.spacing / 2;
    for (const Band& band : bands) {
        const double top = band.y - band.from;
        const double height = band.row->span - 2 * half;
        for (int c = 0; c < int(band.row->cells.size()); ++c) {
            const QRectF box(m_columnLeft[c], top + half, 2 * (m_geometry.border + m_geometry.padding) + m_space[c],
                             height);
            addEdges(&edges, box, m_geometry.border, false, band.y, band.y + band.to - band.from);
        }
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(kDark);
    painter->drawRects(edges.dark);
    painter->setBrush(kLight);
    painter->drawRects(edges.light);
    painter->setBrush(Qt::NoBrush);
}

void ListPages::drawNextPage(QPainter* painter) {
    ++m_pages;
    const double room = std::max(1.0, m_geometry.tableHeight - m_head - m_foot);
    // The page's rows are placed first and drawn once all are known: the
    // borders of the whole page, then the rows' lines and pictures.
    std::vector<std::unique_ptr<Row>> placed; // the rows that end on this page, until drawn
    std::vector<Band> bands{{m_header.get(), 0, m_header->span, m_geometry.border + m_geometry.spacing / 2}};
    double y = m_head;
    for (bool first = true;; first = false) {
        if (m_pending.empty()) {
            if (m_next >= m_table->rowCount()) {
                break;
            }
            m_pending.push_back(layOut(m_next++));
        }
        const Row& row = *m_pending.front();
        if (y - m_head + row.span - m_from <= room) {
            bands.push_back({&row, m_from, row.span, y});
            y += row.span - m_from;
            m_from = 0;
            placed.push_back(std::move(m_pending.front()));
            m_pending.pop_front();
            ++m_done;
            continue;
        }
        if (!first) {
            break; // the row begins the next page
        }
        // A row higher than a page runs over, cut between its lines.
        double cut = lineCut(row, m_from, m_from + room);
        if (cut <= m_from) {
            cut = m_from + room;
        }
        bands.push_back({&row, m_from, cut, y});
        y += cut - m_from;
        m_from = cut;
        break;
    }
    drawFrame(painter, bands, y + m_foot);
    painter->setPen(Qt::black);
    for (const Band& band : bands) {
        drawRow(painter, band);
    }

    // The page's number at the bottom right, in the line kept for it.
    painter->setFont(QFont(ListGeometry::numberFont(), m_device));
    const QFontMetricsF metrics(painter->font(), m_device);
    const QString number = QString::number(m_pages);
    painter->drawText(QPointF(m_geometry.width - metrics.horizontalAdvance(number), m_device->height() - metrics.descent()),
                      number);
}

} // namespace hxreports
