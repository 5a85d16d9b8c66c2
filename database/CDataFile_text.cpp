// Field lookup, values as display text, partial dates, escapes and BB codes.
#include "database/CDataFile.h"

#include "settings/TextFolding.h"

#include <QDate>
#include <QDebug>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

int CDataFile::indexByFieldID(const QString& id) const {
    return indexByFieldID(&doc.docHeader, id);
}

// Ids are compared exactly, including case, and the first match wins. A null list gives -1, the
// same answer as an unknown id.
int CDataFile::indexByFieldID(const QVector<sdtype>* fields, const QString& id) {
    if (!fields) {
        return -1;
    }
    for (int i = 0; i < fields->size(); ++i) {
        if (fields->at(i).fieldId == id) {
            return i;
        }
    }
    return -1;
}

// Gives the first field of the type in definition order; later ones of the same type are not
// reported.
int CDataFile::indexByFieldType(EntryTypes type) const {
    for (int i = 0; i < doc.docHeader.size(); ++i) {
        if (doc.docHeader.at(i).type == type) {
            return i;
        }
    }
    return -1;
}

namespace {

QString numberText(double value) {
    return CDataFile::numberToText(value);
}

// Position 1 puts the symbol in front and 2 behind; any other value leaves it out. No space is
// added. Integer fields call this directly and so never gain decimals.
QString currencyText(const CDataFile::sCurSettings& cur, const QString& number) {
    QString text;
    if (cur.curPosition == 1) {
        text += cur.curSymbol;
    }
    text += number;
    if (cur.curPosition == 2) {
        text += cur.curSymbol;
    }
    return text;
}

QString currencyNumber(const CDataFile::sCurSettings& cur, double value) {
    // Format 1 fixes two decimals, so 3.5 becomes "3.50"; any other format gives "3.5".
    return currencyText(cur, cur.numFormat == 1 ? QString::number(value, 'f', 2) : numberText(value));
}

// Decimals kept for values below 1: enough for any price or measure a person
// types, few enough that a value of 1e-300 does not become 300 zeros.
constexpr int maxNumberDecimals = 15;

// "Ludwig van Beethoven" becomes "Beethoven Ludwig van"; names of one word stay as stored.
QString turnAuthorName(const QString& name) {
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 2) {
        return words.at(1) + QLatin1Char(' ') + words.at(0);
    }
    if (words.size() >= 3) {
        return words.at(2) + QLatin1Char(' ') + words.at(0) + QLatin1Char(' ') + words.at(1);
    }
    // Reached only with one word or none, and returns the name untouched, not its simplified form.
    return name;
}

} // namespace

QString CDataFile::numberToText(double value) {
    // Infinity and NaN must leave here, because the digit count below is an integer made from a
    // logarithm.
    if (!std::isfinite(value)) {
        return QString::number(value, 'g', 6);
    }
    // The logarithm of zero is minus infinity, which has no integer form. Negative zero compares
    // equal and also ends here.
    if (value == 0) {
        return QStringLiteral("0");
    }
    // 15 significant digits: every decimal of up to 15 digits reads back as
    // typed, and sums such as 0.1 + 0.2 lose the binary noise of the 17th.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // 1234.5 has magnitude 3, so it is printed with 11 decimals and trimmed back to "1234.5". For
    // 0.05 the sum gives 16, which is cut to 15; for 1e20 it gives -6, which is raised to 0.
    const int decimals = qBound(0, 14 - magnitude, maxNumberDecimals);
    QString text = QString::number(value, 'f', decimals);
    // Without decimals, trailing zeros belong to the whole number: trimming 1e15 would leave "1".
    // With decimals the loop stops at the point at the latest, and "5." then loses its point too.
    if (decimals > 0) {
        int end = text.size();
        while (text.at(end - 1) == QLatin1Char('0')) {
            --end;
        }
        if (text.at(end - 1) == QLatin1Char('.')) {
            --end;
        }
        text.truncate(end);
    }
    // A tiny negative value such as -1e-300 rounds to "-0.000000000000000" and is trimmed to "-0".
    if (text == QLatin1String("-0")) {
        text = QStringLiteral("0");
    }
    return text;
}

QString CDataFile::currencyToText(const sCurSettings& cur, double value) {
    return currencyNumber(cur, value);
}

// Any value that cannot be shown gives an empty text, not an error. `currency` only asks for the
// currency form; the field's own flags must allow it. `search` matters only for String and Text
// fields.
QString CDataFile::fieldToText(slinedata* record, int n, bool currency, bool search) const {
    if (!record) {
        qDebug() << "ERR 132165132321 ld == NULL";
        return QString();
    }
    if (n < 0 || n >= record->fieldsSize()) {
        return QString();
    }
    if (record->isFieldNull(n)) {
        qDebug() << "ERR 9879877676 ld->isFieldNull(idx) ";
        return QString();
    }
    // A record may hold more fields than there are definitions, so its own size check above does
    // not protect the lookup below.
    if (n >= doc.docHeader.size()) {
        qDebug() << "ERR 95144 doc.docHeader.size() <= idx";
        return QString();
    }

    const sdtype& def = doc.docHeader.at(n);
    const EntryTypes type = EntryTypes(def.type);
    const QString& id = def.fieldId;
    const bool currencyForm = currency && (def.flags & 1);
    const sCurSettings& cur = doc.curSettings;

    switch (type) {
    case etNumber: {
        const double value = record->getDoubleValue(n, etNumber, id);
        return currencyForm ? currencyNumber(cur, value) : numberText(value);
    }
    case etInteger: {
        const int value = record->getIntValue(n, etInteger, id);
        return currencyForm ? currencyText(cur, QString::number(value)) : QString::number(value);
    }
    case etDate: {
        const int value = record->getIntValue(n, etDate, id);
        // A date is packed as year * 65536 + month * 256 + day: 132645647 is 2024, 3, 15. A date
        // with month or day 0 is not valid for QDate and gives an empty text; dateToString is the
        // one that prints partial dates.
        const QDate date(value / 65536, (value / 256) % 256, value % 256);
        return date.isValid() ? date.toString(cur.dateFormat) : QString();
    }
    case etString:
    case etText: {
        const bool searchMode = search && !doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
                                !doc.docProperties.value(QStringLiteral("searchedString")).isEmpty();
        if (!searchMode) {
            return record->getStringValue(n, type, id);
        }
        // A Text copy that was kept unfolded is folded here; the holder itself
        // is left alone, since worker threads may read it at the same time.
        QString copy = record->getStringValueNoModified(n, type, id);
        replaceModifiedCharacters(copy, QString());
        return copy;
    }
    case etCategory:
    case etFixedCategory:
        return record->getStringValue(n, type, id);
    case etTags: {
        QString text;
        const QList<int> tags = record->getListIntValue(n, etTags, id);
        for (int tag : tags) {
            // Tags are positions in the definition's values, and those out of range are skipped.
            // Each name brings its own separator: with the values red and blue, tags 1 and 5 give
            // "blue; ".
            if (tag >= 0 && tag < def.values.size()) {
                text += def.values.at(tag) + QStringLiteral("; ");
            }
        }
        return text;
    }
    case etRating: {
        const int value = record->getIntValue(n, etRating, id);
        // The value is the number of stars, so 3 gives three; zero and negative ratings show
        // nothing.
        return value > 0 ? QString(value, QChar(0x2605)) : QString();
    }
    case etAuthors: {
        QStringList names = record->getStringList(n, id);
        if (doc.docProperties.value(QStringLiteral("rew_author_name")) == QLatin1String("true")) {
            // The loop changes the local list, so the stored names keep their order of words.
            for (QString& name : names) {
                name = turnAuthorName(name);
            }
        }
        return names.join(QStringLiteral("; ")).simplified();
    }
    case etFormula: {
        const SDTFormula* formula = static_cast<const SDTFormula*>(record->getFieldExt(n, etFormula, id));
        const double value = formula ? formula->value : 0.0;
        // The currency form comes first and uses the number even when the formula has a text
        // result. Next comes the text result, and the plain number is the last choice.
        if (currencyForm) {
            return currencyNumber(cur, value);
        }
        if (formula && !formula->stringValue.isEmpty()) {
            return formula->stringValue;
        }
        return numberText(value);
    }
    case etLocation: {
        const SDTLocation location = record->getStdLocation(n, id);
        // Six significant digits, not six decimals: 48.858844 is shown as 48.8588.
        return QString::number(location.latitude, 'g', 6) + QStringLiteral("; ") +
               QString::number(location.longitude, 'g', 6);
    }
    case etTime: {
        const int value = record->getIntValue(n, etTime, id);
        // Packed like a date, as hour * 65536 + minute * 256 + second: 925184 is 14:30:00. The
        // seconds are not shown but must be in range. A value of 0 is midnight and gives "00:00",
        // not an empty text.
        const QTime time(value / 65536, (value / 256) % 256, value % 256);
        return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
    }
    default:
        return QString(); // Image List, Icon, 5, 12 and unknown codes
    }
}

// A part that is 0 counts as unknown and prints as "-": year 2024, month 3, day 0 in the form
// DD/MM/YYYY gives "-/03/2024". A format without exactly three parts falls back to YYYY/MM/DD.
QString CDataFile::dateToString(int year, int month, int day, const QString& format) {
    QStringList parts = format.toUpper().split(QLatin1Char('/'));
    if (parts.size() != 3) {
        parts = QStringList{QStringLiteral("YYYY"), QStringLiteral("MM"), QStringLiteral("DD")};
    }
    QString result;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.size() != 2 && part.size() != 4) {
            continue;
        }
        if (i > 0) {
            result += QLatin1Char('/');
        }
        if (part == QLatin1String("YYYY")) {
            if (year == 0) {
                result += QLatin1Char('-');
            } else {
                if (year < 0) {
                    result += QLatin1Char('-');
                }
                // Widening before qAbs keeps the smallest int from overflowing. The sign is
                // already written, so year -44 becomes "-0044".
                result += QStringLiteral("%1").arg(qAbs(qint64(year)), 4, 10, QLatin1Char('0'));
            }
        } else if (part == QLatin1String("MM")) {
            result += month == 0 ? QStringLiteral("-") : QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        } else if (part == QLatin1String("DD")) {
            result += day == 0 ? QStringLiteral("-") : QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
        }
    }
    return result;
}

namespace {

// The value of exactly four hexadecimal digits; 0 for anything else.
ushort fourHexDigits(const QString& text) {
    if (text.size() != 4) {
        return 0;
    }
    ushort value = 0;
    for (QChar c : text) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = c.unicode() - '0';
        } else if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) {
            digit = c.unicode() - 'a' + 10;
        } else if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) {
            digit = c.unicode() - 'A' + 10;
        } else {
            return 0;
        }
        // Each digit shifts the earlier ones up by 16: "00e9" ends as 14 * 16 + 9 = 233. Four
        // digits reach 65535 at most, which fits a ushort.
        value = ushort(value * 16 + digit);
    }
    return value;
}

} // namespace

QString CDataFile::utf16ToString(QString text) {
    const QString escape = QStringLiteral("\\u");
    // Each round removes at least two characters and inserts one, so it ends.
    for (int at = text.indexOf(escape); at != -1; at = text.indexOf(escape)) {
        const QString chunk = text.mid(at, 6);
        text.remove(at, chunk.size());
        text.insert(at, QChar(fourHexDigits(chunk.right(4))));
    }
    return text;
}

QString CDataFile::replaceBBcodesByTags(const QString& text, bool& found) {
    // The inner text may not contain "]", so with nested codes only the innermost pair matches in
    // a pass.
    static const QRegularExpression code(QStringLiteral("\\[\\D\\][^\\]]*\\[\\/\\D\\]"));
    static const QString tagLetters = QStringLiteral("bisu");

    found = false;
    QRegularExpressionMatchIterator it = code.globalMatch(text);
    if (!it.hasNext()) {
        return text;
    }
    // Set when the pattern matched, even if the letter is not one of the four and the text comes
    // back unchanged.
    found = true;
    QString result;
    QString remaining = text;
    while (it.hasNext()) {
        QString m = it.next().captured(0);
        // Matches arrive from left to right and the part already handled is cut off, so a code
        // that occurs twice is found at its own place each time.
        const int p = remaining.indexOf(m);
        if (p < 0) {
            continue;
        }
        const int mLength = m.size();
        if (tagLetters.contains(m.at(1))) {
            m[0] = QLatin1Char('<');
            m[2] = QLatin1Char('>');
        }
        // The closing code is the last four characters: in "[b]hi[/b]", of length 9, it starts at
        // 5, and the characters at 5 and 8 become angle brackets.
        const int closing = mLength - 4;
        if (m.indexOf(QLatin1Char('['), 3) == closing && tagLetters.contains(m.at(mLength - 2))) {
            m[closing] = QLatin1Char('<');
            m[mLength - 1] = QLatin1Char('>');
        }
        result += remaining.left(p) + m;
        remaining = remaining.mid(p + mLength);
    }
    return result + remaining;
}

QString CDataFile::replaceBBcodesByTags(const QString& text) {
    // Nested codes are translated from the inside out, one pass per level.
    QString current = text;
    for (;;) {
        bool found = false;
        const QString next = replaceBBcodesByTags(current, found);
        // Comparing the texts, not testing `found`, ends the loop: "[q]a[/q]" matches on every
        // pass but never changes. For "[b][i]x[/i][/b]" the first pass turns the inner pair, the
        // second the outer one, and the third changes nothing.
        if (next == current) {
            return next;
        }
        current = next;
    }
}

QString CDataFile::getParserTypeExt() const {
    // Every type other than 100 and 23 shares the default, so the extension is never empty.
    switch (doc.docType) {
    case 100: return QStringLiteral(".prb");
    case 23: return QStringLiteral(".prs");
    default: return QStringLiteral(".prh");
    }
}

QString CDataFile::convertToHX7File(IImageStore* storage, CAppSettings* settings, const QString& path,
                                    QWidget* parent, bool, bool) {
    Q_UNUSED(storage);
    Q_UNUSED(settings);
    Q_UNUSED(parent);
    return path;
}
