// Filter conditions, their combination, and the test whether a record is shown.
#include "database/CDataFile.h"
#include "database/DateText.h"

#include "settings/TextFolding.h"

#include <QDate>
#include <QTime>

namespace {

// Decides whether a record is shown, working from the whole filter down to a single field. The
// record-only checkFilter applies the category filter first, then picks one stored filter by
// localData.filterId and hands it on. filterHolds joins the results of single conditions and of
// groups, and conditionHolds compares one field with one value. Whether folded text is used is
// read once per filter check and passed down, so the conditions of one filter agree on it. Folded
// comparison reads valueNoModified, so setFilterPlainValue has to run on an element beforehand.
const QString ignoreDiaeresisKey = QStringLiteral("Ignore diaeresis");
const QString searchedStringKey = QStringLiteral("searchedString");
const QString uncategorized = QStringLiteral("Uncategorized");

// Searches compare the folded copies when accents are ignored and a quick
// search is running.
bool foldedSearch(const CDataFile& df) {
    const QMap<QString, QString>& properties = df.doc.docProperties;
    // Only emptiness counts, not the stored text: a property set to "0" still switches folding on,
    // and a missing key reads as empty.
    return !properties.value(ignoreDiaeresisKey).isEmpty() && !properties.value(searchedStringKey).isEmpty();
}

inline ushort foldUnit(ushort c) {
    if (c < 128) {
        // The unsigned subtraction tests both ends of the range at once: 'A' gives 0, 'Z' 25 and
        // '[' 26, while '0' wraps to a huge number and stays as it is.
        return (unsigned(c) - unsigned('A') < 26u) ? ushort(c + 32) : c;
    }
    return QChar::toCaseFolded(c);
}

bool hasSurrogates(const QString& text) {
    for (const QChar c : text) {
        if (c.isSurrogate()) {
            return true;
        }
    }
    return false;
}

// indexOf(needle, 0, Qt::CaseInsensitive) != -1, with a scan that folds one
// unit at a time instead of Qt's general path: the quick search runs this
// over every record after each pause in typing. Needles with surrogate
// pairs take Qt's own path, which folds whole code points.
bool containsIgnoringCase(const QString& haystack, const QString& needle) {
    const int m = needle.size();
    // Besides being the right answer, this keeps folded[0] below from reading an empty array.
    if (m == 0) {
        return true;
    }
    const int n = haystack.size();
    if (m > n) {
        return false;
    }
    // Checking the needle alone is enough: a needle without surrogates cannot match half of a pair
    // in the haystack.
    if (hasSurrogates(needle)) {
        return haystack.contains(needle, Qt::CaseInsensitive);
    }
    // Needles of up to 64 units stay on the stack; longer ones move to the heap.
    QVarLengthArray<ushort, 64> folded(m);
    for (int k = 0; k < m; ++k) {
        folded[k] = foldUnit(needle.at(k).unicode());
    }
    const ushort* h = reinterpret_cast<const ushort*>(haystack.constData());
    const ushort first = folded[0];
    // Last start at which the needle still fits: with n = 5 and m = 3 it is 2, so h[i + k] reaches
    // index 4 at most.
    const int last = n - m;
    for (int i = 0; i <= last; ++i) {
        if (foldUnit(h[i]) != first) {
            continue;
        }
        int k = 1;
        while (k < m && foldUnit(h[i + k]) == folded[k]) {
            ++k;
        }
        if (k == m) {
            return true;
        }
    }
    return false;
}

// Year, month and day sit in separate byte ranges, so comparing the integers compares the dates: 5
// March 2024 becomes 132645637. 0 tells the caller that the date was invalid.
int packDate(const QDate& date) {
    return date.isValid() ? date.year() * 65536 + date.month() * 256 + date.day() : 0;
}

// Same layout as packDate: 09:30:00 becomes 597504. An invalid time becomes -65793, below
// midnight's 0.
int packTime(const QTime& time) {
    // An invalid time reads -1 for each part.
    return time.hour() * 65536 + time.minute() * 256 + time.second();
}

// Both sides share one type, so callers convert first. Text operators yield false here;
// conditionHolds deals with them before calling.
template <typename T>
bool ordered(CDataFile::FILTERS_OP op, T left, T right) {
    switch (op) {
    case CDataFile::foEqual:
        return left == right;
    case CDataFile::foNotEqual:
        return !(left == right);
    case CDataFile::foGreater:
        return left > right;
    case CDataFile::foGreaterEqual:
        return left >= right;
    case CDataFile::foLess:
        return left < right;
    case CDataFile::foLessEqual:
        return left <= right;
    default:
        return false;
    }
}

bool conditionHolds(const CDataFile& df, const CDataFile::sFormulaElement& element, CDataFile::slinedata* record,
                    bool folded) {
    const int n = element.fieldIndex;
    // A record can hold fewer fields than the header, so the index is checked against both. A
    // condition on a field that isn't there fails, even a negative one such as foNotEqual.
    if (n < 0 || n >= record->fieldsSize() || n >= df.doc.docHeader.size()) {
        return false;
    }
    const int op = element.op;
    // An operator outside the enum range sets no restriction. The test also makes the cast to
    // FILTERS_OP below valid, and relies on foEqual and foEndsWith being the outermost values.
    if (op < CDataFile::foEqual || op > CDataFile::foEndsWith) {
        return true;
    }
    const QString& s = folded ? element.valueNoModified : element.value;
    const Qt::CaseSensitivity cs = element.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const CDataFile::FILTERS_OP fop = CDataFile::FILTERS_OP(op);

    switch (op) {
    // An empty value is contained in, begins and ends every text (Qt's own
    // calls say no for a null text).
    case CDataFile::foContains:
    case CDataFile::foNotContains: {
        const QString t = df.fieldToText(record, n, false, true);
        const bool found =
            s.isEmpty() || (cs == Qt::CaseSensitive ? t.contains(s) : containsIgnoringCase(t, s));
        // With an empty value, found is true, so foNotContains rejects each record.
        return op == CDataFile::foContains ? found : !found;
    }
    case CDataFile::foStartsWith:
        return s.isEmpty() || df.fieldToText(record, n, false, true).startsWith(s, cs);
    case CDataFile::foEndsWith:
        return s.isEmpty() || df.fieldToText(record, n, false, true).endsWith(s, cs);
    default:
        break;
    }

    const CDataFile::sdtype& def = df.doc.docHeader.at(n);
    const QString& id = def.fieldId;
    switch (def.type) {
    case CDataFile::etNumber:
        return ordered(fop, record->getDoubleValue(n, CDataFile::etNumber, id), s.toDouble());
    case CDataFile::etFormula:
        return ordered(fop, record->getDoubleValue(n, CDataFile::etFormula, id), s.toDouble());
    case CDataFile::etInteger:
    case CDataFile::etRating:
        // Comparing as double keeps a fractional value meaningful: a rating of 3 is less than 3.5.
        return ordered(fop, double(record->getIntValue(n, CDataFile::EntryTypes(def.type), id)), s.toDouble());
    case CDataFile::etDate: {
        // The database's format, else the ISO 8601 form.
        int packed = packDate(QDate::fromString(s, df.doc.curSettings.dateFormat));
        if (packed == 0) {
            DateText::readIso(s, &packed);
        }
        return ordered(fop, record->getIntValue(n, CDataFile::etDate, id), packed);
    }
    case CDataFile::etTime:
        return ordered(fop, record->getIntValue(n, CDataFile::etTime, id),
                       packTime(QTime::fromString(s, QStringLiteral("HH:mm"))));
    default:
        // The comparison's sign is tested against 0, so one helper serves text too: "apple"
        // against "pear" is negative, and foLess holds.
        return ordered(fop, QString::compare(df.fieldToText(record, n, false, true), s, cs), 0);
    }
}

// Links inside a group apply strictly from left to right.
bool groupHolds(const CDataFile& df, const CDataFile::sFormulaElement& group, CDataFile::slinedata* record,
                bool folded) {
    bool acc = false;
    for (int k = 0; k < group.group.size(); ++k) {
        const bool r = conditionHolds(df, group.group.at(k), record, folded);
        // The first member has nothing to its left, so its flop is not read.
        if (k == 0) {
            acc = r;
            continue;
        }
        switch (group.group.at(k).flop) {
        case 1:
            acc = acc || r;
            break;
        case 2:
            acc = acc || !r;
            break;
        case 3:
            acc = acc && r;
            break;
        case 4:
            acc = acc && !r;
            break;
        default:
            break;
        }
    }
    return acc;
}

// Needs at least one element, because first() is called at the end; checkFilter ensures this.
bool filterHolds(const CDataFile& df, const CDataFile::sFilter& filter, CDataFile::slinedata* record,
                 bool folded) {
    const QVector<CDataFile::sFormulaElement>& elements = filter.elements;
    // At the top level AND binds tighter than OR: OR starts a new term, AND
    // narrows the last one, and the filter holds when any term does.
    bool anyTerm = false;
    // For true OR true AND false, anyTerm becomes true at the OR and the last term ends false, so
    // the filter holds. The same links inside a group give (true OR true) AND false, which fails.
    bool term = false;
    for (int k = 0; k < elements.size(); ++k) {
        const CDataFile::sFormulaElement& element = elements.at(k);
        const bool r = element.group.isEmpty() ? conditionHolds(df, element, record, folded)
                                               : groupHolds(df, element, record, folded);
        if (k == 0) {
            term = r;
            continue;
        }
        switch (element.flop) {
        case 1:
            anyTerm = anyTerm || term;
            term = r;
            break;
        case 2:
            anyTerm = anyTerm || term;
            term = !r;
            break;
        case 3:
            term = term && r;
            break;
        case 4:
            term = term && !r;
            break;
        default:
            break;
        }
    }
    const bool outcome = anyTerm || term;
    // The first element's flop joins nothing, so the value 6 there negates the whole filter, not
    // just its first condition.
    return elements.first().flop == 6 ? !outcome : outcome;
}

// Each switched-on category or tag field must pass, while one matching entry is enough within a
// field. A switched-on field with an empty catFilter rejects every record; other field types are
// ignored.
bool categoryFilterPasses(const CDataFile& df, CDataFile::slinedata* record) {
    const QVector<CDataFile::sdtype>& header = df.doc.docHeader;
    for (int i = 0; i < header.size(); ++i) {
        const CDataFile::sdtype& def = header.at(i);
        if (!def.catFilterOn) {
            continue;
        }
        if (def.type == CDataFile::etCategory || def.type == CDataFile::etFixedCategory) {
            const QString t = df.fieldToText(record, i, false, false);
            const bool pass = def.catFilter.contains(t) || (t.isEmpty() && def.catFilter.contains(uncategorized));
            if (!pass) {
                return false;
            }
        } else if (def.type == CDataFile::etTags) {
            const QList<int> tags = record->getListIntValue(i, CDataFile::etTags, def.fieldId);
            bool pass = false;
            for (const QString& entry : def.catFilter) {
                if (entry == uncategorized && tags.isEmpty()) {
                    pass = true;
                    break;
                }
                // Tags are held as positions in def.values, so the entry's name is looked up
                // first: with values a, b, c, entry b needs tag 1. A name no longer listed gives
                // -1 and is skipped.
                const int p = def.values.indexOf(entry);
                if (p >= 0 && tags.contains(p)) {
                    pass = true;
                    break;
                }
            }
            if (!pass) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// A missing element or record fails here, whereas checkFilter lets the record through when there
// is nothing to test. A group inside the element is not evaluated.
bool CDataFile::checkFElement(const sFormulaElement* element, slinedata* record) const {
    if (!element || !record) {
        return false;
    }
    return conditionHolds(*this, *element, record, foldedSearch(*this));
}

bool CDataFile::checkFilter(slinedata* record, const sFilter* filter) const {
    if (!record || !filter || filter->elements.isEmpty()) {
        return true;
    }
    return filterHolds(*this, *filter, record, foldedSearch(*this));
}

bool CDataFile::checkFilter(slinedata* record) const {
    if (!record) {
        return true;
    }
    if (doc.tagFilterOn && !categoryFilterPasses(*this, record)) {
        return false;
    }
    const int id = localData.filterId;
    if (id < 1) {
        return true;
    }
    if (id == 1) {
        return checkFilter(record, &localData.searchFilter);
    }
    // Ids from 2 up point into doc.filters, so id 2 is entry 0. An id past the end filters
    // nothing.
    if (id - 2 < doc.filters.size()) {
        return checkFilter(record, &doc.filters.at(id - 2));
    }
    return true;
}

// Leaves element.value alone, so call it again whenever that text changes, or folded searches go
// on using the old value.
void CDataFile::setFilterPlainValue(sFormulaElement& element, const QString& text) {
    QString folded = text;
    replaceModifiedCharacters(folded);
    element.valueNoModified = folded;
}
