#pragma once
// A small in-memory database for the filter, formula, person and HTML tests.

#include "database/CDataFile.h"

#include <memory>

class BehaviourFixture {
public:
    BehaviourFixture() : df(std::make_unique<CDataFile>(nullptr, nullptr, false)) {
        df->setCFileName(QStringLiteral("fixture.hx"));
        df->setCFilePath(QStringLiteral("/nonexistent"));
    }

    // Appends a field definition; returns its position. Call before records.
    int addField(CDataFile::EntryTypes type, const QString& id, const QStringList& values = {}, int flags = 0) {
        CDataFile::sdtype def;
        def.type = type;
        def.fieldId = id;
        def.caption = id;
        def.values = values;
        def.flags = flags;
        df->doc.docHeader.append(def);
        return df->doc.docHeader.size() - 1;
    }

    // Gives the default-values record its holders, as an open database has.
    void open() { df->construcDataLine(df->doc.defaultLine); }

    CDataFile::slinedata* addRecord() {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        df->doc.records.append(record);
        return record;
    }

    QString id(int n) const { return df->doc.docHeader.at(n).fieldId; }

    void setText(CDataFile::slinedata* record, int n, const QString& text) {
        const auto type = CDataFile::EntryTypes(df->doc.docHeader.at(n).type);
        if (type == CDataFile::etCategory) {
            record->setCategoryStringValue(n, text, id(n));
            return;
        }
        record->setStringValue(n, text, type, id(n));
        record->setTextValueNoModified(n, text, type, id(n));
    }

    std::unique_ptr<CDataFile> df;
};
