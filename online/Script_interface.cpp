// What parser scripts call on "PTools": the lists the dialogs offer, the
// requests to send, the values of an item, the field template.
#include "online/Script.h"

#include "database/CDataFile.h"
#include "online/OnlineLog.h"
#include "widgets/InertText.h"

#include <QUrl>

QString Script::utf16ToString(const QString& text) {
    return CDataFile::utf16ToString(text);
}

// The language list: the map's keys in key order, each with its code. The
// first-language map, when it holds exactly one entry, goes in front (also
// when the list holds it already).
void Script::setLanguages(const QVariant& listLang, const QVariant& firstLang, bool replace) {
    // `parserLang` is filled anew below in either case, so the flag really decides about
    // `langCodes`: without it, codes from earlier calls stay, and a key given again gets its new
    // code.
    if (replace) {
        parserLang.clear();
        langCodes.clear();
    }
    const QVariantMap list = listLang.toMap();
    parserLang = list.keys();
    for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
        langCodes.insert(it.key(), it.value().toString());
    }
    const QVariantMap first = firstLang.toMap();
    // An invalid value turns into an empty map and adds nothing. With the list "de", "en" and the
    // first language "en", the result is "en", "de", "en".
    if (first.size() == 1) {
        parserLang.prepend(first.firstKey());
        langCodes.insert(first.firstKey(), first.first().toString());
    }
}

// Takes the first language before the list, the reverse of setParserLang().
void Script::setParserLangColnect(const QVariant& firstLang, const QVariant& listLang) {
    setLanguages(listLang, firstLang, false);
}

// The one setter here that also drops the codes of earlier lists.
void Script::setParserLangAmazon(const QVariant& langAmazon) {
    setLanguages(langAmazon, QVariant(), true);
}

void Script::setParserLang(const QVariant& listLang, const QVariant& firstLang) {
    setLanguages(listLang, firstLang, false);
}

void Script::setParserLang(const QVariant& listLang) {
    setLanguages(listLang, QVariant(), false);
}

void Script::setParserList(const QVariant& list) {
    parserList = list.toStringList();
}

// The keys become the list offered, in key order, and `catNames` keeps the text of each.
// keyColnectLinks() looks up the current `searchIndex` there to build its link pattern, so the
// texts must be the category names used in the links.
void Script::setCategories(const QVariant& listIndex) {
    parserIndex.clear();
    catNames.clear();
    const QVariantMap map = listIndex.toMap();
    parserIndex = map.keys();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        catNames.insert(it.key(), it.value().toString());
    }
}

// This setter and the two after it fill the same two members, so the last call wins.
void Script::setParserIndex(const QVariant& listIndex) {
    setCategories(listIndex);
}

void Script::setParserListColnect(const QVariant& listIndex) {
    setCategories(listIndex);
}

void Script::setParserListAmazon(const QVariant& listIndex) {
    setCategories(listIndex);
}

// The shorter overloads come through here with empty texts, so no second or third address is left
// over from an earlier request.
void Script::setRequest(const QString& url, const QString& url2, const QString& url3) {
    request = url;
    request2 = url2;
    request3 = url3;
}

void Script::setRequest(const QString& url, const QString& url2) {
    setRequest(url, url2, QStringLiteral(""));
}

void Script::setRequest(const QString& url) {
    setRequest(url, QStringLiteral(""), QStringLiteral(""));
}

// A signed request carries its signature and keys in the query: the log
// names the host only.
void Script::setRequestAmazonCommon(const QString& url) {
    qCDebug(lcOnline).noquote() << "setRequestAmazonCommon: host" << QUrl(url).host();
    request = url;
}

// Writes the same `request` as setRequestAmazonCommon(), so the later call wins; `request2` and
// `request3` keep their values.
void Script::setRequestAmazonDetail(const QString& url) {
    qCDebug(lcOnline).noquote() << "setRequestAmazonDetail: host" << QUrl(url).host();
    request = url;
}

// The three lists belong together by position: entry i of each describes the same item. The
// look-ups by item id below depend on that.
void Script::setAmazonCommonData(const QStringList& images, const QStringList& names, const QStringList& ids) {
    qCDebug(lcOnline) << "setAmazonCommonData: " << "   count: " << images.size();
    amazonImages = images;
    amazonNames = names;
    amazonIds = ids;
}

void Script::setAmazonDetailData(const QVariant& data) {
    if (!data.isValid()) {
        return;
    }
    const QVariantMap map = data.toMap();
    qCDebug(lcOnline) << "setAmazonDetailData:" << map.size() << "values";
    // Values are merged into those already held: a key given again is overwritten, the others
    // stay.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        amazonDetailData.insert(it.key(), it.value().toString());
    }
}

QString Script::getImageUrlForItemID(const QString& id) {
    const int at = amazonIds.indexOf(id);
    // With a repeated id the first entry counts. value() gives an empty text when the list of
    // images is shorter than the list of ids.
    return at >= 0 ? amazonImages.value(at) : QString();
}

QString Script::getTitleForItemID(const QString& id) {
    const int at = amazonIds.indexOf(id);
    return at >= 0 ? amazonNames.value(at) : QString();
}

// Builds the selection as one text, each key closed by a semicolon: fields "a" and "b" give
// "NEW_SCRIPT;a;b;". With the extra keys "b" and "c", Colnect gets "NEW_SCRIPT;a;b;c;". The extra
// keys do not enter `listFields`.
void Script::setParserSel(const QStringList& data) {
    parserSel = QStringLiteral("NEW_SCRIPT;");
    listFields = data;
    for (const QString& key : data) {
        parserSel += key + QLatin1Char(';');
    }
    if (isColnect()) {
        for (const QString& key : qAsConst(extraKeys)) {
            // Searching with a semicolon on both sides finds whole keys only, so "name" is not
            // taken for present because of "surname". The opening "NEW_SCRIPT;" gives the first
            // key its leading semicolon.
            if (!parserSel.contains(QLatin1Char(';') + key + QLatin1Char(';'))) {
                parserSel += key + QLatin1Char(';');
            }
        }
    }
    qCDebug(lcOnline) << "Parser Sel:" << listFields.size() << "fields";
}

void Script::setFieldsSetTmp(const QVariant& data) {
    fieldSetTmp.clear();
    const QVariantList list = data.toList();
    for (const QVariant& entry : list) {
        const QVariantMap map = entry.toMap();
        ParserRow row;
        row.label = map.value(QStringLiteral("name")).toString();
        row.fieldId = map.value(QStringLiteral("idName")).toString();
        row.hidden = map.value(QStringLiteral("isHide")).toBool();
        // An unknown or absent type gives -1 and the row is still added, so readers of
        // `fieldSetTmp` must expect that kind.
        row.type = parserValueKind(map.value(QStringLiteral("type")).toString());
        fieldSetTmp.append(row);
    }
}

// Both patterns are for getRating(): the first finds a passage in the page, the second the number
// in that passage.
void Script::setReg(const QString& first, const QString& second) {
    reg = first;
    reg2 = second;
}

// Holds the page that getCountry() stored last; empty text when that fetch brought nothing.
QString Script::getHtmlPage() {
    return htmlPage;
}

// Script and reply text: the document loads nothing the HTML names.
QString Script::plainTextOfHtml(const QString& html) {
    return InertText::plainTextOfHtml(html);
}

void Script::setCountry(const QVariant& value) {
    country = plainTextOfHtml(value.toString());
}

void Script::setTheme(const QVariant& value) {
    // Joined first and cleaned afterwards, as one text: "birds" and "ships" give "birds, ships". A
    // single text counts as a list of one.
    theme = plainTextOfHtml(value.toStringList().join(QStringLiteral(", ")));
}

// The first entry without "<dd>", "</dd>" and line feeds, each "<br />" a
// line feed; false when the value holds nothing.
bool Script::cleanedFirstEntry(const QVariant& value, QString& text) {
    const QStringList entries = value.toStringList();
    if (!value.isValid() || entries.isEmpty()) {
        return false;
    }
    text = entries.first();
    text.remove(QLatin1String("<dd>"));
    text.remove(QLatin1String("</dd>"));
    // Must come before the replacement below, which would otherwise lose its new line feeds. "a",
    // a line feed, then "b<br />c" becomes "ab" and "c" on two lines.
    text.remove(QLatin1Char('\n'));
    text.replace(QLatin1String("<br />"), QLatin1String("\n"));
    return true;
}

void Script::setDescription(const QVariant& des) {
    // The result is not needed: a value without entries leaves the earlier description as it was,
    // and setWatermark() works the same way.
    cleanedFirstEntry(des, description);
}

void Script::setWatermark(const QVariant& wat) {
    cleanedFirstEntry(wat, watermark);
}

void Script::setFieldsRequest(const QString& url) {
    fieldsRequest = url;
}

QString Script::correctCurrentSearchIndex() {
    // Cleared first, so that an answer from an earlier call is not taken for this one. The step
    // answers through setCorrectSearchIndex(); if it does not, `searchIndex` is returned.
    // `searchIndex` itself is not changed here.
    correctSearchIndex = QStringLiteral("");
    runStep(QStringLiteral("Amazon"), 7);
    return correctSearchIndex.isEmpty() ? searchIndex : correctSearchIndex;
}

void Script::setCorrectSearchIndex(const QString& index) {
    correctSearchIndex = index;
}

void Script::scriptLog(const QVariant& str) {
    qCDebug(lcOnline) << "Log: " << str;
}

// One slot kept in the host, not in the script, so a value set by one step can be fetched by a
// later one until the next call replaces it.
void Script::setCurrentScriptVariable(const QVariant& variable) {
    currentScriptVariable = variable;
}

QVariant Script::getCurrentScriptVariable() {
    return currentScriptVariable;
}

QString Script::getHTMLDecoderString() {
    return htmlDecoderString;
}
