// Number texts of the entry form: shown in plain digits as the item page shows
// them, read in the C locale and then in the user's, with a validator that
// keeps unreadable texts visible instead of dropping characters.

#include "entry/EntryNumbers.h"
#include "tests/common/HxTest.h"

#include <QLocale>

// The cases are tables of texts and values for the free functions and the validator, so no form or
// database is needed. Reading and checking are tested apart because they answer different
// questions: the readers say whether a text is a number, the validator whether it may stay in the
// field while it is typed.
class TestEntryNumbers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, so a German default set by one row of readNumber()
    // does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formatNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole") << 100.0 << "100";
        QTest::addRow("fraction") << 2.5 << "2.5";
        QTest::addRow("seven digits") << 1234567.0 << "1234567";
        QTest::addRow("one million") << 1e6 << "1000000";
        QTest::addRow("a price of 1200000") << 1200000.0 << "1200000";
        QTest::addRow("a price with cents") << 1234567.89 << "1234567.89";
        // Large and small values must come out without an exponent, since the text goes into an
        // edit field.
        QTest::addRow("1e15 in full") << 1e15 << "1000000000000000";
        QTest::addRow("zero") << 0.0 << "0";
        QTest::addRow("negative") << -0.125 << "-0.125";
        QTest::addRow("seven decimals kept") << 0.1234567 << "0.1234567";
        QTest::addRow("small value in plain digits") << 1e-7 << "0.0000001";
        // The sum is 0.30000000000000004 as a double. The text must have too few digits to show
        // that tail, but enough for the nine of 1234567.89 above.
        QTest::addRow("binary noise of a sum dropped") << 0.1 + 0.2 << "0.3";
    }
    void formatNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(EntryNumbers::formatNumber(value), text);
    }

    void readNumber_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::addRow("C point") << "C" << "12.5" << true << 12.5;
        QTest::addRow("C comma refused") << "C" << "12,5" << false << 0.0;
        QTest::addRow("C exponent") << "C" << "1.5e3" << true << 1500.0;
        QTest::addRow("C blanks") << "C" << " 7 " << true << 7.0;
        QTest::addRow("C group refused") << "C" << "1,234" << false << 0.0;
        QTest::addRow("C empty") << "C" << "" << false << 0.0;
        QTest::addRow("C letters") << "C" << "abc" << false << 0.0;
        QTest::addRow("de comma") << "de_DE" << "12,5" << true << 12.5;
        // The C locale is tried first, so the point is a decimal point even for a German user and
        // the text reads as 12.5.
        QTest::addRow("de point read as C first") << "de_DE" << "12.5" << true << 12.5;
        // The C locale fails at the comma, and the German one must refuse the group point, so both
        // attempts fail. A group sign is never skipped silently, as 1,234 shows for C.
        QTest::addRow("de group refused") << "de_DE" << "1.234,5" << false << 0.0;
    }
    void readNumber() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        // -1 is a marker: a failed read must leave the caller's variable as it was, which the else
        // branch checks.
        double read = -1;
        QCOMPARE(EntryNumbers::readNumber(text, &read), ok);
        if (ok) {
            QCOMPARE(read, value);
        } else {
            QCOMPARE(read, -1.0);
        }
    }

    void readInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::addRow("plain") << "42" << true << 42;
        QTest::addRow("negative") << "-7" << true << -7;
        QTest::addRow("fraction refused") << "1.5" << false << 0;
        // The largest 32-bit int is 2147483647, so this text has to be refused rather than wrapped
        // round to another number.
        QTest::addRow("beyond int") << "3000000000" << false << 0;
        QTest::addRow("empty") << "" << false << 0;
    }
    void readInteger() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int read = -1;
        QCOMPARE(EntryNumbers::readInteger(text, &read), ok);
        // The value column counts in the accepted rows alone; in the others the marker -1 must
        // survive.
        QCOMPARE(read, ok ? value : -1);
    }

    void validator_data() {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addRow("number") << false << "12.5" << int(QValidator::Acceptable);
        QTest::addRow("empty") << false << "" << int(QValidator::Acceptable);
        // A line edit refuses input that is Invalid but keeps what is Intermediate. So 12,5 stays
        // on screen as typed instead of turning into 125, and it still does not count as a
        // finished number.
        QTest::addRow("comma kept visible") << false << "12,5" << int(QValidator::Intermediate);
        QTest::addRow("minus alone") << false << "-" << int(QValidator::Intermediate);
        QTest::addRow("letter refused") << false << "12x" << int(QValidator::Invalid);
        // The point is kept for an integer field too: dropping it would turn 1.5 into 15, which
        // the next row accepts.
        QTest::addRow("integer fraction") << true << "1.5" << int(QValidator::Intermediate);
        QTest::addRow("integer") << true << "15" << int(QValidator::Acceptable);
    }
    void validator() {
        QFETCH(bool, integer);
        QFETCH(QString, text);
        QFETCH(int, state);
        EntryNumberValidator v(integer, nullptr);
        // validate() takes the position by reference, so it needs a variable, though its value is
        // not checked.
        int pos = 0;
        QCOMPARE(int(v.validate(text, pos)), state);
    }
};

HX_TEST(TestEntryNumbers)
#include "tst_entrynumbers.moc"
