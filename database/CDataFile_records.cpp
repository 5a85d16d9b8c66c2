// Records and value holders: lookup, typed accessors, building, copying and
// releasing records.
#include "database/CDataFile.h"

#include "database/IImageStore.h"
#include "settings/TextFolding.h"
#include "widgets/CProgressDialog.h"
#include "widgets/LocationUrl.h"

#include <QDebug>
#include <QFileInfo>

#include <atomic>

using SDT_ClassName = CDataFile::SDT_ClassName;
using slinedata = CDataFile::slinedata;

namespace {

// The group of type codes whose holders are accessed as SDTInteger. intHolder tests this before it
// casts, so a code belongs here just when its holder class can be cast to SDTInteger.
bool isIntType(int type) {
    switch (type) {
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etRating:
    case CDataFile::etIcon:
    case CDataFile::etType12:
    case CDataFile::etTime:
        return true;
    default:
        return false;
    }
}

// Narrower than isStringBaseType: these two kinds are cast to SDTString and carry valueNoModified
// beside value. Category kinds are left out because they are cast no further than SDTStringBase.
bool isStringType(int type) {
    return type == CDataFile::etString || type == CDataFile::etText;
}

// Wide enough for reading value through SDTStringBase, but not for touching valueNoModified.
bool isStringBaseType(int type) {
    return isStringType(type) || type == CDataFile::etCategory || type == CDataFile::etFixedCategory;
}

// Records and holders released so far (CDataFile::recordsReleased).
std::atomic<quint64> g_released{0};

// Releases a holder as the class its type code names.
void releaseHolder(SDT_ClassName* holder) {
    // Relaxed order is enough, because the number is a plain count and no other data is published
    // through it.
    g_released.fetch_add(1, std::memory_order_relaxed);
    // The cast decides which class delete works on, so the type code must still be the one the
    // holder was created with. The cases mirror those of newField: a kind added there needs its
    // line here as well, or it is released as the bare base class.
    switch (holder->type) {
    case CDataFile::etNumber: delete static_cast<CDataFile::SDTNumber*>(holder); break;
    case CDataFile::etInteger: delete static_cast<CDataFile::SDTInteger*>(holder); break;
    case CDataFile::etDate: delete static_cast<CDataFile::SDTDate*>(holder); break;
    case CDataFile::etString: delete static_cast<CDataFile::SDTString*>(holder); break;
    case CDataFile::etText: delete static_cast<CDataFile::SDTText*>(holder); break;
    case CDataFile::etImageList: delete static_cast<CDataFile::SDTImageList*>(holder); break;
    case CDataFile::etCategory: delete static_cast<CDataFile::SDTCategory*>(holder); break;
    case CDataFile::etFixedCategory: delete static_cast<CDataFile::SDTFixedCategory*>(holder); break;
    case CDataFile::etTags: delete static_cast<CDataFile::SDTCategorySet*>(holder); break;
    case CDataFile::etRating: delete static_cast<CDataFile::SDTRating*>(holder); break;
    case CDataFile::etIcon: delete static_cast<CDataFile::SDTIcon*>(holder); break;
    case CDataFile::etType12: delete static_cast<CDataFile::SDTType12*>(holder); break;
    case CDataFile::etAuthors: delete static_cast<CDataFile::SDTAuthors*>(holder); break;
    case CDataFile::etFormula: delete static_cast<CDataFile::SDTFormula*>(holder); break;
    case CDataFile::etLocation: delete static_cast<CDataFile::SDTLocation*>(holder); break;
    case CDataFile::etTime: delete static_cast<CDataFile::SDTTime*>(holder); break;
    default: delete holder; break;
    }
}

// The cast itself is unchecked. It holds because getFieldExt returns a holder of exactly the
// requested type or null, so each caller must pair T with the matching type code. A null result
// stays null through the cast.
template <class T>
T* holderOf(const slinedata* record, int n, CDataFile::EntryTypes type, const QString& fieldId) {
    return static_cast<T*>(record->getFieldExt(n, type, fieldId));
}

// A type outside the integer group gives null before any search, so getIntValue then answers 0 and
// setIntValue changes nothing.
CDataFile::SDTInteger* intHolder(const slinedata* record, int n, CDataFile::EntryTypes type, const QString& id) {
    return isIntType(type) ? holderOf<CDataFile::SDTInteger>(record, n, type, id) : nullptr;
}

// The same gate for text: asking with a category type gives null here, even if the record holds
// such a field.
CDataFile::SDTString* stringHolder(const slinedata* record, int n, CDataFile::EntryTypes type, const QString& id) {
    return isStringType(type) ? holderOf<CDataFile::SDTString>(record, n, type, id) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Positions
// ---------------------------------------------------------------------------

quint64 CDataFile::recordsReleased() {
    // Holders count as well as records: destroying a record that still has three holders adds
    // four. The relaxed read says nothing about the order of other work between threads.
    return g_released.load(std::memory_order_relaxed);
}

// The record owns its holders, so one holder must not sit in two records or in two slots. Slots
// emptied by deleteField are null and are skipped; otherwise their holders would be released
// twice.
slinedata::~slinedata() {
    g_released.fetch_add(1, std::memory_order_relaxed);
    for (SDT_ClassName* holder : qAsConst(fields)) {
        if (holder) {
            releaseHolder(holder);
        }
    }
}

// n is where the search starts, not a strict position. It runs from n to the end and then from 0
// up to n, so the usual case, where the field sits at n, ends at the first test. With the types
// Number, String, Number and no name given, asking for etNumber at 1 returns slot 2, and asking
// for etString at 2 wraps round to slot 1.
SDT_ClassName* slinedata::getFieldExt(int n, EntryTypes type, const QString& fieldName) const {
    const int size = fields.size();
    // A start outside the list gives null without any search, even if a matching field exists
    // elsewhere.
    if (n < 0 || n >= size) {
        return nullptr;
    }
    // Null slots have to be tolerated, since deleted fields leave them behind. An empty fieldName
    // accepts any name, so the first holder of the type wins.
    auto matches = [&](const SDT_ClassName* holder) {
        return holder && holder->type == type && (fieldName.isEmpty() || holder->fieldName == fieldName);
    };
    for (int i = n; i < size; ++i) {
        if (matches(fields.at(i))) {
            return fields.at(i);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (matches(fields.at(i))) {
            return fields.at(i);
        }
    }
    return nullptr;
}

QString slinedata::getFieldName(int n) const {
    const SDT_ClassName* holder = getField(n);
    return holder ? holder->fieldName.text() : QString();
}

// An empty slot adds an empty name rather than being left out, so entry i of the list still
// belongs to field i.
QStringList slinedata::getFieldNames() const {
    QStringList names;
    names.reserve(fields.size());
    for (const SDT_ClassName* holder : fields) {
        names.append(holder ? holder->fieldName.text() : QString());
    }
    return names;
}

int slinedata::getEntryType(int n) const {
    const SDT_ClassName* holder = getField(n);
    return holder ? holder->type : -1;
}

// Empty slots are reported as -1 to keep this list in step with the field positions and with
// getFieldNames.
QVector<int> slinedata::getEntryTypes() const {
    QVector<int> types;
    types.reserve(fields.size());
    for (const SDT_ClassName* holder : fields) {
        types.append(holder ? holder->type : -1);
    }
    return types;
}

void slinedata::setFieldName(int n, const QString& fieldName) {
    if (SDT_ClassName* holder = getField(n)) {
        holder->fieldName = fieldName;
    }
}

void slinedata::appendField(SDT_ClassName* holder, const QString& fieldName) {
    appendField(holder, FieldName(fieldName));
}

// From here the record owns the holder. A null holder is appended too: newField returns null for a
// type it does not know, and the empty slot keeps the later fields lined up with their
// definitions.
void slinedata::appendField(SDT_ClassName* holder, FieldName fieldName) {
    if (holder) {
        holder->fieldName = fieldName;
    }
    fields.append(holder);
}

void slinedata::setField(int n, SDT_ClassName* holder, const QString& fieldName) {
    if (!checkIndexNULL(n)) {
        return;
    }
    if (holder) {
        holder->fieldName = fieldName;
    }
    fields[n] = holder;
}

// The slot is set to null instead of being removed, so the fields behind it keep their positions
// and the destructor does not meet the released holder again.
void slinedata::deleteField(int n) {
    if (!checkIndexNULL(n)) {
        return;
    }
    releaseHolder(fields.at(n));
    fields[n] = nullptr;
}

// An already empty slot counts as success. False means that the index was refused or that the type
// or name did not match, and then the holder stays in place. The static CDataFile::deleteField
// releases the holder but cannot reach the slot, so the slot is cleared here.
bool slinedata::deleteField(int n, CDataFile* file, EntryTypes type, const QString& fieldName) {
    Q_UNUSED(file);
    if (!checkIndex(n)) {
        return false;
    }
    if (!fields.at(n)) {
        return true;
    }
    if (!CDataFile::deleteField(fields.at(n), type, fieldName)) {
        return false;
    }
    fields[n] = nullptr;
    return true;
}

// Deleting while walking forward works because slots are emptied, not removed, so no field is
// skipped. With an empty fieldName every field of the type goes; otherwise only those with that
// name.
void slinedata::deleteFields(EntryTypes type, CDataFile* file, const QString& fieldName) {
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i) && fields.at(i)->type == type) {
            deleteField(i, file, type, fieldName);
        }
    }
}

// Unlike the typed getters, this reads exactly one slot and takes the type from the holder found
// there. With wrap, an index out of range becomes 0 and is not reduced by the size: in a record of
// five fields, both -1 and 7 read slot 0. NO_VALUE also comes back for kinds without a case below,
// such as tags, authors and icons, while an empty text field gives an empty string.
QString slinedata::getStringValueAnyType(int n, CDataFile* file, bool wrap) const {
    const QString noValue = QStringLiteral("NO_VALUE");
    if (n < 0 && !wrap) {
        return noValue;
    }
    int p = n < 0 ? 0 : n;
    if (p >= fieldsSize()) {
        if (wrap && fieldsSize() > 0) {
            p = 0;
        } else {
            return noValue;
        }
    }
    const SDT_ClassName* holder = fields.at(p);
    if (!holder) {
        return noValue;
    }
    switch (holder->type) {
    // Six significant digits are kept, so 1234567 is shown as 1.23457e+06. The result is meant for
    // reading and cannot stand in for the stored value.
    case etNumber:
        return QString::number(static_cast<const SDTNumber*>(holder)->value, 'g', 6);
    case etInteger:
    case etRating:
    case etType12:
    case etTime:
        return QString::number(static_cast<const SDTInteger*>(holder)->value);
    // A date is one integer made of three parts, the lower two of which take 256 values each. For
    // example, 132645647 is 2024 * 65536 + 3 * 256 + 15 and is passed on as 2024, 3 and 15.
    // Without a file, the format comes from default-built settings.
    case etDate: {
        const int value = static_cast<const SDTInteger*>(holder)->value;
        const QString format = file ? file->doc.curSettings.dateFormat : sCurSettings().dateFormat;
        return CDataFile::dateToString(value / 65536, (value / 256) % 256, value % 256, format);
    }
    case etString:
    case etText:
    case etCategory:
    case etFixedCategory:
        return static_cast<const SDTStringBase*>(holder)->value;
    // The names of the entries are joined, so pictures named a and b give "a, b". An empty list is
    // treated like a missing value.
    case etImageList: {
        const auto& list = static_cast<const SDTImageList*>(holder)->listIdNameImg;
        if (list.isEmpty()) {
            return noValue;
        }
        QStringList names;
        names.reserve(list.size());
        for (const idNameImg& entry : list) {
            names.append(entry.name);
        }
        return names.join(QStringLiteral(", "));
    }
    // A text result takes precedence over the number. A formula whose stringValue is empty
    // therefore shows its numeric value, even if that is just 0.
    case etFormula: {
        const auto* formula = static_cast<const SDTFormula*>(holder);
        return formula->stringValue.isEmpty() ? QString::number(formula->value, 'g', 6) : formula->stringValue;
    }
    case etLocation: {
        const auto* location = static_cast<const SDTLocation*>(holder);
        return genLocationURL(location->latitude, location->longitude);
    }
    default:
        return noValue;
    }
}

// ---------------------------------------------------------------------------
// Getters
// ---------------------------------------------------------------------------

QString slinedata::getStringValue(int n, EntryTypes type, const QString& fieldId) const {
    // Reads all four text kinds, while setStringValue writes just etString and etText; categories
    // have setters of their own. A missing holder and an empty value look the same to the caller.
    if (!isStringBaseType(type)) {
        return QString();
    }
    const auto* holder = holderOf<SDTStringBase>(this, n, type, fieldId);
    return holder ? holder->value : QString();
}

QString slinedata::getStringValueNoModified(int n, EntryTypes type, const QString& fieldId) const {
    const SDTString* holder = stringHolder(this, n, type, fieldId);
    return holder ? holder->valueNoModified : QString();
}

// Plain numbers and formula results sit in unrelated holder classes, so each type gets its own
// cast. A result of 0.0 can mean a stored zero, a missing field or another type.
double slinedata::getDoubleValue(int n, EntryTypes type, const QString& fieldId) const {
    if (type == etNumber) {
        const auto* holder = holderOf<SDTNumber>(this, n, type, fieldId);
        return holder ? holder->value : 0.0;
    }
    if (type == etFormula) {
        const auto* holder = holderOf<SDTFormula>(this, n, type, fieldId);
        return holder ? holder->value : 0.0;
    }
    return 0.0;
}

// Dates and times come back in their packed form. As with the other getters, 0 does not tell a
// stored zero from a missing field.
int slinedata::getIntValue(int n, EntryTypes type, const QString& fieldId) const {
    const SDTInteger* holder = intHolder(this, n, type, fieldId);
    return holder ? holder->value : 0;
}

QList<int> slinedata::getListIntValue(int n, EntryTypes type, const QString& fieldId) const {
    if (type != etTags) {
        return {};
    }
    const auto* holder = holderOf<SDTCategorySet>(this, n, etTags, fieldId);
    return holder ? holder->listInt : QList<int>();
}

QList<idNameImg> slinedata::getListIdNameImg(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTImageList>(this, n, etImageList, fieldId);
    return holder ? holder->listIdNameImg : QList<idNameImg>();
}

// Gives the count without handing out the list, which suits loops that then fetch entries with
// getListIdNameImgAt.
int slinedata::getListIdNameImgSize(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTImageList>(this, n, etImageList, fieldId);
    return holder ? holder->listIdNameImg.size() : 0;
}

// n selects the field and i the entry inside it. A bad i gives a default-built entry, so a caller
// that must tell the two apart has to compare i with the size first.
idNameImg slinedata::getListIdNameImgAt(int n, int i, const QString& fieldId) const {
    const auto* holder = holderOf<SDTImageList>(this, n, etImageList, fieldId);
    if (!holder || i < 0 || i >= holder->listIdNameImg.size()) {
        return idNameImg();
    }
    return holder->listIdNameImg.at(i);
}

QStringList slinedata::getStringList(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTAuthors>(this, n, etAuthors, fieldId);
    return holder ? holder->listString : QStringList();
}

QString slinedata::getStringListValue(int n, int i, const QString& fieldId) const {
    const auto* holder = holderOf<SDTAuthors>(this, n, etAuthors, fieldId);
    if (!holder || i < 0 || i >= holder->listString.size()) {
        return QString();
    }
    return holder->listString.at(i);
}

QList<QImage> slinedata::getListImages(int n, EntryTypes type, const QString& fieldId) const {
    if (type != etIcon) {
        return {};
    }
    const auto* holder = holderOf<SDTIcon>(this, n, etIcon, fieldId);
    return holder ? holder->listImages : QList<QImage>();
}

// Appends to what the caller already has in out and does not clear it, so the images of several
// fields can be gathered in one list.
void slinedata::getListImages(int n, EntryTypes type, const QString& fieldId, QList<QImage>* out) const {
    if (!out || type != etIcon) {
        return;
    }
    if (const auto* holder = holderOf<SDTIcon>(this, n, etIcon, fieldId)) {
        out->append(holder->listImages);
    }
}

QString slinedata::getFormulaValue(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTFormula>(this, n, etFormula, fieldId);
    return holder ? holder->formula : QString();
}

QString slinedata::getFormulaStringValue(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTFormula>(this, n, etFormula, fieldId);
    return holder ? holder->stringValue : QString();
}

// The whole holder is returned by value, as in the getters of this family below. Changing the
// result does not change the record; it has to be written back through a setter.
CDataFile::SDTString slinedata::getSdtString(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTString>(this, n, etString, fieldId);
    return holder ? *holder : SDTString();
}

CDataFile::SDTText slinedata::getSdtText(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTText>(this, n, etText, fieldId);
    return holder ? *holder : SDTText();
}

CDataFile::SDTNumber slinedata::getSdtNumber(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTNumber>(this, n, etNumber, fieldId);
    return holder ? *holder : SDTNumber();
}

CDataFile::SDTDate slinedata::getSdtDate(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTDate>(this, n, etDate, fieldId);
    return holder ? *holder : SDTDate();
}

CDataFile::SDTTime slinedata::getSdtTime(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTTime>(this, n, etTime, fieldId);
    return holder ? *holder : SDTTime();
}

CDataFile::SDTCategorySet slinedata::getSdtCategorySet(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTCategorySet>(this, n, etTags, fieldId);
    return holder ? *holder : SDTCategorySet();
}

// When there is no such field, the substitute is built from fieldId, unlike the default-built
// substitutes of the neighbouring getters.
CDataFile::SDTIcon slinedata::getSdtIcon(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTIcon>(this, n, etIcon, fieldId);
    return holder ? *holder : SDTIcon(fieldId);
}

CDataFile::SDTLocation slinedata::getStdLocation(int n, const QString& fieldId) const {
    const auto* holder = holderOf<SDTLocation>(this, n, etLocation, fieldId);
    return holder ? *holder : SDTLocation();
}

CDataFile::SDTFormula slinedata::getSdtFormula(int n, const QString& fieldId, bool* found) const {
    if (found) {
        *found = checkIndexNULL(n);
    }
    const auto* holder = holderOf<SDTFormula>(this, n, etFormula, fieldId);
    return holder ? *holder : SDTFormula();
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

void slinedata::setStringValue(int n, const QString& text, EntryTypes type, const QString& fieldId) {
    // Setters write into a holder that exists already and do nothing when none matches; they do
    // not create fields. This one leaves valueNoModified as it was, so a caller that changes the
    // text must renew that copy separately.
    if (SDTString* holder = stringHolder(this, n, type, fieldId)) {
        holder->value = text;
    }
}

void slinedata::setTextValueNoModified(int n, const QString& text, EntryTypes type, const QString& fieldId) {
    // Takes the original text and derives the stored copy by running replaceModifiedCharacters on
    // it. value is not touched, so this goes together with a call to setStringValue.
    if (SDTString* holder = stringHolder(this, n, type, fieldId)) {
        holder->valueNoModified = text;
        replaceModifiedCharacters(holder->valueNoModified, QString());
    }
}

void slinedata::setStringValueNoModified(int n, const QString& copy, EntryTypes type, const QString& fieldId) {
    // Stores the copy exactly as given, for a caller that already has the converted text. Passing
    // raw text here would skip the conversion done by setTextValueNoModified.
    if (SDTString* holder = stringHolder(this, n, type, fieldId)) {
        holder->valueNoModified = copy;
    }
}

void slinedata::setCategoryStringValue(int n, const QString& text, const QString& fieldId) {
    // Categories need this separate setter because setStringValue goes through stringHolder, which
    // refuses their type.
    if (auto* holder = holderOf<SDTCategory>(this, n, etCategory, fieldId)) {
        holder->value = text;
    }
}

void slinedata::setFixedCategoryStringValue(int n, const QString& text, const QString& fieldId) {
    if (auto* holder = holderOf<SDTFixedCategory>(this, n, etFixedCategory, fieldId)) {
        holder->value = text;
    }
}

void slinedata::setDoubleValue(int n, double v, const QString& fieldId) {
    if (auto* holder = holderOf<SDTNumber>(this, n, etNumber, fieldId)) {
        holder->value = v;
    }
}

void slinedata::setIntValue(int n, int v, EntryTypes type, const QString& fieldId) {
    // The number is stored without a range check, and the type must be the exact type of the
    // field: etInteger does not find a date, although both use the same holder base.
    if (SDTInteger* holder = intHolder(this, n, type, fieldId)) {
        holder->value = v;
    }
}

void slinedata::setDateIntValue(int n, int packed, const QString& fieldId) {
    // packed must have the layout that getStringValueAnyType takes apart: three parts weighted
    // 65536, 256 and 1.
    setIntValue(n, packed, etDate, fieldId);
}

void slinedata::setTimeIntValue(int n, int packed, const QString& fieldId) {
    setIntValue(n, packed, etTime, fieldId);
}

void slinedata::setRatingIntValue(int n, int v, const QString& fieldId) {
    setIntValue(n, v, etRating, fieldId);
}

void slinedata::setListIntValue(int n, const QList<int>& ids, const QString& fieldId) {
    if (auto* holder = holderOf<SDTCategorySet>(this, n, etTags, fieldId)) {
        holder->listInt = ids;
    }
}

void slinedata::setListIntValueAt(int n, int i, int id, const QString& fieldId) {
    auto* holder = holderOf<SDTCategorySet>(this, n, etTags, fieldId);
    // Replaces an existing entry only. An index equal to the size is ignored and does not lengthen
    // the list; appendListIntValue does that.
    if (holder && i >= 0 && i < holder->listInt.size()) {
        holder->listInt[i] = id;
    }
}

void slinedata::appendListIntValue(int n, int id, const QString& fieldId) {
    // The id is not compared with those already present, so keeping the list free of duplicates is
    // up to the caller.
    if (auto* holder = holderOf<SDTCategorySet>(this, n, etTags, fieldId)) {
        holder->listInt.append(id);
    }
}

void slinedata::clearListIntValue(int n, const QString& fieldId) {
    if (auto* holder = holderOf<SDTCategorySet>(this, n, etTags, fieldId)) {
        holder->listInt.clear();
    }
}

void slinedata::setListStringValue(int n, const QStringList& names, const QString& fieldId) {
    if (auto* holder = holderOf<SDTAuthors>(this, n, etAuthors, fieldId)) {
        holder->listString = names;
    }
}

void slinedata::appendStringListValue(int n, const QString& name, const QString& fieldId) {
    if (auto* holder = holderOf<SDTAuthors>(this, n, etAuthors, fieldId)) {
        holder->listString.append(name);
    }
}

void slinedata::setListIdNameImg(int n, const QList<idNameImg>& list, const QString& fieldId) {
    // Only the record's list of references changes in this group of setters. The image storage is
    // not called, so pictures have to be added there beforehand to get a valid id.
    if (auto* holder = holderOf<SDTImageList>(this, n, etImageList, fieldId)) {
        holder->listIdNameImg = list;
    }
}

void slinedata::setListIdNameImgAt(int n, int i, const idNameImg& entry, const QString& fieldId) {
    auto* holder = holderOf<SDTImageList>(this, n, etImageList, fieldId);
    if (holder && i >= 0 && i < holder->listIdNameImg.size()) {
        holder->listIdNameImg[i] = entry;
    }
}

void slinedata::appendListIdNameImg(int n, const idNameImg& entry, const QString& fieldId) {
    if (auto* holder = holderOf<SDTImageList>(this, n, etImageList, fieldId)) {
        holder->listIdNameImg.append(entry);
    }
}

void slinedata::clearListIdNameImg(int n, const QString& fieldId) {
    // Empties the references but leaves the stored pictures alone.
    if (auto* holder = holderOf<SDTImageList>(this, n, etImageList, fieldId)) {
        holder->listIdNameImg.clear();
    }
}

void slinedata::setIconUid(int n, qint64 uid, const QString& fieldId) {
    if (auto* holder = holderOf<SDTIcon>(this, n, etIcon, fieldId)) {
        holder->uid = uid;
    }
}

void slinedata::setSdtIconUid(int n, qint64 uid, const QString& fieldId) {
    setIconUid(n, uid, fieldId);
}

void slinedata::setSdtIcon(int n, const SDTIcon& icon, const QString& fieldId) {
    // The contents are copied member by member, so the holder keeps its own fieldName and type
    // even when the icon comes from a field with another name.
    if (auto* holder = holderOf<SDTIcon>(this, n, etIcon, fieldId)) {
        holder->value = icon.value;
        holder->uid = icon.uid;
        holder->listImages = icon.listImages;
    }
}

void slinedata::setListImages(int n, const QList<QImage>& images, const QString& fieldId) {
    if (auto* holder = holderOf<SDTIcon>(this, n, etIcon, fieldId)) {
        holder->listImages = images;
    }
}

void slinedata::clearListImages(int n, const QString& fieldId) {
    if (auto* holder = holderOf<SDTIcon>(this, n, etIcon, fieldId)) {
        holder->listImages.clear();
    }
}

void slinedata::setFormulaValue(int n, const QString& script, const QString& fieldId) {
    // Replaces the script alone. Nothing is calculated here, so value and stringValue still hold
    // the earlier result until setSdtFormula stores a new one.
    if (auto* holder = holderOf<SDTFormula>(this, n, etFormula, fieldId)) {
        holder->formula = script;
    }
}

void slinedata::setSdtFormula(int n, const SDTFormula& f, const QString& fieldId) {
    // Script and results are taken over together, which keeps them consistent with each other. The
    // field's name is not among the copied members and stays.
    if (auto* holder = holderOf<SDTFormula>(this, n, etFormula, fieldId)) {
        holder->value = f.value;
        holder->stringValue = f.stringValue;
        holder->textValue = f.textValue;
        holder->formula = f.formula;
        holder->spareInt = f.spareInt;
        holder->spareText = f.spareText;
    }
}

void slinedata::setSdtLocation(int n, double latitude, double longitude, const QString& fieldId) {
    if (auto* holder = holderOf<SDTLocation>(this, n, etLocation, fieldId)) {
        holder->latitude = latitude;
        holder->longitude = longitude;
    }
}

void slinedata::setSdtLocation(int n, const SDTLocation& loc, const QString& fieldId) {
    setSdtLocation(n, loc.latitude, loc.longitude, fieldId);
}

void slinedata::setStdLocation(int n, const SDTLocation& loc, const QString& fieldId) {
    setSdtLocation(n, loc.latitude, loc.longitude, fieldId);
}

// ---------------------------------------------------------------------------
// Holders of the database
// ---------------------------------------------------------------------------

namespace {

// A holder made with its default value, named by the number of its name.
template <typename Holder>
Holder* named(FieldName fieldName) {
    // Only the name is set here. The type code has to come from the holder's own constructor,
    // because getFieldExt and releaseHolder both go by it.
    auto* holder = new Holder;
    holder->fieldName = fieldName;
    return holder;
}

} // namespace

// The caller owns the new holder until it is appended to a record. An unknown type gives null,
// which callers may pass on to appendField as an empty slot.
SDT_ClassName* CDataFile::newField(EntryTypes type, FieldName fieldName) {
    switch (type) {
    case etNumber: return named<SDTNumber>(fieldName);
    case etInteger: return named<SDTInteger>(fieldName);
    case etDate: return named<SDTDate>(fieldName);
    case etString: return named<SDTString>(fieldName);
    case etText: return named<SDTText>(fieldName);
    case etImageList: return named<SDTImageList>(fieldName);
    case etCategory: return named<SDTCategory>(fieldName);
    case etFixedCategory: return named<SDTFixedCategory>(fieldName);
    case etTags: return named<SDTCategorySet>(fieldName);
    case etRating: return named<SDTRating>(fieldName);
    case etIcon: return named<SDTIcon>(fieldName);
    case etType12: return named<SDTType12>(fieldName);
    case etAuthors: return named<SDTAuthors>(fieldName);
    case etFormula: return named<SDTFormula>(fieldName);
    case etLocation: return named<SDTLocation>(fieldName);
    case etTime: return named<SDTTime>(fieldName);
    default: return nullptr;
    }
}

bool CDataFile::deleteField(SDT_ClassName* holder, EntryTypes type, const QString& fieldName) {
    // The holder is released only if it is what the caller believes it to be; an empty fieldName
    // leaves the name unchecked. The caller's pointer is not cleared, so on true it must be
    // dropped at once.
    if (!holder || holder->type != type || (!fieldName.isEmpty() && holder->fieldName != fieldName)) {
        return false;
    }
    // Codes outside the known range are refused even when the holder carries the same code. The
    // upper bound is etTime, so a kind numbered after it would need this test extended.
    if (type == etNone || type < 0 || type > etTime) {
        return false;
    }
    releaseHolder(holder);
    return true;
}

QString CDataFile::dtypeName(EntryTypes type) {
    // The texts are fixed English words. etType12 has no entry and gives "-", the same as an
    // unknown code.
    switch (type) {
    case etNumber: return QStringLiteral("Number");
    case etInteger: return QStringLiteral("Integer");
    case etDate: return QStringLiteral("Date");
    case etString: return QStringLiteral("String");
    case etText: return QStringLiteral("Text");
    case etImageList: return QStringLiteral("Image List");
    case etCategory: return QStringLiteral("Category");
    case etFixedCategory: return QStringLiteral("Fixed Category");
    case etTags: return QStringLiteral("Tags");
    case etRating: return QStringLiteral("Rating");
    case etIcon: return QStringLiteral("Icon");
    case etAuthors: return QStringLiteral("Authors");
    case etFormula: return QStringLiteral("Formula");
    case etLocation: return QStringLiteral("Location");
    case etTime: return QStringLiteral("Time");
    default: return QStringLiteral("-");
    }
}

// Small keys are looked up in a vector indexed by the key, the others in a hash. The answer is
// just a remembered position and may be out of date, so getIndex checks it against the record; -1
// means that nothing is noted.
int CDataFile::knownIndexOf(int key) const {
    if (key >= 0 && key < m_indexByKey.size()) {
        return m_indexByKey.at(key);
    }
    return m_indexOfKey.value(key, -1);
}

// Uses the same range test as knownIndexOf, so a key is written where it will be looked for.
// Changing one test without the other would hide noted positions.
void CDataFile::noteIndex(int key, int index) const {
    if (key >= 0 && key < m_indexByKey.size()) {
        m_indexByKey[key] = index;
    } else {
        m_indexOfKey.insert(key, index);
    }
}

int CDataFile::getIndex(int key) const {
    // Keys are unique while the database is open, so a remembered position
    // that still holds the key is the answer. The views ask for every row
    // they paint; a walk over the records costs a cache miss per record.
    const QVector<slinedata*>& records = doc.records;
    // The remembered position needs all three tests: the list may have become shorter, the slot
    // may be empty, or another record may have moved there.
    const int i = knownIndexOf(key);
    if (i >= 0 && i < records.size() && records.at(i) && records.at(i)->key == key) {
        return i;
    }
    int found = -1;
    for (int k = 0; k < records.size(); ++k) {
        if (records.at(k) && records.at(k)->key == key) {
            found = k;
            break;
        }
    }
    // An unknown key is neither noted nor counted as a miss. Each such question costs a walk over
    // all the records, but it cannot trigger a rebuild.
    if (found < 0) {
        return -1;
    }
    // The list changed since the positions were taken. One key is noted at
    // once; after many such misses, or at the first use, all are taken again,
    // so a loop that adds records and looks each up stays cheap too.
    if ((!m_indexByKey.isEmpty() || !m_indexOfKey.isEmpty()) && ++m_indexMisses <= 64) {
        noteIndex(key, found);
        return found;
    }
    m_indexMisses = 0;
    // The hash is emptied first because the vector may get a new size below, and a key can then
    // change from one place to the other.
    m_indexOfKey.clear();
    // Room for the keys given so far and as many again to come; keys beyond
    // it (or below 0) go to the hash.
    int largest = -1;
    for (const slinedata* record : records) {
        if (record) {
            largest = qMax(largest, record->key);
        }
    }
    // The limit keeps a few very large keys from demanding a huge vector. With 1000 records the
    // room is 3024: a largest key of 5000 gives a vector of 3024 entries and leaves keys from 3024
    // up to the hash, while a largest key of 1200 gives 1201 entries. The sums use 64 bits so that
    // neither can overflow an int.
    const qint64 room = 2 * qint64(records.size()) + 1024;
    // Filling with -1 wipes every old position, so a key without a record reads as unknown. If no
    // key is 0 or more, the size is 0 and everything goes to the hash.
    m_indexByKey.fill(-1, int(qMin(qint64(largest) + 1, room)));
    for (int k = 0; k < records.size(); ++k) {
        if (records.at(k)) {
            noteIndex(records.at(k)->key, k);
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// Building, copying and releasing records
// ---------------------------------------------------------------------------

void CDataFile::construcDataLine(slinedata* record) {
    if (!record) {
        return;
    }
    // The fields are appended in the order of the definitions. The record should arrive empty, so
    // that slot i belongs to definition i, which other methods use as their starting point.
    for (const sdtype& def : qAsConst(doc.docHeader)) {
        record->appendField(newField(EntryTypes(def.type), def.fieldId), def.fieldId);
    }
    // Taking the next key and then advancing the counter gives each new record a key of its own,
    // which getIndex depends on. The record is not added to doc.records here.
    record->key = doc.nextLineKey;
    record->staticID = 0;
    record->time = QDateTime::currentDateTimeUtc();
    ++doc.nextLineKey;
}

namespace {

// Writes the value of `source` (or the zero value of the kind when there is
// no source holder) into `target`. Image lists and icons are left to the
// callers, which treat them differently.
void copyPlainValue(const SDT_ClassName* source, SDT_ClassName* target) {
    // The target's type selects the cast for both sides, so a source must be of the same type. The
    // callers ensure this by fetching both with the same type code; target must not be null.
    switch (target->type) {
    case CDataFile::etNumber:
        static_cast<CDataFile::SDTNumber*>(target)->value =
            source ? static_cast<const CDataFile::SDTNumber*>(source)->value : 0.0;
        break;
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etRating:
    case CDataFile::etType12:
    case CDataFile::etTime:
        static_cast<CDataFile::SDTInteger*>(target)->value =
            source ? static_cast<const CDataFile::SDTInteger*>(source)->value : 0;
        break;
    case CDataFile::etString:
    // Casting a null source is harmless, as it stays null and is tested below. valueNoModified is
    // copied along with value, so the pair stays in step without converting the text again.
    case CDataFile::etText: {
        auto* to = static_cast<CDataFile::SDTString*>(target);
        const auto* from = static_cast<const CDataFile::SDTString*>(source);
        to->value = from ? from->value : QString();
        to->valueNoModified = from ? from->valueNoModified : QString();
        break;
    }
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
        static_cast<CDataFile::SDTStringBase*>(target)->value =
            source ? static_cast<const CDataFile::SDTStringBase*>(source)->value : QString();
        break;
    case CDataFile::etTags:
        static_cast<CDataFile::SDTCategorySet*>(target)->listInt =
            source ? static_cast<const CDataFile::SDTCategorySet*>(source)->listInt : QList<int>();
        break;
    case CDataFile::etAuthors:
        static_cast<CDataFile::SDTAuthors*>(target)->listString =
            source ? static_cast<const CDataFile::SDTAuthors*>(source)->listString : QStringList();
        break;
    // A default-built formula stands in for a missing source, so the six assignments need no
    // separate tests.
    case CDataFile::etFormula: {
        auto* to = static_cast<CDataFile::SDTFormula*>(target);
        const CDataFile::SDTFormula empty;
        const auto* from = source ? static_cast<const CDataFile::SDTFormula*>(source) : &empty;
        to->value = from->value;
        to->stringValue = from->stringValue;
        to->textValue = from->textValue;
        to->formula = from->formula;
        to->spareInt = from->spareInt;
        to->spareText = from->spareText;
        break;
    }
    case CDataFile::etLocation: {
        auto* to = static_cast<CDataFile::SDTLocation*>(target);
        const auto* from = static_cast<const CDataFile::SDTLocation*>(source);
        to->latitude = from ? from->latitude : 0.0;
        to->longitude = from ? from->longitude : 0.0;
        break;
    }
    // Image lists and icons end here and are left unchanged.
    default:
        break;
    }
}

} // namespace

QStringList CDataFile::construcDataLine(slinedata* record, const QStringList& imageFiles, bool flag) {
    Q_UNUSED(flag);
    QStringList failed;
    if (!record) {
        return failed;
    }
    // The count is read again on every step: nothing here changes it, but the
    // definitions are the database's own and may be long.
    for (int i = 0; i < doc.docHeader.size(); ++i) {
        const EntryTypes type = EntryTypes(doc.docHeader.at(i).type);
        const QString fieldId = doc.docHeader.at(i).fieldId;
        // If newField gives null for an unknown type, the slot is still appended, the search below
        // finds no target and the loop moves on.
        record->appendField(newField(type, fieldId), fieldId);

        SDT_ClassName* target = record->getFieldExt(i, type, fieldId);
        if (!target) {
            continue;
        }
        if (type == etImageList) {
            auto* images = static_cast<SDTImageList*>(target);
            // Each image list field stores the files for itself: two such fields and three files
            // make six calls to addImage. Without storage, every path takes the failure branch. A
            // failure does not stop the record from being built.
            for (const QString& path : imageFiles) {
                const idNameImg stored = storage ? storage->addImage(path) : idNameImg{-1, QString()};
                if (stored.id < 0) {
                    qWarning() << "CDataFile::construcDataLine: could not store the image" << path;
                    // The same path can fail once for each image list field, but the caller should
                    // see it once.
                    if (!failed.contains(path)) {
                        failed.append(path);
                    }
                    continue;
                }
                // The visible name is the file name up to its first dot, without the folder:
                // photo.old.jpg becomes photo.
                images->listIdNameImg.append(idNameImg{stored.id, QFileInfo(path).baseName()});
            }
            continue;
        }
        if (type == etIcon) {
            continue; // a new record starts without an icon
        }
        // The default line supplies the starting values. It is searched by type and id with i as
        // the starting point, so a field is found even at another position. With no default line
        // or no such field, copyPlainValue writes the zero value.
        const SDT_ClassName* source = doc.defaultLine ? doc.defaultLine->getFieldExt(i, type, fieldId) : nullptr;
        copyPlainValue(source, target);
    }
    record->key = doc.nextLineKey;
    record->staticID = 0;
    record->time = QDateTime::currentDateTimeUtc();
    ++doc.nextLineKey;
    return failed;
}

void CDataFile::copyDataLine(slinedata* from, slinedata* to, CProgressDialog* progress) {
    // Values go into the holders that `to` already has, so it must have been built beforehand;
    // fields it lacks are skipped. Its key, staticID and time are left alone, which lets the copy
    // remain a record in its own right.
    const int n = doc.docHeader.size();
    if (progress) {
        progress->setValue(1);
    }
    if (n < 1 || !from || !to) {
        return;
    }
    // Each field gets an equal whole part of the bar, rounded down. Five fields get 19 each and
    // end at 96 after the initial 1; with more than 98 fields the share is 0 and the bar stays at
    // 1. Completing it is left to the caller.
    const int share = 98 / n;

    for (int i = 0; i < n; ++i) {
        const EntryTypes type = EntryTypes(doc.docHeader.at(i).type);
        const QString fieldId = doc.docHeader.at(i).fieldId;
        const SDT_ClassName* source = from->getFieldExt(i, type, fieldId);
        SDT_ClassName* target = to->getFieldExt(i, type, fieldId);
        int handedOut = 0;

        // A source without this icon field resets the target to an empty icon, so nothing from
        // before the copy remains.
        if (target && type == etIcon) {
            const auto* icon = static_cast<const SDTIcon*>(source);
            auto* toIcon = static_cast<SDTIcon*>(target);
            toIcon->value = icon ? icon->value : 0;
            toIcon->uid = icon ? icon->uid : 0;
            toIcon->listImages = icon ? icon->listImages : QList<QImage>();
        } else if (target && type == etImageList) {
            // A separate list is kept for reading because the loop below overwrites entries of the
            // target's list with new ids.
            const QList<idNameImg> entries =
                source ? static_cast<const SDTImageList*>(source)->listIdNameImg : QList<idNameImg>();
            auto* images = static_cast<SDTImageList*>(target);
            images->listIdNameImg = entries;
            const int m = entries.size();
            double running = 0.0;
            for (int k = 0; k < m; ++k) {
                const idNameImg& entry = entries.at(k);
                idNameImg stored{-1, QString()};
                if (storage) {
                    // The id leads to the preview's name and that to the picture's name, which is
                    // stored again. The copied entry then takes the id of this new addition and
                    // keeps its visible name.
                    const QString file = storage->getNamebyPreview(storage->getNamePreviewbyID(entry.id, false));
                    stored = storage->addImage(file);
                }
                if (stored.id >= 0) {
                    images->listIdNameImg[k] = idNameImg{stored.id, entry.name};
                } else {
                    // The copy keeps pointing at the source's picture rather than at nothing.
                    qWarning() << "CDataFile::copyDataLine: could not copy the image" << entry.id;
                }
                if (progress) {
                    // The share is spread over the pictures, and fractions are carried on in
                    // running. A share of 19 over four pictures adds 4.75 each time and moves the
                    // bar by 4, 5, 5 and 5. qMin keeps rounding from handing out more than the
                    // share.
                    running += double(share) / m;
                    if (running > 1.0) {
                        const int step = qMin(int(running), share - handedOut);
                        progress->setValue(progress->value() + step);
                        handedOut += step;
                        running -= step;
                    }
                }
            }
        } else if (target) {
            copyPlainValue(source, target);
        }

        // Whatever the pictures did not use up is added now, so each field advances the bar by
        // exactly its share, including fields with no pictures or no target.
        if (progress && share - handedOut > 0) {
            progress->setValue(progress->value() + (share - handedOut));
        }
    }
}

void CDataFile::freeDataLine(slinedata* record) {
    if (!record) {
        return;
    }
    // The first pass releases the fields that agree with their definition. The empty name leaves
    // names unchecked, so a renamed field is still released here.
    for (int i = 0; i < record->fieldsSize() && i < doc.docHeader.size(); ++i) {
        if (record->checkIndexNULL(i)) {
            record->deleteField(i, this, EntryTypes(doc.docHeader.at(i).type), QString());
        }
    }
    // Holders whose type no longer matches their definition, or that lie
    // beyond the definitions, are released too rather than leaked.
    for (int i = 0; i < record->fieldsSize(); ++i) {
        record->deleteField(i);
    }
    // The holders are gone by now and their slots are null, so the destructor will not release
    // them again. The record object itself is not deleted here and stays with the caller.
    record->clearFields();
}
