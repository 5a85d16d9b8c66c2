// Drawing of the statistics pane, checked by probing pixels of grab().
#include "statistics/CStats.h"

#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/statistics/StatsFixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <algorithm>

using namespace statstest;

namespace {

constexpr int kHeight = 300;

// A pane with one result per item, painted as if updateStat had run.
struct Drawn {
    Drawn(CAppSettings* settings, QList<CStats::listValDiag> results) : db(makeDatabase({})), stats(db.get(), settings) {
        statSetting setting;
        for (const CStats::listValDiag& r : results) {
            itemStats item;
            item.name = r.name;
            item.kind = r.kind;
            item.width = r.width;
            setting.items << item;
        }
        stats.settings = {setting};
        stats.results = results;
        stats.updating = false;
        // A saturated slice colour: the random ones may be nearly white.
        stats.pieColors = {qRgb(200, 0, 0)};
        stats.resize(400, kHeight);
        stats.show();
    }
    QImage image() { return stats.grab().toImage(); }

    std::unique_ptr<CDataFile> db;
    CStats stats;
};

CStats::listValDiag single(double bar, int style = 0) {
    CStats::listValDiag r;
    r.kind = CStats::Summation;
    r.value = bar;
    r.styleIndex = style;
    return r;
}

CStats::listValDiag diagram(int kind, int style, QList<itemSet> groups, int width = 0) {
    CStats::listValDiag r;
    r.diagram = 1;
    r.kind = kind;
    r.styleIndex = style;
    r.values = groups;
    r.width = width;
    for (const itemSet& g : groups) {
        r.total += g.value;
        r.maximum = std::max(r.maximum, g.value);
    }
    return r;
}

bool isWhite(QRgb c) {
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

// The last row in column x (from top to bottom) that is not white.
int lowestInk(const QImage& image, int x, int from, int to) {
    int last = -1;
    for (int y = from; y < to; ++y) {
        if (!isWhite(image.pixel(x, y))) {
            last = y;
        }
    }
    return last;
}

} // namespace

class TestStatsDrawing : public QObject {
    Q_OBJECT

private slots:
    void barSitsHigherWithLargerText_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("yoff");
        QTest::addRow("normal") << 1.0 << -20;
        QTest::addRow("large") << 1.5 << -80;
        QTest::addRow("big") << 2.0 << -140;
    }
    void barSitsHigherWithLargerText() {
        QFETCH(double, scale);
        QFETCH(int, yoff);
        CAppSettings settings;
        settings.uiScale = scale;
        Drawn d(&settings, {single(40)});
        const QImage image = d.image();
        // The bar's column is x 15..75 and its foot at mid + 75 + yoff,
        // both before the painter's scaling.
        const int foot = lowestInk(image, int(45 * scale), 0, int(kHeight / 2 + 75 + yoff + 10) * scale);
        QVERIFY(qAbs(foot - (kHeight / 2 + 75 + yoff) * scale) <= 2 * scale);
    }

    void decadeMarks_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("marks");
        QTest::addRow("200,000") << 200000.0 << 5;
        QTest::addRow("exactly 100,000") << 100000.0 << 4;
        QTest::addRow("9") << 9.0 << 0;
    }
    void decadeMarks() {
        QFETCH(double, number);
        QFETCH(int, marks);
        CAppSettings settings;
        auto db = makeDatabase({});
        CStats probe(db.get(), &settings);
        Drawn d(&settings, {single(probe.barLength(number), 2)});
        const QImage image = d.image();
        int found = 0;
        for (int y = 0; y < kHeight; ++y) {
            if (image.pixel(45, y) == qRgb(0xCD, 0xCD, 0xCD)) {
                ++found;
            }
        }
        QCOMPARE(found, marks);
    }

    void chartScale_data() {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("maximum 15") << 15.0 << QStringList{"0", "2", "4", "6", "8", "10", "12", "14"};
        QTest::addRow("maximum 2.4") << 2.4 << QStringList{"0", "0.3", "0.6", "0.9", "1.2", "1.6", "1.9", "2.2"};
        QTest::addRow("maximum 100") << 100.0 << QStringList{"0", "20", "40", "60", "80", "100", "120", "140"};
        QTest::addRow("maximum 26") << 26.0 << QStringList{"0", "4", "8", "12", "16", "20", "24", "28"};
    }
    void chartScale() {
        QFETCH(double, maximum);
        QFETCH(QStringList, labels);
        const double step = CStats::chartStep(maximum);
        QStringList shown;
        for (int k = 0; k <= 7; ++k) {
            shown << CStats::chartLabel(k * step, maximum);
        }
        QCOMPARE(shown, labels);
    }

    // A bar chart too narrow for its groups widens until each has a slot of
    // its own: every group's bar is drawn once, and none rises above the top
    // mark of the axis (the tallest group, 15, lies above 7 steps of 2).
    void chartDrawsEveryGroupInsideItsAxis_data() {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("style");
        QTest::addRow("8 groups at the default width") << 8 << 30 << 0;
        QTest::addRow("20 groups at the default width") << 20 << 30 << 0;
        QTest::addRow("60 groups at the default width") << 60 << 30 << 0;
        QTest::addRow("10 groups at no width") << 10 << 0 << 0;
        QTest::addRow("8 groups at width 90") << 8 << 90 << 0;
        QTest::addRow("8 groups in 3D at width 90") << 8 << 90 << 1;
        QTest::addRow("20 groups in 3D at the default width") << 20 << 30 << 1;
    }
    void chartDrawsEveryGroupInsideItsAxis() {
        QFETCH(int, groups);
        QFETCH(int, width);
        QFETCH(int, style);
        CAppSettings settings;
        QList<itemSet> values;
        for (int i = 0; i < groups; ++i) {
            values << itemSet{QStringLiteral("g%1").arg(i), double(15 - i % 8)};
        }
        Drawn d(&settings, {diagram(CStats::BarChart, style, values, width)});
        d.image(); // the first paint sets the width the chart needs
        const QImage image = d.image();
        const auto isBar = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) -
                                                   std::min({qRed(c), qGreen(c), qBlue(c)}) > 40; };
        const int bottom = kHeight / 2 + 75 - 20; // the horizontal axis
        // A bar is coloured, its outline and a 3D column's edges are dark;
        // only the light plot between two bars ends one.
        int bars = 0;
        bool inBar = false;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, bottom - 3);
            if (isBar(c)) {
                bars += inBar ? 0 : 1;
                inBar = true;
            } else if (qGray(c) > 200) {
                inBar = false;
            }
        }
        QCOMPARE(bars, groups);
        // The top mark stands 7 marks of 20 pixels above the axis.
        for (int y = 0; y <= bottom - 140; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QVERIFY2(!isBar(image.pixel(x, y)), qPrintable(QStringLiteral("bar at %1, %2").arg(x).arg(y)));
            }
        }
    }

    // The tallest bar of a small count reaches the axis's top mark, 140
    // pixels above it, and no higher.
    void largestCountReachesTheTopMark() {
        CAppSettings settings;
        Drawn d(&settings, {diagram(CStats::BarChart, 0, {itemSet{"a", 2}, itemSet{"b", 1}, itemSet{"c", 2}})});
        d.image();
        const QImage image = d.image();
        const auto isBar = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) -
                                                   std::min({qRed(c), qGreen(c), qBlue(c)}) > 40; };
        const int bottom = kHeight / 2 + 75 - 20;
        const auto barsInRow = [&](int y) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x) {
                n += isBar(image.pixel(x, y)) ? 1 : 0;
            }
            return n;
        };
        QVERIFY(barsInRow(bottom - 136) > 0);
        QCOMPARE(barsInRow(bottom - 142), 0);
    }

    void pieThicknessAndHole() {
        CAppSettings settings;
        const QList<itemSet> one{{QString(), 5}};
        Drawn flat(&settings, {diagram(CStats::PieChart, 0, one)});
        Drawn thick(&settings, {diagram(CStats::PieChart, 1, one)});
        Drawn toroid(&settings, {diagram(CStats::PieChart, 2, one)});
        const int mid = kHeight / 2 - 20; // mid + yoff
        // The 3D pie: seven layers of an 80-pixel high ellipse, one pixel
        // apart, from mid - 11 to mid + 75.
        const QImage image = thick.image();
        int top = -1;
        int bottom = -1;
        for (int y = mid - 20; y < mid + 79; ++y) {
            if (!isWhite(image.pixel(45, y))) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        QVERIFY2(qAbs((bottom - top + 1) - 80 - 6) <= 2, qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
        // The toroid's hole is C - 11 = 49 pixels wide, centred in the slice.
        const QImage ring = toroid.image();
        // Measured up and down the hole's centre column: the slice's white
        // edge runs from the centre to the right along the middle row.
        const int row = mid + 30;
        int top2 = row;
        int bottom2 = row;
        while (top2 > 0 && isWhite(ring.pixel(47, top2 - 1))) {
            --top2;
        }
        while (bottom2 < ring.height() - 1 && isWhite(ring.pixel(47, bottom2 + 1))) {
            ++bottom2;
        }
        QVERIFY2(qAbs((bottom2 - top2 + 1) - 49) <= 2, qPrintable(QStringLiteral("%1..%2").arg(top2).arg(bottom2)));
        QVERIFY(!isWhite(flat.image().pixel(47, row)));
    }

    void blankWhileUpdating() {
        CAppSettings settings;
        Drawn d(&settings, {single(100), single(50)});
        d.stats.updating = true;
        const QSize before = d.stats.size();
        const QImage image = d.image();
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                QCOMPARE(image.pixel(x, y), image.pixel(0, 0));
            }
        }
        QCOMPARE(d.stats.size(), before);
    }

    void viewWidensToItsContent_data() {
        QTest::addColumn<double>("scale");
        QTest::addRow("normal") << 1.0;
        QTest::addRow("big") << 2.0;
    }
    void viewWidensToItsContent() {
        QFETCH(double, scale);
        CAppSettings settings;
        settings.uiScale = scale;
        QList<CStats::listValDiag> results;
        for (int i = 0; i < 10; ++i) {
            CStats::listValDiag r = single(50);
            r.width = 5;
            results << r;
        }
        Drawn d(&settings, results);
        d.image();
        QCOMPARE(d.stats.width(), int((15 * 11 + 60 * 10 + 2 * 50) * scale));
    }

    // A bar or line chart of whole counts is marked in whole steps, small
    // counts up to the first mark at or above the largest; one of
    // fractional sums keeps its fine steps.
    void countsAreMarkedInWholeSteps_data() {
        QTest::addColumn<QList<double>>("groups");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("counts up to 4") << QList<double>{1, 4, 2} << QStringList{"0", "1", "2", "3", "4"};
        QTest::addRow("a largest count of 2") << QList<double>{2, 1, 2} << QStringList{"0", "1", "2"};
        QTest::addRow("a single count") << QList<double>{1} << QStringList{"0", "1"};
        QTest::addRow("counts up to 7") << QList<double>{7, 3}
                                        << QStringList{"0", "1", "2", "3", "4", "5", "6", "7"};
        QTest::addRow("counts up to 15") << QList<double>{15, 3}
                                         << QStringList{"0", "3", "6", "9", "12", "15", "18", "21"};
        QTest::addRow("sums of prices") << QList<double>{2.4, 0.5}
                                        << QStringList{"0", "0.3", "0.6", "1.0", "1.3", "1.7", "2.0", "2.4"};
    }
    void countsAreMarkedInWholeSteps() {
        QFETCH(QList<double>, groups);
        QFETCH(QStringList, labels);
        QList<itemSet> values;
        for (double g : groups) {
            values << itemSet{QStringLiteral("g"), g};
        }
        const CStats::listValDiag r = diagram(CStats::BarChart, 0, values);
        const double step = CStats::axisStep(r);
        const int marks = CStats::axisMarks(r);
        QStringList shown;
        for (int k = 0; k <= marks; ++k) {
            shown << CStats::chartLabel(k * step, r.maximum);
        }
        QCOMPARE(shown, labels);
        QVERIFY(marks * step >= r.maximum);
    }

    // A single value's caption is shown whole or visibly elided within its
    // tile, never cut at its ends: no ink reaches past the tile's width
    // (the tile is clipped 5 pixels further), an elided caption ends in an
    // ellipsis and is the tile's tool tip.
    void tileShowsWholeOrElided_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width"); // the tile's extra width each side
        QTest::addColumn<bool>("elided");
        QTest::addRow("a sum of 16 digits") << "Sum" << "1234567890123456" << 0 << true;
        QTest::addRow("the sum in a wide tile") << "Sum" << "1234567890123456" << 60 << false;
        QTest::addRow("a short sum") << "Sum" << "1761" << 0 << false;
        QTest::addRow("a long price with a symbol") << "Total" << "$1234567890.25" << 0 << true;
        QTest::addRow("a long caption wraps") << "Value of the whole collection" << "17" << 30 << false;
        QTest::addRow("a caption of one long word") << "Treskillingsgulen" << "3" << 0 << true;
    }
    void tileShowsWholeOrElided() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(bool, elided);
        CAppSettings settings;
        CStats::listValDiag r = single(40);
        r.name = name;
        r.text = value;
        r.width = width;
        Drawn d(&settings, {r});
        const QImage image = d.image();
        const int left = 15;
        const int tile = 60 + 2 * width;
        const int top = kHeight / 2 - 20 + 80;
        int leftmost = image.width();
        int rightmost = -1;
        for (int y = top; y < top + 60 && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        QVERIFY(rightmost >= 0);
        QVERIFY2(leftmost >= left && rightmost < left + tile,
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(leftmost).arg(rightmost)));

        QFont font = d.stats.font();
        font.setPixelSize(13);
        bool cut = false;
        const QStringList lines = CStats::tileLines(name + '\n' + value, font, tile, &cut);
        QCOMPARE(cut, elided);
        QCOMPARE(lines.join(' ').contains(QChar(0x2026)), elided);
        if (!elided) {
            QCOMPARE(lines.join(' '), name + ' ' + value);
        }
        QHelpEvent tip(QEvent::ToolTip, QPoint(left + tile / 2, top + 8),
                       d.stats.viewport()->mapToGlobal(QPoint(left + tile / 2, top + 8)));
        QApplication::sendEvent(d.stats.viewport(), &tip);
        if (elided) {
            QTRY_COMPARE(QToolTip::text(), name + '\n' + value);
        } else {
            QVERIFY(!QToolTip::isVisible());
        }
        QToolTip::hideText();
    }
};

HX_TEST(TestStatsDrawing)
#include "tst_statsdrawing.moc"
