#pragma once

// The predefined field catalogue the template editor's field dialog offers
// under "Predefined": ready-made field definitions for stamp, book and all
// other databases. Entries are fixed English texts; none is translated.
//
//   FieldCatalogue.cpp           choosing, ids, applying an entry
//   FieldCatalogue_stamps.cpp    the stamp catalogue (kind 23)
//   FieldCatalogue_books.cpp     the book catalogue (kind 100)
//   FieldCatalogue_general.cpp   the general catalogue (every other kind)

#include "database/CDataFile.h"

#include <QStringList>
#include <QVector>

namespace FieldCatalogue {

// The entries for a database of kind `docType`, in catalogue order: the
// stamp catalogue for 23, the book catalogue for 100, the general one for
// every other code. Each entry is the empty definition with its list name
// (`spareText1`), caption, field id, type, currency flag (`flags`) and
// values set. A new list at every call; changing it changes no later one.
QVector<CDataFile::sdtype> build(int docType);

// A field id not in `usedIds`: `id` itself when unused, else `id` without
// its decimal digits followed by the first of 2 to 999 that is unused.
// Empty when all 998 are used: the field then keeps the id it had.
QString uniqueId(const QString& id, const QStringList& usedIds);

// Turns `field` into the entry: copies caption, type, value list and flags
// whole and replaces spare text and style map by the entry's (empty). The
// list name, the field id and every grid, page and layout member stay.
void applyEntry(const CDataFile::sdtype& entry, CDataFile::sdtype& field);

// ---- the tables ----

// One catalogue entry in the order of the catalogue's table.
struct Entry {
    const char* listName; // the text in the "Predefined" list
    const char* caption;
    const char* id;
    int type;             // CDataFile::EntryTypes
    bool currency;
    QStringList values;
};

const QVector<Entry>& stampEntries();
const QVector<Entry>& bookEntries();
const QVector<Entry>& generalEntries();

} // namespace FieldCatalogue
