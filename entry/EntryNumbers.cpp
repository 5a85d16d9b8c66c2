/*
 * Reads typed numbers and judges them during typing. The validator calls the same readers that
 * later fetch the value, so a non-empty text it accepts is one they can read.
 */
#include "entry/EntryNumbers.h"

#include "database/CDataFile.h"

#include <QLocale>

namespace EntryNumbers {

QString formatNumber(double value) {
    return CDataFile::numberToText(value);
}

namespace {

// Works on its own copy of the locale. With separators refused, "1,234" fails in an English locale
// instead of reading as 1234.
QLocale strict(QLocale locale) {
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

bool readNumber(const QString& text, double* value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return false;
    }
    bool ok = false;
    double v = strict(QLocale::c()).toDouble(t, &ok);
    // The C locale wins when both could read the text: with a German locale "1.234" is 1.234,
    // while "12,5" fails the first try and gives 12.5 here.
    if (!ok) {
        v = strict(QLocale()).toDouble(t, &ok);
    }
    if (ok && value) {
        *value = v;
    }
    return ok;
}

bool readInteger(const QString& text, int* value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return false;
    }
    bool ok = false;
    int v = strict(QLocale::c()).toInt(t, &ok);
    if (!ok) {
        v = strict(QLocale()).toInt(t, &ok);
    }
    if (ok && value) {
        *value = v;
    }
    return ok;
}

} // namespace EntryNumbers

EntryNumberValidator::EntryNumberValidator(bool integer, QObject* parent) : QValidator(parent), m_integer(integer) {}

QValidator::State EntryNumberValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos)
    const QString t = input.trimmed();
    // The readers return false for an empty text, so whoever fetches the value has to handle that
    // case.
    if (t.isEmpty()) {
        return Acceptable;
    }
    const bool readable = m_integer ? EntryNumbers::readInteger(t, nullptr) : EntryNumbers::readNumber(t, nullptr);
    if (readable) {
        return Acceptable;
    }
    // Characters a number may hold in the C locale or the user's.
    const QLocale user;
    QString allowed = QStringLiteral("0123456789+-.,eE ");
    allowed += user.decimalPoint();
    allowed += user.groupSeparator();
    allowed += user.negativeSign();
    allowed += user.positiveSign();
    allowed += user.exponential();
    allowed += QChar(0x00A0);
    for (const QChar c : t) {
        if (!allowed.contains(c) && !c.isDigit()) {
            return Invalid;
        }
    }
    // Reached by unfinished texts such as "-" or "1e", and by an integer beyond the int range such
    // as 3000000000.
    return Intermediate;
}
