#pragma once
// The functions of "PTools", the toolbox that the look-up dialogs' own
// scripts call, listed once: CParserTools declares them from these lists and
// ParserToolsScript, the frozen object the scripts reach, declares and
// forwards them, so that no function is in one and missing from the other.
//
// HX_PTOOLS_HELPERS(F) names each helper as F(result, name, (parameters),
// (arguments)), defaults in the parameters. HX_PTOOLS_SETTERS(OWN, PLAIN)
// names the value setters in their order (the order of valueNames()), each
// with the display name it stores its value under: PLAIN(name, display) for
// one taking `const QString& v` and storing it as it came, OWN(name,
// (parameters), (arguments), display) for one with a body of its own.

#define HX_PTOOLS_HELPERS(F) \
    F(QString, getRecName, (), ()) \
    F(QString, getRecCode, (), ()) \
    F(void, setUrlScr, (const QString& url), (url)) \
    F(void, appendToAhref, (const QString& val), (val)) \
    F(void, appendToAhrefi, (const QString& val), (val)) \
    F(void, appendToAhreftext, (const QString& val), (val)) \
    F(void, appendToAhrefpx, (), ()) \
    F(QString, getWebTagName, (), ()) \
    F(QString, getAttribute, (const QString& tag, int isLower = 1), (tag, isLower)) \
    F(QString, getPlainText, (int mode = 1), (mode)) \
    F(int, elementIsNull, (int level), (level)) \
    F(QString, getPWebTagName, (int level), (level)) \
    F(QString, getPAttribute, (const QString& tag, int level), (tag, level)) \
    F(bool, isAddVal, (const QString& key, const QString& val, int caseSensitivity = 0), (key, val, caseSensitivity)) \
    F(void, addCheckVal, (const QString& key, const QString& val), (key, val)) \
    F(int, indexOf, (const QString& str, const QString& val, int m = 0), (str, val, m)) \
    F(QString, truncate, (const QString& str, int pos), (str, pos)) \
    F(int, strSize, (const QString& str), (str)) \
    F(QString, strAt, (const QString& str, int i), (str, i)) \
    F(QString, simplified, (const QString& str), (str)) \
    F(int, startsWith, (const QString& str, const QString& with), (str, with)) \
    F(int, endsWith, (const QString& str, const QString& with), (str, with)) \
    F(int, splitSize, (const QString& val, const QString& str, int mode = 1), (val, str, mode)) \
    F(QString, splitAt, (const QString& str, const QString& val, int i, int mode = 1), (str, val, i, mode)) \
    F(QString, replace, (const QString& str, const QString& before, const QString& after), (str, before, after)) \
    F(int, chrIsDigit, (const QString& str), (str)) \
    F(QString, strLower, (const QString& str), (str)) \
    F(QString, strLeft, (const QString& str, int val), (str, val)) \
    F(QString, strRight, (const QString& str, int val), (str, val)) \
    F(QString, strChop, (const QString& str, int val), (str, val)) \
    F(QString, strNumOnly, (const QString& str), (str)) \
    F(QString, strMid, (const QString& str, int i, int len = -1), (str, i, len)) \
    F(bool, strContains, (const QString& str, const QString& val, int caseSensitivity = 0), (str, val, caseSensitivity)) \
    F(void, strSave, (int num, const QString& str), (num, str)) \
    F(QString, strGet, (int num), (num)) \
    F(void, outDebug, (const QString& str), (str)) \
    F(void, outDebug, (int number), (number)) \
    F(void, getImg, (const QString& url), (url)) \
    F(void, getImg2, (const QString& url), (url))

#define HX_PTOOLS_SETTERS(OWN, PLAIN) \
    PLAIN(setTitle, "Title") \
    PLAIN(setFormat, "Format") \
    OWN(setRating, (const QString& v), (v), "Rating") \
    OWN(setAddAuthor, (const QString& author, bool checkAdd = true), (author, checkAdd), "Authors") \
    PLAIN(setPages, "Pages") \
    PLAIN(setPublisher, "Publisher") \
    PLAIN(setEdition, "Edition") \
    PLAIN(setYear, "Year") \
    PLAIN(setDate, "Date") \
    PLAIN(setLang, "Language") \
    PLAIN(setIsbn, "ISBN / ID") \
    PLAIN(setDescr, "Description") \
    PLAIN(setPrice, "Price") \
    PLAIN(setCountry, "Country") \
    PLAIN(setWeight, "Weight") \
    PLAIN(setSize, "Size") \
    PLAIN(setCode, "Code") \
    PLAIN(setSeries, "Series") \
    PLAIN(setPerforations, "Perforations") \
    PLAIN(setDenomination, "Denomination") \
    PLAIN(setColor, "Color") \
    PLAIN(setEmission, "Emission") \
    PLAIN(setPrinting, "Printing") \
    PLAIN(setPrintRun, "Print run") \
    PLAIN(setFaceValue, "Face value") \
    PLAIN(setThemes, "Themes") \
    PLAIN(setIssuedOn, "Issued on") \
    PLAIN(setLastIssueDate, "Last issue date") \
    PLAIN(setDistribution, "Distribution") \
    PLAIN(setCompositions, "Composition") \
    PLAIN(setMintage, "Mintage") \
    PLAIN(setEdgeVariety, "Edge Variety") \
    PLAIN(setCompositionDetails, "Composition Details") \
    PLAIN(setVariants, "Variants") \
    PLAIN(setUsage, "Usage") \
    PLAIN(setParts, "Parts") \
    PLAIN(setMinifigures, "Minifigures") \
    PLAIN(setCompany, "Company") \
    PLAIN(setManufacturer, "Manufacturer") \
    PLAIN(setLocation, "Location") \
    PLAIN(setArtist, "Artist") \
    PLAIN(setSubtype, "Subtype") \
    PLAIN(setType, "Type") \
    PLAIN(setRarity, "Rarity") \
    PLAIN(setSet, "Set") \
    PLAIN(setGame, "Game") \
    PLAIN(setNumber, "Number") \
    PLAIN(setSubject, "Subject") \
    PLAIN(setBrand, "Brand") \
    PLAIN(setBeverage, "Beverage") \
    PLAIN(setUse, "Use") \
    PLAIN(setProductLine, "Product Line")

// Declarations from the lists, for a class body.
#define HX_PTOOLS_DECLARE(result, name, parameters, arguments) Q_INVOKABLE result name parameters;
#define HX_PTOOLS_DECLARE_OWN(name, parameters, arguments, display) Q_INVOKABLE void name parameters;
#define HX_PTOOLS_DECLARE_PLAIN(name, display) Q_INVOKABLE void name(const QString& v);
