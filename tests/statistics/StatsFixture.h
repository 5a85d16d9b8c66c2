/*
 * Builds CDataFile objects by filling their doc directly, without reading a file. makeDatabase
 * turns the field list into the header, addRecord appends a record laid out by that header, and
 * setValue fills in one value at a time. The header has to be complete before the first record is
 * added, because the record is constructed from it. Values are stored by a field's position in the
 * header, which setValue looks up from the id.
 */
#pragma once
// Small in-memory databases for the statistics tests: a table of fields and
// one call per record.

#include "database/CDataFile.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace statstest {

// Tests fill this by position in braces, so the order of the members matters. The last two have
// defaults and can be left out.
struct FieldSpec {
    CDataFile::EntryTypes type;
    const char* id;
    const char* caption;
    QStringList values = {};
    int flags = 0;
};

inline std::unique_ptr<CDataFile> makeDatabase(std::initializer_list<FieldSpec> fields) {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    for (const FieldSpec& spec : fields) {
        CDataFile::sdtype def;
        def.type = spec.type;
        def.fieldId = QString::fromLatin1(spec.id);
        def.caption = QString::fromLatin1(spec.caption);
        def.values = spec.values;
        def.flags = spec.flags;
        db->doc.docHeader.append(def);
    }
    return db;
}

// Appends a record with default values and returns it.
inline CDataFile::slinedata* addRecord(CDataFile* db) {
    auto* record = new CDataFile::slinedata;
    // The record needs its default values before it joins the list, since setValue writes into
    // places that must already exist.
    db->construcDataLine(record);
    db->doc.records.append(record);
    return record;
}

// Sets the value of a field by id; the value's kind follows the field type.
inline void setValue(CDataFile* db, CDataFile::slinedata* r, const QString& id, const QVariant& value) {
    const int n = db->indexByFieldID(id);
    const int type = db->doc.docHeader.at(n).type;
    switch (type) {
    case CDataFile::etNumber:
        r->setDoubleValue(n, value.toDouble(), id);
        break;
    case CDataFile::etInteger:
        r->setIntValue(n, value.toInt(), CDataFile::etInteger, id);
        break;
    case CDataFile::etRating:
        r->setRatingIntValue(n, value.toInt(), id);
        break;
    // Dates are passed packed as year * 65536 + month * 256 + day, and times in the same way as
    // hour, minute and second.
    case CDataFile::etDate:
        r->setDateIntValue(n, value.toInt(), id);
        break;
    case CDataFile::etTime:
        r->setTimeIntValue(n, value.toInt(), id);
        break;
    case CDataFile::etString:
    case CDataFile::etText:
        r->setStringValue(n, value.toString(), CDataFile::EntryTypes(type), id);
        break;
    case CDataFile::etCategory:
        r->setCategoryStringValue(n, value.toString(), id);
        break;
    case CDataFile::etFixedCategory:
        r->setFixedCategoryStringValue(n, value.toString(), id);
        break;
    case CDataFile::etTags: {
        QList<int> tags;
        for (const QVariant& v : value.toList()) {
            tags << v.toInt();
        }
        r->setListIntValue(n, tags, id);
        break;
    }
    // Types without a case, such as etFormula, keep their default value, and the test gets no
    // message.
    default:
        break;
    }
}

} // namespace statstest
