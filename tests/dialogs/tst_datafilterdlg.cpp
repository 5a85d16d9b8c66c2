// The Filter Editor: the code conversions, the rows of the filter list, the
// condition texts, Add, Apply, Delete, New, Rename, and the folded value.
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"

#include "database/CDataFile.h"
#include "dialogs/CDataFilterDlg.h"
#include "dialogs/CDataFilterDlgWin.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using C = CDataFile;

// Takes plain numbers for both codes, so a test can store codes that the dialog does not know,
// such as operator 11. Members not set here keep their defaults.
C::sFormulaElement element(int flop, int op, int field, const QString& value) {
    C::sFormulaElement e;
    e.flop = flop;
    e.op = C::FILTERS_OP(op);
    e.fieldIndex = field;
    e.value = value;
    return e;
}

// Fields: 0 "Name" String, 1 "Pictures" Image List (not offered), 2 "Year"
// Integer; one filter "Old" with three conditions.
struct FilterFixture {
    // Settings and data are declared before frame so that they outlive the window that points to
    // them.
    CAppSettings settings{nullptr, nullptr};
    C data{nullptr, &settings, false};
    std::unique_ptr<CDataFilterDlgWin> frame;

    FilterFixture() {
        const struct {
            int type;
            const char* caption;
        } fields[] = {{C::etString, "Name"}, {C::etImageList, "Pictures"}, {C::etInteger, "Year"}};
        for (const auto& f : fields) {
            C::sdtype def;
            def.type = f.type;
            def.caption = f.caption;
            // The id is the caption in lower case, so "Year" gets "year".
            def.fieldId = QString(f.caption).toLower();
            data.doc.docHeader.append(def);
        }
        C::sFilter old;
        old.name = "Old";
        // The arguments are link, operator, field and value. Operator 5 is ">" and link 3 is
        // "AND". Operators 0 and 11 and link 5 are outside the known codes, to test the fallback
        // texts.
        old.elements = {element(0, 5, 2, "1900"), element(3, 0, 0, "a"), element(5, 11, 0, "b")};
        data.doc.filters.append(old);
    }
    // The tests change the filters and properties they need before this call, so the dialog starts
    // with them in place.
    CDataFilterDlg* open() {
        frame = std::make_unique<CDataFilterDlgWin>(&data, &settings, nullptr);
        return frame->getContent();
    }
};

// Conditions are a flat list of top-level items, so item i shows condition i of the selected
// filter.
QStringList treeTexts(CDataFilterDlg* dlg) {
    QStringList out;
    for (int i = 0; i < dlg->tree->topLevelItemCount(); ++i) {
        out << dlg->tree->topLevelItem(i)->text(0);
    }
    return out;
}

// Answers the next name prompt with a name (empty: Cancel).
void answerName(const QString& name) {
    // Call this before the click that opens the prompt: the click does not return until the modal
    // prompt closes, so the answer has to come from a timer running in the prompt's own event
    // loop. The name is captured by value because this function has returned by then.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, name] {
        auto* box = qobject_cast<CInfoDlgWin*>(QApplication::activeModalWidget());
        // The prompt is not up yet; the timer keeps running and looks again 20 ms later.
        if (!box || !box->isVisible()) {
            return;
        }
        // Stopped before any button is clicked, so one call answers one prompt and a later tick
        // cannot touch the next one. deleteLater() is used because the timer is still delivering
        // its signal.
        timer->deleteLater();
        timer->stop();
        if (name.isEmpty()) {
            box->getContent()->cancelButton->click();
            return;
        }
        box->findChild<QLineEdit*>()->setText(name);
        box->getContent()->okButton->click();
    });
    timer->start(20);
}

} // namespace

// Row numbers and filter numbers differ throughout: "None" and "Search" take rows 0 and 1, so
// doc.filters.at(i) stands in row i + 2.
class TestDataFilterDlg : public QObject {
    Q_OBJECT
private slots:
    // Each row feeds one number to all four conversions. Stored codes start at 1 and box rows at
    // 0, so a known code c is row c - 1: operators 1 to 10 are rows 0 to 9, links 1 to 4 are rows
    // 0 to 3. Anything outside falls back to the first entry, row 0 or code 1.
    void codeMaps_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("opToID");
        QTest::addColumn<int>("idToOp");
        QTest::addColumn<int>("flopToID");
        QTest::addColumn<int>("idToFlop");
        QTest::addRow("-1") << -1 << 0 << 1 << 0 << 1;
        QTest::addRow("0") << 0 << 0 << 1 << 0 << 1;
        QTest::addRow("1") << 1 << 0 << 2 << 0 << 2;
        QTest::addRow("2") << 2 << 1 << 3 << 1 << 3;
        QTest::addRow("3") << 3 << 2 << 4 << 2 << 4;
        // The upper edge for links: code 4 is the last known one and gives row 3, while row 4 does
        // not exist and gives code 1.
        QTest::addRow("4") << 4 << 3 << 5 << 3 << 1;
        QTest::addRow("5") << 5 << 4 << 6 << 0 << 1;
        QTest::addRow("9") << 9 << 8 << 10 << 0 << 1;
        // The same edge for operators: code 10 gives row 9, but row 10 gives code 1.
        QTest::addRow("10") << 10 << 9 << 1 << 0 << 1;
        QTest::addRow("11") << 11 << 0 << 1 << 0 << 1;
    }
    void codeMaps() {
        QFETCH(int, value);
        QFETCH(int, opToID);
        QFETCH(int, idToOp);
        QFETCH(int, flopToID);
        QFETCH(int, idToFlop);
        QCOMPARE(CDataFilterDlg::opToID(value), opToID);
        QCOMPARE(CDataFilterDlg::idToOp(value), idToOp);
        QCOMPARE(CDataFilterDlg::flopToID(value), flopToID);
        QCOMPARE(CDataFilterDlg::idToFlop(value), idToFlop);
    }

    // The rows, the fields offered, and the conditions' texts: unknown codes
    // show as "Equal" and "OR", the first condition without its link.
    void listsAndTexts() {
        FilterFixture f;
        CDataFilterDlg* dlg = f.open();
        QCOMPARE(dlg->filterList->count(), 3);
        QCOMPARE(dlg->filterList->item(0)->text(), QStringLiteral("None"));
        QCOMPARE(dlg->filterList->item(1)->text(), QStringLiteral("Search"));
        QCOMPARE(dlg->fieldBox->count(), 2);
        // Because "Pictures" is left out, a box row is not a field index. Each entry carries the
        // index as its data: row 1 is "Year", field 2.
        QCOMPARE(dlg->fieldBox->itemData(1).toInt(), 2);
        QCOMPARE(dlg->comparisonBox->currentText(), QStringLiteral("Contains"));
        QVERIFY(!dlg->addButton->isEnabled() && !dlg->renameButton->isEnabled());
        dlg->filterList->setCurrentRow(2);
        QCOMPARE(treeTexts(dlg), (QStringList{"\"Year\" > \"1900\"", "AND \"Name\" Equal \"a\"",
                                              "OR \"Name\" Equal \"b\""}));
        // Selecting a filter is enough for Add, but Apply also needs a current condition.
        QVERIFY(dlg->addButton->isEnabled() && !dlg->applyButton->isEnabled());
        dlg->tree->setCurrentItem(dlg->tree->topLevelItem(0));
        QCOMPARE(dlg->fieldBox->currentText(), QStringLiteral("Year"));
        QCOMPARE(dlg->valueEdit->text(), QStringLiteral("1900"));
        QVERIFY(dlg->applyButton->isEnabled());
        QCOMPARE(dlg->doneButton->geometry(), QRect(360, 570, 80, 22));
        QCOMPARE(f.frame->size(), QSize(800, 600));
    }

    void addAfterTheCurrent() {
        FilterFixture f;
        CDataFilterDlg* dlg = f.open();
        dlg->filterList->setCurrentRow(2);
        dlg->tree->setCurrentItem(dlg->tree->topLevelItem(1));
        dlg->valueEdit->setText("new");
        dlg->addButton->click();
        // The new condition goes right behind the current one: with "a" at index 1 current, "new"
        // takes index 2 and "b" moves from 2 to 3.
        const QVector<C::sFormulaElement>& e = f.data.doc.filters.at(0).elements;
        QCOMPARE(e.size(), 4);
        QCOMPARE(e.at(2).value, QStringLiteral("new"));
        QCOMPARE(e.at(3).value, QStringLiteral("b"));
        QVERIFY(!dlg->tree->currentItem());
    }

    void applyStoresCodes() {
        FilterFixture f;
        // The dialog has no control used here for fieldIds; the value shows whether Apply changes
        // the stored condition or replaces it with a fresh one.
        f.data.doc.filters[0].elements[1].fieldIds = QStringList{"kept"};
        CDataFilterDlg* dlg = f.open();
        dlg->filterList->setCurrentRow(2);
        dlg->tree->setCurrentItem(dlg->tree->topLevelItem(1));
        dlg->logicalBox->setCurrentText("AND NOT");
        dlg->comparisonBox->setCurrentText(">=");
        dlg->fieldBox->setCurrentIndex(1);
        dlg->caseBox->setChecked(true);
        dlg->valueEdit->setText("1950");
        dlg->applyButton->click();
        const C::sFormulaElement& e = f.data.doc.filters.at(0).elements.at(1);
        // "AND NOT" is row 3 of its box, stored as 4; ">=" is row 5, stored as 6. Field box row 1
        // is stored as field 2.
        QCOMPARE(e.flop, 4);
        QCOMPARE(int(e.op), 6);
        QCOMPARE(e.fieldIndex, 2);
        QVERIFY(e.caseSensitive);
        QCOMPARE(e.valueNoModified, QStringLiteral("1950"));
        QCOMPARE(e.fieldIds, QStringList{"kept"});
        QCOMPARE(treeTexts(dlg).at(1), QStringLiteral("AND NOT \"Year\" >= \"1950\""));
    }

    // Folded only while accents are ignored and a search is typed.
    void foldedValue_data() {
        // The first two columns are values of document properties, where an empty text stands for
        // off or nothing typed. Only the row with both set expects the accent to be removed.
        QTest::addColumn<QString>("ignore");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QString>("folded");
        QTest::addRow("both set") << "1" << "x" << "Creme";
        QTest::addRow("no search typed") << "1" << "" << QString::fromUtf8("Crème");
        QTest::addRow("accents count") << "" << "x" << QString::fromUtf8("Crème");
    }
    void foldedValue() {
        QFETCH(QString, ignore);
        QFETCH(QString, searched);
        QFETCH(QString, folded);
        FilterFixture f;
        f.data.doc.docProperties.insert("Ignore diaeresis", ignore);
        f.data.doc.docProperties.insert("searchedString", searched);
        CDataFilterDlg* dlg = f.open();
        dlg->filterList->setCurrentRow(2);
        dlg->valueEdit->setText(QString::fromUtf8("Crème"));
        dlg->addButton->click();
        // With no condition current, Add appends, so the new one is last. Only valueNoModified is
        // folded; value keeps the text as typed in every row.
        QCOMPARE(f.data.doc.filters.at(0).elements.last().valueNoModified, folded);
        QCOMPARE(f.data.doc.filters.at(0).elements.last().value, QString::fromUtf8("Crème"));
    }

    void deleteCondition() {
        FilterFixture f;
        CDataFilterDlg* dlg = f.open();
        dlg->filterList->setCurrentRow(2);
        dlg->tree->setCurrentItem(dlg->tree->topLevelItem(0));
        {
            // The inner block ends this answerer before the one that says yes is created.
            BoxAnswerer no(false);
            dlg->deleteElemButton->click();
            QCOMPARE(no.texts, QStringList{"Question: Do you want to delete selected Equation?"});
        }
        QCOMPARE(f.data.doc.filters.at(0).elements.size(), 3);
        // Selected again, so the second try does not depend on what a refused deletion leaves
        // current.
        dlg->tree->setCurrentItem(dlg->tree->topLevelItem(0));
        BoxAnswerer yes;
        dlg->deleteElemButton->click();
        QCOMPARE(f.data.doc.filters.at(0).elements.size(), 2);
        // "1900" is gone and "a" has moved up to index 0, where its text is shown without a link.
        QCOMPARE(f.data.doc.filters.at(0).elements.at(0).value, QStringLiteral("a"));
    }

    // New and Delete select "None"; Rename keeps the filter selected; an
    // empty or cancelled name changes nothing.
    void newRenameDelete() {
        FilterFixture f;
        CDataFilterDlg* dlg = f.open();
        // Set up before the click, since the click blocks until the name prompt is answered.
        answerName("Recent");
        dlg->newButton->click();
        QCOMPARE(f.data.doc.filters.size(), 2);
        QCOMPARE(f.data.doc.filters.at(1).name, QStringLiteral("Recent"));
        QCOMPARE(dlg->filterList->currentRow(), 0);
        answerName(QString());
        dlg->newButton->click();
        QCOMPARE(f.data.doc.filters.size(), 2);

        // Row 3 is the second filter, "Recent", which has no conditions yet.
        dlg->filterList->setCurrentRow(3);
        QVERIFY(treeTexts(dlg).isEmpty());
        answerName("Newest");
        dlg->renameButton->click();
        QCOMPARE(f.data.doc.filters.at(1).name, QStringLiteral("Newest"));
        QCOMPARE(dlg->filterList->currentRow(), 3);
        QCOMPARE(dlg->filterList->item(3)->text(), QStringLiteral("Newest"));

        dlg->addButton->click(); // first condition of an empty filter
        // The untouched controls supply the parts: the first field, "Contains" and an empty value.
        // An empty value is accepted.
        QCOMPARE(treeTexts(dlg), QStringList{"\"Name\" Contains \"\""});

        dlg->filterList->setCurrentRow(2);
        BoxAnswerer yes;
        dlg->deleteFilterButton->click();
        QCOMPARE(yes.texts, QStringList{"Question: Do you want to delete selected Filter?"});
        QCOMPARE(f.data.doc.filters.size(), 1);
        // Deleting "Old" moves "Newest" from index 1 to 0, so filter numbers held from before a
        // deletion no longer fit.
        QCOMPARE(f.data.doc.filters.at(0).name, QStringLiteral("Newest"));
        QCOMPARE(dlg->filterList->currentRow(), 0);
    }

    // Commands that need a named filter do nothing on "None" and "Search".
    void noNamedFilter() {
        FilterFixture f;
        CDataFilterDlg* dlg = f.open();
        dlg->filterList->setCurrentRow(1);
        // The handlers are called directly because a click on a disabled button does nothing. Each
        // must therefore check the selection itself. No answer is prepared, so a question or name
        // prompt opened here would leave the test waiting.
        dlg->OnAddElem();
        dlg->OnDelete();
        dlg->OnRenameFolter();
        QCOMPARE(f.data.doc.filters.size(), 1);
        QCOMPARE(f.data.doc.filters.at(0).elements.size(), 3);
        QCOMPARE(dlg->tree->topLevelItemCount(), 0);
    }

    void keysDoNothing() {
        FilterFixture f;
        f.open();
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        // Dialogs normally close on Escape and press the default button on Return or Enter. Here
        // the window has to stay open after each key, so a key pressed while typing a value cannot
        // end the editing.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(f.frame.get(), key);
            QVERIFY(f.frame->isVisible());
        }
    }
};

HX_TEST(TestDataFilterDlg)
#include "tst_datafilterdlg.moc"
