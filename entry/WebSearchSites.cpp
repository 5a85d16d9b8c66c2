/*
 * Builds the addresses, HTML pages and page script of a web picture search. A host from the
 * settings, or its built-in default, goes through siteHost into searchAddress. The text from
 * collectingScript gathers picture addresses in a result page and returns them as JSON,
 * linksFromResult unpacks that, and resultTable lays the links out as a table. The functions keep
 * no state between calls, but the script and linksFromResult must agree on the JSON key "ahrefi".
 */
#include "entry/WebSearchSites.h"

#include "platform/LocalAddress.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "settings/ProgramText.h"

namespace WebSearch {

const char* const kEBayHostKey = "webSearchEBayHost";
const char* const kAmazonHostKey = "webSearchAmazonHost";
const char* const kDelcampeHostKey = "webSearchDelcampeHost";
const char* const kStartPageKey = "webSearchStartPage";

namespace {

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // QHostAddress parses literal addresses and looks up no names, so a host name other than
    // localhost gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// https anywhere, http only to this machine (the tests' local server).
bool acceptedHost(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host()));
}

// A missing settings object and an empty entry fall back silently; an entry that is present but
// not accepted also logs a warning. Strict parsing keeps Qt from repairing a malformed entry into
// some other address.
QUrl fromSetting(const CAppSettings* settings, const char* key, const char* builtIn) {
    const QString value = settings ? settings->valueMap.value(QString::fromLatin1(key)) : QString();
    if (!value.isEmpty()) {
        const QUrl url(value, QUrl::StrictMode);
        if (acceptedHost(url)) {
            return url;
        }
        qWarning() << "Web search: the setting" << key << "is no https address, using" << builtIn;
    }
    return QUrl(QString::fromLatin1(builtIn));
}

// The address of a host with a path and an already encoded query.
QUrl withPathAndQuery(const QUrl& host, const QString& path, const QString& query) {
    // Scheme, host and port come from the given address; its path, query and fragment are
    // replaced.
    QUrl url = host;
    url.setPath(path);
    // The query holds only unreserved characters, "%XX", "+", "=", "&" and
    // ".", so strict parsing keeps every word's encoding as it is.
    url.setQuery(query, QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

} // namespace

QStringList searchWords(const QString& phrase) {
    // Runs of spaces yield no empty words, so two spaces between words do not lead to a doubled
    // "+" in the query.
    return phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString encodedWords(const QStringList& words) {
    QStringList encoded;
    for (const QString& word : words) {
        // Encoding each word before joining keeps a plus sign in a word apart from the separator:
        // "A+B" and "c" become "A%2BB+c".
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(word));
    }
    return encoded.join(QLatin1Char('+'));
}

QUrl siteHost(const CAppSettings* settings, Site site) {
    switch (site) {
    case EBay:
        return fromSetting(settings, kEBayHostKey, "https://www.ebay.com");
    case Amazon:
        return fromSetting(settings, kAmazonHostKey, "https://www.amazon.com");
    case Delcampe:
        return fromSetting(settings, kDelcampeHostKey, "https://www.delcampe.net");
    }
    // Reached only for a value outside the three sites; the empty address marks that case.
    return QUrl();
}

QUrl startPage(const CAppSettings* settings) {
    return fromSetting(settings, kStartPageKey, "https://duckduckgo.com/");
}

QStringList siteEntries(const CAppSettings* settings) {
    QStringList entries;
    // Built from the same functions that supply the addresses, so changed settings show up in the
    // entries too.
    for (const QUrl& host : {siteHost(settings, EBay), siteHost(settings, Amazon), siteHost(settings, Delcampe),
                             startPage(settings)}) {
        entries << hxplatform::hostEntry(host);
    }
    return entries;
}

QUrl searchAddress(Site site, const QUrl& host, const QStringList& words, int r1, int r2, int r3) {
    const QString w = encodedWords(words);
    switch (site) {
    case EBay:
        // arg() runs on its own literal before the parts are joined. Run on the whole query, it
        // would take the "%20" of an encoded word for a place marker. The numbers r1 to r3 are
        // used for this site alone.
        return withPathAndQuery(host, QStringLiteral("/sch/i.html"),
                                QStringLiteral("_nkw=") + w + QStringLiteral("&_sacat=See-All-Categories") +
                                    QStringLiteral("&_trksid=p%1.c0.m%2.l%3").arg(r1).arg(r2).arg(r3));
    case Amazon:
        return withPathAndQuery(host, QStringLiteral("/s"), QStringLiteral("ref=nb_sb_noss&k=") + w);
    case Delcampe:
        return withPathAndQuery(host, QStringLiteral("/en_US/collections/search"), QStringLiteral("term=") + w);
    }
    return QUrl();
}

QString processingPage(const QString& phrase, Site site) {
    const QString font = site == Amazon ? QStringLiteral("<font style=\"font-size: 15pt\">")
                                        : QStringLiteral("<font size=\"5\">");
    // The phrase is free text, so it is escaped; a "<" in it is shown instead of starting a tag.
    return QStringLiteral("<html><body>") + font + t("Processing request").toHtmlEscaped() + QStringLiteral(": \"") +
           phrase.toHtmlEscaped() + QStringLiteral("\"</font></body></html>");
}

QString failedPage() {
    return QStringLiteral("<html><body>") + t("Unable to complete request!") + QStringLiteral("</body></html>");
}

int cellCount(int n) {
    if (n <= 0) {
        return 0;
    }
    // Rounds up to a multiple of five and then applies the cap: 7 links give (11 / 5) * 5 = 10
    // cells if kMaxCells allows that many.
    return qMin(((n + 4) / 5) * 5, kMaxCells);
}

bool isPictureAddress(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A web address needs a host. Of the rest only inline image data passes, so relative paths and
    // script addresses are refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return url.isValid() && !url.host().isEmpty();
    }
    return address.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive);
}

QString resultTable(const QStringList& links) {
    const int n = links.size();
    const int cells = cellCount(n);
    QString html = QStringLiteral("<html><body oncontextmenu=\"return false;\"><table><tr>");
    for (int i = 0; i < cells; ++i) {
        // Rows break after four cells although the count goes in fives, so 10 cells make rows of
        // 4, 4 and 2.
        if (i > 0 && i % 4 == 0) {
            html += QStringLiteral("</tr><tr>");
        }
        html += QStringLiteral("<td width=\"140px\" align=\"center\">");
        // Cells past the last link stay empty and only fill up the table; links beyond the cell
        // count are not shown.
        if (i < n) {
            // Escaped as an attribute value: quotes and brackets in an
            // address cannot end the attribute or the element.
            const QString src = isPictureAddress(links.at(i)) ? links.at(i).toHtmlEscaped() : QString();
            // A refused address keeps its cell with an empty src, so the later pictures stay at
            // the position of their link.
            html += QStringLiteral("<img class=\"img  img_click_really_catch\" width=\"220px\" src=\"") + src +
                    QStringLiteral("\" alt=\"Item image\" i=\"i\" itemprop=\"image\"></img><br />");
        }
        html += QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr></table></body></html>");
    return html;
}

QString openUrlText(const QString& text) {
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")) ||
        text.startsWith(QLatin1String("file:///"))) {
        return text;
    }
    // Text without one of these prefixes is taken as an address lacking its scheme.
    return QStringLiteral("http://") + text;
}

QString collectingScript(int site) {
    // Each match adds the address as the page resolves it, so the table
    // (shown from another origin) can load it.
    QString walk;
    switch (site) {
    case EBay:
        // The test reads the attribute as written in the page, while the list gets the resolved
        // src. An image without a src attribute is tested as an empty string and skipped.
        walk = QStringLiteral("qt.jQuery('img').each(function () {"
                              " var raw = this.getAttribute('src') || '';"
                              " if (raw.indexOf('thumbs') > 0) { list.push(this.src); } });");
        break;
    case Amazon:
        walk = QStringLiteral("qt.jQuery('img[srcset]').each(function () { list.push(this.src); });");
        break;
    case Delcampe:
        walk = QStringLiteral("qt.jQuery('a.img-view[data-item-id][data-zoom]').each(function () {"
                              " list.push(this.href); });");
        break;
    default:
        return QString();
    }
    // The script is one expression whose value is the JSON text, which is how the result reaches
    // the caller. It needs jQuery to be available as qt.jQuery in the page beforehand.
    return QStringLiteral("(function () { function collect() { var list = []; ") + walk +
           QStringLiteral(" return JSON.stringify({ ahrefi: list }); } return collect(); })();");
}

QStringList linksFromResult(const QVariant& result) {
    // A result that is no JSON object, such as the empty text of a failed script, gives an empty
    // list.
    const QJsonDocument doc = QJsonDocument::fromJson(result.toString().toUtf8());
    QStringList links;
    if (!doc.isObject()) {
        return links;
    }
    const QJsonArray list = doc.object().value(QStringLiteral("ahrefi")).toArray();
    for (const QJsonValue& value : list) {
        // Entries of another type are skipped, so they do not turn into empty links.
        if (value.isString()) {
            links << value.toString();
        }
    }
    return links;
}

} // namespace WebSearch
