// Fitting a box into another.
#include "tests/common/HxTest.h"
#include "widgets/FitScale.h"

// Checks calcFitScale() with a table of sizes. The scale is the smaller of the width and height
// ratios, and the offsets centre the scaled box: 640 x 480 into 256 x 256 gives 0.4, a height of
// 192 and dy = (256 - 192) / 2 = 32.
class TestFitScale : public QObject {
    Q_OBJECT
private slots:
    void fit_data() {
        QTest::addColumn<QList<int>>("sizes"); // src w, src h, dst w, dst h
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addRow("wide into square") << QList<int>{200, 100, 100, 100} << 0.5 << 0 << 25;
        QTest::addRow("enlarged") << QList<int>{50, 50, 200, 100} << 2.0 << 50 << 0;
        QTest::addRow("thumbnail") << QList<int>{640, 480, 256, 256} << 0.4 << 0 << 32;
        QTest::addRow("same shape") << QList<int>{10, 20, 30, 60} << 3.0 << 0 << 0;
        // Offsets truncate toward zero: (7 - 2*3) / 2 = 0.5 -> 0.
        QTest::addRow("odd remainder") << QList<int>{2, 1, 7, 3} << 3.0 << 0 << 0;
        // The smaller ratio is -20 / 10 = -2, so the scaled height is -20 and dy = (10 + 20) / 2 =
        // 15.
        QTest::addRow("negative destination") << QList<int>{10, 10, -20, 10} << -2.0 << 0 << 15;
    }
    void fit() {
        QFETCH(QList<int>, sizes);
        QFETCH(double, scale);
        QFETCH(int, dx);
        QFETCH(int, dy);
        // No row expects -99, so an offset left unwritten fails.
        int ox = -99;
        int oy = -99;
        QCOMPARE(calcFitScale(sizes[0], sizes[1], sizes[2], sizes[3], ox, oy), scale);
        QCOMPARE(ox, dx);
        QCOMPARE(oy, dy);
    }
};
HX_TEST(TestFitScale)
#include "tst_fitscale.moc"
