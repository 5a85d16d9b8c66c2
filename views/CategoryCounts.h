#pragma once
// The counting behind the category tree: which records of the open database
// fall under each value of a category field. Pure computation over the
// records, safe to run on worker threads while nothing changes the database.

#include <QString>
#include <QStringList>
#include <QVector>

class CDataFile;

namespace CategoryCounts {

// Records above this count are counted on worker threads.
constexpr int serialLimit = 4000;

// One value of the field that has at least one record.
struct Group {
    int valuePosition = 0;   // position in the value list
    QString valueText;       // the value list entry
    bool uncategorized = false; // the appended entry for records without a value
    QVector<int> records;    // record positions, in record order
};

// The values of `field` (a Category, Fixed Category or Tags field): the
// definition's list, for a Category field followed by the non-empty values
// of the passing records; duplicates dropped, first occurrence kept; then
// `uncategorized` appended. `pass` holds one flag per record.
QStringList valueList(const CDataFile& file, int field, const QVector<char>& pass, const QString& uncategorized,
                      int threads);

// The groups of the values, in value order. A Category or Fixed Category
// record falls under the values equal to its text; a Tags record under the
// values whose positions its tag ids name; the last (appended) value holds
// the records without any value. Only passing records are counted. With
// threads > 1 the records are split into contiguous chunks counted on
// worker threads and merged in chunk order, so the result is the same.
QVector<Group> groups(const CDataFile& file, int field, const QVector<char>& pass, const QStringList& values,
                      int threads);

// Workers for `items` pieces of work: min(items, hardware threads or 4), at least 1.
int workerCount(int items);

} // namespace CategoryCounts
