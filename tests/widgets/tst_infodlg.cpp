// Message and question boxes and the input prompts: result codes, keys,
// the "Do not ask me again" tick, geometry at two interface scales and what
// the prompts copy out.
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"

#include "settings/CAppSettings.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CPasswordLineEdit.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

using hxtest::buttonWithText;
using hxtest::whenModal;
using Launcher = std::function<int(CAppSettings*)>;
// What the test does in the open box: press a button by its text, or close
// the window ("close").
Q_DECLARE_METATYPE(Launcher)

namespace {
// Presses the keys that must do nothing, with the focus on the box and on
// its first button, and reports whether the box is still open.
bool survivesKeys(CInfoDlgWin* frame) {
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // tried. A plain QDialog would close on Escape and press its default button on Enter; the
    // boxes here must do neither.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(frame, Qt::Key(key));
        // A key sent to the frame and a key sent to a focused button take different paths, so the
        // same key is tried both ways. findChild returns the first button it meets, or null for a
        // box without one, and then just the frame is tested.
        if (QPushButton* button = frame->getContent()->findChild<QPushButton*>()) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key(key));
        }
        // Stops at the first key that closes the box, because later keys would go to a hidden
        // window and prove nothing.
        if (!frame->isVisible()) {
            return false;
        }
    }
    return true;
}

// Ends the modal call the test is waiting in, so it belongs at the end of a callback. The result
// code of the launch then depends on what was pressed here.
void finish(CInfoDlgWin* frame, const QString& action) {
    // The comparison is case-sensitive: "close" closes the window, while "Close" falls through and
    // presses the button with that text. Several tables hold both, as in "files closed" and "files
    // Close".
    if (action == QLatin1String("close")) {
        frame->close();
        return;
    }
    QPushButton* button = buttonWithText(frame->getContent(), action);
    // A button that exists but is hidden counts as missing, since a user could not press it. The
    // action is the failure message, so the log names the button that was wanted.
    QVERIFY2(button && button->isVisible(), qPrintable(action));
    button->click();
}

// Returns null when the box has no such tick, and also finds one that is hidden, so callers test
// isVisible() separately.
AweasomeCheckBox* dontAskBox(CInfoDlgWin* frame) { return frame->getContent()->findChild<AweasomeCheckBox*>(); }
} // namespace

// Boxes are driven from inside: a callback is handed to whenModal first, then the blocking static
// call opens the box, the callback acts on it and closes it, and the call returns its code. Values
// seen in the open box go into locals captured by reference and are mostly checked after the
// return. Being a Q_OBJECT class in a .cpp, it needs the .moc include at the end.
class TestInfoDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

private slots:
    // Qt Test runs this before every data row as well as every plain test, so a scale, margin or
    // folder changed by one row does not reach the next.
    void init() {
        settings = std::make_unique<CAppSettings>(nullptr);
        // Pixel expectations below assume scale 1 unless a test sets its own, so the value is
        // fixed here rather than taken from the settings' own start value.
        settings->uiScale = 1.0;
    }
    void cleanup() { settings.reset(); }

    void resultCodes_data() {
        QTest::addColumn<Launcher>("launch");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        // Stored as Launcher and not as a bare lambda type, because the column is registered and
        // fetched under exactly that metatype.
        const Launcher info = [](CAppSettings* s) { return CInfoDlgWin::showInfoMessageBox("T", "x", s); };
        const Launcher ask = [](CAppSettings* s) { return CInfoDlgWin::showAskMessageBox("T", "x", s); };
        const Launcher print = [](CAppSettings* s) { return CInfoDlgWin::showAskMessagePrint(s); };
        const Launcher update = [](CAppSettings* s) { return CInfoDlgWin::showAskMessageUpdate("T", "x", s); };
        const Launcher files = [](CAppSettings* s) { return CInfoDlgWin::showAskAddUserFiles("T", "x", s); };
        const Launcher notice = [](CAppSettings* s) { return CInfoDlgWin::showAskMessageUpdateInfo("T", "x", s); };
        // Two overloads share one name and differ by an extra QString after the settings. The rows
        // below expect the second button to read "Ok" in this form and "Cancel" in the other, so
        // mixing them up changes what the user sees.
        const Launcher customPic = [](CAppSettings* s) {
            return CInfoDlgWin::showCustomMessageBox("T", "x", "Go", s, QString(), nullptr, QString());
        };
        const Launcher custom = [](CAppSettings* s) {
            return CInfoDlgWin::showCustomMessageBox("T", "x", "Go", s, nullptr, QString());
        };
        QTest::addRow("info Ok") << info << "Ok" << 0;
        QTest::addRow("info closed") << info << "close" << -1;
        QTest::addRow("ask Yes") << ask << "Yes" << 0;
        QTest::addRow("ask No") << ask << "No" << -1;
        QTest::addRow("ask closed") << ask << "close" << -1;
        // Both print buttons are real answers, 0 and -1, so closing the window needs a code of its
        // own, -2. In the other boxes of this table closing gives -1, the same as the refusing
        // button, and a caller cannot tell the two apart.
        QTest::addRow("print Selected") << print << "Selected" << 0;
        QTest::addRow("print Visible") << print << "Visible" << -1;
        QTest::addRow("print closed") << print << "close" << -2;
        QTest::addRow("update Yes") << update << "Yes" << 0;
        QTest::addRow("update No") << update << "No" << -1;
        // A third answer gets a positive code, 1, so a caller that tests just for 0 would treat
        // Download like a refusal.
        QTest::addRow("update Download") << update << "Download" << 1;
        QTest::addRow("files Shortcut") << files << "Shortcut" << 0;
        QTest::addRow("files Copy") << files << "Copy" << 1;
        QTest::addRow("files Close") << files << "Close" << -1;
        QTest::addRow("files closed") << files << "close" << -1;
        QTest::addRow("notice Manual Download") << notice << "Manual Download" << 0;
        QTest::addRow("notice Close") << notice << "Close" << -1;
        QTest::addRow("notice closed") << notice << "close" << -1;
        QTest::addRow("custom picture form Go") << customPic << "Go" << 0;
        QTest::addRow("custom picture form default second is Ok") << customPic << "Ok" << -1;
        QTest::addRow("custom plain form default second is Cancel") << custom << "Cancel" << -1;
        QTest::addRow("custom closed") << custom << "close" << -1;
    }
    void resultCodes() {
        QFETCH(Launcher, launch);
        QFETCH(QString, action);
        QFETCH(int, expected);
        bool survived = false;
        // Registered before the launch, because the launch does not return until the box is
        // closed. The locals captured by reference stay alive for the same reason.
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            survived = survivesKeys(frame);
            finish(frame, action);
        });
        QCOMPARE(launch(settings.get()), expected);
        // Checked after the result so that the callback can still finish the box when a key has
        // failed; survived also stays false if the callback did not run at all.
        QVERIFY(survived);
    }

    void whatsNewLeavesNoticeOpen() {
        bool stillOpen = false;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            // Unlike the other two buttons of this notice, this one must not end the modal call.
            // The visibility is read straight after the click and before the test closes the
            // window itself.
            buttonWithText(frame->getContent(), "What's New?")->click();
            stillOpen = frame->isVisible();
            frame->close();
        });
        // Has to stand before the launch, as the message is printed while the box is open. Qt Test
        // fails the test when an announced message does not arrive, so this also proves that the
        // click reached the handler.
        QTest::ignoreMessage(QtDebugMsg, "CInfoDlg::OnWhatNes() no what's-new address set");
        QCOMPARE(CInfoDlgWin::showAskMessageUpdateInfo("T", "x", settings.get()), -1);
        QVERIFY(stillOpen);
    }

    void dontAskReachesCaller_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("expected");
        QTest::addRow("ticked, No") << "No" << true << -1;
        QTest::addRow("ticked, Yes") << "Yes" << true << 0;
        // The tick is reported even when the question was refused by closing the window: the
        // result is -1 and the flag still becomes true. A caller should therefore read the flag
        // whatever the code is.
        QTest::addRow("ticked, closed") << "close" << true << -1;
        QTest::addRow("not ticked, Yes") << "Yes" << false << 0;
    }
    void dontAskReachesCaller() {
        QFETCH(QString, action);
        QFETCH(bool, tick);
        QFETCH(int, expected);
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            AweasomeCheckBox* box = dontAskBox(frame);
            QVERIFY(box && box->isVisible());
            if (tick) {
                box->click();
            }
            finish(frame, action);
        });
        // Starts at the opposite of the expected value, so the comparison passes only if the box
        // wrote the flag. In the row "not ticked, Yes" it starts as true and must come back as
        // false.
        bool dontAsk = !tick;
        QCOMPARE(CInfoDlgWin::showAskMessageBox("T", "x", settings.get(), nullptr, &dontAsk), expected);
        QCOMPARE(dontAsk, tick);
    }

    void dontAskHiddenWithoutFlag() {
        bool hidden = false;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            // The tick exists in the box even when no flag pointer is passed; it is just not
            // shown. Testing the pointer first keeps a box without any tick from passing as one
            // that hides it.
            hidden = dontAskBox(frame) && !dontAskBox(frame)->isVisible();
            finish(frame, "Yes");
        });
        QCOMPARE(CInfoDlgWin::showAskMessageBox("T", "x", settings.get()), 0);
        QVERIFY(hidden);
    }

    void addUserFilesTick_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        // The tick is folded into the result by adding 100: Shortcut gives 0 unticked and 100
        // ticked, Copy gives 1 and 101. The refusing code stays -1, so a tick made before closing
        // is lost to the caller.
        QTest::addRow("Shortcut") << "Shortcut" << 100;
        QTest::addRow("Copy") << "Copy" << 101;
        QTest::addRow("Close") << "Close" << -1;
        QTest::addRow("closed") << "close" << -1;
    }
    void addUserFilesTick() {
        QFETCH(QString, action);
        QFETCH(int, expected);
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            dontAskBox(frame)->click();
            finish(frame, action);
        });
        QCOMPARE(CInfoDlgWin::showAskAddUserFiles("T", "x", settings.get()), expected);
    }

    void geometry_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QRect>("ok");
        QTest::addColumn<QRect>("cancel");
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QString>("font");
        QTest::addRow("400 at 1") << 1.0 << 400 << QSize(400, 230) << QRect(210, 200, 80, 20)
                                  << QRect(110, 200, 80, 20) << QRect(16, 20, 368, 150) << "font-size: 12px;";
        QTest::addRow("400 at 1.5") << 1.5 << 400 << QSize(600, 345) << QRect(315, 300, 120, 30)
                                    << QRect(165, 300, 120, 30) << QRect(16, 20, 568, 265) << "font-size: 18px;";
        QTest::addRow("500 at 1.5") << 1.5 << 500 << QSize(750, 345) << QRect(390, 300, 120, 30)
                                    << QRect(240, 300, 120, 30) << QRect(16, 20, 718, 265) << "font-size: 18px;";
        // This scale shows the rounding. The height is 230 * 1.25 = 287.5, cut to 287; the
        // button's y is then 287 - 37.5 = 249.5, cut to 249, where scaling 200 directly would give
        // 250. The text keeps unscaled margins: 500 - 32 = 468 wide and 287 - 80 = 207 high.
        QTest::addRow("400 at 1.25") << 1.25 << 400 << QSize(500, 287) << QRect(262, 249, 100, 25)
                                     << QRect(137, 249, 100, 25) << QRect(16, 20, 468, 207) << "font-size: 15px;";
    }
    void geometry() {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(QSize, box);
        QFETCH(QRect, ok);
        QFETCH(QRect, cancel);
        QFETCH(QRect, text);
        QFETCH(QString, font);
        // Must be set before the frame is built, since the sizes compared below are already in
        // place after construction; the box is not shown in this test.
        settings->uiScale = scale;
        CInfoDlgWin frame(settings.get(), nullptr, 0, width);
        CInfoDlg* c = frame.getContent();
        QCOMPARE(frame.size(), box);
        // Equal minimum, maximum and current size is what makes the box impossible to resize.
        QCOMPARE(frame.minimumSize(), box);
        QCOMPARE(frame.maximumSize(), box);
        QCOMPARE(c->okButton->geometry(), ok);
        QCOMPARE(c->cancelButton->geometry(), cancel);
        QCOMPARE(c->textLabel->geometry(), text);
        QCOMPARE(c->textLabel->styleSheet(), font);
        // Dynamic properties are looked up by name, and one that was not set reads as false, so a
        // misspelt name would show up here rather than at compile time.
        QCOMPARE(frame.property("CInfoDlgWin_").toBool(), true);
        QCOMPARE(c->okButton->property("theUpperCase2").toBool(), true);
        QCOMPARE(frame.windowTitle(), QStringLiteral("Information"));
    }

    void scaleArgumentReplacesSetting_data() {
        QTest::addColumn<double>("argument");
        QTest::addColumn<double>("used");
        QTest::addRow("0 takes the setting") << 0.0 << 1.5;
        QTest::addRow("1 replaces it") << 1.0 << 1.0;
        QTest::addRow("2 replaces it") << 2.0 << 2.0;
    }
    void scaleArgumentReplacesSetting() {
        QFETCH(double, argument);
        QFETCH(double, used);
        // Differs from the replacing arguments 1 and 2, so no row can pass by taking the wrong
        // source. The widths come out as 600 for argument 0, 400 for 1 and 800 for 2.
        settings->uiScale = 1.5;
        CInfoDlgWin frame(settings.get(), nullptr, argument, 400);
        QCOMPARE(frame.getContent()->scale, used);
        QCOMPARE(frame.width(), int(400 * used));
    }

    void boxPositions_data() {
        QTest::addColumn<double>("scale");
        QTest::addRow("1") << 1.0;
        QTest::addRow("1.5") << 1.5;
    }
    void boxPositions() {
        QFETCH(double, scale);
        settings->uiScale = scale;
        // Cuts the fraction off instead of rounding, as the boxes do: 115 * 1.5 = 172.5 becomes
        // 172. Rounding here would move the expected places by a pixel.
        const auto s = [scale](int n) { return int(n * scale); };
        QPoint infoOk;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            infoOk = frame->getContent()->okButton->pos();
            frame->close();
        });
        CInfoDlgWin::showInfoMessageBox("T", "x", settings.get());
        // Centred: the Ok button moved 50 * s to the left.
        QCOMPARE(infoOk, QPoint(int(s(400) / 2 + 10 * scale - 50 * scale), int(s(230) - 30 * scale)));

        QPoint check;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            check = dontAskBox(frame)->pos();
            frame->close();
        });
        bool flag = false;
        CInfoDlgWin::showAskMessageBox("T", "x", settings.get(), nullptr, &flag);
        const int okY = int(s(230) - 30 * scale);
        // Tick and buttons share the left edge of a row of three 115-wide columns with two gaps of
        // 10 and 10 more, even though this box asks just Yes or No. At 1.5 that is (600 - 30 -
        // 516) / 2 = 27, and y is 300 - 45 = 255.
        QCOMPARE(check, QPoint((s(400) - 30 - 3 * s(115)) / 2, int(okY - 30 * scale)));

        QList<QRect> choices;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            for (const char* text : {"Shortcut", "Copy", "Close"}) {
                choices << buttonWithText(frame->getContent(), text)->geometry();
            }
            frame->close();
        });
        CInfoDlgWin::showAskAddUserFiles("T", "x", settings.get());
        const int bw = s(115);
        // The gaps between the buttons stay 10 pixels at any scale while the buttons grow. At 1.5
        // the width is 172, z is (750 - 30 - 516) / 2 = 102, and the buttons start at 102, 284 and
        // 466.
        const int z = (s(500) - 30 - 3 * bw) / 2;
        QCOMPARE(choices.value(0), QRect(z, okY, bw, s(20)));
        QCOMPARE(choices.value(1), QRect(z + bw + 10, okY, bw, s(20)));
        QCOMPARE(choices.value(2), QRect(z + 2 * bw + 20, okY, bw, s(20)));

        QList<int> noticeX;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            for (const char* text : {"Manual Download", "What's New?", "Close"}) {
                noticeX << buttonWithText(frame->getContent(), text)->x();
            }
            frame->close();
        });
        CInfoDlgWin::showAskMessageUpdateInfo("T", "x", settings.get());
        // Here the outer margins are fixed at 40 pixels and the gaps take what is left. At scale 1
        // the gap is (500 - 80 - 345) / 2 = 37.5, cut to 37, which puts the buttons at 40, 192 and
        // 344.
        const int gap = int((s(500) - 80 - 3 * bw) * 0.5);
        QCOMPARE(noticeX, (QList<int>{40, 40 + bw + gap, 40 + 2 * (bw + gap)}));
    }

    void centredOnGrandparent() {
        QWidget window;
        window.setGeometry(20, 30, 600, 400);
        auto* panel = new QWidget(&window);
        panel->setGeometry(10, 10, 50, 50);
        // The parent handed over is the small panel, but the box is centred on the window that
        // holds it: x is 20 + 100 = 120 and y is 30 + 85 = 115. Centring on the panel would give
        // another place, so the test tells the two apart.
        CInfoDlgWin frame(settings.get(), panel, 0, 400);
        QCOMPARE(frame.pos(), QPoint(20 + (600 - 400) / 2, 30 + (400 - 230) / 2));
        CInfoDlgWin alone(settings.get(), nullptr, 0, 400);
        QCOMPARE(alone.pos(), QPoint(0, 0));
    }

    void enterName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("nameResult");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<int>("filterResult");
        QTest::addRow("a name") << "Coins" << "Ok" << 0 << "Coins" << 0;
        // The two prompts differ in this row: the name prompt reports 101 for an empty name, the
        // filter prompt plain 0. In both the caller's string is overwritten, so after 101 the old
        // name is gone.
        QTest::addRow("empty name") << "" << "Ok" << 101 << "" << 0;
        QTest::addRow("cancelled") << "Coins" << "Cancel" << -1 << "old" << -1;
        QTest::addRow("closed") << "Coins" << "close" << -1 << "old" << -1;
    }
    void enterName() {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(int, nameResult);
        QFETCH(QString, nameAfter);
        QFETCH(int, filterResult);
        // One callback serves one modal call, so drive() is called again before the second prompt.
        // Both prompts must open with the caller's old name in the line.
        const auto drive = [&] {
            whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
                auto* edit = frame->getContent()->findChild<QLineEdit*>();
                QCOMPARE(edit->text(), QStringLiteral("old"));
                QVERIFY(survivesKeys(frame));
                edit->setText(typed);
                finish(frame, action);
            });
        };
        QString name = "old";
        drive();
        QCOMPARE(CInfoDlgWin::showEnterNameDlg(settings.get(), name), nameResult);
        QCOMPARE(name, nameAfter);
        // Put back because the first prompt may have changed it, and the callback expects to find
        // "old" again.
        name = "old";
        drive();
        QCOMPARE(CInfoDlgWin::showReqFilterNameDlg(settings.get(), name), filterResult);
        QCOMPARE(name, nameAfter);
    }

    void passwordPromptStartsEmpty() {
        settings->uiScale = 1.5;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            auto* edit = frame->getContent()->findChild<QLineEdit*>();
            QVERIFY(edit->text().isEmpty());
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // The prompt scales its line from 10, 70, 380, 22: times 1.5 that gives 15, 105, 570,
            // 33.
            QCOMPARE(edit->geometry(), QRect(15, 105, 570, 33));
            QCOMPARE(frame->windowTitle(), QStringLiteral("Password request"));
            edit->setText("secret");
            finish(frame, "Ok");
        });
        // A filled string goes in while the line must open empty, which shows that an earlier
        // password is not displayed. Ok replaces the string; the cancelled second prompt must
        // leave "secret" in place.
        QString password = "previous";
        QCOMPARE(CInfoDlgWin::showReqPasswordDlg(settings.get(), password), 0);
        QCOMPARE(password, QStringLiteral("secret"));
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            frame->getContent()->findChild<QLineEdit*>()->setText("other");
            finish(frame, "Cancel");
        });
        QCOMPARE(CInfoDlgWin::showReqPasswordDlg(settings.get(), password), -1);
        QCOMPARE(password, QStringLiteral("secret"));
    }

    // Both password boxes open with the cursor in their first field, so what
    // is typed goes there; Enter still leaves the box open.
    void passwordPromptsTakeWhatIsTyped_data() {
        QTest::addColumn<bool>("change");
        QTest::addRow("password request") << false;
        QTest::addRow("change of password") << true;
    }
    void passwordPromptsTakeWhatIsTyped() {
        QFETCH(bool, change);
        bool active = false;
        bool focused = false;
        bool openAfterEnter = false;
        // The box is always closed from here, so a failure cannot leave it open.
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            // value(0) gives null for an empty list where an index would assert, and the null is
            // then caught by the focus test.
            QLineEdit* first = change ? frame->getContent()->findChildren<CPasswordLineEdit*>().value(0)
                                      : frame->getContent()->findChild<QLineEdit*>();
            // Keyboard focus belongs to the active window, and activation arrives through the
            // event loop. Asking for the focus widget without waiting could find none.
            active = QTest::qWaitForWindowActive(frame);
            focused = first && QApplication::focusWidget() == first;
            if (focused) {
                QTest::keyClicks(first, "typed");
                QTest::keyClick(first, Qt::Key_Return);
                openAfterEnter = frame->isVisible();
            }
            finish(frame, "Ok");
        });
        QString password;
        QString newPassword;
        QString repeated;
        const int result = change ? CInfoDlgWin::showReqNewPasswordDlg(settings.get(), password, newPassword, repeated)
                                  : CInfoDlgWin::showReqPasswordDlg(settings.get(), password);
        // Checked from cause to effect: an inactive window explains missing focus, and missing
        // focus explains missing text, so the first failure names the real reason.
        QVERIFY(active);
        QVERIFY(focused);
        QVERIFY(openAfterEnter);
        // In the change-of-password row the other two fields are left empty and Ok still returns
        // 0, so the prompt does not insist on them.
        QCOMPARE(result, 0);
        QCOMPARE(password, QStringLiteral("typed"));
    }

    // The name prompts open with the cursor in their line: what is typed
    // is the name.
    void namePromptsTakeWhatIsTyped_data() {
        QTest::addColumn<bool>("filter");
        QTest::addRow("new filter") << true;
        QTest::addRow("edit name") << false;
    }
    void namePromptsTakeWhatIsTyped() {
        QFETCH(bool, filter);
        bool active = false;
        bool focused = false;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            auto* edit = frame->getContent()->findChild<QLineEdit*>();
            active = QTest::qWaitForWindowActive(frame);
            focused = edit && QApplication::focusWidget() == edit;
            // Typing happens only with the focus in the line, so the text cannot be credited to a
            // prompt that would have ignored a user's keys.
            if (focused) {
                QTest::keyClicks(edit, "Silver");
            }
            finish(frame, "Ok");
        });
        QString name;
        const int result = filter ? CInfoDlgWin::showReqFilterNameDlg(settings.get(), name)
                                  : CInfoDlgWin::showEnterNameDlg(settings.get(), name);
        QVERIFY(active);
        QVERIFY(focused);
        QCOMPARE(result, 0);
        QCOMPARE(name, QStringLiteral("Silver"));
    }

    // A message longer than the box scrolls inside it, whole; a short one
    // stands as before.
    void longMessageScrolls_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::addRow("one line") << 1 << false;
        QTest::addRow("240 names") << 240 << true;
    }
    void longMessageScrolls() {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QStringList names;
        for (int i = 0; i < lines; ++i) {
            names << QStringLiteral("/home/collector/pictures/cover%1.png").arg(i);
        }
        const QString text = names.join(QLatin1Char('\n'));
        bool scrolled = false;
        bool whole = false;
        bool inside = false;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            CInfoDlg* c = frame->getContent();
            auto* area = c->findChild<QScrollArea*>(QStringLiteral("textScroll"));
            // A scroll bar's maximum rises above 0 only when the content is taller than the view,
            // so an area that is present but has nothing to scroll counts as not scrolling.
            scrolled = area && area->verticalScrollBar()->maximum() > 0;
            whole = c->textLabel->text() == text;
            // What shows of the text lies within the box, above its button.
            const QWidget* shown = area ? static_cast<QWidget*>(area) : c->textLabel;
            // geometry() is relative to the parent widget, so for a label inside a scroll area it
            // says nothing about the place in the box. That is why the area is measured when there
            // is one.
            inside = shown->geometry().bottom() < c->okButton->y() && shown->geometry().right() <= c->width();
            // With HX_SHOT_DIR set, a picture of the box is saved there for looking at, one per
            // row; without it nothing is written. The save result does not affect the test.
            if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
                frame->grab().save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/long-message-%1.png").arg(lines));
            }
            frame->close();
        });
        CInfoDlgWin::showInfoMessageBox("Import", text, settings.get());
        QCOMPARE(scrolled, scrolls);
        QVERIFY(whole);
        QVERIFY(inside);
    }

    void buttonsFollowTheTextScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addRow("Normal") << 1.0;
        QTest::addRow("Big") << 2.0;
    }
    void buttonsFollowTheTextScale() {
        QFETCH(double, scale);
        settings->uiScale = scale;
        QStringList wrong;
        int buttons = 0;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            for (QPushButton* button : frame->findChildren<QPushButton*>()) {
                if (!button->isVisible()) {
                    continue;
                }
                ++buttons;
                // QFontInfo gives the size of the font really used, also when the requested font
                // was given in points or replaced.
                const int pixels = QFontInfo(button->font()).pixelSize();
                // The text may be off by one pixel because fonts do not come in every size; the
                // height must be exact. At scale 2 that allows 23 to 25 pixels of text and a
                // height of 40.
                if (qAbs(pixels - 12 * scale) > 1 || button->height() != qRound(20 * scale)) {
                    wrong << QStringLiteral("%1: %2 px text, %3 px high")
                                 .arg(button->text())
                                 .arg(pixels)
                                 .arg(button->height());
                }
            }
            if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
                frame->grab().save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/save-question-%1.png").arg(scale));
            }
            frame->close();
        });
        CInfoDlgWin::showAskMessageBoxYesNoCancel("Warning", "Save changes?", settings.get());
        // Without this count a box showing no buttons would leave the list of faults empty and
        // pass.
        QCOMPARE(buttons, 3);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    }

    void newPasswordPromptCopiesFields() {
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            const QList<CPasswordLineEdit*> fields = frame->getContent()->findChildren<CPasswordLineEdit*>();
            // Guards the indexing below. The fields come in the order old, new, repeated, the same
            // order as the arguments.
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields[0]->text(), QStringLiteral("a1"));
            QCOMPARE(fields[1]->text(), QStringLiteral("b2"));
            QCOMPARE(fields[2]->text(), QStringLiteral("c3"));
            QCOMPARE(fields[2]->y(), 165);
            QCOMPARE(frame->getContent()->okButton->property("theUpperCase2").toBool(), false);
            // The two new passwords differ on purpose: the prompt still returns 0 and copies both
            // out, so comparing them is up to the caller.
            fields[1]->setText("new1");
            fields[2]->setText("new2");
            finish(frame, "Ok");
        });
        QString oldPassword = "a1", newPassword = "b2", repeated = "c3";
        QCOMPARE(CInfoDlgWin::showReqNewPasswordDlg(settings.get(), oldPassword, newPassword, repeated), 0);
        QCOMPARE(oldPassword, QStringLiteral("a1"));
        QCOMPARE(newPassword, QStringLiteral("new1"));
        QCOMPARE(repeated, QStringLiteral("new2"));
    }

    void searchPromptInPlainPixels() {
        settings->uiScale = 1.5;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            // With the setting at 1.5 this box keeps its size for scale 1, and its line stays at
            // 10, 70, 380, 22, where the password prompt multiplies the same numbers.
            QCOMPARE(frame->size(), QSize(400, 230));
            auto* combo = frame->getContent()->findChild<AweasomeComboBox*>();
            QCOMPARE(combo->geometry(), QRect(125, 102, 150, 22));
            QCOMPARE(combo->count(), 3);
            QCOMPARE(combo->currentIndex(), 1);
            QCOMPARE(frame->getContent()->findChild<QLineEdit*>()->geometry(), QRect(10, 70, 380, 22));
            combo->setCurrentIndex(2);
            frame->getContent()->findChild<QLineEdit*>()->setText("penny");
            finish(frame, "Ok");
        });
        QString text;
        // Goes in as the entry to select and comes out as the entry chosen, so it must be a valid
        // index into the list passed along.
        int index = 1;
        QCOMPARE(CInfoDlgWin::showReqSearchDlg(settings.get(), text, {"All", "Coins", "Notes"}, index), 0);
        QCOMPARE(index, 2);
        QCOMPARE(text, QStringLiteral("penny"));
    }

    void pageSettings_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QList<double>>("margins");
        QTest::addColumn<bool>("printerLandscape");
        // Typed texts and expected margins run left, right, top, bottom, matching the order of the
        // edits in the box. The "0" must be stored as a real margin and not be mistaken for a
        // failed conversion.
        QTest::addRow("Ok") << "Ok" << QStringList{"1.5", "0.25", "2", "0"} << true
                            << QList<double>{1.5, 0.25, 2, 0} << true;
        // Each margin is judged alone: "x" and "1e" do not convert and leave 0.3 in place, while
        // the valid "3" beside them is still stored.
        QTest::addRow("Ok keeps margins that are no number") << "Ok" << QStringList{"x", "", "1e", "3"} << false
                                                             << QList<double>{0.3, 0.3, 0.3, 3} << false;
        QTest::addRow("Cancel changes nothing") << "Cancel" << QStringList{"1", "1", "1", "1"} << true
                                                << QList<double>{0.3, 0.3, 0.3, 1.0} << false;
        QTest::addRow("closed changes nothing") << "close" << QStringList{"1", "1", "1", "1"} << true
                                                << QList<double>{0.3, 0.3, 0.3, 1.0} << false;
    }
    void pageSettings() {
        QFETCH(QString, action);
        QFETCH(QStringList, typed);
        QFETCH(bool, landscape);
        QFETCH(QList<double>, margins);
        QFETCH(bool, printerLandscape);
        QPrinter printer;
        // Set explicitly, so that a printer left untouched by Cancel can be told from one that was
        // switched to landscape.
        printer.setPageOrientation(QPageLayout::Portrait);
        QStringList captions;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            const QList<QLineEdit*> edits = frame->getContent()->findChildren<QLineEdit*>();
            QCOMPARE(edits.size(), 4);
            for (const QLabel* label : frame->getContent()->findChildren<QLabel*>()) {
                captions << label->text();
            }
            // The lines open with the current settings in their shortest form: 0.3, and "1" for a
            // margin of 1.0.
            QCOMPARE(edits[0]->text(), QStringLiteral("0.3"));
            QCOMPARE(edits[3]->text(), QStringLiteral("1"));
            for (int i = 0; i < 4; ++i) {
                edits[i]->setText(typed[i]);
            }
            const QList<QRadioButton*> radios = frame->getContent()->findChildren<QRadioButton*>();
            QVERIFY(radios[0]->isChecked());
            radios[landscape ? 1 : 0]->setChecked(true);
            finish(frame, action);
        });
        CInfoDlgWin::showAskPageSettings("Page", settings.get(), nullptr, &printer);
        // Each margin box is named by its side.
        for (const char* side : {"Left", "Right", "Top", "Bottom"}) {
            // contains() on a string list compares whole entries, so a caption such as "Left:"
            // would not match. On failure the message lists the captions that were found.
            QVERIFY2(captions.contains(QLatin1String(side)), qPrintable(captions.join('|')));
        }
        QCOMPARE(settings->marginLeft, margins[0]);
        QCOMPARE(settings->marginRight, margins[1]);
        QCOMPARE(settings->marginTop, margins[2]);
        QCOMPARE(settings->marginBottom, margins[3]);
        QCOMPARE(printer.pageLayout().orientation() == QPageLayout::Landscape, printerLandscape);
    }

    void backupFolder_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stored");
        // The stored path uses forward slashes and ends in one, so C:\Backups\hx becomes
        // C:/Backups/hx/. A path that already ends in a slash gets no second one, as the next row
        // shows.
        QTest::addRow("backslashes, Yes") << "C:\\Backups\\hx" << "Yes" << "C:/Backups/hx/";
        QTest::addRow("trailing slash kept") << "/data/backup/" << "Yes" << "/data/backup/";
        QTest::addRow("chooser cancelled") << "" << "Yes" << "/old/";
        QTest::addRow("No keeps the setting") << "/data/new" << "No" << "/old/";
    }
    void backupFolder() {
        QFETCH(QString, chosen);
        QFETCH(QString, action);
        QFETCH(QString, stored);
        settings->backupFolder = "/old/";
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            CInfoDlg* c = frame->getContent();
            QVERIFY(c->pathEdit && c->browseButton);
            QCOMPARE(c->pathEdit->text(), QStringLiteral("/old/"));
            QCOMPARE(c->browseButton->pos(), QPoint(310, 70));
            // Feeds in the folder directly instead of opening a folder chooser, which would be a
            // second modal window. The choice reaches the settings only with Yes; after No they
            // still hold "/old/".
            c->setChosenBackupFolder(chosen);
            finish(frame, action);
        });
        CInfoDlgWin::showAskBokupFolder("Backup", settings.get());
        QCOMPARE(settings->backupFolder, stored);
    }

    void richTextKept() {
        QString shown;
        // Starts at a format the test does not expect, so a callback that did not run fails the
        // comparison.
        Qt::TextFormat format = Qt::PlainText;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            shown = frame->getContent()->textLabel->text();
            format = frame->getContent()->textLabel->textFormat();
            frame->close();
        });
        // The caller escapes the inserted part and leaves its own markup alone. The box must pass
        // both on unchanged: with AutoText the label then draws "New" in bold and shows the tags
        // around "file" as characters.
        CInfoDlgWin::showInfoMessageBox("T", "<b>New</b> " + QString("<i>file</i>").toHtmlEscaped(), settings.get());
        QCOMPARE(shown, QStringLiteral("<b>New</b> &lt;i&gt;file&lt;/i&gt;"));
        QCOMPARE(format, Qt::AutoText);
    }
};
HX_TEST(TestInfoDlg)
#include "tst_infodlg.moc"
