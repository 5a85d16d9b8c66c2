#pragma once
// The texts and addresses of the entry form's web search: search addresses
// of the marketplace sites, the pages shown in the web view, the scripts that
// collect picture addresses from a result page, and the reading of their
// results. Everything taken from outside (the phrase, picture addresses) is
// escaped where it enters a page and percent-encoded where it enters an
// address.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class CAppSettings;

namespace WebSearch {

enum Site { EBay = 0, Amazon = 1, Delcampe = 2 };

// Settings keys of the site hosts (scheme and host, e.g.
// "https://www.ebay.com") and of the start page of "Open URL".
extern const char* const kEBayHostKey;
extern const char* const kAmazonHostKey;
extern const char* const kDelcampeHostKey;
extern const char* const kStartPageKey;

// Most cells of the result table.
constexpr int kMaxCells = 30;
// How long a result page may load before the user is asked.
constexpr int kPageTimeoutMs = 20000;

// The phrase split at blanks, empty parts dropped.
QStringList searchWords(const QString& phrase);
// Each word percent-encoded (so "+" and "&" stay inside their word), joined
// with "+".
QString encodedWords(const QStringList& words);

// The scheme and host of a site from the settings. Only https is accepted,
// and http to a loopback address; anything else (or no setting) gives the
// built-in host of the site.
QUrl siteHost(const CAppSettings* settings, Site site);
// The start page of "Open URL" from the settings (same rule as the hosts).
QUrl startPage(const CAppSettings* settings);
// The sites' hosts and the start page's as "host:port" entries: the web
// search page may reach them (a loopback one included).
QStringList siteEntries(const CAppSettings* settings);

// The result page address of a search. r1, r2 and r3 are eBay's tracking
// numbers (0..9998, 0..998, 0..9998); the other sites ignore them.
QUrl searchAddress(Site site, const QUrl& host, const QStringList& words, int r1 = 0, int r2 = 0, int r3 = 0);

// The page shown while a search loads: the phrase in quotes after
// "Processing request".
QString processingPage(const QString& phrase, Site site);
// The page shown when a result page failed.
QString failedPage();

// Number of cells of the result table for n picture addresses: n rounded
// up to a multiple of 5, at most 30.
int cellCount(int n);
// The table of found pictures, four cells a row. Addresses that are not
// http, https or data:image keep their cell with an empty picture.
QString resultTable(const QStringList& links);
// Whether a picture address may be shown in the table.
bool isPictureAddress(const QString& address);

// The text of the address edit as "Open URL" loads it: "http://" in front
// unless it starts with "http://", "https://" or "file:///".
QString openUrlText(const QString& text);

// The script that collects the picture addresses of a site's result page
// (needs qt.jQuery); it returns JSON text {"ahrefi": [...]}. Empty for an
// unknown site.
QString collectingScript(int site);
// The addresses out of a collecting script's result; empty when the result
// is no such JSON text.
QStringList linksFromResult(const QVariant& result);

} // namespace WebSearch
