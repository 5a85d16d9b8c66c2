#include "reports/ListReport.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/ReportGrid.h"
#include "views/CDataGridView.h"
#include "widgets/InertText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <numeric>

// The document's own resolution: lengths in its HTML (CSS pixels) are
// scaled from it to the printer's when it is printed.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace hxreports {

namespace {

const QLatin1String listCrlf("\r\n");

QString tableHead() {
    return QLatin1String("<head><style type=\"text/css\">") + listCrlf + QLatin1String("td {") + listCrlf +
           QLatin1String("padding: 4px 4px 4px 4px; }") + listCrlf + QLatin1String("th {") + listCrlf +
           QLatin1String("padding: 4px 4px 4px 4px; } </style>") +
           QLatin1String(" </head> <body> <table rules=\"all\" border=\"1\"> <thead>");
}

// Outside text as table content: escaped first, then the stars and the
// blank of an empty cell.
QString cellContent(const QString& text) {
    return text.isEmpty() ? QStringLiteral("&nbsp;") : starsToEntity(CDataFile::recordTextToHtml(text));
}

// The table's lengths, in CSS pixels: the cells' padding on each side (the
// style sheet's), the table's and each cell's border, the space between
// cells (Qt's default for tables), and some room for rounding. The table
// spans the page's printable width: the paper less the margins set.
constexpr double kPadding = 4;
constexpr double kBorder = 1;
constexpr double kCellSpacing = 2;
constexpr double kSlackPerColumn = 1;
constexpr double kPictureBorder = 1;

// A cell that shows a number: digits with at most signs, separators, blanks,
// an exponent and a currency or percent sign. It is kept on one line.
bool isNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(
        "^\\s*[-+\\x{2212}]?\\s*\\p{Sc}?\\s*[-+\\x{2212}]?[0-9][0-9\\s.,'\\x{00a0}\\x{202f}]*([eE][-+]?[0-9]+)?"
        "\\s*(\\p{Sc}|%)?\\s*$"));
    return number.match(text).hasMatch();
}

// The pieces of a cell's text that a line never breaks: its words, or the
// whole of a number.
QStringList unbreakable(const QString& text) {
    if (isNumber(text)) {
        return {text.simplified()};
    }
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Widths of the columns' contents that fit `room` in all: the natural widths
// when they fit; otherwise each column keeps its longest piece and shares
// what is left by how much more it would take; and when even the longest
// pieces do not fit, the narrow columns keep theirs and the others share the
// rest alike (their long pieces are then elided).
QVector<double> shareWidths(const QVector<double>& least, const QVector<double>& natural, double room) {
    const int n = natural.size();
    const double sumNatural = std::accumulate(natural.begin(), natural.end(), 0.0);
    const double sumLeast = std::accumulate(least.begin(), least.end(), 0.0);
    QVector<double> widths(n);
    if (sumNatural <= room) {
        // The page's width that is left goes to the columns by their size,
        // so an empty column stays narrow.
        const double grow = sumNatural > 0 ? room / sumNatural : 1;
        for (int i = 0; i < n; ++i) {
            widths[i] = natural[i] * grow;
        }
        return widths;
    }
    if (sumLeast <= room) {
        const double share = sumNatural > sumLeast ? (room - sumLeast) / (sumNatural - sumLeast) : 0;
        for (int i = 0; i < n; ++i) {
            widths[i] = least[i] + (natural[i] - least[i]) * share;
        }
        return widths;
    }
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&least](int a, int b) { return least[a] < least[b]; });
    double left = room;
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        const double fair = left / (n - k);
        widths[i] = std::min(least[i], fair);
        left -= widths[i];
    }
    return widths;
}

// The widths as shareWidths gives them, where the columns marked empty hold
// no value: while the others need more room than the page has, an empty
// column keeps only its least width (its header cut to a mark) and the
// room goes to the columns with values; what is left once those hold their
// values whole widens the empty columns' headers again.
QVector<double> shareWithEmpty(const QVector<double>& least, const QVector<double>& natural, const QVector<bool>& empty,
                               double room) {
    const int n = natural.size();
    if (std::accumulate(natural.begin(), natural.end(), 0.0) <= room || !empty.contains(true)) {
        return shareWidths(least, natural, room);
    }
    QVector<double> valueLeast;
    QVector<double> valueNatural;
    double emptyLeast = 0;
    double emptyGrowth = 0;
    for (int i = 0; i < n; ++i) {
        if (empty.at(i)) {
            emptyLeast += least.at(i);
            emptyGrowth += natural.at(i) - least.at(i);
        } else {
            valueLeast << least.at(i);
            valueNatural << natural.at(i);
        }
    }
    const double valueRoom = std::max(0.0, room - emptyLeast);
    const double spare = valueRoom - std::accumulate(valueNatural.begin(), valueNatural.end(), 0.0);
    const QVector<double> values = spare >= 0 ? valueNatural : shareWidths(valueLeast, valueNatural, valueRoom);
    // Below 1: the natural widths of all the columns do not fit the room.
    const double grow = spare > 0 && emptyGrowth > 0 ? std::min(1.0, spare / emptyGrowth) : 0;
    QVector<double> widths(n);
    for (int i = 0, v = 0; i < n; ++i) {
        widths[i] = empty.at(i) ? least.at(i) + (natural.at(i) - least.at(i)) * grow : values.at(v++);
    }
    return widths;
}

} // namespace

ListReport::ListReport(CDataGridView* grid, CDataFile* db, CStorage* storage)
    : m_grid(grid), m_db(db), m_storage(storage) {}

QString ListReport::styleSheet() {
    return QLatin1String("* {font-size: 8pt; } td {") + listCrlf + QLatin1String("padding: 4px 4px 4px 4px; }") + listCrlf +
           QLatin1String("th {") + listCrlf + QLatin1String("padding: 4px 4px 4px 4px; } ");
}

QString ListReport::thumbCell(int row, double* width) {
    *width = 0;
    const int position = rowPosition(m_grid, m_db, row);
    if (position < 0 || !m_storage) {
        return QString();
    }
    QString cell;
    const QList<QImage> thumbs = m_storage->getThumbImage(position);
    for (int n = 0; n < thumbs.size(); ++n) {
        const QImage scaled = thumbs.at(n).scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString address = QStringLiteral("mydata://i") + QString::number(position) + QString::number(n) +
                                QStringLiteral(".jpg");
        m_resources.append({QUrl(address), scaled});
        cell += QStringLiteral("<img border=\"1\" width=\"") + QString::number(scaled.width() / 2) +
                QStringLiteral("\" height=\"") + QString::number(scaled.height() / 2) + QStringLiteral("\" src=\"") +
                address + QStringLiteral("\" />");
        *width += scaled.width() / 2 + 2 * kPictureBorder;
    }
    return cell;
}

QString ListReport::tableHtml(const QVector<double>& widths,
                              const std::function<QString(int row, int column)>& shown) const {
    QString html = tableHead();
    html += QLatin1String("<tr>");
    for (int c = 0; !m_cells.isEmpty() && c < m_cells.first().size(); ++c) {
        html += widths.isEmpty() ? QStringLiteral("<th>")
                                 : QStringLiteral("<th width=\"%1\">").arg(int(widths.at(c)));
        html += shown(0, c) + QLatin1String("</th>");
    }
    html += QLatin1String("</tr></thead><tbody>");
    for (int r = 1; r < m_cells.size(); ++r) {
        html += QLatin1String("<tr>");
        for (int c = 0; c < m_cells.at(r).size(); ++c) {
            html += QLatin1String("<td>") + shown(r, c) + QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</tbody></table>");
    return html;
}

void ListReport::setDocument(InertTextDocument* document) {
    document->setDefaultStyleSheet(styleSheet());
    document->setHtml(m_html);
    // Registered after setHtml, which starts the document afresh.
    for (const auto& resource : qAsConst(m_resources)) {
        document->addResource(QTextDocument::ImageResource, resource.first, resource.second);
    }
}

bool ListReport::build(InertTextDocument* document, const QList<int>& rows, const Progress& progress) {
    const GridColumns columns = visibleColumns(m_grid, m_db);
    m_resources.clear();
    m_cells.clear();
    m_cells.reserve(rows.size() + 1);
    QVector<Cell> header;
    for (const int c : columns.logical) {
        header.append(Cell{headerText(m_grid, c), QString(), -1});
    }
    m_cells.append(header);
    for (int i = 0; i < rows.size(); ++i) {
        const int row = rows.at(i);
        QVector<Cell> cells;
        cells.reserve(columns.logical.size());
        for (const int c : columns.logical) {
            bool valid = false;
            Cell cell;
            cell.text = cellText(m_grid, row, c, &valid);
            if (!valid) {
                cell.text.clear();
            } else if (c == columns.thumbColumn) {
                cell.text.clear();
                cell.pictureWidth = 0;
                if (columns.thumbIsIcon) {
                    cell.markup = thumbCell(row, &cell.pictureWidth);
                }
            }
            cells.append(cell);
        }
        m_cells.append(cells);
        if (progress && !progress(i + 1)) {
            document->clear();
            m_cells.clear();
            m_resources.clear();
            return false;
        }
    }
    m_html = tableHtml({}, [this](int r, int c) {
        const Cell& cell = m_cells.at(r).at(c);
        if (r == 0) {
            return starsToEntity(CDataFile::recordTextToHtml(cell.text));
        }
        return cell.pictureWidth >= 0 ? cell.markup : cellContent(cell.text);
    });
    setDocument(document);
    return true;
}

void ListReport::fitToPage(InertTextDocument* document, QPaintDevice* device) {
    if (m_cells.isEmpty() || m_cells.first().isEmpty() || !device || device->logicalDpiX() <= 0) {
        return;
    }
    const int columns = m_cells.first().size();
    // Widths are measured on the printer, in CSS pixels of the document.
    const double toCss = double(qt_defaultDpiY()) / device->logicalDpiY();
    QFont body = document->defaultFont();
    body.setPointSizeF(8);
    QFont bold = body;
    bold.setBold(true); // header cells
    const QFontMetricsF bodyMetrics(body, device);
    const QFontMetricsF headMetrics(bold, device);
    const auto widthOf = [&](int row, const QString& text) {
        return (row == 0 ? headMetrics : bodyMetrics).horizontalAdvance(text) * toCss;
    };

    QVector<double> least(columns, 0);
    QVector<double> natural(columns, 0);
    QVector<bool> empty(columns, true); // no value in any row: no text, no picture
    for (int r = 0; r < m_cells.size(); ++r) {
        for (int c = 0; c < columns && c < m_cells.at(r).size(); ++c) {
            const Cell& cell = m_cells.at(r).at(c);
            if (cell.pictureWidth >= 0) {
                least[c] = std::max(least[c], cell.pictureWidth);
                natural[c] = std::max(natural[c], cell.pictureWidth);
                empty[c] = empty[c] && cell.pictureWidth <= 0;
                continue;
            }
            if (r > 0 && !cell.text.trimmed().isEmpty()) {
                empty[c] = false;
            }
            // A header's words do not hold their column open: an empty
            // column stays narrow, and a header is cut before the values.
            if (r > 0) {
                for (const QString& piece : unbreakable(cell.text)) {
                    least[c] = std::max(least[c], widthOf(r, piece));
                }
            }
            natural[c] = std::max(natural[c], widthOf(r, cell.text.simplified()));
        }
    }
    const double pageWidth = device->width() * toCss;
    const double perColumn = 2 * kPadding + 2 * kBorder + kCellSpacing + kSlackPerColumn;
    const double room = std::max(double(columns), pageWidth - 2 * kBorder - kCellSpacing - columns * perColumn);
    // A column is never narrower than a mark and a letter, unless so many
    // columns would not fit the page: no column is placed beyond it.
    const double narrowest = std::min(widthOf(1, QStringLiteral("W\u2026")), room / columns);
    // A column without values needs no more than its header cut to a mark.
    const double mark = std::ceil(widthOf(0, QString(QChar(0x2026))));
    for (int c = 0; c < columns; ++c) {
        if (empty.at(c)) {
            least[c] = std::min(natural[c], std::min(mark, room / columns));
        } else {
            least[c] = std::max(least[c], narrowest);
        }
        natural[c] = std::max(natural[c], least[c]);
    }
    QVector<double> contents = shareWithEmpty(least, natural, empty, room);
    QVector<double> widths(columns);
    for (int c = 0; c < columns; ++c) {
        contents[c] = std::floor(contents[c]);
        widths[c] = contents[c] + 2 * kPadding;
    }

    // A piece longer than its column is elided to it, with a mark. The
    // widths were rounded down to whole pixels: a piece that takes less
    // than a pixel more stays whole, in the room kept for rounding.
    const auto fitted = [&](int row, int column, const QString& text) {
        const QFontMetricsF& metrics = row == 0 ? headMetrics : bodyMetrics;
        const double space = contents[column] / toCss;
        const auto elide = [&](const QString& piece) {
            return metrics.horizontalAdvance(piece) <= space + kSlackPerColumn / toCss
                       ? piece
                       : metrics.elidedText(piece, Qt::ElideRight, space);
        };
        if (isNumber(text)) {
            // A blank inside a number does not break the line.
            return elide(text.simplified()).replace(QLatin1Char(' '), QChar(0x00a0));
        }
        if (row == 0 && empty.at(column)) {
            // The header of a column without values is cut as a whole, to
            // one line.
            return elide(text.simplified());
        }
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QStringList shown;
        shown.reserve(words.size());
        for (const QString& word : words) {
            shown << elide(word);
        }
        return shown.join(QLatin1Char(' '));
    };
    m_html = tableHtml(widths, [&](int r, int c) {
        const Cell& cell = m_cells.at(r).at(c);
        if (cell.pictureWidth >= 0) {
            return cell.markup;
        }
        const QString text = fitted(r, c, cell.text);
        return r == 0 ? starsToEntity(CDataFile::recordTextToHtml(text)) : cellContent(text);
    });
    // Lines break at blanks only: every piece fits its column now.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    setDocument(document);
}

} // namespace hxreports
