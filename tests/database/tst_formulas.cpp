// Formula evaluation: the time limit, the compiled fast path and reading
// numbers out of texts.
#include "database/FormulaRunner.h"
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"
#include "tests/database/BehaviourFixture.h"

#include "widgets/CProgressDialog.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QLocale>
#include <QTimer>


namespace {

// The enumerators are field positions, so their order must match the addField calls in FormulaDb
// one for one. A field added in the middle of only one list would make fFormula, now 5, point at
// another field.
enum FormulaField { fPrice, fQty, fmName, fmDate, fmCat, fFormula, fTextFormula, fTarget, fmInt, fmRating, fmCount };

// Opens a database with one field per kind the scripts read or write. Scripts see a field under
// its id with f_ in front, as in f_price. All fields are added before open(), and tests then add
// records through the base fixture.
struct FormulaDb : BehaviourFixture {
    FormulaDb() {
        addField(CDataFile::etNumber, QStringLiteral("price"));
        addField(CDataFile::etInteger, QStringLiteral("qty"));
        addField(CDataFile::etString, QStringLiteral("name"));
        addField(CDataFile::etDate, QStringLiteral("date"));
        addField(CDataFile::etCategory, QStringLiteral("cat"));
        // This default script runs for a record whose own script is empty: price 2.5 and qty 3
        // give 7.5 in the first row of recalculation.
        addField(CDataFile::etFormula, QStringLiteral("total"), {QStringLiteral("f_price * f_qty")});
        addField(CDataFile::etFormula, QStringLiteral("label"), {}, 2);
        addField(CDataFile::etNumber, QStringLiteral("target"));
        addField(CDataFile::etInteger, QStringLiteral("whole"));
        addField(CDataFile::etRating, QStringLiteral("stars"));
        open();
    }
    // Returns the formula entry by value, so a test must call it again after a recalculation to
    // see the new result.
    CDataFile::SDTFormula formula(CDataFile::slinedata* r, int n = fFormula) { return r->getSdtFormula(n, id(n)); }
    // Sets a record's own script for a formula field. Tests follow it with calcFormula or
    // recalcFormulas before they look at the result.
    void setScript(CDataFile::slinedata* r, const QString& script, int n = fFormula) {
        r->setFormulaValue(n, script, id(n));
    }
};

// A saved database of `records` records, each with an endless formula of
// its own text.
// A run of formulas that shares one budget ends within this on a slow,
// busy computer too; without the shared budget each endless formula would
// run to its own time limit, a minute or more for the files below.
constexpr qint64 kWithinOneBudgetMs = 4 * CDataFile::loadFormulaBudgetMs;

// Builds the file in memory by saving a real database, so loading it goes through the normal
// format. The formulas are stored without being calculated here, otherwise building the file would
// itself take the time that the tests measure.
QByteArray endlessFormulaFile(int records) {
    FormulaDb db;
    for (int i = 0; i < records; ++i) {
        CDataFile::slinedata* r = db.addRecord();
        // The number in the trailing comment makes each text unique. The runner answers a script
        // that already ran out of time with its error at once, so 200 equal texts would cost one
        // time limit only and would not put the shared budget to the test.
        db.setScript(r, QStringLiteral("while(true){} // %1").arg(i));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    db.df->save(out, QStringLiteral("/nonexistent/"), QStringLiteral("endless.hx"), false, true);
    return buffer.data();
}

// Returns the result code of load: 0 for success, loadCancelled after a cancel. The progress
// window may be null, for a load nobody can cancel.
int loadBytesInto(CDataFile& db, const QByteArray& bytes, CProgressDialog* progress) {
    QBuffer buffer;
    // QBuffer ignores setData once it is open, so the bytes have to go in before open().
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    return db.load(in, QStringLiteral("/nonexistent/"), QStringLiteral("endless.hx"), progress);
}

} // namespace

// The tests go from whole databases down to FormulaRunner by itself. Those on a database check
// what ends up in the records; those on a bare QJSEngine check time limits, budgets, number
// reading and equality with QJSEngine::evaluate.
class TestFormulas : public QObject {
    Q_OBJECT
private slots:
    // Fixes the default locale for the whole class, so that number reading without an explicit
    // locale gives the same results on every computer. The system locale is set again after the
    // last test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // NaN in the value column means that the result is no number; stringValue then holds the text
    // or the error message. For a numeric result stringValue must be empty.
    void recalculation_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("stringValue");
        QTest::addRow("default script of the field") << "" << 7.5 << "";
        QTest::addRow("number") << "f_price + 1" << 3.5 << "";
        QTest::addRow("text 42 reads as a number") << "'42'" << 42.0 << "";
        QTest::addRow("a word") << "'Hello'" << qQNaN() << "Hello";
        QTest::addRow("error text") << "nosuchname * 2" << qQNaN() << "ReferenceError: nosuchname is not defined";
        // The name field holds the text 12.5. Bound as a number it gives 13.5; bound as text, +
        // would join the two to 12.51, which also reads as a number but a wrong one.
        QTest::addRow("numeric String bound as number") << "f_name + 1" << 13.5 << "";
        // getMonth() counts from 0, so March gives 2 and the script adds 1: 2021 * 100 + 2 + 1 =
        // 202103.
        QTest::addRow("date bound as a Date") << "f_date.getFullYear() * 100 + f_date.getMonth() + 1" << 202103.0
                                              << "";
        // The 4 is the second argument of the calcFormula call in recalculation.
        QTest::addRow("item_id bound") << "item_id" << 4.0 << "";
        QTest::addRow("Category bound as String") << "typeof f_cat" << qQNaN() << "string";
    }
    void recalculation() {
        QFETCH(QString, script);
        QFETCH(double, value);
        QFETCH(QString, stringValue);
        FormulaDb db;
        CDataFile::slinedata* r = db.addRecord();
        r->setDoubleValue(fPrice, 2.5, db.id(fPrice));
        r->setIntValue(fQty, 3, CDataFile::etInteger, db.id(fQty));
        db.setText(r, fmName, QStringLiteral("12.5"));
        // Dates are packed into one integer, with the year above the low 16 bits and the month in
        // the byte below it: 2021 * 65536 + 3 * 256 + 4 is 4 March 2021.
        r->setDateIntValue(fmDate, 2021 * 65536 + 3 * 256 + 4, db.id(fmDate));
        db.setText(r, fmCat, QStringLiteral("Coins"));
        db.setScript(r, script);
        db.df->calcFormula(r, 4);
        const CDataFile::SDTFormula f = db.formula(r);
        // NaN is unequal even to itself, so it is tested by kind and not by comparison.
        if (qIsNaN(value)) {
            QVERIFY(qIsNaN(f.value));
        } else {
            QCOMPARE(f.value, value);
        }
        QCOMPARE(f.stringValue, stringValue);
        // Calculating must not alter the stored script. In the first row it stays empty: the
        // field's default script supplies the result but is not copied into the record.
        QCOMPARE(f.formula, script);
    }

    // Only the variables a script names need binding, unless a script can
    // reach the others without naming them: each case must see the current
    // record's values.
    void unnamedVariablesSeeCurrentRecord_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("script");
        QTest::addRow("named") << "" << "f_qty";
        // The name is put together only at run time, so searching the script's text for f_qty
        // finds nothing.
        QTest::addRow("through the global object") << "" << "this['f_' + 'qty']";
        QTest::addRow("escaped name") << "" << "f\\u005fqty";
        // The arrow function looks up f_qty when it is called, not when it is made. The later
        // script getQty() names no field, yet must get the current record's value. The closing 0
        // only gives the earlier script a plain numeric result.
        QTest::addRow("function kept from an earlier script") << "getQty = () => f_qty; 0" << "getQty()";
        QTest::addRow("global object kept from an earlier script") << "g = this; 0" << "g['f_q' + 'ty']";
    }
    // Each record holds a different quantity: 1, 2 and 3. A variable left over from the record
    // before would show at once, for example as 2 where the third record expects 3.
    void unnamedVariablesSeeCurrentRecord() {
        QFETCH(QString, earlier);
        QFETCH(QString, script);
        FormulaDb db;
        QList<CDataFile::slinedata*> records;
        for (int k = 0; k < 3; ++k) {
            CDataFile::slinedata* r = db.addRecord();
            r->setIntValue(fQty, k + 1, CDataFile::etInteger, db.id(fQty));
            records.append(r);
        }
        // The earlier script runs on the first record, in the same engine as the later ones, so
        // the function or object it keeps is still there for all three records.
        if (!earlier.isEmpty()) {
            db.setScript(records.at(0), earlier);
            db.df->calcFormula(records.at(0), fFormula, 0);
        }
        for (int k = 0; k < records.size(); ++k) {
            db.setScript(records.at(k), script);
            db.df->calcFormula(records.at(k), fFormula, k);
            QCOMPARE(db.formula(records.at(k)).value, double(k + 1));
        }
    }

    void emptyScriptIsUndefined() {
        FormulaDb db;
        // Without the default script, and with none in the record, there is nothing to run. The
        // result is then JavaScript's undefined: NaN as a value and the word undefined as text.
        db.df->doc.docHeader[fFormula].values.clear();
        CDataFile::slinedata* r = db.addRecord();
        db.df->calcFormula(r, fFormula, 0);
        QVERIFY(qIsNaN(db.formula(r).value));
        QCOMPARE(db.formula(r).stringValue, QStringLiteral("undefined"));
    }

    void textFormulaFillsTextValueOnly() {
        FormulaDb db;
        CDataFile::slinedata* r = db.addRecord();
        // Every part of the entry that must survive gets a recognisable value first, so an
        // overwrite of the value, the string or the spare parts cannot go unnoticed. Only
        // textValue may change, to ab.
        r->setSdtFormula(fTextFormula, CDataFile::SDTFormula(5.0, "old", "", "'a' + 'b'", 3, "spare", ""),
                         db.id(fTextFormula));
        db.df->calcFormula(r, fTextFormula, 0);
        const CDataFile::SDTFormula f = db.formula(r, fTextFormula);
        QCOMPARE(f.textValue, QStringLiteral("ab"));
        QCOMPARE(f.value, 5.0);
        QCOMPARE(f.stringValue, QStringLiteral("old"));
        QCOMPARE(f.spareInt, 3);
        QCOMPARE(f.spareText, QStringLiteral("spare"));
    }

    void variablesStayBetweenEvaluations() {
        // A script sees what earlier evaluations left in the engine.
        FormulaDb db;
        CDataFile::slinedata* r = db.addRecord();
        r->setDoubleValue(fPrice, 4, db.id(fPrice));
        // Assigning to an undeclared name creates a global variable, which outlives the
        // evaluation. The next script reads it back: 4 * 10 = 40.
        db.setScript(r, QStringLiteral("kept = f_price"));
        db.df->calcFormula(r, fFormula, 0);
        QString script = QStringLiteral("kept * 10");
        // Starts as true to prove that a successful calculation clears the flag and does not
        // merely leave it alone.
        bool isError = true;
        QCOMPARE(db.df->calcFormula(r, script, 1, isError, 0, false, nullptr), 40.0);
        QVERIFY(!isError);
        script = QStringLiteral("db_total * 1000 + item_id");
        // The factor 1000 keeps the two arguments apart: db_total 7 and item_id 3 give 7003, while
        // swapped arguments would give 3007.
        QCOMPARE(db.df->calcFormula(r, script, 7, isError, 3, false, nullptr), 7003.0);
    }

    void scriptBinding() {
        FormulaDb db;
        CDataFile::slinedata* r = db.addRecord();
        QString text;
        bool isError = false;
        QString script = QStringLiteral("f_name");
        // An empty String binds 0, a number its value, a word switches to text.
        QCOMPARE(db.df->calcFormula(r, script, 1, isError, 0, false, &text), 0.0);
        db.setText(r, fmName, QStringLiteral("1234.5"));
        QCOMPARE(db.df->calcFormula(r, script, 1, isError, 0, false, &text), 1234.5);
        QVERIFY(text.isEmpty());
        db.setText(r, fmName, QStringLiteral("Blue"));
        // A text result comes back through the pointer while the returned number is 0, and it does
        // not count as an error. A caller that looks at the number alone cannot tell it from a
        // real 0.
        QCOMPARE(db.df->calcFormula(r, script, 1, isError, 0, false, &text), 0.0);
        QCOMPARE(text, QStringLiteral("Blue"));
        QVERIFY(!isError);
        // A Category binds the number it holds, 0 for none.
        script = QStringLiteral("f_cat");
        db.setText(r, fmCat, QStringLiteral("Lot 17"));
        QCOMPARE(db.df->calcFormula(r, script, 1, isError, 0, false, &text), 17.0);
        script = QStringLiteral("f_price +");
        db.df->calcFormula(r, script, 1, isError, 0, false, nullptr);
        // A syntax error is reported through the flag, also when the caller passes no place for a
        // text.
        QVERIFY(isError);
    }

    // The fields hold 9 before each run, so an expected 9 means that the result was not stored.
    // For the Rating this also lies outside the range of 0 to 5 that the results are limited to,
    // so an untouched value cannot be mistaken for a limited one.
    void fieldCalculator_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("expected");
        QTest::addRow("Rating above 5") << int(fmRating) << "7.9" << 5.0;
        QTest::addRow("Rating truncated") << int(fmRating) << "3.9" << 3.0;
        QTest::addRow("Rating below 0") << int(fmRating) << "-2" << 0.0;
        QTest::addRow("Rating NaN unchanged") << int(fmRating) << "'x' * 1" << 9.0;
        QTest::addRow("Rating of a throw unchanged") << int(fmRating) << "throw new Error('no')" << 9.0;
        QTest::addRow("Number of a throw unchanged") << int(fTarget) << "throw new Error('no')" << 9.0;
        // Truncation gives -2, where rounding down would give -3.
        QTest::addRow("Integer toward zero") << int(fmInt) << "-2.5" << -2.0;
        QTest::addRow("Integer NaN unchanged") << int(fmInt) << "0/0" << 9.0;
        // 1e12 is beyond a 32-bit integer, whose largest value is 2147483647. Such a result leaves
        // the field alone and is neither wrapped nor cut to the limit.
        QTest::addRow("Integer out of range unchanged") << int(fmInt) << "1e12" << 9.0;
        QTest::addRow("Integer infinity unchanged") << int(fmInt) << "1/0" << 9.0;
        QTest::addRow("Number takes the result") << int(fTarget) << "f_price * 2" << 5.0;
        QTest::addRow("Number NaN unchanged") << int(fTarget) << "0/0" << 9.0;
        QTest::addRow("text result unchanged") << int(fTarget) << "f_name" << 9.0;
    }
    void fieldCalculator() {
        QFETCH(int, field);
        QFETCH(QString, script);
        QFETCH(double, expected);
        FormulaDb db;
        for (int k = 0; k < 3; ++k) {
            CDataFile::slinedata* r = db.addRecord();
            r->setDoubleValue(fPrice, 2.5, db.id(fPrice));
            db.setText(r, fmName, QStringLiteral("word"));
            r->setDoubleValue(fTarget, 9, db.id(fTarget));
            r->setIntValue(fmInt, 9, CDataFile::etInteger, db.id(fmInt));
            r->setRatingIntValue(fmRating, 9, db.id(fmRating));
        }
        // One call runs the script for all records, each with its own variables, and stores the
        // results in the field with this id. The loop below therefore checks every record.
        db.df->calcFormulaField(script, db.id(field));
        for (CDataFile::slinedata* r : qAsConst(db.df->doc.records)) {
            const double actual = field == fTarget ? r->getDoubleValue(field, CDataFile::etNumber, db.id(field))
                                                   : r->getIntValue(field, CDataFile::EntryTypes(
                                                                        db.df->doc.docHeader.at(field).type),
                                                                    db.id(field));
            if (qIsNaN(expected)) {
                QVERIFY(qIsNaN(actual));
            } else {
                QCOMPARE(actual, expected);
            }
        }
    }

    // Neither a String field nor an id that no field has is a target for the calculator: both
    // calls must return and leave the text 7 in place.
    void fieldCalculatorIgnoresOtherFields() {
        FormulaDb db;
        CDataFile::slinedata* r = db.addRecord();
        db.setText(r, fmName, QStringLiteral("7"));
        db.df->calcFormulaField(QStringLiteral("1"), db.id(fmName));
        db.df->calcFormulaField(QStringLiteral("1"), QStringLiteral("missing"));
        QCOMPARE(r->getStringValue(fmName, CDataFile::etString, db.id(fmName)), QStringLiteral("7"));
    }

    void runawayFormulaGivesErrorResult() {
        FormulaDb db;
        db.df->setFormulaTimeLimit(100);
        CDataFile::slinedata* r = db.addRecord();
        db.setScript(r, QStringLiteral("while(true){}"));
        QElapsedTimer timer;
        timer.start();
        db.df->calcFormula(r, fFormula, 0);
        // The limit is 100 ms; the wide margin is for slow or busy computers. What counts is that
        // the endless loop ends at all.
        QVERIFY2(timer.elapsed() < 5000, "the formula was not interrupted");
        QVERIFY(qIsNaN(db.formula(r).value));
        QVERIFY(!db.formula(r).stringValue.isEmpty());
        // The engine must be usable again after an interruption. The new record's quantity is 0,
        // so the result is 1.
        db.setScript(r, QStringLiteral("f_qty + 1"));
        db.df->calcFormula(r, fFormula, 0);
        QCOMPARE(db.formula(r).value, 1.0);
    }

    // A file of many different endless formulas opens within the load's one
    // formula budget; the formulas it did not finish show the error value,
    // and after the load formulas run as before.
    void endlessFormulasShareTheLoadBudget() {
        const QByteArray bytes = endlessFormulaFile(200);
        CDataFile db(nullptr, nullptr, false);
        QElapsedTimer timer;
        timer.start();
        // Interrupted formulas do not make the load fail: it still returns 0 and all 200 records
        // are there.
        QCOMPARE(loadBytesInto(db, bytes, nullptr), 0);
        QVERIFY2(timer.elapsed() < kWithinOneBudgetMs, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(db.doc.records.size(), 200);
        for (CDataFile::slinedata* r : qAsConst(db.doc.records)) {
            const CDataFile::SDTFormula f = r->getSdtFormula(fFormula, QStringLiteral("total"));
            QVERIFY(qIsNaN(f.value));
            QVERIFY(f.stringValue.contains(QStringLiteral("Interrupted")));
            QVERIFY(f.formula.startsWith(QStringLiteral("while(true){}"))); // the script itself is kept
        }
        // The load's spent budget must not reach past the load. A new script on the same record
        // runs normally and gives 0 + 2 = 2.
        CDataFile::slinedata* r = db.doc.records.first();
        r->setFormulaValue(fFormula, QStringLiteral("f_qty + 2"), QStringLiteral("total"));
        db.calcFormula(r, fFormula, 0);
        QCOMPARE(r->getSdtFormula(fFormula, QStringLiteral("total")).value, 2.0);
    }

    // What the load found stays: after a load whose budget 2,000 endless
    // formulas spent, recomputing every record (as a delete or Refresh All
    // does) returns within one budget and shows the same error value; a
    // script the user changes runs again.
    void loadFindingsStayForRecomputations() {
        const QByteArray bytes = endlessFormulaFile(2000);
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadBytesInto(db, bytes, nullptr), 0);
        QElapsedTimer timer;
        // The clock starts after the load, so only the recomputation is measured.
        timer.start();
        db.recalcFormulas();
        QVERIFY2(timer.elapsed() < kWithinOneBudgetMs, qPrintable(QString::number(timer.elapsed())));
        for (CDataFile::slinedata* r : qAsConst(db.doc.records)) {
            const CDataFile::SDTFormula f = r->getSdtFormula(fFormula, QStringLiteral("total"));
            QVERIFY(qIsNaN(f.value));
            QVERIFY(f.stringValue.contains(QStringLiteral("Interrupted")));
        }
        // A changed script is a new text, so the error found for the old one does not apply to it,
        // while the other records keep theirs.
        CDataFile::slinedata* r = db.doc.records.at(7);
        r->setFormulaValue(fFormula, QStringLiteral("f_qty + 2"), QStringLiteral("total"));
        db.recalcFormulas();
        QCOMPARE(r->getSdtFormula(fFormula, QStringLiteral("total")).value, 2.0);
    }

    // Every recomputation shares one budget of the load's form, whether
    // the formulas are new to the runner or not: all records' formulas,
    // the field calculator, and a caller's guard around its own runs (an
    // import); an inner guard shares the outer one. Ordinary formulas
    // around the endless ones keep their results.
    void recomputationsShareOneBudget_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("every record") << "records";
        QTest::addRow("field calculator") << "calculator";
        QTest::addRow("a caller's guard, nested") << "guard";
    }
    // With a limit of 250 ms, 200 different endless scripts would need 50 seconds one after the
    // other. Finishing within the bound shows that they drew on one budget.
    void recomputationsShareOneBudget() {
        QFETCH(QString, how);
        FormulaDb db;
        db.df->setFormulaTimeLimit(250);
        CDataFile::slinedata* plain = db.addRecord();
        db.setScript(plain, QStringLiteral("f_qty + 3"));
        for (int i = 0; i < 200; ++i) {
            db.setScript(db.addRecord(), QStringLiteral("while(true){} // %1 %2").arg(how).arg(i));
        }
        QElapsedTimer timer;
        timer.start();
        if (how == QLatin1String("records")) {
            db.df->recalcFormulas();
        } else if (how == QLatin1String("calculator")) {
            // The calculator runs one text for all 201 records. The records' own formulas are not
            // looked at in this case until the recomputation at the end.
            db.df->calcFormulaField(QStringLiteral("while(true){} // calculator"), db.id(fTarget));
        } else {
            // The budget lasts as long as the guard object, here until the end of the branch. An
            // inner guard is made and destroyed for each record; if it began a budget of its own,
            // every endless formula would get a fresh one and the bound would be missed.
            const CDataFile::FormulaBudget outer(*db.df);
            for (int i = 0; i < db.df->doc.records.size(); ++i) {
                const CDataFile::FormulaBudget inner(*db.df);
                db.df->calcFormula(db.df->doc.records.at(i), i);
            }
        }
        QVERIFY2(timer.elapsed() < kWithinOneBudgetMs, qPrintable(QString::number(timer.elapsed())));
        if (how != QLatin1String("calculator")) {
            QCOMPARE(db.formula(plain).value, 3.0);
            // Starts at 1 because record 0 is the ordinary one, whose result 3 is checked above.
            for (int i = 1; i < db.df->doc.records.size(); ++i) {
                QVERIFY(qIsNaN(db.formula(db.df->doc.records.at(i)).value));
            }
        }
        // The next recomputation does not pay for them again.
        timer.restart();
        db.df->recalcFormulas();
        QVERIFY2(timer.elapsed() < kWithinOneBudgetMs, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(db.formula(plain).value, 3.0);
    }

    // The progress window's Cancel stops a load while its formulas run: the
    // database is left empty and the bytes read are not changed.
    void cancelStopsTheLoad() {
        const QByteArray bytes = endlessFormulaFile(200);
        const QByteArray copy = bytes;
        CDataFile db(nullptr, nullptr, false);
        CProgressDialog progress(QStringLiteral("Loading database..."), QStringLiteral("Cancel"), 0, 100);
        progress.showCancelButton();
        progress.show();
        // The timer belongs to this same thread, so it can fire only if the load lets events be
        // handled while its formulas run. A load that blocked the thread would finish without ever
        // seeing the cancel.
        QTimer::singleShot(300, &progress, &CProgressDialog::cancel);
        QCOMPARE(loadBytesInto(db, bytes, &progress), CDataFile::loadCancelled);
        QVERIFY(db.doc.records.isEmpty());
        QVERIFY(db.doc.docHeader.isEmpty());
        QVERIFY(!db.errorString().isEmpty());
        QCOMPARE(bytes, copy);
    }

    // A budget over many runs: runs stop once it is spent and give the error
    // at once; a script cut short only by the budget is not marked as
    // endless, and ordinary runs never spend a budget that grows per run.
    void runnerBudget() {
        // The runner works on a plain pointer to the engine, so the engine is declared first and
        // destroyed last.
        QJSEngine engine;
        FormulaRunner runner(&engine);
        runner.setTimeLimit(250);
        // With 300 ms in all and 250 ms per script, the first loop uses its full limit, the second
        // is cut off when the rest is gone, and the other eight give the error at once. Without
        // the budget, ten runs would take 2500 ms and miss the bound of 2000.
        runner.beginBudget(300, 0);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 10; ++i) {
            QVERIFY(runner.evaluate(QStringLiteral("while(true){} // %1").arg(i)).isError());
            QVERIFY(runner.lastTimedOut());
        }
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(runner.budgetSpent());
        // Even a harmless script gives an error while the budget is spent. The same text must give
        // 3 after endBudget(), so that error must not be remembered for the script.
        QVERIFY(runner.evaluate(QStringLiteral("1 + 2")).isError());
        runner.endBudget();
        QVERIFY(!runner.budgetSpent());
        QCOMPARE(runner.evaluate(QStringLiteral("1 + 2")).toNumber(), 3.0);
        // A script not run for a spent budget runs once the budget has ended.
        const QString cut = QStringLiteral("var n = 0; for (var k = 0; k < 1000; ++k) n += k; n // 1");
        // A budget of 0 is spent from the start, so the script is refused before it runs.
        runner.beginBudget(0, 0);
        QVERIFY(runner.evaluate(cut).isError());
        runner.endBudget();
        // The sum of 0 to 999 is 999 * 1000 / 2 = 499500.
        QCOMPARE(runner.evaluate(cut).toNumber(), 499500.0);

#if !defined(HX_ADDRESS_SANITIZER)
        // The allowance per run is sized for the plain build; under the
        // sanitizers one evaluation takes longer than it.
        // A first allowance takes a busy computer's pause at the start; the
        // runs together take more than it, so a budget that did not grow
        // per run would be spent.
        runner.beginBudget(50, 1000);
        // Each number makes a new text, so no run can profit from a script seen before.
        for (int i = 0; i < 10000; ++i) {
            QCOMPARE(runner.evaluate(QString::number(i) + QStringLiteral(" + 1")).toNumber(), double(i + 1));
        }
        QVERIFY(!runner.budgetSpent());
        runner.endBudget();
#endif
    }

    // In the US format set for the class the comma separates groups and the point decimals. This
    // text has them the other way round and still reads as 1234.5.
    void toNumberWithDefaultLocale() { QCOMPARE(CDataFile::toNumber(QStringLiteral("1.234,5")), 1234.5f); }

    void toNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("expected");
        QTest::addRow("group separator") << "1,234" << 1234.0f;
        QTest::addRow("swapped separators") << "1.234,5" << 1234.5f;
        QTest::addRow("apostrophe groups") << "1'234'567" << 1234567.0f;
        // Three digits follow the blank here, so it separates groups; in the next row a single
        // digit follows and the blank stands for the decimal mark.
        QTest::addRow("blank group") << "10 000" << 10000.0f;
        QTest::addRow("blank decimal") << "3 5" << 3.5f;
        QTest::addRow("mixed groups") << "12.34.56" << 0.0f;
        QTest::addRow("plain") << "42" << 42.0f;
        QTest::addRow("number in words") << "about 12.5 kg" << 12.5f;
        QTest::addRow("no digits") << "none" << 0.0f;
        QTest::addRow("empty") << "" << 0.0f;
        // A float has 24 bits of precision, so 16777217, which is 2^24 + 1, cannot be held and
        // becomes 16777216.
        QTest::addRow("single precision") << "16777217" << 16777216.0f;
    }
    void toNumber() {
        QFETCH(QString, text);
        QFETCH(float, expected);
        QCOMPARE(FormulaRunner::toNumber(text, QLocale(QLocale::English, QLocale::UnitedStates)), expected);
    }

    // The locale is a preference and no condition: the German and the English way of writing the
    // number both give 1234.5.
    void toNumberGermanLocale() {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(FormulaRunner::toNumber(QStringLiteral("1.234,5"), german), 1234.5f);
        QCOMPARE(FormulaRunner::toNumber(QStringLiteral("1,234.5"), german), 1234.5f);
    }

    // Scripts that go through the compiled function must give what
    // QJSEngine::evaluate gives on the same engine state.
    void sameAsEvaluate_data() {
        // Several rows are scripts that mean something else once they are placed inside a function
        // or parentheses. The expected result comes from QJSEngine::evaluate itself, so the rows
        // hold no values.
        QTest::addColumn<QString>("script");
        QTest::addRow("expression") << "f_a * 2 + f_b";
        QTest::addRow("trailing semicolon") << "f_a * 2;";
        QTest::addRow("statements") << "var x = f_a; x + 1";
        QTest::addRow("block") << "{ 5 }";
        // As a program this is a block with the label a and gives 1; inside parentheses it would
        // be an object.
        QTest::addRow("object-looking block") << "{a: 1}";
        QTest::addRow("function declaration") << "function f() { return 1 }";
        QTest::addRow("text result") << "'w' + f_a";
        QTest::addRow("syntax error") << "f_a * (";
        QTest::addRow("throws") << "undefinedName + 1";
        QTest::addRow("thrown number") << "(function(){ throw 7 })()";
        QTest::addRow("this is global") << "this.f_a";
        // A bare return placed before this text would end at the line break and give undefined
        // instead of f_b.
        QTest::addRow("comment first") << "// note\nf_b";
        // Not a valid script by itself, but pasted between "(function(){ return (" and "); })" it
        // would close the function early and run the assignment. Comparing f_a at the end of
        // sameAsEvaluate shows whether 99 got in.
        QTest::addRow("unbalanced escape") << "1); }), (f_a = 99), (function(){ return (2";
        QTest::addRow("assignment creates global") << "g_made = f_a";
        QTest::addRow("empty") << "";
    }
    void sameAsEvaluate() {
        QFETCH(QString, script);
        QJSEngine direct;
        QJSEngine viaRunner;
        FormulaRunner runner(&viaRunner);
        for (QJSEngine* e : {&direct, &viaRunner}) {
            e->globalObject().setProperty(QStringLiteral("f_a"), 3);
            e->globalObject().setProperty(QStringLiteral("f_b"), 4);
        }
        // The second run meets what the first left behind, in the engine as well as in the runner,
        // and must still agree with the direct evaluation.
        for (int run = 0; run < 2; ++run) {
            const QJSValue expected = direct.evaluate(script, QString(), 1);
            const QJSValue actual = runner.evaluate(script);
            // The two values belong to different engines, so their texts are compared. That also
            // covers undefined, NaN and error messages.
            QCOMPARE(actual.toString(), expected.toString());
            QCOMPARE(actual.isError(), expected.isError());
        }
        QCOMPARE(viaRunner.globalObject().property(QStringLiteral("f_a")).toString(),
                 direct.globalObject().property(QStringLiteral("f_a")).toString());
        QCOMPARE(viaRunner.globalObject().property(QStringLiteral("g_made")).toString(),
                 direct.globalObject().property(QStringLiteral("g_made")).toString());
    }

    void setGlobals() {
        QJSEngine engine;
        FormulaRunner runner(&engine);
        // The second name contains a quotation mark and a backslash, so it would break any script
        // text it was put into unescaped. It is no identifier either, which is why the test reads
        // it back as a property.
        const QStringList names = {QStringLiteral("f_a"), QStringLiteral("f_odd \"id\\"), QStringLiteral("item_id")};
        runner.setGlobals(names, {QJSValue(1.5), QJSValue(QStringLiteral("x")), QJSValue(7)});
        QCOMPARE(runner.evaluate(QStringLiteral("f_a * item_id")).toNumber(), 10.5);
        QCOMPARE(engine.globalObject().property(QStringLiteral("f_odd \"id\\")).toString(), QStringLiteral("x"));
        // Setting the same names again must replace every value: 2 * 1 = 2. A left-over item_id
        // would give 14, a left-over f_a 1.5.
        runner.setGlobals(names, {QJSValue(2.0), QJSValue(QStringLiteral("y")), QJSValue(1)});
        QCOMPARE(runner.evaluate(QStringLiteral("f_a * item_id")).toNumber(), 2.0);
    }

    void runawayScriptIsInterrupted_data() {
        QTest::addColumn<QString>("script");
        // A while loop is a statement and cannot stand inside an expression, whereas the next row
        // is a single expression. The limit has to work for both forms.
        QTest::addRow("statement loop") << "while(true){}";
        QTest::addRow("loop in an expression") << "(function(){ for(;;){} })()";
    }
    void runawayScriptIsInterrupted() {
        QFETCH(QString, script);
        QJSEngine engine;
        FormulaRunner runner(&engine);
        runner.setTimeLimit(100);
        QElapsedTimer timer;
        timer.start();
        const QJSValue result = runner.evaluate(script);
        QVERIFY2(timer.elapsed() < 5000, "the run was not interrupted");
        QVERIFY(runner.lastTimedOut());
        QVERIFY(result.isError());
        QVERIFY(qIsNaN(result.toNumber()));
        // The same script again gives the error at once; others run normally.
        timer.restart();
        QVERIFY(runner.evaluate(script).isError());
        // 100 ms is the time limit itself, so a second full run of the loop could not pass here.
        QVERIFY(timer.elapsed() < 100);
        QCOMPARE(runner.evaluate(QStringLiteral("1 + 2")).toNumber(), 3.0);
        // The flag describes the latest run only: a normal script clears it.
        QVERIFY(!runner.lastTimedOut());
    }
};
HX_TEST(TestFormulas)
#include "tst_formulas.moc"
