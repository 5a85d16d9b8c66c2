// The toolbox: construction, the string helpers and link lists scripts
// call, checked values and the image fetches.
#include "online/CParserTools.h"

#include "online/FieldMappingCache.h"

#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/OnlineSettings.h"
#include "online/ParserToolsScript.h"
#include "online/ScriptSandbox.h"
#include "platform/LocalAddress.h"
#include "platform/NetworkAccess.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

CParserTools::CParserTools(QWidget* parent) : QWidget(parent) {}

CParserTools::~CParserTools() = default;

// The plain toolbox is published only when no dialog has published its own before. The returned
// reference is good until the next publishScriptTools(), which replaces the sandbox.
ScriptSandbox& CParserTools::jsEngine() {
    if (!m_jsEngine) {
        publishScriptTools(std::make_unique<ParserToolsScript>(this));
    }
    return *m_jsEngine;
}

void CParserTools::publishScriptTools(std::unique_ptr<ParserToolsScript> script) {
    // The old sandbox holds a pointer to the old tools, so it must go before they are replaced.
    m_jsEngine.reset();
    m_scriptTools = std::move(script);
    m_jsEngine = std::make_unique<ScriptSandbox>(m_scriptTools.get());
    ParserToolsScript::publish(*m_jsEngine->engine(), m_scriptTools.get());
}

QByteArray CParserTools::userAgent() const {
    return OnlineSettings::from(dataFile ? dataFile->settings : nullptr).desktopUserAgent.toUtf8();
}

QString CParserTools::fetchRefusal(const QUrl& url) const {
    const QString stopped = ScriptSandbox::stopReason();
    if (!stopped.isEmpty()) {
        return stopped;
    }
    // The settings are read once here, so the connection gate and the refusal below go by the same
    // list of hosts.
    const OnlineSettings settings = fetchSettings();
    gateListing.set(OnlineNet::listedHosts(settings));
    return OnlineNet::scriptFetchRefusal(url, settings);
}

OnlineSettings CParserTools::fetchSettings() const {
    return OnlineSettings::from(dataFile ? dataFile->settings : nullptr);
}

void CParserTools::guardPage(CWebPage* page) {
    // The page calls the function at later requests, perhaps after this object is gone, so it
    // holds a guarded pointer instead of this.
    const QPointer<const CParserTools> self(this);
    page->requestGuard()->setListedHosts(
        [self] { return self ? OnlineNet::listedHosts(self->fetchSettings()) : QStringList(); });
}

QString CParserTools::getRecName() {
    return recName;
}

QString CParserTools::getRecCode() {
    return recCode;
}

void CParserTools::setUrlScr(const QString& url) {
    urlScr = url;
}

void CParserTools::appendToAhref(const QString& val) {
    ahref.append(val);
}

void CParserTools::appendToAhrefi(const QString& val) {
    ahrefi.append(val);
}

void CParserTools::appendToAhreftext(const QString& val) {
    ahreftext.append(val);
}

// Fetches the picture of the last image link and uses the link up, whether
// or not its picture came. A call made while an earlier one waits aborts
// the earlier one's request.
void CParserTools::appendToAhrefpx() {
    // Scripts can call in again while waitForReply() below is still waiting; pageReply is how the
    // new call finds the request of the earlier one.
    if (pageReply) {
        pageReply->abort();
    }
    if (ahrefi.isEmpty()) {
        return;
    }
    const QUrl url = QUrl(ahrefi.last(), QUrl::TolerantMode);
    if (hxplatform::isWebUrl(url) && fetchRefusal(url).isEmpty()) {
        hxplatform::NetworkAccess nam(hxplatform::ReplyKind::Picture);
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", userAgent());
        request.setRawHeader("Accept", OnlineNet::kAcceptHeader);
        QNetworkReply* reply = nam.get(request);
        pageReply = reply;
        OnlineNet::waitForReply(reply, 5000, hxplatform::ReplyKind::Picture);
        // A reply that has not finished within the wait is not read; the abort below ends it.
        if (reply->isFinished()) {
            const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Picture);
            if (body.ok()) {
                // An empty list means a new set of pictures, which starts with a fresh budget.
                if (ahrefpx.isEmpty()) {
                    m_linkPictures.reset();
                }
                // The pixmap is a second copy of the picture's pixels.
                const QImage image = m_linkPictures.decode(body.bytes, QSize(), 4);
                if (image.isNull()) {
                    qCDebug(lcOnline).noquote() << "link picture left out:" << m_linkPictures.refusal();
                }
                // An undecodable picture still adds a null pixmap, whereas a refused address or a
                // failed reply adds no entry.
                ahrefpx.append(QPixmap::fromImage(image));
            }
        }
        reply->abort();
        // A call that came in during the wait may have stored its own reply here, which must not
        // be cleared.
        if (pageReply == reply) {
            pageReply = nullptr;
        }
    }
    // Tested again because a call during the wait may have used up the last link.
    if (!ahrefi.isEmpty()) {
        ahrefi.removeLast();
    }
}

QString CParserTools::getWebTagName() {
    qCDebug(lcOnline) << "qt5 not support CParserTools::getWebTagName() ";
    return QString();
}

QString CParserTools::getAttribute(const QString&, int) {
    qCDebug(lcOnline) << "qt5 not support ";
    return QString();
}

QString CParserTools::getPlainText(int) {
    // No page is ever attached to the toolbox.
    return QString();
}

int CParserTools::elementIsNull(int) {
    qCDebug(lcOnline) << "qt5 not support CParserTools::elementIsNull(int level)";
    return 0;
}

QString CParserTools::getPWebTagName(int) {
    qCDebug(lcOnline) << "qt5 not support CParserTools::getPWebTagName(int level)";
    return QString();
}

QString CParserTools::getPAttribute(const QString&, int) {
    qCDebug(lcOnline) << "qt5 not support CParserTools::getPAttribute(QString tag, int level)";
    return QString();
}

// Compares whole entries, not parts of them. A nonzero caseSensitivity means case matters, whereas
// in strContains() the value 1 means it does not. An unknown key gives false and adds no entry.
bool CParserTools::isAddVal(const QString& key, const QString& val, int caseSensitivity) {
    return checkValues.value(key).contains(val, caseSensitivity != 0 ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void CParserTools::addCheckVal(const QString& key, const QString& val) {
    checkValues[key].append(val);
}

// m is a switch, not a position: any nonzero value starts the search at index 1. Looking for "ab"
// in "abab" gives 0 with m = 0, and 2 with m = 1 or m = 5.
int CParserTools::indexOf(const QString& str, const QString& val, int m) {
    return str.indexOf(val, m != 0 ? 1 : 0);
}

// A negative position gives an empty text here, while strLeft() returns the whole text for a
// negative length.
QString CParserTools::truncate(const QString& str, int pos) {
    return pos < 0 ? QString() : str.left(pos);
}

int CParserTools::strSize(const QString& str) {
    return str.size();
}

QString CParserTools::strAt(const QString& str, int i) {
    return i >= 0 && i < str.size() ? QString(str.at(i)) : QString();
}

QString CParserTools::simplified(const QString& str) {
    return str.simplified();
}

int CParserTools::startsWith(const QString& str, const QString& with) {
    return str.startsWith(with, Qt::CaseInsensitive) ? 1 : 0;
}

int CParserTools::endsWith(const QString& str, const QString& with) {
    return str.endsWith(with, Qt::CaseInsensitive) ? 1 : 0;
}

// The separator comes first here but second in splitAt(). Mode 0 keeps empty parts and mode 1
// skips them: "a,,b" split at "," counts 3 or 2. Any other mode gives 0.
int CParserTools::splitSize(const QString& val, const QString& str, int mode) {
    if (mode != 0 && mode != 1) {
        return 0;
    }
    return str.split(val, mode == 0 ? Qt::KeepEmptyParts : Qt::SkipEmptyParts).size();
}

QString CParserTools::splitAt(const QString& str, const QString& val, int i, int mode) {
    if (mode != 0 && mode != 1) {
        return QString();
    }
    // The index counts the parts that are left after skipping: part 1 of "a,,b" is empty in mode 0
    // and "b" in mode 1. An index out of range gives an empty text.
    return str.split(val, mode == 0 ? Qt::KeepEmptyParts : Qt::SkipEmptyParts).value(i);
}

QString CParserTools::replace(const QString& str, const QString& before, const QString& after) {
    // Works on a copy, as QString::replace() changes its object. Every occurrence is replaced,
    // whatever its case.
    return QString(str).replace(before, after, Qt::CaseInsensitive);
}

int CParserTools::chrIsDigit(const QString& str) {
    if (str.isEmpty()) {
        return 0;
    }
    const QChar c = str.at(0);
    const bool ascii = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Judges the first character only. Decimal digits of other scripts count, such as the
    // Arabic-Indic three (U+0663), but the superscript two (U+00B2) does not, being of another
    // number category.
    return ascii || (c.unicode() > 127 && c.category() == QChar::Number_DecimalDigit) ? 1 : 0;
}

QString CParserTools::strLower(const QString& str) {
    return str.toLower();
}

QString CParserTools::strLeft(const QString& str, int val) {
    return val < 0 ? str : str.left(val);
}

QString CParserTools::strRight(const QString& str, int val) {
    return val < 0 ? str : str.right(val);
}

QString CParserTools::strChop(const QString& str, int val) {
    if (val < 0) {
        return str;
    }
    // Removing 1 from "abcd" gives "abc"; removing 4 or more gives an empty text.
    return val >= str.size() ? QString() : str.left(str.size() - val);
}

QString CParserTools::strNumOnly(const QString& str) {
    // Separators stay and all else goes, the sign included: "EUR 1,250.00" becomes "1,250.00" and
    // "-5" becomes "5".
    static const QRegularExpression notNumber(QStringLiteral("[^0-9,.]"));
    return QString(str).remove(notNumber);
}

QString CParserTools::strMid(const QString& str, int i, int len) {
    // A start equal to the length is allowed and gives an empty text. A negative len means up to
    // the end.
    if (i < 0 || i > str.size()) {
        return QString();
    }
    return str.mid(i, len < 0 ? -1 : len);
}

bool CParserTools::strContains(const QString& str, const QString& val, int caseSensitivity) {
    return str.contains(val, caseSensitivity == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

void CParserTools::strSave(int num, const QString& str) {
    strSlots.insert(num, str);
}

QString CParserTools::strGet(int num) {
    // Reading empties the slot, so a second strGet() with the same number returns an empty text
    // unless strSave() has filled it again.
    return strSlots.take(num);
}

void CParserTools::outDebug(const QString& str) {
    qCDebug(lcOnline) << str;
}

void CParserTools::outDebug(int number) {
    qCDebug(lcOnline) << QString::number(number);
}

void CParserTools::getImg(const QString& url) {
    fetchImage(imgManager, url);
}

void CParserTools::getImg2(const QString& url) {
    fetchImage(imgManager2, url);
}

// The request goes out at once, or once fewer than maxOpenPictureFetches
// are open, and is answered later through the manager's finished signal
// (connected by the dialog). A refused address sends nothing and is
// answered like a failed request, on a later turn of the event loop, so
// loadedImage() still comes once after the last answer.
void CParserTools::fetchImage(QNetworkAccessManager* manager, const QString& url) {
    // Returns before the fetch is counted, so a call without a manager brings no answer.
    if (!manager) {
        return;
    }
    const QUrl address(QString::fromUtf8(QByteArray::fromPercentEncoding(url.toUtf8())), QUrl::StrictMode);
    // Counted before the outcome is known: refused, waiting and sent fetches are all answered
    // through imageAnswered(), which takes one off each time.
    ++pendingImages;
    const int open = openImageFetches();
    // With 4 fetches open and 60 waiting, the next one is answered as failed.
    const bool full = open >= maxOpenPictureFetches && m_waitingImages.size() >= maxWaitingPictureFetches;
    if (full || !hxplatform::isWebUrl(address) || !fetchRefusal(address).isEmpty()) {
        if (full) {
            qCWarning(lcOnline) << "image not fetched:" << maxOpenPictureFetches + maxWaitingPictureFetches
                                << "picture fetches already open or waiting";
        } else {
            qCDebug(lcOnline) << "image not fetched, not a web address or a local one";
        }
        QTimer::singleShot(0, this, [this] { imageAnswered(nullptr); });
        return;
    }
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", userAgent());
    request.setRawHeader("Accept", OnlineNet::kAcceptHeader);
    if (open >= maxOpenPictureFetches) {
        // The manager is kept with the request, since getImg() and getImg2() send through
        // different ones and the answer arrives by the signal of the one that sent it.
        m_waitingImages.append({manager, request});
        return;
    }
    sendImageRequest(manager, request);
}

void CParserTools::sendImageRequest(QNetworkAccessManager* manager, const QNetworkRequest& request) {
    QNetworkReply* reply = manager->get(request);
    m_openImages.append(reply);
    hxplatform::boundReply(reply, hxplatform::ReplyKind::Picture);
}

int CParserTools::openImageFetches() {
    // A guarded pointer turns null when its reply is deleted, and such entries are dropped before
    // counting. Code that needs the number of open fetches must call this instead of taking the
    // list's size.
    m_openImages.removeAll(QPointer<QNetworkReply>());
    return m_openImages.size();
}

// Has to run while the manager still exists, because the comparison goes by its address. Each
// entry taken out lowers pendingImages, as its answer will not come. loadedImage() is not emitted
// here, even when the count reaches zero.
void CParserTools::dropPictureFetches(const QNetworkAccessManager* manager) {
    int dropped = 0;
    for (auto it = m_openImages.begin(); it != m_openImages.end();) {
        if (!*it || (*it)->manager() == manager) {
            it = m_openImages.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    for (auto it = m_waitingImages.begin(); it != m_waitingImages.end();) {
        if (!it->manager || it->manager == manager) {
            it = m_waitingImages.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    pendingImages = qMax(0, pendingImages - dropped);
}

void CParserTools::imreplyFinished(QNetworkReply* reply) {
    imageAnswered(reply);
}

void CParserTools::imreplyFinished2(QNetworkReply* reply) {
    imageAnswered(reply);
}

void CParserTools::takeFoundPicture(const QByteArray& bytes) {
    // An empty list means the earlier pictures were taken or dropped, so the budget starts anew.
    if (foundImages.isEmpty()) {
        m_foundPictures.reset();
    }
    const QImage image = m_foundPictures.decode(bytes);
    if (image.isNull()) {
        qCDebug(lcOnline).noquote() << "found picture left out:" << m_foundPictures.refusal();
        return;
    }
    foundImages.append(image);
}

void CParserTools::imageAnswered(QNetworkReply* reply) {
    if (reply) {
        // Frees the slot of this fetch before the loop below looks for room. A null reply stands
        // for a fetch that was not sent and holds no slot.
        m_openImages.removeAll(reply);
        const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Picture);
        // Deleted later, not at once, because this can run inside a signal that concerns this very
        // reply.
        reply->deleteLater();
        if (!body.bytes.isEmpty()) {
            takeFoundPicture(body.bytes);
        }
    }
    // The bytes of this answer are let go before the next fetch starts.
    while (openImageFetches() < maxOpenPictureFetches && !m_waitingImages.isEmpty()) {
        const WaitingFetch next = m_waitingImages.takeFirst();
        // Once the scripts are stopped, or when a manager is gone, a waiting fetch is answered
        // without being sent. This goes through a timer because a direct call would enter this
        // loop again from within. Each answer still counts pendingImages down.
        if (!next.manager || !ScriptSandbox::stopReason().isEmpty()) {
            QTimer::singleShot(0, this, [this] { imageAnswered(nullptr); });
            continue;
        }
        sendImageRequest(next.manager, next.request);
    }
    // The test for zero comes first because dropPictureFetches() may already have lowered the
    // count; a late answer then neither makes it negative nor emits the signal again.
    if (pendingImages > 0 && --pendingImages == 0) {
        emit loadedImage();
    }
}
