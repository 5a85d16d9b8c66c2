// The script editor in formula and script mode.
#include "statistics/CScriptDlg.h"

#include "settings/CAppSettings.h"
#include "statistics/CSDLItem.h"
#include "statistics/CScriptDlgWin.h"
#include "tests/common/HxTest.h"
#include "tests/statistics/StatsFixture.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"

#include <QPushButton>
#include <QRegularExpression>

using namespace statstest;
using DF = CDataFile;

namespace {

// The order matters, because insertingFromTheLists picks entries by their index. Text, Tags and
// Formula fields are here to show that neither mode lists them, and the Fixed field to show that
// only script mode does.
std::unique_ptr<CDataFile> everyType() {
    return makeDatabase({{DF::etNumber, "n", "Number"},
                         {DF::etInteger, "i", "Integer"},
                         {DF::etDate, "d", "Date"},
                         {DF::etString, "s", "String"},
                         {DF::etText, "t", "Text"},
                         {DF::etCategory, "c", "Category"},
                         {DF::etFixedCategory, "f", "Fixed"},
                         {DF::etTags, "g", "Tags"},
                         {DF::etRating, "r", "Rating"},
                         {DF::etFormula, "x", "Formula"}});
}

// With the default role this gives the captions. Role 256, which is Qt::UserRole, gives the
// variable names that go into the script.
QStringList rows(const QListWidget* list, int role = Qt::DisplayRole) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->data(role).toString();
    }
    return out;
}

} // namespace

// The settings object is shared by all tests, while the database, item and editor are made anew in
// each.
class TestScriptEditor : public QObject {
    Q_OBJECT
    CAppSettings m_settings;

private slots:
    void modes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("functions");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        // Kind 13 opens the editor for a formula and kind 14 for a script. A formula offers
        // item_id; a script has the fixed category and four more functions in its place. The empty
        // entry is the separator between the fields and the general variables.
        QTest::addRow("formula") << 13 << 26
                                 << QStringList{"Number", "Integer", "Date", "String", "Category", "Rating", "", "Total",
                                                "Item ID"}
                                 << QStringList{"f_n", "f_i", "f_d", "f_s", "f_c", "f_r", "", "db_total", "item_id"}
                                 << QSize(500, 380) << "Edit Formula";
        QTest::addRow("script") << 14 << 30
                                << QStringList{"Number", "Integer", "Date", "String", "Category", "Fixed", "Rating", "",
                                               "Total"}
                                << QStringList{"f_n", "f_i", "f_d", "f_s", "f_c", "f_f", "f_r", "", "db_total"}
                                << QSize(500, 580) << "Edit Script";
    }
    void modes() {
        QFETCH(int, kind);
        QFETCH(int, functions);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, variables);
        QFETCH(QSize, size);
        QFETCH(QString, title);
        auto db = everyType();
        CSDLItem item(&m_settings);
        item.kind = kind;
        // The frame works on the database and item through pointers. Both are declared before it,
        // so they are destroyed after it.
        CScriptDlgWin frame(db.get(), &m_settings, &item, nullptr);
        CScriptDlg* dlg = frame.getContent();
        QCOMPARE(dlg->functionsList->count(), functions);
        QCOMPARE(rows(dlg->fieldsList), fields);
        QCOMPARE(rows(dlg->fieldsList, 256), variables);
        QCOMPARE(frame.size(), size);
        QCOMPARE(frame.windowTitle(), title);
        // The run button and the console exist only in script mode; for a formula both pointers
        // are null, so code that uses them has to check first.
        QCOMPARE(bool(dlg->runButton), kind == 14);
        QCOMPARE(bool(dlg->console), kind == 14);
        QCOMPARE(rows(dlg->functionsList).contains(QStringLiteral("DB.outRes()")), kind == 14);
        QCOMPARE(dlg->result, 0);
    }

    // Follows the index of each entry: field 0 gives "f_n", function 2 gives "*" and field 8 gives
    // "item_id". The separator at 6 and function 5 must leave nothing in the text.
    void insertingFromTheLists() {
        auto db = everyType();
        CSDLItem item(&m_settings);
        item.kind = 13;
        CScriptDlgWin frame(db.get(), &m_settings, &item, nullptr);
        CScriptDlg* dlg = frame.getContent();
        dlg->OnItemDoubleClicked(dlg->fieldsList->item(0));
        dlg->OnOpsDoubleClicked(dlg->functionsList->item(2));
        dlg->OnItemDoubleClicked(dlg->fieldsList->item(6)); // the separator
        dlg->OnOpsDoubleClicked(dlg->functionsList->item(5));
        dlg->OnItemDoubleClicked(dlg->fieldsList->item(8));
        QCOMPARE(dlg->scriptEdit->toPlainText(), QStringLiteral("f_n*item_id"));
    }

    void runPrintsTheOutValue_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("shown");
        QTest::addRow("out value") << "DB.outRes(2.5)" << "2.5";
        // The console shows eleven significant digits, so 1/3 ends after eleven threes.
        QTest::addRow("eleven digits") << "DB.outRes(1/3)" << "0.33333333333";
        // The count is 1 because the test adds a single record. A text result is shown in place of
        // the number, and so is an error message.
        QTest::addRow("a text") << "'total ' + db_total" << "total 1";
        QTest::addRow("a syntax error") << "DB.outRes(" << "SyntaxError: Expected token `)'";
    }
    void runPrintsTheOutValue() {
        QFETCH(QString, script);
        QFETCH(QString, shown);
        auto db = everyType();
        addRecord(db.get());
        CSDLItem item(&m_settings);
        item.kind = 14;
        item.script = QStringLiteral("kept");
        CScriptDlgWin frame(db.get(), &m_settings, &item, nullptr);
        CScriptDlg* dlg = frame.getContent();
        dlg->scriptEdit->setPlainText(script);
        dlg->slotRunScript();
        // The second run shows that the console adds a line and keeps the first. The test then
        // reads the second line, and the count of two rules out an empty line at the end.
        dlg->slotRunScript();
        const QStringList lines = dlg->console->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d -> out value: (.*)$"));
        const QRegularExpressionMatch match = line.match(lines.at(1));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(1)));
        QCOMPARE(match.captured(1), shown);
        // Running takes the text from the editor and leaves the item alone; the item's script
        // changes only when the editor is closed with Ok.
        QCOMPARE(item.script, QStringLiteral("kept"));
    }

    void okStoresCancelKeeps_data() {
        QTest::addColumn<bool>("ok");
        QTest::addRow("Ok") << true;
        QTest::addRow("Cancel") << false;
    }
    void okStoresCancelKeeps() {
        QFETCH(bool, ok);
        auto db = everyType();
        CSDLItem item(&m_settings);
        item.kind = 13;
        item.script = QStringLiteral("f_n");
        CScriptDlgWin frame(db.get(), &m_settings, &item, nullptr);
        // The frame has to be shown first, or the visibility checks below would say nothing about
        // keys and buttons.
        frame.show();
        CScriptDlg* dlg = frame.getContent();
        QCOMPARE(dlg->scriptEdit->toPlainText(), QStringLiteral("f_n"));
        // The spaces in front and the line break at the end are there on purpose: Ok has to store
        // the text exactly as typed, without trimming.
        dlg->scriptEdit->setPlainText(QStringLiteral("  f_i * 2\n"));
        // In an ordinary QDialog Escape rejects the dialog, and Return or Enter presses the
        // default button. Here none of them may close the frame, so a key press can't end the
        // editing.
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(&frame, Qt::Key(key));
            QVERIFY(frame.isVisible());
        }
        (ok ? dlg->okButton : dlg->cancelButton)->click();
        QVERIFY(!frame.isVisible());
        // Cancel leaves the item with the script it had before, although the editor's text was
        // changed.
        QCOMPARE(item.script, ok ? QStringLiteral("  f_i * 2\n") : QStringLiteral("f_n"));
        dlg->OnClear();
        QVERIFY(dlg->scriptEdit->toPlainText().isEmpty());
    }
};

HX_TEST(TestScriptEditor)
#include "tst_scripteditor.moc"
