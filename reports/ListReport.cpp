#include "reports/ListReport.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/ListPages.h"
#include "reports/ReportGrid.h"
#include "settings/StaticTranslate.h"
#include "views/CDataGridView.h"
#include "widgets/InertText.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace hxreports {

namespace {

const QLatin1String listCrlf("\r\n");
// What a value or header that is cut ends with.
const QChar kMark(0x2026);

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

// What a column needs of the page's width (CSS pixels of content).
struct ColumnNeeds {
    QVector<double> least;      // what it takes at the least: the mark, its widest picture
    QVector<double> floor;      // what it takes while the page has room: that, a letter of its header, a letter
                                // and a mark of its values (or their width when narrower)
    QVector<double> valueWords; // its values' longest word (its pictures side by side), no less than its floor
    QVector<double> words;      // the wider of that and its header's longest word
    QVector<double> values;     // its widest value on one line, no less than its words
    QVector<double> whole;      // that with its header on one line
};

double sumOf(const QVector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// The content widths of the columns that fit `room` in all, and in *keep
// what rounding must leave each of them. With room for everything whole,
// each column gets that, spread by size so that the widths fill the room.
// With room for every column's longest word, headers included, each keeps
// its longest word whole and they share the room as water fills by what
// their values need; room left once every value is whole goes to the
// headers, by what each still lacks to be on one line. With room for the
// values' longest words only, each keeps those whole and the headers share
// the rest as water fills by their longest words. Otherwise the values'
// longest words are cut first, down to a common length, none below its
// floor (the headers then break inside their words); where not even the
// floors fit, none below its least width.
QVector<double> shareWidths(const ColumnNeeds& need, double room, QVector<double>* keep) {
    const int n = need.whole.size();
    const double sumWhole = sumOf(need.whole);
    if (sumWhole <= room) {
        const double grow = sumWhole > 0 ? room / sumWhole : 1;
        QVector<double> widths(n);
        for (int i = 0; i < n; ++i) {
            widths[i] = need.whole[i] * grow;
        }
        *keep = need.whole;
        return widths;
    }
    if (sumOf(need.words) <= room) {
        QVector<double> widths = fillToLevel(need.words, need.values, room);
        double lacking = 0;
        for (int i = 0; i < n; ++i) {
            lacking += std::max(0.0, need.whole[i] - widths[i]);
        }
        const double spare = room - sumOf(widths);
        if (spare > 0 && lacking > 0) {
            const double grow = std::min(1.0, spare / lacking);
            for (int i = 0; i < n; ++i) {
                widths[i] += std::max(0.0, need.whole[i] - widths[i]) * grow;
            }
        }
        *keep = need.words;
        return widths;
    }
    if (sumOf(need.valueWords) <= room) {
        *keep = need.valueWords;
        return fillToLevel(need.valueWords, need.words, room);
    }
    *keep = sumOf(need.floor) <= room ? need.floor : need.least;
    if (sumOf(*keep) > room) {
        return *keep; // the caller has made sure that the least widths fit
    }
    return fillToLevel(*keep, need.valueWords, room);
}

// Whole CSS pixels for the columns' widths (content and padding) whose sum
// is `total`. Each column is rounded up, so that a column given what it
// needs keeps it; pixels are then taken back first where a column has more
// than its values need, then from the columns that lack room anyway, then
// from the others, none below what it keeps while another can give (a
// longest word stays whole) and none ever below its least width; or given
// to the columns whose values lack room, then to those whose headers do, so
// that the table spans its room exactly.
QVector<int> wholePixels(const QVector<double>& widths, const QVector<double>& need, const QVector<double>& whole,
                         const QVector<double>& keep, const QVector<double>& least, int total) {
    const int n = widths.size();
    QVector<int> pixels(n);
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        pixels[i] = std::max(1, int(std::ceil(widths[i] - 1e-6)));
        sum += pixels[i];
    }
    const auto takeBackFirst = [&](int i) {
        const double spare = pixels[i] - need[i];
        if (spare >= 1) {
            return 3e9 + spare;
        }
        return need[i] > pixels[i] ? 2e9 + pixels[i] : double(pixels[i]);
    };
    for (const bool keeping : {true, false}) {
        while (sum > total) {
            int pick = -1;
            for (int i = 0; i < n; ++i) {
                const int lowest = std::max(1, int(std::ceil((keeping ? keep[i] : least[i]) - 1e-6)));
                if (pixels[i] > lowest && (pick < 0 || takeBackFirst(i) > takeBackFirst(pick))) {
                    pick = i;
                }
            }
            if (pick < 0) {
                break;
            }
            --pixels[pick];
            --sum;
        }
    }
    const auto giveFirst = [&](int i) {
        if (need[i] > pixels[i]) {
            return 2e9 + need[i] - pixels[i];
        }
        return whole[i] > pixels[i] ? 1e9 + whole[i] - pixels[i] : double(pixels[i]);
    };
    while (sum < total && n > 0) {
        int pick = 0;
        for (int i = 1; i < n; ++i) {
            if (giveFirst(i) > giveFirst(pick)) {
                pick = i;
            }
        }
        ++pixels[pick];
        ++sum;
    }
    return pixels;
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
    m_headers.clear();
    m_error.clear();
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
    m_error.clear();
    m_widths.clear();
    m_headers.clear();
    const ListGeometry geometry(device);
    m_toCss = 1 / geometry.scale;
    m_bodyMetrics = std::make_unique<QFontMetricsF>(ListGeometry::bodyFont(), device);
    m_headMetrics = std::make_unique<QFontMetricsF>(ListGeometry::headerFont(), device);
    m_bodyWidths.clear();
    m_headWidths.clear();

    // Widths in CSS pixels of the document, measured on the device.
    const int columns = m_columns;
    QVector<double> valueWord(columns, 0); // the longest piece of a value a line never breaks; pictures side by side
    QVector<double> headWord(columns, 0);  // the header's longest word
    QVector<double> natural(columns, 0);   // the widest text, header or value, on one line
    QVector<double> values(columns, 0);    // the widest value
    QVector<double> picture(columns, 0);   // the widest picture
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (r > 0 && c == m_pictureColumn) {
                double width = 0;
                for (int i = m_pictureStart[r - 1]; i < m_pictureStart[r]; ++i) {
                    width += m_pictureSizes[i].width();
                    picture[c] = std::max(picture[c], double(m_pictureSizes[i].width()));
                }
                valueWord[c] = std::max(valueWord[c], width);
                natural[c] = std::max(natural[c], width);
                values[c] = std::max(values[c], width);
                continue;
            }
            const QString text = whiteStars(cellText(r, c));
            if (text.isEmpty()) {
                continue;
            }
            // A header breaks at its blanks, and is never taken as a number.
            const QStringList pieces = r == 0 ? wordsOf(text) : unbreakable(text);
            double whole = 0;
            for (const QString& piece : pieces) {
                const double width = pieceWidth(piece, r == 0) * m_toCss;
                double& longest = r == 0 ? headWord[c] : valueWord[c];
                longest = std::max(longest, width);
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
    // Every column takes at least the mark beside its padding, so that a
    // value that does not fit prints its first letters and the mark, or
    // the mark alone, never nothing; and a picture column its widest
    // picture. The mark's room is rounded to the nearest whole pixel (it
    // may reach into its own padding by less than half a pixel). A page
    // that cannot give every column that much prints nothing.
    const double mark = pieceWidth(QString(kMark), false) * m_toCss;
    QVector<double> least(columns);
    QVector<int> leastPixels(columns);
    for (int c = 0; c < columns; ++c) {
        leastPixels[c] = std::max(int(std::lround(mark + padding)), int(std::ceil(picture[c] + padding - 1e-6)));
        least[c] = leastPixels[c] - padding;
    }
    if (geometry.columnsWidth(leastPixels) > geometry.columnsRoom(columns)) {
        m_error = tooManyColumns(device, leastPixels);
        return false;
    }
    // While the page has room, no column is narrower than a letter of its
    // header, or than a letter and a mark of its values (their width when
    // they are narrower still, as a quantity of 1).
    const double narrowest = std::min(pieceWidth(QStringLiteral("W\u2026"), false) * m_toCss, room / columns);
    const double letter = std::min(pieceWidth(QStringLiteral("W"), true) * m_toCss, room / columns);
    ColumnNeeds needs;
    for (int c = 0; c < columns; ++c) {
        const double floor = std::max({least[c], std::min(narrowest, values[c]), std::min(letter, headWord[c])});
        const double words = std::max({floor, valueWord[c], headWord[c]});
        const double value = std::max(words, values[c]);
        needs.least << least[c];
        needs.floor << floor;
        needs.valueWords << std::max(floor, valueWord[c]);
        needs.words << words;
        needs.values << value;
        needs.whole << std::max(value, natural[c]);
    }
    QVector<double> keep;
    const QVector<double> contents = shareWidths(needs, room, &keep);
    QVector<double> widths(columns);
    QVector<double> need(columns);
    QVector<double> whole(columns);
    for (int c = 0; c < columns; ++c) {
        widths[c] = contents[c] + padding;
        need[c] = needs.values[c] + padding;
        whole[c] = needs.whole[c] + padding;
        keep[c] += padding;
        least[c] += padding;
    }
    // The table spans the printable width, and never passes it: whole
    // pixels that fill the room, less where the device's rounding of the
    // columns would go past.
    for (int total = int(std::floor(roomCss)); total >= columns; --total) {
        m_widths = wholePixels(widths, need, whole, keep, least, total);
        if (geometry.columnsWidth(m_widths) <= geometry.columnsRoom(columns)) {
            break;
        }
    }
    m_space.resize(columns);
    for (int c = 0; c < columns; ++c) {
        m_space[c] = geometry.contentWidth(m_widths[c]);
    }
    if (!fitHeaders(device, geometry)) {
        return false;
    }
    if (document) {
        // Lines break at blanks only: every piece fits its column now, and
        // the headers' other breaks are in their text.
        QTextOption option = document->defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document->setDefaultTextOption(option);
        setDocument(document);
    }
    return true;
}

int ListReport::columnsThatFit(const ListGeometry& geometry, QVector<int> pixels) {
    std::sort(pixels.begin(), pixels.end(), std::greater<int>());
    QVector<int> taken;
    for (const int width : qAsConst(pixels)) {
        taken << width;
        if (geometry.columnsWidth(taken) > geometry.columnsRoom(taken.size())) {
            return taken.size() - 1;
        }
    }
    return taken.size();
}

ListReport::ColumnsFit ListReport::columnsFit(const ListGeometry& geometry, const QVector<int>& leastPixels) const {
    // Only the picture column can be wider than the mark's; where it does
    // not fit alone the others are counted without it, and it is named.
    // Where not even the mark fits, no column is named: hiding any would
    // not help.
    ColumnsFit fit{columnsThatFit(geometry, leastPixels), false};
    if (m_pictureColumn >= 0 && m_columns > 1 &&
        geometry.columnsWidth({leastPixels[m_pictureColumn]}) > geometry.columnsRoom(1)) {
        QVector<int> others = leastPixels;
        others.remove(m_pictureColumn);
        const int count = columnsThatFit(geometry, others);
        if (count > 0) {
            fit = {count, true};
        }
    }
    return fit;
}

QString ListReport::tooManyColumns(QPaintDevice* device, const QVector<int>& leastPixels) const {
    // The counts hold whichever columns the user hides: as many of the
    // widest fit, so that hiding any others leaves a table that fits. A
    // picture column too wide for the page even alone is named, to be
    // hidden among them. (The texts are filled in one pass, so that a
    // caption's own "%1" stays as it is.)
    const ListGeometry geometry(device);
    const ColumnsFit fit = columnsFit(geometry, leastPixels);
    const QString caption = m_pictureColumn >= 0 ? cellText(0, m_pictureColumn) : QString();
    // The advice to hide `count` columns (0: as many as the counts say),
    // the picture column among them where it does not fit alone; ending
    // with a comma where the sentence goes on after a clause.
    const auto hide = [&](int count, bool picture) {
        if (picture) {
            if (count == 1) {
                return StaticTranslate::t(QStringLiteral("Hide \"%1\" in the grid")).arg(caption);
            }
            return count > 1 ? StaticTranslate::t(QStringLiteral("Hide %1 columns in the grid, \"%2\" among them,"))
                                   .arg(QString::number(count), caption)
                             : StaticTranslate::t(QStringLiteral("Hide columns in the grid, \"%1\" among them,"))
                                   .arg(caption);
        }
        return count == 1  ? StaticTranslate::t(QStringLiteral("Hide 1 column in the grid"))
               : count > 1 ? StaticTranslate::t(QStringLiteral("Hide %1 columns in the grid")).arg(count)
                           : StaticTranslate::t(QStringLiteral("Hide columns in the grid,"));
    };
    const auto wider = [&](bool picture, const QString& paper) {
        return picture ? StaticTranslate::t(QStringLiteral(" The column \"%1\" is wider than %2 even alone."))
                             .arg(caption, paper)
                       : QString();
    };
    const auto withComma = [](const QString& advice) {
        return advice.endsWith(QLatin1Char(',')) ? advice : advice + QLatin1Char(',');
    };
    const QString fitting = QString::number(fit.count);
    const QString shown = QString::number(m_columns);
    auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
    if (!paged) {
        // "..., among them, to print it" or "... in the grid to print it".
        const QString advice = hide(m_columns - fit.count, fit.pictureAlone);
        return StaticTranslate::t(QStringLiteral("The list cannot be printed: only %1 of the %2 columns shown in the "
                                                 "grid fit across the page.%3 %4 to print it."))
            .arg(fitting, shown, wider(fit.pictureAlone, StaticTranslate::t(QStringLiteral("the page"))), advice);
    }
    QPageLayout layout = paged->pageLayout();
    const QString paper = layout.pageSize().name();
    if (layout.orientation() == QPageLayout::Landscape) {
        return StaticTranslate::t(QStringLiteral("The list cannot be printed: only %1 of the %2 columns shown in the "
                                                 "grid fit across %3 paper in landscape.%4 %5 or choose narrower "
                                                 "margins, to print it."))
            .arg(fitting, shown, paper,
                 wider(fit.pictureAlone, StaticTranslate::t(QStringLiteral("%1 paper in landscape")).arg(paper)),
                 withComma(hide(m_columns - fit.count, fit.pictureAlone)));
    }
    // How many would fit across the same paper turned.
    layout.setOrientation(QPageLayout::Landscape);
    ListGeometry turned = geometry;
    turned.width = layout.paintRectPixels(device->logicalDpiX()).width();
    const ColumnsFit turnedFit = columnsFit(turned, leastPixels);
    // Where the picture column is too wide in landscape too, turning the
    // page does not help without hiding it.
    const QString where = turnedFit.pictureAlone
                              ? StaticTranslate::t(QStringLiteral("%1 paper in portrait and in landscape"))
                              : StaticTranslate::t(QStringLiteral("%1 paper in portrait"));
    // Where landscape too is short of room, the advice says how many to
    // hide there, so that following it prints.
    const int hideTurned = m_columns - turnedFit.count;
    const QString turn = fit.pictureAlone && turnedFit.pictureAlone
                             ? StaticTranslate::t(QStringLiteral("narrower margins"))
                         : hideTurned == 1
                             ? StaticTranslate::t(QStringLiteral("landscape and hide 1 column there"))
                         : hideTurned > 1
                             ? StaticTranslate::t(QStringLiteral("landscape and hide %1 columns there")).arg(hideTurned)
                             : StaticTranslate::t(QStringLiteral("landscape"));
    return StaticTranslate::t(QStringLiteral("The list cannot be printed: only %1 of the %2 columns shown in the grid "
                                             "fit across %3 paper in portrait, %4 in landscape.%5 %6 or choose %7, to "
                                             "print it."))
        .arg(fitting, shown, paper, QString::number(turnedFit.count), wider(fit.pictureAlone, where.arg(paper)),
             hide(0, fit.pictureAlone), turn);
}

bool ListReport::fitHeaders(QPaintDevice* device, const ListGeometry& geometry) {
    // A page holds the table's top, the header row, at least one line of a
    // row and the table's bottom; the header row takes at most half of it.
    double line = 0;
    ListPages::layOutText(QString(), false, device, m_space.value(0), &line);
    const double rowsRoom = geometry.tableHeight - geometry.tableTop() - geometry.tableFoot() - 2 * geometry.rowFrame();
    const double headRoom = std::min(geometry.tableHeight / 2 - geometry.tableTop() - geometry.rowFrame(),
                                     rowsRoom - line);
    m_headers = QVector<QString>(m_columns);
    double head = 0;
    for (int c = 0; c < m_columns; ++c) {
        m_headers[c] = headerLines(whiteStars(cellText(0, c)), m_space[c]);
        double height = 0;
        const auto layout = ListPages::layOutText(m_headers[c], true, device, m_space[c], &height);
        if (height > headRoom && layout->lineCount() > 1) {
            m_headers[c] = cutHeader(*layout, headRoom, m_space[c]);
            ListPages::layOutText(m_headers[c], true, device, m_space[c], &height);
        }
        head = std::max(head, height);
    }
    if (head + line > rowsRoom) {
        auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
        const QPageLayout layout = paged ? paged->pageLayout() : QPageLayout();
        m_error = StaticTranslate::t(QStringLiteral("The list cannot be printed: with these margins, %1 paper in %2 "
                                                    "leaves no room for the list's header and one row. Choose "
                                                    "narrower margins or larger paper to print it."))
                      .arg(paged ? layout.pageSize().name() : QStringLiteral("the"))
                      .arg(layout.orientation() == QPageLayout::Landscape ? StaticTranslate::t(QStringLiteral("landscape"))
                                                                          : StaticTranslate::t(QStringLiteral("portrait")));
        m_headers.clear();
        return false;
    }
    return true;
}

QString ListReport::cutHeader(const QTextLayout& layout, double room, double space) const {
    // The lines that end within the room, one at least.
    int lines = 1;
    while (lines < layout.lineCount()) {
        const QTextLine next = layout.lineAt(lines);
        if (next.y() + next.height() > room) {
            break;
        }
        ++lines;
    }
    const QTextLine last = layout.lineAt(lines - 1);
    const QString text = layout.text();
    const int lastStart = last.textStart();
    QString shown = text.mid(lastStart, last.textLength());
    while (!shown.isEmpty() && (shown.back() == QChar(QChar::LineSeparator) || shown.back().isSpace())) {
        shown.chop(1);
    }
    // The last line keeps as many of its letters as fit beside the mark.
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, shown);
    letters.toEnd();
    while (!shown.isEmpty() && m_headMetrics->horizontalAdvance(shown + kMark) > space) {
        const int cut = letters.toPreviousBoundary();
        shown = shown.left(std::max(0, cut));
    }
    return text.left(lastStart) + shown + kMark;
}

QString ListReport::headerLines(const QString& text, double space) const {
    const auto fits = [&](const QString& piece) { return m_headMetrics->horizontalAdvance(piece) <= space; };
    QStringList lines;
    QString line;
    for (const QString& word : wordsOf(text)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty()) {
            lines << line;
        }
        // The word begins a line, and each line holds as many of its
        // letters as fit, at least one.
        QString rest = word;
        while (!fits(rest)) {
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, rest);
            int cut = letters.toNextBoundary();
            for (int next = letters.toNextBoundary(); next > 0 && next < rest.size() && fits(rest.left(next));
                 next = letters.toNextBoundary()) {
                cut = next;
            }
            lines << rest.left(cut);
            rest = rest.mid(cut);
        }
        line = rest;
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines.join(QChar(QChar::LineSeparator));
}

QString ListReport::fitted(int row, int column) const {
    const QString text = whiteStars(cellText(row, column));
    if (m_widths.isEmpty() || !m_bodyMetrics) {
        return text;
    }
    const double space = m_space.value(column);
    if (row == 0) {
        return m_headers.value(column, text);
    }
    // A piece longer than its column is elided to it, with a mark; a column
    // is never narrower than the mark, but for the rounding of its width.
    const auto elide = [&](const QString& piece) {
        if (pieceWidth(piece, false) <= space) {
            return piece;
        }
        const QString elided = m_bodyMetrics->elidedText(piece, Qt::ElideRight, space);
        return elided.isEmpty() ? QString(kMark) : elided;
    };
    if (isNumberText(text)) {
        // A blank inside a number does not break the line.
        return elide(text.simplified()).replace(QLatin1Char(' '), QChar(0x00a0));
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
        html += starsToEntity(CDataFile::recordTextToHtml(fittedText ? fitted(0, c) : cellText(0, c)))
                    .replace(QChar(QChar::LineSeparator), QLatin1String("<br />"));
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
