// Combo boxes, check box, spin and time edits, and the mass-edit marking of
// the entry form's line, list and time editors.
#include "tests/common/HxTest.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CComboBox.h"
#include "widgets/CLineEdit.h"
#include "widgets/CTimeEdit.h"

#include <QFrame>
#include <QSignalSpy>
#include <QWheelEvent>
#include <functional>

using EditorAction = std::function<void(QWidget* editor, bool* keyFlag)>;
// The macro lets QTest store this std::function in a data column, as marking_data() does. It must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EditorAction)

namespace {

// Sends one wheel notch towards the user (-120 eighths of a degree, or 15 degrees) straight to the
// widget, which need not be shown. Inside the class the test slot of the same name hides this
// function, so calls there need the leading colons.
void wheel(QWidget* w) {
    QWheelEvent event(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}

// The frame that Qt puts around the list is a child of the combo. Qt creates it on demand, so the
// result is null until then and the tests call showPopup() first.
QFrame* popupContainer(QComboBox* combo) {
    return combo->findChild<QFrame*>();
}

// An unset property reads as an invalid QVariant and so as an empty string, which is how the
// marking table tells an editor outside a form from one that holds false.
QString mark(QWidget* w) {
    return w->property("isMassEdit").toString();
}

} // namespace

// Each test builds its own widgets and the class has no members, so the tests do not depend on
// their order. A slot ending in _data fills the table for the slot it is named after, which then
// runs once per row.
class TestInputs : public QObject {
    Q_OBJECT
private slots:
    // The expected height does not grow in step with the entries: option 3 gives 58 pixels for 3
    // entries but 100, not 193, for 10.
    void popupGeometry_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("height");
        QTest::addRow("option 3, 3 entries") << 3 << 3 << 58;
        QTest::addRow("option 3, 10 entries") << 3 << 10 << 100;
        QTest::addRow("option 6, 10 entries") << 6 << 10 << 170;
        QTest::addRow("option 8, 1 entry") << 8 << 1 << 53;
        QTest::addRow("option 5, first of 10") << 5 << 10 << 100;
        QTest::addRow("option 5, first of 2") << 5 << 2 << 50;
        QTest::addRow("option 7, 1 entry") << 7 << 1 << 40;
        QTest::addRow("option 4, 2 entries") << 4 << 2 << 42;
    }
    void popupGeometry() {
        QFETCH(int, option);
        QFETCH(int, entries);
        QFETCH(int, height);
        QWidget window;
        window.setGeometry(50, 50, 300, 200);
        auto* combo = new AweasomeComboBox(false, QString(), nullptr, &window);
        combo->setGeometry(10, 20, 120, 24);
        for (int i = 0; i < entries; ++i) {
            combo->addItem(QStringLiteral("Entry %1").arg(i));
        }
        combo->setEnablePopupFix(true);
        combo->setPopupFixOption(option);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QFrame* container = popupContainer(combo);
        QVERIFY(container);
        QCOMPARE(container->height(), height);
        QCOMPARE(container->width(), combo->width());
        // int() cuts 0.9 * 24 = 21.6 down to 21, so the expected top is 20 + 21 = 41 pixels below
        // the window's top; rounding would give 42.
        if (option == 3) {
            // The top lies 90 % of the combo's height below the combo's top.
            QCOMPARE(container->y(), window.mapToGlobal(QPoint(10, 20 + int(0.9 * 24))).y());
        }
        combo->hidePopup();
    }

    // The window starts 80 pixels above the screen's bottom. With the combo at 10 and 24 high, 46
    // pixels remain under it, and the five entries have to open upwards.
    void popupOpensAboveNearTheBottom() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int screenHeight = window.screen()->geometry().height();
        window.setGeometry(50, screenHeight - 80, 300, 60);
        QTest::qWait(10);
        auto* combo = new AweasomeComboBox(false, QString(), nullptr, &window);
        combo->setGeometry(10, 10, 120, 24);
        // A child created after its parent was shown stays hidden until it is shown itself.
        // popupGeometry() adds its combo before window.show() and needs no such call.
        combo->show();
        combo->addItems({"a", "b", "c", "d", "e"});
        combo->setEnablePopupFix(true);
        combo->setPopupFixOption(1);
        combo->showPopup();
        QVERIFY(popupContainer(combo)->y() < combo->mapToGlobal(QPoint(0, 0)).y());
        combo->hidePopup();
    }

    // The plain combo has to ignore the notch; it starts in the middle of three entries, so a step
    // either way would show. The font combo has to follow it, and the check is that it left index
    // 1, not where it landed.
    void wheel() {
        AweasomeComboBox combo(false, QString(), nullptr);
        combo.addItems({"a", "b", "c"});
        combo.setCurrentIndex(1);
        ::wheel(&combo);
        QCOMPARE(combo.currentIndex(), 1);
        AweasomeFontComboBox fonts(QString(), nullptr);
        fonts.setCurrentIndex(1);
        ::wheel(&fonts);
        QVERIFY(fonts.currentIndex() != 1);
    }

    // Compares the sheet as text, spaces included, then paints the widgets with grab() so that Qt
    // has to apply it. The counter comes first, so that it also covers the constructors.
    void comboSheets() {
        hxtest::WarningCounter warnings;
        AweasomeComboBox combo(true, QStringLiteral("CInfoDlgWin"), nullptr);
        const QString once = combo.styleSheet();
        QVERIFY(once.startsWith("CInfoDlgWin AweasomeComboBox[AweasomeComboBox_=true]  QAbstractItemView { outline: 0; }"
                                "CInfoDlgWin  AweasomeComboBox[AweasomeComboBox_=true] { border-radius: 0px;  }"));
        QVERIFY(once.contains("::item:selected { background: rgb(70, 70, 70);  color: white;}"));
        QVERIFY(once.contains("> QWidget[popup_=true] { border: 1px solid #aaaaaa; }"));
        QVERIFY(once.endsWith("> QWidget[popup_=true] { padding-top: -1px; padding-bottom: -1px; }"));
        combo.updateStyle();
        // Calling updateStyle() again must give the same text, not append a second copy.
        QCOMPARE(combo.styleSheet(), once);
        // The selectors ask for [AweasomeComboBox_=true], so without this dynamic property on the
        // widget those rules would match nothing.
        QVERIFY(combo.property("AweasomeComboBox_").toBool());
        QVERIFY(combo.view()->property("AweasomeComboBoxView_").toBool());
        combo.addItem("x");
        combo.resize(100, 24);
        combo.grab();
        AweasomeFontComboBox fonts(QStringLiteral("CInfoDlgWin"), nullptr);
        fonts.updateStyle();
        fonts.grab();
        QVERIFY(fonts.getEnablePopupFix());
        QCOMPARE(fonts.getPopupFixOption(), 4);
        QCOMPARE(warnings.count(), 0);
    }

    // The box toggles and emits clicked on the press, where a plain QCheckBox waits for the
    // release. The release must then change nothing, as a second toggle would undo the first.
    void checkBox() {
        AweasomeCheckBox box(QStringLiteral("Do not ask me again"), nullptr);
        QCOMPARE(box.styleSheet(), QStringLiteral("AweasomeCheckBox[AweasomeCheckBox_=true]:hover { background: #ECECEC }"));
        QSignalSpy clicked(&box, &QAbstractButton::clicked);
        QTest::mousePress(&box, Qt::LeftButton);
        QVERIFY(box.isChecked()); // on the press
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toBool(), true);
        QTest::mouseRelease(&box, Qt::LeftButton);
        QVERIFY(box.isChecked());
        QCOMPARE(clicked.count(), 1);
        box.setNeedEmitClickedSignal(false);
        QTest::mousePress(&box, Qt::LeftButton);
        QVERIFY(!box.isChecked());
        QCOMPARE(clicked.count(), 1);
    }

    void spinAndTimeSheets() {
        hxtest::WarningCounter warnings;
        AweasomeSpinBox spin(QStringLiteral("CSettingsDlg"), nullptr);
        const QString base = spin.styleSheet();
        QVERIFY(base.contains("CSettingsDlg QSpinBox[AweasomeSpinBox_=true]::up-button { image: url(''); } "));
        QVERIFY(base.endsWith("border-bottom: 1px solid rgb(142, 142, 142); } "));
        // The spin box adds a new sheet to its base sheet instead of replacing it, so the result
        // is the base followed by the red rule. The time edit below takes its text as given.
        spin.setStyleSheet(QStringLiteral("QSpinBox { color: red; }"));
        QCOMPARE(spin.styleSheet(), base + "QSpinBox { color: red; }");
        QCOMPARE(spin.getPaddingIconLeft(), 1);
        spin.resize(80, 30);
        spin.setEnabled(false);
        spin.grab();
        bool flag = false;
        AweasomeTimeEdit time(QStringLiteral("CEntryDlg"), &flag, nullptr);
        QVERIFY(time.styleSheet().isEmpty()); // the owner applies the default style
        time.setStyleSheet(time.getDefaultStyle());
        QCOMPARE(time.styleSheet(), time.getDefaultStyle());
        QVERIFY(time.getDefaultStyle().startsWith(
            "CEntryDlg QTimeEdit[AweasomeTimeEdit_=true] { background: white; border: none; "
            "border-bottom: 1px solid #6086C5; border-radius: 0px; }"));
        time.resize(80, 30);
        time.grab();
        QCOMPARE(warnings.count(), 0);
    }

    // The marking protocol over the three simple editors.
    void marking_data() {
        // The before and after columns hold the isMassEdit property: true is an unmarked field in
        // a mass edit, true|edited a marked one, false a single record, and an empty cell means
        // that the property is not set.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("before");
        QTest::addColumn<EditorAction>("action");
        QTest::addColumn<QString>("after");
        // A combo has a CLineEdit as a child, while a line editor finds none and is used itself.
        // The combo's inner edit starts read-only and would drop the keys, so it is unlocked
        // first.
        const EditorAction type = [](QWidget* w, bool*) {
            auto* edit = w->findChild<CLineEdit*>() ? w->findChild<CLineEdit*>() : qobject_cast<CLineEdit*>(w);
            edit->setReadOnly(false);
            QTest::keyClicks(edit, "a");
        };
        // In an empty field, so that only the key itself can mark.
        const EditorAction backspace = [](QWidget* w, bool*) {
            static_cast<QLineEdit*>(w)->clear();
            QTest::keyClick(w, Qt::Key_Backspace);
        };
        // Ctrl reaches the editor through the shared flag: the key and mouse events sent here and
        // in the actions below carry no modifier.
        const EditorAction backspaceHeld = [](QWidget* w, bool* flag) {
            static_cast<QLineEdit*>(w)->clear();
            *flag = true;
            QTest::keyClick(w, Qt::Key_Backspace);
        };
        const EditorAction ctrlClick = [](QWidget* w, bool* flag) {
            *flag = true;
            QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        };
        const EditorAction ctrlRightClick = [](QWidget* w, bool* flag) {
            *flag = true;
            QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        };
        // Emits the signal that a user's choice would raise, without opening the popup.
        const EditorAction choose = [](QWidget* w, bool*) { emit static_cast<QComboBox*>(w)->activated(1); };
        const EditorAction browse = [](QWidget* w, bool*) { emit static_cast<QComboBox*>(w)->highlighted(1); };
        const EditorAction stepUp = [](QWidget* w, bool*) { QTest::keyClick(w, Qt::Key_Up); };
        const EditorAction stepUpHeld = [](QWidget* w, bool* flag) {
            *flag = true;
            QTest::keyClick(w, Qt::Key_Up);
        };
        const EditorAction ready = [](QWidget* w, bool*) { static_cast<CTimeEdit*>(w)->ready(); };

        QTest::addRow("line: typing marks") << "line" << "true" << type << "true|edited";
        // The suffix must not pile up: a second edit leaves true|edited as it is.
        QTest::addRow("line: typing again keeps") << "line" << "true|edited" << type << "true|edited";
        QTest::addRow("line: single record") << "line" << "false" << type << "false";
        QTest::addRow("line: outside a form") << "line" << "" << type << "";
        QTest::addRow("line: backspace marks") << "line" << "true" << backspace << "true|edited";
        QTest::addRow("line: backspace with Ctrl") << "line" << "true" << backspaceHeld << "true";
        QTest::addRow("line: Ctrl+click resets") << "line" << "true|edited" << ctrlClick << "true";
        QTest::addRow("line: Ctrl+right click") << "line" << "true|edited" << ctrlRightClick << "true|edited";
        QTest::addRow("line: Ctrl+click, single record") << "line" << "false" << ctrlClick << "false";
        QTest::addRow("combo: choosing marks") << "combo" << "true" << choose << "true|edited";
        QTest::addRow("combo: browsing the list changes nothing") << "combo" << "true" << browse << "true";
        QTest::addRow("combo: typing marks") << "combo" << "true" << type << "true|edited";
        QTest::addRow("combo: Ctrl+click resets") << "combo" << "true|edited" << ctrlClick << "true";
        QTest::addRow("combo: Ctrl+right click") << "combo" << "true|edited" << ctrlRightClick << "true|edited";
        QTest::addRow("combo: single record") << "combo" << "false" << choose << "false";
        QTest::addRow("time: a change marks") << "time" << "true" << stepUp << "true|edited";
        QTest::addRow("time: a change with Ctrl") << "time" << "true" << stepUpHeld << "true";
        QTest::addRow("time: Ctrl+click resets") << "time" << "true|edited" << ctrlClick << "true";
        // ready() takes the mark back, from true|edited to true. In a single record it has to
        // leave false alone.
        QTest::addRow("time: ready") << "time" << "true|edited" << ready << "true";
        QTest::addRow("time: ready, single record") << "time" << "false" << ready << "false";
    }
    void marking() {
        QFETCH(QString, editor);
        QFETCH(QString, before);
        QFETCH(EditorAction, action);
        QFETCH(QString, after);
        // Declared before the window so that it outlives the editor, which is given its address.
        bool keyFlag = false;
        QWidget window;
        QWidget* widget = nullptr;
        if (editor == "line") {
            auto* line = new CLineEdit(&window, &keyFlag);
            connect(line, &QLineEdit::textEdited, line, &CLineEdit::slotEditText);
            line->setText(QStringLiteral("abc"));
            widget = line;
        } else if (editor == "combo") {
            auto* combo = new CComboBox(false, QStringLiteral("CEntryDlg"), nullptr, &keyFlag, &window);
            combo->addItems({"one", "two", "three"});
            QVERIFY(combo->innerLineEdit()->isReadOnly());
            widget = combo;
        } else {
            auto* time = new CTimeEdit(&keyFlag, &window);
            time->setTime(QTime(10, 20, 30));
            widget = time;
        }
        widget->resize(120, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        widget->setFocus();
        // Set after the text, the time, the show and the focus, so that none of these can disturb
        // the starting mark. An empty cell leaves the property unset.
        if (!before.isEmpty()) {
            widget->setProperty("isMassEdit", before);
        }
        action(widget, &keyFlag);
        QCOMPARE(mark(widget), after);
        // A click may have opened the list, so it is closed before the window is destroyed. For
        // the other editors the cast gives null.
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->hidePopup();
        }
    }

    // With the owner as third argument the mark goes to the owner; marking() leaves that argument
    // out and finds the mark on the line itself. Typing one key emits signalMouseClickEv once, and
    // a plain left press emits signalPopup without adding to that count.
    void lineEditSignals() {
        bool keyFlag = false;
        QWidget owner;
        owner.setProperty("isMassEdit", "true");
        CLineEdit line(&owner, &keyFlag, &owner);
        connect(&line, &QLineEdit::textEdited, &line, &CLineEdit::slotEditText);
        QSignalSpy marked(&line, &CLineEdit::signalMouseClickEv);
        QSignalSpy popup(&line, &CLineEdit::signalPopup);
        QTest::keyClicks(&line, "x");
        QCOMPARE(owner.property("isMassEdit").toString(), QStringLiteral("true|edited"));
        QCOMPARE(marked.count(), 1);
        QTest::mousePress(&line, Qt::LeftButton);
        QCOMPARE(popup.count(), 1);
        QCOMPARE(marked.count(), 1);
    }
};
HX_TEST(TestInputs)
#include "tst_inputs.moc"
