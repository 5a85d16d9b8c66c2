// The push button: style sheets per state, sizes, hover/press state machine.
#include "tests/common/HxTest.h"
#include "widgets/AweasomeNotificationsPushButton.h"
#include "widgets/AweasomePushButton.h"

#include <QSignalSpy>
#include <functional>

using ButtonOp = std::function<void(AweasomePushButton*)>;
// QTest keeps row values in QVariant, which can hold a std::function only once the type is
// declared to the meta-type system.
Q_DECLARE_METATYPE(ButtonOp)

namespace {

const QColor kGlyph("#4FADD8");
// These pieces are compared as exact text, so the double spaces before some closing braces count,
// and so does the order in which the rows join them.
const QString P = QStringLiteral("QToolButton:pressed { background-color: rgb(200, 200, 200);  }");
const QString B = QStringLiteral("QToolButton { background-color: rgb(255, 255, 255);  }");
// The selector matches on a dynamic property, so this rule has effect only while the property is
// true on the button; defaults() checks that it is set.
const QString T = QStringLiteral("AweasomePushButton[AweasomePushButton_22=true]  QToolTip { color: #000; "
                                 "background-color: #fff; border: 1px solid gray; }");
// The look of a checked button with default colours. rgb(79, 173, 216) is kGlyph (#4FADD8) in
// decimal: without an explicit checked text colour, the glyph colour is used.
const QString K = QStringLiteral("QToolButton { background-color: rgb(255, 255, 255); color: rgb(79, 173, 216); }");

// Once hovered, a button carries text and background colour together in this one rule, which takes
// the place of the separate background rule B.
QString normalRule(const QString& text, const QString& bg) {
    return "QToolButton { color: " + text + "; background-color: " + bg + " }";
}

// The event goes directly to the widget, so the outcome does not depend on where the real pointer
// is.
void enter(QWidget* w) {
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}

// Sent straight to the button, so an open popup elsewhere cannot take it.
void move(QWidget* w, QPoint pos) {
    // No button is held during this move. QApplication discards such moves for a widget without
    // mouse tracking, so the receiver needs tracking switched on.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Puts AweasomePushButton through its appearance and its mouse handling. The appearance is checked
// mainly as text: an operation is run on a new button and the complete style sheet is compared, so
// both the rules and their order are fixed. Further tests check sizes, colours taken over from
// another button and painted images. The mouse tests send enter, move, press and leave events and
// follow the flags and signals that result, with the button's last known mouse position carrying
// over from one step to the next.
class TestPushButton : public QObject {
    Q_OBJECT
private slots:
    // Each row has a list of operations for a new button and the full sheet expected afterwards.
    // The direct enterEvent() and leaveEvent() calls need no window and no pointer.
    void sheets_data() {
        QTest::addColumn<bool>("pressedBackground");
        QTest::addColumn<ButtonOp>("ops");
        QTest::addColumn<QString>("sheet");
        const ButtonOp none = [](AweasomePushButton*) {};
        QTest::addRow("new") << true << none << P + B + T;
        QTest::addRow("new, no pressed rule") << false << none << B + T;
        const ButtonOp coloured = [](AweasomePushButton* b) { b->setTextColor(QColor(255, 0, 0), QColor(0, 0, 255)); };
        QTest::addRow("text colour") << true << coloured << P + B + T + "QToolButton { color: rgb(255, 0, 0); }";
        // The helper is captured by value because the row runs after this function has returned.
        // The first hover changes the form of the sheet: B and the separate colour rule go, and
        // one combined rule at the end takes over.
        QTest::addRow("hovered") << true << ButtonOp([coloured](AweasomePushButton* b) {
            coloured(b);
            b->enterEvent();
        }) << P + T + normalRule("rgb(0, 0, 255)", "rgb(255, 255, 255)");
        // Leaving swaps the colour back to red but keeps the combined form; the sheet does not
        // return to the one before the hover.
        QTest::addRow("hovered, left") << true << ButtonOp([coloured](AweasomePushButton* b) {
            coloured(b);
            b->enterEvent();
            b->leaveEvent();
        }) << P + T + normalRule("rgb(255, 0, 0)", "rgb(255, 255, 255)");
        QTest::addRow("hover never set: black text") << true << ButtonOp([](AweasomePushButton* b) {
            b->enterEvent();
        }) << P + T + normalRule("rgb(0, 0, 0)", "rgb(255, 255, 255)");
        QTest::addRow("checked") << true << ButtonOp([](AweasomePushButton* b) { b->setChecked(true); })
                                 << P + T + K;
        // Hovering leaves the checked colours in force. The only difference from the plain checked
        // sheet is one more space before K.
        QTest::addRow("checked, hovered") << true << ButtonOp([](AweasomePushButton* b) {
            b->setChecked(true);
            b->enterEvent();
        }) << P + T + " " + K;
        // With this switch on, the hover rule takes the place of K, so a checked button looks
        // hovered instead of checked.
        QTest::addRow("checked, hovered, hover over checked") << true << ButtonOp([](AweasomePushButton* b) {
            b->setHoverColorImportantThanChecked(true);
            b->setChecked(true);
            b->enterEvent();
        }) << P + T + normalRule("rgb(0, 0, 0)", "rgb(255, 255, 255)");
        // K stays in the sheet after unchecking. The two rules at the end use the same selector,
        // and in a style sheet the later of two equal rules wins, so the white background and
        // black text take effect.
        QTest::addRow("unchecked again") << true << ButtonOp([](AweasomePushButton* b) {
            b->setChecked(true);
            b->setChecked(false);
        }) << T + K + P + "QToolButton { background-color: rgb(255, 255, 255) }" + "QToolButton { color: rgb(0, 0, 0); }";
        QTest::addRow("disabled text colour") << true << ButtonOp([](AweasomePushButton* b) {
            b->setTextColorDisabled(QColor("#B9B9B9"));
        }) << P + B + T + "QToolButton[enabled=\"false\"] { color: rgb(185, 185, 185) }";
        QTest::addRow("disabled, entered") << true << ButtonOp([](AweasomePushButton* b) {
            b->setEnabled(false);
            b->enterEvent();
        }) << P + T + normalRule("rgb(0, 0, 0)", "rgb(255, 255, 255)");
        // The pressed colour is derived from the second background: green has hue 120, and the
        // expected colour keeps that hue with saturation 20 and value 200. The red first colour,
        // with hue 0, plays no part. K remains because the button is still checked.
        QTest::addRow("pair background on a checked checkable button") << true << ButtonOp([](AweasomePushButton* b) {
            b->setCheckable(true);
            b->setChecked(true);
            b->setBackgroundColor(QColor(255, 0, 0), QColor(0, 255, 0));
        }) << T + K + "QToolButton:pressed { background-color: " + AweasomePushButton::colorRgbStr(QColor::fromHsv(120, 20, 200)) + ";  }";
        // The same outside rule is added before and after the hover, yet it must occur once, at
        // the very end.
        QTest::addRow("outside rules") << true << ButtonOp([](AweasomePushButton* b) {
            b->addStyleSheet("QToolButton { border: none; }");
            b->enterEvent();
            b->addStyleSheet("QToolButton { border: none; }");
        }) << P + T + normalRule("rgb(0, 0, 0)", "rgb(255, 255, 255)") + "QToolButton { border: none; }";
    }
    void sheets() {
        QFETCH(bool, pressedBackground);
        QFETCH(ButtonOp, ops);
        QFETCH(QString, sheet);
        hxtest::WarningCounter warnings;
        AweasomePushButton button(nullptr, fa::home, kGlyph, 0.5, false, pressedBackground);
        ops(&button);
        QCOMPARE(button.styleSheet(), sheet);
        button.resize(60, 30);
        // Painting makes Qt put the sheet to use, so that rules it cannot handle can show up as
        // warnings, which the next line counts.
        button.grab();
        QCOMPARE(warnings.count(), 0);
    }

    void defaults() {
        AweasomePushButton button(nullptr, fa::home, kGlyph, 0.5, false, true);
        QCOMPARE(button.getBackgroundColor(), QColor("white"));
        QCOMPARE(button.getBackgroundColorActive(), QColor("white"));
        // QColor's own comparison also takes the colour model into account, so an HSV colour
        // differs from an RGB one that looks the same. Comparing rgb() values avoids that.
        QCOMPARE(button.getBackgroundColorPressed().rgb(), QColor(200, 200, 200).rgb());
        QCOMPARE(button.getCheckedTextColor(), kGlyph);
        QCOMPARE(button.getMaxIconWidth(), 655534);
        QCOMPARE(button.getIconWidthCorrection(), 4);
        QCOMPARE(button.font().family(), QStringLiteral("Tahoma"));
        QVERIFY(button.getTurnOnDisableEffect());
        QVERIFY(button.isInited());
        QVERIFY(button.property("AweasomePushButton_22").toBool());
    }

    void textWidening() {
        AweasomePushButton button(nullptr, fa::home, kGlyph, 0.5, false, true);
        button.resize(20, 30);
        const QString text = QStringLiteral("A rather long caption");
        button.setText(text);
        // The width is measured with the button's own font, so the expectations hold whichever
        // font the system provides.
        const int tw = button.fontMetrics().horizontalAdvance(text);
        QCOMPARE(button.width(), tw + 15);
        button.setText(QStringLiteral("x"));
        // A shorter text does not shrink the button again.
        QCOMPARE(button.width(), tw + 15);
        AweasomePushButton beside(nullptr, fa::home, kGlyph, 0.5, false, true);
        beside.resize(20, 30);
        beside.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        beside.setText(text);
        QCOMPARE(beside.width(), tw + 10);
        // With the text beside the icon the width is fixed, as the minimum and maximum are equal,
        // and the allowance is 10 instead of 15.
        QCOMPARE(beside.minimumWidth(), beside.maximumWidth());
    }

    void iconSizes() {
        AweasomePushButton button(nullptr, fa::home, kGlyph, 0.5, false, true);
        button.resize(40, 30);
        // The height is the icon scale times the button height, 0.5 * 30 = 15, and the width is 4
        // more, the correction that defaults() reads.
        QCOMPARE(button.iconSize(), QSize(15 + 4, 15));
        button.setMinIconWidth(24);
        button.setIconSize(QSize(100, 20));
        // The requested 100 by 20 does not survive: the minimum of 24 decides, giving a height of
        // 24 and a width of 24 + 4.
        QCOMPARE(button.iconSize(), QSize(28, 24));
        button.setMaxIconWidth(10);
        // Setting a maximum does not change the current icon size by itself. After the minimum is
        // cleared and resize() is called, the scaled 15 is cut to 10, which gives 14 by 10.
        QCOMPARE(button.iconSize(), QSize(28, 24));
        button.setMinIconWidth(0);
        button.resize(40, 30);
        QCOMPARE(button.iconSize(), QSize(14, 10));
        // Puts back the maximum of a new button, so the next result depends on the scale alone:
        // 0.8 * 30 = 24, applied without another resize.
        button.setMaxIconWidth(655534);
        button.setIconScale(0.8);
        QCOMPARE(button.iconSize(), QSize(28, 24));
    }

    void checkedColours() {
        AweasomePushButton button(nullptr, fa::home, kGlyph, 0.5, false, true);
        button.setCheckedColor(QColor(1, 2, 3), QColor(4, 5, 6));
        QCOMPARE(button.getCheckedTextColor(), QColor(4, 5, 6));
        // The button is not checkable, so QAbstractButton leaves its checked state alone. The
        // class's own signal must be emitted all the same, once and with the new value.
        QSignalSpy spy(&button, &AweasomePushButton::checkedChangedSignal);
        button.setChecked(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QVERIFY(!button.isChecked()); // not checkable, but shows the checked look
        QVERIFY(button.styleSheet().endsWith("QToolButton { background-color: rgb(1, 2, 3); color: rgb(4, 5, 6); }"));
        AweasomePushButton other(nullptr, fa::home, kGlyph, 0.5, false, true);
        other.setCheckedColor(&button);
        // Passing a button instead of colours takes over that button's checked colours.
        QCOMPARE(other.getCheckedBackgroundColor(), QColor(1, 2, 3));
    }

    void copiedFromModel() {
        AweasomePushButton model(nullptr, fa::cog, kGlyph, QColor(10, 10, 10), 0.6, false, false);
        model.resize(50, 24);
        model.setTextColor(QColor(1, 1, 1), QColor(2, 2, 2));
        model.setBackgroundColor(QColor(3, 3, 3), QColor(4, 4, 4));
        model.setCheckedColor(QColor(9, 9, 9), QColor(8, 8, 8));
        AweasomePushButton copy(&model, QStringLiteral("Text"), fa::home, nullptr);
        QCOMPARE(copy.getFaIcon(), fa::home);
        QCOMPARE(copy.text(), QStringLiteral("Text"));
        QCOMPARE(copy.height(), 24);
        QCOMPARE(copy.getIconScale(), 0.6);
        QCOMPARE(copy.getTextColorActive(), QColor(2, 2, 2));
        QCOMPARE(copy.getBackgroundColorActive(), QColor(4, 4, 4));
        // The model's checked background (9, 9, 9) is not copied; the copy has the white of a new
        // button. Its checked icon colour is the glyph colour the model was built with. Size,
        // scale and hover colours do come from the model.
        QCOMPARE(copy.getCheckedBackgroundColor(), QColor("white"));
        QCOMPARE(copy.getCheckedIconColor(), kGlyph);
    }

    // Hover, press and mouse area driven by mouse events.
    void stateMachine() {
        QWidget window;
        window.resize(200, 100);
        // The window is the parent and deletes the button, so the test does not.
        auto* button = new AweasomePushButton(&window, fa::home, kGlyph, 0.5, false, true);
        button->resize(60, 30);
        button->setTrackMouse(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy pressSpy(button, &AweasomePushButton::mousePressEventSignal);
        QSignalSpy enterSpy(button, &AweasomePushButton::enterEventSignal);
        QSignalSpy leaveSpy(button, &AweasomePushButton::leaveEventSignal);
        QSignalSpy clickSpy(button, &AweasomePushButton::clickSignal);

        enter(button);
        QVERIFY(button->getMouseEntered());
        QCOMPARE(enterSpy.count(), 1);
        leave(button);
        QVERIFY(!button->getMouseEntered());
        QCOMPARE(leaveSpy.count(), 1);

        // A mouse area: a press outside does nothing but mark the press.
        button->setMouseAreaRect(0, 0, 10, 10);
        button->setMustEmitClickSignal(true);
        // (30, 20) lies outside the 10 by 10 area at the origin. It also becomes the last known
        // position, on which the enter event below depends.
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
        QCOMPARE(pressSpy.count(), 0);
        QVERIFY(!button->isDown());
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
        // Entering while the last position is outside waits for a move inside.
        enter(button);
        QVERIFY(!button->getMouseEntered());
        // The enter event is not lost but kept pending. The move to (40, 20) leaves it so, and the
        // first move into the area completes it.
        QVERIFY(button->getEnterEventWait());
        move(button, QPoint(40, 20));
        QVERIFY(!button->getMouseEntered());
        // QRect::contains() would not accept this point, as the last column and row of such a
        // rectangle are 9. Using it for the area check would break this step.
        move(button, QPoint(10, 10)); // x = left + width counts as inside
        QVERIFY(button->getMouseEntered());
        QVERIFY(!button->getEnterEventWait());
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(pressSpy.count(), 1);
        // Read while the mouse button is still held, so the click signal does not wait for the
        // release that follows.
        QCOMPARE(clickSpy.count(), 1);
        QVERIFY(button->isDown());
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!button->isDown());
        leave(button);
        QVERIFY(!button->getMouseEntered());
        // The check uses the last known position, (5, 5), which leaving the button does not reset.
        QVERIFY(button->checkIsMousePosInMouseAreaRect());
    }

    void enterLeaveCyclesKeepTheSheetLength() {
        AweasomePushButton button(nullptr, fa::home, kGlyph, 0.5, false, true);
        button.setTextColor(QColor(1, 1, 1), QColor(2, 2, 2));
        enter(&button);
        leave(&button);
        // The length is taken after one full cycle because the first hover rewrites the sheet into
        // its combined form. From then on each cycle must replace the rule; a single character
        // added per cycle would make the sheet 10000 longer.
        const int length = button.styleSheet().size();
        for (int i = 0; i < 10000; ++i) {
            enter(&button);
            leave(&button);
        }
        QCOMPARE(button.styleSheet().size(), length);
    }

    // Icon position 2 draws no glyph: it paints like a button without one.
    void paintingModes() {
        hxtest::WarningCounter warnings;
        // Returns a button without a parent; the callers put each one into a unique_ptr, which
        // deletes it.
        auto make = [](fa::icon glyph) {
            auto* b = new AweasomePushButton(nullptr, glyph, QColor(Qt::black), 0.5, false, true);
            b->resize(40, 40);
            return b;
        };
        std::unique_ptr<AweasomePushButton> plain(make(fa::noGlyph)), other(make(fa::home)), shown(make(fa::home));
        other->setIconPos(2);
        QCOMPARE(other->grab().toImage(), plain->grab().toImage());
        // Shows that the glyph is visible at its normal position. Without this, the equality above
        // would also hold if no glyph were ever drawn.
        QVERIFY(shown->grab().toImage() != plain->grab().toImage());
        shown->makeRound(true);
        // The pictures taken in the round and circle modes are not compared with anything. They
        // run the painting code so that the warning count at the end covers it.
        shown->grab();
        shown->makeRound(false);
        shown->setIconCircleBackground(true, QColor(Qt::red));
        shown->setIconAlignVertical(true);
        shown->grab();
        // A right-aligned glyph with a positive right padding stays inside.
        std::unique_ptr<AweasomePushButton> right(make(fa::angledown)), empty(make(fa::noGlyph));
        // Both buttons get the same position and padding, so any difference between their pictures
        // must come from the glyph. Pushed outside the button, it would leave them equal.
        for (AweasomePushButton* b : {right.get(), empty.get()}) {
            b->setIconPos(AweasomePushButton::IconRight);
            b->setPaddingIconRight(20);
        }
        QVERIFY(right->grab().toImage() != empty->grab().toImage());
        AweasomeNotificationsPushButton badge(nullptr, QColor(Qt::red), fa::bello, QColor(Qt::blue), 0.5);
        badge.resize(40, 40);
        badge.grab();
        QCOMPARE(warnings.count(), 0);
    }

    void fontScaling() {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(50);
        scaleFontPixelSizeToMaxTextWidth(&font, QStringLiteral("WWWW"), 40);
        // The size cannot go below 1 pixel, so a font that is still too wide there is accepted.
        QVERIFY(QFontMetrics(font).horizontalAdvance("WWWW") <= 40 || font.pixelSize() == 1);
        QVERIFY(font.pixelSize() < 50);
        // This font is set in points, so its pixelSize() is -1. The function must leave such a
        // font alone, however wide the text is.
        QFont points(QStringLiteral("DejaVu Sans"), 40);
        scaleFontPixelSizeToMaxTextWidth(&points, QStringLiteral("WWWW"), 10);
        QCOMPARE(points.pointSize(), 40);
    }
};
HX_TEST(TestPushButton)
#include "tst_pushbutton.moc"
