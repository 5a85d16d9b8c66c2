// Number texts of the entry form: shown with six significant digits, read in
// the C locale and then in the user's, with a validator that keeps
// unreadable texts visible instead of dropping characters.

#include "entry/EntryNumbers.h"
#include "tests/common/HxTest.h"

#include <QLocale>

class TestEntryNumbers : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formatNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole") << 100.0 << "100";
        QTest::addRow("fraction") << 2.5 << "2.5";
        QTest::addRow("seven digits") << 1234567.0 << "1.23457e+06";
        QTest::addRow("one million") << 1e6 << "1e+06";
        QTest::addRow("zero") << 0.0 << "0";
        QTest::addRow("negative") << -0.125 << "-0.125";
        QTest::addRow("rounded to six digits") << 0.1234567 << "0.123457";
        QTest::addRow("exponent kept") << 1e-7 << "1e-07";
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
        QTest::addRow("de point read as C first") << "de_DE" << "12.5" << true << 12.5;
        QTest::addRow("de group refused") << "de_DE" << "1.234,5" << false << 0.0;
    }
    void readNumber() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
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
        QTest::addRow("beyond int") << "3000000000" << false << 0;
        QTest::addRow("empty") << "" << false << 0;
    }
    void readInteger() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int read = -1;
        QCOMPARE(EntryNumbers::readInteger(text, &read), ok);
        QCOMPARE(read, ok ? value : -1);
    }

    void validator_data() {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addRow("number") << false << "12.5" << int(QValidator::Acceptable);
        QTest::addRow("empty") << false << "" << int(QValidator::Acceptable);
        QTest::addRow("comma kept visible") << false << "12,5" << int(QValidator::Intermediate);
        QTest::addRow("minus alone") << false << "-" << int(QValidator::Intermediate);
        QTest::addRow("letter refused") << false << "12x" << int(QValidator::Invalid);
        QTest::addRow("integer fraction") << true << "1.5" << int(QValidator::Intermediate);
        QTest::addRow("integer") << true << "15" << int(QValidator::Acceptable);
    }
    void validator() {
        QFETCH(bool, integer);
        QFETCH(QString, text);
        QFETCH(int, state);
        EntryNumberValidator v(integer, nullptr);
        int pos = 0;
        QCOMPARE(int(v.validate(text, pos)), state);
    }
};

HX_TEST(TestEntryNumbers)
#include "tst_entrynumbers.moc"
