// The serial form of one record: its time and id, then one value per field
// definition in definition order, each in the form of the definition's type.
// The definitions read earlier from the same file govern how a record is
// read; a record carries no counts or type marks of its own.
#include "database/CDataFile.h"
#include "database/CDataFileReading.h"
#include "database/HxStreamReader.h"
#include "database/IImageStore.h"
#include "settings/TextFolding.h"

#include <utility>

namespace CDataFileTypes {
using SDT_ClassName = CDataFile::SDT_ClassName;
using SDTNumber = CDataFile::SDTNumber;
using SDTInteger = CDataFile::SDTInteger;
using SDTString = CDataFile::SDTString;
using SDTStringBase = CDataFile::SDTStringBase;
using SDTImageList = CDataFile::SDTImageList;
using SDTCategorySet = CDataFile::SDTCategorySet;
using SDTIcon = CDataFile::SDTIcon;
using SDTAuthors = CDataFile::SDTAuthors;
using SDTFormula = CDataFile::SDTFormula;
using SDTLocation = CDataFile::SDTLocation;
} // namespace CDataFileTypes

namespace {

// The cast is unchecked: the caller must pass the holder type that belongs to the type code, in
// the pairing used by the switches below. A null from getFieldExt stays null through the cast, so
// callers test the result before they write to it.
template <typename Holder>
Holder* holderAs(CDataFile::slinedata* record, int i, int type, const QString& fieldId) {
    return static_cast<Holder*>(record->getFieldExt(i, CDataFile::EntryTypes(type), fieldId));
}

// Lookups of a field after which one that found fewer than one in
// kFewestFoundPer of them is no longer looked up, and the most texts one
// field keeps.
constexpr int kTrialLookups = 1024;
// With 1024 lookups the limit is 128 found: 127 * 8 = 1016 is below 1024 and ends the lookups,
// while 128 * 8 = 1024 keeps them going.
constexpr int kFewestFoundPer = 8;
constexpr int kMostTextsPerField = 1 << 14;

// A text read for `field` of the record, shared with an equal one read before.
QString sharedText(CDataFileReading::SharedTexts* shared, int field, QString text) {
    // On a hit, find replaces the text with the kept key, so equal values of a field share one
    // string buffer. On a miss the text is kept as its own copy, because the callers of this
    // function have no folded form to store. Once the field has given up, find and keep both do
    // nothing and the text passes through unchanged.
    if (shared && !text.isEmpty() && !shared->find(field, text, nullptr)) {
        shared->keep(field, text, text);
    }
    return text;
}

// The layout, a count followed by an id and a name per entry, is the one readImageEntries expects
// from version 534 on. Both must change together.
void writeImages(QDataStream& out, const QList<idNameImg>& entries) {
    out << qint32(entries.size());
    for (const idNameImg& entry : entries) {
        out << qint32(entry.id) << entry.name;
    }
}

} // namespace

namespace {

// Counts a lookup of `trial` that found a kept value or not; true when the
// field has found too few to be looked up further.
bool givesUp(CDataFileReading::SharedTexts::Trial& trial, bool found) {
    ++trial.lookups;
    trial.found += found ? 1 : 0;
    // The ratio is tested only on a miss, but on every miss after the trial period, so a field
    // that passed at 1024 lookups can still be switched off later. Nothing here switches it on
    // again.
    if (!found && trial.lookups >= kTrialLookups && trial.found * kFewestFoundPer < trial.lookups) {
        trial.off = true;
    }
    return trial.off;
}

} // namespace

// A field number out of range counts as not found. On a hit `text` is replaced by the equal kept
// string, and `copy`, which may be null, receives the value stored with it.
bool CDataFileReading::SharedTexts::find(int field, QString& text, QString* copy) {
    if (field < 0 || field >= m_fields.size()) {
        return false;
    }
    Field& f = m_fields[field];
    if (f.textTrial.off) {
        return false;
    }
    const auto it = f.texts.constFind(text);
    const bool found = it != f.texts.cend();
    if (found) {
        // Both results are taken while the iterator is valid, before the hash below can be
        // dropped.
        text = it.key();
        if (copy) {
            *copy = it.value();
        }
    }
    if (givesUp(f.textTrial, found)) {
        // Assigning a fresh hash releases the table for the rest of the reading. Records that
        // already took a string from it hold their own reference, so their values are not
        // affected.
        f.texts = QHash<QString, QString>();
    }
    return found;
}

void CDataFileReading::SharedTexts::keep(int field, const QString& text, const QString& copy) {
    if (field < 0 || field >= m_fields.size()) {
        return;
    }
    Field& f = m_fields[field];
    // A full table takes no more texts, but find goes on serving those it has, and the misses
    // still count towards giving up.
    if (!f.textTrial.off && f.texts.size() < kMostTextsPerField) {
        f.texts.insert(text, copy);
    }
}

// This does the work of find and keep in one call. `kept` selects the set for the list type, while
// one listTrial serves all three sets, which works because a field definition has a single type.
// The list trial is separate from the text trial: a field may stop sharing its names and still
// share whole lists.
template <typename List>
void CDataFileReading::SharedTexts::shareList(int field, QSet<List> Field::*kept, List& list) {
    if (list.isEmpty() || field < 0 || field >= m_fields.size()) {
        return;
    }
    Field& f = m_fields[field];
    if (f.listTrial.off) {
        return;
    }
    QSet<List>& lists = f.*kept;
    const auto it = lists.constFind(list);
    const bool found = it != lists.cend();
    if (found) {
        // The assignment makes the caller's list refer to the kept list's data, so its own freshly
        // built buffer can go.
        list = *it;
    }
    // The miss that ends the trial empties the set and does not store the list; any other miss
    // stores it while there is room.
    if (givesUp(f.listTrial, found)) {
        lists = QSet<List>();
    } else if (!found && lists.size() < kMostTextsPerField) {
        lists.insert(list);
    }
}

void CDataFileReading::SharedTexts::share(int field, QList<int>& list) {
    shareList(field, &Field::ids, list);
}

void CDataFileReading::SharedTexts::share(int field, QStringList& list) {
    shareList(field, &Field::names, list);
}

void CDataFileReading::SharedTexts::share(int field, QList<idNameImg>& list) {
    shareList(field, &Field::images, list);
}

// Taken by value because the folding works in place: the caller's string keeps its accents.
QString CDataFileReading::folded(QString text) {
    replaceModifiedCharacters(text);
    return text;
}

// Both properties must be non-empty; a missing key counts as empty. fieldToText makes the same
// test before it uses the search copy, so a change to one belongs in the other too.
bool CDataFileReading::foldsTexts(const QMap<QString, QString>& docProperties) {
    return !docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
           !docProperties.value(QStringLiteral("searchedString")).isEmpty();
}

void CDataFile::writeImageEntries(QDataStream& out, const QList<idNameImg>& entries) {
    writeImages(out, entries);
}

// Entries are appended to what the list already holds. Before version 534 only the id was stored,
// and the name is made from it: id 42 gets the name "42".
bool CDataFileReading::readImageEntries(HxStreamReader& in, int version, QList<idNameImg>* entries,
                                         SharedTexts* shared, int field) {
    const bool named = version >= 534;
    // The argument is the least size of one entry in bytes: 4 for the id, plus 4 for the length
    // that precedes a string when names are stored.
    const int n = in.count(named ? 8 : 4);
    entries->reserve(entries->size() + n);
    for (int k = 0; k < n && in.ok(); ++k) {
        idNameImg entry;
        entry.id = in.int32();
        entry.name = named ? sharedText(shared, field, in.string()) : QString::number(entry.id);
        entries->append(entry);
    }
    return in.ok();
}

// Writes the newest layout only, the one readDataLine reads from version 534 on. A field without a
// holder still writes a default of the same form; skipping it would shift every later value of the
// record.
void CDataFile::saveDataLine(QDataStream& out, slinedata* record) {
    out << record->time << qint64(record->staticID);
    const QString empty;
    for (int i = 0; i < doc.docHeader.size(); ++i) {
        const int t = doc.docHeader.at(i).type;
        const QString& f = doc.docHeader.at(i).fieldId;
        SDT_ClassName* h = record->getFieldExt(i, EntryTypes(t), f);
        switch (t) {
        case 0:
            out << (h ? static_cast<SDTNumber*>(h)->value : 0.0);
            break;
        case 1:
        case 2:
        case 10:
        case 12:
        case 16:
            // The qint32 casts here and below fix the stored width at 4 bytes, whatever type the
            // member has.
            out << qint32(h ? static_cast<SDTInteger*>(h)->value : 0);
            break;
        case 3:
        case 4:
        case 7:
        case 8:
            out << (h ? static_cast<SDTStringBase*>(h)->value : empty);
            break;
        case 6:
            writeImages(out, h ? static_cast<SDTImageList*>(h)->listIdNameImg : QList<idNameImg>());
            break;
        case 9: {
            const QList<int> ids = h ? static_cast<SDTCategorySet*>(h)->listInt : QList<int>();
            out << qint32(ids.size());
            for (int id : ids) {
                out << qint32(id);
            }
            break;
        }
        case 11: {
            // Only the value and the uid are stored. The pictures in listImages are not part of
            // the record.
            const SDTIcon* icon = static_cast<SDTIcon*>(h);
            out << qint32(icon ? icon->value : 0) << qint64(icon ? icon->uid : 0);
            break;
        }
        case 13: {
            const QStringList names = h ? static_cast<SDTAuthors*>(h)->listString : QStringList();
            out << qint32(names.size());
            for (const QString& name : names) {
                out << name;
            }
            break;
        }
        case 14: {
            // The five parts must keep this order and these types in both branches. stringValue is
            // left out, and the reader clears it.
            const SDTFormula* fm = static_cast<SDTFormula*>(h);
            if (fm) {
                out << fm->value << fm->textValue << fm->formula << qint32(fm->spareInt) << fm->spareText;
            } else {
                out << 0.0 << empty << empty << qint32(0) << empty;
            }
            break;
        }
        case 15: {
            const SDTLocation* loc = static_cast<SDTLocation*>(h);
            out << (loc ? loc->latitude : 0.0) << (loc ? loc->longitude : 0.0);
            break;
        }
        default:
            // Type 5 and types without a holder store nothing.
            break;
        }
    }
}

// `defs` must be the definitions the record was written with, since nothing in the stream would
// reveal a mismatch. On false the record may be partly filled. Icon pictures and formula results
// are left to finishDataLine. `shared` may be null; if given, it must serve one set of definitions
// and one value of foldTexts, because it is indexed by field number and keeps copies folded
// accordingly.
bool CDataFileReading::readDataLine(HxStreamReader& in, CDataFile::slinedata* record,
                                    const QVector<CDataFile::sdtype>& defs, int version, bool foldTexts,
                                    SharedTexts* shared) {
    using namespace CDataFileTypes;
    // Files before version 531 hold neither time nor id: the id is then 0 and the time stays as
    // the record had it.
    record->staticID = 0;
    if (version >= 531) {
        const QDateTime time = in.dateTime();
        // An invalid stored time leaves the record's own time alone, but its bytes have been
        // consumed, so the id is still read from the right place.
        if (time.isValid()) {
            record->time = time;
        }
        record->staticID = in.int64();
    }
    for (int i = 0; i < defs.size() && in.ok(); ++i) {
        const int t = defs.at(i).type;
        const QString& f = defs.at(i).fieldId;
        // A value without a holder is read all the same and dropped, so that
        // the stream stays aligned.
        switch (t) {
        case 0: {
            const double v = in.float64();
            if (auto* h = holderAs<SDTNumber>(record, i, t, f)) {
                h->value = v;
            }
            break;
        }
        case 1:
        case 2:
        case 10:
        case 12:
        case 16: {
            const int v = in.int32();
            if (auto* h = holderAs<SDTInteger>(record, i, t, f)) {
                h->value = v;
            }
            break;
        }
        case 3:
        case 4: {
            QString v = in.string();
            if (auto* h = holderAs<SDTString>(record, i, t, f)) {
                QString copy;
                // A hit supplies both the text and its search copy, so a text repeated in 500
                // records of one field is folded once while it stays in the table. Empty texts
                // bypass the table.
                if (!shared || v.isEmpty() || !shared->find(i, v, &copy)) {
                    // String values always keep a folded search copy; Text
                    // values only while searches ignore accents.
                    copy = (t == 3 || foldTexts) ? folded(v) : v;
                    // This has to come before the moves below, which leave `v` and `copy` without
                    // their contents.
                    if (shared && !v.isEmpty()) {
                        shared->keep(i, v, copy);
                    }
                }
                // Moved in: a copy would cost two reference count changes
                // per value, for every text field of every record.
                h->value = std::move(v);
                h->valueNoModified = std::move(copy);
            }
            break;
        }
        case 7:
        case 8: {
            QString v = sharedText(shared, i, in.string());
            if (auto* h = holderAs<SDTStringBase>(record, i, t, f)) {
                h->value = std::move(v);
            }
            break;
        }
        case 6: {
            QList<idNameImg> entries;
            // Names are shared one by one as they are read, then the finished list is shared as a
            // whole.
            readImageEntries(in, version, &entries, shared, i);
            if (shared) {
                shared->share(i, entries);
            }
            if (auto* h = holderAs<SDTImageList>(record, i, t, f)) {
                // Swapping hands over the shared buffer as it is. Appending to a filled list
                // builds a separate one, but keeps the entries already there.
                if (h->listIdNameImg.isEmpty()) {
                    h->listIdNameImg.swap(entries);
                } else {
                    h->listIdNameImg.append(entries);
                }
            }
            break;
        }
        case 9: {
            const int n = in.count(4);
            QList<int> ids;
            ids.reserve(n);
            for (int k = 0; k < n && in.ok(); ++k) {
                ids.append(in.int32());
            }
            if (shared) {
                shared->share(i, ids);
            }
            if (auto* h = holderAs<SDTCategorySet>(record, i, t, f)) {
                // Appended, not assigned: ids already in the holder stay in front of those read.
                h->listInt.append(ids);
            }
            break;
        }
        case 11: {
            const int v = in.int32();
            const qint64 uid = in.int64();
            if (auto* h = holderAs<SDTIcon>(record, i, t, f)) {
                h->value = v;
                h->uid = uid;
                // Pictures held for an earlier value would not match the uid just read.
                h->listImages.clear();
            }
            break;
        }
        case 13: {
            const int n = in.count(4);
            QStringList names;
            names.reserve(n);
            for (int k = 0; k < n && in.ok(); ++k) {
                names.append(sharedText(shared, i, in.string()));
            }
            if (shared) {
                shared->share(i, names);
            }
            if (auto* h = holderAs<SDTAuthors>(record, i, t, f)) {
                h->listString.append(names);
            }
            break;
        }
        case 14: {
            // All five parts are read into locals first, one statement each, so the stream order
            // is fixed and does not depend on whether a holder exists.
            const double v = in.float64();
            const QString textValue = in.string();
            const QString formula = in.string();
            const int spareInt = in.int32();
            const QString spareText = in.string();
            if (auto* h = holderAs<SDTFormula>(record, i, t, f)) {
                h->value = v;
                // The text result is not stored. While it is empty, fieldToText shows the number
                // instead.
                h->stringValue.clear();
                h->textValue = textValue;
                h->formula = formula;
                h->spareInt = spareInt;
                h->spareText = spareText;
            }
            break;
        }
        case 15: {
            const double latitude = in.float64();
            const double longitude = in.float64();
            if (auto* h = holderAs<SDTLocation>(record, i, t, f)) {
                h->latitude = latitude;
                h->longitude = longitude;
            }
            break;
        }
        default:
            break;
        }
    }
    return in.ok();
}

// Call this once all values of the record are in place, since icons draw on the record's image
// lists.
void CDataFile::finishDataLine(slinedata* record, int position, int index) {
    // Most databases have neither Icon nor Formula fields: then there is
    // nothing to do, and no picture lists are gathered for nothing.
    bool icons = false;
    bool formulas = false;
    // qAsConst keeps the loop from detaching, and so copying, a definition list that is shared.
    for (const sdtype& def : qAsConst(doc.docHeader)) {
        icons = icons || def.type == 11;
        formulas = formulas || def.type == 14;
    }
    // Without a storage there is nowhere to load thumbnails from, but formulas are still
    // calculated.
    if (icons && storage) {
        checkRecordIcons(record, index);
    }
    if (!formulas) {
        return;
    }
    for (int i = 0; i < doc.docHeader.size(); ++i) {
        if (doc.docHeader.at(i).type == 14) {
            calcFormula(record, i, position);
        }
    }
}

void CDataFile::checkRecordIcons(slinedata* record, int index) {
    // The k-th Icon field's thumbnails come from the k-th Image List field.
    QList<qint64> iconUids;
    QList<QList<idNameImg>> imageLists;
    for (int i = 0; i < doc.docHeader.size(); ++i) {
        const int t = doc.docHeader.at(i).type;
        const QString& f = doc.docHeader.at(i).fieldId;
        if (t == 11) {
            const SDTIcon* icon = holderAs<SDTIcon>(record, i, t, f);
            // A missing icon adds a 0 and a missing image list an empty list, because the pairing
            // below goes by position and a gap would shift all later pairs.
            iconUids.append(icon ? icon->uid : 0);
        } else if (t == 6) {
            const SDTImageList* images = holderAs<SDTImageList>(record, i, t, f);
            imageLists.append(images ? images->listIdNameImg : QList<idNameImg>());
        }
    }
    for (int k = 0; k < iconUids.size(); ++k) {
        // value(k) yields an empty list when there are fewer Image List fields than Icon fields:
        // with two icons and one list, the second icon gets no entries.
        storage->loadThumbIcon(index, QList<QImage>(), iconUids.at(k), imageLists.value(k), false, true, -1);
    }
}

// Definitions and properties must be loaded before this call: the first fix the layout, the second
// decide whether Text values are folded. No table of shared texts is passed, so each value keeps
// its own string.
void CDataFile::loadDataLine(QDataStream& stream, slinedata* record, int version, int position, int index) {
    HxStreamReader in(stream);
    CDataFileReading::readDataLine(in, record, doc.docHeader, version,
                                   CDataFileReading::foldsTexts(doc.docProperties));
    finishDataLine(record, position, index);
}
