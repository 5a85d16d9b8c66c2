// The status line's fading, driven tick by tick instead of by the clock.
#include "mainwindow/CStatusWidget.h"
#include "tests/common/HxTest.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// A status line whose own timer is stopped, so the test steps its time.
struct SteppedStatus {
    CStatusWidget widget;
    SteppedStatus() {
        widget.resize(220, 44);
        widget.tickTimer()->stop();
    }
    void advance(int ms) {
        for (int i = 0; i < ms / CStatusWidget::tickInterval; ++i) {
            widget.OnPTmr();
        }
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

class TestStatusWidget : public QObject {
    Q_OBJECT
private slots:
    void timerRunsFromConstruction() {
        CStatusWidget widget;
        QVERIFY(widget.tickTimer()->isActive());
        QCOMPARE(widget.tickTimer()->interval(), 40);
    }

    void fade_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("top");
        QTest::addRow("new") << 0 << true << 255 << 44 - 11;
        QTest::addRow("resting at 1000 ms") << 1000 << true << 255 << 44 - 11;
        QTest::addRow("rising at 1200 ms") << 1200 << true << 135 << 44 - 31;
        QTest::addRow("transparent at 1440 ms") << 1440 << true << 0 << 44 - 55;
        QTest::addRow("still listed at 2000 ms") << 2000 << true << 0 << 44 - 111;
        QTest::addRow("gone after the tick at 2040 ms") << 2040 << false << 0 << 0;
    }
    void fade() {
        QFETCH(int, ms);
        QFETCH(bool, shown);
        QFETCH(int, alpha);
        QFETCH(int, top);
        SteppedStatus status;
        status.widget.addStatus("Loading database...");
        status.advance(ms);
        const auto lines = status.widget.lines();
        QCOMPARE(lines.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(lines[0].alpha, alpha);
            QCOMPARE(lines[0].rect, QRect(QPoint(3, top), QPoint(220 - 4, top + 10)));
        }
    }

    // Two updates 500 ms apart show one message with the second text, aged
    // from the second call.
    void updateWithinASecondReplaces() {
        SteppedStatus status;
        status.widget.updateLastStatus("Saving database...");
        status.advance(500);
        status.widget.updateLastStatus("Saving database...done");
        QCOMPARE(status.widget.messages().size(), 1);
        QCOMPARE(status.widget.messages()[0].text, QString("Saving database...done"));
        QCOMPARE(status.widget.messages()[0].age, 0);
        // Its life starts again: 2000 ms after the second call it is still there.
        status.advance(2000);
        QCOMPARE(status.widget.messages().size(), 1);
        status.advance(40);
        QVERIFY(status.widget.messages().isEmpty());
    }

    // After the rest time an update adds a new bottom line and pushes the
    // first message one line up.
    void updateAfterRestAdds() {
        SteppedStatus status;
        status.widget.addStatus("first");
        status.advance(1200);
        status.widget.updateLastStatus("second");
        const auto lines = status.widget.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].text, QString("second"));
        QCOMPARE(lines[0].rect.top(), 44 - 11);
        QCOMPARE(lines[1].text, QString("first"));
        QCOMPARE(lines[1].rect.top(), 44 - 31 - 11);
    }

    // 44 pixels hold four resting messages; the fifth lies above the top.
    void fourLinesFit() {
        SteppedStatus status;
        for (int i = 0; i < 5; ++i) {
            status.widget.addStatus(QString::number(i));
        }
        const auto lines = status.widget.lines();
        QCOMPARE(lines[3].rect, QRect(QPoint(3, 0), QPoint(216, 10)));
        QVERIFY(lines[4].rect.bottom() < 0);
    }

    // The line is see-through: each of its paints paints the window beneath
    // it, so it paints only when what it shows changes.
    void paintsOnlyChanges_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("paints");
        QTest::addRow("shown at the first tick") << 0 << 40 << 1;
        QTest::addRow("resting") << 40 << 1000 << 0;
        QTest::addRow("rising and fading, then gone") << 1000 << 1440 << 11;
        QTest::addRow("faded out, then dropped") << 1440 << 2200 << 0;
    }
    void paintsOnlyChanges() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, paints);
        SteppedStatus status;
        status.widget.setStyleSheet("QWidget { background: transparent; border: none; }");
        status.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&status.widget));
        status.widget.addStatus("Saving database...done");
        status.advance(from);
        QCoreApplication::processEvents();
        PaintCounter counter(&status.widget);
        for (int ms = from; ms < to; ms += CStatusWidget::tickInterval) {
            status.widget.OnPTmr();
            QCoreApplication::processEvents();
        }
        QCOMPARE(counter.paints, paints);
    }

    // Painting draws the newest text in black on the bottom line.
    void paintsText() {
        SteppedStatus status;
        status.widget.setStyleSheet("QWidget { background: transparent; border: none; }");
        status.widget.addStatus("MMMMMMMM");
        QImage image(status.widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        status.widget.render(&image);
        int dark = 0;
        for (int y = 44 - 11; y < 44; ++y) {
            for (int x = 0; x < 100; ++x) {
                dark += qGray(image.pixel(x, y)) < 128;
            }
        }
        QVERIFY(dark > 20);
    }
};
HX_TEST(TestStatusWidget)
#include "tst_statuswidget.moc"
