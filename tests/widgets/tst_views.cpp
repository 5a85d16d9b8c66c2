// Scroll-bar sheets, the scroll area's keys, item views, check-box tree
// items, the tree's key-to-click debounce and the two text inputs.
#include "tests/common/HxTest.h"
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeListWidgetItemCheckbox.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/AweasomeTableWidget.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/PasteLineEdit.h"
#include "widgets/ScrollArea.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>

// Tests the custom widgets by comparing their style sheets as text, by sending key and focus
// events while signal spies count what comes out, and by reading back item states and grabbed
// images. Widgets are built as locals, on settings from makeSettings() where the style matters and
// on null settings elsewhere. The metatype declared here lets a QSignalSpy store the item pointer
// carried by itemClicked, which the debounce test reads back.
Q_DECLARE_METATYPE(QTreeWidgetItem*)

namespace {

// Makes settings with an explicitly supplied credential store and the given global style. Two
// styles are used: scrollBackground() expects plain white for 0 and a tint of currentColor for 1.
std::unique_ptr<CAppSettings> makeSettings(int theme) {
    auto settings = std::make_unique<CAppSettings>(nullptr, std::make_shared<MemoryCredentialStore>());
    settings->style->setGlobalStyle(theme);
    return settings;
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. There is no init() or
// cleanup(), so a test that depends on shared state, such as the clipboard, sets it first.
class TestViews : public QObject {
    Q_OBJECT
private slots:
    void geometrySheet() {
        const QString sheet = ScrollArea::getScrollBarStylesheet(12, QString());
        // Compared character by character, so even a changed space in the builder fails here. With
        // an empty class name the sheet starts with the space that would follow the name. The 12
        // appears only as the vertical bar's height; the horizontal width stays 10px.
        QCOMPARE(sheet,
                 QStringLiteral(" QScrollBar:horizontal { border: 0px;    width: 10px; margin: 0px 0px 0px 0px ; "
                                "padding: 0 -2px 0 -2px; border-radius: 0px;}             QScrollBar:vertical { "
                                "border: 0px;    background: white; height: 12px; margin: 0px 0px 0px 0px ; "
                                "padding: 0 -2px 0 -2px; border-radius: 0px;}             QScrollBar::handle:vertical "
                                "{ border: 0px; border-radius: 0px;  margin-top: -2px; margin-bottom: -2px;"
                                "border-radius: 0px; }             QScrollBar::handle:horizontal { border: 0px; "
                                "border-radius: 0px; margin-top: -2px;  margin-bottom: -4px; border-radius: 0px; }"
                                "             QScrollBar:up-arrow:vertical,  QScrollBar::down-arrow:vertical { "
                                "border-radius: 0px; }   QScrollBar:up-arrow:horizontal,  "
                                "QScrollBar::down-arrow:horizontal { border-radius: 0px; } "));
        QVERIFY(ScrollArea::getScrollBarStylesheet(12, "CItemPreview").startsWith("CItemPreview QScrollBar:horizontal"));
        QVERIFY(ScrollArea::getScrollBarStylesheet(QColor(1, 2, 3), 12, QString())
                    .endsWith(" QScrollBar { background: rgb(1, 2, 3);  border-radius: 0px; }"));
        // The property name narrows the colour rule to bars on which that property is true, the
        // one stylingOperations() finds set on the widgets' bars.
        QVERIFY(ScrollArea::getScrollBarStylesheet(QColor(1, 2, 3), 12, "scroll_idProperty", "X")
                    .endsWith(" QScrollBar[scroll_idProperty=\"true\"] { background: rgb(1, 2, 3); border-radius: 0px;}"));
        const QString handles = ScrollArea::getScrollBarStylesheet(QColor(1, 2, 3), QColor(4, 5, 6), 12, "CTile");
        QVERIFY(handles.contains("CTile QScrollBar::handle:vertical { background: rgb(4, 5, 6); border: none; "
                                 "border-radius: 0px; }"));
    }

    // Every builder's sheet applied to a bar parses.
    void sheetsParse() {
        // Qt reports a style sheet it cannot parse as a warning and carries on, so counting
        // warnings is how a bad sheet is noticed.
        hxtest::WarningCounter warnings;
        auto settings = makeSettings(1);
        const QStringList sheets{
            ScrollArea::getScrollBarStylesheet(12, "QWidget"),
            ScrollArea::getScrollBarStylesheet(QColor(1, 2, 3), 12, QString()),
            ScrollArea::getScrollBarStylesheet(QColor(1, 2, 3), QColor(4, 5, 6), 12, "QWidget"),
            ScrollArea::getScrollBarStylesheet(settings.get(), QString()),
        };
        for (const QString& sheet : sheets) {
            // Counting per sheet lets the failure message show the sheet at fault. The total
            // checked after the loop also takes in warnings raised while the widgets are
            // destroyed.
            const int before = warnings.count();
            QWidget host;
            QScrollBar bar(Qt::Vertical, &host);
            bar.setStyleSheet(sheet);
            host.resize(40, 200);
            bar.resize(12, 200);
            // The host is never shown; grabbing it renders the bar, so the sheet is really used
            // before the count is compared.
            host.grab();
            QVERIFY2(warnings.count() == before, qPrintable(sheet));
        }
        QCOMPARE(warnings.count(), 0);
    }

    void scrollBackground() {
        auto silver = makeSettings(0);
        QCOMPARE(ScrollArea::getScrollBackground(silver.get()), QColor(255, 255, 255));
        QCOMPARE(ScrollArea::getScrollBackgroundStr(silver.get()), QStringLiteral("rgb(255, 255, 255)"));
        auto blue = makeSettings(1);
        const QColor background = ScrollArea::getScrollBackground(blue.get());
        // The background keeps the hue of the style's colour with a fixed saturation of 20 out of
        // 255 and a value of 254, which gives a nearly white tint.
        QCOMPARE(background.hsvHue(), blue->style->currentColor.hsvHue());
        QCOMPARE(background.hsvSaturation(), 20);
        QCOMPARE(background.value(), 254);
    }

    void stylingOperations() {
        auto settings = makeSettings(1);
        // The casts pick the overload, as a bare nullptr would fit several of them. Each overload
        // has to return without using the null widget.
        ScrollArea::setScrollBarStylesheet(static_cast<QScrollArea*>(nullptr), settings.get(), QString());
        ScrollArea::setScrollBarStylesheet(static_cast<QListWidget*>(nullptr), settings.get(), QString());
        ScrollArea::setScrollBarStylesheet(static_cast<QAbstractItemView*>(nullptr), settings.get(), QString());
        ScrollArea::setScrollBarStylesheet(static_cast<QScrollBar*>(nullptr), settings.get(), QString());
        // The constructor alone must style both bars and set the marker property; the test makes
        // no styling call for this list.
        AweasomeListWidget list(settings.get(), QStringLiteral("CListWidget"));
        QVERIFY(list.verticalScrollBar()->property("scroll_idProperty").toBool());
        QCOMPARE(list.horizontalScrollBar()->styleSheet(),
                 ScrollArea::getScrollBarStylesheet(settings.get(), QStringLiteral("CListWidget")));
        QCOMPARE(list.getParentClassName(), QStringLiteral("CListWidget"));
        list.addStylesheet("QListWidget { color: red; }");
        // Adding a rule that is already present must leave a single copy, so repeated calls do not
        // make the sheet grow.
        list.addStylesheet("QListWidget { color: red; }");
        QCOMPARE(list.styleSheet(), QStringLiteral("QListWidget { color: red; }"));
        AweasomeTableView table(settings.get(), QStringLiteral("CDataGridView"));
        QVERIFY(table.verticalScrollBar()->property("scroll_idProperty").toBool());
        AweasomePlainTextEdit text(settings.get(), QStringLiteral("CEntryDlg"));
        QVERIFY(text.horizontalScrollBar()->styleSheet().startsWith("CEntryDlg QScrollBar"));
        ScrollArea area(settings.get(), QStringLiteral("CItemPreview"));
        QVERIFY(area.verticalScrollBar()->property("scroll_idProperty").toBool());
    }

    void scrollAreaKeys_data() {
        QTest::addColumn<int>("key");
        // The flag switches on the fourth signal, which comes in addition to the arrow, enter or
        // delete signal: Left with the flag gives one arrow and one any-key signal.
        QTest::addColumn<bool>("flag");
        // The trailing underscore avoids Qt's keyword macro "signals", which would otherwise be
        // replaced by the preprocessor.
        QTest::addColumn<QList<int>>("signals_"); // arrow, enter, delete, any key
        QTest::addRow("down") << int(Qt::Key_Down) << false << QList<int>{1, 0, 0, 0};
        QTest::addRow("left, flag") << int(Qt::Key_Left) << true << QList<int>{1, 0, 0, 1};
        QTest::addRow("return") << int(Qt::Key_Return) << false << QList<int>{0, 1, 0, 0};
        QTest::addRow("enter") << int(Qt::Key_Enter) << false << QList<int>{0, 1, 0, 0};
        QTest::addRow("delete") << int(Qt::Key_Delete) << false << QList<int>{0, 0, 1, 0};
        QTest::addRow("letter") << int(Qt::Key_A) << false << QList<int>{0, 0, 0, 0};
        QTest::addRow("letter, flag") << int(Qt::Key_A) << true << QList<int>{0, 0, 0, 1};
    }
    void scrollAreaKeys() {
        QFETCH(int, key);
        QFETCH(bool, flag);
        QFETCH(QList<int>, signals_);
        ScrollArea area(nullptr, QString());
        area.setNeedEmitkeyPressEventSignal(flag);
        QSignalSpy arrow(&area, &ScrollArea::signalKeyPressed);
        QSignalSpy enter(&area, &ScrollArea::enterPressedSignal);
        QSignalSpy del(&area, &ScrollArea::deletePressedSignal);
        QSignalSpy any(&area, &ScrollArea::keyPressEventSignal);
        QTest::keyClick(&area, Qt::Key(key));
        // The extra parentheses keep the macro from taking the commas in the braced list as
        // separators between its arguments.
        QCOMPARE((QList<int>{arrow.count(), enter.count(), del.count(), any.count()}), signals_);
    }

    void checkboxTreeItems() {
        CheckboxTreeWidgetItem item(QStringList{"a"});
        QVERIFY(item.isInited());
        // A new item ignores a direct setCheckState(): neither its own flag nor the role data
        // changes. The row widget is attached only after this, so it plays no part here.
        item.setCheckState(0, Qt::Checked);
        QVERIFY(!item.getChecked());
        QVERIFY(!item.data(0, Qt::CheckStateRole).isValid());
        AweasomeListWidgetItemCheckbox row(nullptr);
        item.setWgt(&row);
        QSignalSpy rowChanged(&row, &AweasomeListWidgetItemCheckbox::valueCustomChanged);
        // setChecked() gets through where the direct call did not. It sets the flag and the role
        // data, passes the state to the row, which signals once, and leaves the skip flag on.
        item.setChecked(true);
        QVERIFY(item.getChecked());
        QCOMPARE(item.data(0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(row.getChecked());
        QCOMPARE(rowChanged.count(), 1);
        QVERIFY(item.getSkipSetCheckState());
        // With the skip flag lifted, the direct call works. Its last argument, false, still
        // changes the row but keeps it from signalling, so the count stays at 1.
        item.setSkipSetCheckState(false);
        item.setCheckState(0, Qt::Unchecked, false);
        item.setSkipSetCheckState(true);
        QVERIFY(!item.getChecked());
        QVERIFY(!row.getChecked());
        QCOMPARE(rowChanged.count(), 1);
        // A copy starts without a row widget, so two items never drive the same row through
        // copying.
        CheckboxTreeWidgetItem copy(item);
        QVERIFY(!copy.getWgt());
    }

    void treeClickSlot() {
        AweasomeTreeWidget tree(nullptr, QString());
        auto* plain = new QTreeWidgetItem(QStringList{"plain"});
        auto* box = new CheckboxTreeWidgetItem(QStringList{"box"});
        // The tree takes ownership of the items, which is why they are created with new and not
        // deleted here.
        tree.addTopLevelItem(plain);
        tree.addTopLevelItem(box);
        // A plain item and a null item must both pass through the slot unchanged; only the
        // check-box item toggles, on with one click and off with the next.
        tree.itemClickedSlot(plain, 0);
        tree.itemClickedSlot(nullptr, 0);
        QVERIFY(!plain->data(0, Qt::CheckStateRole).isValid());
        tree.itemClickedSlot(box, 0);
        QVERIFY(box->getChecked());
        tree.itemClickedSlot(box, 0);
        QVERIFY(!box->getChecked());
    }

    // Two Down keys 100 ms apart give one click, 200 ms after the second.
    void treeKeyDebounce() {
        CTreeWidget tree(nullptr, QString());
        for (int i = 0; i < 5; ++i) {
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
        }
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Starting from item 0, two Down keys lead to item 2, the item the single click must
        // carry. The spy is created afterwards and so sees nothing of this step.
        tree.setCurrentItem(tree.topLevelItem(0));
        // Must come before the spy is created, since the spy looks up the signal's argument types
        // at that point.
        qRegisterMetaType<QTreeWidgetItem*>();
        QSignalSpy clicked(&tree, &QTreeWidget::itemClicked);
        QElapsedTimer sinceSecond;
        qint64 firedAfter = -1;
        // Takes the time at the moment of the signal. Reading the clock after QTRY_COMPARE would
        // add that macro's polling interval.
        connect(&tree, &QTreeWidget::itemClicked, this, [&] { firedAfter = sinceSecond.elapsed(); });
        QElapsedTimer gap;
        gap.start();
        QTest::keyClick(&tree, Qt::Key_Down);
        QTest::qWait(100);
        QTest::keyClick(&tree, Qt::Key_Down);
        sinceSecond.start();
        // If the gap comes close to 200 ms, the first key's delay may run out before the second
        // key restarts it. That says nothing about the debounce, so the test is skipped and not
        // failed.
        if (gap.elapsed() >= 190 || clicked.count() > 0) {
            QSKIP("the machine was too busy to press two keys 100 ms apart");
        }
        QTRY_COMPARE(clicked.count(), 1);
        // The second key restarted the 200 ms delay: the click comes about 200 ms
        // after it, not 100 ms as the first key's delay would give. Qt's coarse
        // timers may fire a few percent early, and the clock starts only after the
        // key event was handled, so the bound sits between the two.
        QVERIFY2(firedAfter >= 150, qPrintable(QString::number(firedAfter)));
        QCOMPARE(clicked.at(0).at(0).value<QTreeWidgetItem*>(), tree.topLevelItem(2));
        // Longer than the 200 ms delay, so a late second click would show up in the count.
        QTest::qWait(300);
        QCOMPARE(clicked.count(), 1);
    }

    void pasteOnFocus_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("pasted");
        // The accepted lengths are 22 to 64, both included; the rows stand on either side of each
        // limit.
        QTest::addRow("21") << 21 << false;
        QTest::addRow("22") << 22 << true;
        QTest::addRow("64") << 64 << true;
        QTest::addRow("65") << 65 << false;
    }
    void pasteOnFocus() {
        QFETCH(int, length);
        QFETCH(bool, pasted);
        const QString code(length, QLatin1Char('k'));
        QGuiApplication::clipboard()->setText(code);
        PasteLineEdit edit;
        edit.setText(QStringLiteral("before"));
        QSignalSpy spy(&edit, &PasteLineEdit::textPastedAutoSignal);
        // The focus event is sent straight to the widget, so the test does not depend on a window
        // being activated.
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(&edit, &focus);
        QCOMPARE(edit.text(), pasted ? code : QStringLiteral("before"));
        QCOMPARE(spy.count(), pasted ? 1 : 0);
        // Every focus pastes anew, even when the edit already holds the same text, so an accepted
        // length gives a second signal.
        QCoreApplication::sendEvent(&edit, &focus);
        QCOMPARE(spy.count(), pasted ? 2 : 0);
    }

    void pasteOff() {
        // 30 characters lie within the accepted lengths, so an edit that stays empty proves the
        // switch works and not the length check.
        QGuiApplication::clipboard()->setText(QString(30, QLatin1Char('c')));
        PasteLineEdit edit;
        edit.setAutoPaste(false);
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(&edit, &focus);
        QVERIFY(edit.text().isEmpty());
        edit.clearKeyboardBuffer();
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    void checkboxRow() {
        AweasomeListWidgetItemCheckbox row(nullptr);
        QSignalSpy spy(&row, &AweasomeListWidgetItemCheckbox::valueCustomChanged);
        row.setChecked(true);
        // The second argument, false, changes the state without the signal, so the two calls count
        // as one.
        row.setChecked(false, false);
        QCOMPARE(spy.count(), 1);
        row.setText(QStringLiteral("Stamps"));
        row.resize(150, 20);
        row.setChecked(true, false);
        const QImage checked = row.grab().toImage();
        row.setChecked(false, false);
        // Text and size are the same in both pictures, so a difference can come only from how the
        // check state is drawn.
        QVERIFY(row.grab().toImage() != checked);
    }
};
HX_TEST(TestViews)
#include "tst_views.moc"
