// The geometry helpers: decimal rounding and the angle between directions.
#include "reports/ReportGeometry.h"
#include "tests/common/HxTest.h"

#include <QPointF>

// Runs cround and findAngleBetweenVectors over tables of named rows. Qt calls each _data slot
// first to fill the columns, then runs the slot of the same name without the suffix once per row,
// where QFETCH reads the values by column name and type.
class TestReportGeometry : public QObject {
    Q_OBJECT
private slots:
    void roundsHalfUp_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expected");
        QTest::addRow("half up") << 2.5 << 0 << 3.0;
        // -2.5 goes to -2, the greater neighbour: halves move towards plus infinity, not away from
        // zero.
        QTest::addRow("negative half goes up") << -2.5 << 0 << -2.0;
        QTest::addRow("negative count rounds to hundreds") << 456.0 << -2 << 500.0;
        QTest::addRow("five decimals") << 0.123456 << 5 << 0.12346;
        QTest::addRow("one decimal") << 1.25 << 1 << 1.3;
        QTest::addRow("minus one and a half") << -1.5 << 0 << -1.0;
    }
    void roundsHalfUp() {
        QFETCH(double, x);
        QFETCH(int, count);
        QFETCH(double, expected);
        QCOMPARE(cround(x, count), expected);
    }

    void angleBetweenDirections_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<double>("expected");
        // The angle has a direction: (0, 10) to (10, 0) is 90, the way back 360 - 90 = 270.
        QTest::addRow("quarter turn") << QPointF(0, 10) << QPointF(10, 0) << 90.0;
        QTest::addRow("swapped") << QPointF(10, 0) << QPointF(0, 10) << 270.0;
        QTest::addRow("to at the centre") << QPointF(0, 10) << QPointF(0, 0) << 0.0;
        QTest::addRow("from at the centre") << QPointF(0, 0) << QPointF(3, 4) << 0.0;
        QTest::addRow("same direction") << QPointF(5, 5) << QPointF(10, 10) << 0.0;
        // The directions lie about 0.11 degrees apart, so the turn is about 359.89; it rounds to
        // 360 and is not folded back to 0.
        QTest::addRow("just below a full turn rounds to 360") << QPointF(-0.01, -10) << QPointF(0.01, -10) << 360.0;
    }
    void angleBetweenDirections() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(double, expected);
        QPointF centre(0, 0);
        QCOMPARE(findAngleBetweenVectors(&centre, &from, &to), expected);
    }
};

HX_TEST(TestReportGeometry)
#include "tst_geometry.moc"
