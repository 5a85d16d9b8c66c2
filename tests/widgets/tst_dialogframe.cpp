// The frame of a fixed-size dialog: title, size, flags and its place over the
// window that opened it, never at negative coordinates.
#include "tests/common/HxTest.h"

#include "widgets/DialogFrame.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

// Checks dialogframe::place() on plain widgets, then the key filter twice: as the bare function
// swallowsKey() and through DialogFrameWindow's keyPressEvent(). Both key tests share one table of
// keys, so a key added there is tested on both ways. The position tests mostly read the geometry
// place() has set without showing the window, which keeps the window manager from moving it.
class TestDialogFrame : public QObject {
    Q_OBJECT

private slots:
    void titleSizeAndFlags() {
        QWidget frame;
        dialogframe::place(&frame, QStringLiteral("Edit"), 300, 200);
        QCOMPARE(frame.windowTitle(), QStringLiteral("Edit"));
        QCOMPARE(frame.size(), QSize(300, 200));
        // Equal minimum and maximum sizes are what keep the user from resizing the frame.
        QCOMPARE(frame.minimumSize(), QSize(300, 200));
        QCOMPARE(frame.maximumSize(), QSize(300, 200));
        const Qt::WindowFlags flags = frame.windowFlags();
        // The whole type field is compared because the types share bits: Qt::Tool contains the
        // bits of Qt::Dialog and would pass testFlag().
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        // Without this hint Qt would add its default title bar buttons to the ones asked for.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void centredOverOpenerWindow_data() {
        QTest::addColumn<QRect>("opener");
        QTest::addColumn<QPoint>("expected");
        QTest::addRow("larger opener") << QRect(100, 50, 800, 600) << QPoint(350, 250);
        // Halves are cut: (303 - 300) / 2 = 1 and (205 - 200) / 2 = 2, added to the opener's 10,
        // 10.
        QTest::addRow("odd remainder") << QRect(10, 10, 303, 205) << QPoint(11, 12);
        // The centred place would be (100 - 300) / 2 = -100 and (80 - 200) / 2 = -60, so both are
        // raised to 0. In the next row the same offsets leave 300 and 240.
        QTest::addRow("smaller opener at the corner") << QRect(0, 0, 100, 80) << QPoint(0, 0);
        QTest::addRow("smaller opener further in") << QRect(400, 300, 100, 80) << QPoint(300, 240);
    }

    void centredOverOpenerWindow() {
        QFETCH(QRect, opener);
        QFETCH(QPoint, expected);
        QWidget window;
        window.setGeometry(opener);
        // The frame's parent is a widget inside the opener: the whole window counts.
        auto* inner = new QWidget(&window);
        inner->setGeometry(10, 10, 20, 20);
        // Declared after window, so it is destroyed first. Otherwise window would delete its
        // children and with them this object on the stack.
        QWidget frame(inner);
        dialogframe::place(&frame, QStringLiteral("Edit"), 300, 200);
        QCOMPARE(frame.pos(), expected);
    }

    void centredOnScreenWithoutOpener() {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) {
            QSKIP("no screen");
        }
        const QRect area = screen->availableGeometry();
        QWidget frame;
        dialogframe::place(&frame, QStringLiteral("Edit"), 300, 200);
        // The available area may start away from 0, 0, so its origin is added before the limit at
        // 0 is applied.
        QCOMPARE(frame.pos(), QPoint(qMax(0, area.x() + (area.width() - 300) / 2),
                                     qMax(0, area.y() + (area.height() - 200) / 2)));
    }

    // The frames drop the keys that would close or confirm a dialog and
    // leave every other key to the dialog.
    void swallowedKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("swallowed");
        QTest::addRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::addRow("Return") << int(Qt::Key_Return) << true;
        // The keypad's Enter has a key code of its own, so testing for Key_Return alone would let
        // it through.
        QTest::addRow("Enter on the keypad") << int(Qt::Key_Enter) << true;
        QTest::addRow("Space") << int(Qt::Key_Space) << false;
        QTest::addRow("Tab") << int(Qt::Key_Tab) << false;
    }

    void swallowedKeys() {
        QFETCH(int, key);
        QFETCH(bool, swallowed);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // A new event starts out accepted; without this the last check would pass for swallowed
        // keys even if nothing accepted them.
        event.ignore();
        QCOMPARE(dialogframe::swallowsKey(&event), swallowed);
        QCOMPARE(event.isAccepted(), swallowed);
    }

    // The frame windows' base drops the same keys: no reject, no default
    // button; any other key goes on to the dialog.
    void frameWindowDropsTheKeys_data() { swallowedKeys_data(); }
    void frameWindowDropsTheKeys() {
        QFETCH(int, key);
        QFETCH(bool, swallowed);
        // keyPressEvent() is protected; the using line opens it so that the test can call it
        // directly.
        struct Frame : DialogFrameWindow {
            using DialogFrameWindow::keyPressEvent;
        } frame;
        auto* ok = new QPushButton(QStringLiteral("OK"), &frame);
        // With a visible default button, Return or Enter in an ordinary QDialog would click it, so
        // the window is shown before the key is sent.
        ok->setDefault(true);
        QSignalSpy clicked(ok, &QPushButton::clicked);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        event.ignore();
        frame.keyPressEvent(&event);
        // A rejected dialog also has result 0, so only its staying visible shows that Escape did
        // not reject it.
        QVERIFY(frame.isVisible());
        QCOMPARE(frame.result(), 0);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(event.isAccepted(), swallowed);
    }
};
HX_TEST(TestDialogFrame)
#include "tst_dialogframe.moc"
