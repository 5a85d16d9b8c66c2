// The formula editor and the formula builder: the lists and what a double
// click inserts, the default formula rules, "Set Default", the window and
// the editor's button and marking.
#include "database/CDataFile.h"
#include "entry/CFormulaDlg.h"
#include "entry/CFormulaDlgWin.h"
#include "entry/CFormulaWidget.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CLineEdit.h"

#include <QPushButton>
#include <QSignalSpy>

namespace {

// Tests the formula builder window and the formula widget that opens it, against a small database
// made up of nine fields. Tests of the lists, the layout and "Set Default" create the window
// directly for a field position. Tests of the stored formula go through the widget and runBuilder,
// which works inside the modal window and then looks at the widget afterwards. Positions in the
// header count from 0 but field ids from 1, so position 2 is the formula "Total" with id 3.
struct FormulaFixture {
    // Must stay above db: members are initialised in the order they are declared, and db receives
    // the address of this object.
    CAppSettings settings{nullptr, nullptr};
    CDataFile db{nullptr, &settings, false};

    FormulaFixture() {
        // The order fixes the numbers used in the tests. Numeric fields sit between text, list and
        // formula fields, so the builder's lists have to filter by type and still use the right
        // ids.
        const QList<QPair<int, QString>> fields = {
            {CDataFile::etNumber, "Price"},   {CDataFile::etText, "Notes"},      {CDataFile::etFormula, "Total"},
            {CDataFile::etImageList, "Pics"}, {CDataFile::etInteger, "Count"},   {CDataFile::etTags, "Tags"},
            {CDataFile::etLocation, "Where"}, {CDataFile::etFormula, "Empty"},   {CDataFile::etRating, "Stars"},
        };
        int id = 1;
        for (const auto& field : fields) {
            CDataFile::sdtype def;
            def.type = field.first;
            def.caption = field.second;
            // Position 0 gets id "1", so "Count" at position 4 is f_5 and "Stars" at position 8 is
            // f_9.
            def.fieldId = QString::number(id++);
            db.doc.docHeader << def;
        }
        // The first list value of a formula field serves as its default formula. "Empty" at
        // position 7 gets none, for the case without a default.
        db.doc.docHeader[2].values = QStringList{"f_1 * f_5"};
    }
};

// Returns one text per row for the given role. Spacer rows come out as empty strings, so a
// comparison also checks where they stand.
QStringList rows(QListWidget* list, int role = Qt::DisplayRole) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->data(role).toString();
    }
    return out;
}

// Runs the builder of a formula widget with a test step inside it.
void runBuilder(CFormulaWidget* widget, std::function<void(CFormulaDlg*)> step) {
    // The step has to be set up before the builder opens, because OnEditFormula returns only after
    // the modal window has closed. The step itself must therefore end with a click on Ok or
    // Cancel.
    hxtest::whenModal<CFormulaDlgWin>([step](CFormulaDlgWin* win) { step(win->m_pFormulaDlg); });
    widget->OnEditFormula();
}

} // namespace

class TestFormula : public QObject {
    Q_OBJECT
private slots:
    void lists() {
        FormulaFixture f;
        CFormulaDlgWin win(&f.db, &f.settings, 2, nullptr);
        CFormulaDlg* dlg = win.m_pFormulaDlg;
        const QStringList functions = rows(dlg->m_pFunctionsList);
        QCOMPARE(functions.size(), 26);
        QCOMPARE(functions, CFormulaDlg::functionRows());
        // Row numbers used elsewhere depend on this layout: the nine operator rows include spacers
        // at 5 and 8, and row 14 is Math.max(,).
        QCOMPARE(functions.mid(0, 9), (QStringList{"+", "-", "*", "/", "%", "", "(", ")", ""}));
        QCOMPARE(functions.mid(22), (QStringList{"", "Math.E", "Math.PI", "Math.SQRT2"}));
        // Price, Count and Stars are the numeric fields. The image list and both formula fields
        // appear in neither list, so a formula cannot pick itself or another formula here.
        QCOMPARE(rows(dlg->m_pFieldsList), (QStringList{"Price", "Count", "Stars", "", "Item ID"}));
        // The user role holds the text that a double click inserts, while the display role holds
        // the caption that the user sees.
        QCOMPARE(rows(dlg->m_pFieldsList, Qt::UserRole), (QStringList{"f_1", "f_5", "f_9", "", "item_id"}));
        QCOMPARE(rows(dlg->m_pOtherFieldsList), (QStringList{"Notes", "Tags", "Where"}));
        QVERIFY(dlg->m_pOtherFieldsList->isHidden());
    }

    void doubleClickInserts_data() {
        QTest::addColumn<int>("list"); // 0 fields, 1 functions
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("result");
        QTest::addRow("a field") << 0 << 1 << "ab f_5cd";
        QTest::addRow("Item ID") << 0 << 4 << "ab item_idcd";
        // A spacer has no text to insert and must leave the formula as it is.
        QTest::addRow("the empty row") << 0 << 3 << "ab cd";
        QTest::addRow("Math.max(,)") << 1 << 14 << "ab Math.max(,)cd";
        QTest::addRow("a spacer") << 1 << 5 << "ab cd";
    }
    void doubleClickInserts() {
        QFETCH(int, list);
        QFETCH(int, row);
        QFETCH(QString, result);
        FormulaFixture f;
        CFormulaDlgWin win(&f.db, &f.settings, 2, nullptr);
        CFormulaDlg* dlg = win.m_pFormulaDlg;
        dlg->m_pFormulaEdit->setPlainText("ab cd");
        QTextCursor cursor = dlg->m_pFormulaEdit->textCursor();
        // Position 3 lies between the space and "cd". Inserting f_5 there gives "ab f_5cd", which
        // shows that the text goes in at the cursor and not at the end.
        cursor.setPosition(3);
        dlg->m_pFormulaEdit->setTextCursor(cursor);
        QListWidget* target = list == 0 ? dlg->m_pFieldsList : dlg->m_pFunctionsList;
        // Sending the signal directly avoids having to show the window and work out where the row
        // lies on the screen.
        emit target->itemDoubleClicked(target->item(row));
        QCOMPARE(dlg->m_pFormulaEdit->toPlainText(), result);
    }

    void window() {
        FormulaFixture f;
        CFormulaDlgWin win(&f.db, &f.settings, 2, nullptr);
        QCOMPARE(win.windowTitle(), QString("Edit Formula"));
        QCOMPARE(win.size(), QSize(500, 380));
        // Equal minimum and maximum sizes mean that the user cannot resize the window, so the
        // fixed button positions below stay right.
        QCOMPARE(win.minimumSize(), QSize(500, 380));
        QCOMPARE(win.maximumSize(), QSize(500, 380));
        QCOMPARE(win.m_pFormulaDlg->size(), QSize(500, 380));
        // The buttons are 80 wide with a gap of 20, Cancel on the left. Together they run from 160
        // to 340, which is centred in the width of 500.
        QCOMPARE(win.m_pFormulaDlg->m_pOkButton->geometry(), QRect(260, 350, 80, 20));
        QCOMPARE(win.m_pFormulaDlg->m_pCancelButton->geometry(), QRect(160, 350, 80, 20));
        QVERIFY(win.pos().x() >= 0 && win.pos().y() >= 0);
        // Escape does not close the builder.
        win.show();
        QTest::keyClick(&win, Qt::Key_Escape);
        QVERIFY(win.isVisible());
    }

    void defaultFormula() {
        FormulaFixture f;
        CFormulaWidget widget(nullptr, &f.db, &f.settings, nullptr, 2);
        QSignalSpy updated(&widget, &CFormulaWidget::formulaUpdated);
        // An empty formula opens on the default; Ok unchanged hands back empty.
        QString shown;
        runBuilder(&widget, [&](CFormulaDlg* dlg) {
            shown = dlg->m_pFormulaEdit->toPlainText();
            dlg->m_pOkButton->click();
        });
        QCOMPARE(shown, QString("f_1 * f_5"));
        // The formula stays empty although the builder showed "f_1 * f_5". An empty one means "use
        // the default", so the record still follows a default that is changed later.
        QCOMPARE(widget.m_formula, QString());
        // Ok reports an update even when the formula did not change.
        QCOMPARE(updated.count(), 1);

        // An own formula is kept (trimmed); Cancel changes nothing.
        runBuilder(&widget, [](CFormulaDlg* dlg) {
            dlg->m_pFormulaEdit->setPlainText("  f_1 + 1  ");
            dlg->m_pOkButton->click();
        });
        QCOMPARE(widget.m_formula, QString("f_1 + 1"));
        runBuilder(&widget, [&](CFormulaDlg* dlg) {
            shown = dlg->m_pFormulaEdit->toPlainText();
            dlg->m_pFormulaEdit->setPlainText("other");
            dlg->m_pCancelButton->click();
        });
        QCOMPARE(shown, QString("f_1 + 1"));
        QCOMPARE(widget.m_formula, QString("f_1 + 1"));
        // Two updates from two Ok clicks; the Cancel in between added none.
        QCOMPARE(updated.count(), 2);

        // A field without list values opens an empty builder.
        CFormulaWidget empty(nullptr, &f.db, &f.settings, nullptr, 7);
        runBuilder(&empty, [&](CFormulaDlg* dlg) {
            shown = dlg->m_pFormulaEdit->toPlainText();
            dlg->m_pOkButton->click();
        });
        QCOMPARE(shown, QString());
    }

    void setDefault_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("refresh");
        // The answer decides both effects together. "Yes" replaces the field's default with the
        // trimmed text and asks for a full refresh, while "No" leaves the values and the flag
        // alone.
        QTest::addRow("Yes") << "Yes" << QStringList{"f_1 - 2"} << true;
        QTest::addRow("No") << "No" << QStringList{"f_1 * f_5"} << false;
    }
    void setDefault() {
        QFETCH(QString, answer);
        QFETCH(QStringList, values);
        QFETCH(bool, refresh);
        FormulaFixture f;
        CFormulaDlgWin win(&f.db, &f.settings, 2, nullptr);
        win.m_pFormulaDlg->m_pFormulaEdit->setPlainText(" f_1 - 2 ");
        // Set up before the click below, since the question box is modal and the click does not
        // return until it has been answered.
        hxtest::whenModal<CInfoDlgWin>([answer](CInfoDlgWin* box) {
            hxtest::buttonWithText(box, answer)->click();
        });
        win.m_pFormulaDlg->m_pSetDefaultButton->click();
        QCOMPARE(f.db.doc.docHeader[2].values, values);
        QCOMPARE(f.db.fullRefresh, refresh);
    }

    void noField() {
        FormulaFixture f;
        // Position -1 stands for no field. The window still has to open, and the two slots that
        // need a field must cope without one.
        CFormulaDlgWin win(&f.db, &f.settings, -1, nullptr);
        CFormulaDlg* dlg = win.m_pFormulaDlg;
        dlg->m_pFormulaEdit->setPlainText("x");
        // ignoreMessage also expects the message: the test fails if this exact text is not
        // printed, so it proves that the early exit was taken.
        QTest::ignoreMessage(QtDebugMsg, "void CFormulaDlg::OnDefaultBut()  fidx < 0");
        dlg->OnDefaultBut();
        QCOMPARE(dlg->m_pFormulaEdit->toPlainText(), QString("x"));
        QTest::ignoreMessage(QtDebugMsg, "void CFormulaDlg::OnOk()  fidx < 0");
        dlg->OnOk();
        // Ok still counts as accepted without a field, and the typed text is left as it was.
        QCOMPARE(dlg->m_nResult, 1);
        QCOMPARE(dlg->m_pFormulaEdit->toPlainText(), QString("x"));
    }

    void massEdit() {
        FormulaFixture f;
        // The widget gets a pointer to this flag, so changing the variable later acts on the
        // widget at once.
        bool keyFlag = true;
        CFormulaWidget widget(&keyFlag, &f.db, &f.settings, nullptr, 2);
        widget.setProperty("isMassEdit", "true");
        // With the key held the click only resets; nothing opens.
        widget.pEditButton()->click();
        QCOMPARE(widget.property("isMassEdit").toString(), QString("true"));
        QVERIFY(keyFlag);
        keyFlag = false;
        bool opened = false;
        runBuilder(&widget, [&](CFormulaDlg* dlg) {
            opened = true;
            dlg->m_pCancelButton->click();
        });
        QVERIFY(opened);
        // The builder was cancelled and the mark still changed, so opening it is what counts as an
        // edit here, not a new formula.
        QCOMPARE(widget.property("isMassEdit").toString(), QString("true|edited"));
        // The value line follows the widget's mark when painted.
        widget.resize(200, 24);
        // grab() paints the widget into an image without showing it, and that painting is what
        // passes the mark on to the value line.
        widget.grab();
        QCOMPARE(widget.m_pValueEdit->property("isMassEdit").toString(), QString("true|edited"));
    }

    void buttonLook_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("circle");
        // The side grows with the scale, 25 * 2 = 50, but the circle goes from 0.55 to 0.8 and so
        // does not simply double.
        QTest::addRow("scale 1") << 1.0 << 25 << 0.55;
        QTest::addRow("scale 2") << 2.0 << 50 << 0.8;
    }
    void buttonLook() {
        QFETCH(double, scale);
        QFETCH(int, side);
        QFETCH(double, circle);
        FormulaFixture f;
        // Set before the widget is created, because the size check that follows comes before any
        // layout or resize.
        f.settings.uiScale = scale;
        CFormulaWidget widget(nullptr, &f.db, &f.settings, nullptr, 2);
        QCOMPARE(widget.pEditButton()->size(), QSize(side, side));
        QCOMPARE(widget.pEditButton()->getIconCircleScale(), circle);
        QVERIFY(widget.m_pValueEdit->isReadOnly());
        widget.resize(200, 30);
        widget.show(); // a hidden widget is laid out when it is shown
        // Once laid out, the button is a square as high as the widget, 30 by 30, whatever the
        // scale. The value line gets the remaining 200 - 30 = 170.
        QCOMPARE(widget.m_pValueEdit->geometry(), QRect(0, 0, 170, 30));
        QCOMPARE(widget.pEditButton()->geometry(), QRect(170, 0, 30, 30));
    }
};

HX_TEST(TestFormula)
#include "tst_formula.moc"
