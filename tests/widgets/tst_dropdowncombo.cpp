// The drop-down combo box: current index, picking rows, shortened titles
// and clearing.
#include "tests/common/HxTest.h"

#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeMenuActionWidget.h"
#include "widgets/AweasomePushButton.h"

#include <QFontMetrics>
#include <QSignalSpy>

namespace {
// A text whose width in font first reaches pixels.
QString textOfWidth(int pixels, const QFont& font) {
    QString text;
    const QFontMetrics metrics(font);
    // The text may end up to one letter wider than asked: with an "i" of 3 pixels, 200 gives 67
    // letters and 201 pixels.
    while (metrics.horizontalAdvance(text) < pixels) {
        text += QLatin1Char('i');
    }
    return text;
}
} // namespace

// Rows are added with addAction() and then chosen in two ways that behave differently:
// setCurrentIndex() from code and trigger() as a press by the user. The tests follow the stored
// index, the title button's text, the rows' check marks and the currentIndexChanged signal, which
// do not always move together. An index may lie outside the rows, so getItem() can return null for
// the current one.
class TestDropDownCombo : public QObject {
    Q_OBJECT
private slots:
    void newBox() {
        AweasomeDropDownComboBox box;
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.getCurrentIndex(), -1);
        QVERIFY(!box.itemData(0).isValid());
        QVERIFY(!box.getItem(0));
    }

    void setCurrentIndex_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("signalCount");
        QTest::addColumn<QString>("title");
        QTest::addRow("in range") << 2 << 1 << "  Name (Z-A)";
        // An index without a row is stored all the same, but neither signals nor touches the
        // title, which keeps the row chosen before.
        QTest::addRow("past the end") << 5 << 0 << "  Name (A-Z)";
        QTest::addRow("negative") << -1 << 0 << "  Name (A-Z)";
        // Setting the current index again still signals, unlike pressing the current row.
        QTest::addRow("the current one again") << 0 << 1 << "  Name (A-Z)";
    }
    void setCurrentIndex() {
        QFETCH(int, index);
        QFETCH(int, signalCount);
        QFETCH(QString, title);
        AweasomeDropDownComboBox box;
        box.addAction("Name", " (A-Z)", 10);
        box.addAction("Date", 11);
        box.addAction("Name", " (Z-A)", 12);
        box.setCurrentIndex(0);
        // The spy is made after the first choice, so only the call under test is counted.
        QSignalSpy changed(&box, &AweasomeDropDownComboBox::currentIndexChanged);
        box.setCurrentIndex(index);
        QCOMPARE(box.getCurrentIndex(), index);
        QCOMPARE(changed.count(), signalCount);
        QCOMPARE(box.getTitleBtn()->text(), title);
        QCOMPARE(box.getItem(index) != nullptr, index >= 0 && index < 3);
        QCOMPARE(box.itemData(1), QVariant(11));
        for (int i = 0; i < box.count(); ++i) {
            // setCurrentIndex() leaves every row unchecked, even the chosen one; check marks come
            // from pressing.
            QVERIFY(!box.getItem(i)->isChecked());
            QCOMPARE(box.getItem(i)->getIndex(), i);
        }
    }

    void pressingRows() {
        AweasomeDropDownComboBox box;
        box.addAction("Name");
        box.addAction("Date");
        box.addAction("Price");
        box.setCurrentIndex(1);
        QSignalSpy changed(&box, &AweasomeDropDownComboBox::currentIndexChanged);
        // Row 1 is already current, so pressing it changes nothing and sends no signal.
        box.getItem(1)->trigger();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(box.getCurrentIndex(), 1);
        box.getItem(2)->trigger();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        QCOMPARE(box.getTitleBtn()->text(), QStringLiteral("  Price"));
        QVERIFY(box.getItem(2)->isChecked());
        box.getItem(0)->trigger();
        QCOMPARE(changed.count(), 2);
        // Only one row stays checked: pressing another removes the mark of the last.
        QVERIFY(!box.getItem(2)->isChecked());
        QVERIFY(box.getItem(0)->isChecked());
    }

    void shortenedTitle_data() {
        QTest::addColumn<int>("beginWidth");
        QTest::addColumn<bool>("cut");
        QTest::addRow("250 pixels") << 250 << true;
        // A text of exactly 200 pixels is still shown whole, so the limit counts as fitting.
        QTest::addRow("exactly 200 pixels") << 200 << false;
        QTest::addRow("narrow") << 40 << false;
    }
    void shortenedTitle() {
        QFETCH(int, beginWidth);
        QFETCH(bool, cut);
        AweasomeDropDownComboBox box;
        QString begin = textOfWidth(beginWidth, box.getTitleBtn()->font());
        if (!cut) {
            // Takes back the letter by which textOfWidth() may overshoot, since 201 pixels would
            // already be past the limit.
            while (QFontMetrics(box.getTitleBtn()->font()).horizontalAdvance(begin) > beginWidth) {
                begin.chop(1);
            }
        }
        box.addAction(begin, " (A-Z)", QVariant());
        box.setCurrentIndex(0);
        const QString title = box.getTitleBtn()->text();
        // Only the first part is shortened; the sort direction at the end has to stay readable.
        QVERIFY(title.endsWith(QStringLiteral(" (A-Z)")));
        QCOMPARE(title.contains(QStringLiteral("...")), cut);
        if (!cut) {
            QCOMPARE(title, QStringLiteral("  ") + begin + QStringLiteral(" (A-Z)"));
        }
    }

    void clearKeepsIndex() {
        AweasomeDropDownComboBox box;
        // QPointer turns null when the action is deleted. No event loop runs between clear() and
        // the check, so a deferred deletion would fail it.
        QPointer<AweasomeActionComboBox> item = box.addAction("Name");
        box.addAction("Date");
        box.setCurrentIndex(1);
        box.clear();
        QCOMPARE(box.count(), 0);
        // The index outlives its rows, so after clear() it must not be taken as proof that a row
        // exists.
        QCOMPARE(box.getCurrentIndex(), 1);
        QVERIFY(item.isNull());
        QVERIFY(!box.getItem(1));
    }

    void sizeSignalAndColours() {
        AweasomeDropDownComboBox box;
        // Switched on before the row is added, as adding it is what must send the signal. The
        // count is at least 1 because one change may signal more than once.
        box.setNeedEmitSizeChanged(true);
        QSignalSpy sized(&box, &AweasomeDropDownList::sizeChanged);
        box.addAction("A rather long sort field name");
        QVERIFY(sized.count() >= 1);
        // The row exists already, so the colour has to reach present rows and not only later ones.
        box.setMenuItemBackgroundColorActive(QColor("#336699"));
        QCOMPARE(box.getItem(0)->getWidget()->getBackgroundColorActive(), QColor("#336699"));
        // Other kinds of action are refused.
        AweasomeAction other("Other", QFont(), nullptr);
        box.addAction(&other);
        QCOMPARE(box.count(), 1);
    }
};
HX_TEST(TestDropDownCombo)
#include "tst_dropdowncombo.moc"
