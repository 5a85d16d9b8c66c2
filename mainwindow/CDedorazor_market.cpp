// Look-ups of the chosen items on marketplace sites (eBay, Amazon, Delcampe,
// Bidstart), opened in the browser, and the hand-over of a stamp's first
// picture to the stamp-identification program.
#include "mainwindow/CDedorazor.h"

#include "images/CStorage.h"
#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "views/GridRoles.h"
#include "widgets/CInfoDlgWin.h"

#include <QDebug>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include "settings/ProgramText.h"

// Builds search addresses from the field texts of the open database and opens them in the browser,
// and passes one picture to an external program. The eBay, Amazon and Delcampe commands hand
// lookUpSelected a callback that turns a record index into a page address; that method walks the
// rows from gridRecordIndexes and opens the pages. OnLookSW and OnStampIdentification work on the
// current grid row alone, which currentRecordIndex translates into a record index. Site hosts are
// resolved through siteHost, and the eBay, Delcampe and SW searches take their field ids from
// lookupFieldIds, which depends on the kind of database.
const QString CDedorazor::philorbPathKey = QStringLiteral("philorbPath");
const QString CDedorazor::philorbPageKey = QStringLiteral("philorbPageUrl");

namespace {

// Compared with doc.docType. The two kinds pick the search fields, the extra eBay word and the
// Delcampe category; in lookupFieldIds any other kind falls back to the title alone.
constexpr int kMarketBooks = 100;
constexpr int kMarketStamps = 23;
// Upper bound on pages opened by one command: with 25 rows chosen, the first 10 are opened and the
// other 15 are left out.
constexpr int kMaxPages = 10;

// The site hosts: a setting each (scheme and host), the site's own host
// when the setting is empty or no https address (http only to a loopback
// address, for tests).
struct MarketSite {
    const char* key;
    const char* builtIn;
};
// SiteIndex is used as the subscript into this table, so the rows and the enumerators must stay in
// the same order. Amazon, for instance, is 6 and must find "lookupAmazonHost" in the seventh row.
const MarketSite kSites[] = {
    {"lookupEBayComHost", "https://www.ebay.com"},     {"lookupEBayCoUkHost", "https://www.ebay.co.uk"},
    {"lookupEBayFrHost", "https://www.ebay.fr"},       {"lookupEBayDeHost", "https://www.ebay.de"},
    {"lookupEBayEsHost", "https://www.ebay.es"},       {"lookupEBayItHost", "https://www.ebay.it"},
    {"lookupAmazonHost", "https://www.amazon.com"},    {"lookupDelcampeHost", "https://www.delcampe.net"},
    {"lookupBidstartHost", "https://www.bidstart.com"},
};
enum SiteIndex { EBayCom, EBayCoUk, EBayFr, EBayDe, EBayEs, EBayIt, Amazon, Delcampe, Bidstart };

bool acceptedHost(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    // QHostAddress parses numeric addresses only and is null for a name, so "localhost" needs its
    // own comparison.
    const QHostAddress address(url.host());
    const bool loopback = url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    return scheme == QLatin1String("http") && loopback;
}

// Reads the setting anew on each call, so a changed host takes effect with the next look-up.
// Strict parsing makes a malformed value fall back to the built-in host instead of being repaired
// into something else.
QString siteHost(const CAppSettings* settings, SiteIndex site) {
    const QString value = settings->valueMap.value(QString::fromLatin1(kSites[site].key)).trimmed();
    if (!value.isEmpty() && acceptedHost(QUrl(value, QUrl::StrictMode))) {
        // The paths appended by the callers begin with a slash, so one trailing slash is dropped
        // here to avoid a double one.
        return value.endsWith(QLatin1Char('/')) ? value.chopped(1) : value;
    }
    return QString::fromLatin1(kSites[site].builtIn);
}

QString encoded(const QString& word) {
    return QString::fromLatin1(QUrl::toPercentEncoding(word));
}

// "+" and each non-empty word, encoded.
QString plusWords(const QString& text) {
    QString out;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        out += QLatin1Char('+') + encoded(word);
    }
    return out;
}

// Every blank a "+", the words between encoded (empty ones too).
QString blanksAsPlus(const QString& text) {
    QStringList parts = text.split(QLatin1Char(' '));
    for (QString& part : parts) {
        part = encoded(part);
    }
    return parts.join(QLatin1Char('+'));
}

QUrl address(const QString& host, const QString& pathAndQuery) {
    return QUrl(host + pathAndQuery, QUrl::TolerantMode);
}

} // namespace

// The grid row is not used as the record index: the record's key is read from column 0 of the
// current row and looked up in the datafile. The result is -1 without a grid, model or current
// row, or when the key is no number.
int CDedorazor::currentRecordIndex() {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !grid->model() || !grid->currentIndex().isValid()) {
        return -1;
    }
    bool ok = false;
    const int key = grid->model()->index(grid->currentIndex().row(), 0).data(g_nDocLineIDDataRole).toInt(&ok);
    return ok ? datafile->getIndex(key) : -1;
}

// A field the database does not have and a record index out of range both yield an empty text, so
// callers can ask for optional fields without checking first.
QString CDedorazor::lookupFieldText(int record, const QString& fieldId) const {
    const int n = datafile->indexByFieldID(fieldId);
    if (n < 0 || record < 0 || record >= datafile->doc.records.size()) {
        return QString();
    }
    return datafile->fieldToText(datafile->doc.records.at(record), n, false, false);
}

// The list is never empty, so callers may take the first id unchecked. For stamps it has two ids,
// which OnLookSW relies on; a stamp database without an "id" field is searched by "title" and
// "cat".
QStringList CDedorazor::lookupFieldIds() const {
    const int kind = datafile->doc.docType;
    if (kind == kMarketBooks) {
        return {QStringLiteral("title"), QStringLiteral("id")};
    }
    if (kind == kMarketStamps) {
        const bool hasId = datafile->indexByFieldID(QStringLiteral("id")) >= 0;
        return {hasId ? QStringLiteral("id") : QStringLiteral("title"), QStringLiteral("cat")};
    }
    return {QStringLiteral("title")};
}

// The callback runs synchronously inside the loop and is not kept, which is why the callers'
// lambdas may capture their locals by reference.
void CDedorazor::lookUpSelected(const std::function<QUrl(int record)>& pageOf) {
    if (datafile->isDocEmpty()) {
        return;
    }
    const QString firstField = lookupFieldIds().first();
    int opened = 0;
    for (const int record : gridRecordIndexes(false)) {
        if (opened >= kMaxPages) {
            break;
        }
        // A row that names no record, or a database without the first
        // field, ends the command.
        if (record < 0 || datafile->indexByFieldID(firstField) < 0) {
            break;
        }
        hxplatform::openUrl(pageOf(record));
        ++opened;
    }
}

QString CDedorazor::eBaySearchBase(int site) const {
    return siteHost(settings, SiteIndex(site)) + QStringLiteral("/sch/i.html?_nkw=");
}

void CDedorazor::OnLookEBay(QString domen) {
    const QStringList ids = lookupFieldIds();
    const int kind = datafile->doc.docType;
    const QString kindWord = kind == kMarketBooks ? QStringLiteral("book") : kind == kMarketStamps ? QStringLiteral("stamps") : QString();
    lookUpSelected([&](int record) {
        QString query = domen + kindWord + plusWords(lookupFieldText(record, ids.at(0)));
        if (ids.size() > 1) {
            query += plusWords(lookupFieldText(record, ids.at(1)));
        }
        QRandomGenerator* random = QRandomGenerator::global();
        // The .arg calls apply only to the last literal, not to the whole query, so percent codes
        // of the encoded search words cannot be mistaken for place markers. The numbers 12, 345
        // and 678 would give "p12.c0.m345.l678".
        query += QStringLiteral("&_sacat=See-All-Categories") +
                 QStringLiteral("&_trksid=p%1.c0.m%2.l%3")
                     .arg(random->bounded(9999))
                     .arg(random->bounded(999))
                     .arg(random->bounded(9999));
        return QUrl(query, QUrl::TolerantMode);
    });
}

void CDedorazor::OnLookEBayCom() {
    OnLookEBay(eBaySearchBase(EBayCom));
}

void CDedorazor::OnLookEBayCoUk() {
    OnLookEBay(eBaySearchBase(EBayCoUk));
}

void CDedorazor::OnLookEBayFr() {
    OnLookEBay(eBaySearchBase(EBayFr));
}

void CDedorazor::OnLookEBayDe() {
    OnLookEBay(eBaySearchBase(EBayDe));
}

void CDedorazor::OnLookEBayEs() {
    OnLookEBay(eBaySearchBase(EBayEs));
}

void CDedorazor::OnLookEBayIt() {
    OnLookEBay(eBaySearchBase(EBayIt));
}

void CDedorazor::OnLookAmazon() {
    const QString host = siteHost(settings, Amazon);
    lookUpSelected([&](int record) {
        QString query = QStringLiteral("/s?i=stripbooks&ref=nb_sb_noss&k=") +
                        blanksAsPlus(lookupFieldText(record, QStringLiteral("title")));
        const QString second = lookupFieldText(record, QStringLiteral("id"));
        // Without this test an empty "id" would leave a dangling "+" at the end of the search
        // words.
        if (!second.isEmpty()) {
            query += QLatin1Char('+') + blanksAsPlus(second);
        }
        return address(host, query);
    });
}

void CDedorazor::OnLookDelcampe() {
    const QString host = siteHost(settings, Delcampe);
    const int kind = datafile->doc.docType;
    const QStringList ids = lookupFieldIds();
    QString path = QStringLiteral("/en_US/collections/search?term=");
    if (kind == kMarketStamps) {
        path = QStringLiteral("/en_US/collections/search?categories[0]=30001&term=");
    } else if (kind == kMarketBooks) {
        path = QStringLiteral("/en_US/collections/search?categories[0]=30004&term=");
    }
    lookUpSelected([&](int record) {
        QString query = path + blanksAsPlus(lookupFieldText(record, ids.at(0)));
        const QString second = ids.size() > 1 ? lookupFieldText(record, ids.at(1)) : QString();
        if (!second.isEmpty()) {
            query += QLatin1Char('+') + blanksAsPlus(second);
        }
        return address(host, query);
    });
}

void CDedorazor::OnLookSW() {
    if (datafile->isDocEmpty() || datafile->doc.docType != kMarketStamps) {
        return;
    }
    const int record = currentRecordIndex();
    if (record < 0) {
        return;
    }
    if (datafile->indexByFieldID(QStringLiteral("id")) < 0 && datafile->indexByFieldID(QStringLiteral("title")) < 0) {
        return;
    }
    const QStringList ids = lookupFieldIds();
    // Splitting keeps empty parts, so even an empty text gives one part and first() is valid. The
    // loop below skips the later empty ones: "12  34" with two blanks becomes "12+34".
    const QStringList first = lookupFieldText(record, ids.at(0)).split(QLatin1Char(' '));
    QString query = QStringLiteral("/search_results.php?keywords=") + encoded(first.first());
    for (int i = 1; i < first.size(); ++i) {
        if (!first.at(i).isEmpty()) {
            query += QLatin1Char('+') + encoded(first.at(i));
        }
    }
    query += plusWords(lookupFieldText(record, ids.at(1))) + QStringLiteral("&category=1&advsrc=&submitsearch=");
    hxplatform::openUrl(address(siteHost(settings, Bidstart), query));
}

QString CDedorazor::philorbPath() const {
    const QString path = settings->valueMap.value(philorbPathKey);
    return path.isEmpty() ? QStringLiteral("/Applications/Tavrin Philorb.app/Contents/MacOS/Tavrin Philorb") : path;
}

// Needs the program file, a current record and at least one picture, checked in that order. If the
// program is already running, the picture is handed over by a second start; otherwise a detached
// start is made, which outlives this application.
void CDedorazor::OnStampIdentification() {
    const QString program = philorbPath();
    if (!QFileInfo(program).isFile()) {
        const int answer = CInfoDlgWin::showCustomMessageBox(t("Question"), t("Philorb is not installed!"), t("View"),
                                                             settings, QString(), this, t("Cancel"));
        if (answer == 0) {
            openSettingPage(philorbPageKey, t("No address is set for the Philorb page."));
        }
        return;
    }
    const int record = currentRecordIndex();
    // The images field is read from header position 2 below, so at least three header entries are
    // needed.
    if (record < 0 || datafile->doc.docHeader.size() < 3) {
        return;
    }
    const QString imagesId = datafile->doc.docHeader.at(2).fieldId;
    const QList<idNameImg> images = datafile->doc.records.at(record)->getListIdNameImg(2, imagesId);
    if (images.isEmpty()) {
        inform(t("No image!"), t("Message"));
        return;
    }
    const QString image = m_pStorage ? m_pStorage->getNamebyID(images.first().id, false) : QString();
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-ax")});
    ps.waitForStarted(10000);
    ps.waitForFinished(10000);
    const QString running = QString::fromLocal8Bit(ps.readAll());
    const QStringList arguments{image, QStringLiteral("/SELALL")};
    // The process list is searched for the full program path. If ps could not be run, its output
    // is empty and the program counts as not running.
    if (!running.contains(program)) {
        QProcess::startDetached(program, arguments);
        return;
    }
    // The running program takes the picture from a second, short-lived start.
    QProcess second;
    second.start(program, arguments);
    second.waitForStarted(10000);
    second.waitForFinished(500);
    // The second start gets up to 500 ms to pass on its arguments and is then ended, so it does
    // not stay beside the first. The last wait lets the process finish before the QProcess object
    // is destroyed.
    second.kill();
    second.waitForFinished(1000);
}
