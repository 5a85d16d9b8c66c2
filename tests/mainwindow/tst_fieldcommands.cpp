// The field calculator with its formula editor, and text replacement in
// fields (CReplaceFieldDialog and the window's command).
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CReplaceFieldDialog.h"
#include "statistics/CScriptDlg.h"
#include "statistics/CScriptDlgWin.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>

namespace {

using C = CDataFile;

// Plain description of a header field. The id and caption are borrowed pointers, meant for string
// literals, and are converted to QString when the window is built.
struct FieldSpec {
    C::EntryTypes type;
    const char* id;
    const char* caption;
};

// A window with an open database of these fields and two records.
struct FieldWindow {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    // Borrowed from the window, which owns it. The initialiser reads content, so content has to
    // stay declared above this member.
    C* db = content->datafile;
    QTemporaryDir dir;
    QStringList messages;

    // The header is complete before the default line and the records are constructed from it, and
    // the list is updated last, when the records, file name, ids and local data are in place.
    explicit FieldWindow(const QList<FieldSpec>& fields) {
        for (const FieldSpec& f : fields) {
            C::sdtype def;
            def.type = f.type;
            def.fieldId = QString::fromLatin1(f.id);
            def.caption = QString::fromLatin1(f.caption);
            def.inList = 1;
            db->doc.docHeader.append(def);
        }
        db->construcDataLine(db->doc.defaultLine);
        // With two records a test can tell a command that covers the whole database from one that
        // stops after the first record.
        for (int k = 0; k < 2; ++k) {
            auto* r = new C::slinedata;
            db->construcDataLine(r);
            db->doc.records.append(r);
        }
        db->setCFilePath(dir.path());
        db->setCFileName(QStringLiteral("Fields.hx"));
        db->OnChectDBToUStaticID();
        db->genLocalData();
        content->UpdateList(true, false, QString());
        // Answer 0 lets the commands go past their warning; refusedWarningDoesNothing puts -1 in
        // its place.
        content->setAskFunction([](const QString&, const QString&) { return 0; });
        // Information texts are collected instead of shown, so no box waits for a click. The
        // lambda holds this, so the fixture has to stay where it was built.
        content->setInfoFunction([this](const QString& text, const QString&) { messages << text; });
    }
    C::slinedata* record(int k) const { return db->doc.records.at(k); }
    int field(const char* id) const { return db->indexByFieldID(QString::fromLatin1(id)); }
    // Only etNumber is read as a double; Rating and Integer go through the integer getter and are
    // widened, so one expected column of doubles serves the three types. The id has to exist in
    // the header, because its index is used without a check.
    double number(int k, const char* id) const {
        const int n = field(id);
        const auto type = C::EntryTypes(db->doc.docHeader.at(n).type);
        return type == C::etNumber ? record(k)->getDoubleValue(n, type, id) : record(k)->getIntValue(n, type, id);
    }
    // Writes with the type the header gives the field, so a test names only the id. As in
    // number(), the id has to be known.
    void setText(int k, const char* id, const QString& text) {
        const int n = field(id);
        record(k)->setStringValue(n, text, C::EntryTypes(db->doc.docHeader.at(n).type), id);
    }
    QString text(int k, const char* id) const {
        const int n = field(id);
        return record(k)->getStringValue(n, C::EntryTypes(db->doc.docHeader.at(n).type), id);
    }
};

// The String field sits between numeric ones, so a destination list that failed to filter by type
// would show it. Price comes first and is therefore the default destination.
const QList<FieldSpec> kNumeric = {{C::etNumber, "price", "Price"},
                                   {C::etString, "title", "Title"},
                                   {C::etRating, "stars", "Stars"},
                                   {C::etInteger, "count", "Count"}};

// The calculator's destination list as "caption=id", and the current entry.
struct Destinations {
    QStringList entries;
    QString current;
};

// Copies the texts out while the box is alive. A box without a combo box, or with an empty one,
// gives no entries and an empty current id, which noNumericField depends on.
Destinations readDestinations(CInfoDlgWin* box) {
    Destinations d;
    auto* combo = box->findChild<AweasomeComboBox*>();
    for (int i = 0; combo && i < combo->count(); ++i) {
        d.entries << combo->itemText(i) + "=" + combo->itemData(i).toString();
    }
    d.current = combo ? combo->currentData().toString() : QString();
    return d;
}

void chooseDestination(CInfoDlgWin* box, const QString& id) {
    auto* combo = box->findChild<AweasomeComboBox*>();
    // findData gives -1 for an id that is not offered, and that would clear the selection, so
    // callers pass the id of a numeric field.
    combo->setCurrentIndex(combo->findData(id));
}

// The start values differ from the results the successful scripts in apply_data should give, so a
// calculation that wrote nothing cannot pass for one that worked.
void setStartValues(FieldWindow& w) {
    for (int k = 0; k < 2; ++k) {
        w.record(k)->setDoubleValue(w.field("price"), 9, "price");
        w.record(k)->setRatingIntValue(w.field("stars"), 4, "stars");
        w.record(k)->setIntValue(w.field("count"), 9, C::etInteger, "count");
    }
}

// Answers the formula editor when it runs: its text becomes `script`, Ok.
class EditorAnswerer : public QObject {
public:
    explicit EditorAnswerer(QString script) : m_script(std::move(script)) {
        // The editor opens inside the calculator's own modal box, so a repeating timer watches for
        // it; timers go on firing in nested event loops.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // While the calculator box is the active modal widget the cast gives null and the tick
            // does nothing.
            auto* editor = qobject_cast<CScriptDlgWin*>(QApplication::activeModalWidget());
            if (editor && editor->isVisible()) {
                // Each tick that finds a visible editor counts, so a final value of 1 also shows
                // that the first Ok closed it.
                ++runs;
                editor->getContent()->scriptEdit->setPlainText(m_script);
                editor->getContent()->okButton->click();
            }
        });
        m_timer.start(20);
    }
    int runs = 0;

private:
    QString m_script;
    QTimer m_timer;
};

} // namespace

class TestFieldCommands : public QObject {
    Q_OBJECT
private slots:
    // ---- field calculator ----
    void destinations_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("current");
        // An empty or unusable stored id falls back to the first numeric field, Price. The third
        // row stores "title", which exists but is a String and so is not among the destinations.
        QTest::addRow("none stored: the first") << "" << "price";
        QTest::addRow("a numeric field stored") << "stars" << "stars";
        QTest::addRow("stored field is a String: the first") << "title" << "price";
    }
    void destinations() {
        QFETCH(QString, stored);
        QFETCH(QString, current);
        FieldWindow w(kNumeric);
        w.db->doc.docProperties.insert(CDedorazor::calcFieldIdKey, stored);
        BoxAnswerer answer(false); // Close
        Destinations seen;
        answer.onBox = [&](CInfoDlgWin* box) { seen = readDestinations(box); };
        w.content->OnFieldCalculator();
        QCOMPARE(seen.entries, QStringList({"Price=price", "Stars=stars", "Count=count"}));
        QCOMPARE(seen.current, current);
        // Close writes nothing back: with "title" stored the box shows Price, yet the property
        // still holds "title" afterwards.
        QCOMPARE(w.db->doc.docProperties.value(CDedorazor::calcFieldIdKey), stored);
        QVERIFY(w.messages.isEmpty());
    }

    void apply_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        // Ratings are limited to 0 to 5, so 7 is stored as 5 and, in the next row, -2 as 0.
        QTest::addRow("7 into Stars gives 5") << "7" << "stars" << 5.0;
        QTest::addRow("-2 into Stars gives 0") << "-2" << "stars" << 0.0;
        // A script reads a field through its id with f_ in front: Count starts at 9, so Price
        // becomes 18.
        QTest::addRow("a result into Price") << "f_count * 2" << "price" << 18.0;
        // 2 rather than 3 shows that the fraction is cut off, not rounded.
        QTest::addRow("Integer truncated") << "2.7" << "count" << 2.0;
        // From here on the scripts give no usable number, and the expected values are the start
        // values: 4 for Stars, 9 for Price and Count. NaN is tried on the three types because each
        // is stored in its own way.
        QTest::addRow("a throw keeps Stars") << "throw new Error('no')" << "stars" << 4.0;
        QTest::addRow("an unknown name keeps Stars") << "nothing_here + 1" << "stars" << 4.0;
        QTest::addRow("NaN keeps Stars") << "0/0" << "stars" << 4.0;
        QTest::addRow("a throw keeps Price") << "throw new Error('no')" << "price" << 9.0;
        QTest::addRow("NaN keeps Price") << "0/0" << "price" << 9.0;
        QTest::addRow("NaN keeps Count") << "0/0" << "count" << 9.0;
    }
    void apply() {
        QFETCH(QString, script);
        QFETCH(QString, field);
        QFETCH(double, expected);
        FieldWindow w(kNumeric);
        setStartValues(w);
        // The calculator takes its script from the document properties, so the formula editor is
        // not needed here.
        w.db->doc.docProperties.insert(CDedorazor::calcFieldScriptKey, script);
        BoxAnswerer answer(true); // Apply
        answer.onBox = [&](CInfoDlgWin* box) { chooseDestination(box, field); };
        w.content->OnFieldCalculator();
        // The same message comes after scripts that fail, so it says nothing about success; only
        // the values checked below do.
        QCOMPARE(w.messages, QStringList{"Recalculation completed"});
        QCOMPARE(w.db->doc.docProperties.value(CDedorazor::calcFieldIdKey), field);
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(w.number(k, qPrintable(field)), expected);
        }
        // The script line belongs to a box that has closed by now, so the window must not go on
        // holding it.
        QVERIFY(!w.content->calcScriptEdit);
    }

    // A script that never ends is stopped by the time limit: no value changes.
    void loopingScriptChangesNothing() {
        FieldWindow w(kNumeric);
        setStartValues(w);
        // A limit of 100 ms keeps the test short, as the endless script is met with two records to
        // calculate.
        w.db->setFormulaTimeLimit(100);
        w.db->doc.docProperties.insert(CDedorazor::calcFieldScriptKey, "while (true) {}");
        BoxAnswerer answer(true);
        answer.onBox = [&](CInfoDlgWin* box) { chooseDestination(box, "stars"); };
        QElapsedTimer timer;
        timer.start();
        w.content->OnFieldCalculator();
        // The bound is far above the limit to leave room for slow machines; it shows that the
        // command came back, not how exact the limit is.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(w.messages, QStringList{"Recalculation completed"});
        QCOMPARE(w.number(0, "stars"), 4.0);
        QCOMPARE(w.number(1, "stars"), 4.0);
    }

    void noNumericField() {
        FieldWindow w({{C::etString, "title", "Title"}});
        w.db->doc.docProperties.insert(CDedorazor::calcFieldScriptKey, "1");
        BoxAnswerer answer(true);
        Destinations seen;
        answer.onBox = [&](CInfoDlgWin* box) { seen = readDestinations(box); };
        w.content->OnFieldCalculator();
        QVERIFY(seen.entries.isEmpty());
        // value() gives an empty string for a missing key too, so contains() is needed to tell a
        // stored empty destination from none stored. Apply writes the key even when there is
        // nothing to choose.
        QVERIFY(w.db->doc.docProperties.contains(CDedorazor::calcFieldIdKey));
        QCOMPARE(w.db->doc.docProperties.value(CDedorazor::calcFieldIdKey), QString());
        QCOMPARE(w.messages, QStringList{"Recalculation completed"});
    }

    // Edit stores the script as the editor closes; Close then keeps it but
    // stores no destination.
    void editThenClose() {
        FieldWindow w(kNumeric);
        setStartValues(w);
        BoxAnswerer answer(false);
        QString lineAfterEdit;
        answer.onBox = [&](CInfoDlgWin* box) {
            chooseDestination(box, "stars");
            for (QPushButton* b : box->findChildren<QPushButton*>()) {
                if (b->text() == "Edit") {
                    // The click returns only when the modal editor has closed, so the line read
                    // after the loop already holds the new script.
                    b->click();
                }
            }
            lineAfterEdit = box->findChild<QLineEdit*>()->text();
        };
        // Has to exist before the command starts, since the command does not return until both the
        // editor and the calculator box are closed.
        EditorAnswerer editor("5 - 1");
        w.content->OnFieldCalculator();
        QCOMPARE(editor.runs, 1);
        QCOMPARE(lineAfterEdit, QString("5 - 1"));
        QCOMPARE(w.db->doc.docProperties.value(CDedorazor::calcFieldScriptKey), QString("5 - 1"));
        // Stars was chosen in the box, but only Apply stores a destination.
        QVERIFY(!w.db->doc.docProperties.contains(CDedorazor::calcFieldIdKey));
        QVERIFY(w.messages.isEmpty());
    }

    void refusedWarningDoesNothing() {
        FieldWindow w(kNumeric);
        w.content->setAskFunction([](const QString&, const QString&) { return -1; });
        BoxAnswerer answer(true);
        w.content->OnFieldCalculator();
        w.content->OnFieldReplace();
        // The refusal has to come before any box opens; an empty list of answered texts shows that
        // neither command got that far.
        QVERIFY(answer.texts.isEmpty());
        QVERIFY(w.messages.isEmpty());
    }

    // ---- replacement ----
    void replace_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::addRow("case-sensitive") << "Red red RED" << "red" << "blue" << true << "Red blue RED" << 1;
        QTest::addRow("case-insensitive") << "Red red RED" << "red" << "blue" << false << "blue blue blue" << 3;
        // Matches are taken from left to right without overlap: the first two letters become "b",
        // the single "a" left over does not match, and the count is 1.
        QTest::addRow("replacements made, not overlaps") << "aaa" << "aa" << "b" << true << "ba" << 1;
        QTest::addRow("empty replacement removes") << "a-b-c" << "-" << "" << true << "abc" << 2;
        QTest::addRow("not found") << "abc" << "x" << "y" << true << "abc" << 0;
        QTest::addRow("empty value") << "" << "x" << "y" << true << "" << 0;
        // The replaced text is not searched again. Here "a" becomes "aa" once; a repeated search
        // would find new matches in its own output without end.
        QTest::addRow("replacement holds the text") << "ab" << "a" << "aa" << true << "aab" << 1;
    }
    void replace() {
        QFETCH(QString, value);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(bool, caseSensitive);
        QFETCH(int, count);
        FieldWindow w({{C::etText, "notes", "Notes"}});
        w.setText(0, "notes", value);
        // Only the first record has text, so the count comes from that record alone.
        const int made = CReplaceFieldDialog::replaceInRecords(w.db, {"notes"}, find, with,
                                                               caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        QCOMPARE(made, count);
        // QTEST fetches the "result" column itself, so that column has no QFETCH above.
        QTEST(w.text(0, "notes"), "result");
        // The folded search copy follows every written value; others are untouched.
        const int n = w.field("notes");
        // Setting the value through the fixture leaves the folded copy empty. It is filled only
        // when the replacement writes the record, so in rows with count 0 it must still be empty.
        QCOMPARE(w.record(0)->getStringValueNoModified(n, C::etText, "notes").isEmpty(), count == 0);
    }

    // Two fields with two matches each count 4; other types are never changed.
    void replaceOverFields() {
        FieldWindow w({{C::etString, "title", "Title"},
                       {C::etCategory, "cat", "Cat"},
                       {C::etText, "notes", "Notes"}});
        w.setText(0, "title", "x and x");
        w.setText(1, "notes", "xx");
        w.record(0)->setCategoryStringValue(w.field("cat"), "x", "cat");
        // Two matches in the title of the first record and two in the notes of the second make 4.
        // The category also holds "x" and would raise the count to 5 if it were touched; the
        // unknown id "missing" is passed over.
        QCOMPARE(CReplaceFieldDialog::replaceInRecords(w.db, {"title", "notes", "cat", "missing"}, "x", "y",
                                                       Qt::CaseSensitive),
                 4);
        QCOMPARE(w.text(0, "title"), QString("y and y"));
        QCOMPARE(w.text(1, "notes"), QString("yy"));
        QCOMPARE(w.record(0)->getStringValue(w.field("cat"), C::etCategory, "cat"), QString("x"));
    }

    void dialogLayout() {
        FieldWindow w({{C::etString, "title", "Title"},
                       {C::etNumber, "price", "Price"},
                       {C::etCategory, "cat", "Cat"},
                       {C::etText, "notes", "Notes"}});
        CReplaceFieldDialog dialog(w.db, w.content.get());
        QCOMPARE(dialog.size(), QSize(430, 250));
        QCOMPARE(dialog.windowTitle(), QString("Replace"));
        QCOMPARE(dialog.doneButton->geometry(), QRect(225, 220, 80, 20));
        QCOMPARE(dialog.cancelButton->geometry(), QRect(125, 220, 80, 20));
        // Of the four fields only the String and the Text one are offered. Row 1 is therefore
        // Notes, although it is the fourth field in the header, so a row number is no header
        // index.
        QCOMPARE(dialog.fieldList->count(), 2);
        QCOMPARE(dialog.fieldList->item(0)->text(), QString("Title"));
        QCOMPARE(dialog.fieldList->item(1)->data(Qt::ToolTipRole).toString(), QString("notes"));
        QVERIFY(!dialog.fieldList->item(0)->getChecked());
        QVERIFY(!dialog.caseBox->isChecked());
    }

    // Missing input keeps the dialog open; a replacement accepts it.
    void dialogDone_data() {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result"); // -1: still open
        QTest::addRow("no field ticked") << false << "a" << "Message: Choose at least one field." << -1;
        QTest::addRow("no search text") << true << "" << "Message: Use keywords." << -1;
        // A search without a match closes the dialog too, but as Rejected, so a caller can tell
        // from the result that no value changed.
        QTest::addRow("nothing found") << true << "zzz" << "Message: Replaced 0 values" << int(QDialog::Rejected);
        QTest::addRow("replaced") << true << "a" << "Message: Replaced 2 values" << int(QDialog::Accepted);
    }
    void dialogDone() {
        QFETCH(bool, tick);
        QFETCH(QString, find);
        QFETCH(QString, message);
        QFETCH(int, result);
        FieldWindow w({{C::etString, "title", "Title"}});
        w.setText(0, "title", "a");
        w.setText(1, "title", "a");
        CReplaceFieldDialog dialog(w.db, w.content.get());
        dialog.show();
        if (tick) {
            CheckboxListWidgetItem* row = dialog.fieldList->item(0);
            // The flag is lowered so that the row accepts the check state set from code, then
            // raised again as the dialog expects it.
            row->setSkipSetCheckState(false);
            row->setCheckState(Qt::Checked);
            row->setSkipSetCheckState(true);
        }
        dialog.findEdit->setText(find);
        dialog.replaceEdit->setText("b");
        // Created before the click because the message box is modal and would otherwise wait with
        // nobody to close it.
        BoxAnswerer answer;
        dialog.doneButton->click();
        QCOMPARE(answer.texts, QStringList{message});
        QCOMPARE(dialog.isVisible(), result == -1);
        // result() says something only after the dialog has finished; the rows with -1 are covered
        // by the visibility check.
        if (result != -1) {
            QCOMPARE(dialog.result(), result);
        }
        // The setText calls above do not raise the flag, so it shows a real replacement and stays
        // down for "nothing found" and for missing input.
        QCOMPARE(w.db->localData.modified, result == int(QDialog::Accepted));
    }
};

HX_TEST(TestFieldCommands)
#include "tst_fieldcommands.moc"
