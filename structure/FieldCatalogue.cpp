/*
 * Makes field definitions from fixed tables and puts a chosen one onto a field. build() picks the
 * table by database kind; applyEntry() copies an entry's content but not its id, and uniqueId()
 * finds an id that does not clash with those in use.
 */
#include "structure/FieldCatalogue.h"

namespace FieldCatalogue {

namespace {

constexpr int kCatalogueStamps = 23;
constexpr int kCatalogueBooks = 100;
constexpr int kFirstSuffix = 2;
constexpr int kLastSuffix = 999;

CDataFile::sdtype entryDefinitionOf(const Entry& entry) {
    CDataFile::sdtype def;
    def.spareText1 = QString::fromLatin1(entry.listName);
    def.caption = QString::fromLatin1(entry.caption);
    def.fieldId = QString::fromLatin1(entry.id);
    def.type = entry.type;
    def.flags = entry.currency ? 1 : 0;
    def.values = entry.values;
    return def;
}

} // namespace

QVector<CDataFile::sdtype> build(int docType) {
    const QVector<Entry>& entries = docType == kCatalogueStamps  ? stampEntries()
                                    : docType == kCatalogueBooks ? bookEntries()
                                                        : generalEntries();
    QVector<CDataFile::sdtype> catalogue;
    catalogue.reserve(entries.size());
    for (const Entry& entry : entries) {
        catalogue.append(entryDefinitionOf(entry));
    }
    return catalogue;
}

QString uniqueId(const QString& id, const QStringList& usedIds) {
    if (!usedIds.contains(id)) {
        return id;
    }
    QString base;
    // Removes digits anywhere in the id, not just at its end, so numbered ids share one series:
    // with "code1" and "code2" in use, "code1" leads to "code3".
    for (QChar c : id) {
        if (!c.isDigit()) {
            base += c;
        }
    }
    for (int n = kFirstSuffix; n <= kLastSuffix; ++n) {
        const QString candidate = base + QString::number(n);
        if (!usedIds.contains(candidate)) {
            return candidate;
        }
    }
    return QString();
}

// Values and flags are replaced, not merged: an entry with an empty value list empties the field's
// list too.
void applyEntry(const CDataFile::sdtype& entry, CDataFile::sdtype& field) {
    field.caption = entry.caption;
    field.type = entry.type;
    field.values = entry.values;
    field.flags = entry.flags;
    field.spareText2 = entry.spareText2;
    field.properties = entry.properties;
}

} // namespace FieldCatalogue
