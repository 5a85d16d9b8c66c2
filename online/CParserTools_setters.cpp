// The value setters: each stores a found text under its display name.
#include "online/CParserTools.h"

const QStringList& CParserTools::valueNames() {
    static const QStringList names{
        QStringLiteral("Title"),
        QStringLiteral("Format"),
        QStringLiteral("Rating"),
        QStringLiteral("Authors"),
        QStringLiteral("Pages"),
        QStringLiteral("Publisher"),
        QStringLiteral("Edition"),
        QStringLiteral("Year"),
        QStringLiteral("Date"),
        QStringLiteral("Language"),
        QStringLiteral("ISBN / ID"),
        QStringLiteral("Description"),
        QStringLiteral("Price"),
        QStringLiteral("Country"),
        QStringLiteral("Weight"),
        QStringLiteral("Size"),
        QStringLiteral("Code"),
        QStringLiteral("Series"),
        QStringLiteral("Perforations"),
        QStringLiteral("Denomination"),
        QStringLiteral("Color"),
        QStringLiteral("Emission"),
        QStringLiteral("Printing"),
        QStringLiteral("Print run"),
        QStringLiteral("Face value"),
        QStringLiteral("Themes"),
        QStringLiteral("Issued on"),
        QStringLiteral("Last issue date"),
        QStringLiteral("Distribution"),
        QStringLiteral("Composition"),
        QStringLiteral("Mintage"),
        QStringLiteral("Edge Variety"),
        QStringLiteral("Composition Details"),
        QStringLiteral("Variants"),
        QStringLiteral("Usage"),
        QStringLiteral("Parts"),
        QStringLiteral("Minifigures"),
        QStringLiteral("Company"),
        QStringLiteral("Manufacturer"),
        QStringLiteral("Location"),
        QStringLiteral("Artist"),
        QStringLiteral("Subtype"),
        QStringLiteral("Type"),
        QStringLiteral("Rarity"),
        QStringLiteral("Set"),
        QStringLiteral("Game"),
        QStringLiteral("Number"),
        QStringLiteral("Subject"),
        QStringLiteral("Brand"),
        QStringLiteral("Beverage"),
        QStringLiteral("Use"),
        QStringLiteral("Product Line"),
        QStringLiteral("Input Title"),
        QStringLiteral("Input Code"),
    };
    return names;
}

// A whole number above 5 is capped; any other text is kept as it came.
void CParserTools::setRating(const QString& v) {
    bool ok = false;
    const int number = v.toInt(&ok, 10);
    foundValues.insert(QStringLiteral("Rating"), ok && number > 5 ? QStringLiteral("5") : v);
}

// Appends an author to "Authors" (", " between names, commas taken out of
// each name), once unless checkAdd is false.
void CParserTools::setAddAuthor(const QString& author, bool checkAdd) {
    QStringList& added = checkValues[QStringLiteral("Author")];
    if (checkAdd && added.contains(author, Qt::CaseInsensitive)) {
        return;
    }
    const QString name = QString(author).remove(QLatin1Char(','));
    QString& authors = foundValues[QStringLiteral("Authors")];
    if (!authors.isEmpty()) {
        authors += QStringLiteral(", ");
    }
    authors += name;
    added.append(name);
}

void CParserTools::setTitle(const QString& v) {
    foundValues.insert(QStringLiteral("Title"), v);
}

void CParserTools::setFormat(const QString& v) {
    foundValues.insert(QStringLiteral("Format"), v);
}

void CParserTools::setPages(const QString& v) {
    foundValues.insert(QStringLiteral("Pages"), v);
}

void CParserTools::setPublisher(const QString& v) {
    foundValues.insert(QStringLiteral("Publisher"), v);
}

void CParserTools::setEdition(const QString& v) {
    foundValues.insert(QStringLiteral("Edition"), v);
}

void CParserTools::setYear(const QString& v) {
    foundValues.insert(QStringLiteral("Year"), v);
}

void CParserTools::setDate(const QString& v) {
    foundValues.insert(QStringLiteral("Date"), v);
}

void CParserTools::setLang(const QString& v) {
    foundValues.insert(QStringLiteral("Language"), v);
}

void CParserTools::setIsbn(const QString& v) {
    foundValues.insert(QStringLiteral("ISBN / ID"), v);
}

void CParserTools::setDescr(const QString& v) {
    foundValues.insert(QStringLiteral("Description"), v);
}

void CParserTools::setPrice(const QString& v) {
    foundValues.insert(QStringLiteral("Price"), v);
}

void CParserTools::setCountry(const QString& v) {
    foundValues.insert(QStringLiteral("Country"), v);
}

void CParserTools::setWeight(const QString& v) {
    foundValues.insert(QStringLiteral("Weight"), v);
}

void CParserTools::setSize(const QString& v) {
    foundValues.insert(QStringLiteral("Size"), v);
}

void CParserTools::setCode(const QString& v) {
    foundValues.insert(QStringLiteral("Code"), v);
}

void CParserTools::setSeries(const QString& v) {
    foundValues.insert(QStringLiteral("Series"), v);
}

void CParserTools::setPerforations(const QString& v) {
    foundValues.insert(QStringLiteral("Perforations"), v);
}

void CParserTools::setDenomination(const QString& v) {
    foundValues.insert(QStringLiteral("Denomination"), v);
}

void CParserTools::setColor(const QString& v) {
    foundValues.insert(QStringLiteral("Color"), v);
}

void CParserTools::setEmission(const QString& v) {
    foundValues.insert(QStringLiteral("Emission"), v);
}

void CParserTools::setPrinting(const QString& v) {
    foundValues.insert(QStringLiteral("Printing"), v);
}

void CParserTools::setPrintRun(const QString& v) {
    foundValues.insert(QStringLiteral("Print run"), v);
}

void CParserTools::setFaceValue(const QString& v) {
    foundValues.insert(QStringLiteral("Face value"), v);
}

void CParserTools::setThemes(const QString& v) {
    foundValues.insert(QStringLiteral("Themes"), v);
}

void CParserTools::setIssuedOn(const QString& v) {
    foundValues.insert(QStringLiteral("Issued on"), v);
}

void CParserTools::setLastIssueDate(const QString& v) {
    foundValues.insert(QStringLiteral("Last issue date"), v);
}

void CParserTools::setDistribution(const QString& v) {
    foundValues.insert(QStringLiteral("Distribution"), v);
}

void CParserTools::setCompositions(const QString& v) {
    foundValues.insert(QStringLiteral("Composition"), v);
}

void CParserTools::setMintage(const QString& v) {
    foundValues.insert(QStringLiteral("Mintage"), v);
}

void CParserTools::setEdgeVariety(const QString& v) {
    foundValues.insert(QStringLiteral("Edge Variety"), v);
}

void CParserTools::setCompositionDetails(const QString& v) {
    foundValues.insert(QStringLiteral("Composition Details"), v);
}

void CParserTools::setVariants(const QString& v) {
    foundValues.insert(QStringLiteral("Variants"), v);
}

void CParserTools::setUsage(const QString& v) {
    foundValues.insert(QStringLiteral("Usage"), v);
}

void CParserTools::setParts(const QString& v) {
    foundValues.insert(QStringLiteral("Parts"), v);
}

void CParserTools::setMinifigures(const QString& v) {
    foundValues.insert(QStringLiteral("Minifigures"), v);
}

void CParserTools::setCompany(const QString& v) {
    foundValues.insert(QStringLiteral("Company"), v);
}

void CParserTools::setManufacturer(const QString& v) {
    foundValues.insert(QStringLiteral("Manufacturer"), v);
}

void CParserTools::setLocation(const QString& v) {
    foundValues.insert(QStringLiteral("Location"), v);
}

void CParserTools::setArtist(const QString& v) {
    foundValues.insert(QStringLiteral("Artist"), v);
}

void CParserTools::setSubtype(const QString& v) {
    foundValues.insert(QStringLiteral("Subtype"), v);
}

void CParserTools::setType(const QString& v) {
    foundValues.insert(QStringLiteral("Type"), v);
}

void CParserTools::setRarity(const QString& v) {
    foundValues.insert(QStringLiteral("Rarity"), v);
}

void CParserTools::setSet(const QString& v) {
    foundValues.insert(QStringLiteral("Set"), v);
}

void CParserTools::setGame(const QString& v) {
    foundValues.insert(QStringLiteral("Game"), v);
}

void CParserTools::setNumber(const QString& v) {
    foundValues.insert(QStringLiteral("Number"), v);
}

void CParserTools::setSubject(const QString& v) {
    foundValues.insert(QStringLiteral("Subject"), v);
}

void CParserTools::setBrand(const QString& v) {
    foundValues.insert(QStringLiteral("Brand"), v);
}

void CParserTools::setBeverage(const QString& v) {
    foundValues.insert(QStringLiteral("Beverage"), v);
}

void CParserTools::setUse(const QString& v) {
    foundValues.insert(QStringLiteral("Use"), v);
}

void CParserTools::setProductLine(const QString& v) {
    foundValues.insert(QStringLiteral("Product Line"), v);
}

void CParserTools::setInputTitle(const QString& v) {
    foundValues.insert(QStringLiteral("Input Title"), v);
}

void CParserTools::setInputCode(const QString& v) {
    foundValues.insert(QStringLiteral("Input Code"), v);
}
