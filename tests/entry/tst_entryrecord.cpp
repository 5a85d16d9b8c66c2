// Loading a record into the entry form and storing it back: texts and
// numbers as shown, limits, untouched values written back whole, the
// backup Cancel returns to, mass edit and the list-valued fields.

#include "EntryFixture.h"
#include "tests/common/HxTest.h"
#include "widgets/CComboBox.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>

// Drives the entry form from loading a record to storing it and checks what ends up in the data. A
// test sets up pages and fields in an EntryFixture, opens it, adds a record and puts values
// straight into that record. It then loads the record into the form, may change an editor, calls
// OnOk, OnApply or OnCancel, and reads the result back through the typed getters. Fields have to
// exist before open(), and the record is added after it. OnOk(true) stores and leaves the window
// open, while OnOk(false) closes it if the store is accepted.
Q_DECLARE_METATYPE(CDataFile::slinedata*)

class TestEntryRecord : public QObject {
    Q_OBJECT

    // One field of the given type on the first page, one record.
    struct One {
        // Holds the data file, the window and the form; the members below refer into it.
        EntryFixture f;
        // Position of the field in the document header, used for record access and for finding its
        // editor; -1 until the constructor has added it.
        int field = -1;
        CDataFile::slinedata* record = nullptr;
        // The order counts: the page must exist before a field is put on it, and the field before
        // open() and addRecord(), so that the form and the record both know it. The values become
        // the field's own choice list and stay empty for types that have none.
        One(CDataFile::EntryTypes type, const QStringList& values = {}) {
            f.addPages(1);
            field = f.addField(type, "v", 1, 0, 0x0310, values);
            f.open();
            record = f.addRecord();
        }
        // The header keeps the type as a plain value, so it is cast back to the enum that the
        // getters expect.
        CDataFile::EntryTypes type() const { return CDataFile::EntryTypes(f.df->doc.docHeader.at(field).type); }
    };

    // Writes a text directly into the record, past the form and its length limits. The two
    // category types have setters of their own; other text types share the general one, which
    // needs the type as well.
    static void setText(CDataFile::slinedata* record, int n, const QString& text, CDataFile::EntryTypes type) {
        if (type == CDataFile::etCategory) {
            record->setCategoryStringValue(n, text, "v");
        } else if (type == CDataFile::etFixedCategory) {
            record->setFixedCategoryStringValue(n, text, "v");
        } else {
            record->setStringValue(n, text, type, "v");
        }
    }

private slots:
    // Qt Test runs this after each data row too. numberTyped switches the default locale to de_DE,
    // and without the reset a later test would read "12,5" and "12.5" by German rules.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Numbers through the form: shown in the item page's plain digits,
    // written back unchanged when untouched, and a typed text stored as
    // exactly the number it reads as.
    void numberShown_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("100") << 100.0 << "100";
        QTest::addRow("2.5") << 2.5 << "2.5";
        QTest::addRow("1234567") << 1234567.0 << "1234567";
        QTest::addRow("a price of 1200000") << 1200000.0 << "1200000";
        QTest::addRow("a price with cents") << 1234567.89 << "1234567.89";
        // Sixteen digits and no exponent: 1e15 must not turn up in the editor as "1e+15".
        QTest::addRow("1e15") << 1e15 << "1000000000000000";
        // A whole number keeps its sixteen digits, although the fractions further down are shown
        // with fifteen.
        QTest::addRow("sixteen digits") << 1234567890123456.0 << "1234567890123456";
        QTest::addRow("negative fraction") << -0.000125 << "-0.000125";
        // The sum is really 0.30000000000000004, which rounds to 0.3 at fifteen significant
        // digits.
        QTest::addRow("a sum with binary noise") << 0.1 + 0.2 << "0.3";
        // Shown with fifteen significant digits, so the text no longer holds the full value.
        // Reading the editor's text back would change the record, which the store check in
        // numberShown would notice.
        QTest::addRow("seventeen significant digits") << 1.2345678901234567 << "1.23456789012346";
    }
    void numberShown() {
        QFETCH(double, value);
        QFETCH(QString, text);
        One o(CDataFile::etNumber);
        o.record->setDoubleValue(o.field, value, "v");
        o.f.load(o.record);
        QCOMPARE(o.f.lineOf(o.field)->text(), text);
        // The form has to agree with the data file's own text conversion, so that a number does
        // not look different in the two places.
        QCOMPARE(o.f.lineOf(o.field)->text(), o.f.df->fieldToText(o.record, o.field, false, false));
        // Untouched, the number goes back unrounded, to the last bit.
        o.f.form()->OnOk(true);
        const double stored = o.record->getDoubleValue(o.field, CDataFile::etNumber, "v");
        // Compared with == on purpose. QCOMPARE treats doubles as equal within about one part in
        // 10^12, so it would accept 1.23456789012346 in place of 1.2345678901234567. Seventeen
        // digits in the message are enough to tell any two doubles apart.
        QVERIFY2(stored == value, qPrintable(QString::number(stored, 'g', 17)));
    }

    void numberTyped_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("value");
        QTest::addRow("C point") << "C" << "12.5" << true << 12.5;
        // The value 7 is what numberTyped puts into the record first, so finding it again shows
        // that a refused text leaves the old number alone.
        QTest::addRow("C comma refused") << "C" << "12,5" << false << 7.0;
        QTest::addRow("decimal comma locale") << "de_DE" << "12,5" << true << 12.5;
        // The point is the group separator in German, yet the text has to be read as 12.5 and not
        // as 125.
        QTest::addRow("decimal comma locale, point") << "de_DE" << "12.5" << true << 12.5;
        // Clearing the editor is a valid entry that stores 0; it neither counts as unreadable nor
        // keeps the old 7.
        QTest::addRow("emptied") << "C" << "" << true << 0.0;
        QTest::addRow("a price of 1200000") << "C" << "1200000" << true << 1200000.0;
        QTest::addRow("a price with cents") << "C" << "1234567.89" << true << 1234567.89;
        // Typed digits beyond the fifteen shown for a fraction must still count: this text reads
        // as exactly the double that 0.1 + 0.2 gives, not as 0.3.
        QTest::addRow("seventeen significant digits") << "C" << "0.30000000000000004" << true << 0.1 + 0.2;
        QTest::addRow("1e15 in digits") << "C" << "1000000000000000" << true << 1e15;
        QTest::addRow("exponent typed") << "C" << "1.5e-7" << true << 1.5e-7;
        QTest::addRow("cents in a decimal comma locale") << "de_DE" << "1234567,89" << true << 1234567.89;
    }
    void numberTyped() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(double, value);
        // Set before the fixture is built, so that locale objects made by default from here on use
        // the row's locale.
        QLocale::setDefault(QLocale(locale));
        One o(CDataFile::etNumber);
        o.record->setDoubleValue(o.field, 7.0, "v");
        o.f.load(o.record);
        // The window must be visible first, otherwise the later check that an accepted OK closed
        // it would pass without OnOk doing anything.
        o.f.win->show();
        CLineEdit* edit = o.f.lineOf(o.field);
        EntryFixture::typeInto(edit, typed);
        // Makes sure the editor took the text as typed. A refusal then comes from the store step
        // and not from characters lost while typing.
        QCOMPARE(edit->text(), typed);
        // With false an accepted store closes the window, which is how the visibility check below
        // tells accepted from refused.
        o.f.form()->OnOk(false);
        const double read = o.record->getDoubleValue(o.field, CDataFile::etNumber, "v");
        QVERIFY2(read == value, qPrintable(QString::number(read, 'g', 17)));
        // Refused: the editor is marked and the window stays open.
        QCOMPARE(edit->property("invalidNumber").toBool(), !stored);
        QCOMPARE(o.f.win->isVisible(), !stored);
        QCOMPARE(o.f.form()->m_bStoreRefused, !stored);
    }

    // 200 Formula fields whose scripts loop once the quantity is set: the
    // form's OK and a formula edit run them under one formula budget, so the
    // form answers within it; a formula before them keeps its result.
    void formulasRunWithinOneBudget_data() {
        QTest::addColumn<bool>("viaOk");
        QTest::addRow("OK") << true;
        QTest::addRow("a formula edit") << false;
    }
    void formulasRunWithinOneBudget() {
        QFETCH(bool, viaOk);
        EntryFixture f;
        f.addPages(1);
        const int qty = f.addField(CDataFile::etInteger, "qty");
        const int plain = f.addField(CDataFile::etFormula, "plain", 1, 0, 0x0310, {"f_qty + 1"});
        // The loops come after "plain" in field order, so "plain" gets its result before they use
        // up the budget.
        for (int k = 0; k < 200; ++k) {
            // While the quantity is not above 0 the script returns at once, so loading the record
            // is quick; setting it to 1 makes the loop endless. The number in the trailing comment
            // gives each field a different script text, so there are 200 distinct scripts to run.
            f.addField(CDataFile::etFormula, QStringLiteral("loop%1").arg(k), 1, 0, 0x0310,
                       {QStringLiteral("if (f_qty > 0) { while (true) {} } f_qty // %1").arg(k)});
        }
        f.open();
        CDataFile::slinedata* record = f.addRecord();
        f.load(record);
        QElapsedTimer timer;
        timer.start();
        if (viaOk) {
            EntryFixture::typeInto(f.lineOf(qty), "1");
            f.form()->OnOk(true);
        } else {
            // Here the quantity goes straight into the record and the form is told to recalculate,
            // as after a formula edit. The check for 1 below also shows that this run does not put
            // an older quantity back.
            record->setIntValue(qty, 1, CDataFile::etInteger, "qty");
            f.form()->OnFormulaUpdated();
        }
        // Without the budget its formulas would take their own limits, 50 s.
        const qint64 bound = 4 * CDataFile::loadFormulaBudgetMs;
        QVERIFY2(timer.elapsed() < bound, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        QCOMPARE(record->getIntValue(qty, CDataFile::etInteger, "qty"), 1);
        // With the quantity at 1, "f_qty + 1" gives 2. A formula that had been skipped or cut
        // short would not show that value.
        QCOMPARE(record->getSdtFormula(plain, "plain").value, 2.0);
    }

    void integerTyped() {
        One o(CDataFile::etInteger);
        o.record->setIntValue(o.field, 5, CDataFile::etInteger, "v");
        o.f.load(o.record);
        CLineEdit* edit = o.f.lineOf(o.field);
        QCOMPARE(edit->text(), QString("5"));
        EntryFixture::typeInto(edit, "1.5");
        o.f.form()->OnOk(true);
        // The record keeps 5. The typed "1.5" must not be cut to 1, rounded to 2 or stored as 15
        // with the point dropped.
        QCOMPARE(o.record->getIntValue(o.field, CDataFile::etInteger, "v"), 5);
        EntryFixture::typeInto(edit, "-42");
        o.f.form()->OnOk(true);
        // The same editor takes a valid number right after the bad one, so the earlier text leaves
        // nothing behind that blocks the next store.
        QCOMPARE(o.record->getIntValue(o.field, CDataFile::etInteger, "v"), -42);
    }

    // Store limits apply to what the user typed; an untouched imported
    // value is written back whole.
    void textLimits_data() {
        // The type travels as its plain number: 3 is String, 4 Text, 7 Category and 8 Fixed
        // Category, as the row names say.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("storedLength");
        // A String editor holds at most 1000 characters, so the record can stay at 5000 only if
        // the form recognises the untouched editor and does not write back its text.
        QTest::addRow("String 5000 untouched") << 3 << 5000 << false << 5000;
        QTest::addRow("String 1500 edited") << 3 << 1500 << true << 1000;
        QTest::addRow("Category 300 untouched") << 7 << 300 << false << 300;
        // A Category is cut at 200 characters when edited, where a String is cut at 1000.
        QTest::addRow("Category 300 edited") << 7 << 300 << true << 200;
        QTest::addRow("Fixed Category 300") << 8 << 300 << false << 300;
        QTest::addRow("Text 5000 untouched") << 4 << 5000 << false << 5000;
    }
    void textLimits() {
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(bool, edit);
        QFETCH(int, storedLength);
        // The braces are needed. With round brackets, One o(CDataFile::EntryTypes(type)) would
        // declare a function named o that takes a parameter called type.
        One o{CDataFile::EntryTypes(type)};
        const QString text(length, QLatin1Char('a'));
        setText(o.record, o.field, text, o.type());
        o.f.load(o.record);
        if (edit) {
            // A Category is edited in a line edit inside its combo box, the other edited type
            // directly in its own line edit. The cast gives both branches the same pointer type.
            QLineEdit* line = type == 7 ? static_cast<QLineEdit*>(
                                              static_cast<CComboBox*>(o.f.editorOf(o.field))->innerLineEdit())
                                        : o.f.lineOf(o.field);
            line->setText(QString(length, QLatin1Char('b')));
        }
        o.f.form()->OnOk(true);
        const QString stored = o.record->getStringValue(o.field, o.type(), "v");
        QCOMPARE(stored.size(), storedLength);
        // The length alone does not say which text was stored. The record starts with "a" and the
        // edit writes "b", so the first character tells old from new.
        QCOMPARE(stored.at(0), edit ? QLatin1Char('b') : QLatin1Char('a'));
    }

    void fixedCategory_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("stored");
        QTest::addRow("in the list") << "Silver" << -1 << "Silver";
        // A value missing from the choice list, as an import may bring, is still shown and goes
        // back as it was. A pick of -1 means that the test does not touch the combo box.
        QTest::addRow("not in the list") << "Bronze" << -1 << "Bronze";
        QTest::addRow("empty") << "" << -1 << "";
        // Picking entry 0 must replace the unlisted "Bronze" with "Gold", so the kept value may
        // not win over a real choice.
        QTest::addRow("not in the list, picked") << "Bronze" << 0 << "Gold";
    }
    void fixedCategory() {
        QFETCH(QString, value);
        QFETCH(int, pick);
        QFETCH(QString, stored);
        One o(CDataFile::etFixedCategory, {"Gold", "Silver"});
        o.record->setFixedCategoryStringValue(o.field, value, "v");
        o.f.load(o.record);
        auto* combo = static_cast<CComboBox*>(o.f.editorOf(o.field));
        QCOMPARE(combo->currentText(), value);
        if (pick >= 0) {
            combo->setCurrentIndex(pick);
        }
        o.f.form()->OnOk(true);
        QCOMPARE(o.record->getStringValue(o.field, CDataFile::etFixedCategory, "v"), stored);
    }

    void categoryChoices() {
        One o(CDataFile::etCategory, {"Zinc", "Gold"});
        // Covers a repeat among the records, a repeat of the field's own "Gold", an empty value,
        // and lengths on both sides of the limit: 127 characters are offered as a choice, 128 are
        // not.
        const QStringList held{"Silver", "Gold", "", QString(128, QLatin1Char('x')), QString(127, QLatin1Char('y')),
                               "Silver"};
        for (const QString& value : held) {
            o.f.addRecord()->setCategoryStringValue(o.field, value, "v");
        }
        o.record->setCategoryStringValue(o.field, "Copper", "v");
        o.f.load(o.record);
        auto* combo = static_cast<CComboBox*>(o.f.editorOf(o.field));
        QStringList items;
        for (int k = 0; k < combo->count(); ++k) {
            items << combo->itemText(k);
        }
        // Nine values go in: two from the field, six held by other records and "Copper" from the
        // loaded one. The second "Gold", the second "Silver", the empty text and the 128
        // characters drop out, which leaves five in sorted order.
        QCOMPARE(items, (QStringList{"Copper", "Gold", "Silver", "Zinc", QString(127, QLatin1Char('y'))}));
        QCOMPARE(combo->currentText(), QString("Copper"));
    }

    // Placeholders give back what they got: a date of 2021 with unknown day
    // and month survives a store.
    void dateUnknownParts() {
        One o(CDataFile::etDate);
        // A date is packed as year * 65536 + month * 256 + day, so a bare year has 0 for both the
        // month and the day.
        o.record->setIntValue(o.field, 2021 * 65536, CDataFile::etDate, "v");
        o.f.load(o.record);
        o.f.form()->OnOk(true);
        // This is 2021 * 65536 written out. A store that filled in January 1 would give 257 more.
        QCOMPARE(o.record->getIntValue(o.field, CDataFile::etDate, "v"), 132448256);
    }

    // The template's "current date" (-1) shows today; only the defaults
    // form writes -1 back.
    void currentDate() {
        One o(CDataFile::etDate);
        CDataFile::slinedata* tmpl = o.f.df->doc.defaultLine;
        tmpl->setIntValue(o.field, -1, CDataFile::etDate, "v");
        // This line is not one of the file's records. The test allocates it, has the data file
        // construct its content, and later frees the content before deleting the line itself.
        auto* fresh = new CDataFile::slinedata;
        o.f.df->construcDataLine(fresh);
        o.f.form()->updateLayout(o.f.df.get(), fresh, true, 1, false, true, true);
        const CEntryDlg::sFieldEditor* e = o.f.entryOf(o.field);
        // An ordinary record must not offer "current date" as a choice, since the -1 would then
        // change its meaning every day.
        QVERIFY(!e->shown.currentDateOffered);
        o.f.form()->OnOk(true);
        const QDate today = QDate::currentDate();
        // The fresh record gets today's date as a fixed packed value and not the -1 of the
        // template.
        QCOMPARE(fresh->getIntValue(o.field, CDataFile::etDate, "v"),
                 today.year() * 65536 + today.month() * 256 + today.day());
        o.f.df->freeDataLine(fresh);
        delete fresh;

        // Marks the line as the template being edited; with this flag the form shows -1 as the
        // chosen "current date" and may store it again.
        tmpl->isDefaultValues = true;
        o.f.form()->updateLayout(o.f.df.get(), tmpl, false, 0, false, true, true);
        QVERIFY(o.f.entryOf(o.field)->shown.currentDateChosen);
        o.f.form()->OnOk(true);
        QCOMPARE(tmpl->getIntValue(o.field, CDataFile::etDate, "v"), -1);
    }

    void applyThenCancel() {
        One o(CDataFile::etString);
        o.record->setStringValue(o.field, "Coin", CDataFile::etString, "v");
        // A fixed time in the past, so that the stamp set by OnOk is sure to differ from it.
        const QDateTime loadedTime = QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC);
        o.record->time = loadedTime;
        o.f.load(o.record);
        CLineEdit* edit = o.f.lineOf(o.field);

        // Cancel without Apply: the values and the time stamp as loaded.
        edit->setText("Stamp");
        o.f.form()->OnOk(true);
        // The store has to change the time stamp first; otherwise the check after Cancel could not
        // show that the old stamp was restored.
        QVERIFY(o.record->time != loadedTime);
        o.f.form()->OnCancel();
        QCOMPARE(o.record->getStringValue(o.field, CDataFile::etString, "v"), QString("Coin"));
        QCOMPARE(o.record->time, loadedTime);

        // Apply, more edits, Cancel: the applied values.
        o.f.load(o.record);
        edit->setText("Stamp");
        // Apply moves the point that Cancel returns to: the backup now holds "Stamp" in place of
        // "Coin".
        o.f.form()->OnApply();
        edit->setText("Banknote");
        // "Banknote" does reach the record here, so the Cancel that follows has to undo a real
        // store and not just unsaved text.
        o.f.form()->OnOk(true);
        o.f.form()->OnCancel();
        QCOMPARE(o.record->getStringValue(o.field, CDataFile::etString, "v"), QString("Stamp"));
        QCOMPARE(o.f.form()->m_nResult, 0);
        // A second Cancel finds the backup handed over and changes nothing.
        o.f.form()->OnCancel();
        QCOMPARE(o.record->getStringValue(o.field, CDataFile::etString, "v"), QString("Stamp"));
    }

    void noRecord() {
        One o(CDataFile::etString);
        o.f.load(o.record);
        o.f.form()->m_pLineData = nullptr;
        // The spy can record an argument only if its type is registered by the time the spy is
        // created, so this has to stay above it.
        qRegisterMetaType<CDataFile::slinedata*>();
        QSignalSpy updated(o.f.form(), &CEntryDlg::itemUpdated);
        o.f.form()->OnOk(true);
        // Even without a record the form reports once, with a null pointer, so a listener has to
        // be ready for null. The result is then -1, unlike the 0 that Cancel leaves.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().value<CDataFile::slinedata*>(), nullptr);
        QCOMPARE(o.f.form()->m_nResult, -1);
    }

    void okTwiceKeepsOpen() {
        One o(CDataFile::etString);
        o.f.load(o.record);
        o.f.win->show();
        o.f.lineOf(o.field)->setText("Coin");
        o.f.form()->OnOk(true);
        // The second OK meets an editor that has already been stored. It must neither close the
        // window nor lose "Coin".
        o.f.form()->OnOk(true);
        QVERIFY(o.f.win->isVisible());
        QCOMPARE(o.record->getStringValue(o.field, CDataFile::etString, "v"), QString("Coin"));
    }

    void searchCopy_data() {
        QTest::addColumn<QString>("ignore");
        QTest::addColumn<QString>("copy");
        // An empty property leaves the option off and "1" turns it on; with it on, the ü in the
        // search copy becomes a plain u.
        QTest::addRow("kept as typed") << "" << QString::fromUtf8("Münze");
        QTest::addRow("folded") << "1" << "Munze";
    }
    void searchCopy() {
        QFETCH(QString, ignore);
        QFETCH(QString, copy);
        One o(CDataFile::etString);
        // Set before the load and the store, so the option is in force when OnOk writes the text
        // and its search copy.
        o.f.df->doc.docProperties.insert("Ignore diaeresis", ignore);
        o.f.load(o.record);
        o.f.lineOf(o.field)->setText(QString::fromUtf8("Münze"));
        o.f.form()->OnOk(true);
        // Reads the copy kept for searching, which may differ from the text typed into the editor.
        QCOMPARE(o.record->getStringValueNoModified(o.field, CDataFile::etString, "v"), copy);
    }

    // Only the fields the user changed keep a holder in a mass edit.
    void massEdit() {
        EntryFixture f;
        f.addPages(1);
        const int a = f.addField(CDataFile::etString, "a");
        const int b = f.addField(CDataFile::etString, "b");
        // Passes 0 where the other fields use the default argument. Like the untouched fields, it
        // must come out of the store as null.
        const int off = f.addField(CDataFile::etString, "off", 0);
        const int authors = f.addField(CDataFile::etAuthors, "authors");
        f.open();
        auto* temp = new CDataFile::slinedata;
        f.df->construcDataLine(temp);
        // The fifth argument is true here and false in the ordinary updateLayout calls above; it
        // switches the form to mass edit.
        f.form()->updateLayout(f.df.get(), temp, false, 0, true, true, true);
        QCOMPARE(f.editorOf(a)->property("isMassEdit").toString(), QString("true"));
        // Key clicks raise textEdited as a user's typing does, which setText would not. The mark
        // then changes from "true" to "true|edited" for this field, while the others keep "true".
        QTest::keyClicks(f.lineOf(b), "x");
        QCOMPARE(f.editorOf(b)->property("isMassEdit").toString(), QString("true|edited"));
        f.form()->OnOk(true);
        // Null is how the temporary line says "leave this field alone". Were an untouched field
        // stored as an empty text, a mass edit could wipe it in the chosen records.
        QVERIFY(temp->isFieldNull(a));
        QVERIFY(!temp->isFieldNull(b));
        QCOMPARE(temp->getStringValue(b, CDataFile::etString, "b"), QString("x"));
        QVERIFY(temp->isFieldNull(off));
        QVERIFY(temp->isFieldNull(authors));
        f.df->freeDataLine(temp);
        delete temp;
        // The next ordinary load sets "false".
        CDataFile::slinedata* record = f.addRecord();
        f.load(record);
        QCOMPARE(f.editorOf(a)->property("isMassEdit").toString(), QString("false"));
    }

    void authorsAddPersons() {
        EntryFixture f;
        f.df->doc.docType = 100;
        f.addPages(1);
        const int field = f.addField(CDataFile::etAuthors, "authors");
        f.open();
        CDataFile::slinedata* record = f.addRecord();
        record->setListStringValue(field, {"Jane Doe", "Rick Roe", "Ann Poe"}, "authors");
        f.load(record);
        f.form()->OnOk(true);
        // Loading and storing the record adds its three names to the document's persons.
        QCOMPARE(f.df->doc.persons.size(), 3);
        const QStringList names = record->getStringList(field, "authors");
        QCOMPARE(names.size(), 3);
        // addPerson returns the stored form of a name it already knows. The record must hold that
        // same form, and the unchanged count of 3 below shows that the lookup adds no duplicate.
        QCOMPARE(names.first(), f.df->addPerson("Jane Doe"));
        QCOMPARE(f.df->doc.persons.size(), 3);
    }

    // The first image of "images" becomes the icon at position 1.
    void imagesGiveIcon() {
        EntryFixture f;
        f.addPages(1);
        // Takes position 0, so that the icon field lands at position 1.
        f.addField(CDataFile::etString, "title");
        const int icon = f.addField(CDataFile::etIcon, "icon");
        const int images = f.addField(CDataFile::etImageList, "images");
        f.open();
        CDataFile::slinedata* record = f.addRecord();
        // The entry with id 0 comes first on purpose: the icon has to come from 7, the first entry
        // with a real id, and not simply from the start of the list.
        record->setListIdNameImg(images, {{0, "skipped"}, {7, "front"}, {9, "back"}}, "images");
        f.load(record);
        f.form()->OnOk(true);
        QCOMPARE(record->getIntValue(icon, CDataFile::etIcon, "icon"), 7);
        QVERIFY(record->getSdtIcon(icon, "icon").uid != 0);
        // Entries with id 0 are not shown, so they are not stored again.
        QCOMPARE(record->getListIdNameImg(images, "images").size(), 2);
    }

    void searchPhrase() {
        EntryFixture f;
        f.addPages(1);
        const int title = f.addField(CDataFile::etString, "title");
        const int code = f.addField(CDataFile::etString, "id");
        f.open();
        auto* phrase = new QLineEdit(f.form());
        auto* address = new QLineEdit(f.form());
        // Set before the load, because loading fills the first of the two edits with the search
        // phrase. Both are children of the form and are deleted with it.
        f.form()->m_webEdits = {phrase, address};
        CDataFile::slinedata* record = f.addRecord();
        record->setStringValue(title, "Penny", CDataFile::etString, "title");
        record->setStringValue(code, "SG 1", CDataFile::etString, "id");
        f.load(record);
        QCOMPARE(phrase->text(), QString("Penny SG 1"));
        record->setStringValue(title, "", CDataFile::etString, "title");
        f.load(record);
        // With the title empty the phrase is just the second value, without a leading space where
        // the title used to be.
        QCOMPARE(phrase->text(), QString("SG 1"));
    }

    void fullRefreshClearedByLoad() {
        One o(CDataFile::etString);
        o.f.df->fullRefresh = true;
        o.f.load(o.record);
        // Loading a record counts as the full refresh that was asked for, so a request still
        // pending must be cleared.
        QVERIFY(!o.f.df->fullRefresh);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
HX_TEST(TestEntryRecord)
#include "tst_entryrecord.moc"
