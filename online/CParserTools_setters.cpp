// The value setters: each stores a found text under its display name.
#include "online/CParserTools.h"

const QStringList& CParserTools::valueNames() {
#define HX_NAME_OWN(name, parameters, arguments, display) QStringLiteral(display),
#define HX_NAME_PLAIN(name, display) QStringLiteral(display),
    static const QStringList names{
        HX_PTOOLS_SETTERS(HX_NAME_OWN, HX_NAME_PLAIN) QStringLiteral("Input Title"), QStringLiteral("Input Code"),
    };
#undef HX_NAME_OWN
#undef HX_NAME_PLAIN
    return names;
}

#define HX_NO_DEFINITION(name, parameters, arguments, display)
#define HX_DEFINE_PLAIN(name, display) \
    void CParserTools::name(const QString& v) { foundValues.insert(QStringLiteral(display), v); }
HX_PTOOLS_SETTERS(HX_NO_DEFINITION, HX_DEFINE_PLAIN)
#undef HX_NO_DEFINITION
#undef HX_DEFINE_PLAIN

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


void CParserTools::setInputTitle(const QString& v) {
    foundValues.insert(QStringLiteral("Input Title"), v);
}

void CParserTools::setInputCode(const QString& v) {
    foundValues.insert(QStringLiteral("Input Code"), v);
}
