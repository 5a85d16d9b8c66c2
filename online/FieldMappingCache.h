#pragma once
// What getFields derives from the value-to-field mapping, kept while the
// mapping, the declaration and the database's fields stay the same, so a
// run of look-ups reads and merges the mapping once instead of per item.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class CDataFile;

struct FieldMappingCache {
    CDataFile* file = nullptr;
    QString script;
    int docType = 0;
    QVector<QPair<QString, int>> header; // field id and type, in field order
    QString stored;                      // the mapping text as getFields left it
    QVector<QStringList> labels;         // per field: the labels of the rows naming it, in row order
    // Every (field, label) pair of `labels` as a slot numbered in that
    // order, listed by label as the found values are sorted, so one walk
    // over an item's values finds them all.
    QVector<QPair<QString, int>> slotsByLabel;
    int slotCount = 0;

    bool matches(CDataFile* f, const QString& s, const QString& storedNow) const;
};
