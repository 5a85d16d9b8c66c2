// Drawing of the statistics pane: the results side by side, each in its own
// column, single values as a bar with a caption, pies with a legend, line
// and bar charts with axes. Everything is painted on the viewport; the scene
// stays empty. Lengths are in pixels before the painter's text scaling.
#include "statistics/CStats.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextLayout>
#include <QToolTip>
#include <QTransform>

#include <algorithm>
#include <cmath>

// The geometry handed to the drawing methods. One Frame serves a whole paintEvent: L, X and W are
// set anew for each result, the rest once.
struct CStats::Frame {
    int L = 0;        // the column's left edge
    int X = 0;        // its inner left edge
    int W = 0;        // the result's extra width on each side
    double C = 60;    // column width
    double H = 150;   // bar maximum and plot height
    int mid = 0;      // half the view's height
    // The vertical shift from yOffsetFor, already contained in yTop and yBot but not in mid.
    double yoff = -20;
    int yTop = 0;
    int yBot = 0;
    int viewHeight = 0;
    // Points at a local gradient of paintEvent, so a Frame must not be kept beyond it. paintLines
    // sets its colours.
    QLinearGradient* G = nullptr;
};

namespace {

const QColor kAxis(0x4C, 0x4C, 0x4C);
const QColor kGrid(0xDA, 0xDA, 0xDA);
const QColor kMarks(0xCD, 0xCD, 0xCD);
const QColor kPlot(0xF2, 0xF2, 0xF2);
const QColor kLine(0x28, 0x60, 0xB2);

// The painter scales from the top edge, which would push the middle down, so larger scales need a
// larger shift upwards. In a view 600 high the middle lands at pixel 280 for scale 1, (300 - 80) *
// 1.5 = 330 for 1.5 and (300 - 140) * 2 = 320 for 2. Scales other than 1.5 and 2 use -20.
double yOffsetFor(double s) {
    if (s == 1.5) {
        return -80;
    }
    if (s == 2) {
        return -140;
    }
    return -20;
}

// The narrowest slot of one group in a bar or line chart, and the room its
// vertical axis takes at the left of the plot.
constexpr int kSlot = 20;
constexpr int kAxisRoom = 28;

// The extra width on each side that a result is drawn with: its own, or for
// a bar or line chart too narrow for one slot per group, the width they need.
int drawnWidth(const CStats::listValDiag& r, double column) {
    if (r.diagram == 0 || r.kind == CStats::PieChart || r.values.isEmpty()) {
        return r.width;
    }
    // Ten groups in a column of 60 need (200 + 28 - 60) / 2 = 84 on each side, which leaves a plot
    // of 60 + 168 - 28 = 200, ten slots of 20. With few groups the number is negative and the
    // result's own width wins.
    const int needed = int(std::ceil((double(kSlot) * r.values.size() + kAxisRoom - column) / 2));
    return std::max(r.width, needed);
}

} // namespace

// Digits are cut off, not rounded: 12.75 reads 12 if the maximum is above 20, otherwise 12.7.
QString CStats::chartLabel(double value, double maximum) {
    QString text = CDataFile::numberToText(value);
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return text;
    }
    return maximum > 20 ? text.left(dot) : text.left(dot + 2);
}

// The value between two axis marks: a 7.5th of the maximum, and if that is above 1, rounded up to
// a single leading digit. A maximum of 100 gives 13.3 and so 20; 75 gives exactly 10 and stays.
// Steps up to 1 are not rounded.
double CStats::chartStep(double maximum) {
    double step = maximum / 7.5;
    if (step > 1 && std::isfinite(step)) {
        const int digits = QString::number(qint64(step)).size();
        const double p = std::pow(10.0, digits - 1);
        // The leading digit itself: a rounded text of 99999.95 would read 1.
        const int d = int(step / p);
        if (p * d != step) {
            step = p * (d + 1);
        }
    }
    return step;
}

double CStats::axisStep(const listValDiag& r) {
    // The top mark (7 steps) stands at or above the tallest group, so its
    // bar, with the depth of a 3D column, stays inside the axis.
    double step = chartStep(r.maximum);
    // A maximum of 75 gives a step of 10, whose seventh mark is only 70. Recomputed from 75 * 7.5
    // / 7, about 80.4, the step becomes 20 and the axis ends at 140.
    if (r.maximum > 7 * step) {
        step = chartStep(r.maximum * 7.5 / 7);
    }
    // Groups of whole numbers (counts) are marked in whole steps.
    const bool whole = std::all_of(r.values.cbegin(), r.values.cend(),
                                   [](const itemSet& g) { return std::isfinite(g.value) && g.value == std::floor(g.value); });
    // An empty chart also counts as whole, so its step of 0 becomes 1.
    if (whole && step < 1) {
        step = 1;
    }
    return step;
}

int CStats::axisMarks(const listValDiag& r) {
    // Counts below 7 are marked in steps of 1 up to the first mark at or
    // above the largest: the axis of a largest count of 2 ends at 2.
    if (axisStep(r) == 1 && r.maximum < 7) {
        // At least one mark, as an empty chart has a maximum of 0 and paintChart divides by the
        // number of marks.
        return std::max(1, int(std::ceil(r.maximum)));
    }
    return 7;
}

// Wraps the text at word boundaries into lines for the given width. A single word wider than that
// is shortened with an ellipsis and reported through elided, which may be null. Each paragraph
// gets its own layout, because QTextLayout does not break at a newline character; an empty one
// still yields an empty line, so the line count matches the text.
QStringList CStats::tileLines(const QString& text, const QFont& font, int width, bool* elided) {
    const QFontMetrics metrics(font);
    QStringList lines;
    bool cut = false;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's start and length are read, as it decides
            // where the line ends.
            line.setLineWidth(width);
            QString shown = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            if (metrics.horizontalAdvance(shown) > width) {
                shown = metrics.elidedText(shown, Qt::ElideRight, width);
                cut = true;
            }
            lines << shown;
        }
        layout.endLayout();
    }
    if (elided) {
        *elided = cut;
    }
    return lines;
}

// The area is worked out in the painter's unscaled lengths, multiplied by the scale at the end and
// cut to the widget. In a view 600 high at scale 1 the middle is 280 and the top 180.
QRect CStats::chartArea() const {
    const double s = textScale();
    const double middle = height() / 2 + yOffsetFor(s);
    // The bars and plots reach 75 above the middle, a chart's value labels
    // 25 more; a tile's caption starts 80 below it and takes two lines.
    QFont font = this->font();
    font.setPixelSize(13);
    const double top = middle - 75 - 25;
    const double bottom = middle + 80 + 2 * QFontMetrics(font).lineSpacing() + 4;
    return QRect(0, int(top * s), width(), int((bottom - top) * s)).intersected(rect());
}

// Shows the whole caption of a tile whose text was shortened. The areas come from the last
// paintEvent and are in viewport pixels, like the event's position. Elsewhere the base class
// handles the event.
bool CStats::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (const TileTip& tip : qAsConst(m_tileTips)) {
            if (tip.area.contains(at)) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip.text, viewport(), tip.area);
                return true;
            }
        }
    }
    return QGraphicsView::viewportEvent(event);
}

// Draws the results from left to right and then adjusts the widget's width to them. While updating
// is set nothing is drawn, as results may not be complete.
void CStats::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    if (updating) {
        return;
    }
    const double s = textScale();
    QPainter p(viewport());
    p.scale(s, s);
    Frame f;
    f.C = columnWidth;
    f.H = barMaximum;
    f.mid = height() / 2;
    f.yoff = yOffsetFor(s);
    f.yTop = int(f.mid - 75 + f.yoff);
    f.yBot = int(f.mid + 75 + f.yoff);
    f.viewHeight = height();
    // Kept for draw2DColumn, which gets no Frame.
    m_mid = f.mid;
    m_yoff = f.yoff;
    QLinearGradient G(0, f.mid - 75 + f.yoff, 0, f.mid + 75 + f.yoff);
    f.G = &G;
    QFont font = p.font();
    font.setPixelSize(13);
    // paintSingle adds the tips again, so those of the last painting must go first.
    m_tileTips.clear();
    m_textScale = s;

    const QList<itemStats> items =
        currentSetting >= 0 && currentSetting < settings.size() ? settings.at(currentSetting).items : QList<itemStats>();
    int before = 0;
    for (int i = 0; i < results.size(); ++i) {
        const listValDiag& r = results.at(i);
        f.W = drawnWidth(r, f.C);
        // Columns stand 15 pixels apart, and before sums the extra widths to the left. With a
        // column of 60 and an extra width of 10, the first result covers 15 to 95 and the second
        // starts at 30 + 60 + 20 = 110.
        f.L = int(15 * (i + 1) + f.C * i + 2 * before);
        f.X = f.L + f.W;
        before += f.W;
        p.setFont(font);
        // There may be more results than items if the setting has changed since the last update;
        // the title is then empty.
        const QString title = i < items.size() ? items.at(i).name : QString();
        if (r.kind < ItemsInDb || r.kind > Script) {
            continue; // an unknown kind keeps its place and draws nothing
        }
        if (r.diagram == 0) {
            paintSingle(p, f, r);
        } else if (r.kind == PieChart) {
            paintPie(p, f, r, title);
        } else {
            paintChart(p, f, r, title);
        }
    }
    p.end();

    double widths = 0;
    for (int i = 0; i < items.size(); ++i) {
        // An item without a result yet counts with its own width, so the widget is already wide
        // enough for it.
        widths += i < results.size() ? drawnWidth(results.at(i), f.C) : items.at(i).width;
    }
    const int n = items.size();
    const double content = 15.0 * (n + 1) + f.C * n + 2 * widths;
    // Resizing only on a difference stops the painting from triggering itself again and again. Two
    // items in columns of 60, with extra widths 10 and 0, need 45 + 120 + 20 = 185 pixels at scale
    // 1.
    if (int(content * s) != width()) {
        resize(int(content * s), height());
    }
}

// Draws the bar upwards from 75 below the middle, with the caption underneath. Only the inner
// column of width C is filled; the extra width stays blank beside the bar and gives the caption
// more room.
void CStats::paintSingle(QPainter& p, const Frame& f, const listValDiag& r) {
    p.setClipRect(QRect(f.L, 0, int(f.C + 2 * f.W + 5), f.viewHeight));
    const double bar = r.value;
    const int y = int(f.mid + 75 + f.yoff - bar);
    // Styles 0 and 2 are flat, 1 and 3 three-dimensional; 2 and 3 also get the lines across the
    // bar.
    if (r.styleIndex == 0 || r.styleIndex == 2) {
        draw2DColumn(&p, f.X, y, r.colorIndex, int(bar), int(f.C));
    } else if (r.styleIndex == 1 || r.styleIndex == 3) {
        draw3DColumn(&p, f.X, y, r.colorIndex, int(bar), int(f.C));
    }
    if (r.styleIndex == 2 || r.styleIndex == 3) {
        // Mark k stands about where the value reaches 10 to the power k.
        p.setPen(kMarks);
        // Only marks within the bar are drawn: a value of 5000 has a bar of about 55 pixels and
        // gets the marks for 10, 100 and 1000.
        for (int k = 1; k <= 10 && k <= bar / 15; ++k) {
            const double ly = f.mid + 75 + f.yoff - 15 * k;
            p.drawLine(QPointF(f.X + 2, ly), QPointF(f.X + f.C - 2, ly));
        }
    }
    p.setPen(Qt::black);
    // The caption is wrapped to the tile's width around its middle; what
    // still does not fit (a long number) is elided with a mark, its whole
    // text the tile's tool tip.
    const QString whole = r.name + QLatin1Char('\n') + r.text;
    const int width = qMax(1, int(f.C + 2 * f.W));
    bool elided = false;
    const QStringList lines = tileLines(whole, p.font(), width, &elided);
    const QRect box(f.L, int(f.mid + f.yoff + 80), width, QFontMetrics(p.font()).lineSpacing() * lines.size());
    // The text is already wrapped, so it is drawn into a tall rectangle; box, with the real height
    // of the lines, serves as the area of the tool tip.
    p.drawText(QRect(box.topLeft(), QSize(width, 1000)), Qt::AlignHCenter, lines.join(QLatin1Char('\n')));
    if (elided) {
        // The box is in unscaled lengths and must be scaled to match the mouse position in
        // viewportEvent.
        const QRectF area = QTransform::fromScale(m_textScale, m_textScale).mapRect(QRectF(box));
        m_tileTips.append(TileTip{area.toAlignedRect(), whole});
    }
}

// Draws the slices and, above them, a legend that grows upwards by 15 pixels per group. Style 1
// draws the pie seven times, each layer one pixel higher, which gives it its thickness; the other
// styles stop after the first layer.
void CStats::paintPie(QPainter& p, const Frame& f, const listValDiag& r, const QString& title) {
    p.setPen(Qt::black);
    p.setClipRect(QRect(f.L, 0, int(f.C + 2 * f.W + 5), f.viewHeight));
    p.drawText(QRect(f.L - 15, int(f.mid + f.yoff + 80), int(f.C + 30 + 2 * f.W), 30), Qt::AlignHCenter, title);
    int legendY = 35;
    // The share drawn so far, in percent. It is not reset between layers: each adds 100, a full
    // turn, so the slices lie exactly above one another.
    double A = 0;
    for (int layer = 0; layer <= 6; ++layer) {
        bool drew = false;
        for (int j = 0; j < r.values.size(); ++j) {
            // Colours are drawn at random when first needed and then kept, so a group position has
            // the same colour at the next painting.
            while (pieColors.size() <= j) {
                QRandomGenerator* rng = QRandomGenerator::global();
                pieColors << qRgb(rng->bounded(255), rng->bounded(255), rng->bounded(255));
            }
            const QColor colour(pieColors.at(j));
            p.setBrush(colour);
            const double value = r.values.at(j).value;
            // Passes over an Other entry of 0; its colour has been taken already.
            if (!(value > 0)) {
                continue;
            }
            if (layer == 0) {
                p.setPen(Qt::black);
                p.drawRect(QRect(f.L, int(f.mid + f.yoff - legendY), 10, 10));
                p.drawText(QPointF(f.L + 15, f.mid + f.yoff + 10 - legendY),
                           r.values.at(j).name + QStringLiteral(" (") + CDataFile::numberToText(value) +
                               QLatin1Char(')'));
                legendY += 15;
            }
            p.setRenderHint(QPainter::Antialiasing, true);
            // Qt measures pie angles in sixteenths of a degree. A percent is 3.6 degrees, so a
            // quarter, 25, gives 25 * 3.6 * 16 = 1440, which is 90 degrees.
            const int start = int(A * 3.6 * 16);
            const int span = int(100 / r.total * value * 3.6 * 16);
            if (r.styleIndex == 0 || r.styleIndex == 2) {
                QRadialGradient g(f.X + 35, f.mid + f.yoff + 30, f.C);
                QColor bright = colour.toHsv();
                // The same hue and saturation at full brightness, for the light centre of the
                // gradient.
                bright.setHsv(bright.hsvHue(), bright.hsvSaturation(), 255);
                g.setColorAt(1, colour);
                g.setColorAt(0, bright);
                p.setBrush(g);
                p.setPen(Qt::white);
                p.drawPie(QRectF(f.X - 15, f.mid + f.yoff - 17, f.C + 35, f.C + 35), start, span);
                drew = true;
            } else if (r.styleIndex == 1) {
                QRadialGradient g(f.X + 30, f.mid + f.yoff + 35, 120);
                g.setColorAt(0, colour);
                g.setColorAt(1, Qt::white);
                p.setBrush(g);
                p.setPen(colour);
                p.drawPie(QRectF(f.X - 20, f.mid + f.yoff - 5 - layer, f.C + 40, f.C + 20), start, span);
            }
            p.setRenderHint(QPainter::Antialiasing, false);
            A += 100 / r.total * value;
        }
        if (drew) {
            if (r.styleIndex == 2) {
                p.setBrush(Qt::white);
                p.setPen(Qt::white);
                p.setRenderHint(QPainter::Antialiasing, true);
                // A white disc with the same centre as the pie turns it into a ring. In a column
                // of 60 the pie is 95 wide and the disc 49, so the ring is 23 wide.
                p.drawEllipse(QRectF(f.X + 8, f.mid + f.yoff + 6, f.C - 11, f.C - 11));
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            break;
        }
        if (r.styleIndex != 1) {
            break;
        }
    }
}

// Draws the plot, the axes, the marks and the group names, then leaves the values to paintLines or
// paintBars, which get the same slot width and scale and so line up with the marks.
void CStats::paintChart(QPainter& p, const Frame& f, const listValDiag& r, const QString& title) {
    const int n = r.values.size();
    // Stands in for n in the divisions, so that a chart without groups still gets an empty plot of
    // one slot.
    const int m = std::max(n, 1);
    const int plotW = int(f.C + 2 * f.W - kAxisRoom);
    // An integer division: the slots are whole pixels wide, and what is left over stays empty at
    // the right.
    const double dx = std::max(kSlot, plotW / m);
    const double half = dx / 2;
    // The same depth that draw3DColumn gives a bar half a slot wide, so the back wall and the grid
    // lines match the bars.
    const int depth = r.styleIndex == 1 ? std::clamp(int(half / 6), 2, 10) : 0;
    const int d2 = depth / 2;
    const int xB = int(f.L + kAxisRoom);
    p.setPen(Qt::black);
    p.setClipRect(QRect(xB - 35, 0, int(f.C + 2 * f.W + 7), f.viewHeight));
    p.drawText(QRect(xB - 20, f.yTop - 35, int(f.C + 2 * f.W + 7), 30), Qt::AlignHCenter, title);

    p.setBrush(kPlot);
    p.setPen(kMarks);
    const int plotWidth = int(dx * m);
    if (r.styleIndex == 0 || r.styleIndex == 2) {
        p.drawRect(QRect(xB, f.yTop, plotWidth, int(f.H)));
    } else if (r.styleIndex == 1) {
        // In 3D the back wall is moved right and up by the depth, and the grid lines run along the
        // side before they cross it.
        p.drawRect(QRect(xB + depth, f.yTop - depth, plotWidth, int(f.H)));
        p.drawLine(xB, f.yTop, xB + depth, f.yTop - depth);
    }
    p.setBrush(kAxis);
    p.setPen(kAxis);
    p.drawLine(xB, f.yTop, xB, f.yBot);

    const double step = axisStep(r);
    // The marks share the height of seven of 20 pixels, the top one where
    // the seventh would be.
    const int marks = axisMarks(r);
    // Seven marks stand 20 pixels apart; an axis with only 2 marks spreads them 70 apart over the
    // same 140 pixels.
    const double pitch = 20.0 * 7 / marks;
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    for (int k = 0; k <= marks; ++k) {
        const int y = int(f.yBot - pitch * k);
        if (y < f.yTop) {
            continue;
        }
        p.setPen(kAxis);
        p.drawLine(xB - 5, y, xB, y);
        p.setPen(kGrid);
        if (r.styleIndex == 1) {
            p.drawLine(xB, y, xB + depth, y - depth);
            p.drawLine(xB + depth, y - depth, int(dx * m + xB + depth), y - depth);
        } else {
            p.drawLine(xB, y, int(dx * m + xB), y);
        }
        p.setPen(Qt::black);
        p.drawText(QRect(xB - 38, int(y - 6), 31, 16), Qt::AlignRight, chartLabel(k * step, r.maximum));
        p.setPen(kAxis);
        for (int minor = 0; minor < 4; ++minor) {
            const int ym = int(y - pitch / 4 * minor);
            // With seven marks the plot reaches 10 pixels above the top one, so its small ticks at
            // 5 and 10 are drawn and the one at 15 is left out.
            if (ym >= f.yTop) {
                p.drawLine(xB - 2, ym, xB, ym);
            }
        }
    }
    p.setPen(kAxis);
    p.drawLine(xB, f.yBot, int(m * dx + xB), f.yBot);
    if (n == 0) {
        return;
    }
    // Pixels per unit, matching the marks. With a plot height of 150 and seven marks one step is
    // 20 pixels, so at a step of 20 a group of 75 stands 75 high. With 2 marks and a step of 1
    // each unit is 70 pixels.
    const double sc = f.H / (7.5 * step) * 7 / marks;
    // Only slots that fit into the plot as a whole are drawn; paintLines and paintBars stop at the
    // same group.
    for (int j = 0; (j + 1) * dx <= plotW && j < n; ++j) {
        const double xj = j * dx + xB;
        const double xc = xj + half;
        p.setPen(kAxis);
        p.drawLine(int(xc), f.yBot, int(xc), f.yBot + 5);
        p.setPen(Qt::black);
        p.rotate(270);
        QString name = r.values.at(j).name;
        name.remove(QLatin1Char('\n'));
        // Turned by 270 degrees, the rectangle's x runs up the screen and its y to the right.
        // Aligned right, the name ends 7 pixels below the axis and reads upwards; rotating back
        // afterwards restores the coordinates for the ticks.
        p.drawText(QRect(-f.yBot - 207, int(xc - 5), 200, 18), Qt::AlignRight, name);
        p.rotate(-270);
        p.setPen(kAxis);
        for (int t = 0; t <= 3; ++t) {
            const int x = int(xj + t * dx / 4);
            p.drawLine(x, f.yBot, x, f.yBot + 2);
        }
    }
    if (r.kind == LineChart) {
        paintLines(p, f, r, dx, sc, d2, plotW);
    } else {
        paintBars(p, f, r, dx, sc, plotW);
    }
}

// Joins the values from left to right. A marker is drawn before the line that leaves it, so each
// step draws the previous marker once more on top of the line. In 3D d2 moves the curve to half
// the depth of the plot.
void CStats::paintLines(QPainter& p, const Frame& f, const listValDiag& r, double dx, double sc, int d2, int plotW) {
    const ColorPair c = colors(r.colorIndex);
    // Setting a colour at an existing position replaces it, so each line chart can recolour the
    // shared gradient.
    f.G->setColorAt(1, QColor(c.dark));
    f.G->setColorAt(0, QColor(c.light));
    const int xB = int(f.L + kAxisRoom);
    const double half = dx / 2;
    int px = 0;
    int py = 0;
    for (int j = 0; (j + 1) * dx <= plotW && j < r.values.size(); ++j) {
        const double v = r.values.at(j).value;
        const double xc = j * dx + xB + half;
        const double vy = f.yBot - v * sc;
        p.setPen(Qt::black);
        p.drawText(QRect(int(xc - 43 + d2), int(vy - 20 - d2), 90, 18), Qt::AlignHCenter,
                   CDataFile::numberToText(v));
        QPen gradientPen(QBrush(*f.G), 1);
        p.setBrush(*f.G);
        // Both are 0 only before the first group, which has no line leading to it. Later they hold
        // the corner of the previous marker.
        if (px != 0 || py != 0) {
            if (r.styleIndex == 2) {
                p.setPen(QPen(QColor(c.dark), 0));
                p.setBrush(QColor(c.dark));
                // The filled style covers the area from the segment down to the axis. It is
                // painted before the line, which would otherwise be hidden.
                p.drawPolygon(QPolygon({QPoint(px + 2, f.yBot), QPoint(px + 2, py + 1), QPoint(int(xc - 1), int(vy)),
                                        QPoint(int(xc - 1), f.yBot)}));
                p.setBrush(*f.G);
            }
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QBrush(*f.G), 2));
            p.drawLine(QPointF(px + 2 + d2, py + 2 - d2), QPointF(int(xc + d2), int(vy - d2)));
            p.setPen(gradientPen);
            p.drawEllipse(QRect(px + d2, py - d2, 5, 5));
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        // The first marker starts in the fixed line colour and is repainted with the gradient once
        // a second group follows; with a single group it keeps that colour.
        p.setPen(j == 0 ? QPen(kLine) : gradientPen);
        p.drawEllipse(QRect(int(xc - 3 + d2), int(vy - 2 - d2), 5, 5));
        p.setRenderHint(QPainter::Antialiasing, false);
        px = int(xc - 3);
        py = int(vy - 2);
    }
}

// A bar takes the middle half of its slot: in one of 20 pixels it is 10 wide with 5 free on each
// side. Styles 0 and 1 are the two that fillStyleList offers for bar charts.
void CStats::paintBars(QPainter& p, const Frame& f, const listValDiag& r, double dx, double sc, int plotW) {
    const int xB = int(f.L + kAxisRoom);
    const double half = dx / 2;
    for (int j = 0; (j + 1) * dx <= plotW && j < r.values.size(); ++j) {
        const double v = r.values.at(j).value;
        const double xc = j * dx + xB + half;
        const double vy = f.yBot - v * sc;
        const QString label = CDataFile::numberToText(v);
        if (r.styleIndex == 1) {
            draw3DColumn(&p, int(xc - dx / 4), int(vy), r.colorIndex, int(v * sc), int(half));
            p.setPen(Qt::black);
            // Placed 5 pixels higher than in the flat style, to leave room for the top face.
            p.drawText(QRect(int(xc - 42), int(vy - 25), 90, 18), Qt::AlignHCenter, label);
        } else if (r.styleIndex == 0) {
            draw2DColumn(&p, int(xc - dx / 4), int(vy), r.colorIndex, int(v * sc), int(half));
            p.setPen(Qt::black);
            p.drawText(QRect(int(xc - 45), int(vy - 20), 90, 18), Qt::AlignHCenter, label);
        }
    }
}

// The gradient spans the full plot height, not the column, so a low column shows only the dark
// lower part of it. It needs m_mid, which paintEvent sets.
void CStats::draw2DColumn(QPainter* painter, int x, int y, int colorIndex, int height, int width) {
    const ColorPair c = colors(colorIndex);
    painter->setPen(Qt::black);
    // The gradient keeps the offset of text scale 1, whatever the scale.
    QLinearGradient g(0, m_mid - 75 - 20, 0, m_mid + 75 - 20);
    g.setColorAt(1, QColor(c.dark));
    g.setColorAt(0, QColor(c.light));
    painter->setBrush(g);
    painter->drawRect(QRect(x, y, width, height));
}

// Draws a front, a top and a side face, the latter two shifted right and up by the depth. Each
// face is painted twice, first in the colour pair and then with a translucent shading over it.
void CStats::draw3DColumn(QPainter* painter, int x, int y, int colorIndex, int height, int width) {
    const ColorPair c = colors(colorIndex);
    // A sixth of the width, held between 2 and 10: a column 60 wide is 10 deep, one 10 wide gets
    // 2.
    const int d = std::clamp(width / 6, 2, 10);
    painter->setPen(Qt::black);
    // The colours run over 150 pixels up from the foot of the column, so the same height has the
    // same colour in a low and a high one.
    QLinearGradient g(0, y + height - 150, 0, y + height);
    g.setColorAt(1, QColor(c.dark));
    g.setColorAt(0, QColor(c.light));
    const QRect front(x, y, width, height);
    const QPolygon top({QPoint(x, y), QPoint(x + d, y - d), QPoint(x + d + width, y - d), QPoint(x + width, y)});
    const QPolygon side({QPoint(x + width, y + height), QPoint(x + width, y), QPoint(x + width + d, y - d),
                         QPoint(x + width + d, y + height - d)});
    painter->setBrush(g);
    painter->drawRect(front);
    painter->drawPolygon(top);
    painter->drawPolygon(side);

    // The shading pass darkens towards the right and the back.
    g.setStops({{0, QColor(255, 255, 255, 20)}, {1, QColor(0, 0, 0, 60)}});
    g.setStart(x, 0);
    g.setFinalStop(x + width, 0);
    // A brush holds its own copy of the gradient, so it must be set again after each change of the
    // end points.
    painter->setBrush(g);
    painter->drawRect(front);
    // The top face is shaded along its diagonal, from the front left corner to the back right one.
    g.setStart(x, y);
    g.setFinalStop(x + width + d, y - d);
    painter->setBrush(g);
    painter->drawPolygon(top);
    g.setStart(0, y - height - 100);
    g.setFinalStop(0, y + height);
    painter->setBrush(g);
    painter->drawPolygon(side);
}
