// The password field refuses what is not an English letter or digit, typed
// or pasted, and warns without blocking.
#include "tests/common/HxTest.h"

#include "settings/CAppSettings.h"
#include "widgets/CPasswordLineEdit.h"

#include <QClipboard>
#include <QMessageBox>

// Sends synthetic keys and clipboard pastes to a CPasswordLineEdit and compares the text left in
// the field and the state of its warning box. Every test builds its own field on the settings
// object that init() makes, so rows do not affect each other through either. A non-null warning()
// is the sign that input was refused, and closeWarning() disposes of that box once it has been
// examined. The slots ending in _data supply the rows for the slot whose name they extend.
class TestPasswordEdit : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

    // Does nothing when no box is open. If close() only schedules the box for deletion, the flush
    // carries that out at once; otherwise it would wait for a return to the event loop. The null
    // receiver means that pending deletions of all objects are handled, not just the box.
    static void closeWarning(CPasswordLineEdit& edit) {
        if (edit.warning()) {
            edit.warning()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

private slots:
    // Runs before each data row. The fields get a raw pointer to these settings and are locals of
    // the test functions, so they are gone before cleanup() deletes the object.
    void init() { settings = std::make_unique<CAppSettings>(nullptr); }
    void cleanup() { settings.reset(); }

    // Most refused codes are direct neighbours of the accepted ranges: '/' (47) and ':' (58)
    // enclose the digits 48 to 57, '@' (64) and '[' (91) the capitals, '`' (96) and '{' (123) the
    // small letters. An off-by-one in a bound therefore fails a row.
    void isLetterOrNumber_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("0") << int('0') << true;
        QTest::addRow("9") << int('9') << true;
        QTest::addRow("A") << int('A') << true;
        QTest::addRow("z") << int('z') << true;
        QTest::addRow("at sign") << int('@') << false;
        QTest::addRow("opening square bracket") << int('[') << false;
        QTest::addRow("backquote") << int('`') << false;
        QTest::addRow("opening curly brace") << int('{') << false;
        QTest::addRow("slash") << int('/') << false;
        QTest::addRow("colon") << int(':') << false;
        // Unicode counts this character as a letter, so a check based on QChar::isLetter() would
        // wrongly accept it.
        QTest::addRow("e acute") << 0xE9 << false;
    }
    void isLetterOrNumber() {
        QFETCH(int, code);
        QFETCH(bool, allowed);
        QCOMPARE(CPasswordLineEdit::isLetterOrNumber(code), allowed);
    }

    void typing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("warned");
        QTest::addRow("letter") << int(Qt::Key_B) << "b" << "ab" << false;
        QTest::addRow("digit") << int(Qt::Key_7) << "7" << "a7" << false;
        QTest::addRow("accented letter") << int(Qt::Key_Eacute) << QString(QChar(0xE9)) << "a" << true;
        QTest::addRow("hyphen") << int(Qt::Key_Minus) << "-" << "a" << true;
        QTest::addRow("blank") << int(Qt::Key_Space) << " " << "a" << true;
        // Return and Tab carry a control character as their text, so they are refused with a
        // warning like any other character. Backspace and the cursor keys below carry no text.
        QTest::addRow("Return") << int(Qt::Key_Return) << "\r" << "a" << true;
        QTest::addRow("Tab") << int(Qt::Key_Tab) << "\t" << "a" << true;
        QTest::addRow("Backspace") << int(Qt::Key_Backspace) << "" << "" << false;
        // Moving the cursor is no typing: no warning.
        QTest::addRow("Left") << int(Qt::Key_Left) << "" << "a" << false;
        QTest::addRow("Home") << int(Qt::Key_Home) << "" << "a" << false;
        QTest::addRow("End") << int(Qt::Key_End) << "" << "a" << false;
        QTest::addRow("End in an empty field") << int(Qt::Key_End) << "" << "" << false;
    }
    void typing() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(bool, warned);
        CPasswordLineEdit edit(settings.get());
        // The row's name chooses the starting text: a tag ending in "empty field" starts empty,
        // any other with "a". Renaming that row would change what it tests.
        edit.setText(QByteArray(QTest::currentDataTag()).endsWith("empty field") ? "" : "a");
        // The event is built by hand so that key and text can be paired exactly as the row says.
        // sendEvent() delivers it before returning, so the results can be read straight away.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
        QCOMPARE(edit.text(), after);
        QCOMPARE(edit.warning() != nullptr, warned);
        if (warned) {
            QCOMPARE(edit.warning()->text(), QStringLiteral("Incorrect password\nUse English letters and Digits"));
            QVERIFY(edit.warning()->isVisible());
            QCOMPARE(edit.warning()->buttons().first()->text(), QStringLiteral("    OK     "));
        }
        closeWarning(edit);
    }

    void paste_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("warned");
        QTest::addRow("letters and digits") << "abc123" << "xabc123" << false;
        // One bad character refuses the whole paste: the field keeps its "x", and not even "abc"
        // is inserted.
        QTest::addRow("with a blank") << "abc 123" << "x" << true;
        QTest::addRow("beyond Latin-1") << QString::fromUtf8("ab\u0416") << "x" << true;
        QTest::addRow("empty") << "" << "x" << false;
    }
    void paste() {
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        QFETCH(bool, warned);
        QApplication::clipboard()->setText(clipboard);
        CPasswordLineEdit edit(settings.get());
        edit.setText("x");
        QTest::keyPress(&edit, Qt::Key_Control);
        QVERIFY(edit.getCommandHeld());
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), after);
        QCOMPARE(edit.warning() != nullptr, warned);
        // The box is closed before more keys are sent, so the letter typed at the end meets a
        // field without an open warning.
        closeWarning(edit);
        QTest::keyRelease(&edit, Qt::Key_Control);
        QVERIFY(!edit.getCommandHeld());
        // With Control released V types the letter.
        QTest::keyClick(&edit, Qt::Key_V);
        // The earlier text must still be there: "xabc123" becomes "xabc123v", and a field whose
        // paste was refused goes from "x" to "xv".
        QCOMPARE(edit.text(), after + "v");
    }

    // Drag and drop and a context menu would be further ways to put text into the field, next to
    // the typing and pasting tested above.
    void noDropsNoMenu() {
        CPasswordLineEdit edit(settings.get());
        QVERIFY(!edit.acceptDrops());
        QCOMPARE(edit.contextMenuPolicy(), Qt::NoContextMenu);
    }
};
HX_TEST(TestPasswordEdit)
#include "tst_passwordedit.moc"
