#include "reports/ListReport.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/ListPages.h"
#include "reports/ReportGrid.h"
#include "views/CDataGridView.h"
#include "widgets/InertText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numeric>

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

QString whiteStars(QString text) {
    return text.replace(QChar(0x2605), QChar(0x2606));
}

// Pieces of a cell's text: split at any run of blanks.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The pieces of a cell's text that a line never breaks: its words, or the
// whole of a number.
QStringList unbreakable(const QString& text) {
    if (ListReport::isNumberText(text)) {
        return {text.simplified()};
    }
    return wordsOf(text);
}

// The measured pieces are kept up to this many, then dropped at once: a
// collection of common words measures each once, one of unique words costs
// no more memory, and dropping so few takes no noticeable time.
constexpr int kMeasuredPieces = 16384;
// Thumbnails scaled for the report are kept for pictures seen again (a
// collection naming few pictures); past this many the store starts afresh.
constexpr int kScaledPictures = 512;

// Water filling: each column gets min(top, max(floor, level)) for the one
// level at which they add up to `room`, so that a column that needs less
// than an equal share of what is left gets what it needs and the others
// share the rest alike (none below its floor). Needs sum(floor) <= room.
QVector<double> fillToLevel(const QVector<double>& floor, const QVector<double>& top, double room) {
    const int n = top.size();
    const auto filled = [&](double level) {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            sum += std::min(top[i], std::max(floor[i], level));
        }
        return sum;
    };
    double low = 0;
    double high = n > 0 ? *std::max_element(top.begin(), top.end()) : 0;
    if (filled(high) <= room) {
        return top;
    }
    for (int step = 0; step < 60; ++step) {
        const double level = (low + high) / 2;
        (filled(level) <= room ? low : high) = level;
    }
    QVector<double> widths(n);
    for (int i = 0; i < n; ++i) {
        widths[i] = std::min(top[i], std::max(floor[i], low));
    }
    return widths;
}

// The content widths of the columns (CSS pixels) that fit `room` in all.
// `values`: what a column needs for its values whole on one line; `whole`:
// for its header too; `least`: for its longest word (a column without
// values: its header cut to a mark); `fixed`: what it cannot do without (a
// mark, its widest picture). With room for everything whole, each column
// gets that, spread by size so that the widths fill the room. Otherwise the
// columns without values keep their mark and the others share the room as
// water fills by what their values need, each keeping its longest word
// whole while the room allows (else the longest words are cut first, down
// to a common length). Room left once every value is whole goes to the
// headers, by what each still lacks.
QVector<double> shareWidths(const QVector<double>& least, const QVector<double>& fixed, const QVector<double>& values,
                            const QVector<double>& whole, const QVector<bool>& empty, double room) {
    const int n = whole.size();
    const double sumWhole = std::accumulate(whole.begin(), whole.end(), 0.0);
    QVector<double> widths(n, 0);
    if (sumWhole <= room) {
        const double grow = sumWhole > 0 ? room / sumWhole : 1;
        for (int i = 0; i < n; ++i) {
            widths[i] = whole[i] * grow;
        }
        return widths;
    }
    double fixedRoom = 0;
    QVector<int> valued;
    QVector<double> floors;
    QVector<double> words;
    QVector<double> need;
    for (int i = 0; i < n; ++i) {
        if (empty[i]) {
            widths[i] = least[i];
            fixedRoom += least[i];
        } else {
            valued << i;
            floors << fixed[i];
            words << std::max(fixed[i], least[i]);
            need << std::max(fixed[i], values[i]);
            fixedRoom += fixed[i];
        }
    }
    const double valueRoom = room - (fixedRoom - std::accumulate(floors.begin(), floors.end(), 0.0));
    if (fixedRoom > room) {
        // Not even the marks and pictures fit: all alike.
        return QVector<double>(n, room / n);
    }
    const double sumWords = std::accumulate(words.begin(), words.end(), 0.0);
    const QVector<double> shared =
        sumWords <= valueRoom ? fillToLevel(words, need, valueRoom) : fillToLevel(floors, words, valueRoom);
    double taken = fixedRoom - std::accumulate(floors.begin(), floors.end(), 0.0);
    for (int v = 0; v < valued.size(); ++v) {
        widths[valued[v]] = shared[v];
        taken += shared[v];
    }
    double lacking = 0;
    for (int i = 0; i < n; ++i) {
        lacking += std::max(0.0, whole[i] - widths[i]);
    }
    const double spare = room - taken;
    if (spare > 0 && lacking > 0) {
        const double grow = std::min(1.0, spare / lacking);
        for (int i = 0; i < n; ++i) {
            widths[i] += std::max(0.0, whole[i] - widths[i]) * grow;
        }
    }
    return widths;
}

// Whole CSS pixels for the columns' widths (content and padding) whose sum
// is `total`. A column with values is rounded up, so that one given what
// its values need keeps them whole, one without down; pixels are then
// taken back first where that leaves a column's values whole, then from the
// columns without values, then from those that lack room anyway (none
// below its `least`); or given to the columns that lack room, so that the
// table spans its room exactly.
QVector<int> wholePixels(const QVector<double>& widths, const QVector<double>& need, const QVector<double>& least,
                         const QVector<bool>& empty, int total) {
    const int n = widths.size();
    QVector<int> whole(n);
    QVector<int> lowest(n);
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        // A header is not made whole by rounding; a value is not cut by it.
        whole[i] = std::max(1, int(empty[i] ? std::floor(widths[i] + 1e-6) : std::ceil(widths[i] - 1e-6)));
        lowest[i] = std::min(whole[i], std::max(1, int(std::ceil(least[i] - 1e-6))));
        sum += whole[i];
    }
    const auto takeBackFirst = [&](int i) {
        const double spare = whole[i] - need[i];
        if (spare >= 1) {
            return 4e9 + spare;
        }
        if (empty[i]) {
            return 3e9 + whole[i];
        }
        return need[i] > whole[i] ? 2e9 + whole[i] : double(whole[i]);
    };
    while (sum > total) {
        int pick = -1;
        for (int i = 0; i < n; ++i) {
            if (whole[i] > lowest[i] && (pick < 0 || takeBackFirst(i) > takeBackFirst(pick))) {
                pick = i;
            }
        }
        if (pick < 0) {
            break;
        }
        --whole[pick];
        --sum;
    }
    const auto giveFirst = [&](int i) {
        const double lack = need[i] - whole[i];
        return lack > 0 ? (empty[i] ? 1e9 : 2e9) + lack : double(whole[i]);
    };
    while (sum < total && n > 0) {
        int pick = 0;
        for (int i = 1; i < n; ++i) {
            if (giveFirst(i) > giveFirst(pick)) {
                pick = i;
            }
        }
        ++whole[pick];
        ++sum;
    }
    return whole;
}

} // namespace

ListReport::ListReport(CDataGridView* grid, CDataFile* db, CStorage* storage)
    : m_grid(grid), m_db(db), m_storage(storage) {}

ListReport::~ListReport() = default;

QString ListReport::styleSheet() {
    return QLatin1String("* {font-size: 8pt; } td {") + listCrlf + QLatin1String("padding: 4px 4px 4px 4px; }") + listCrlf +
           QLatin1String("th {") + listCrlf + QLatin1String("padding: 4px 4px 4px 4px; } ");
}

bool ListReport::isNumberText(const QString& text) {
    static const QRegularExpression number(QStringLiteral(
        "^\\s*[-+\\x{2212}]?\\s*\\p{Sc}?\\s*[-+\\x{2212}]?[0-9][0-9\\s.,'\\x{00a0}\\x{202f}]*([eE][-+]?[0-9]+)?"
        "\\s*(\\p{Sc}|%)?\\s*$"));
    return number.match(text).hasMatch();
}

QString ListReport::cellText(int row, int column) const {
    const int cell = m_rowStart[row] + column;
    const int start = cell > 0 ? m_cellEnd[cell - 1] : 0;
    return m_text.mid(start, m_cellEnd[cell] - start);
}

QImage ListReport::scaledThumb(const QImage& thumb) const {
    const qint64 key = thumb.cacheKey();
    const auto found = m_scaled.constFind(key);
    if (found != m_scaled.constEnd()) {
        return found.value();
    }
    if (m_scaled.size() >= kScaledPictures) {
        m_scaled.clear();
    }
    const QImage scaled = thumb.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_scaled.insert(key, scaled);
    return scaled;
}

QList<QImage> ListReport::pictures(int row) const {
    QList<QImage> images;
    const int position = row >= 1 && row <= int(m_positions.size()) ? m_positions[row - 1] : -1;
    if (position < 0 || !m_storage || !m_pictureIsIcon) {
        return images;
    }
    for (const QImage& thumb : m_storage->getThumbImage(position)) {
        images << scaledThumb(thumb);
    }
    return images;
}

QVector<QSize> ListReport::pictureSizes(int row) const {
    QVector<QSize> sizes;
    if (row < 1 || row > int(m_positions.size())) {
        return sizes;
    }
    for (int i = m_pictureStart[row - 1]; i < m_pictureStart[row]; ++i) {
        sizes << m_pictureSizes[i];
    }
    return sizes;
}

void ListReport::clear() {
    m_columns = 0;
    m_pictureColumn = -1;
    m_pictureIsIcon = false;
    m_text = QString();
    m_cellEnd = {};
    m_rowStart = {};
    m_positions = {};
    m_pictureStart.assign(1, 0);
    m_pictureSizes = {};
    m_widths.clear();
    m_space.clear();
    m_empty.clear();
    m_scaled.clear();
}

bool ListReport::build(InertTextDocument* document, const QList<int>& rows, const Progress& progress) {
    clear();
    const GridColumns columns = visibleColumns(m_grid, m_db);
    m_columns = columns.logical.size();
    m_pictureColumn = columns.logical.indexOf(columns.thumbColumn);
    m_pictureIsIcon = columns.thumbIsIcon;
    m_cellEnd.reserve(size_t(m_columns) * (rows.size() + 1));
    m_rowStart.reserve(rows.size() + 2);
    m_positions.reserve(rows.size());

    const auto append = [this](const QString& text) {
        m_text += text;
        m_cellEnd.push_back(m_text.size());
    };
    m_rowStart.push_back(0);
    for (const int c : columns.logical) {
        append(headerText(m_grid, c));
    }
    for (int i = 0; i < rows.size(); ++i) {
        const int row = rows.at(i);
        m_rowStart.push_back(int(m_cellEnd.size()));
        int position = -1;
        for (const int c : columns.logical) {
            bool valid = false;
            const QString text = hxreports::cellText(m_grid, row, c, &valid);
            if (valid && c == columns.thumbColumn) {
                append(QString());
                position = columns.thumbIsIcon && m_storage ? rowPosition(m_grid, m_db, row) : -1;
                if (position >= 0) {
                    for (const QImage& thumb : m_storage->getThumbImage(position)) {
                        const QSize scaled = thumb.size().scaled(80, 80, Qt::KeepAspectRatio);
                        m_pictureSizes.push_back(QSize(scaled.width() / 2, scaled.height() / 2));
                    }
                }
            } else {
                append(valid ? text : QString());
            }
        }
        m_positions.push_back(position);
        m_pictureStart.push_back(int(m_pictureSizes.size()));
        if (progress && !progress(i + 1)) {
            clear();
            if (document) {
                document->clear();
            }
            return false;
        }
    }
    m_rowStart.push_back(int(m_cellEnd.size()));
    if (document) {
        setDocument(document);
    }
    return true;
}

double ListReport::pieceWidth(const QString& piece, bool header) const {
    QHash<QString, double>& cache = header ? m_headWidths : m_bodyWidths;
    const auto found = cache.constFind(piece);
    if (found != cache.constEnd()) {
        return found.value();
    }
    if (cache.size() >= kMeasuredPieces) {
        cache.clear();
    }
    if (cache.isEmpty()) {
        cache.reserve(kMeasuredPieces);
    }
    const double width = (header ? m_headMetrics : m_bodyMetrics)->horizontalAdvance(piece);
    cache.insert(piece, width);
    return width;
}

bool ListReport::fitToPage(InertTextDocument* document, QPaintDevice* device, const Progress& progress) {
    if (m_columns == 0 || !device || device->logicalDpiX() <= 0 || rowCount() < 1) {
        return true;
    }
    const ListGeometry geometry(device);
    m_toCss = 1 / geometry.scale;
    m_bodyMetrics = std::make_unique<QFontMetricsF>(ListGeometry::bodyFont(), device);
    m_headMetrics = std::make_unique<QFontMetricsF>(ListGeometry::headerFont(), device);
    m_bodyWidths.clear();
    m_headWidths.clear();

    // Widths in CSS pixels of the document, measured on the device.
    const int columns = m_columns;
    QVector<double> least(columns, 0);
    QVector<double> natural(columns, 0); // the widest text, header or value, on one line
    QVector<double> values(columns, 0);  // the widest value
    QVector<double> fixed(columns, 0);   // the widest picture
    QVector<bool> empty(columns, true); // no value in any row: no text, no picture
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (r > 0 && c == m_pictureColumn) {
                double width = 0;
                for (int i = m_pictureStart[r - 1]; i < m_pictureStart[r]; ++i) {
                    width += m_pictureSizes[i].width();
                    fixed[c] = std::max(fixed[c], double(m_pictureSizes[i].width()));
                }
                least[c] = std::max(least[c], width);
                natural[c] = std::max(natural[c], width);
                values[c] = std::max(values[c], width);
                empty[c] = empty[c] && width <= 0;
                continue;
            }
            const QString text = whiteStars(cellText(r, c));
            if (text.isEmpty()) {
                continue;
            }
            const QStringList pieces = unbreakable(text);
            if (r > 0 && !pieces.isEmpty()) {
                empty[c] = false;
            }
            // A header's words do not hold their column open: an empty
            // column stays narrow, and a header is cut before the values.
            double whole = 0;
            for (const QString& piece : pieces) {
                const double width = pieceWidth(piece, r == 0) * m_toCss;
                if (r > 0) {
                    least[c] = std::max(least[c], width);
                }
                whole += width;
            }
            if (pieces.size() > 1) {
                whole += (pieces.size() - 1) * pieceWidth(QStringLiteral(" "), r == 0) * m_toCss;
            }
            natural[c] = std::max(natural[c], whole);
            if (r > 0) {
                values[c] = std::max(values[c], whole);
            }
        }
        if (progress && !progress(r)) {
            return false;
        }
    }

    // The room for the columns' contents: the printable width less the
    // table's border and spacing and each column's padding, borders and
    // spacing, in CSS pixels.
    const double roomCss = geometry.columnsRoom(columns) * m_toCss;
    const double padding = 2 * ListGeometry::kPadding;
    const double room = std::max(double(columns), roomCss - columns * padding);
    // A column with values is no narrower than a letter and a mark, or than
    // its values when they are narrower still, unless so many columns would
    // not fit the page: no column is placed beyond it.
    const double narrowest = std::min(pieceWidth(QStringLiteral("W\u2026"), false) * m_toCss, room / columns);
    // A column without values needs no more than its header cut to a mark.
    const double mark = std::ceil(pieceWidth(QString(QChar(0x2026)), true) * m_toCss);
    for (int c = 0; c < columns; ++c) {
        if (empty.at(c)) {
            least[c] = std::min(natural[c], std::min(mark, room / columns));
            fixed[c] = least[c];
        } else {
            // A column of values narrower than that (a quantity of 1) takes
            // what they need, and its header its mark.
            const double floor = std::max(std::min(narrowest, values[c]), std::min(mark, room / columns));
            least[c] = std::max(least[c], floor);
            fixed[c] = std::max(fixed[c], floor);
        }
        natural[c] = std::max(natural[c], least[c]);
        values[c] = std::max(values[c], least[c]);
    }
    const QVector<double> contents = shareWidths(least, fixed, values, natural, empty, room);
    QVector<double> widths(columns);
    QVector<double> need(columns);
    QVector<double> lowest(columns);
    for (int c = 0; c < columns; ++c) {
        widths[c] = contents[c] + padding;
        need[c] = values[c] + padding;
        lowest[c] = fixed[c] + padding;
    }
    // The table spans the printable width, and never passes it: whole
    // pixels that fill the room, one taken back where the device's rounding
    // of the columns would go past.
    m_widths = wholePixels(widths, need, lowest, empty, int(std::floor(roomCss)));
    while (geometry.columnsWidth(m_widths) > geometry.columnsRoom(columns)) {
        --*std::max_element(m_widths.begin(), m_widths.end());
    }
    m_space.resize(columns);
    for (int c = 0; c < columns; ++c) {
        m_space[c] = geometry.contentWidth(m_widths[c]);
    }
    m_empty = empty;
    if (document) {
        // Lines break at blanks only: every piece fits its column now.
        QTextOption option = document->defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document->setDefaultTextOption(option);
        setDocument(document);
    }
    return true;
}

QString ListReport::fitted(int row, int column) const {
    const QString text = whiteStars(cellText(row, column));
    if (m_widths.isEmpty() || !m_bodyMetrics) {
        return text;
    }
    // A piece longer than its column is elided to it, with a mark.
    const bool header = row == 0;
    const double space = m_space.value(column);
    const QFontMetricsF& metrics = header ? *m_headMetrics : *m_bodyMetrics;
    const auto elide = [&](const QString& piece) {
        return pieceWidth(piece, header) <= space ? piece : metrics.elidedText(piece, Qt::ElideRight, space);
    };
    if (isNumberText(text)) {
        // A blank inside a number does not break the line.
        return elide(text.simplified()).replace(QLatin1Char(' '), QChar(0x00a0));
    }
    if (header && m_empty.value(column)) {
        // The header of a column without values is cut as a whole, to one
        // line.
        return elide(text.simplified());
    }
    QStringList shown = wordsOf(text);
    for (QString& word : shown) {
        word = elide(word);
    }
    return shown.join(QLatin1Char(' '));
}

QString ListReport::shownText(int row, int column) const {
    if (row > 0 && column == m_pictureColumn) {
        return QString();
    }
    return fitted(row, column);
}

QString ListReport::tableHtml(bool fittedText) const {
    QString html = tableHead();
    html += QLatin1String("<tr>");
    for (int c = 0; c < m_columns; ++c) {
        html += fittedText ? QStringLiteral("<th width=\"%1\">").arg(m_widths.at(c)) : QStringLiteral("<th>");
        html += starsToEntity(CDataFile::recordTextToHtml(fittedText ? fitted(0, c) : cellText(0, c)));
        html += QLatin1String("</th>");
    }
    html += QLatin1String("</tr></thead><tbody>");
    for (int r = 1; r < rowCount(); ++r) {
        html += QLatin1String("<tr>");
        for (int c = 0; c < m_columns; ++c) {
            html += QLatin1String("<td>");
            if (c == m_pictureColumn) {
                const QVector<QSize> sizes = pictureSizes(r);
                for (int n = 0; n < sizes.size(); ++n) {
                    html += QStringLiteral("<img border=\"1\" width=\"%1\" height=\"%2\" src=\"mydata://i%3%4.jpg\" />")
                                .arg(sizes[n].width())
                                .arg(sizes[n].height())
                                .arg(m_positions[r - 1])
                                .arg(n);
                }
            } else {
                html += cellContent(fittedText ? fitted(r, c) : cellText(r, c));
            }
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</tbody></table>");
    return html;
}

QString ListReport::html() const {
    return tableHtml(!m_widths.isEmpty());
}

void ListReport::setDocument(InertTextDocument* document) const {
    document->setDefaultStyleSheet(styleSheet());
    document->setHtml(html());
    // Registered after setHtml, which starts the document afresh.
    for (int r = 1; r < rowCount(); ++r) {
        const QList<QImage> images = pictures(r);
        for (int n = 0; n < images.size(); ++n) {
            document->addResource(QTextDocument::ImageResource,
                                  QUrl(QStringLiteral("mydata://i%1%2.jpg").arg(m_positions[r - 1]).arg(n)),
                                  images.at(n));
        }
    }
}

} // namespace hxreports
