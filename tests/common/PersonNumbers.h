#pragma once
// Numbers a person types into a Number field, large ones among them: every
// text made of them for a person must show them in full, without an
// exponent, and every export must read back as the same double.

#include <QtTest/QTest>

namespace hxtest {

struct PersonNumber {
    const char* name;
    double value;
    const char* shown; // the plain text of the value
};

inline const PersonNumber kPersonNumbers[] = {
    {"a half", 0.5, "0.5"},
    {"just below a million", 999999.99, "999999.99"},
    {"a million", 1000000.0, "1000000"},
    {"millions with cents", 1234567.89, "1234567.89"},
    {"ten millions and a tenth", 12345678.9, "12345678.9"},
    {"1e15", 1e15, "1000000000000000"},
    {"minus two and a half millions", -2500000.0, "-2500000"},
};

// Adds the columns "value" (double) and "shown" (QString) and one row per number.
inline void addPersonNumberRows() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    for (const PersonNumber& n : kPersonNumbers) {
        QTest::addRow("%s", n.name) << n.value << QString::fromLatin1(n.shown);
    }
}

} // namespace hxtest
