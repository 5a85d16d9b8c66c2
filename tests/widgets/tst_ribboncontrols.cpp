// Ribbon controls built from toolkit buttons: the colouring layouts, the
// double button with its shared hover and caret menu, and the quick-search
// box.
#include "tests/common/HxTest.h"

#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeDoubleButtonVertical_PopupMenu.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/HBoxLayoutColor.h"
#include "widgets/ScreenScale.h"
#include "widgets/VBoxLayoutColor.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

namespace {
// Checks the ribbon's button widgets by what their getters, sizes and style sheets report after
// each change. The colour tests set colours on a layout, add a widget and compare the result, some
// against a snapshot from coloursOf(), so the setters run before the widget goes in. The hover
// tests hand Enter and Leave events straight to one button, then look at its partner and at the
// pair. The scale width is state that outlives a test: setScreenFactor() changes it and cleanup()
// puts it back, so a test that depends on the factor must set it itself.
AweasomePushButton* makeButton(QWidget* parent = nullptr) {
    return new AweasomePushButton(parent, fa::search, QColor("#101010"), 1.0, false, false);
}

struct Colours {
    QColor icon, iconActive, text, textActive, textDisabled, backgroundActive;
};
Colours coloursOf(const AweasomePushButton* b) {
    // The braces fill Colours by position, and all its members are QColor, so a swapped pair here
    // or in the struct would still compile and then compare the wrong colours.
    return {b->getIconColor(),         b->getIconColorActive(),   b->getTextColor(),
            b->getTextColorActive(),   b->getTextColorDisabled(), b->getBackgroundColorActive()};
}

// Makes getScaleFactor() answer percent (near enough for the table).
void setScreenFactor(int percent) {
    // The integer division drops the remainder: a screen 800 wide at 110 percent gives 727 rather
    // than 727.27, so the factor read back can miss the one asked for.
    const int width = QGuiApplication::primaryScreen()->geometry().width();
    setScaleScreenWidth(width * 100 / percent);
}

void sendEnter(QWidget* w) {
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, so the caller can check the hover state on the next
    // line with no event loop and no real cursor.
    QApplication::sendEvent(w, &enter);
}
void sendLeave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}
} // namespace

class TestRibbonControls : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and data row, also after a failed one, so a
    // factor set by one test can't reach the next.
    void cleanup() { setScaleScreenWidth(QGuiApplication::primaryScreen()->geometry().width()); }

    void layoutWithoutColoursChangesNothing() {
        QWidget host;
        HBoxLayoutColor layout(&host);
        AweasomePushButton* button = makeButton();
        const Colours before = coloursOf(button);
        layout.addWidget(button);
        const Colours after = coloursOf(button);
        QCOMPARE(after.icon, before.icon);
        QCOMPARE(after.text, before.text);
        QCOMPARE(after.backgroundActive, before.backgroundActive);
        QCOMPARE(layout.layout()->indexOf(button), 0);
        layout.addWidget(static_cast<AweasomePushButton*>(nullptr));
        QCOMPARE(layout.layout()->count(), 1);
    }

    void textColourOnly() {
        QWidget host;
        HBoxLayoutColor layout(&host);
        layout.setTextColor(QColor("#123456"));
        AweasomePushButton* button = makeButton();
        const Colours before = coloursOf(button);
        layout.addWidget(button);
        QCOMPARE(button->getTextColor(), QColor("#123456"));
        QCOMPARE(button->getTextColorActive(), QColor("#123456"));
        QCOMPARE(button->getIconColor(), before.icon);
        QCOMPARE(button->getIconColorActive(), before.iconActive);
        QCOMPARE(button->getBackgroundColorActive(), before.backgroundActive);
    }

    void activeColoursReplaced() {
        QWidget host;
        HBoxLayoutColor layout(&host);
        layout.setIconColor(QColor("#010101"));
        layout.setActiveColors(QColor("#aa0000"), QColor("#00aa00"), QColor("#0000aa"));
        layout.setActiveColors(QColor("#bb0000"), QColor("#00bb00"), QColor("#0000bb"));
        layout.setDisabledIconColor(QColor("#777777"));
        layout.setTextColorDisabled(QColor("#888888"));
        QCOMPARE(layout.getDisabledIconColor(), QColor("#777777"));
        QCOMPARE(layout.getTextColorDisabled(), QColor("#888888"));
        AweasomePushButton* button = makeButton();
        layout.addWidget_(button);
        QCOMPARE(button->getIconColor(), QColor("#010101"));
        // The hover colours of the group win over the glyph colour.
        QCOMPARE(button->getIconColorActive(), QColor("#bb0000"));
        QCOMPARE(button->getTextColorActive(), QColor("#00bb00"));
        QCOMPARE(button->getBackgroundColorActive(), QColor("#0000bb"));
        QCOMPARE(button->getTextColorDisabled(), QColor("#888888"));
    }

    void pairLowerButtonDarker() {
        QWidget host;
        HBoxLayoutColor layout(&host);
        // Given in HSV so that darkening shows as a change of value alone: 200 stays on the upper
        // button and becomes 150, three quarters of it, on the lower, with hue 120 and saturation
        // 80 kept.
        layout.setActiveColors(QColor("#aa0000"), QColor("#00aa00"), QColor::fromHsv(120, 80, 200));
        auto* pair = new AweasomeDoubleButtonVertical(makeButton(), makeButton(), nullptr);
        layout.addWidget(pair);
        const QColor upper = pair->getButtonOne()->getBackgroundColorActive().toHsv();
        const QColor lower = pair->getButtonTwo()->getBackgroundColorActive().toHsv();
        QCOMPARE(upper.value(), 200);
        QCOMPARE(lower.hsvHue(), 120);
        QCOMPARE(lower.hsvSaturation(), 80);
        QCOMPARE(lower.value(), 150);
        QCOMPARE(layout.layout()->indexOf(pair), 0);
    }

    void fastSearchTakesHoverColours() {
        QWidget host;
        HBoxLayoutColor layout(&host);
        auto* search = new AweasomeFastSearch(nullptr);
        // Read before any colour is set: the layout's icon colour #ff00ff must not reach the
        // search glyph, though its hover background #0000aa must.
        const QColor iconBefore = search->getAwesomeBtn_search()->getIconColor();
        layout.setIconColor(QColor("#ff00ff"));
        layout.setActiveColors(QColor("#aa0000"), QColor("#00aa00"), QColor("#0000aa"));
        layout.addWidget(search);
        QCOMPARE(search->getAwesomeBtn_search()->getIconColor(), iconBefore);
        QCOMPARE(search->getAwesomeBtn_search()->getBackgroundColorActive(), QColor("#0000aa"));
    }

    void doubleButtonSizes() {
        // The paddings in the sheets depend on the factor, so it is pinned; 11% below is the value
        // for 100, where 75 or 125 would give 12%.
        setScreenFactor(100);
        AweasomeDoubleButtonVertical pair(makeButton(), makeButton(), nullptr);
        QVERIFY(pair.getVisibleButtonTwo());
        // The pair is never shown, and Qt holds back resize events for hidden widgets, so the
        // split has to be done without waiting for one: 56 above and 14 below make up the 70.
        pair.resize(64, 70);
        QCOMPARE(pair.getButtonOne()->size(), QSize(64, 56));
        QCOMPARE(pair.getButtonTwo()->size(), QSize(64, 14));
        QCOMPARE(pair.size(), QSize(64, 70));
        pair.setVisibleButtonTwo(false);
        pair.resize(64, 70);
        QCOMPARE(pair.getButtonOne()->size(), QSize(64, 70));
        QCOMPARE(pair.getButtonTwo()->height(), 0);
        QVERIFY(pair.getButtonOne()->styleSheet().contains("padding-bottom: 11%"));
        // Hiding twice must leave the sheet as it was; a rule appended on each call would make it
        // grow.
        const QString once = pair.getButtonOne()->styleSheet();
        pair.setVisibleButtonTwo(false);
        QCOMPARE(pair.getButtonOne()->styleSheet(), once);
        QCOMPARE(pair.getButtonTwo()->getIconScale(), 0.65);
    }

    void doubleButtonSheets_data() {
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("one");
        QTest::addRow("75") << 75 << "AweasomePushButton { padding-bottom: -1%; }"
                            << "AweasomePushButton { padding-bottom: 12%; }";
        QTest::addRow("100") << 100 << "AweasomePushButton { padding-bottom: -2%; }"
                             << "AweasomePushButton { padding-bottom: 11%; }";
        QTest::addRow("125") << 125 << "AweasomePushButton { padding-bottom: -1%; }"
                             << "AweasomePushButton { padding-bottom: 12%; }";
        QTest::addRow("110") << 110 << "" << "";
    }
    void doubleButtonSheets() {
        QFETCH(int, factor);
        QFETCH(QString, two);
        QFETCH(QString, one);
        setScreenFactor(factor);
        // Skipping keeps the rounding in setScreenFactor() from failing a row: a factor that is
        // off by one need not have the sheets listed for it.
        if (getScaleFactor() != factor) {
            QSKIP("screen width gives no exact factor");
        }
        AweasomeDoubleButtonVertical pair(makeButton(), makeButton(), nullptr);
        QCOMPARE(pair.getStyleSheetTwoButtons(), two);
        QCOMPARE(pair.getStyleSheetOneButton(), one);
    }

    void sharedHover() {
        AweasomeDoubleButtonVertical pair(makeButton(), makeButton(), nullptr);
        // Entering one button has to mark both and the pair, so the test enters through the lower
        // one and looks at the upper too.
        sendEnter(pair.getButtonTwo());
        QVERIFY(pair.getButtonOne()->getMouseEntered());
        QVERIFY(pair.getButtonTwo()->getMouseEntered());
        QVERIFY(pair.getMouseEntered());
        // Leaving the upper button towards the lower one.
        sendLeave(pair.getButtonOne());
        QVERIFY(!pair.getButtonOne()->getMouseEntered());
        QVERIFY(!pair.getButtonTwo()->getMouseEntered());
        sendEnter(pair.getButtonOne());
        pair.leaveEvent();
        QVERIFY(!pair.getMouseEntered());
    }

    void pressOnLowerEndsHover() {
        AweasomeDoubleButtonVertical pair(makeButton(), makeButton(), nullptr);
        sendEnter(pair.getButtonOne());
        QVERIFY(pair.getMouseEntered());
        pair.downButtonClick(nullptr);
        QVERIFY(!pair.getMouseEntered());
        // The hover wiring is off for 200 ms.
        sendEnter(pair.getButtonTwo());
        // The upper button is the witness: the event went to the lower one, so only the wiring
        // between them could mark the upper.
        QVERIFY(!pair.getButtonOne()->getMouseEntered());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The macro runs this lambda anew on each poll, so each try sends a fresh leave
                // and enter; a single enter sent too early would leave nothing to wait for.
                sendLeave(pair.getButtonTwo());
                sendEnter(pair.getButtonTwo());
                return pair.getButtonOne()->getMouseEntered();
            }(),
            2000);
    }

    void lowerMirrorsChecked() {
        AweasomePushButton* upper = makeButton();
        AweasomePushButton* lower = makeButton();
        // Qt ignores setChecked() on a button that is not checkable, so both need this before the
        // state can pass from upper to lower.
        upper->setCheckable(true);
        lower->setCheckable(true);
        AweasomeDoubleButtonVertical pair(upper, lower, nullptr);
        QSignalSpy lowerChanged(lower, &AweasomePushButton::checkedChangedSignal);
        upper->setChecked(true);
        QVERIFY(lower->isChecked());
        upper->setChecked(false);
        QVERIFY(!lower->isChecked());
        QCOMPARE(lowerChanged.count(), 2);
    }

    void caretMenu() {
        QWidget window;
        window.resize(300, 200);
        AweasomePushButton* upper = makeButton(&window);
        auto* pair = new AweasomeDoubleButtonVertical_PopupMenu(upper, &window);
        QCOMPARE(pair->getButtonTwo()->getFaIcon(), fa::caretdown);
        AweasomePopupMenuColumnar* menu = pair->getMenu();
        QVERIFY(menu && menu->getDistantParent());
        QCOMPARE(menu->parent(), upper);
        menu->addAction(QStringLiteral("First"));
        window.show();
        pair->downButtonClick(nullptr);
        QTRY_VERIFY(menu->isVisible());
        pair->downButtonClick(nullptr);
        QTRY_VERIFY(!menu->isVisible());
        pair->setMenuXoffset(12);
        QCOMPARE(pair->getMenuXoffset(), 12);
        // A new menu replaces and deletes the old one.
        QPointer<AweasomePopupMenuColumnar> old(menu);
        pair->setMenu(new AweasomePopupMenuColumnar(upper));
        // Nothing returns to the event loop before this check, so the old menu must be deleted at
        // once; deleteLater() would fail it.
        QVERIFY(old.isNull());
        pair->setMenu(nullptr);
        QVERIFY(pair->getMenu());
    }

    void fastSearchClear() {
        AweasomeFastSearch search(nullptr);
        search.resize(200, 40);
        // isVisible() is false for any child of a hidden window, so the search box is shown before
        // the clear button is checked.
        search.show();
        QSignalSpy edited(search.lineEdit, &QLineEdit::textEdited);
        QTest::keyClicks(search.lineEdit, "ab");
        QVERIFY(search.getClearButton()->isVisible());
        // Typing "ab" already gave one textEdited per key; dropping those leaves only the signal
        // from the clear button to count.
        edited.clear();
        search.getClearButton()->click();
        QVERIFY(search.lineEdit->text().isEmpty());
        QVERIFY(!search.getClearButton()->isVisible());
        // QLineEdit sends textEdited for typing and not for setText() or clear(), so the clear
        // button has to see that listeners get it, once and with empty text.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first().first().toString(), QString());
        QVERIFY(search.lineEdit->styleSheet().endsWith(" QWidget { padding: 0px 22px 0px 0px; }"));
        QCOMPARE(search.getAwesomeBtn_search()->getFaIcon(), fa::search);
    }
};
HX_TEST(TestRibbonControls)
#include "tst_ribboncontrols.moc"
