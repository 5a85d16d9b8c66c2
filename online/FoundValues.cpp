#include "online/FoundValues.h"

#include "images/CStorage.h"

#include <QDate>
#include <QLocale>
#include <QVarLengthArray>

#include <cmath>

namespace FoundValues {
namespace {

// The characters of a number as it is read, on the stack: found texts are
// short, and a run over thousands of items would otherwise allocate a few
// strings per number field.
using NumberChars = QVarLengthArray<QChar, 64>;

// Whether every occurrence of `sep` in `digits` is followed by exactly
// three digits before the next separator or the end.
bool groupsThousands(const NumberChars& digits, QChar sep) {
    bool seen = false;
    for (int at = 0; at < digits.size(); ++at) {
        if (digits.at(at) != sep) {
            continue;
        }
        if (!seen && at == 0) {
            return false;
        }
        seen = true;
        int run = 0;
        int i = at + 1;
        while (i < digits.size() && digits.at(i).isDigit()) {
            ++run;
            ++i;
        }
        if (run != 3) {
            return false;
        }
    }
    return seen;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of "123" or "123.45" when it is exact as a double: at most 15
// digits make an exact integer, and dividing it by an exact power of ten
// rounds once, as the full conversion does. False for any other form.
bool exactDecimal(const NumberChars& plain, double& value) {
    static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qint64 digits = 0;
    int count = 0;
    int point = -1;
    for (int i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c == QLatin1Char('.')) {
            if (point >= 0 || i == 0 || i == plain.size() - 1) {
                return false;
            }
            point = i;
            continue;
        }
        if (!isAsciiDigit(c) || ++count > 15) {
            return false;
        }
        digits = digits * 10 + (c.unicode() - '0');
    }
    if (count == 0 || (plain.at(0) == QLatin1Char('0') && plain.size() > 1 && plain.at(1) != QLatin1Char('.'))) {
        return false; // leading zeros are left to the full conversion
    }
    const int decimals = point < 0 ? 0 : plain.size() - point - 1;
    value = double(digits) / kPowers[decimals];
    return true;
}

} // namespace

bool toNumber(const QString& text, double& value) {
    int first = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (isAsciiDigit(text.at(i))) {
            first = i;
            break;
        }
    }
    if (first < 0) {
        return false;
    }
    const bool negative = first > 0 && text.at(first - 1) == QLatin1Char('-');
    NumberChars kept;
    int lastComma = -1;
    int lastPoint = -1;
    int commas = 0;
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(',')) {
            lastComma = kept.size();
            ++commas;
        } else if (c == QLatin1Char('.')) {
            lastPoint = kept.size();
            ++points;
        } else if (!isAsciiDigit(c)) {
            continue;
        }
        kept.append(c);
    }
    NumberChars plain;
    if (lastComma >= 0 && lastPoint >= 0) {
        const int decimal = qMax(lastComma, lastPoint);
        for (int i = 0; i < kept.size(); ++i) {
            if (kept.at(i).isDigit()) {
                plain.append(kept.at(i));
            } else if (i == decimal) {
                plain.append(QLatin1Char('.'));
            }
        }
    } else if (lastComma >= 0 || lastPoint >= 0) {
        const QChar sep = lastComma >= 0 ? QLatin1Char(',') : QLatin1Char('.');
        const int count = lastComma >= 0 ? commas : points;
        // "1,250" and "1.234.567" group; "12,5" and "1.234" are decimal.
        const bool grouping = groupsThousands(kept, sep) && (count > 1 || sep == QLatin1Char(','));
        if (grouping || count == 1) {
            for (const QChar c : kept) {
                if (c != sep) {
                    plain.append(c);
                } else if (!grouping) {
                    plain.append(QLatin1Char('.'));
                }
            }
        } // else "1,2,3": no number
    } else {
        plain = kept;
    }
    double number = 0;
    bool ok = exactDecimal(plain, number);
    if (!ok) {
        // The C locale is made once: making it looks up the locale tables.
        static const QLocale cLocale = QLocale::c();
        number = cLocale.toDouble(QStringView(plain.constData(), plain.size()), &ok);
    }
    value = ok ? (negative ? -number : number) : 0.0;
    return true;
}

namespace {

// The value of a run of one to `maxDigits` ASCII digits; -1 otherwise.
int asciiNumber(const QStringRef& text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits) {
        return -1;
    }
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return -1;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

// Read by hand: QDate::fromString consults the time-zone files on every call,
// which a run over thousands of found items would feel.
bool toPackedDate(const QString& text, int& packed) {
    const int first = text.indexOf(QLatin1Char('-'));
    const int second = first < 0 ? -1 : text.indexOf(QLatin1Char('-'), first + 1);
    QDate date;
    if (first < 0 && text.size() == 4) {
        const int year = asciiNumber(text.midRef(0), 4);
        if (year >= 0) {
            date = QDate(year, 1, 1);
        }
    } else if (first == 4 && second >= 0 && text.indexOf(QLatin1Char('-'), second + 1) < 0) {
        const int year = asciiNumber(text.leftRef(first), 4);
        const int month = asciiNumber(text.midRef(first + 1, second - first - 1), 2);
        const int day = asciiNumber(text.midRef(second + 1), 2);
        if (year >= 0 && month >= 0 && day >= 0) {
            date = QDate(year, month, day);
        }
    }
    if (!date.isValid()) {
        return false;
    }
    packed = date.year() * 65536 + date.month() * 256 + date.day();
    return true;
}

void store(CDataFile* file, CDataFile::slinedata* record, int index, const QString& value,
           const QList<QImage>& images, CStorage* storage) {
    const CDataFile::sdtype& field = file->doc.docHeader.at(index);
    const QString& id = field.fieldId;
    if (field.type == CDataFile::etImageList) {
        record->clearListIdNameImg(index, id);
        for (QImage image : images) {
            if (storage) {
                record->appendListIdNameImg(index, storage->addImage(&image, QString()), id);
            }
        }
        return;
    }
    if (value.isEmpty()) {
        return;
    }
    double number = 0;
    int packed = 0;
    switch (field.type) {
    case CDataFile::etNumber:
        if (toNumber(value, number)) {
            record->setDoubleValue(index, number, id);
        }
        break;
    case CDataFile::etInteger:
        if (toNumber(value, number)) {
            record->setIntValue(index, int(qBound(double(INT_MIN), std::trunc(number), double(INT_MAX))),
                                CDataFile::etInteger, id);
        }
        break;
    case CDataFile::etRating:
        if (toNumber(value, number)) {
            record->setRatingIntValue(index, int(qBound(0.0, std::trunc(number), 5.0)), id);
        }
        break;
    case CDataFile::etDate:
        if (toPackedDate(value, packed)) {
            record->setDateIntValue(index, packed, id);
        }
        break;
    case CDataFile::etString:
    case CDataFile::etText:
        record->setStringValue(index, value, CDataFile::EntryTypes(field.type), id);
        break;
    case CDataFile::etCategory:
        record->setCategoryStringValue(index, value, id);
        break;
    case CDataFile::etAuthors:
        record->setListStringValue(index, value.split(QStringLiteral(", ")), id);
        break;
    default:
        break; // the other types keep their value
    }
}

} // namespace FoundValues
