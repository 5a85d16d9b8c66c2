/*
 * Brings the definitions, records and page list of an open database into line with an edited set
 * of definitions. apply drives the work: it matches definitions by field id, adds those it cannot
 * find, updates the others and then removes the ones missing from the working set. A changed type
 * goes through convertField, which pairs readValue with makeHolder for each record and lets
 * replaceHolder swap the holders. Definitions and records must stay in step, so adding, converting
 * and removing a field touch both, and the default line too where there is one.
 */
#include "structure/TemplateApply.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <cmath>
#include <limits>

namespace TemplateApply {

namespace {

using C = CDataFile;

// '.' as decimal point, blanks around the number allowed; 0 for no number.
double readNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString dateText(int packed) {
    // One int holds the year from bit 16 up, the month in bits 8 to 15 and the day in the low
    // byte. 132,645,647 splits into 2024, 3 and 15 and reads "15.03.2024"; a packed 0 is no valid
    // date and gives an empty text.
    const QDate date(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString timeText(int packed) {
    // Hour, minute and second sit where a date has year, month and day. The text leaves the
    // seconds out, so a time that passes through it comes back with second 0.
    const QTime time(packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

int datePacked(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? date.day() + date.month() * 256 + date.year() * 65536 : 0;
}

int timePacked(const QString& text) {
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid()) {
        // 0 cannot stand for a missing time because it is the packed form of midnight. This value
        // gives timeText a negative hour, which QTime rejects, so it reads back as an empty text.
        return -1 + -1 * 256 + -1 * 65536; // -65,793: the invalid time
    }
    return time.second() + time.minute() * 256 + time.hour() * 65536;
}

// Index of the holder the lookup by position hint, type and id finds; -1.
int slotOf(const C::slinedata* record, int p, int type, const QString& id) {
    // The cast only lets indexOf compare pointers; the holder is not changed through it.
    const C::SDT_ClassName* holder = record->getFieldExt(p, C::EntryTypes(type), id);
    return holder ? record->fields.indexOf(const_cast<C::SDT_ClassName*>(holder)) : -1;
}

// Puts the holder where the old one was (or into the empty slot p, or at the
// end), then frees the old one.
void replaceHolder(C::slinedata* record, int p, int oldType, const QString& id, C::SDT_ClassName* holder) {
    const int at = slotOf(record, p, oldType, id);
    if (at >= 0) {
        // The old pointer must be read before setField overwrites the slot, or nothing would be
        // left to free. It is freed under the old type, the one it was created with.
        C::SDT_ClassName* old = record->fields.at(at);
        record->setField(at, holder, id);
        C::deleteField(old, C::EntryTypes(oldType), id);
    } else if (record->checkIndex(p) && record->isFieldNull(p)) {
        // Filling the empty slot in place keeps the field at its position; appending would put the
        // value at the end instead.
        record->fields[p] = holder;
    } else {
        record->appendField(holder, id);
    }
}

void removeHolder(C::slinedata* record, int p, int type, const QString& id) {
    const int at = slotOf(record, p, type, id);
    if (at >= 0) {
        record->deleteField(at);
    }
}

// The parts an existing field takes from its working copy.
void copyEdited(C::sdtype& to, const C::sdtype& from) {
    // The type is not copied: apply compares it afterwards, and convertField still needs the old
    // one to find and read the holders. The field id needs no copy, as the two definitions were
    // matched by it.
    to.caption = from.caption;
    to.values = from.values;
    to.page = from.page;
    to.captionPos = from.captionPos;
    to.editPos = from.editPos;
    to.spareInt2 = from.spareInt2;
    to.spareInt3 = from.spareInt3;
    to.captionSize = from.captionSize;
    to.editSize = from.editSize;
    to.spareInt4 = from.spareInt4;
    to.spareInt5 = from.spareInt5;
    to.flags = from.flags;
    to.spareText2 = from.spareText2;
    to.properties = from.properties;
}

void addField(C* file, const C::sdtype& def) {
    file->doc.docHeader.append(def);
    const auto type = C::EntryTypes(def.type);
    for (C::slinedata* record : qAsConst(file->doc.records)) {
        // newField runs anew for each record, so no two records share a holder that one of them
        // may later free.
        record->appendField(C::newField(type, def.fieldId), def.fieldId);
    }
    if (file->doc.defaultLine) {
        file->doc.defaultLine->appendField(C::newField(type, def.fieldId), def.fieldId);
    }
}

} // namespace

QString gFormat(double v) {
    // Six digits limit what a text can carry: 1234567.0 becomes "1.23457e+06", which reads back as
    // 1234570.
    return QString::number(v, 'g', 6);
}

int roundToInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // Halves go up below zero as well: 2.5 gives 3 and -2.5 gives -2.
    const double r = std::floor(v + 0.5);
    // Both ends are tested while the value is still a double, because casting one outside the int
    // range is undefined behaviour.
    if (r >= double(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (r <= double(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return int(r);
}

Value readValue(const C::slinedata* record, int p, int oldType, const QString& id, bool ignoreDiaeresis) {
    Value v;
    switch (oldType) {
    case C::etNumber: {
        const double d = record->getDoubleValue(p, C::etNumber, id);
        v.text = gFormat(d);
        // The number keeps full precision beside the shortened text, so Number to Integer rounds
        // the exact value, while a text target gets six digits.
        v.number = d;
        break;
    }
    case C::etInteger: {
        const int i = record->getIntValue(p, C::etInteger, id);
        v.text = QString::number(i);
        v.number = i;
        break;
    }
    case C::etDate:
        // Only the text is set, so a Date turned into a Number or Integer becomes 0, while a
        // String or Category receives the readable date.
        v.text = dateText(record->getIntValue(p, C::etDate, id));
        break;
    case C::etString:
    case C::etText:
        v.text = record->getStringValue(p, C::EntryTypes(oldType), id);
        v.search = ignoreDiaeresis ? record->getStringValueNoModified(p, C::EntryTypes(oldType), id) : v.text;
        v.number = readNumber(v.text);
        break;
    case C::etCategory:
    case C::etFixedCategory:
        v.text = record->getStringValue(p, C::EntryTypes(oldType), id);
        v.number = readNumber(v.text);
        break;
    case C::etFormula: {
        // The stored result as a whole number.
        const int whole = roundToInt(record->getSdtFormula(p, id).value);
        v.text = QString::number(whole);
        v.number = whole;
        break;
    }
    case C::etLocation: {
        const C::SDTLocation loc = record->getStdLocation(p, id);
        v.text = gFormat(loc.latitude) + QLatin1Char(' ') + gFormat(loc.longitude);
        break;
    }
    case C::etTime:
        v.text = timeText(record->getIntValue(p, C::etTime, id));
        break;
    default:
        break;
    }
    return v;
}

C::SDT_ClassName* makeHolder(int newType, const QString& id, const Value& v) {
    C::SDT_ClassName* holder = C::newField(C::EntryTypes(newType), id);
    if (!holder) {
        return nullptr;
    }
    switch (newType) {
    case C::etNumber:
        static_cast<C::SDTNumber*>(holder)->value = v.number;
        break;
    case C::etInteger:
        static_cast<C::SDTInteger*>(holder)->value = roundToInt(v.number);
        break;
    case C::etDate:
        static_cast<C::SDTInteger*>(holder)->value = datePacked(v.text);
        break;
    case C::etTime:
        static_cast<C::SDTInteger*>(holder)->value = timePacked(v.text);
        break;
    case C::etString:
    case C::etText: {
        auto* s = static_cast<C::SDTString*>(holder);
        s->value = v.text;
        s->valueNoModified = v.search;
        break;
    }
    case C::etCategory:
    case C::etFixedCategory:
        static_cast<C::SDTStringBase*>(holder)->value = v.text;
        break;
    case C::etLocation: {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QStringList parts = v.text.split(blanks, Qt::SkipEmptyParts);
        // Further parts are ignored: "52.5 13.4 x" gives latitude 52.5 and longitude 13.4. With
        // fewer than two, the holder stays as newField made it.
        if (parts.size() >= 2) {
            auto* loc = static_cast<C::SDTLocation*>(holder);
            loc->latitude = readNumber(parts.at(0));
            loc->longitude = readNumber(parts.at(1));
        }
        break;
    }
    default:
        break;
    }
    return holder;
}

void convertField(C* file, int p, int newType) {
    C::sdtype& def = file->doc.docHeader[p];
    const int oldType = def.type;
    const QString id = def.fieldId;
    const bool ignoreDiaeresis = !file->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty();
    for (C::slinedata* record : qAsConst(file->doc.records)) {
        const Value v = readValue(record, p, oldType, id, ignoreDiaeresis);
        // The value has been copied out by now, which matters because replaceHolder frees the
        // holder it came from.
        replaceHolder(record, p, oldType, id, makeHolder(newType, id, v));
    }
    if (C::slinedata* defaults = file->doc.defaultLine) {
        replaceHolder(defaults, p, oldType, id, C::newField(C::EntryTypes(newType), id));
    }
    def.type = newType;
}

void apply(C* file, QVector<C::sdtype>& working, const QVector<C::sForm>& pages) {
    QSet<QString> kept;
    for (C::sdtype& w : working) {
        kept.insert(w.fieldId);
        int p = -1;
        for (int i = 0; i < file->doc.docHeader.size(); ++i) {
            if (file->doc.docHeader.at(i).fieldId == w.fieldId) {
                p = i;
                break;
            }
        }
        if (p < 0) {
            addField(file, w);
            continue;
        }
        // Fetched anew on each turn, after the branch that calls addField: appending may move the
        // list's elements and would leave an earlier reference dangling.
        C::sdtype& def = file->doc.docHeader[p];
        if (def.type == C::etTags && w.type == C::etTags) {
            // The database's own list goes into the working copy before copyEdited runs, which
            // would otherwise overwrite it with the editor's list.
            w.values = def.values;
        }
        copyEdited(def, w);
        if (w.type != def.type) {
            convertField(file, p, w.type);
        }
    }
    // From the last definition to the first: the slots of the records do
    // not move when a definition goes, so each position still names the
    // holder of its own field.
    for (int i = file->doc.docHeader.size() - 1; i >= 0; --i) {
        // With fields A, B and C and only A kept, C goes first from position 2, and B is still at
        // position 1 when its turn comes. A forward pass would skip the definition that moves up
        // into a freed place.
        const C::sdtype def = file->doc.docHeader.at(i);
        if (kept.contains(def.fieldId)) {
            continue;
        }
        for (C::slinedata* record : qAsConst(file->doc.records)) {
            removeHolder(record, i, def.type, def.fieldId);
        }
        if (file->doc.defaultLine) {
            removeHolder(file->doc.defaultLine, i, def.type, def.fieldId);
        }
        file->doc.docHeader.remove(i);
    }
    file->doc.forms = pages;
}

} // namespace TemplateApply
