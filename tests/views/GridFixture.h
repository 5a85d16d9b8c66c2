#pragma once
// A small database whose fields are all grid columns, for the grid tests.

#include "tests/database/BehaviourFixture.h"
#include "views/ICategoryChoice.h"

class GridFixture : public BehaviourFixture {
public:
    // Adds a field shown in the grid; returns its position.
    int addColumn(CDataFile::EntryTypes type, const QString& id, const QStringList& values = {}, int align = 0) {
        const int n = addField(type, id, values);
        df->doc.docHeader[n].inList = 1;
        df->doc.docHeader[n].colAlign = static_cast<signed char>(align);
        return n;
    }
    // Builds the grid column list, as opening a database does.
    void finish() {
        open();
        df->doc.icon = QImage(16, 16, QImage::Format_ARGB32);
        df->genLocalData();
    }
};

class FixedCategoryChoice : public ICategoryChoice {
public:
    int filterFieldIndex() const override { return field; }
    QString filterValue() const override { return value; }
    int field = -1;
    QString value;
};
