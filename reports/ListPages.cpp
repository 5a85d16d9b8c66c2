#include "reports/ListPages.h"

#include "reports/ListReport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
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

// A border of width w inside rect, its corners mitred: the top and left
// edges in one colour, the bottom and right ones in the other.
void drawEdges(QPainter* painter, const QRectF& rect, double w, const QColor& topLeft, const QColor& bottomRight) {
    const double x1 = rect.left();
    const double y1 = rect.top();
    const double x2 = rect.right();
    const double y2 = rect.bottom();
    painter->setPen(Qt::NoPen);
    painter->setBrush(topLeft);
    painter->drawPolygon(QPolygonF({{x1, y1}, {x2, y1}, {x2 - w, y1 + w}, {x1 + w, y1 + w}}));
    painter->drawPolygon(QPolygonF({{x1, y1}, {x1 + w, y1 + w}, {x1 + w, y2 - w}, {x1, y2}}));
    painter->setBrush(bottomRight);
    painter->drawPolygon(QPolygonF({{x1, y2}, {x1 + w, y2 - w}, {x2 - w, y2 - w}, {x2, y2}}));
    painter->drawPolygon(QPolygonF({{x2, y1}, {x2, y2}, {x2 - w, y2 - w}, {x2 - w, y1 + w}}));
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
    const QFontMetricsF number(ListGeometry::numberFont(), device);
    m_tableHeight = device->height() - number.height() - 5.0 * device->logicalDpiY() / 72;
    m_lineGap = QFontMetricsF(ListGeometry::bodyFont(), device).leading();
    double x = m_geometry.border + m_geometry.spacing;
    for (int c = 0; c < table->columnCount(); ++c) {
        m_columnLeft << x;
        m_space << m_geometry.contentWidth(table->columnWidths().value(c));
        x += 2 * (m_geometry.border + m_geometry.padding) + m_space.last() + m_geometry.spacing;
    }
    m_tableWidth = x + m_geometry.border;
    m_header = layOut(0);
    m_head = m_geometry.border + m_geometry.spacing / 2 + m_header->span;
    m_foot = m_geometry.spacing / 2 + m_geometry.border;
}

ListPages::~ListPages() = default;

bool ListPages::atEnd() const {
    return m_pages > 0 && m_pending.empty() && m_next >= m_table->rowCount();
}

std::unique_ptr<ListPages::Row> ListPages::layOut(int r) const {
    auto row = std::make_unique<Row>();
    const bool header = r == 0;
    const QFont font = header ? ListGeometry::headerFont() : ListGeometry::bodyFont();
    QTextOption option(header ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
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
            const QString text = m_table->shownText(r, c);
            cell.text = std::make_unique<QTextLayout>(text.isEmpty() ? QString(QChar(0x00a0)) : text, font, m_device);
            cell.text->setTextOption(option);
            cell.text->setCacheEnabled(true);
            cell.text->beginLayout();
            double y = 0;
            for (QTextLine line = cell.text->createLine(); line.isValid(); line = cell.text->createLine()) {
                line.setLineWidth(space);
                line.setPosition(QPointF(0, y));
                height = y + line.height();
                y += std::ceil(line.ascent() + line.descent() + line.leading());
            }
            cell.text->endLayout();
        }
        row->content = std::max(row->content, height);
    }
    row->span = row->content + 2 * (m_geometry.padding + m_geometry.border) + m_geometry.spacing;
    return row;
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
    return cut > from ? cut : limit;
}

void ListPages::drawRow(QPainter* painter, const Row& row, double from, double to, double y) const {
    const bool whole = from <= 0 && to >= row.span;
    painter->save();
    if (!whole) {
        painter->setClipRect(QRectF(0, y, m_tableWidth, to - from));
    }
    painter->translate(0, y - from);
    const double half = m_geometry.spacing / 2;
    const double inset = m_geometry.border + m_geometry.padding;
    for (int c = 0; c < int(row.cells.size()); ++c) {
        const Row::Cell& cell = row.cells[c];
        const double left = m_columnLeft[c];
        const QRectF box(left, half, 2 * inset + m_space[c], row.span - 2 * half);
        if (box.bottom() > from && box.top() < to) {
            drawEdges(painter, box, m_geometry.border, kDark, kLight);
        }
        // A line belongs to the band it lies in; lines of a cell overlap
        // by a rounding's dot, which does not put a line on two pages.
        const auto inBand = [&](double top, double bottom) {
            return bottom - kOverlap > from && top < to - kOverlap;
        };
        const QPointF origin(left + inset, half + inset);
        painter->setPen(Qt::black);
        for (int i = 0; cell.text && i < cell.text->lineCount(); ++i) {
            const QTextLine line = cell.text->lineAt(i);
            const double top = origin.y() + line.y();
            if (inBand(top, top + line.height())) {
                line.draw(painter, origin);
            }
        }
        for (int i = 0; i < cell.pictures.size() && i < cell.images.size(); ++i) {
            const QRectF place = cell.pictures[i].translated(origin);
            if (inBand(place.top(), place.bottom())) {
                painter->drawImage(place, cell.images[i]);
            }
        }
    }
    painter->restore();
}

void ListPages::drawFrame(QPainter* painter, double bottom) const {
    drawEdges(painter, QRectF(0, 0, m_tableWidth, bottom), m_geometry.border, kLight, kDark);
}

void ListPages::drawNextPage(QPainter* painter) {
    ++m_pages;
    const double room = std::max(1.0, m_tableHeight - m_head - m_foot);
    drawRow(painter, *m_header, 0, m_header->span, m_geometry.border + m_geometry.spacing / 2);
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
            drawRow(painter, row, m_from, row.span, y);
            y += row.span - m_from;
            m_from = 0;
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
        drawRow(painter, row, m_from, cut, y);
        y += cut - m_from;
        m_from = cut;
        break;
    }
    drawFrame(painter, y + m_foot);

    // The page's number at the bottom right, in the line kept for it.
    painter->save();
    painter->setFont(QFont(ListGeometry::numberFont(), m_device));
    painter->setPen(Qt::black);
    const QFontMetricsF metrics(painter->font(), m_device);
    const QString number = QString::number(m_pages);
    painter->drawText(QPointF(m_geometry.width - metrics.horizontalAdvance(number), m_device->height() - metrics.descent()),
                      number);
    painter->restore();
}

} // namespace hxreports
