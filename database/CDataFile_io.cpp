// Reading and writing the database file. The file is a QDataStream at stream
// version 12: a magic text, the format version, the header, the field
// definitions, the entry-form pages, the default-values record, the records
// and then the optional trailing sections (persons, filters, view and
// currency settings) that later format versions added. `save` writes the
// current version; `load` reads every older one too and converts what
// changed on the way.
#include "database/CDataFile.h"
#include "database/CDataFileReading.h"
#include "database/HxStreamReader.h"
#include "database/IImageStore.h"
#include "database/ReadHeapReserve.h"
#include "database/ThumbCacheNames.h"
#include "widgets/CProgressDialog.h"
#include "settings/CAppSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

// The header lines the reader logs; "hx.database.file.debug=false" quiets them.
Q_LOGGING_CATEGORY(lcFile, "hx.database.file")

namespace {

// Turns the document in memory into its byte stream and back, and clears unused thumbnails from
// the cache folder. Writing runs as `saveHead`, `saveRecords`, `saveTail` on one stream, in that
// order, because the head stores the record count the reader relies on. Reading fills a separate
// `Contents`, which is swapped into the database once the whole stream has been accepted; then
// storage is pointed at the new folders and each record is finished. The reader has no field tags
// to go by, so each change to the order of writes needs the same change, bound to a version
// number, in the reads.
constexpr int kFormatVersion = 535;
constexpr int kStreamVersion = 12;
// Top conditions have depth 0, so a condition at depth 8 may still be read, but one at that depth
// with sub-conditions fails the read.
constexpr int kMaxConditionDepth = 8;
// Values that records storing no bytes (older files whose fields are all of
// unknown types) may hold in memory: far above any real collection of them.
constexpr qint64 kMaxValuesWithoutBytes = qint64(1) << 20;
// Least time between two repaints of the window while records are read.
constexpr qint64 kProgressPaintMs = 100;

// Streamed as a C string, which QDataStream writes as a byte count followed by the characters and
// their closing zero: 14 bytes for these 13 characters.
const char kGeneralMagic[] = "HoardexFile->";
// The lengths are given explicitly because the closing zero is part of what is compared; a length
// taken from the literal as a C string would stop before it.
const QByteArray kGeneralMagicBytes("HoardexFile->\0", 14);
const QByteArray kBooksMagicBytes("BooksHoardexFile->\0", 19);
const QByteArray kStampsMagicBytes("StampsHoardexFile->\0", 20);

enum class Magic { None, General, Books, Stamps };

// The old per-field preview settings: field id, prevParam, prevSection.
struct PreviewDefault {
    const char* fieldId;
    int param;
    int section;
};

const PreviewDefault kBooksPreview[] = {
    {"title", 0, 4},     {"images", 1, 1},    {"authors", 2, 3},   {"date", 3, 3},      {"publ", 4, 3},
    {"code1", 5, 3},     {"code2", 6, 3},     {"format", 7, 3},    {"subj", 8, 3},      {"genre", 9, 3},
    {"series", 10, 3},   {"vol", 11, 3},      {"loc", 12, 3},      {"vloc", 13, 3},     {"id", 15, 0},
    {"rating", 16, 0},   {"edition", 17, 0},  {"pages", 18, 0},    {"lang", 19, 0},     {"country", 20, 0},
    {"psize", 21, 0},    {"rar", 22, 0},      {"length", 23, 0},   {"condition", 24, 0}, {"price", 25, 0},
    {"value", 26, 0},    {"quantity", 27, 0}, {"plot", 31, 2},     {"notes", 32, 2},    {"links", 33, 2},
    {"stat", 34, 2},     {"custom1", 41, 2},  {"custom2", 42, 2},  {"custom3", 43, 2},  {"custom4", 44, 2},
    {"custom5", 45, 2},  {"custom6", 46, 2},  {"custom7", 47, 2},  {"custom8", 48, 2},  {"custom9", 49, 2},
};

const PreviewDefault kGeneralPreview[] = {
    {"title", 0, 4},     {"manufacturer", 1, 0}, {"date", 2, 0},      {"categ", 3, 0},     {"media", 4, 0},
    {"genre", 5, 0},     {"type", 6, 0},         {"rating", 7, 0},    {"rarity", 8, 0},    {"quantity", 9, 0},
    {"price", 10, 0},    {"value", 11, 0},       {"country", 12, 0},  {"size", 13, 0},     {"color", 14, 0},
    {"lang", 15, 0},     {"id", 16, 0},          {"code", 17, 0},     {"myrating", 18, 1}, {"stat", 19, 1},
    {"adate", 20, 2},    {"condition", 21, 2},   {"defects", 22, 2},  {"descr", 23, 2},    {"addr", 24, 2},
    {"notes", 25, 2},    {"comments", 26, 2},    {"links", 27, 2},    {"custom1", 28, 2},  {"custom2", 29, 2},
    {"custom3", 30, 2},  {"custom4", 31, 2},     {"custom5", 32, 2},  {"images", 33, 3},   {"custom6", 34, 2},
    {"custom7", 35, 2},  {"custom8", 36, 2},     {"custom9", 37, 2},
};

const PreviewDefault kStampsPreview[] = {
    {"title", 0, 4},     {"id", 1, 5},        {"cat", 2, 3},       {"country", 3, 3},   {"date", 4, 3},
    {"categ", 5, 3},     {"series", 6, 3},    {"quantity", 7, 3},  {"price", 8, 3},     {"value", 9, 3},
    {"condition", 10, 3}, {"stat", 11, 3},    {"loct", 12, 3},     {"perfs", 15, 0},    {"color", 16, 0},
    {"size", 17, 0},     {"shape", 18, 0},    {"wtm", 19, 0},      {"media", 20, 0},    {"qtyi", 21, 0},
    {"adate", 22, 0},    {"notes", 24, 3},    {"comments", 25, 3}, {"links", 26, 3},    {"images", 30, 1},
    {"custom1", 41, 2},  {"custom2", 42, 2},  {"custom3", 43, 2},  {"custom4", 44, 2},  {"custom5", 45, 2},
    {"custom6", 46, 2},  {"custom7", 47, 2},  {"custom8", 48, 2},  {"custom9", 49, 2},
};

// Matches definitions to table rows by field id. A field the table does not list keeps its values,
// so a second table can be laid over a first one, as `readFile` does for one kind of old file.
template <size_t N>
void applyPreviewDefaults(QVector<CDataFile::sdtype>& defs, const PreviewDefault (&table)[N]) {
    for (CDataFile::sdtype& def : defs) {
        for (const PreviewDefault& entry : table) {
            if (def.fieldId == QLatin1String(entry.fieldId)) {
                def.prevParam = entry.param;
                def.prevSection = entry.section;
                break;
            }
        }
    }
}

// Leaves the stream directly behind the closing zero of the magic text, where the format version
// starts. The three texts differ in length, so it reads the shortest length first and then
// extends.
Magic readMagic(HxStreamReader& in) {
    in.uint32(); // the byte count, whatever it holds
    QByteArray bytes = in.raw(14);
    if (!in.ok()) {
        return Magic::None;
    }
    if (bytes == kGeneralMagicBytes) {
        return Magic::General;
    }
    // The longer texts take 19 and 20 bytes. Adding one byte at a time avoids reading into the
    // version number when the 19-byte text matches.
    while (bytes.size() < 20) {
        const QByteArray next = in.raw(1);
        if (!in.ok()) {
            return Magic::None;
        }
        bytes += next;
        if (bytes == kBooksMagicBytes) {
            return Magic::Books;
        }
        if (bytes == kStampsMagicBytes) {
            return Magic::Stamps;
        }
    }
    return Magic::None;
}

} // namespace

// Checks a file by its first bytes without loading it: magic text, then format version. `reason`
// may be null and is left untouched when the file is accepted; success here says nothing about the
// contents behind the version.
bool CDataFile::recognizeFile(const QString& path, QString* reason) {
    const auto refuse = [reason](const QString& why) {
        if (reason) {
            *reason = why;
        }
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists()) {
        return refuse(QStringLiteral("the file does not exist"));
    }
    if (info.isDir()) {
        return refuse(QStringLiteral("it is a folder"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(QStringLiteral("it cannot be read: ") + file.errorString());
    }
    QDataStream stream(&file);
    stream.setVersion(12);
    HxStreamReader in(stream);
    if (readMagic(in) == Magic::None) {
        return refuse(QStringLiteral("it is not a Hoardex database"));
    }
    const qint32 version = in.int32();
    if (!in.ok()) {
        return refuse(QStringLiteral("it is not a Hoardex database"));
    }
    // The same limit as in `readFile`: 535 and everything below passes, 536 is refused.
    if (version > kFormatVersion) {
        return refuse(QStringLiteral("it was written by a newer version of Hoardex"));
    }
    return true;
}

namespace {

// The smallest number of bytes one value of a field type takes in a record.
int leastValueBytes(int type) {
    switch (type) {
    case 0:
        return 8;
    case 11:
        return 12;
    case 14:
        return 24;
    case 15:
        return 16;
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 16:
        return 4;
    // An unknown type adds nothing to the least record size, so it cannot make the size test in
    // `readRecords` refuse a file; a separate limit covers records made of such fields alone.
    default:
        return 0;
    }
}

// Maximum image sizes offered by older versions, by their stored width.
QSize convertedMaxImageSize(const QSize& size) {
    // Only the width decides: 640 x 480 becomes 640 x 640, 2816 becomes 3072 x 3072, and an
    // unlisted width keeps its size. A converted size maps to itself, so converting it again for
    // the next definition does no harm.
    switch (size.width()) {
    case 320:
    case 640:
    case 800:
    case 1024:
    case 1280:
    case 1600:
    case 2048:
        return QSize(size.width(), size.width());
    case 2816:
        return QSize(3072, 3072);
    case 4000:
        return QSize(4096, 4096);
    default:
        return size;
    }
}

// The per-user local data folder of the settings.
QString localDataPath(CAppSettings* settings) {
    if (settings) {
        return settings->getLocalDataPath();
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString withoutTrailingSlash(QString folder) {
    // The length test keeps a lone "/" intact, while "/data/db//" becomes "/data/db".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

// Writes one condition and, when `withGroup` is set, its direct sub-conditions. Those are written
// with the flag off, so the recursion ends after one level and deeper groups are not stored.
void writeCondition(QDataStream& out, const CDataFile::sFormulaElement& c, bool withGroup) {
    // Case sensitivity is stored inverted, 0 for sensitive and 1 for not; `readCondition` turns it
    // back.
    out << qint32(c.flop) << qint32(c.op) << qint32(c.fieldIndex) << qint32(c.caseSensitive ? 0 : 1) << c.value;
    if (!withGroup) {
        // The zero count is still needed, because the reader expects a count of sub-conditions
        // behind each condition.
        out << qint32(0);
        return;
    }
    out << qint32(c.group.size());
    for (const CDataFile::sFormulaElement& sub : c.group) {
        writeCondition(out, sub, false);
    }
}

} // namespace

// Nothing is inserted between folder and name, so `folder` must end with a slash. The base name
// stops at the first dot: "/data/" with "coins.v2.db" gives "/data/coins/".
QString CDataFile::imageFolderOf(const QString& folder, const QString& fileName) {
    return folder + QFileInfo(fileName).baseName() + QLatin1Char('/');
}

QString CDataFile::cacheFolderOf(const QString& localDataPath, const QString& cfuid, const QString& fileName) {
    // The id comes from the file: a name of unsafe characters becomes a
    // digest, so the folder always lies under the support folder.
    return thumbCacheFolderFor(localDataPath, cfuid, QFileInfo(fileName).baseName());
}

// Holds the reason of a failed `save` or `load`; both empty it when they start.
QString CDataFile::errorString() const {
    return m_fileError;
}

// Uses `doc.cfuid` for the cache folder, so the document's id must be in place before the call;
// `load` therefore calls it after the swap.
void CDataFile::pointStorageAt(const QString& folder, const QString& fileName, bool createImageFolder) {
    if (!storage) {
        return;
    }
    const QString images = imageFolderOf(folder, fileName);
    const QString cache = cacheFolderOf(localDataPath(settings), doc.cfuid, fileName);
    storage->setDocFolder(images);
    storage->setCacheFolder(cache);
    // Loading passes false here, so opening a database does not create an image folder. The cache
    // folder is created in both cases.
    if (createImageFolder) {
        QDir().mkpath(images);
    }
    QDir().mkpath(cache);
}

// ---------------------------------------------------------------------------
// Writing

bool CDataFile::save(QDataStream& out, QString folder, QString fileName, bool structureOnly, bool keepCache) {
    // The count comes back from `saveHead`, which has already written it, so the records that
    // follow match it; for `structureOnly` it is 0 and no record is written.
    const int recordCount = saveHead(out, folder, fileName, structureOnly);
    saveRecords(out, doc.records, 0, recordCount);
    return saveTail(out, keepCache);
}

int CDataFile::saveHead(QDataStream& out, QString folder, QString fileName, bool structureOnly) {
    out.setVersion(kStreamVersion);
    m_fileError.clear();
    // Saving also moves the open database: its folder, its name and the storage folders follow the
    // target given here.
    localData.docFolder = folder;
    doc.fileName = QFileInfo(fileName).baseName();
    pointStorageAt(folder, fileName, true);

    const int recordCount = structureOnly ? 0 : doc.records.size();
    // Writes the byte count 14 and then the text with its zero, which is the form `readMagic`
    // takes apart.
    out << kGeneralMagic;
    out << qint32(kFormatVersion) << doc.docName << doc.cfuid << qint32(doc.accessMode) << doc.password
        << qint32(doc.docType) << qint32(recordCount) << doc.icon << qint32(doc.docHeader.size());
    // Layout sets that were not parsed are appended to the parsed ones in one list, so saving does
    // not drop them; the reader puts the joined list back into `laySet`.
    out << doc.statDiagrams << doc.viewSettings << doc.cardSettings << doc.docProperties << doc.laySet + doc.unparsedLaySet
        << qint32(doc.curLaySet) << qint8(doc.thumbCount) << doc.statVersion << doc.maxImageSize << hideEmptyFields;

    // Preview quality and title field have no place of their own in the format. They are repeated
    // in the properties of each definition, which is why this loop changes the definitions it
    // writes.
    for (sdtype& def : doc.docHeader) {
        // Marks the maximum image size as already converted, so that `readDefinition` leaves it
        // alone.
        def.properties.insert(QStringLiteral("SUBVERSION"), QStringLiteral("1"));
        def.properties.insert(QStringLiteral("PREVIEW_QUALITY"), QString::number(doc.previewQuality));
        def.properties.insert(QStringLiteral("TITLE_FIELD_NAME"), QString::number(doc.titleField));
        out << qint32(def.type) << def.caption << def.fieldId << def.spareText1 << def.values;
        // Position is all that identifies these numbers in the file. The first thirteen must keep
        // the order of the `numbers` table in `readDefinition`; the last four are read there one
        // by one.
        for (int n : {def.listPos, def.spareInt1, def.page, def.captionPos, def.editPos, def.spareInt2, def.spareInt3,
                      def.captionSize, def.editSize, def.spareInt4, def.spareInt5, def.colWidth, def.inList,
                      def.prevParam, def.prevSection, def.prevStyle, def.flags}) {
            out << qint32(n);
        }
        out << def.spareText2 << def.properties << qint8(def.colAlign);
    }

    out << qint32(doc.forms.size());
    for (const sForm& form : qAsConst(doc.forms)) {
        out << form.name << form.icon;
    }
    // With no records to write, `first()` must not be called, hence the test. The reader skips the
    // second number and goes by the definitions.
    out << qint32(recordCount) << qint32(recordCount > 0 ? doc.records.first()->fieldsSize() : 0);
    saveDataLine(out, doc.defaultLine);
    return recordCount;
}

// Writes the half-open range from `from` up to but not including `to`, so calls for 0 to 100 and
// 100 to 200 write each record once. All calls between head and tail must add up to the count
// `saveHead` returned.
void CDataFile::saveRecords(QDataStream& out, const QVector<slinedata*>& records, int from, int to) {
    for (int i = from; i < to; ++i) {
        saveDataLine(out, records.at(i));
    }
}

bool CDataFile::saveTail(QDataStream& out, bool keepCache) {
    // `readTrailing` expects persons under the same condition; writing them for another document
    // type would shift all sections behind them.
    if (doc.docType == 100) {
        writePersons(out);
    }
    saveFilters(out);
    out << qint32(doc.viewScale) << doc.curTempl;
    out << qint32(doc.curSettings.numFormat) << qint32(doc.curSettings.curPosition) << doc.curSettings.curSymbol;
    out << doc.curSettings.dateFormat;
    out << qint32(doc.sortState) << qint32(doc.catFieldIndex);

    // Buffered data may fail to reach the file only at the flush, so it is forced here, before the
    // result is decided. A device that is not a file skips this step.
    if (auto* file = qobject_cast<QFileDevice*>(out.device())) {
        if (!file->flush()) {
            m_fileError = file->errorString();
        }
    }
    const bool written = out.status() == QDataStream::Ok && m_fileError.isEmpty();
    // A message kept from the flush is not overwritten by the general one of the device.
    if (!written && m_fileError.isEmpty()) {
        m_fileError = out.device() ? out.device()->errorString() : QStringLiteral("no device to write to");
    }
    // Thumbnails no record uses any more are cleared from the cache folder unless the caller asks
    // to keep them.
    if (!keepCache) {
        updateDB();
    }
    return written;
}

// `readPersons` mirrors this order. The country stands behind the spare texts because it joined
// the format later, at version 532.
void CDataFile::writePersons(QDataStream& out) {
    out << qint32(doc.persons.size());
    for (const sPersonInfo& p : qAsConst(doc.persons)) {
        out << p.firstName << p.lastName << p.pseudonym << p.links << p.bio << p.additionalInfo;
        out << qint32(p.born) << qint32(p.died) << qint32(p.gender) << p.spareText1 << p.spareText2 << p.country;
        writeImageEntries(out, p.photos.listIdNameImg);
    }
}

void CDataFile::saveFilters(QDataStream& out) {
    out << qint32(doc.filters.size());
    for (const sFilter& filter : qAsConst(doc.filters)) {
        out << filter.name << qint32(filter.elements.size());
        for (const sFormulaElement& c : filter.elements) {
            writeCondition(out, c, true);
        }
    }
}

// ---------------------------------------------------------------------------
// Reading

namespace {

using Contents = CDataFileReading::Contents;
using sdtype = CDataFile::sdtype;

// Sets the message and hands back the matching result code, so `readFile` can report damage in one
// return statement. `readRecords` uses it for the message alone.
int damaged(Contents& c, const QString& reason) {
    c.error = QStringLiteral("the file is damaged or incomplete: ") + reason;
    return -2;
}

// The holders' names of the definitions, taken once for all the records.
QVector<FieldName> fieldNamesOf(const QVector<sdtype>& defs) {
    QVector<FieldName> names;
    names.reserve(defs.size());
    for (const sdtype& def : defs) {
        names.append(FieldName(def.fieldId));
    }
    return names;
}

// The holders of a new record, one per definition, as construcDataLine
// builds them.
void buildRecord(Contents& c, CDataFile::slinedata* record, const QDateTime& now, const QVector<FieldName>& names) {
    record->fields.reserve(c.doc.docHeader.size());
    for (int i = 0; i < c.doc.docHeader.size(); ++i) {
        // `names` runs parallel to the definitions, so position `i` must mean the same field in
        // both.
        record->appendField(CDataFile::newField(CDataFile::EntryTypes(c.doc.docHeader.at(i).type), names.at(i)),
                            names.at(i));
    }
    // Keys are handed out in order of creation: the default line takes the first one, then the
    // records follow in file order. The counter belongs to the document and moves with it in the
    // swap.
    record->key = c.doc.nextLineKey++;
    record->staticID = 0;
    record->time = now;
}

// Reads one definition as version `v` wrote it and fills in defaults for what that version did not
// store. The definition is appended only when all its reads succeeded.
bool readDefinition(HxStreamReader& in, Contents& c, int v) {
    sdtype def;
    def.type = in.int32();
    def.caption = in.string();
    // The id as the holders' name table keeps it: the holders' names and
    // the ids they are looked up by then share one text, which compares at once.
    def.fieldId = FieldName(in.string()).text();
    def.spareText1 = in.string();
    def.values = in.stringList();
    // The order of these pointers is the order of the numbers in the file, not that of the members
    // in the type.
    int* const numbers[] = {&def.listPos,   &def.spareInt1, &def.page,        &def.captionPos, &def.editPos,
                            &def.spareInt2, &def.spareInt3, &def.captionSize, &def.editSize,   &def.spareInt4,
                            &def.spareInt5, &def.colWidth,  &def.inList};
    for (int* n : numbers) {
        *n = in.int32();
    }
    // A zero or negative column width from the file is replaced, so later code gets a positive
    // one.
    if (def.colWidth <= 0) {
        def.colWidth = 32;
    }
    if (v >= 514) {
        def.prevParam = in.int32();
        def.prevSection = in.int32();
    } else {
        // Placeholders for files before version 514; `applyPreviewDefaults` may replace them at
        // the end of `readFile`, by field id.
        def.prevParam = 100;
        def.prevSection = 0;
    }
    def.prevStyle = v >= 516 ? in.int32() : 0;
    if (v >= 518) {
        def.flags = in.int32();
        def.spareText2 = in.string();
    } else {
        // Files before version 518 hold no flags: the fields with ids "price" and "value" get flag
        // 1, all others 0.
        def.flags = (def.fieldId == QLatin1String("price") || def.fieldId == QLatin1String("value")) ? 1 : 0;
    }
    if (v >= 534) {
        def.properties = in.stringMap();
    }
    def.colAlign = v >= 535 ? static_cast<signed char>(in.int8()) : 0;
    if (!in.ok()) {
        return false;
    }

    // Database-wide settings kept in every definition: the last one read wins.
    if (def.properties.value(QStringLiteral("SUBVERSION")) != QLatin1String("1")) {
        // Runs for each definition without the mark. The size must have been read by then, which
        // is why `readFile` takes it from the stream before the definitions.
        c.doc.maxImageSize = convertedMaxImageSize(c.doc.maxImageSize);
        def.properties.insert(QStringLiteral("SUBVERSION"), QStringLiteral("1"));
    }
    // An absent entry is added as empty text by the subscript and reads as 0. The range test then
    // turns 0, like 4 or more, into quality 1, while "2" stays 2.
    const int quality = quint8(def.properties[QStringLiteral("PREVIEW_QUALITY")].toInt());
    c.doc.previewQuality = (quality >= 1 && quality <= 3) ? quality : 1;
    c.doc.titleField = def.properties[QStringLiteral("TITLE_FIELD_NAME")].toInt();
    c.doc.docHeader.append(def);
    return true;
}

// Reads the default line and then the records. It checks the stored count against the bytes left
// before reserving memory, so a damaged count is refused early instead of causing a huge
// allocation.
bool readRecords(HxStreamReader& in, Contents& c, int v, CProgressDialog* progress) {
    // The records are most of a file, read a value at a time.
    const HxStreamReader::ReadAhead ahead(in);
    const int count = in.int32();
    in.int32(); // values per record; the definitions say how many
    // Sums up the fewest bytes one record can take, 17 of them for what versions from 531 on store
    // besides the field values.
    qint64 leastBytes = v >= 531 ? 17 : 0;
    for (const sdtype& def : qAsConst(c.doc.docHeader)) {
        leastBytes += leastValueBytes(def.type);
    }
    // Records whose fields store nothing cannot be bounded by the file size;
    // their count is bounded by the values they would hold in memory.
    const qint64 heldValues = qint64(count) * qMax(1, c.doc.docHeader.size());
    // With fields of types 0 and 1 in a current file, a record needs at least 17 + 8 + 4 = 29
    // bytes, so 100 records are refused when fewer than 2900 bytes are left. The product is worked
    // out in 64 bits.
    if (!in.ok() || count < 0 || count * leastBytes > in.left() ||
        (leastBytes == 0 && heldValues > kMaxValuesWithoutBytes)) {
        damaged(c, QStringLiteral("the number of records is damaged"));
        return false;
    }
    const bool foldTexts = CDataFileReading::foldsTexts(c.doc.docProperties);
    // Records of files without time stamps keep the time they were read.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QVector<FieldName> names = fieldNamesOf(c.doc.docHeader);
    // The default line is built and read like a record, and it stands before the first one in the
    // file.
    buildRecord(c, c.doc.defaultLine, now, names);
    if (!CDataFileReading::readDataLine(in, c.doc.defaultLine, c.doc.docHeader, v, foldTexts)) {
        damaged(c, QStringLiteral("the default values are damaged"));
        return false;
    }

    c.doc.records.reserve(count);
    CDataFileReading::SharedTexts shared(c.doc.docHeader.size());
    // The records take about twice their bytes in the file.
    ReadHeapReserve heapReserve(2 * in.left());
    int shown = 1;
    // The window repaints at most every kProgressPaintMs while it reads: a
    // repaint per percent cost a second on large files, and each repaint of
    // the window (the status line's animation over the preview) still takes
    // 5-15 ms there.
    QElapsedTimer painted;
    painted.start();
    for (int i = 0; i < count; ++i) {
        auto* record = new CDataFile::slinedata;
        buildRecord(c, record, now, names);
        // Appended before it is read, so that `Contents` owns the record and releases it when the
        // read fails halfway.
        c.doc.records.append(record);
        if (!CDataFileReading::readDataLine(in, record, c.doc.docHeader, v, foldTexts, &shared)) {
            damaged(c, QStringLiteral("record %1 of %2 is damaged").arg(i + 1).arg(count));
            return false;
        }
        heapReserve.follow();
        if (progress) {
            // Maps the records to 10 up to 98 percent: the first gives int(1 * 0.9 + 10) = 10, the
            // last of 100 gives int(98 * 0.9 + 10) = 98.
            const int p = int(((i * 98 / count) + 1) * 0.9 + 10);
            if (p != shown) {
                shown = p;
                progress->setValue(p);
                // A box not shown yet (one shown only when the read lasts)
                // has nothing to paint and no Cancel to hear.
                if (progress->isVisible() && painted.hasExpired(kProgressPaintMs)) {
                    // A click on Cancel is delivered by this call, so the test for it has to come
                    // afterwards.
                    QCoreApplication::processEvents();
                    painted.restart();
                    if (progress->wasCanceled()) {
                        // Lets `readFile` tell a cancelled read from a damaged file, since both
                        // come back as false.
                        c.cancelled = true;
                        c.error = QStringLiteral("the read was cancelled");
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

void readPersons(HxStreamReader& in, Contents& c, int v) {
    // Eight texts and three numbers of at least four bytes each make up the 44.
    const int n = in.count(44);
    for (int i = 0; i < n && in.ok(); ++i) {
        CDataFile::sPersonInfo p;
        p.firstName = in.string();
        p.lastName = in.string();
        p.pseudonym = in.string();
        p.links = in.string();
        p.bio = in.string();
        p.additionalInfo = in.string();
        p.born = in.int32();
        p.died = in.int32();
        p.gender = in.int32();
        p.spareText1 = in.string();
        p.spareText2 = in.string();
        if (v >= 532) {
            p.country = in.string();
        }
        CDataFileReading::readImageEntries(in, v, &p.photos.listIdNameImg);
        c.doc.persons.append(p);
    }
}

// Sub-conditions are read in the same form as their condition; the writer
// writes one level only, deeper levels are bounded against forged files.
bool readCondition(HxStreamReader& in, CDataFile::sFormulaElement* e, bool foldTexts, int depth) {
    // Reads the members in the order `writeCondition` writes them, and calls itself for
    // sub-conditions.
    e->flop = in.int32();
    e->op = CDataFile::FILTERS_OP(in.int32());
    e->fieldIndex = in.int32();
    e->caseSensitive = in.int32() == 0;
    e->value = in.string();
    // The folded text is not stored in the file; it is worked out again on each read, and the
    // highlighting takes its word from it when the search ignores diacritics.
    e->valueNoModified = foldTexts ? CDataFileReading::folded(e->value) : e->value;
    // Four numbers, a text length and the count of sub-conditions, at four bytes each, give 24.
    const int subs = in.count(24);
    if (subs > 0 && depth >= kMaxConditionDepth) {
        // Failing the reader ends this loop and, through `in.ok()`, those of all outer levels, so
        // the result of the recursive call needs no test.
        in.fail();
    }
    for (int k = 0; k < subs && in.ok(); ++k) {
        CDataFile::sFormulaElement sub;
        readCondition(in, &sub, foldTexts, depth + 1);
        e->group.append(sub);
    }
    return in.ok();
}

void readFilters(HxStreamReader& in, QVector<CDataFile::sFilter>* filters, bool foldTexts) {
    const int n = in.count(8);
    for (int i = 0; i < n && in.ok(); ++i) {
        CDataFile::sFilter filter;
        filter.name = in.string();
        const int conditions = in.count(24);
        for (int k = 0; k < conditions && in.ok(); ++k) {
            CDataFile::sFormulaElement e;
            readCondition(in, &e, foldTexts, 0);
            filter.elements.append(e);
        }
        // Filters are added to those already in the list; nothing is cleared here.
        filters->append(filter);
    }
}

// The sections after the records came with later versions. A file that ends
// cleanly between two of them keeps the defaults of the rest; one that ends
// inside a section is damaged.
bool readTrailing(HxStreamReader& in, Contents& c, int v) {
    CDataFile::sdoc& doc = c.doc;
    if (in.atEnd()) {
        return true;
    }
    if (doc.docType == 100) {
        readPersons(in, c, v);
        if (!in.ok()) {
            return false;
        }
    }
    if (v >= 512 && !in.atEnd()) {
        readFilters(in, &doc.filters, CDataFileReading::foldsTexts(doc.docProperties));
        if (!in.ok()) {
            return false;
        }
    }
    if (v >= 513 && !in.atEnd()) {
        // Both values go into locals first, so the defaults of the document change only when the
        // whole section could be read.
        const int viewScale = in.int32();
        const QString curTempl = in.string();
        if (!in.ok()) {
            return false;
        }
        doc.viewScale = viewScale;
        doc.curTempl = curTempl;
    }
    if (v >= 515 && !in.atEnd()) {
        const int numFormat = in.int32();
        const int curPosition = in.int32();
        const QString curSymbol = in.string();
        if (!in.ok()) {
            return false;
        }
        doc.curSettings.numFormat = numFormat;
        doc.curSettings.curPosition = curPosition;
        doc.curSettings.curSymbol = curSymbol;
    }
    // The date format stands before the sort state although it came later, so these blocks follow
    // the order in `saveTail`, not the version numbers. In a version 517 file the sort state comes
    // directly after the currency settings.
    if (v >= 519 && !in.atEnd()) {
        const QString dateFormat = in.string();
        if (!in.ok()) {
            return false;
        }
        doc.curSettings.dateFormat = dateFormat;
    }
    if (v >= 516 && !in.atEnd()) {
        const int sortState = in.int32();
        const int catFieldIndex = in.int32();
        if (!in.ok()) {
            return false;
        }
        doc.sortState = sortState;
        doc.catFieldIndex = catFieldIndex;
    }
    return true;
}

} // namespace

// Releases whatever document is held at the end: a partly read one after a failure, or the
// database's former one after the swap in `load`.
CDataFileReading::Contents::~Contents() {
    qDeleteAll(doc.records);
    delete doc.defaultLine;
}

// Fills `c` from the stream without touching the database. Returns 0 on success, -1 for a foreign
// file, -2 for damage, -1000 for a newer version and `loadCancelled` when the user stopped it; for
// each failure `c.error` holds the reason.
int CDataFileReading::readFile(HxStreamReader& in, Contents& c, const QString& folder, const QString& fileName,
                               bool headerOnly, CProgressDialog* progress) {
    CDataFile::sdoc& doc = c.doc;
    // Stands for files before version 533, which store no such text.
    doc.statVersion = QStringLiteral("0");
    if (progress) {
        progress->setValue(0);
    }

    const Magic magic = readMagic(in);
    if (magic == Magic::None) {
        c.error = QStringLiteral("not a Hoardex database file");
        return -1;
    }
    const int v = in.int32();
    if (!in.ok()) {
        return damaged(c, QStringLiteral("the file ends inside its header"));
    }
    // Each version up to 534 is read and remembered as old; above that only 535 itself is
    // accepted.
    if (v <= 534) {
        c.oldVersionBD = true;
    } else if (v != kFormatVersion) {
        c.error = QStringLiteral("format version %1 is newer than this program reads (%2)").arg(v).arg(kFormatVersion);
        return -1000;
    }

    doc.docName = in.string();
    doc.cfuid = in.string();
    doc.accessMode = in.int32();
    doc.password = in.string();
    doc.docType = in.int32();
    in.int32(); // the record count again; the record section has its own
    doc.icon = in.image();
    qCDebug(lcFile) << "doc.accessMode :" << doc.accessMode;
    qCDebug(lcFile) << "doc.cfuid :" << doc.cfuid;
    qCDebug(lcFile) << "doc.docName :" << doc.docName;
    qCDebug(lcFile) << "doc.docType :" << doc.docType;
    qCDebug(lcFile) << "doc.curTempl :" << doc.curTempl;
    qCDebug(lcFile) << "doc.statVersion :" << doc.statVersion;

    if (!headerOnly) {
        c.docFolder = folder;
        doc.fileName = QFileInfo(fileName).baseName();
        qCDebug(lcFile).noquote() << " doc.fileName : " + doc.fileName;
        c.cFilePath = withoutTrailingSlash(folder);
        c.cFileName = QFileInfo(fileName).fileName();
    }

    // A definition takes at least its type, three texts, a list and thirteen numbers.
    const int definitions = in.int32();
    // One type, three texts, one list and thirteen numbers are 18 items of at least four bytes,
    // hence 72. The 64-bit product cannot wrap for a large count.
    if (!in.ok() || definitions < 0 || qint64(definitions) * 72 > in.left()) {
        return damaged(c, QStringLiteral("the number of fields is damaged"));
    }
    // Each block below exists from its version on. For an older file nothing is read and the
    // document keeps its default.
    if (v >= 520) {
        doc.statDiagrams = in.stringList();
    }
    if (v >= 521) {
        doc.viewSettings = in.stringList();
    }
    if (v >= 528) {
        doc.cardSettings = in.byteArrayList();
    }
    if (v >= 529) {
        doc.docProperties = in.stringMap();
    }
    if (v >= 530) {
        doc.laySet = in.stringList();
        doc.curLaySet = in.int32();
    }
    if (v >= 531) {
        // The byte is written as signed, so a count of 200 is stored as -56; the cast brings back
        // 200.
        doc.thumbCount = static_cast<unsigned char>(in.int8());
        // Tells `load` that the number comes from the file and may be passed on to the storage.
        c.thumbCountRead = true;
    }
    if (v >= 533) {
        doc.statVersion = in.string();
    }
    if (!in.ok()) {
        return damaged(c, QStringLiteral("the file header is damaged"));
    }
    // A header-only read stops here, before the image size, the definitions and the records.
    if (headerOnly) {
        return 0;
    }

    if (v >= 535) {
        doc.maxImageSize = in.size();
        c.hideEmptyFields = in.boolean();
    }
    if (!in.ok()) {
        return damaged(c, QStringLiteral("the file header is damaged"));
    }
    for (int i = 0; i < definitions; ++i) {
        if (!readDefinition(in, c, v)) {
            return damaged(c, QStringLiteral("field definition %1 of %2 is damaged").arg(i + 1).arg(definitions));
        }
    }

    const int pages = in.count(8);
    for (int i = 0; i < pages && in.ok(); ++i) {
        CDataFile::sForm form;
        form.name = in.string();
        form.icon = in.icon();
        doc.forms.append(form);
    }
    if (!in.ok()) {
        return damaged(c, QStringLiteral("the entry-form pages are damaged"));
    }

    if (!readRecords(in, c, v, progress)) {
        // `readRecords` has already set the message, so only the code is chosen here.
        return c.cancelled ? CDataFile::loadCancelled : -2;
    }
    if (!readTrailing(in, c, v)) {
        return damaged(c, QStringLiteral("the sections after the records are damaged"));
    }

    // Old files take their preview settings from the built-in tables, which for type 100 also
    // replaces values that versions 514 and 515 stored.
    if (v <= 515) {
        if (doc.docType == 100) {
            applyPreviewDefaults(doc.docHeader, kBooksPreview);
        } else if (v <= 513) {
            // A type 23 file with the general magic gets both tables, the second over the first:
            // "country" ends with 3 and 3, while "manufacturer", found in the general table alone,
            // keeps 1 and 0.
            if (doc.docType != 23 || magic == Magic::General) {
                applyPreviewDefaults(doc.docHeader, kGeneralPreview);
            }
            if (doc.docType == 23) {
                applyPreviewDefaults(doc.docHeader, kStampsPreview);
            }
        }
    }
    return 0;
}

// Replaces this database with the one in the stream and returns 0, or returns the code of
// `readFile` with the reason in `errorString`. The member `headerOnly` limits both the read and
// the work after it.
int CDataFile::load(QDataStream& stream, QString folder, QString fileName, CProgressDialog* progress) {
    stream.setVersion(kStreamVersion);
    m_fileError.clear();
    // The file is read into contents of its own: a file that is refused or
    // damaged leaves this database exactly as it was.
    CDataFileReading::Contents fresh;
    if (!headerOnly) {
        fresh.doc.defaultLine = new slinedata;
    }
    HxStreamReader in(stream);
    const int result = CDataFileReading::readFile(in, fresh, folder, fileName, headerOnly, progress);
    if (result != 0) {
        m_fileError = fresh.error;
        return result;
    }

    // The old records are released before the swap. In header-only mode this step is skipped, and
    // the destructor of `fresh` releases what the swap hands it.
    if (!headerOnly) {
        clearDoc();
    }
    // `fresh` takes the emptied header and releases it.
    std::swap(doc, fresh.doc);
    hideEmptyFields = fresh.hideEmptyFields;
    oldVersionBD = fresh.oldVersionBD;
    if (headerOnly) {
        return 0;
    }
    cFilePath = fresh.cFilePath;
    cFileName = fresh.cFileName;
    localData.docFolder = fresh.docFolder;

    // Comes after the swap, because the folders and settings passed on here are taken from the new
    // document.
    if (storage) {
        pointStorageAt(folder, fileName, false);
        // For files before version 531 the storage keeps the number it had, since the file names
        // none.
        if (fresh.thumbCountRead) {
            storage->setThumbsPerRecord(doc.thumbCount);
        }
        storage->setMaxImageSize(doc.maxImageSize);
        storage->setPreviewQuality(doc.previewQuality);
        storage->setTitleField(doc.titleField);
    }
    // The formulas of one load share one time budget; it ends with the load.
    const FormulaBudget budget(*this);
    finishDataLine(doc.defaultLine, 0, 0);
    if (storage) {
        storage->clearThumbImage();
        if (!folder.isEmpty() && !fileName.isEmpty()) {
            storage->syncThumbsFolderImage(progress);
        }
    }
    {
        // The records name the same pictures over and over: each is checked once.
        const ThumbCheckBracket bracket(storage);
        QElapsedTimer polled;
        polled.start();
        for (int i = 0; i < doc.records.size(); ++i) {
            finishDataLine(doc.records.at(i), i, i);
            // Formulas may take a while: the progress window stays live and
            // its Cancel is heard between records.
            if (progress && polled.hasExpired(kProgressPaintMs)) {
                // A box shown only when the load lasts may be due now.
                progress->setValue(progress->value());
                // Restarted before the visibility test, so a box still hidden is also looked at
                // once per interval, not for each record.
                polled.restart();
                if (!progress->isVisible()) {
                    continue;
                }
                QCoreApplication::processEvents();
                if (progress->wasCanceled()) {
                    // The swap has already taken place, so a cancel at this stage cannot bring
                    // back the former database: the document is emptied instead. A cancel during
                    // the read itself leaves the former one in place.
                    clearDoc();
                    m_fileError = QStringLiteral("the read was cancelled");
                    return loadCancelled;
                }
            }
        }
    }
    genLocalData();
    return 0;
}

void CDataFile::loadFilters(QDataStream& stream) {
    // Takes filters in the form `saveFilters` writes and adds them to those of the document.
    // Whether their texts are folded depends on the properties of the current document, not on the
    // stream.
    HxStreamReader in(stream);
    readFilters(in, &doc.filters, CDataFileReading::foldsTexts(doc.docProperties));
}

// ---------------------------------------------------------------------------
// Thumbnail cache upkeep

void CDataFile::updateDB() {
    if (!storage) {
        return;
    }
    const QString folder = storage->getCacheFolder();
    // An unset cache folder would name the working folder.
    if (folder.isEmpty()) {
        return;
    }
    // Gathers the picture ids of all image fields (type 6) of the records in memory; a thumbnail
    // whose id is not among them counts as unused.
    QSet<int> used;
    for (slinedata* record : qAsConst(doc.records)) {
        for (int i = 0; i < doc.docHeader.size(); ++i) {
            if (doc.docHeader.at(i).type != 6) {
                continue;
            }
            auto* images = static_cast<SDTImageList*>(
                record->getFieldExt(i, EntryTypes(6), doc.docHeader.at(i).fieldId));
            if (images) {
                for (const idNameImg& entry : qAsConst(images->listIdNameImg)) {
                    used.insert(entry.id);
                }
            }
        }
    }
    QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("i*")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (file.isSymLink()) {
            continue;
        }
        const QString name = file.fileName();
        // Only the cache's own files are ever deleted there.
        if (!isThumbCacheFileName(name)) {
            continue;
        }
        // The last sixteen characters are the id in hexadecimal. Keeping the low 32 bits and
        // reading them as signed restores negative ids: "ffffffffffffffff" gives -1.
        const int id = int(quint32(name.right(16).toULongLong(nullptr, 16)));
        // Files starting with "it" are removed even when a record still uses their id; others go
        // only when no record does.
        if (!used.contains(id) || name.startsWith(QLatin1String("it"))) {
            QFile::remove(file.filePath());
        }
    }
}
