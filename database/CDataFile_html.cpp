// Preview section settings in the property map, highlighting of the searched
// word and font markup of texts.
#include "database/CDataFile.h"

#include "database/HtmlMarkup.h"

#include <QDebug>

namespace {

// Keeps the look of preview sections as text entries in a property map and marks the searched word
// in texts bound for HTML. The key of an entry joins layout, template and section; its value holds
// a width part and a colour part, each with its own automatic flag, so the writer and
// `sectionPart` must agree on the separators. Highlighting runs as a chain: the filter overloads
// pick the word from the search filter, `addSelectBackground` marks it, and BB codes become tags
// last.
const QString sectionPrefix = QStringLiteral("item_preview[,]");
const QString fieldSeparator = QStringLiteral("[,]");
const QString partSeparator = QStringLiteral("[|]");
const QString defaultValue = QStringLiteral("default");

QString sectionKey(const QString& layout, const QString& templ, const QString& section) {
    return sectionPrefix + layout + fieldSeparator + templ + fieldSeparator + section;
}

// Part `piece` (0 width, 1 colour) of a stored section value.
QString sectionPart(const QString& value, int piece, bool includeAuto) {
    if (value.isEmpty()) {
        return defaultValue;
    }
    const QStringList pieces = value.split(partSeparator);
    // Without the part separator there is no piece 1 to index, so the whole value counts as unset.
    if (pieces.size() < 2) {
        return defaultValue;
    }
    const QStringList parts = pieces.at(piece).split(fieldSeparator);
    if (parts.size() < 2) {
        return defaultValue;
    }
    // With "120[,]true[|]#ff0000[,]false" and `includeAuto` false, the width reads as "default"
    // and the colour as "#ff0000"; with `includeAuto` true the width reads as "120".
    if (!includeAuto && parts.at(1) == QLatin1String("true")) {
        return defaultValue;
    }
    return parts.at(0);
}

bool htmlFoldedSearch(const CDataFile* df) {
    const QMap<QString, QString>& properties = df->doc.docProperties;
    // Any non-empty text switches the option on, even "false"; to turn it off the entry must be
    // empty or absent.
    return !properties.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
           !properties.value(QStringLiteral("searchedString")).isEmpty();
}

} // namespace

QString CDataFile::getDataItemPreview(QMap<QString, QString>* properties, QString layout, QString templ,
                                      QString section) {
    // A null map and an absent key both give an empty string, which the width and colour readers
    // turn into "default".
    return properties ? properties->value(sectionKey(layout, templ, section)) : QString();
}

void CDataFile::setDataItemPreview(QMap<QString, QString>* properties, QString layout, QString templ,
                                   QString section, bool widthAuto, bool colorAuto, QString color, QString width) {
    if (!properties) {
        return;
    }
    // "default" is what the part readers return for an unset or automatic part, so a value read
    // and written back must become a concrete one here.
    if (color == defaultValue) {
        color = QStringLiteral("#000000");
    }
    if (width == defaultValue) {
        width = QStringLiteral("100");
    }
    const QString value = width + fieldSeparator + (widthAuto ? QStringLiteral("true") : QStringLiteral("false")) +
                          partSeparator + color + fieldSeparator +
                          (colorAuto ? QStringLiteral("true") : QStringLiteral("false"));
    properties->insert(sectionKey(layout, templ, section), value);
}

void CDataFile::removeDataItemPreview(QMap<QString, QString>* properties, QString layout) {
    if (!properties) {
        return;
    }
    // The closing separator belongs to the prefix: without it, removing layout "A" would also
    // remove the entries of layout "AB".
    const QString prefix = sectionPrefix + layout + fieldSeparator;
    for (auto it = properties->begin(); it != properties->end();) {
        if (it.key().startsWith(prefix)) {
            // `erase` already returns the next entry, so the iterator advances by hand only when
            // nothing was removed.
            it = properties->erase(it);
        } else {
            ++it;
        }
    }
}

QString CDataFile::getDataItemPreviewWidth(QString value, bool includeAuto) {
    return sectionPart(value, 0, includeAuto);
}

QString CDataFile::getDataItemPreviewColor(QString value, bool includeAuto) {
    return sectionPart(value, 1, includeAuto);
}

QString CDataFile::recordTextToHtml(const QString& text) {
    return HtmlMarkup::escape(text);
}

QString CDataFile::addSelectBackground(CDataFile* df, QString text, QString textNoModified, QString selWord,
                                       QString hexFormatColor) {
    qDebug() << "CDataFile::addSelectBackground( CDataFile *df, QString text, QString textNoModified, QString "
                "selWord, QString hexFormatColor)";
    if (!df) {
        qDebug() << "ERR 985235184138 df == NULL";
        return replaceBBcodesByTags(text);
    }
    const bool inFolded = htmlFoldedSearch(df);
    // The word is marked before BB codes are replaced, so the highlighter works on the text with
    // its codes still in place.
    return replaceBBcodesByTags(HtmlMarkup::highlight(text, inFolded ? textNoModified : text, selWord,
                                                      hexFormatColor, inFolded));
}

QString CDataFile::addFilterSelectBackground(QString textNoModified, CDataFile* df, QString text, QString color) {
    if (!df) {
        qDebug() << "ERR 98523184138 df == NULL";
        return text;
    }
    const sFilter& search = df->localData.searchFilter;
    if (df->localData.filterId != 1 || search.elements.isEmpty()) {
        return text;
    }
    const bool inFolded = htmlFoldedSearch(df);
    // Only the first element of the search filter supplies the word; further elements are not
    // highlighted.
    const sFormulaElement& first = search.elements.first();
    const QString word = inFolded ? first.valueNoModified : first.value;
    return addSelectBackground(df, text, inFolded ? textNoModified : text, word, color);
}

QString CDataFile::addFilterSelectBackground(CDataFile* df, QString text, QString color) {
    return addFilterSelectBackground(text, df, text, color);
}

QString CDataFile::styleToHtml(QString text, QFont& font, QColor color, int alignment, bool wholePage) {
    return replaceBBcodesByTags(HtmlMarkup::styleFragment(text, font, color, alignment, wholePage));
}
