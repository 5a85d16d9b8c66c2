// The string-list editor (Authors): adding with blanks made single, the
// maximum and its message, Del, Clear and Move to First with their questions,
// the button geometry and the mass-edit prologue.
#include "entry/CSLManager.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/CComboBox.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Collects the text of all labels at any depth, so a test can look for a message without knowing
// which label of the box shows it.
QString boxText(QWidget* box) {
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(' ');
}

// Calls OnAdd() directly instead of clicking the button. The call therefore gets through even when
// the button is disabled, which maximum() needs to reach the message.
void addString(CSLManager& editor, const QString& text) {
    editor.m_pCombo->setEditText(text);
    editor.OnAdd();
}

// Has to be called before the step that opens the question, because a modal box blocks that step
// until it is answered. The button text is captured by value, since the handler runs after this
// function has returned.
void answerNextQuestion(const QString& button) {
    hxtest::whenModal<CInfoDlgWin>([button](CInfoDlgWin* box) { hxtest::buttonWithText(box, button)->click(); });
}

} // namespace

// The settings object is shared by all tests of the class, while each test creates its own editor.
// The editors get its address, so it has to outlive them.
class TestSLManager : public QObject {
    Q_OBJECT
    CAppSettings settings{nullptr, nullptr};

private slots:
    void addSimplifies() {
        CSLManager editor(nullptr, nullptr, 16, nullptr, &settings, nullptr, 1.0);
        addString(editor, "  a   b  ");
        QCOMPARE(editor.m_pCombo->currentText(), QString("  a   b  ")); // the input is left as it was
        // Text made up only of blanks is empty once simplified and adds no entry, so the list
        // still holds just "a b".
        addString(editor, "   ");
        QCOMPARE(editor.strings(), QStringList{"a b"});
        QCOMPARE(editor.m_pList->currentRow(), 0);
    }

    void maximum() {
        CSLManager editor(nullptr, nullptr, 16, nullptr, &settings, nullptr, 1.0);
        // With an empty list there is nothing to delete, so the button starts disabled.
        QVERIFY(!editor.delButton()->isEnabled());
        for (int i = 0; i < 16; ++i) {
            addString(editor, QString("name %1").arg(i));
        }
        QCOMPARE(editor.m_pList->count(), 16);
        // The sixteenth string reaches the maximum given to the constructor, and the Add button is
        // switched off at once.
        QVERIFY(!editor.addButton()->isEnabled());
        QString message;
        hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* box) {
            message = boxText(box);
            box->close();
        });
        addString(editor, "one more");
        QVERIFY2(message.contains("You have added max number of strings!"), qPrintable(message));
        QCOMPARE(editor.m_pList->count(), 16);

        // Strings are appended in the order they were added and counted from 0, so row 3 holds
        // "name 3".
        editor.m_pList->setCurrentRow(3);
        answerNextQuestion("Yes");
        editor.OnDelete();
        QCOMPARE(editor.m_pList->count(), 15);
        QVERIFY(!editor.strings().contains("name 3"));
        // Going from 16 to 15 strings makes room again, which has to switch the Add button back
        // on.
        QVERIFY(editor.addButton()->isEnabled());
    }

    void questionsAnsweredNo() {
        CSLManager editor(nullptr, nullptr, 16, nullptr, &settings, nullptr, 1.0);
        addString(editor, "a");
        addString(editor, "b");
        answerNextQuestion("No");
        editor.OnDelete();
        answerNextQuestion("No");
        editor.OnClearAll();
        // The extra parentheses are needed because the comma inside the braces would otherwise
        // split the arguments of the macro.
        QCOMPARE(editor.strings(), (QStringList{"a", "b"}));
        answerNextQuestion("Yes");
        editor.OnClearAll();
        QVERIFY(editor.strings().isEmpty());
        QVERIFY(!editor.clearButton()->isEnabled());
    }

    void moveFirst() {
        CSLManager editor(nullptr, nullptr, 16, nullptr, &settings, nullptr, 1.0);
        for (const char* name : {"a", "b", "c"}) {
            addString(editor, name);
        }
        editor.m_pList->setCurrentRow(2);
        // Row 2 moves to the top, the others keep their order and the selection follows the moved
        // string. No answer is prepared here because the move opens no question.
        editor.OnMoveFirst();
        QCOMPARE(editor.strings(), (QStringList{"c", "a", "b"}));
        QCOMPARE(editor.m_pList->currentRow(), 0);
        // The current row is already the first one, so the second call changes nothing.
        editor.OnMoveFirst();
        QCOMPARE(editor.strings(), (QStringList{"c", "a", "b"}));
    }

    void geometry() {
        CSLManager editor(nullptr, nullptr, 16, nullptr, &settings, nullptr, 1.5);
        QCOMPARE(editor.addButton()->geometry(), QRect(4, 4, 30, 30));
        // The buttons are 30 high with gaps of 7, so each starts 37 below the one before: 4, 41,
        // 78 and 115.
        QCOMPARE(editor.delButton()->geometry(), QRect(4, 41, 30, 30));
        QCOMPARE(editor.clearButton()->geometry(), QRect(4, 78, 30, 30));
        QCOMPARE(editor.moveFirstButton()->geometry(), QRect(4, 115, 30, 30));
        QCOMPARE(editor.m_pCombo->x(), 43);
        editor.resize(300, 200);
        editor.show(); // a hidden widget is laid out when it is shown
        // The list starts at x 43 like the combo box, so a width of 246 ends at 289 and leaves 11
        // of the 300 free on the right.
        QCOMPARE(editor.m_pList->size(), QSize(246, 147));
        QCOMPARE(editor.m_pCombo->size(), QSize(246, 33));

        CSLManager single(nullptr, nullptr, 1, nullptr, &settings, nullptr, 1.0);
        QVERIFY(single.clearButton()->isHidden());
        QVERIFY(single.moveFirstButton()->isHidden());
    }

    void massEdit() {
        // With the flag set, OnAdd() stops after resetting the mark, before it touches the list.
        // The same call goes through once the flag is cleared below.
        bool keyFlag = true;
        CSLManager editor(&keyFlag, nullptr, 16, nullptr, &settings, nullptr, 1.0);
        editor.setProperty("isMassEdit", "true");
        addString(editor, "x");
        QVERIFY(editor.strings().isEmpty()); // a Ctrl/Cmd click only resets
        QCOMPARE(editor.property("isMassEdit").toString(), QString("true"));
        keyFlag = false;
        addString(editor, "x");
        QCOMPARE(editor.strings(), QStringList{"x"});
        QCOMPARE(editor.property("isMassEdit").toString(), QString("true|edited"));
        // The children follow the editor's mark when it paints.
        editor.resize(200, 100);
        // grab() makes the editor paint without being shown, and the children have their new mark
        // only after that.
        editor.grab();
        QCOMPARE(editor.m_pList->property("isMassEdit").toString(), QString("true|edited"));
        QCOMPARE(editor.m_pCombo->property("isMassEdit").toString(), QString("true|edited"));
    }
};

HX_TEST(TestSLManager)
#include "tst_slmanager.moc"
