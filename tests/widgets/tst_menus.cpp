// Actions, menu rows, the columnar and single-column popup menus and the
// drop-down list.
#include "tests/common/HxTest.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomeMenuActionWidget.h"
#include "widgets/AweasomePopupMenu.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"

#include <QLabel>
#include <QMap>
#include <QSignalSpy>

namespace {

// A columnar menu whose space below its anchor is `space` pixels.
void anchorWithSpace(AweasomePopupMenuColumnar& menu, int space) {
    // The menu keeps 20 pixels back when it measures the space under its position, so they are
    // taken off here too. On a screen 800 high, a space of 500 gives y = 280, and
    // detSpaceToEndOfScreen() returns 500.
    menu.setGlobalPos(QPoint(0, menu.getScreenSize().height() - space - 20));
}

// Row counts per column, by the rows' x positions (item rows only).
QList<int> rowsPerColumn(const QList<AweasomeAction*>& actions) {
    // QMap sorts by key, so the counts come out from the leftmost column to the right. preShow()
    // must have laid out the rows first, as their x positions tell the columns apart.
    QMap<int, int> byX;
    for (AweasomeAction* a : actions) {
        if (!a->getIsSeparator()) {
            ++byX[a->getWidget()->x()];
        }
    }
    return byX.values();
}

class DropDown : public AweasomeDropDownList {
public:
    explicit DropDown(bool fit) : AweasomeDropDownList(nullptr) { fitWidthToTitle = fit; }
};

} // namespace

// Layout and style are tested without opening a menu: preShow() runs the layout, grab() paints
// with the sheet, and enter and leave events are sent by hand. Tests that depend on a menu's place
// or visibility first wait for a real window.
class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void actionCheckedState() {
        AweasomeAction action(QStringLiteral("Name"), QFont(), nullptr);
        QVERIFY(action.isInited());
        QCOMPARE(action.getText(), QStringLiteral("Name"));
        QVERIFY(action.QAction::text().isEmpty());
        action.setCheckable(true);
        action.setChecked(true);
        QVERIFY(action.QAction::isChecked());
        QVERIFY(action.getWidget()->getChecked());
        QVERIFY(action.isChecked());
        QSignalSpy triggered(&action, &QAction::triggered);
        // The second argument allows triggered to be emitted. Setting true again with it off and
        // unchecking with it on both stay silent; going from unchecked to checked with it on emits
        // once.
        action.setChecked(true, false);
        action.setChecked(false, true);
        QCOMPARE(triggered.count(), 0);
        action.setChecked(true, true);
        QCOMPARE(triggered.count(), 1);
    }

    void comboBoxEntry() {
        AweasomeActionComboBox entry(QStringLiteral("One"), QFont(), nullptr);
        QVERIFY(!entry.getIsAweasomeAction());
        QVERIFY(entry.getTitleBegin().isEmpty());
        QVERIFY(entry.getTitleEnd().isEmpty());
        QVERIFY(!entry.getEmitOwnTrigger());
        QSignalSpy spy(&entry, &AweasomeActionComboBox::signalTriggered_);
        // Switched on twice, because a second connection would make the single trigger() below
        // count as 2.
        entry.setEmitOwnTrigger(true);
        entry.setEmitOwnTrigger(true);
        QVERIFY(entry.getEmitOwnTrigger());
        entry.trigger();
        QCOMPARE(spy.count(), 1);
        entry.setEmitOwnTrigger(false);
        entry.trigger();
        QCOMPARE(spy.count(), 1);
        AweasomeActionComboBox withEnd(QStringLiteral("One"), QStringLiteral("end"), QFont(), nullptr);
        QCOMPARE(withEnd.getTitleEnd(), QStringLiteral("end"));
    }

    // Either may go first: a menu that adopted the row, or the action.
    void destructionOrder() {
        // The action has no parent, so deleting the menu takes the row widget and leaves the
        // action. Its accessors must then cope without a row and return an empty text and
        // QSize(-1, -1), Qt's invalid size.
        auto* menu = new AweasomePopupMenuColumnar;
        auto* action = new AweasomeAction(QStringLiteral("a"), QFont(), nullptr);
        menu->addAction(action);
        delete menu;
        QVERIFY(!action->getWidget());
        QCOMPARE(action->getText(), QString());
        QCOMPARE(action->getIconSize(), QSize(-1, -1));
        delete action;
        AweasomePopupMenuColumnar second;
        auto* other = new AweasomeAction(QStringLiteral("b"), QFont(), nullptr);
        second.addAction(other);
        delete other;
        // Deleting an action does not shorten the menu's list: the count stays 1, so code that
        // walks the list has to expect dead entries.
        QCOMPARE(second.getActionsCount(), 1);
        anchorWithSpace(second, 500);
        second.preShow(); // the dead entry is skipped
    }

    void rowGeometry_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("columnOff");
        QTest::addColumn<int>("width");
        QTest::addRow("scale 1") << 1.0 << false << 50;
        // The width is not a plain multiple of the scale: half of 50 would be 25, but 24 is
        // expected.
        QTest::addRow("scale 0.5") << 0.5 << false << 24;
        QTest::addRow("scale 1, glyph column off") << 1.0 << true << 10;
    }
    void rowGeometry() {
        QFETCH(double, scale);
        QFETCH(bool, columnOff);
        QFETCH(int, width);
        AweasomeMenuActionWidget row(scale, fa::home, QStringLiteral("Home"), QFont());
        row.setDisableIcon(columnOff);
        QCOMPARE(row.getIconSize().width(), width);
        QCOMPARE(row.minimumHeight(), 20);
        QVERIFY(row.isInited());
    }

    void rowLook() {
        AweasomeMenuActionWidget row(fa::check, QStringLiteral("Sort"), QFont(QStringLiteral("Tahoma"), 12));
        row.setChecked(true);
        QVERIFY(!row.getChecked()); // not checkable
        QCOMPARE(row.styleSheet(), QStringLiteral(" border: none;  background: rgb(255, 255, 255);"));
        QCOMPARE(row.titleLabel()->styleSheet(),
                 QStringLiteral("color: rgb(51, 51, 51); font-family: 'Tahoma'; font-size: 12pt;"));
        row.setCheckable(true);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&row, &enter);
        QCOMPARE(row.styleSheet(), QStringLiteral(" border: none;  background: rgb(170, 170, 170); "));
        // An unchecked row paints its glyph almost in the background's colour, so it hardly shows:
        // 171 on 170 while hovered, white on white after leaving.
        QCOMPARE(row.currentGlyphColor(), QColor(171, 171, 171)); // unchecked: swapped colours
        // A colour set during hover has to wait: the title keeps its active style until the leave
        // event and then turns to rgb(1, 2, 3).
        row.setTextColor(QColor(1, 2, 3));
        QCOMPARE(row.titleLabel()->styleSheet(), row.activeTitleStyle()); // still hovered
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        QCOMPARE(row.currentGlyphColor(), QColor("white"));
        QCOMPARE(row.titleLabel()->styleSheet(),
                 QStringLiteral("color: rgb(1, 2, 3); font-family: 'Tahoma'; font-size: 12pt;"));
    }

    // Room for n rows means n * 40 + 50 pixels. For 500 pixels, (500 - 50) / 40 = 11.25 gives 11
    // rows, so 30 items fall into columns of 11, 11 and 8, and the height is 11 * 40 + 2 = 442.
    void columnarLayout_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QList<int>>("separatorsAt");
        QTest::addColumn<int>("space");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<int>("height");
        QTest::addRow("30 items in 500 px") << 30 << QList<int>{} << 500 << QList<int>{11, 11, 8} << 442;
        // separatorsAt holds positions in the mixed list, so {1, 3} gives item, separator, item,
        // separator and three more items. Each separator adds a pixel here: 200 + 2 + 2 = 204.
        QTest::addRow("5 items, 2 separators, room for 20")
            << 5 << QList<int>{1, 3} << 20 * 40 + 50 << QList<int>{5} << 5 * 40 + 2 + 2;
        QTest::addRow("10 items, 2 separators, room for 10")
            << 10 << QList<int>{2, 6} << 10 * 40 + 50 << QList<int>{10} << 10 * 40 + 2 + 2;
        // With two columns the expected height is 3 * 40 + 2 = 122; the separator in the first
        // column adds nothing to it.
        QTest::addRow("separator in the first column")
            << 6 << QList<int>{1} << 3 * 40 + 50 << QList<int>{3, 3} << 3 * 40 + 2;
        // Thirty pixels hold no row, but the rows per column must not drop to 0. Each item gets a
        // column of its own, and the height is just the 2 extra pixels.
        QTest::addRow("no room for a row") << 3 << QList<int>{} << 30 << QList<int>{1, 1, 1} << 2;
        QTest::addRow("empty") << 0 << QList<int>{} << 500 << QList<int>{} << 2;
    }
    void columnarLayout() {
        QFETCH(int, items);
        QFETCH(QList<int>, separatorsAt);
        QFETCH(int, space);
        QFETCH(QList<int>, columns);
        QFETCH(int, height);
        AweasomePopupMenuColumnar menu;
        anchorWithSpace(menu, space);
        QCOMPARE(menu.detSpaceToEndOfScreen(), space);
        QList<AweasomeAction*> actions;
        // i counts positions and item counts the items, so a separator does not use up an item
        // number. The loop ends with the last item, so a separator position after it would have no
        // effect.
        for (int i = 0, item = 0; item < items; ++i) {
            if (separatorsAt.contains(i)) {
                actions << menu.addSeparator();
            } else {
                actions << menu.addAction(QStringLiteral("Item %1").arg(item++));
            }
        }
        menu.preShow();
        QCOMPARE(rowsPerColumn(actions), columns);
        QCOMPARE(menu.height(), height);
        QCOMPARE(menu.getMaxMenuHeight(), 400); // restored after the pass
        if (items == 0) {
            QCOMPARE(menu.width(), 102);
        }
    }

    void separatorRows() {
        AweasomePopupMenuColumnar menu;
        anchorWithSpace(menu, 500);
        menu.addAction(QStringLiteral("a"));
        AweasomeAction* separator = menu.addSeparator();
        AweasomeAction* b = menu.addAction(QStringLiteral("b"));
        menu.preShow();
        QCOMPARE(separator->getWidget()->height(), 1);
        // One pixel above the first row plus its 40 puts the separator at 41, and the separator's
        // own height of 1 puts the next row at 42.
        QCOMPARE(separator->getWidget()->y(), 41);
        QCOMPARE(b->getWidget()->y(), 42);
    }

    void lastColumnMinimumWidth() {
        AweasomePopupMenuColumnar menu;
        for (int i = 0; i < 4; ++i) {
            menu.addAction(QStringLiteral("Item %1").arg(i));
        }
        // Called for the widths it stores, which getColumnWidths() returns, and therefore repeated
        // once the fix is on. With natural widths of 80 and 80 the minimum is 280, and the last
        // column takes all of the missing 120, giving 80 and 200.
        menu.getColumnsWidth(2, 2);
        const QList<int> natural = menu.getColumnWidths();
        menu.setMinimumWidth(natural.at(0) + natural.at(1) + 120);
        menu.setEnableLastColumnMinimumWidthFix(true);
        menu.getColumnsWidth(2, 2);
        QCOMPARE(menu.getColumnWidths(), (QList<int>{natural.at(0), natural.at(1) + 120}));
    }

    void maxMenuHeight() {
        AweasomePopupMenuColumnar menu;
        menu.setMaxMenuHeight(415);
        QCOMPARE(menu.getMaxMenuHeight(), 400);
    }

    // In the first case the actions act as a group: pressing a unchecks b, and triggering a again
    // cannot uncheck it. In the second they toggle on their own, so b stays checked and the second
    // trigger clears a.
    void checkableRows_data() {
        QTest::addColumn<bool>("atLeastOne");
        QTest::addColumn<bool>("checkedAfterTwo");
        QTest::addRow("at least one checked") << true << true;
        QTest::addRow("free toggling") << false << false;
    }
    void checkableRows() {
        QFETCH(bool, atLeastOne);
        QFETCH(bool, checkedAfterTwo);
        AweasomePopupMenuColumnar menu;
        menu.setAtLeastOneActionGroup(atLeastOne);
        AweasomeAction* a = menu.addAction(QStringLiteral("a"));
        AweasomeAction* b = menu.addAction(QStringLiteral("b"));
        a->setCheckable(true);
        b->setCheckable(true);
        b->setChecked(true);
        QSignalSpy triggered(a, &QAction::triggered);
        emit a->getWidget()->signalMousePress(); // a press on the row
        QCOMPARE(triggered.count(), 1);
        QVERIFY(a->isChecked());
        QCOMPARE(b->isChecked(), !atLeastOne);
        a->trigger();
        QCOMPARE(a->isChecked(), checkedAfterTwo);
        QCOMPARE(b->isChecked(), !atLeastOne);
    }

    void iconActionHasNoGlyph() {
        AweasomePopupMenuColumnar menu;
        AweasomeAction* action = menu.addAction(QIcon(), QStringLiteral("Text"));
        QCOMPARE(action->getText(), QStringLiteral("Text"));
        QVERIFY(action->getWidget()->titleLabel());
    }

    void placement() {
        QWidget window;
        window.setGeometry(200, 100, 400, 300);
        auto* anchor = new QWidget(&window);
        anchor->setGeometry(50, 20, 100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        AweasomePopupMenuColumnar menu(anchor);
        // A fixed width makes the offset known. The anchor's middle is at 50 and half the menu is
        // 150, so the menu starts 100 pixels left of the anchor, and 30 down, right under it.
        menu.resize(300, 50);
        static_cast<AweasomePopupMenuAbstract&>(menu).show();
        // The offscreen platform adds a small window margin.
        QVERIFY((menu.pos() - anchor->mapToGlobal(QPoint(-100, 30))).manhattanLength() <= 4);
        menu.close();
        // The anchor's middle is now 60 pixels from the screen's right edge. A centred menu 300
        // wide would run 90 pixels past it, so it has to move left until its right edge meets the
        // screen's.
        anchor->move(window.width() - 110, 20);
        window.move(menu.getScreenSize().width() - window.width(), 100);
        static_cast<AweasomePopupMenuAbstract&>(menu).show();
        QVERIFY(qAbs(menu.x() + menu.width() - menu.getScreenSize().width()) <= 2);
        menu.close();
    }

    void showEmitsHideFirst() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        AweasomePopupMenuColumnar menu(&window);
        menu.addAction(QStringLiteral("a"));
        QSignalSpy hidden(&menu, &AweasomePopupMenuAbstract::signalHide);
        menu.show();
        // show() itself emits signalHide, even the first time, so a listener must accept a hide
        // that no earlier show explains. The later hide() brings the second.
        QCOMPARE(hidden.count(), 1);
        QVERIFY(menu.isVisible());
        menu.hide();
        QCOMPARE(hidden.count(), 2);
    }

    void singleColumnSheet() {
        hxtest::WarningCounter warnings;
        AweasomePopupMenu menu;
        QCOMPARE(menu.styleSheet(),
                 QStringLiteral(" QMenu {  font-size: 12pt;  color: #333333; icon-size: 45px;   }                      "
                                "QMenu::item{  padding-left: 40px;  font-family: 'Myriad Pro'; height: 40px;   "
                                "icon-size: 45px; background-color: white; }                      "
                                "QMenu::item:selected { color: white; background-color: rgb(128, 128, 128);} "
                                "QMenu::separator { background: gray; height: 1px; margin-left: -5px; "
                                "margin-right: -5px; } QMenu { padding: 1px; border: 1px;}"));
        // The setting rebuilds the sheet at once, and the item's left padding falls from 40 to 15
        // pixels. The comparison is exact, down to the runs of spaces.
        menu.setDisableIcon(true);
        QCOMPARE(menu.styleSheet(),
                 QStringLiteral(" QMenu {  font-size: 12pt;  color: #333333; icon-size: 45px;   }                      "
                                "QMenu::item{  padding-left: 15px;  font-family: 'Myriad Pro'; height: 40px;   "
                                "icon-size: 45px; background-color: white;}                      "
                                "QMenu::item:selected { color: white; background-color: rgb(128, 128, 128);}"
                                "QMenu::separator { background: gray; height: 1px; margin-left: -5px; "
                                "margin-right: -5px; } QMenu { padding: 1px; border: 1px;}"));
        menu.addAction(fa::home, QStringLiteral("Home"));
        menu.grab();
        QCOMPARE(warnings.count(), 0);
    }

    void singleColumnWidth() {
        const QString title = QStringLiteral("A title of some width");
        // A title 150 wide gives a minimum of 150 + 65 = 215, or 185 with the icon disabled. A
        // shorter title added later must not lower it.
        const int tw = QFontMetrics(QFont(QStringLiteral("Myriad Pro"), 10)).horizontalAdvance(title);
        AweasomePopupMenu menu;
        QCOMPARE(menu.minimumWidth(), 0);
        menu.addAction(fa::home, title);
        QCOMPARE(menu.minimumWidth(), tw + 65);
        menu.addAction(fa::home, QStringLiteral("x"));
        QCOMPARE(menu.minimumWidth(), tw + 65);
        AweasomePopupMenu plain;
        plain.setDisableIcon(true);
        plain.addAction(title);
        QCOMPARE(plain.minimumWidth(), tw + 35);
    }

    void singleColumnClear() {
        AweasomePopupMenu menu;
        // QPointer turns null when its object is deleted, which shows the difference:
        // clearActions() takes the action out of the menu but leaves it alive, while clear()
        // deletes it although actions() is already empty.
        QPointer<AweasomeAction> kept = menu.addAction(fa::home, QStringLiteral("Home"));
        QPointer<QAction> entry = menu.addAction(QStringLiteral("Entry"));
        QVERIFY(qobject_cast<AweasomeActionComboBox*>(entry.data()));
        menu.clearActions();
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(kept);
        menu.clear();
        QVERIFY(!kept);
    }

    void dropDownTitle() {
        DropDown list(false);
        QCOMPARE(list.size(), QSize(50, 50));
        list.setTitle(QStringLiteral("   Sort by name   "));
        QCOMPARE(list.getTitle(), QStringLiteral("  Sort by name"));
        AweasomePushButton* title = list.getTitleBtn();
        const int tw = title->fontMetrics().horizontalAdvance(list.getTitle());
        // The button fits its text (width + text width add -5 + 15), the list
        // is 20 wider, and the button then takes the list's size.
        QCOMPARE(list.width(), tw - 5 + 15 + 20);
        QCOMPARE(title->width(), list.width());
        // 10 is less than the text needs, so the width stops at tw.
        list.setWidth(10);
        QCOMPARE(list.width(), tw);
    }

    void dropDownFitsTitle() {
        DropDown list(true);
        list.setTitle(QStringLiteral("Longer title here"));
        const int tw = list.getTitleBtn()->fontMetrics().horizontalAdvance(list.getTitle());
        QCOMPARE(list.width(), tw + 30);
        list.setTitle(QStringLiteral("x"));
        QCOMPARE(list.width(), tw + 30); // never narrows on its own
    }

    void dropDownSizeSignal() {
        DropDown list(false);
        QSignalSpy spy(&list, &AweasomeDropDownList::sizeChanged);
        // sizeChanged has to be switched on first. Even then setHeight() does not emit it,
        // although it does resize the title button, here to 130 by 40.
        list.resize(QSize(120, 30));
        QCOMPARE(spy.count(), 0);
        list.setNeedEmitSizeChanged(true);
        list.resize(QSize(130, 30));
        QCOMPARE(spy.count(), 1);
        list.setHeight(40);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(list.getTitleBtn()->size(), QSize(130, 40));
    }

    void dropDownOpensAndCloses() {
        QWidget window;
        auto* list = new DropDown(false);
        // DropDown passes no parent, so the list is attached here. setParent() hides a widget, so
        // it has to come before window.show(), which then shows both.
        list->setParent(&window);
        list->addAction(QStringLiteral("Name"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mousePress(list->getTitleBtn(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(list->getAlignMenu()->isVisible());
        // The press is sent straight to the button and not through the open popup, so it is the
        // button's own handling that closes the menu.
        QTest::mousePress(list->getTitleBtn(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!list->getAlignMenu()->isVisible());
    }

    void disabledDropDownNotHighlighted() {
        DropDown list(false);
        list.setEnabled(false);
        // Saved after disabling, so that a style change made by setEnabled() itself would not be
        // taken for a highlight.
        const QString before = list.getTitleBtn()->styleSheet();
        list.enterMouse();
        QCOMPARE(list.getTitleBtn()->styleSheet(), before);
        list.setEnabled(true);
        list.enterMouse();
        QVERIFY(list.getTitleBtn()->styleSheet().endsWith("QToolButton {  background-color: #f2f2f2; }"));
    }
};
HX_TEST(TestMenus)
#include "tst_menus.moc"
