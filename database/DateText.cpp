#include "database/DateText.h"

#include <QDate>

namespace DateText {

namespace {

// The value of `count` ASCII digits at `at`, or -1.
int digits(const QString& text, int at, int count) {
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// What may follow the date: nothing, or "T" or a blank and a time made of
// digits, ":", ".", ",", a zone "Z" or an offset.
bool timeOrNothing(const QString& text, int at) {
    if (at == text.size()) {
        return true;
    }
    const QChar separator = text.at(at);
    if ((separator != QLatin1Char('T') && separator != QLatin1Char(' ')) || digits(text, at + 1, 2) < 0) {
        return false;
    }
    for (int i = at + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c.unicode() < 128 && (c.isDigit() || QStringLiteral(":.,Z+-").contains(c)))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool readIso(const QString& cell, int* packed) {
    const QString text = cell.trimmed();
    const int year = digits(text, 0, 4);
    if (year < 0 || text.size() < 7 || text.at(4) != QLatin1Char('-')) {
        return false;
    }
    const int month = digits(text, 5, 2);
    if (month < 1 || month > 12) {
        return false;
    }
    int day = 0;
    int end = 7;
    if (text.size() > 7 && text.at(7) == QLatin1Char('-')) {
        day = digits(text, 8, 2);
        end = 10;
        if (day < 1 || !QDate::isValid(year, month, day)) {
            return false;
        }
    }
    if (!timeOrNothing(text, end) || (day == 0 && end < text.size())) {
        return false; // a time needs a whole date
    }
    *packed = year * 65536 + month * 256 + day;
    return true;
}

} // namespace DateText
