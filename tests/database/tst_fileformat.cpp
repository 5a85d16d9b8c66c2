// The database file reader and writer, checked against an independent
// Python writer and reader of the same format (hxfile.py).
#include "database/CDataFile.h"
#include "database/IImageStore.h"
#include "settings/TextFolding.h"
#include "tests/common/HxTest.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Records what the database asks of the image store.
class RecordingStore : public IImageStore {
public:
    // Keeps the three arguments of loadThumbIcon that the tests compare. The ready-made pictures,
    // the two flags and the last number are dropped when the call is recorded.
    struct ThumbCall {
        int index;
        qint64 uid;
        QList<idNameImg> images;
    };

    void setDocFolder(const QString& folder) override { docFolder = folder; }
    QString getDocFolder() const override { return docFolder; }
    void setCacheFolder(const QString& folder) override { cacheFolder = folder; }
    QString getCacheFolder() const override { return cacheFolder; }
    void setThumbsPerRecord(int count) override { thumbsPerRecord = count; }
    void setPreviewQuality(int step) override { previewQuality = step; }
    void setTitleField(int field) override { titleField = field; }
    void setMaxImageSize(const QSize& size) override { maxImageSize = size; }
    // The calls are counted rather than acted on, so a test can show both that a load cleared the
    // store and that a refused load left it alone.
    void Clear() override { ++clears; }
    void clearThumbImage() override { ++thumbClears; }
    void syncThumbsFolderImage(CProgressDialog*) override { ++syncs; }
    void loadThumbIcon(int index, QList<QImage>, qint64 uid, QList<idNameImg> images, bool, bool, int) override {
        thumbCalls.append({index, uid, images});
    }
    // The id is written as eight hexadecimal digits padded with zeros, so id 12 in folder "/d/"
    // gives "/d/img0000000c.jpg". No file has to exist under that name.
    QString getNamebyID(int id, bool) override { return docFolder + QStringLiteral("img%1.jpg").arg(id, 8, 16, QLatin1Char('0')); }
    // Takes in no picture: the answer is id -1 with an empty name whatever path is given.
    idNameImg addImage(const QString&) override { return idNameImg{-1, QString()}; }
    QString getNamePreviewbyID(int, bool) override { return cacheFolder; }
    QString getNamebyPreview(const QString&) override { return QString(); }

    QString docFolder;
    QString cacheFolder;
    int thumbsPerRecord = 0;
    int previewQuality = 0;
    // Starts at -1 so that a field index of 0 coming from the database can be told from no call at
    // all.
    int titleField = -1;
    QSize maxImageSize;
    int clears = 0;
    int thumbClears = 0;
    int syncs = 0;
    QList<ThumbCall> thumbCalls;
};

// Every case the tests read, written by one run of the Python writer.
const QStringList kFixtureCases{
    "v0", "v511books", "v513stamps:general", "v513stamps:books", "v513stamps:stamps", "v517", "v530", "v533",
    "v534", "v535", "v536", "colwidth", "iconform", "folded", "endafterrecords", "badmagic",
    "maxsize:2816", "maxsize:2816,1", "maxsize:2816,2", "maxsize:4000", "maxsize:1024", "maxsize:500",
    "quality:0", "quality:4", "quality:", "quality:2", "quality:3", "quality:258", "storesnothing:3"};
// Written but not given to the Python reader, which would walk every claimed record.
const QStringList kUndumpedCases{"storesnothing:1073741824"};

// The colon that separates a case from its argument becomes an underscore in the file name:
// "v513stamps:general" is v513stamps_general.hx and "quality:" is quality_.hx. A comma stays, as
// in maxsize_2816,1.hx. The Python writer has to build its names by the same rule, or the tests
// look for files that do not exist.
QString fixturePath(const QString& folder, const QString& caseName) {
    // The replacement works in place, so it is done on a copy of the constant argument.
    return folder + QLatin1Char('/') + QString(caseName).replace(QLatin1Char(':'), QLatin1Char('_')) +
           QStringLiteral(".hx");
}

// One run of the script writes all the cases, which saves starting an interpreter for each.
// Success is judged by the exit code alone, and the script's error text is printed when it is not
// 0.
bool writeFixtures(const QString& folder) {
    QByteArray err;
    const int code = hxtest::runPython(QStringLiteral("hxfile.py"), QStringList{QStringLiteral("fixtures"), folder} + kFixtureCases + kUndumpedCases,
                                       nullptr, &err);
    if (code != 0) {
        qWarning() << "hxfile.py fixtures" << err;
    }
    return code == 0;
}

// The Python reader's view of each file, keyed by path.
QJsonObject dumpFiles(const QStringList& paths) {
    QByteArray out;
    QByteArray err;
    // All paths go to one process, and the answer is one JSON object with a member per path.
    const int code = hxtest::runPython(QStringLiteral("hxfile.py"), QStringList{QStringLiteral("dumps")} + paths, &out, &err);
    if (code != 0) {
        qWarning() << "hxfile.py dumps" << err;
        // An empty object stands for failure. initTestCase checks for it, and a test that dumps a
        // single file then fails on its first comparison, because the version reads as 0.
        return QJsonObject();
    }
    // Output that is not valid JSON also ends as an empty object, since fromJson then gives a null
    // document.
    return QJsonDocument::fromJson(out).object();
}

// The lookup uses the path exactly as it was passed to the script, so the script must return it
// unchanged as the key. A path that is not found gives an empty object.
QJsonObject dumpFile(const QString& path) {
    return dumpFiles({path}).value(path).toObject();
}

// Returns what load returns, or -100 when the file cannot be opened. No test expects -100, so an
// absent fixture cannot be taken for one of the refusals 0, -1, -2 and -1000 are compared with.
int loadFile(CDataFile* db, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -100;
    }
    QDataStream stream(&file);
    const QFileInfo info(path);
    // The folder is passed with a closing slash and apart from the file name.
    // storeIsPointedAtTheDatabase relies on both forms when it checks the paths derived from them.
    return db->load(stream, info.absolutePath() + QLatin1Char('/'), info.fileName(), nullptr);
}

// Loads from memory under a folder that does not exist. If a refused load took over the new folder
// or the name cut.hx, the snapshot comparison would show it.
int loadBytes(CDataFile* db, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return db->load(stream, QStringLiteral("/nonexistent/"), QStringLiteral("cut.hx"), nullptr);
}

// False means either that the file could not be opened or that save reported a failure. The file
// is closed when the function returns, so callers can hand the path straight to the Python reader.
bool saveFile(CDataFile* db, const QString& path, bool structureOnly = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream stream(&file);
    const QFileInfo info(path);
    return db->save(stream, info.absolutePath() + QLatin1Char('/'), info.fileName(), structureOnly, true);
}

// Gives the bytes that save produces, for comparing two saves or for cutting them at chosen
// places. The name saved.hx is the same one savedFileRoundTrip uses on disk.
QByteArray saveBytes(CDataFile* db) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    db->save(stream, QStringLiteral("/nonexistent/"), QStringLiteral("saved.hx"), false, true);
    return buffer.data();
}

// A value that is absent or not an array gives an empty list, so an absent member equals an empty
// list in the database.
QStringList toStrings(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray()) {
        out.append(v.toString());
    }
    return out;
}

// An image is a pair in the dump: the id first, then the name, as in [7, "front"]. The order of
// the images is kept and counts in the comparison.
QList<idNameImg> toImages(const QJsonValue& value) {
    QList<idNameImg> out;
    for (const QJsonValue& v : value.toArray()) {
        out.append(idNameImg{v.toArray().at(0).toInt(), v.toArray().at(1).toString()});
    }
    return out;
}

// JSON has no number for NaN, so the dump writes such a value as text, and text of whatever
// content is read back as NaN here.
double toDouble(const QJsonValue& value) {
    return value.isString() ? std::nan("") : value.toDouble();
}

// NaN is unequal to itself under ==, so two NaN values need their own test to count as the same.
// Other numbers must agree exactly, without a tolerance, because storing a double should not
// change it.
bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Compares one record value with the Python reader's form of it; returns a
// description of the difference, or an empty text.
QString compareValue(CDataFile::slinedata* record, int i, const CDataFile::sdtype& def, const QJsonValue& v,
                     bool withFormulaValue) {
    using DF = CDataFile;
    const QString& f = def.fieldId;
    // The definition holds its type as a plain number, while the getters take the enumeration.
    const auto type = DF::EntryTypes(def.type);
    // Gives an empty text for equal values, which is how all the comparing functions here report
    // agreement. Otherwise the text names the field and shows both values, the database's first.
    auto differs = [&](const QString& got, const QString& want) {
        return got == want ? QString() : QStringLiteral("%1: %2 != %3").arg(f, got, want);
    };
    switch (def.type) {
    case DF::etNumber:
        return sameDouble(record->getDoubleValue(i, type, f), toDouble(v)) ? QString() : f + QStringLiteral(": number");
    case DF::etInteger:
    case DF::etDate:
    case DF::etRating:
    case DF::etType12:
    case DF::etTime:
        // These types share one integer form in the dump. They are compared as text so that a
        // failure message shows both numbers.
        return differs(QString::number(record->getIntValue(i, type, f)), QString::number(v.toInt()));
    case DF::etString:
    case DF::etText:
    case DF::etCategory:
    case DF::etFixedCategory:
        return differs(record->getStringValue(i, type, f), v.toString());
    case DF::etImageList:
        return record->getListIdNameImg(i, f) == toImages(v) ? QString() : f + QStringLiteral(": images");
    case DF::etTags: {
        QList<int> want;
        for (const QJsonValue& n : v.toArray()) {
            want.append(n.toInt());
        }
        // The order of the tag numbers counts: {1, 5} and {5, 1} are reported as different.
        return record->getListIntValue(i, type, f) == want ? QString() : f + QStringLiteral(": tags");
    }
    case DF::etIcon: {
        const DF::SDTIcon icon = record->getSdtIcon(i, f);
        // The uid is kept as text in the dump because a JSON number is read as a double, which is
        // exact only up to 2 to the power of 53. A uid such as 0x1122334455667788 would lose its
        // low digits.
        return icon.value == v.toArray().at(0).toInt() && icon.uid == v.toArray().at(1).toString().toLongLong()
                   ? QString()
                   : f + QStringLiteral(": icon");
    }
    case DF::etAuthors:
        return record->getStringList(i, f) == toStrings(v) ? QString() : f + QStringLiteral(": authors");
    case DF::etFormula: {
        const DF::SDTFormula fm = record->getSdtFormula(i, f);
        const QJsonObject o = v.toObject();
        // The formula's text, its source and the spare members are compared in both modes. The
        // calculated number joins in only with withFormulaValue, which compareWithDump sets for
        // files written by save.
        const bool same = fm.textValue == o.value("textValue").toString() && fm.formula == o.value("formula").toString() &&
                          fm.spareInt == o.value("spareInt").toInt() && fm.spareText == o.value("spareText").toString() &&
                          (!withFormulaValue || sameDouble(fm.value, toDouble(o.value("value"))));
        return same ? QString() : f + QStringLiteral(": formula");
    }
    case DF::etLocation: {
        const DF::SDTLocation loc = record->getStdLocation(i, f);
        return sameDouble(loc.latitude, toDouble(v.toArray().at(0))) &&
                       sameDouble(loc.longitude, toDouble(v.toArray().at(1)))
                   ? QString()
                   : f + QStringLiteral(": location");
    }
    default:
        // A type without a case above counts as equal, so a newly added field type is not checked
        // until it gets its own case.
        return QString();
    }
}

// Checks the time, then the id, then the values in field order, and returns the first difference.
// Position i means the same field in the definitions, in the record and in the dump's value list,
// so the two field lists must have been compared before.
QString compareRecord(const CDataFile& db, CDataFile::slinedata* record, const QJsonObject& r, bool withFormulaValue) {
    // A null time in the dump means the file stores none. The record then has the time of loading,
    // which cannot be predicted here and is checked by recordsOfOldVersions instead.
    if (!r.value("time").isNull() &&
        record->time.toMSecsSinceEpoch() != qint64(r.value("time").toDouble())) {
        return QStringLiteral("time %1").arg(record->time.toString(Qt::ISODateWithMs));
    }
    // The id is 64 bits wide and travels as text for the same reason as an icon's uid. An absent
    // id reads as 0.
    if (record->staticID != r.value("staticID").toString().toLongLong()) {
        return QStringLiteral("staticID %1").arg(record->staticID);
    }
    const QJsonArray values = r.value("values").toArray();
    for (int i = 0; i < db.doc.docHeader.size(); ++i) {
        const QString d = compareValue(record, i, db.doc.docHeader.at(i), values.at(i), withFormulaValue);
        if (!d.isEmpty()) {
            return d;
        }
    }
    return QString();
}

// Conditions can hold groups of further conditions, so this calls itself for each member of a
// group. The search copy valueNoModified is not compared here; foldedSearchCopies covers it.
QString compareCondition(const CDataFile::sFormulaElement& c, const QJsonObject& o) {
    if (c.flop != o.value("flop").toInt() || int(c.op) != o.value("op").toInt() ||
        c.fieldIndex != o.value("fieldIndex").toInt() || c.caseSensitive != o.value("caseSensitive").toBool() ||
        c.value != o.value("value").toString() || c.group.size() != o.value("group").toArray().size()) {
        return QStringLiteral("condition ") + c.value;
    }
    // The group sizes were found equal above, so k is valid on both sides. A condition without a
    // group ends the recursion.
    for (int k = 0; k < c.group.size(); ++k) {
        const QString d = compareCondition(c.group.at(k), o.value("group").toArray().at(k).toObject());
        if (!d.isEmpty()) {
            return d;
        }
    }
    return QString();
}

// Compares the database with the Python reader's dump of a file. With
// `exact` (a file we wrote) every stored member must agree; otherwise the
// members that the reader converts are left to the conversion tests.
QString compareWithDump(const CDataFile& db, const QJsonObject& d, bool exact) {
    // The version decides which members of a field definition can be compared as stored. Below
    // certain versions the loader fills them in itself.
    const int v = d.value("version").toInt();
    const auto& doc = db.doc;
    if (doc.docName != d.value("docName").toString() || doc.cfuid != d.value("cfuid").toString() ||
        doc.accessMode != d.value("accessMode").toInt() || doc.password != d.value("password").toString() ||
        doc.docType != d.value("docType").toInt()) {
        return QStringLiteral("header");
    }
    // Both icons must be null or both set, and then the sizes must agree. The pixels are not
    // compared.
    if (doc.icon.isNull() != d.value("icon").isNull() ||
        (!doc.icon.isNull() && doc.icon.size() != QSize(d.value("icon")["w"].toInt(), d.value("icon")["h"].toInt()))) {
        return QStringLiteral("icon");
    }
    // The sections below are compared only if the dump has them, because older versions do not
    // store all of them. An absent key therefore means there is nothing to compare and not that
    // the value must be empty.
    if (d.contains("statDiagrams") && doc.statDiagrams != toStrings(d.value("statDiagrams"))) {
        return QStringLiteral("statDiagrams");
    }
    if (d.contains("viewSettings") && doc.viewSettings != toStrings(d.value("viewSettings"))) {
        return QStringLiteral("viewSettings");
    }
    if (d.contains("cardSettings")) {
        QList<QByteArray> want;
        // Card settings are raw bytes, which JSON cannot hold, so the dump gives them as
        // hexadecimal text.
        for (const QJsonValue& hex : d.value("cardSettings").toArray()) {
            want.append(QByteArray::fromHex(hex.toString().toLatin1()));
        }
        if (doc.cardSettings != want) {
            return QStringLiteral("cardSettings");
        }
    }
    if (d.contains("docProperties")) {
        const QJsonObject props = d.value("docProperties").toObject();
        // The loop below walks the dump's keys only, so the size check is what catches extra
        // properties in the database.
        if (doc.docProperties.size() != props.size()) {
            return QStringLiteral("docProperties");
        }
        for (auto it = props.begin(); it != props.end(); ++it) {
            if (doc.docProperties.value(it.key()) != it.value().toString()) {
                return QStringLiteral("docProperties ") + it.key();
            }
        }
    }
    // For files of the Python writer this list is left out, as the reader may convert it. After a
    // save it must match as stored.
    if (d.contains("laySet") && exact && doc.laySet != toStrings(d.value("laySet"))) {
        return QStringLiteral("laySet");
    }
    if (d.contains("thumbCount") && doc.thumbCount != d.value("thumbCount").toInt()) {
        return QStringLiteral("thumbCount");
    }
    if (d.contains("statVersion") && doc.statVersion != d.value("statVersion").toString()) {
        return QStringLiteral("statVersion");
    }
    // This setting is a member of the database object itself and not of its document.
    if (d.contains("hideEmptyFields") && db.hideEmptyFields != d.value("hideEmptyFields").toBool()) {
        return QStringLiteral("hideEmptyFields");
    }
    const QJsonArray fields = d.value("fields").toArray();
    if (doc.docHeader.size() != fields.size()) {
        return QStringLiteral("field count");
    }
    for (int i = 0; i < fields.size(); ++i) {
        const CDataFile::sdtype& def = doc.docHeader.at(i);
        const QJsonObject f = fields.at(i).toObject();
        const QJsonArray ints = f.value("ints").toArray();
        // The members stand in the order in which the dump lists the 13 stored numbers. A changed
        // order would compare one member with the value of another, and the number in the failure
        // message counts from 0 in this list.
        const QVector<int> got{def.listPos,  def.spareInt1,   def.page,     def.captionPos, def.editPos,
                               def.spareInt2, def.spareInt3, def.captionSize, def.editSize, def.spareInt4,
                               def.spareInt5, def.colWidth,  def.inList};
        for (int k = 0; k < 13; ++k) {
            // Position 11 is the column width, where the loader replaces zero and negative values
            // by 32. A stored 0 or -5 must therefore read as 32, while a stored 62 stays 62.
            const int want = (k == 11 && ints.at(k).toInt() <= 0) ? 32 : ints.at(k).toInt();
            if (got.at(k) != want) {
                return QStringLiteral("field %1 number %2").arg(def.fieldId).arg(k);
            }
        }
        if (def.type != f.value("type").toInt() || def.caption != f.value("caption").toString() ||
            def.fieldId != f.value("fieldId").toString() || def.spareText1 != f.value("spareText1").toString() ||
            def.values != toStrings(f.value("values"))) {
            return QStringLiteral("field %1").arg(i);
        }
        // Up to version 515 the preview members come from built-in tables and not from the file,
        // so definitionConversions checks them by field id.
        if (v > 515 && (def.prevParam != f.value("prevParam").toInt() ||
                        def.prevSection != f.value("prevSection").toInt() ||
                        def.prevStyle != f.value("prevStyle").toInt())) {
            return QStringLiteral("field %1 preview").arg(def.fieldId);
        }
        // Below 518 the flags are not as stored: in a 517 file the loader marks price and value as
        // currency with flag 1. Comparing them with the dump would fail for a correct load.
        if (v >= 518 && (def.flags != f.value("flags").toInt() || def.spareText2 != f.value("spareText2").toString())) {
            return QStringLiteral("field %1 flags").arg(def.fieldId);
        }
        // The alignment is compared from version 535 on only; below that the dump gives nothing to
        // hold the member against.
        if (v >= 535 && def.colAlign != f.value("colAlign").toInt()) {
            return QStringLiteral("field %1 colAlign").arg(def.fieldId);
        }
        const QJsonObject props = f.value("properties").toObject();
        for (auto it = props.begin(); it != props.end(); ++it) {
            // SUBVERSION is skipped because the loader sets it to 1 in each field, whatever the
            // file held.
            if (it.key() != QLatin1String("SUBVERSION") && def.properties.value(it.key()) != it.value().toString()) {
                return QStringLiteral("field %1 property %2").arg(def.fieldId, it.key());
            }
        }
        // A loaded file may have more properties than its dump, for example a SUBVERSION that the
        // loader added. After a save both sides must have the same number.
        if (exact && def.properties.size() != props.size()) {
            return QStringLiteral("field %1 properties").arg(def.fieldId);
        }
    }
    const QJsonArray forms = d.value("forms").toArray();
    // Comparing the counts first keeps the indexes in the loop below valid for both lists. Fields,
    // records, persons and filters are handled the same way.
    if (doc.forms.size() != forms.size()) {
        return QStringLiteral("forms");
    }
    for (int i = 0; i < forms.size(); ++i) {
        const QJsonObject form = forms.at(i).toObject();
        // For a form's icon only its presence is compared, not its size or content.
        if (doc.forms.at(i).name != form.value("name").toString() ||
            doc.forms.at(i).icon.isNull() != form.value("icon").isNull()) {
            return QStringLiteral("form %1").arg(i);
        }
    }
    const QJsonArray records = d.value("records").toArray();
    if (doc.records.size() != records.size()) {
        return QStringLiteral("record count %1").arg(doc.records.size());
    }
    // The default record has one value per field like an ordinary record, so the same function
    // serves. Passing exact on means that formula results count only for files written by save.
    QString diff = compareRecord(db, doc.defaultLine, d.value("defaultRecord").toObject(), exact);
    if (!diff.isEmpty()) {
        return QStringLiteral("default record: ") + diff;
    }
    for (int i = 0; i < records.size(); ++i) {
        diff = compareRecord(db, doc.records.at(i), records.at(i).toObject(), exact);
        if (!diff.isEmpty()) {
            return QStringLiteral("record %1: ").arg(i) + diff;
        }
    }
    const QJsonArray persons = d.value("persons").toArray();
    if (doc.persons.size() != persons.size()) {
        return QStringLiteral("persons");
    }
    for (int i = 0; i < persons.size(); ++i) {
        // A person's photos are compared as pairs of id and name, like the images of a record.
        const CDataFile::sPersonInfo& p = doc.persons.at(i);
        const QJsonObject o = persons.at(i).toObject();
        if (p.firstName != o.value("firstName").toString() || p.lastName != o.value("lastName").toString() ||
            p.pseudonym != o.value("pseudonym").toString() || p.links != o.value("links").toString() ||
            p.bio != o.value("bio").toString() || p.additionalInfo != o.value("additionalInfo").toString() ||
            p.born != o.value("born").toInt() || p.died != o.value("died").toInt() ||
            p.gender != o.value("gender").toInt() || p.spareText1 != o.value("spareText1").toString() ||
            p.spareText2 != o.value("spareText2").toString() || p.country != o.value("country").toString() ||
            p.photos.listIdNameImg != toImages(o.value("photos"))) {
            return QStringLiteral("person %1").arg(i);
        }
    }
    const QJsonArray filters = d.value("filters").toArray();
    if (doc.filters.size() != filters.size()) {
        return QStringLiteral("filters");
    }
    for (int i = 0; i < filters.size(); ++i) {
        const QJsonObject o = filters.at(i).toObject();
        const QJsonArray elements = o.value("elements").toArray();
        if (doc.filters.at(i).name != o.value("name").toString() || doc.filters.at(i).elements.size() != elements.size()) {
            return QStringLiteral("filter %1").arg(i);
        }
        for (int k = 0; k < elements.size(); ++k) {
            // The text of a condition's difference is passed on as it is, without the number of
            // the filter.
            diff = compareCondition(doc.filters.at(i).elements.at(k), elements.at(k).toObject());
            if (!diff.isEmpty()) {
                return diff;
            }
        }
    }
    if (d.contains("viewScale") && (doc.viewScale != d.value("viewScale").toInt() || doc.curTempl != d.value("curTempl").toString())) {
        return QStringLiteral("viewScale");
    }
    if (d.contains("numFormat") &&
        (doc.curSettings.numFormat != d.value("numFormat").toInt() ||
         doc.curSettings.curPosition != d.value("curPosition").toInt() ||
         doc.curSettings.curSymbol != d.value("curSymbol").toString())) {
        return QStringLiteral("currency");
    }
    if (d.contains("dateFormat") && doc.curSettings.dateFormat != d.value("dateFormat").toString()) {
        return QStringLiteral("dateFormat");
    }
    if (d.contains("sortState") && (doc.sortState != d.value("sortState").toInt() ||
                                    doc.catFieldIndex != d.value("catFieldIndex").toInt())) {
        return QStringLiteral("sortState");
    }
    return QString();
}

// The comparison is case-sensitive, so "price" and "Price" are two fields, which the currency rows
// of definitionConversions depend on. The first match wins and -1 means that no field has the id.
int fieldIndex(const CDataFile& db, const QString& id) {
    for (int i = 0; i < db.doc.docHeader.size(); ++i) {
        if (db.doc.docHeader.at(i).fieldId == id) {
            return i;
        }
    }
    return -1;
}

// What must survive a refused or damaged load untouched.
QString snapshot(const CDataFile& db) {
    // Joins identity, counts, paths and a few settings into one text, so that one comparison
    // covers them and a failure shows the member that moved. A change to something not listed here
    // goes unnoticed.
    QStringList parts{db.doc.docName, db.doc.cfuid, QString::number(db.doc.docHeader.size()),
                      QString::number(db.doc.records.size()), db.cFileName, db.cFilePath,
                      QString::number(db.doc.thumbCount), db.doc.statVersion, QString::number(db.doc.curLaySet),
                      QString::number(db.oldVersionBD), db.doc.viewSettings.join(QLatin1Char(','))};
    // An empty record list has no first element to read. Otherwise the first title is added as a
    // sample of the record contents; field 0 is the title in the fixtures that are used.
    if (!db.doc.records.isEmpty()) {
        parts.append(db.doc.records.first()->getStringValue(0, CDataFile::etString, QStringLiteral("title")));
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestFileFormat : public QObject {
    Q_OBJECT

private:
    // Holds the fixtures and the files saved by the tests, and is removed with this object.
    QTemporaryDir m_dir;
    // The dumps of all fixtures, keyed by full path. They are filled once in initTestCase and only
    // read afterwards.
    QJsonObject m_dumps;

    QString fixture(const QString& caseName) { return fixturePath(m_dir.path(), caseName); }

private slots:
    // Qt Test runs this before the other tests and skips them if a check fails here, so they can
    // rely on the fixtures and dumps being there.
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("hx.database.file.debug=false"));
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFixtures(m_dir.path()));
        QStringList paths;
        // The file that claims 1073741824 records is written but left out here, since the Python
        // reader would try to go through all of them.
        for (const QString& c : kFixtureCases) {
            paths.append(fixture(c));
        }
        m_dumps = dumpFiles(paths);
        QVERIFY(!m_dumps.isEmpty());
    }

    // Every fixture of the Python writer loads and agrees with the Python
    // reader's view of the same file.
    void pythonFixtures_data() {
        QTest::addColumn<QString>("caseName");
        // Tells whether the loader should report an old version. That is expected up to 534 and
        // not for 535.
        QTest::addColumn<bool>("old");
        QTest::addRow("version 0, every conditional item absent") << "v0" << true;
        QTest::addRow("511 books") << "v511books" << true;
        QTest::addRow("513 stamps, general magic") << "v513stamps:general" << true;
        QTest::addRow("513 stamps, books magic") << "v513stamps:books" << true;
        QTest::addRow("513 stamps, stamps magic") << "v513stamps:stamps" << true;
        QTest::addRow("517") << "v517" << true;
        QTest::addRow("530") << "v530" << true;
        QTest::addRow("533") << "v533" << true;
        QTest::addRow("534") << "v534" << true;
        QTest::addRow("535 books with icon") << "v535" << false;
        QTest::addRow("column widths") << "colwidth" << false;
        QTest::addRow("icons on the form pages") << "iconform" << false;
        QTest::addRow("folded search copies") << "folded" << false;
    }
    void pythonFixtures() {
        QFETCH(QString, caseName);
        QFETCH(bool, old);
        const QString path = fixture(caseName);
        QVERIFY(!path.isEmpty());
        RecordingStore store;
        // The last argument is false for a full load. With true, load stops inside the header, as
        // headerOnlyInstance shows.
        CDataFile db(&store, nullptr, false);
        QCOMPARE(loadFile(&db, path), 0);
        QCOMPARE(db.isOldVersionBD(), old);
        QCOMPARE(db.errorString(), QString());
        // The inexact mode is needed because the loader converts some members of older files.
        // Those have their own tests with fixed expected values.
        const QString diff = compareWithDump(db, m_dumps.value(path).toObject(), false);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Per-definition conversions of older versions: the old preview tables,
    // the currency flag, the column width.
    void definitionConversions_data() {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("fieldId");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("expected");
        QTest::addRow("v0 general table, title") << "v0" << "title" << "prevSection" << 4;
        QTest::addRow("v0 general table, images") << "v0" << "images" << "prevParam" << 33;
        // A field id that is in none of the tables used for the file keeps a preview parameter of
        // 100, so that number in a row shows that no table applied.
        QTest::addRow("v0 unlisted id keeps 100") << "v0" << "icon" << "prevParam" << 100;
        QTest::addRow("v0 flags of price") << "v0" << "price" << "flags" << 1;
        QTest::addRow("511 books table, authors") << "v511books" << "authors" << "prevParam" << 2;
        QTest::addRow("511 books table, notes") << "v511books" << "notes" << "prevSection" << 2;
        QTest::addRow("511 no general table for categ") << "v511books" << "categ" << "prevParam" << 100;
        QTest::addRow("513 general magic: general table") << "v513stamps:general" << "rating" << "prevParam" << 7;
        // With the general magic two tables are applied in turn. The rating gets 7 from the
        // general one and the date gets 4 from the stamps one that follows, so reversing the order
        // could change ids that both tables list.
        QTest::addRow("513 general magic: stamps after it") << "v513stamps:general" << "date" << "prevParam" << 4;
        QTest::addRow("513 stamps magic: no general table") << "v513stamps:stamps" << "rating" << "prevParam" << 100;
        QTest::addRow("513 stamps magic: stamps table") << "v513stamps:stamps" << "value" << "prevSection" << 3;
        // The same fields under another magic: the rating keeps 100 because the general table is
        // not applied. The outcome depends on the magic and not only on the version.
        QTest::addRow("513 books magic: stamps only") << "v513stamps:books" << "rating" << "prevParam" << 100;
        QTest::addRow("517 stored preview kept") << "v517" << "rating" << "prevParam" << 51;
        QTest::addRow("517 price is currency") << "v517" << "price" << "flags" << 1;
        QTest::addRow("517 value is currency") << "v517" << "value" << "flags" << 1;
        // The id is matched with its case, so "Price" does not become a currency field although
        // "price" does.
        QTest::addRow("517 Price is not") << "v517" << "Price" << "flags" << 0;
        QTest::addRow("535 flags as stored") << "v535" << "Price" << "flags" << 0;
        QTest::addRow("width 0 reads 32") << "colwidth" << "title" << "colWidth" << 32;
        QTest::addRow("width -5 reads 32") << "colwidth" << "price" << "colWidth" << 32;
        QTest::addRow("width 62 kept") << "colwidth" << "value" << "colWidth" << 62;
    }
    void definitionConversions() {
        QFETCH(QString, caseName);
        QFETCH(QString, fieldId);
        QFETCH(QString, member);
        QFETCH(int, expected);
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(caseName)), 0);
        const int i = fieldIndex(db, fieldId);
        QVERIFY(i >= 0);
        const CDataFile::sdtype& def = db.doc.docHeader.at(i);
        // Looks the member up by the name in the row, which lets one test body serve four
        // different members.
        const QMap<QString, int> members{{"prevParam", def.prevParam}, {"prevSection", def.prevSection},
                                         {"flags", def.flags},         {"colWidth", def.colWidth}};
        // The fallback is a number no row expects, so a misspelt member name in a row fails
        // instead of passing by chance.
        QCOMPARE(members.value(member, -12345), expected);
    }

    void maxImageSize_data() {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QSize>("expected");
        // A width of 2816 is raised to 3072 unless SUBVERSION is 1, so the three 2816 rows differ
        // only in that property. The argument after the comma is the SUBVERSION to store.
        QTest::addRow("2816 without SUBVERSION") << "2816" << QSize(3072, 3072);
        QTest::addRow("2816 with SUBVERSION 1") << "2816,1" << QSize(2816, 2816);
        QTest::addRow("2816 with SUBVERSION 2") << "2816,2" << QSize(3072, 3072);
        QTest::addRow("4000") << "4000" << QSize(4096, 4096);
        QTest::addRow("1024") << "1024" << QSize(1024, 1024);
        // A width outside the known steps is taken as it is and used for both sides.
        QTest::addRow("an unknown width") << "500" << QSize(500, 500);
    }
    void maxImageSize() {
        QFETCH(QString, arg);
        QFETCH(QSize, expected);
        RecordingStore store;
        CDataFile db(&store, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("maxsize:") + arg)), 0);
        QCOMPARE(db.doc.maxImageSize, expected);
        // The store gets the converted size.
        QCOMPARE(store.maxImageSize, expected);
        for (const CDataFile::sdtype& def : qAsConst(db.doc.docHeader)) {
            // Each field must be marked with 1 after loading. A later save then carries the mark,
            // and the next load leaves the size as it is instead of converting it again.
            QCOMPARE(def.properties.value(QStringLiteral("SUBVERSION")), QStringLiteral("1"));
        }
    }

    void previewQuality_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // The valid steps are 1 to 3, and anything outside falls back to 1, as 0, 4 and an absent
        // value show.
        QTest::addRow("0") << "0" << 1;
        QTest::addRow("4") << "4" << 1;
        QTest::addRow("missing") << "" << 1;
        QTest::addRow("2") << "2" << 2;
        QTest::addRow("3") << "3" << 3;
        // The number is cut to 8 bits before its range is checked: 258 is 256 + 2 and becomes 2.
        // Checking the range first would give 1.
        QTest::addRow("258 kept in 8 bits") << "258" << 2;
    }
    void previewQuality() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        RecordingStore store;
        CDataFile db(&store, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("quality:") + stored)), 0);
        // The member is narrower than int, and QCOMPARE needs both sides to have the same type.
        QCOMPARE(int(db.doc.previewQuality), expected);
        QCOMPARE(store.previewQuality, expected);
        QCOMPARE(db.doc.titleField, 2);
        QCOMPARE(store.titleField, 2);
    }

    void recordsOfOldVersions() {
        // 530: no time or id in the file: the load time and id 0.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v530"))), 0);
        QCOMPARE(db.doc.records.size(), 3);
        for (CDataFile::slinedata* r : qAsConst(db.doc.records)) {
            QCOMPARE(r->staticID, qint64(0));
            // One second is allowed on both sides, so rounding in the clock readings does not fail
            // the test.
            QVERIFY(r->time >= before && r->time <= QDateTime::currentDateTimeUtc().addSecs(1));
        }
        QCOMPARE(db.doc.curLaySet, 1);

        // 533: image ids only; the names are the ids in decimal.
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v533"))), 0);
        const int images = fieldIndex(db, QStringLiteral("images"));
        const QList<idNameImg> expected{{7, QStringLiteral("7")}, {12, QStringLiteral("12")}};
        QCOMPARE(db.doc.records.at(0)->getListIdNameImg(images, QStringLiteral("images")), expected);
        // A negative id must survive the reading, so it has to be treated as signed.
        QCOMPARE(db.doc.records.at(1)->staticID, qint64(-5));
        QCOMPARE(db.doc.statVersion, QStringLiteral("1.5"));
    }

    void foldedSearchCopies() {
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("folded"))), 0);
        QString folded = QStringLiteral("Péñny Black");
        // The expected text comes from the same folding function that the search uses. The test
        // thus checks that folding is applied, and not which letter replaces which.
        replaceModifiedCharacters(folded);
        const int notes = fieldIndex(db, QStringLiteral("notes"));
        QCOMPARE(db.doc.records.at(0)->getStringValueNoModified(notes, CDataFile::etText, QStringLiteral("notes")), folded);
        QCOMPARE(db.doc.records.at(0)->getStringValueNoModified(0, CDataFile::etString, QStringLiteral("title")), folded);
        QString value = QStringLiteral("Péñny");
        replaceModifiedCharacters(value);
        // The value of a filter condition needs a folded copy as well, or it would not match the
        // folded texts of the records.
        QCOMPARE(db.doc.filters.at(0).elements.at(0).valueNoModified, value);

        // Without the two properties a Text keeps its text, a String is folded.
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v535"))), 0);
        QCOMPARE(db.doc.records.at(0)->getStringValueNoModified(notes, CDataFile::etText, QStringLiteral("notes")),
                 QStringLiteral("Péñny Black"));
        QCOMPARE(db.doc.records.at(0)->getStringValueNoModified(0, CDataFile::etString, QStringLiteral("title")), folded);
    }

    // Refused files leave the open database exactly as it was.
    void refusedFiles_data() {
        // The results expected below are -1 for data that does not begin with a known magic, -2
        // for damage after the magic, and -1000 for version 536, which is above the 535 that save
        // writes.
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QTest::addRow("general magic without its zero byte") << "badmagic" << QByteArray() << -1;
        QTest::addRow("version 536") << "v536" << QByteArray() << -1000;
        // The fields of this file take no bytes, so the record count cannot be checked against the
        // bytes that are left. The loader has to refuse the count without trying to create the
        // records.
        QTest::addRow("a billion records that store nothing") << "storesnothing:1073741824" << QByteArray() << -2;
        QTest::addRow("empty file") << "" << QByteArray() << -1;
        // The length is given explicitly because the data starts with zero bytes, at which a plain
        // C string would end. These are 4 bytes of length and 5 of text.
        QTest::addRow("short file") << "" << QByteArray("\0\0\0\x0eHoard", 9) << -1;
        // The first four bytes are a big-endian length, 0x0e or 14: 13 letters of the magic and
        // its closing zero byte, 18 bytes in all. The magic is therefore accepted and the failure
        // comes with the next read.
        QTest::addRow("magic and nothing else") << "" << QByteArray("\0\0\0\x0eHoardexFile->\0", 18) << -2;
        QTest::addRow("other file") << "" << QByteArray("PK\3\4 this is a zip file, not a database") << -1;
    }
    void refusedFiles() {
        QFETCH(QString, caseName);
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        RecordingStore store;
        CDataFile db(&store, nullptr, false);
        // A good database is opened first, so there is a state that the refused load could damage.
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v535"))), 0);
        const QString before = snapshot(db);
        // The copy is taken after the good load, so the calls made by the constructor and that
        // load are already in its counters.
        const RecordingStore storeBefore = store;
        // Rows with a case name take their bytes from the fixture file, and the others bring their
        // own. Both go through loadBytes, which passes a different folder and name than the first
        // load did.
        if (!caseName.isEmpty()) {
            QFile file(fixture(caseName));
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        QCOMPARE(loadBytes(&db, bytes), expected);
        QVERIFY(!db.errorString().isEmpty());
        QCOMPARE(snapshot(db), before);
        // An unchanged count means that the store was not cleared before the new file was known to
        // be good. Clearing it early would lose the images of the database that stays open.
        QCOMPARE(store.clears, storeBefore.clears);
        QCOMPARE(store.docFolder, storeBefore.docFolder);
        QCOMPARE(store.thumbCalls.size(), storeBefore.thumbCalls.size());
    }

    // Fields that store no bytes still give each record its place.
    void recordsStoringNothing() {
        CDataFile db(nullptr, nullptr, false);
        // The counterpart of the refused file with a billion such records: a small count must be
        // accepted although the records add nothing to the file size.
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("storesnothing:3"))), 0);
        QCOMPARE(db.doc.records.size(), 3);
        QCOMPARE(db.doc.docHeader.size(), 1);
    }

    // A file may stop right after its records. The load still succeeds, and the sections that
    // would follow take their default values.
    void fileEndingAfterTheRecords() {
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("endafterrecords"))), 0);
        QCOMPARE(db.doc.records.size(), 3);
        QVERIFY(db.doc.filters.isEmpty());
        QCOMPARE(db.doc.viewScale, 0);
        QCOMPARE(db.doc.curSettings.dateFormat, QStringLiteral("MM/dd/yyyy"));
        QCOMPARE(db.doc.sortState, 0);
    }

    void storeIsPointedAtTheDatabase() {
        RecordingStore store;
        CDataFile db(&store, nullptr, false);
        const QString path = fixture(QStringLiteral("v535"));
        QCOMPARE(loadFile(&db, path), 0);
        const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        // The images lie in a folder next to the database, named after the file without its
        // extension.
        QCOMPARE(store.docFolder, folder + QStringLiteral("v535/"));
        // The name joins the database id fx-0001, the file name without extension and ".cch". Only
        // the end is compared because the folder above depends on the system and the user.
        QVERIFY2(store.cacheFolder.endsWith(QStringLiteral("/TavrinHX/fx-0001v535.cch/")), qPrintable(store.cacheFolder));
        // Loading also has to create the cache folder, not only name it.
        QVERIFY(QFileInfo(store.cacheFolder).isDir());
        QCOMPARE(store.thumbsPerRecord, 2);
        QCOMPARE(store.clears, 2); // construction, then the load
        QCOMPARE(store.syncs, 1);
        // This path has no closing slash, although load was given one. localData.docFolder,
        // compared below, keeps it.
        QCOMPARE(db.cFilePath, QFileInfo(path).absolutePath());
        QCOMPARE(db.cFileName, QStringLiteral("v535.hx"));
        QCOMPARE(db.doc.fileName, QStringLiteral("v535"));
        QCOMPARE(db.localData.docFolder, folder);
        // One thumbnail request per Icon field: the default record, then each record.
        QCOMPARE(store.thumbCalls.size(), 4);
        // The request for the default record comes first, so position 2 belongs to the second
        // record, whose index is 1.
        QCOMPARE(store.thumbCalls.at(2).index, 1);
        // The uid needs more than 32 bits and more digits than a double holds, so narrowing it on
        // the way to the store would be noticed.
        QCOMPARE(store.thumbCalls.at(2).uid, qint64(0x1122334455667788 + 1));
        const QList<idNameImg> images{{7, QStringLiteral("front")}, {12, QStringLiteral("back.side")}};
        QCOMPARE(store.thumbCalls.at(2).images, images);
        QVERIFY(!db.localData.gridColumns.isEmpty());
        QVERIFY(!db.isDocEmpty());
    }

    // A saved file reads back in the Python reader with the same values, and
    // a second save of what `load` read gives the same bytes.
    void savedFileRoundTrip() {
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v535"))), 0);
        // The three changes put values into the file that are easy to lose: a negative alignment,
        // a property with non-ASCII letters in key and value, and a price that is NaN.
        db.doc.docHeader[0].colAlign = -2;
        db.doc.docProperties.insert(QStringLiteral("ünïcode"), QStringLiteral("välue"));
        db.doc.records.at(1)->setDoubleValue(1, std::nan(""), QStringLiteral("price"));
        const QString saved = m_dir.path() + QStringLiteral("/saved.hx");
        QVERIFY(saveFile(&db, saved));
        const QJsonObject dump = dumpFile(saved);
        QCOMPARE(dump.value("version").toInt(), 535);
        QCOMPARE(dump.value("magic").toString(), QStringLiteral("general"));
        // In exact mode the dump must also agree in the members that the loader converts, since
        // save wrote what is in memory.
        const QString diff = compareWithDump(db, dump, true);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        for (const QJsonValue& f : dump.value("fields").toArray()) {
            // Quality, title field and SUBVERSION belong to the whole database but are stored as
            // text properties of each field, so each field has to carry them.
            QCOMPARE(f["properties"]["PREVIEW_QUALITY"].toString(), QStringLiteral("3"));
            QCOMPARE(f["properties"]["TITLE_FIELD_NAME"].toString(), QStringLiteral("2"));
            QCOMPARE(f["properties"]["SUBVERSION"].toString(), QStringLiteral("1"));
        }

        CDataFile again(nullptr, nullptr, false);
        QCOMPARE(loadFile(&again, saved), 0);
        QVERIFY(!again.isOldVersionBD());
        QFile first(saved);
        QVERIFY(first.open(QIODevice::ReadOnly));
        // The second save gets another folder and runs later, so equal bytes also require that
        // neither the folder nor the time of saving enters the file.
        QCOMPARE(saveBytes(&again), first.readAll());
    }

    void structureOnly() {
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v535"))), 0);
        const QString saved = m_dir.path() + QStringLiteral("/structure.hx");
        QVERIFY(saveFile(&db, saved, true));
        const QJsonObject dump = dumpFile(saved);
        // Both places that store a record count have to say 0. A reader that trusted a count left
        // in the header would run past the records section.
        QCOMPARE(dump.value("recordCountHeader").toInt(), 0);
        QCOMPARE(dump.value("recordCount").toInt(), 0);
        QCOMPARE(dump.value("valuesPerRecord").toInt(), 0);
        QCOMPARE(dump.value("records").toArray().size(), 0);
        // The default record belongs to the structure, so it is written in full although the
        // ordinary records are left out. The persons below stay as well.
        const QString diff = compareRecord(db, db.doc.defaultLine, dump.value("defaultRecord").toObject(), true);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(dump.value("persons").toArray().size(), 2);
        QCOMPARE(db.doc.records.size(), 3); // the database in memory keeps its records
    }

    void headerOnlyInstance() {
        const QString path = fixture(QStringLiteral("v535"));
        CDataFile header(nullptr, nullptr, true);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream stream(&file);
        // Empty folder and file names are enough here, as this kind of load takes its data from
        // the stream alone.
        QCOMPARE(header.load(stream, QString(), QString(), nullptr), 0);
        QCOMPARE(header.doc.docName, QStringLiteral("Fixture collection"));
        QCOMPARE(header.doc.docType, 100);
        QCOMPARE(header.doc.statVersion, QStringLiteral("1.5"));
        QVERIFY(!header.doc.icon.isNull());
        QVERIFY(header.doc.docHeader.isEmpty());
        // The stream stops right after the statistics version, inside the header.
        QVERIFY(file.pos() > 100 && file.pos() < file.size() / 2);
    }

    void saveReportsAFailedWrite() {
        CDataFile db(nullptr, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v535"))), 0);
        // On Linux this device opens normally and then fails writes as if the disk were full.
        // Small writes can wait in the file's buffer, so the error may come up only when the
        // buffer is flushed, and save has to notice it even then.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly)) {
            // Systems without the device skip the test instead of failing it.
            QSKIP("no /dev/full here");
        }
        QDataStream stream(&full);
        QVERIFY(!db.save(stream, m_dir.path() + QLatin1Char('/'), QStringLiteral("full.hx"), false, true));
        QVERIFY(!db.errorString().isEmpty());
    }

    // Cutting a saved file anywhere never crashes, never reports success with
    // records missing, and leaves the previous database in memory.
    void truncatedFiles() {
        CDataFile source(nullptr, nullptr, false);
        QCOMPARE(loadFile(&source, fixture(QStringLiteral("v535"))), 0);
        const QByteArray full = saveBytes(&source);

        RecordingStore store;
        // The open database comes from a 517 file while the cut bytes come from a 535 one.
        // Anything taken over from a refused file would therefore differ in the snapshot.
        CDataFile db(&store, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v517"))), 0);
        const QString before = snapshot(db);
        // A fixed seed gives the same cuts on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        int accepted = 0;
        for (int k = 0; k < 1000; ++k) {
            // The upper bound is excluded, so the cut runs from 0 to one byte less than the full
            // size and the whole file is not among the attempts.
            const int cut = int(random.bounded(quint32(full.size())));
            const int result = loadBytes(&db, full.left(cut));
            // A cut can be accepted when it falls at the end of a section after the records,
            // because such a file is valid. It must then have all the records of the source.
            if (result == 0) {
                ++accepted;
                QVERIFY2(db.doc.records.size() == source.doc.records.size(), qPrintable(QString::number(cut)));
                // An accepted cut has replaced the open database, so the 517 file is loaded again.
                // Otherwise the snapshot comparison of the next refused cut would fail.
                QCOMPARE(loadFile(&db, fixture(QStringLiteral("v517"))), 0);
            } else {
                // A cut inside the magic gives -1 and a later one -2. The code for a newer version
                // would mean that a torn number had been taken for a version.
                QVERIFY2(result == -1 || result == -2, qPrintable(QStringLiteral("cut %1 gave %2").arg(cut).arg(result)));
                QCOMPARE(snapshot(db), before);
            }
        }
        // A few cuts fall on the clean ends of the trailing sections at most.
        QVERIFY(accepted < 20);
    }

    // The cache files of images that no record uses go; so do the old
    // "it..." names. Other files (even starting with "i"), folders and links
    // stay.
    void updateDBRemovesStaleCacheFiles() {
        RecordingStore store;
        CDataFile db(&store, nullptr, false);
        QCOMPARE(loadFile(&db, fixture(QStringLiteral("v535"))), 0);
        QTemporaryDir cache;
        // The folder is changed after loading because load sets the store's cache folder itself.
        // updateDB must ask the store for it to work on this directory.
        store.cacheFolder = cache.path() + QLatin1Char('/');
        const QString digest(32, QLatin1Char('a'));
        // A cache file name ends in 16 hexadecimal digits, so id 12 becomes "000000000000000c".
        auto idHex = [](int id) { return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0')); };
        // The fixture uses the images 7 and 12. The third name ends in ffffffff0000000c, and only
        // its low 32 bits are the id, which is 12, so it stays. The unrelated file ends in the
        // unused id 99 and stays because it does not begin with "i".
        const QStringList kept{QStringLiteral("ij") + digest + idHex(7), QStringLiteral("ij") + digest + idHex(12),
                               QStringLiteral("ij") + digest + QStringLiteral("ffffffff0000000c"),
                               QStringLiteral("x_unrelated") + idHex(99), QStringLiteral("iold.jpg")};
        // The first file goes because no record uses image 99. The second goes although image 7 is
        // in use, because of its old "it" prefix.
        const QStringList removed{QStringLiteral("ij") + digest + idHex(99), QStringLiteral("it") + digest + idHex(7)};
        for (const QString& name : kept + removed) {
            QFile f(store.cacheFolder + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The folder here and the link below have names that begin with "i" and end in the unused
        // id 99. Being no regular files is what must save them.
        QVERIFY(QDir(store.cacheFolder).mkdir(QStringLiteral("ifolder") + idHex(99)));
        // The link points to a file that updateDB removes, so it dangles afterwards. It has to
        // stay, and its target must not be what decides.
        QVERIFY(QFile::link(store.cacheFolder + removed.first(), store.cacheFolder + QStringLiteral("ilink") + idHex(99)));
        db.updateDB();
        QStringList expected = kept;
        expected << QStringLiteral("ifolder") + idHex(99) << QStringLiteral("ilink") + idHex(99);
        // QDir::System is needed to list the link, because a broken link is left out without it.
        QStringList present = QDir(store.cacheFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        // The directory listing has its own sort order, so both lists are sorted the same way
        // before the comparison.
        present.sort();
        expected.sort();
        QCOMPARE(present, expected);

        // No Image List entries at all: every cache file goes.
        for (CDataFile::slinedata* r : qAsConst(db.doc.records)) {
            r->clearListIdNameImg(fieldIndex(db, QStringLiteral("images")), QStringLiteral("images"));
        }
        db.updateDB();
        // This filter leaves out the folder and the link, which stay as before. The three "ij"
        // files kept by the first run are gone now that no record names an image.
        present = QDir(store.cacheFolder).entryList(QDir::Files | QDir::NoSymLinks);
        QCOMPARE(present, (QStringList{QStringLiteral("iold.jpg"), QStringLiteral("x_unrelated") + idHex(99)}));
    }

    // Texts and lists that repeat over the records are read once and shared:
    // every record reads its own value and search copy, a field of unique
    // texts or lists stops being looked up and still reads right (also the
    // repeated ones after that), equal lists share one copy, and a change to
    // one record's value leaves the others.
    void repeatedTextsOfManyRecords_data() {
        // Says whether the properties for folded searching are set. A String field gets a folded
        // search copy either way, a Text field only when this is true.
        QTest::addColumn<bool>("foldTexts");
        QTest::addRow("texts keep their text") << false;
        QTest::addRow("searches ignore accents") << true;
    }
    void repeatedTextsOfManyRecords() {
        QFETCH(bool, foldTexts);
        using DF = CDataFile;
        const QStringList places{QStringLiteral("Zürich"), QStringLiteral("Köln"), QStringLiteral("Ålesund")};
        // More records than the reader looks up before it gives a field up.
        const int count = 3000;
        const auto title = [](int i) {
            // The first 2000 titles are all different, which makes the reader give up looking them
            // up. The last 1000 are equal and must still be read correctly after that.
            return i < 2000 ? QStringLiteral("Münze %1").arg(i) : QStringLiteral("Münze");
        };
        // Every other record has a picture list of its own; the rest one list.
        const auto images = [&places](int i) {
            // Record 4 gets the images 4 and 3004, with "Köln" as the second name since 4 % 3 is
            // 1. Odd records all get the images 7 and 8.
            return i % 2 == 0 ? QList<idNameImg>{{i, QStringLiteral("front")}, {i + count, places.at(i % 3)}}
                              : QList<idNameImg>{{7, QStringLiteral("front")}, {8, places.at(1)}};
        };
        // The lists repeat every four records: {0, 4}, {1, 5}, {2, 4}, {3, 5}. Records 0, 4 and
        // 2996 therefore have equal tags.
        const auto tags = [](int i) { return QList<int>{i % 4, 4 + i % 2}; };
        CDataFile db(nullptr, nullptr, false);
        // The order sets the field numbers 0 to 6 used in the setters and getters below, so a new
        // type has to be added at the end.
        const QList<QPair<DF::EntryTypes, QString>> fields{
            {DF::etString, "title"}, {DF::etString, "place"}, {DF::etText, "notes"},  {DF::etCategory, "categ"},
            {DF::etAuthors, "authors"}, {DF::etImageList, "images"}, {DF::etTags, "tags"}};
        for (const auto& f : fields) {
            DF::sdtype def;
            def.type = f.first;
            def.fieldId = f.second;
            def.caption = f.second;
            db.doc.docHeader.append(def);
        }
        if (foldTexts) {
            db.doc.docProperties.insert(QStringLiteral("Ignore diaeresis"), QStringLiteral("1"));
            db.doc.docProperties.insert(QStringLiteral("searchedString"), QStringLiteral("x"));
        }
        // The holders are built from the field definitions, so the definitions must be in place
        // before this and the records below are constructed.
        db.construcDataLine(db.doc.defaultLine);
        for (int i = 0; i < count; ++i) {
            auto* r = new DF::slinedata;
            db.construcDataLine(r);
            const QString place = places.at(i % 3);
            r->setStringValue(0, title(i), DF::etString, "title");
            r->setStringValue(1, place, DF::etString, "place");
            r->setStringValue(2, place, DF::etText, "notes");
            r->setCategoryStringValue(3, place, "categ");
            r->setListStringValue(4, {place, QStringLiteral("Author")}, "authors");
            r->setListIdNameImg(5, images(i), "images");
            r->setListIntValue(6, tags(i), "tags");
            db.doc.records.append(r);
        }
        const QByteArray bytes = saveBytes(&db);

        CDataFile read(nullptr, nullptr, false);
        QCOMPARE(loadBytes(&read, bytes), 0);
        QCOMPARE(read.doc.records.size(), count);
        // Takes its text by value, because the folding changes its argument.
        const auto folded = [](QString text) {
            replaceModifiedCharacters(text);
            return text;
        };
        for (int i = 0; i < count; ++i) {
            DF::slinedata* r = read.doc.records.at(i);
            const QString place = places.at(i % 3);
            QCOMPARE(r->getStringValue(0, DF::etString, "title"), title(i));
            QCOMPARE(r->getStringValueNoModified(0, DF::etString, "title"), folded(title(i)));
            QCOMPARE(r->getStringValue(1, DF::etString, "place"), place);
            QCOMPARE(r->getStringValueNoModified(1, DF::etString, "place"), folded(place));
            QCOMPARE(r->getStringValue(2, DF::etText, "notes"), place);
            QCOMPARE(r->getStringValueNoModified(2, DF::etText, "notes"), foldTexts ? folded(place) : place);
            QCOMPARE(r->getStringValue(3, DF::etCategory, "categ"), place);
            QCOMPARE(r->getStringList(4, "authors"), (QStringList{place, QStringLiteral("Author")}));
            QCOMPARE(r->getListIdNameImg(5, "images"), images(i));
            QCOMPARE(r->getListIntValue(6, DF::etTags, "tags"), tags(i));
        }
        // Gives the address of the first element, so equal addresses mean that two records share
        // one list and not merely that the lists are equal. constBegin is used because a non-const
        // access would make a separate copy and spoil the comparison.
        const auto tagsOf = [&read](int i) {
            return static_cast<const DF::SDTCategorySet*>(read.doc.records.at(i)->getField(6))->listInt.constBegin();
        };
        const auto authorsOf = [&read](int i) {
            return static_cast<const DF::SDTAuthors*>(read.doc.records.at(i)->getField(4))->listString.constBegin();
        };
        // Record 2996 has the same tags as record 0, as 2996 % 4 is 0. Record 1 has others and
        // must not share them.
        QVERIFY(tagsOf(count - 4) == tagsOf(0));
        QVERIFY(tagsOf(1) != tagsOf(0));
        // Record 2997 has the same place as record 0, as 2997 % 3 is 0, and so the same two
        // authors.
        QVERIFY(authorsOf(count - 3) == authorsOf(0));
        const auto imagesOf = [&read](int i) {
            return static_cast<const DF::SDTImageList*>(read.doc.records.at(i)->getField(5))->listIdNameImg.constBegin();
        };
        // Both records are odd and have the common picture list. It must still be shared although
        // the 1500 even records filled the same field with lists of their own.
        QVERIFY(imagesOf(count - 1) == imagesOf(1));
        // Sharing is a matter of memory only, so it must leave no trace in the saved bytes.
        QCOMPARE(saveBytes(&read), bytes);

        // Changes through the setters and straight on the holders.
        DF::slinedata* first = read.doc.records.at(0);
        first->setStringValue(1, QStringLiteral("Bern"), DF::etString, "place");
        // Writing to a character through the non-const operator makes Qt copy the shared text
        // first. The direct writes here and below test that this copying protects the other
        // records.
        static_cast<DF::SDTString*>(first->getField(2))->value[0] = QLatin1Char('X');
        static_cast<DF::SDTString*>(first->getField(2))->valueNoModified[0] = QLatin1Char('X');
        static_cast<DF::SDTCategory*>(first->getField(3))->value.append(QLatin1Char('!'));
        static_cast<DF::SDTAuthors*>(first->getField(4))->listString[0].chop(1);
        static_cast<DF::SDTImageList*>(first->getField(5))->listIdNameImg[0].name[0] = QLatin1Char('F');
        static_cast<DF::SDTCategorySet*>(first->getField(6))->listInt[0] = 3;
        // Record 1 changes a list that it shares with the other odd records, which are checked at
        // the end.
        static_cast<DF::SDTImageList*>(read.doc.records.at(1)->getField(5))->listIdNameImg[0].id = 9;
        QCOMPARE(first->getStringValue(2, DF::etText, "notes"), QStringLiteral("Xürich"));
        // Records 3 and 2997 were read with the same place, "Zürich", as record 0, so they would
        // show changes that leaked from it.
        for (DF::slinedata* r : {read.doc.records.at(3), read.doc.records.at(count - 3)}) {
            QCOMPARE(r->getStringValue(1, DF::etString, "place"), places.at(0));
            QCOMPARE(r->getStringValue(2, DF::etText, "notes"), places.at(0));
            QCOMPARE(r->getStringValueNoModified(2, DF::etText, "notes"), foldTexts ? folded(places.at(0)) : places.at(0));
            QCOMPARE(r->getStringValue(3, DF::etCategory, "categ"), places.at(0));
            QCOMPARE(r->getStringList(4, "authors").at(0), places.at(0));
            QCOMPARE(r->getListIdNameImgAt(5, 0, "images").name, QStringLiteral("front"));
        }
        // Record 4 started with the same tags {0, 4} as record 0, where the first number is 3 by
        // now.
        QCOMPARE(read.doc.records.at(4)->getListIntValue(6, DF::etTags, "tags"), tags(0));
        QCOMPARE(read.doc.records.at(1)->getListIdNameImgAt(5, 0, "images").id, 9);
        // Both are odd and shared their list with record 1, so their first id must still be 7 and
        // not 9.
        for (int i : {3, count - 1}) {
            QCOMPARE(read.doc.records.at(i)->getListIdNameImg(5, "images"), images(i));
        }
    }

    // The cache folder comes from the file's id and name: it stays under the
    // support folder whatever the file holds, and a plain id keeps its name.
    void cacheFolderStaysUnderSupportFolder_data() {
        QTest::addColumn<QString>("cfuid");
        // An empty expected path means that only the general limits are checked, because the exact
        // replacement for a harmful id is not fixed here.
        QTest::addColumn<QString>("expected");
        QTest::addRow("plain") << "0123abcd" << "/data/app/TavrinHX/0123abcdCoins.cch/";
        QTest::addRow("climbs") << "../../../etc/" << "";
        QTest::addRow("absolute") << "/etc/x" << "";
        QTest::addRow("empty") << "" << "/data/app/TavrinHX/Coins.cch/";
    }
    void cacheFolderStaysUnderSupportFolder() {
        QFETCH(QString, cfuid);
        QFETCH(QString, expected);
        const QString folder = CDataFile::cacheFolderOf("/data/app", cfuid, "/home/u/Coins.hx");
        // The id comes from the file, so it may hold slashes or dots that would lead elsewhere
        // when simply joined to the path.
        QVERIFY2(folder.startsWith("/data/app/TavrinHX/") && !folder.contains(".."), qPrintable(folder));
        // "/data/app/TavrinHX/0123abcdCoins.cch/" has five slashes. The same count for each id
        // shows that the id adds no folder level of its own.
        QCOMPARE(folder.count('/'), 5);
        if (!expected.isEmpty()) {
            QCOMPARE(folder, expected);
        }
    }
};

// The include of the moc output that follows is needed because a class with Q_OBJECT is declared
// in a source file and not in a header.
HX_TEST(TestFileFormat)
#include "tst_fileformat.moc"
