// The grid-like list (row-aware arrow keys, selection, mass-edit marking,
// scroll margins) and the check-box list built on it.
#include "tests/common/HxTest.h"

#include "settings/CAppSettings.h"
#include "widgets/AweasomeListWidgetItemCheckbox.h"
#include "widgets/CEListWidget.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>

namespace {
// Each item's text is its own row number, counted from 0.
void fill(QListWidget& list, int count) {
    for (int i = 0; i < count; ++i) {
        list.addItem(QString::number(i));
    }
}
} // namespace

class TestCheckBoxLists : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

private slots:
    // Qt Test calls init and cleanup around each test function and each of its data rows, so a
    // scale set in one does not reach the next. The widgets are locals of the tests and are gone
    // before cleanup deletes the settings they point to.
    void init() { settings = std::make_unique<CAppSettings>(nullptr); }
    void cleanup() { settings.reset(); }

    void selectedIndexIsFirstReported() {
        CEListWidget list(settings.get(), "Dlg");
        fill(list, 6);
        QCOMPARE(list.selectedIndex(), -1);
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        // Row 4 is selected before row 2 because selectedIndexes promises no order by row. The
        // test takes whichever index the selection model reports first and expects the list to
        // agree, rather than fixing 2 or 4.
        list.item(4)->setSelected(true);
        list.item(2)->setSelected(true);
        const int first = list.selectionModel()->selectedIndexes().first().row();
        QCOMPARE(list.selectedIndex(), first);
        // The style sheet selects on this dynamic property, so the rule checked next would match
        // nothing if the property were not set.
        QVERIFY(list.property("CEListWidget_").toBool());
        QVERIFY(list.getDefaultStyleSheet().contains(
            "Dlg CEListWidget[CEListWidget_=true]::item:selected { color: black; }"));
    }

    void arrowKeys_data() {
        QTest::addColumn<int>("perRow");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("key");
        // For up and down, the expected row is selected / perRow rounded up, and the column is row
        // * perRow - selected, so columns count back from the row's end. Item 4 in rows of 3 gives
        // row 2 and column 6 - 4 = 2; item 3 gives 1 and 0; with nothing selected, -1 gives 0 and
        // 1. The right key leaves the column at -1.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("emittedRow"); // -1: no row signal
        QTest::addColumn<bool>("swallowed");
        // Item 3 is the last of a row of 4, so the key is swallowed instead of moving on to the
        // next row's first item.
        QTest::addRow("right on last of row") << 4 << 3 << int(Qt::Key_Right) << -1 << -1 << true;
        QTest::addRow("right on first") << 4 << 0 << int(Qt::Key_Right) << -1 << -1 << false;
        QTest::addRow("down mid row") << 3 << 4 << int(Qt::Key_Down) << 2 << 2 << false;
        QTest::addRow("down row start") << 3 << 3 << int(Qt::Key_Down) << 0 << 1 << false;
        QTest::addRow("down nothing selected") << 3 << -1 << int(Qt::Key_Down) << 1 << 0 << false;
        QTest::addRow("up mid row") << 3 << 5 << int(Qt::Key_Up) << 1 << 2 << false;
    }
    void arrowKeys() {
        QFETCH(int, perRow);
        QFETCH(int, selected);
        QFETCH(int, key);
        QFETCH(int, column);
        QFETCH(int, emittedRow);
        QFETCH(bool, swallowed);
        CEListWidget list(settings.get(), "Dlg");
        list.setFlow(QListView::LeftToRight);
        list.setWrapping(true);
        list.setGridSize(QSize(50, 30));
        // Room for perRow cells of 50 px and 30 px to spare, which is too little for another cell.
        // The rows on screen thus match the count given to setOneRowElementsCount below.
        list.resize(50 * perRow + 30, 200);
        fill(list, 9);
        list.setOneRowElementsCount(perRow);
        // The row with -1 sets no current item, which is how the case with nothing selected is
        // reached.
        if (selected >= 0) {
            list.setCurrentRow(selected);
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy down(&list, &CEListWidget::signalSelectedRowDown);
        QSignalSpy up(&list, &CEListWidget::signalSelectedRowUp);
        QTest::keyClick(&list, Qt::Key(key));
        QCOMPARE(list.getSelectedColumn(), column);
        QSignalSpy& spy = key == Qt::Key_Up ? up : down;
        if (emittedRow < 0) {
            // Both spies are added up, so a signal in the wrong direction fails the test too.
            QCOMPARE(down.count() + up.count(), 0);
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.first().first().toInt(), emittedRow);
        }
        // Where an up or down key leaves the current item is not checked here; only the signal and
        // the column are.
        if (swallowed) {
            QCOMPARE(list.currentRow(), selected);
        } else if (key == Qt::Key_Right) {
            QCOMPARE(list.currentRow(), selected + 1);
        }
    }

    // Without a call to setOneRowElementsCount the list behaves as a plain one: Down moves from 0
    // to 1, no row signal is sent and the column stays at -1.
    void rowLogicOffPassesKeys() {
        CEListWidget list(settings.get(), "Dlg");
        fill(list, 3);
        QSignalSpy down(&list, &CEListWidget::signalSelectedRowDown);
        list.setCurrentRow(0);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(down.count(), 0);
        QCOMPARE(list.currentRow(), 1);
        QCOMPARE(list.getSelectedColumn(), -1);
    }

    void massEditMark_data() {
        // The mark is a string property on the owner. A left press turns "true" into "true|edited"
        // while the flag is false, and "true|edited" back into "true" while it is true. A right
        // press, or the value "false", changes nothing.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("after");
        QTest::addRow("untouched becomes edited") << "true" << false << int(Qt::LeftButton) << "true|edited";
        QTest::addRow("flag set keeps untouched") << "true|edited" << true << int(Qt::LeftButton) << "true";
        QTest::addRow("right button") << "true" << false << int(Qt::RightButton) << "true";
        QTest::addRow("single record") << "false" << false << int(Qt::LeftButton) << "false";
    }
    void massEditMark() {
        QFETCH(QString, before);
        QFETCH(bool, flag);
        QFETCH(int, button);
        QFETCH(QString, after);
        QWidget owner;
        owner.setProperty("isMassEdit", before);
        bool massEdit = flag;
        // The list gets the address of the flag and not its value, so the variable has to live as
        // long as presses can arrive.
        auto* list = new CEListWidget(settings.get(), "Dlg", &massEdit, &owner, &owner);
        fill(*list, 2);
        list->setneedEmitMousePressSignal(true);
        QSignalSpy pressed(list, &CEListWidget::mousePressedSignal);
        // Item views receive mouse events through their viewport, so a press sent to the list
        // itself would not take the same path.
        QTest::mousePress(list->viewport(), Qt::MouseButton(button), {}, QPoint(5, 5));
        QCOMPARE(owner.property("isMassEdit").toString(), after);
        // The signal is expected in each data row, also where the press leaves the mark as it was.
        QCOMPARE(pressed.count(), 1);
    }

    void sliderKeepsTopMargin() {
        CEListWidget list(settings.get(), "Dlg");
        list.resize(100, 60);
        fill(list, 50);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar* bar = list.verticalScrollBar();
        // The range has to reach past the values used below, or the bar itself would clamp them
        // and hide what the margin does.
        QVERIFY(bar->maximum() > 10);
        list.setSliderYMargins(5, 0);
        bar->setValue(2);
        // With a top margin of 5, a value of 2 is raised to 5, while the 8 set next lies beyond
        // the margin and is kept.
        QCOMPARE(bar->value(), 5);
        bar->setValue(8);
        QCOMPARE(bar->value(), 8);
        bar->setValue(1);
        QCOMPARE(bar->value(), 5); // still connected after the first correction
    }

    void skippedCheckStateChangesNothing() {
        CheckBoxCEListWidget list(settings.get(), nullptr, "Dlg");
        auto* item = new CheckboxListWidgetItem("Gold");
        // Added with true, the item ignores setCheckState: neither the item nor its row widget
        // becomes checked, and the widget sends no signal.
        list.addItem(item, true);
        QSignalSpy rowChanged(item->getWgt(), &AweasomeListWidgetItemCheckbox::valueCustomChanged);
        item->setCheckState(Qt::Checked);
        QVERIFY(!item->getChecked());
        QVERIFY(!item->getWgt()->getChecked());
        QCOMPARE(rowChanged.count(), 0);
        // The row widget carries the text; the list draws neither text nor box.
        QCOMPARE(item->text(), QString("Gold"));
        QVERIFY(!item->data(Qt::DisplayRole).isValid());
        QVERIFY(!item->data(Qt::CheckStateRole).isValid());
    }

    void checkAllSignals() {
        CheckBoxCEListWidget list(settings.get(), nullptr, "Dlg");
        for (const char* name : {"a", "b", "c"}) {
            list.addItem(new CheckboxListWidgetItem(name), false);
        }
        QSignalSpy listChanged(&list, &CheckBoxCEListWidget::valuesCustomChanged);
        QSignalSpy rowChanged(list.item(1)->getWgt(), &AweasomeListWidgetItemCheckbox::valueCustomChanged);
        // The second argument decides whether the list reports the change; the states are set
        // either way, in the item and in its row widget. Afterwards the items have the skip flag
        // set, although they were added with false.
        list.setCheckedAll(true, false);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(list.item(row)->getChecked());
            QVERIFY(list.item(row)->getWgt()->getChecked());
            QVERIFY(list.item(row)->getSkipSetCheckState());
        }
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(rowChanged.count(), 0);
        list.setCheckedAll(false, true);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!list.item(row)->getChecked());
        }
        // One signal stands for the whole change and not one for each of the three items. The row
        // widgets stay silent, so a listener on a row does not learn of it.
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(rowChanged.count(), 0);
    }

    void clickToggles() {
        CheckBoxCEListWidget list(settings.get(), nullptr, "Dlg");
        list.addItem(new CheckboxListWidgetItem("a"), true);
        list.addItem(new CheckboxListWidgetItem("b"), true);
        list.resize(200, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        CheckboxListWidgetItem* item = list.item(1);
        QSignalSpy listChanged(&list, &CheckBoxCEListWidget::valuesCustomChanged);
        QSignalSpy rowChanged(item->getWgt(), &AweasomeListWidgetItemCheckbox::valueCustomChanged);
        // Starts as true so that the check below also fails if the slot was not run at all.
        bool enabledDuringSlot = true;
        connect(&list, &CheckBoxCEListWidget::valuesCustomChanged, this,
                [&] { enabledDuringSlot = list.isEnabled(); });
        // The centre of the row lies away from the box at its left end, so this also shows that a
        // click on any such part of the row toggles it.
        const QPoint centre = list.visualItemRect(item).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(item->getChecked());
        QCOMPARE(rowChanged.count(), 1);
        QCOMPARE(listChanged.count(), 1);
        // The list is disabled while its listeners run and enabled again afterwards, so a slot
        // must not rely on the list taking input.
        QVERIFY(!enabledDuringSlot);
        QVERIFY(list.isEnabled());
        QVERIFY(!list.item(0)->getChecked());
        // The delay of 400 ms sets this click apart from the first, so that the two are not taken
        // for a double click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre, 400);
        QVERIFY(!item->getChecked());
        QCOMPARE(listChanged.count(), 2);
    }

    // A row shows its box whether ticked or not, also under the mouse and at
    // a larger interface scale; a ticked row has the check glyph inside it.
    void rowDrawsItsBox_data() {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("height");
        QTest::addRow("unticked") << false << false << 1.0 << 22;
        QTest::addRow("ticked") << true << false << 1.0 << 22;
        QTest::addRow("unticked under the mouse") << false << true << 1.0 << 22;
        // The height follows the scale, 22 * 1.5 = 33; the low row below is instead too small for
        // a box of full size.
        QTest::addRow("unticked, scale 1.5") << false << false << 1.5 << 33;
        QTest::addRow("unticked, low row") << false << false << 1.0 << 12;
    }
    void rowDrawsItsBox() {
        QFETCH(bool, checked);
        QFETCH(bool, hovered);
        QFETCH(double, scale);
        QFETCH(int, height);
        // The scale is set before the row is built, so it holds whether the row reads it on
        // construction or on painting.
        settings->uiScale = scale;
        AweasomeListWidgetItemCheckbox row(settings.get());
        row.setText(QStringLiteral("Genre"));
        row.resize(200, height);
        row.setChecked(checked, false);
        if (hovered) {
            // The event is sent by hand, so the result does not depend on where the real mouse
            // pointer is.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&row, &enter);
            QVERIFY(row.getIsMouseEntered());
        }
        const QImage image = row.grab().toImage();
        const QColor background = hovered ? row.getHoverBackgroundColor() : QColor(Qt::white);
        // The box is centred in the square at the row's left end.
        const int side = qMin(qRound(14 * scale), height - 2);
        QRect box(0, 0, side, side);
        box.moveCenter(QRect(0, 0, height, height).center());
        QVERIFY(hxtest::boxOutlined(image, box, background));
        int glyphPixels = 0;
        // Two pixels are taken off each side to keep the outline out of the count; a box of 14
        // leaves 10 x 10 pixels to look at.
        const QRect inside = box.adjusted(2, 2, -2, -2);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                // Compared with white also in the hovered case, so the inside of an unticked box
                // must stay white while the row around it has the hover colour.
                glyphPixels += image.pixelColor(x, y) != QColor(Qt::white);
            }
        }
        // Up to 4 stray pixels are allowed in an unticked box. The comparison works both ways: a
        // ticked row must have more than that, an unticked one must not.
        QCOMPARE(glyphPixels > 4, checked);
    }
};

HX_TEST(TestCheckBoxLists)
#include "tst_checkboxlists.moc"
