/*
 * Builds the table that links each labelled value to a database field and turns it back into text.
 * The constructor runs the stages in a fixed order: choose the property key, parse the stored
 * text, choose the defaults, merge the two, then set the hidden flags on the merged rows. The
 * label is what ties these stages together, so it must be spelled alike in the default tables, the
 * setter names and the declarations. Nothing reaches the stored mapping from the rows until
 * writeBack() is called.
 */
#include "online/ParserMapping.h"

#include "database/CDataFile.h"
#include "online/Script.h"
#include "settings/CAppSettings.h"

// Both are keys in the database's own property map; with a changed text, mappings already stored
// would no longer be found.
const QString ParserMapping::settingKey = QStringLiteral("parserSetting");
const QString ParserMapping::updaterSettingKey = QStringLiteral("parserUpdaterSetting");

namespace {

struct DefaultRow {
    const char* label;
    const char* fieldId;
    int type;
};

// The general list, used by every kind but books and stamps.
const DefaultRow kGeneral[] = {
    {"Title", "title", 2},
    {"Image", "images", 3},
    {"Game", "game", 2},
    {"Number", "gnum", 2},
    {"Rating", "rating", 0},
    {"Price", "price", 0},
    {"Description", "descr", 2},
    {"Country", "country", 2},
    {"Weight", "weight", 2},
    {"Size", "size", 2},
    {"Code", "code", 2},
    {"Date", "date", 2},
    {"Year", "year", 0},
    {"Series", "categ", 2},
    {"Format", "format", 2},
    {"Emission", "emission", 2},
    {"Perforations", "perfs", 2},
    {"Color", "color", 2},
    {"Printing", "printing", 2},
    {"Print run", "printrun", 2},
    {"Themes", "themes", 2},
    {"Issued on", "date", 2},
    {"Last issue date", "datel", 2},
    {"Distribution", "mint", 2},
    {"Composition", "media", 2},
    {"Denomination", "denom", 2},
    {"Mintage", "mintage", 2},
    {"Subject", "subject", 2},
    {"Edge Variety", "edge", 2},
    {"Composition Details", "composition", 2},
    {"Variants", "variants", 2},
    {"Usage", "usage", 2},
    {"Parts", "parts", 0},
    {"Minifigures", "figures", 0},
    {"Location", "loc", 2},
    {"Language", "lang", 2},
    {"Artist", "artist", 2},
    {"Subtype", "categ2", 2},
    {"Type", "type", 2},
    {"Rarity", "rarity", 2},
    {"Set", "categ", 2},
    {"Face value", "denom", 2},
    {"Links", "links", 2},
    {"Company", "company", 2},
    {"Manufacturer", "manufacturer", 2},
    {"Publisher", "publ", 2},
    {"Brand", "brand", 2},
    {"Beverage", "beverage", 2},
    {"Use", "use", 2},
    {"Product Line", "product_Line", 2},
};

// A label can have another field or type here than in the general list: "Description" goes to
// "plot" instead of "descr", and "Year" to "date" instead of "year".
const DefaultRow kBooks[] = {
    {"Title", "title", 2},         {"Image", "images", 3},        {"Rating", "rating", 0},
    {"Price", "price", 0},         {"Description", "plot", 2},    {"Language", "lang", 2},
    {"Edition", "edition", 2},     {"Authors", "authors", 2},     {"Format", "format", 2},
    {"ISBN / ID", "id", 0},        {"Year", "date", 0},           {"Publisher", "publ", 2},
    {"Pages", "pages", 0},         {"Series", "series", 2},       {"Links", "links", 2},
    {"Input Title", "inputtitle", 2}, {"Input Code", "inputcode", 0},
};

// Two labels may share a field, as "Denomination" and "Face value" do with "denom". "Perforations"
// is of type 0 here but 2 in the general list, so merge() replaces a stored type 2 row with this
// one and its chosen field is lost.
const DefaultRow kStamps[] = {
    {"Title", "title", 2},          {"Image", "images", 3},       {"Description", "descr", 2},
    {"Country", "country", 2},      {"Code", "id", 2},            {"Year", "year", 0},
    {"Series", "series", 2},        {"Format", "format", 2},      {"Perforations", "perfs", 0},
    {"Size", "size", 2},            {"Denomination", "denom", 0}, {"Color", "color", 2},
    {"Emission", "emission", 2},    {"Printing", "printing", 2},  {"Face value", "denom", 2},
    {"Print run", "printrun", 2},   {"Links", "links", 2},
};

// The tables give the label before the field id, while ParserRow takes the type, the field id and
// then the label.
template <size_t N>
QList<ParserRow> rowsOf(const DefaultRow (&table)[N]) {
    QList<ParserRow> rows;
    for (const DefaultRow& d : table) {
        rows.append({d.type, QString::fromLatin1(d.fieldId), QString::fromLatin1(d.label), false});
    }
    return rows;
}

// A declaration holding this marker lists labels between semicolons; one without it is searched
// for setter calls.
const QString kNewScript = QStringLiteral("NEW_SCRIPT");

} // namespace

// Built once, on the first call. The values carry the object's name, so "Game" gives
// "PTools.setGame", the text applyVisibility() searches for in a declaration. A label without an
// entry yields an empty name there, which hides the row unless it is one of the exceptions.
const QMap<QString, QString>& ParserMapping::setterNames() {
    static const QMap<QString, QString> names = [] {
        QMap<QString, QString> map;
        const char* const pairs[][2] = {
            {"Game", "setGame"},
            {"Number", "setNumber"},
            {"Rating", "setRating"},
            {"Price", "setPrice"},
            {"Description", "setDescr"},
            {"Country", "setCountry"},
            {"Weight", "setWeight"},
            {"Size", "setSize"},
            {"Code", "setCode"},
            {"Date", "setDate"},
            {"Year", "setYear"},
            {"Series", "setSeries"},
            {"Format", "setFormat"},
            {"Emission", "setEmission"},
            {"Perforations", "setPerforations"},
            {"Color", "setColor"},
            {"Printing", "setPrinting"},
            {"Print run", "setPrintRun"},
            {"Themes", "setThemes"},
            {"Issued on", "setIssuedOn"},
            {"Last issue date", "setLastIssueDate"},
            {"Distribution", "setDistribution"},
            {"Composition", "setCompositions"},
            {"Denomination", "setDenomination"},
            {"Mintage", "setMintage"},
            {"Subject", "setSubject"},
            {"Edge Variety", "setEdgeVariety"},
            {"Composition Details", "setCompositionDetails"},
            {"Variants", "setVariants"},
            {"Usage", "setUsage"},
            {"Parts", "setParts"},
            {"Minifigures", "setMinifigures"},
            {"Location", "setLocation"},
            {"Language", "setLang"},
            {"Artist", "setArtist"},
            {"Subtype", "setSubtype"},
            {"Type", "setType"},
            {"Rarity", "setRarity"},
            {"Set", "setSet"},
            {"Face value", "setFaceValue"},
            {"Company", "setCompany"},
            {"Manufacturer", "setManufacturer"},
            {"Publisher", "setPublisher"},
            {"Brand", "setBrand"},
            {"Beverage", "setBeverage"},
            {"Use", "setUse"},
            {"Product Line", "setProductLine"},
            {"Edition", "setEdition"},
            {"Authors", "setAddAuthor"},
            {"ISBN / ID", "setIsbn"},
            {"Pages", "setPages"},
        };
        for (const auto& p : pairs) {
            map.insert(QString::fromLatin1(p[0]), QStringLiteral("PTools.") + QLatin1String(p[1]));
        }
        return map;
    }();
    return names;
}

// Type 0 offers all that type 2 does, and number, integer and rating fields besides. An unknown
// row type offers nothing, so shownFieldId() gives "" for such a row.
QList<int> ParserMapping::offeredFieldTypes(int rowType) {
    switch (rowType) {
    case 0:
        return {CDataFile::etNumber, CDataFile::etInteger, CDataFile::etDate,     CDataFile::etString,
                CDataFile::etText,   CDataFile::etCategory, CDataFile::etRating, CDataFile::etAuthors};
    case 2:
        return {CDataFile::etDate, CDataFile::etString, CDataFile::etText, CDataFile::etCategory,
                CDataFile::etAuthors};
    case 3:
        return {CDataFile::etImageList};
    default:
        return {};
    }
}

QList<ParserRow> ParserMapping::defaultRows(int docType) {
    if (docType == 100) {
        return rowsOf(kBooks);
    }
    if (docType == 23) {
        return rowsOf(kStamps);
    }
    return rowsOf(kGeneral);
}

// "2[,]Title[,]title[#]3[,]Image[,]" gives two rows, the second with an empty field id: split()
// keeps empty pieces, so an unassigned row still counts three. Parts with any other number of
// pieces are skipped, and a type that is not a number becomes 0.
QList<ParserRow> ParserMapping::parseStored(const QString& text) {
    QList<ParserRow> rows;
    if (text.isEmpty()) {
        return rows;
    }
    for (const QString& part : text.split(QStringLiteral("[#]"))) {
        const QStringList pieces = part.split(QStringLiteral("[,]"));
        if (pieces.size() != 3) {
            continue;
        }
        // The stored order is type, label, field id, hence piece 2 before piece 1.
        rows.append({pieces.at(0).toInt(), pieces.at(2), pieces.at(1), false});
    }
    return rows;
}

// Brings stored rows into line with the defaults without losing the fields chosen in them. For
// each default, the first stored row with its label and type stays where it is, and other rows of
// that label are removed. Stored rows whose label no default has are left in place. With no
// defaults at all, the stored rows come back unchanged.
QList<ParserRow> ParserMapping::merge(QList<ParserRow> stored, const QList<ParserRow>& defaults) {
    bool same = !stored.isEmpty() && stored.size() == defaults.size();
    for (int i = 0; same && i < stored.size(); ++i) {
        // Field ids are left out of the comparison, since they are the user's choice and may
        // differ from the defaults.
        same = stored.at(i).type == defaults.at(i).type && stored.at(i).label == defaults.at(i).label;
    }
    if (same) {
        return stored;
    }
    for (int i = 0; i < defaults.size(); ++i) {
        const ParserRow& d = defaults.at(i);
        bool kept = false;
        for (int j = 0; j < stored.size();) {
            if (stored.at(j).label != d.label) {
                ++j;
            } else if (stored.at(j).type != d.type) {
                stored.removeAt(j); // a row of another type: look again from the start
                j = 0;
                // The new scan meets the row kept earlier once more. With stored types 2 and 0
                // under one label and a default of type 2, leaving this true would remove the good
                // row as a duplicate.
                kept = false;
            } else if (kept) {
                stored.removeAt(j);
            } else {
                kept = true;
                ++j;
            }
        }
        if (!kept) {
            // A missing row goes to its default's index: stored A, C with defaults A, B, C becomes
            // A, B, C. Past the end it is appended, which is how an empty stored list fills up in
            // default order.
            if (i < stored.size()) {
                stored.insert(i, d);
            } else {
                stored.append(d);
            }
        }
    }
    return stored;
}

void ParserMapping::applyVisibility(QList<ParserRow>& rows, const QString& declaration) {
    // Without a declaration the flags stay as they were, which for rows just parsed or taken from
    // the built-in tables means shown.
    if (declaration.isEmpty()) {
        return;
    }
    const bool newScript = declaration.contains(kNewScript);
    for (ParserRow& row : rows) {
        QString name;
        if (!newScript) {
            name = setterNames().value(row.label);
        } else if (declaration.contains(QLatin1Char(';') + row.label + QLatin1Char(';'))) {
            name = row.label;
        }
        row.hidden = name.isEmpty() || !declaration.contains(name);
        const bool always = row.label == QLatin1String("Title") || row.label == QLatin1String("Image") ||
                            row.label == QLatin1String("Links");
        const bool inputs = row.label == QLatin1String("Input Code") || row.label == QLatin1String("Input Title");
        // The two input rows are forced visible only for a declaration without the marker; one
        // with the marker has to list them like any other label.
        if (always || (!newScript && inputs)) {
            row.hidden = false;
        }
    }
}

QList<ParserRow> ParserMapping::scriptTemplate(CDataFile* file) {
    if (!file || !file->settings) {
        return {};
    }
    Script host;
    host.setScript(Script::loadParsers(file->settings->getLocalDataPath() + QStringLiteral("/TavrinHX/"),
                                       file->getParserTypeExt()));
    return host.getFieldSetTmp();
}

ParserMapping::ParserMapping(CDataFile* file, const QString& declaration, bool updater) : m_file(file) {
    // Stands in for the property map when there is no file, so the lines below need no further
    // null checks; what they insert vanishes with it.
    QMap<QString, QString> empty;
    QMap<QString, QString>& properties = file ? file->doc.docProperties : empty;
    m_key = updater ? updaterSettingKey : settingKey;
    // Has to come before the parsing below, so that the updater starts from the general mapping.
    // The copy goes into the database's properties at once, without writeBack(), and from then on
    // the two mappings change separately.
    if (updater && properties.value(updaterSettingKey).isEmpty()) {
        properties.insert(updaterSettingKey, properties.value(settingKey));
    }
    const QList<ParserRow> stored = parseStored(properties.value(m_key));
    const QList<ParserRow> defaults =
        declaration.contains(kNewScript) ? scriptTemplate(file) : defaultRows(file ? file->doc.docType : 0);
    m_rows = merge(stored, defaults);
    applyVisibility(m_rows, declaration);
}

// Both the id and the type must fit: an image row with the id "images" shows it only if the
// database has a field "images" that is an image list.
QString ParserMapping::shownFieldId(const ParserRow& row) const {
    if (!m_file || row.fieldId.isEmpty()) {
        return QString();
    }
    const QList<int> offered = offeredFieldTypes(row.type);
    // qAsConst keeps the loop from detaching the shared container, which would copy it.
    for (const CDataFile::sdtype& field : qAsConst(m_file->doc.docHeader)) {
        if (field.fieldId == row.fieldId && offered.contains(field.type)) {
            return row.fieldId;
        }
    }
    return QString();
}

// The inverse of parseStored(), except that a field id the database does not offer is written as
// empty while the row in memory keeps it. The hidden flag is not stored, because the constructor
// works it out again from the declaration.
QString ParserMapping::storedText() const {
    QStringList parts;
    parts.reserve(m_rows.size());
    for (const ParserRow& row : m_rows) {
        parts << QString::number(row.type) + QStringLiteral("[,]") + row.label + QStringLiteral("[,]") +
                     shownFieldId(row);
    }
    return parts.join(QStringLiteral("[#]"));
}

void ParserMapping::writeBack() {
    if (m_file) {
        // Uses the key chosen in the constructor, so an updater's mapping does not overwrite the
        // general one. Only the property map changes here.
        m_file->doc.docProperties.insert(m_key, storedText());
    }
}
