// The pages the host fetches itself and waits for: the catalogue item
// page, a rating page, item images, a script's plain GET; and the catalogue
// link key.
#include "online/Script.h"

#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/ScriptSandbox.h"
#include "platform/LocalAddress.h"
#include "platform/NetworkAccess.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QRegExp>

// Null means that nothing was sent. A reply that comes back may still have failed or run out of
// time, since the outcome of the wait is not passed on; callers find out when they read it. The
// reply belongs to `nam`, which must live as long as the reply is used.
QNetworkReply* Script::fetchAndWait(QNetworkAccessManager& nam, const QUrl& url, int timeoutMs,
                                    hxplatform::ReplyKind kind) {
    if (!hxplatform::isWebUrl(url)) {
        qCDebug(lcOnline) << "not fetched, not a web address";
        return nullptr;
    }
    // Asked right before each request, because a run can be stopped while an earlier fetch of the
    // same call was waiting.
    const QString refused = fetchRefusal(url);
    if (!refused.isEmpty()) {
        qCDebug(lcOnline).noquote() << "not fetched:" << refused;
        return nullptr;
    }
    QNetworkRequest request = makeRequest(url);
    QNetworkReply* reply = nam.get(request);
    OnlineNet::waitForReply(reply, timeoutMs, kind);
    return reply;
}

// Empty means the fetch may go ahead. The stop reason comes first, so a stopped run gets "Script
// stopped" whatever the address is.
QString Script::fetchRefusal(const QUrl& url) const {
    const QString stopped = ScriptSandbox::stopReason();
    return !stopped.isEmpty() ? stopped : OnlineNet::scriptFetchRefusal(url, settings);
}

// Hands back the bytes read even when the reply has an error, and logs only an error from the
// reply's bounds. The caller is not told of a failure.
QByteArray Script::pageOf(QNetworkReply* reply) {
    const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Page);
    if (!hxplatform::boundError(reply).isEmpty()) {
        qCDebug(lcOnline).noquote() << "page not read:" << body.error;
    }
    return body.bytes;
}

// Needs two fetches: the first only for its Location header, the second for the page itself. Step
// 6 of "Colnect" can then read the text through getHtmlPage().
void Script::getCountry(const QString& url) {
    if (url.isEmpty()) {
        return;
    }
    hxplatform::NetworkAccess nam(hxplatform::ReplyKind::Page);
    const QUrl first = OnlineNet::urlFromText(url);
    QUrl second;
    if (QNetworkReply* reply = fetchAndWait(nam, first, waits.pageMs)) {
        // The catalogue answers an item id with a redirect to the item's
        // page, which is followed here by hand (and only to a web address).
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::TolerantMode);
        // A relative target is completed from the first address: "/en/item" keeps its scheme and
        // host. Without a Location header `second` stays empty.
        second = location.isEmpty() ? QUrl() : first.resolved(location);
    }
    QByteArray page;
    if (QNetworkReply* reply = fetchAndWait(nam, second, waits.pageMs)) {
        page = pageOf(reply);
    }
    // Set before the step runs, and also when a fetch failed, so the step does not see the page of
    // an earlier item.
    htmlPage = OnlineNet::textUpToZero(page);
    runStep(QStringLiteral("Colnect"), 6);
}

// Gives the rating as text, with "1" standing for no address or no passage found in the page.
QString Script::getRating(const QString& url) {
    if (url.isEmpty()) {
        return QStringLiteral("1");
    }
    // Runs before the fetch and before `reg` and `reg2` are read, as the step can set both through
    // setReg().
    runStep(QStringLiteral("Other"), 0);
    hxplatform::NetworkAccess nam(hxplatform::ReplyKind::Page);
    QByteArray body;
    if (QNetworkReply* reply = fetchAndWait(nam, OnlineNet::urlFromText(url), waits.pageMs)) {
        body = pageOf(reply);
    }
    const QString page = OnlineNet::textUpToZero(body);
    QRegExp first(reg, Qt::CaseSensitive, QRegExp::RegExp);
    if (first.indexIn(page) < 0) {
        return QStringLiteral("1");
    }
    const QString match = first.cap(0);
    QRegExp second(reg2, Qt::CaseSensitive, QRegExp::RegExp);
    // `reg` cuts a passage out of the page and `reg2` finds the number inside it: "Rating: 4.5"
    // may give "4.5". A passage without a match, or whose match is not a number, counts as 0, not
    // as 1.
    const double number = second.indexIn(match) >= 0 ? second.cap(0).toDouble() : 0.0;
    const double whole = std::trunc(number);
    // Halves go up: 4.5 gives 5 and 4.4 gives 4. A negative fraction is dropped, so -1.7 gives -1.
    const double rounded = number - whole >= 0.5 ? whole + 1 : whole;
    return QString::number(rounded, 'g', 6);
}

void Script::getImg(const QString& url) {
    fetchImage(url, false);
}

void Script::getImg2(const QString& url) {
    fetchImage(url, true);
}

void Script::fetchImage(QString url, bool second) {
    url.replace(QLatin1String("\\/"), QLatin1String("-"));
    hxplatform::NetworkAccess nam(hxplatform::ReplyKind::Picture);
    QNetworkReply* reply =
        fetchAndWait(nam, OnlineNet::urlFromText(url), waits.pageMs, hxplatform::ReplyKind::Picture);
    if (!reply) {
        return;
    }
    // Both ways end in appendImageOf(), so a second picture joins the same list as the first.
    if (second) {
        imreplyFinished2(reply);
    } else {
        imreplyFinished(reply);
    }
}

void Script::imreplyFinished(QNetworkReply* reply) {
    appendImageOf(reply);
}

void Script::imreplyFinished2(QNetworkReply* reply) {
    appendImageOf(reply);
}

// Takes charge of the reply: it is released here whether or not the picture can be used, so
// callers must not use it afterwards.
void Script::appendImageOf(QNetworkReply* reply) {
    const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Picture);
    reply->deleteLater();
    if (!body.ok()) {
        return;
    }
    // An empty list marks the start of a new set of pictures. While no picture has been accepted,
    // each further one resets `presPictures` again.
    if (presImages.isEmpty()) {
        presPictures.reset();
    }
    const QImage image = presPictures.decode(body.bytes);
    if (image.isNull()) {
        qCDebug(lcOnline).noquote() << "item picture left out:" << presPictures.refusal();
        return;
    }
    presImages.append(image);
}

// The script gets one text in every case: the page, a refusal such as "Script stopped", the error
// text of a failed reply, or nothing when the address is not a web address.
QString Script::makeGetRequest(const QString& url) {
    const QUrl address = OnlineNet::urlFromText(url);
    if (!hxplatform::isWebUrl(address)) {
        qCDebug(lcOnline) << "makeGetRequest:  not a web address";
        return QString();
    }
    const QString refused = fetchRefusal(address);
    if (!refused.isEmpty()) {
        qCDebug(lcOnline) << "makeGetRequest:  error; Text:   " << refused;
        return refused;
    }
    hxplatform::NetworkAccess nam(hxplatform::ReplyKind::Page);
    QNetworkRequest request(address);
    // A redirect is returned as it is, not followed, so the address checked above is the only one
    // requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nam.get(request);
    // Ends the transfer when the wait was not successful, so that the reply is finished before it
    // is read.
    if (!OnlineNet::waitForReply(reply, waits.getMs)) {
        reply->abort();
    }
    // A reply stopped by its bounds gives the bound's text, others their
    // own error text.
    const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Page);
    if (!body.ok()) {
        // deleteLater() waits for the event loop, so the reply can still be asked for its error on
        // the next line.
        reply->deleteLater();
        qCDebug(lcOnline) << "makeGetRequest:  error" << int(reply->error()) << "host" << address.host();
        return body.error;
    }
    const QString page = OnlineNet::textUpToZero(body.bytes);
    reply->deleteLater();
    qCDebug(lcOnline) << "makeGetRequest:  success;   responce length: " << page.size();
    return page;
}

// Returns the item number at the end of a catalogue link, or an empty text when the link does not
// fit the current category. With category "stamps", a link with the path "/en/stamps/stamp/123" on
// the catalogue host gives "123".
QString Script::keyColnectLinks(const QString& link, bool allowPlain) {
    if (settings.catalogueSiteHost.isEmpty()) {
        return QString();
    }
    const QString category = catNames.value(searchIndex);
    // The singular in the path is the category without its last letter: "stamps" gives "stamp".
    const QString single = category.left(category.size() - 1);
    // Host and category are escaped, so a dot in the host matches only a dot.
    const QString rest = QRegExp::escape(settings.catalogueSiteHost) + QStringLiteral("/\\w{2}/") +
                         QRegExp::escape(category) + QLatin1Char('/') + QRegExp::escape(single) +
                         QStringLiteral("/\\d+");
    for (const QString& scheme : {QStringLiteral("https://"), QStringLiteral("http://")}) {
        QRegExp expression(QRegExp::escape(scheme) + rest, Qt::CaseSensitive, QRegExp::RegExp);
        if (expression.indexIn(link) >= 0) {
            const QString match = expression.cap(0);
            // The match ends in digits, so what follows its last slash is the whole number.
            return match.mid(match.lastIndexOf(QLatin1Char('/')) + 1);
        }
        // Leaves after the https attempt, so a plain http link counts only with `allowPlain`.
        if (!allowPlain) {
            break;
        }
    }
    return QString();
}
