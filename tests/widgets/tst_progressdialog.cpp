// The progress window: percentage text, decimals, cancelling and layout.
#include "tests/common/HxTest.h"

#include "widgets/CProgressDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

// Feeds ranges and values to a CProgressDialog and reads back the bar, its text, the button and
// the geometry. The tests set a range before a value, because the percentage depends on both.
// Cancelling and the end of showing are observed through signal spies, which have to exist before
// the action that emits. The last tests cover event delivery during a waiting update and the
// delayed appearance set by showAfter().
class TestProgressDialog : public QObject {
    Q_OBJECT
private slots:
    void percentText_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("barValue");
        QTest::addColumn<QString>("text");
        QTest::addRow("quarter, one decimal") << 200 << 1 << 50.0 << 50 << "25.0%";
        QTest::addRow("quarter, no decimals") << 200 << 0 << 50.0 << 50 << "25%";
        // The bar holds integers, so 2.9 becomes 2 there, while the text is worked out from the
        // unrounded value: 2.9 / 100 gives "2.9%".
        QTest::addRow("bar truncates, text does not") << 100 << 1 << 2.9 << 2 << "2.9%";
        QTest::addRow("two decimals") << 3 << 2 << 1.0 << 1 << "33.33%";
    }
    void percentText() {
        QFETCH(int, maximum);
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(int, barValue);
        QFETCH(QString, text);
        CProgressDialog dialog(nullptr);
        dialog.setRange(0, maximum);
        dialog.setDecimalPlaces(decimals);
        dialog.setValue(value);
        QCOMPARE(dialog.value(), barValue);
        QCOMPARE(dialog.barText(), text);
        // getDoubleValue() returns the percentage, not the value passed in: 50 in a range of 200
        // gives 25.
        QCOMPARE(dialog.getDoubleValue(), value / maximum * 100);
    }

    // With no range the percentage is not a number: the old text stays.
    void emptyRangeKeepsText() {
        CProgressDialog dialog(nullptr);
        dialog.setRange(0, 100);
        // No decimal places are set in this test, so "10.0%" also shows that a new dialog starts
        // with one.
        dialog.setValue(10);
        dialog.setRange(0, 0);
        dialog.setValue(0);
        QCOMPARE(dialog.barText(), QStringLiteral("10.0%"));
    }

    // The steps lie just above 100 and just above 1000: 100 still has no decimals, 101 to 1000
    // have one, and 1001 has two. This keeps a single step visible, since one of 1000 is 0.1%.
    // Zero and negative maxima give no decimals.
    void decimalSpaces_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("decimals");
        QTest::addRow("100") << 100 << 0;
        QTest::addRow("101") << 101 << 1;
        QTest::addRow("150") << 150 << 1;
        QTest::addRow("1000") << 1000 << 1;
        QTest::addRow("1001") << 1001 << 2;
        QTest::addRow("10000") << 10000 << 2;
        QTest::addRow("0") << 0 << 0;
        QTest::addRow("negative") << -500 << 0;
    }
    void decimalSpaces() {
        QFETCH(int, maximum);
        QFETCH(int, decimals);
        CProgressDialog dialog(nullptr);
        dialog.calcDecimalSpaces(maximum);
        QCOMPARE(dialog.getDecimalPlaces(), decimals);
    }

    void cancel() {
        // The first text is used twice, as the window title and as the label.
        CProgressDialog dialog(QStringLiteral("Copying"), QStringLiteral("Stop"), 0, 10, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Copying"));
        QCOMPARE(dialog.labelWidget()->text(), QStringLiteral("Copying"));
        QCOMPARE(dialog.button()->text(), QStringLiteral("Stop"));
        QCOMPARE(dialog.maximum(), 10);
        QSignalSpy spy(&dialog, &CProgressDialog::canceled);
        QVERIFY(!dialog.wasCanceled());
        // The order matters: a child widget is visible only while its window is, and the resize
        // that comes with showing would hide the button again if it were revealed first.
        dialog.show();
        dialog.showCancelButton();
        QVERIFY(dialog.button()->isVisible());
        QTest::mouseClick(dialog.button(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QVERIFY(dialog.wasCanceled());
    }

    void windowAndLayout() {
        CProgressDialog dialog(nullptr, Qt::Window);
        // Qt::Tool consists of several bits, Qt::Window among them, and testFlag() wants them all.
        // The Qt::Window passed in would not be enough, so the dialog must add the rest itself.
        QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QSignalSpy shown(&dialog, &CProgressDialog::showEventFinished);
        dialog.show();
        // wait() counts only emissions made after it is called, so the signal has to arrive from
        // the event loop and not from within show().
        QVERIFY(shown.wait(10000));
        QCOMPARE(dialog.size(), QSize(200, 90));
        // The expected geometry leaves a margin of 5 on each side, so a width of 200 gives
        // children 190 wide.
        QCOMPARE(dialog.progressBar()->geometry(), QRect(5, 30, 190, 25));
        QCOMPARE(dialog.labelWidget()->geometry(), QRect(5, 5, 190, 20));
        QCOMPARE(dialog.advLabelWidget()->geometry(), QRect(7, 62, 100, 20));
        // Every resize hides the cancel button again.
        QVERIFY(!dialog.button()->isVisible());
        dialog.showCancelButton();
        dialog.resize(300, 100);
        // The check is repeated while events are processed, so the hiding may come slightly later
        // than resize().
        QTRY_VERIFY(!dialog.button()->isVisible());
        // The hidden button is still laid out, at the bottom right with a margin of 5: 300 - 60 -
        // 5 = 235 and 100 - 25 - 5 = 70.
        QCOMPARE(dialog.button()->geometry(), QRect(235, 70, 60, 25));
    }

    void valueWaitDeliversEvents() {
        CProgressDialog dialog(nullptr);
        dialog.setRange(0, 4);
        bool delivered = false;
        // A zero timer fires only when events are processed. Nothing else in this test runs an
        // event loop, so the flag can be set only from inside setValueWait().
        QTimer::singleShot(0, &dialog, [&delivered] { delivered = true; });
        dialog.setValueWait(1, 50);
        QVERIFY(delivered);
        QCOMPARE(dialog.barText(), QStringLiteral("25.0%"));
    }

    // A box for work that is often short shows at the first value once its
    // delay has passed, never before, and only once.
    void showAfter_data() {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("shownAtFirstValue");
        QTest::addRow("no delay: shown by the first value") << 0 << true;
        // An hour cannot pass during the test, so this row stands for work that ends before the
        // delay does.
        QTest::addRow("a run shorter than the delay: never shown") << 3600 * 1000 << false;
        QTest::addRow("a negative delay: setValue shows nothing") << -1 << false;
    }
    void showAfter() {
        QFETCH(int, delayMs);
        QFETCH(bool, shownAtFirstValue);
        CProgressDialog dialog(nullptr);
        dialog.setRange(0, 100);
        dialog.showAfter(delayMs);
        // Even a delay of 0 shows nothing yet; the first setValue() does that.
        QVERIFY(!dialog.isVisible());
        dialog.setValue(10);
        QCOMPARE(dialog.isVisible(), shownAtFirstValue);
        QCOMPARE(dialog.barText(), QStringLiteral("10.0%"));
        // Closed by its caller, it stays closed for the rest of the run.
        dialog.close();
        dialog.setValue(20);
        QVERIFY(!dialog.isVisible());
    }
};
HX_TEST(TestProgressDialog)
#include "tst_progressdialog.moc"
