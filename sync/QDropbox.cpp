/*
 * Sends numbered requests to the cloud drive's API and routes replies to the step that fits the
 * kind recorded for their number. sendRequestPro() checks the address, sends, and files a record;
 * the caller then sets the record's kind. When the reply finishes, networkReplyFinished() passes
 * it to requestFinished(), which tries error statuses, JSON steps, redirects and plain steps in
 * turn. Blocking calls sit in a nested event loop kept in mWaits under the request number, and a
 * step or an error ends that loop. One reply can thus be handled inside the handling of another.
 */
#include "sync/QDropbox.h"

#include "platform/BoundedReply.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

namespace {

// Kinds whose error replies end the running wait.
bool releasesWait(int kind) {
    switch (kind) {
    case QDropbox::ReqRequestTokenWait:
    case QDropbox::ReqAccessTokenWait:
    case QDropbox::ReqAccountInfoWait:
    case QDropbox::ReqMetadataWait:
    case QDropbox::ReqRevisionsWait:
    case QDropbox::ReqSpaceUsage:
    case QDropbox::ReqSpaceUsageWait:
        return true;
    default:
        return false;
    }
}

// Publishes the parse of the reply being dispatched for the time of its
// dispatch (dispatches nest when a handler waits).
class DispatchParse {
public:
    // m_previous must read the slot before the body overwrites it. With reply A in dispatch and
    // reply B handled inside a nested wait, the slot goes A, B, and back to A; setting it to null
    // instead would rob A's remaining steps of their parse.
    DispatchParse(QDropboxJson*& slot, QDropboxJson* parse) : m_slot(slot), m_previous(slot) { slot = parse; }
    ~DispatchParse() { m_slot = m_previous; }
    DispatchParse(const DispatchParse&) = delete;
    DispatchParse& operator=(const DispatchParse&) = delete;

private:
    QDropboxJson*& m_slot;
    QDropboxJson* m_previous;
};

} // namespace

QDropbox::QDropbox(QString key, QString sharedSecret, OAuthMethod method, QString url, QObject* parent)
    : QObject(parent), mNetworkManager(hxplatform::ReplyKind::CloudApi, hxplatform::ConnectionGate::Reach::Endpoint, this) {
    construct(std::move(key), std::move(sharedSecret), method, url);
}

QDropbox::QDropbox(QObject* parent) : QObject(parent), mNetworkManager(hxplatform::ReplyKind::CloudApi, hxplatform::ConnectionGate::Reach::Endpoint, this) {
    construct(QString(), QString(), SignPlainText, sDropboxEndpoints().apiHost);
}

QDropbox::~QDropbox() = default;

void QDropbox::construct(QString key, QString sharedSecret, OAuthMethod method, const QString& url) {
    qRegisterMetaType<QDropbox::Error>("QDropbox::Error");
    clearError();
    mAppKey = std::move(key);
    mAppSharedSecret = std::move(sharedSecret);
    mAuthMethod = method;
    setApiVersion(QStringLiteral("1.0"));
    setApiUrl(url);
    const sDropboxEndpoints defaults;
    mContentUrl = dropboxBaseUrl(defaults.contentHost);
    mAuthUrl = dropboxBaseUrl(defaults.authHost);
    connect(&mNetworkManager, &QNetworkAccessManager::finished, this, &QDropbox::networkReplyFinished);
}

void QDropbox::setEndpoints(const sDropboxEndpoints& endpoints) {
    mAppKey = endpoints.appKey;
    mAppSharedSecret = endpoints.appSecret;
    mPlaceholderToken = endpoints.placeholderToken;
    setApiUrl(endpoints.apiHost);
    setContentUrl(endpoints.contentHost);
    setAuthUrl(endpoints.authHost);
}

void QDropbox::setApiVersion(const QString& version) {
    if (version != QLatin1String("1.0")) {
        setError(ErrApiVersion, QStringLiteral("Only version 1.0 is supported."));
        return;
    }
    mApiVersion = version;
}

// A refused host leaves mApiUrl empty. apiEndpoint() then gives an empty URL, sendRequestPro()
// answers -1 for it, and waitFor() returns at once on that number, so a bad setting ends in an
// error and not in a hang.
void QDropbox::setApiUrl(const QString& host) {
    mApiUrl = dropboxBaseUrl(host);
    prepareApiUrl();
}

void QDropbox::prepareApiUrl() {
    // A bare host name is reached over https; dropboxBaseUrl already refused
    // every other scheme but http to a loopback address.
    if (!mApiUrl.isEmpty() && mApiUrl.scheme().isEmpty()) {
        mApiUrl.setScheme(QStringLiteral("https"));
    }
}

void QDropbox::setAuthMethod(OAuthMethod method) {
    mAuthMethod = method;
    prepareApiUrl();
}

void QDropbox::clearError() {
    mErrorCode = ErrNone;
    mErrorText.clear();
}

// The code and text are stored in any case; only the signal is held back. An expired token is
// never announced through errorOccured(), since tokenExpired() or the re-login step deals with it.
void QDropbox::setError(Error code, const QString& text, bool emitSignal) {
    mErrorCode = code;
    mErrorText = text;
    if (emitSignal && code != ErrNone && code != ErrTokenExpired) {
        emit errorOccured(code);
    }
}

bool QDropbox::isWaiting() const {
    return !mWaits.isEmpty();
}

QString QDropbox::bearerText() const {
    return !mToken.isEmpty() ? mToken : mTokenSecret;
}

QUrl QDropbox::apiEndpoint(const QString& path) const {
    if (mApiUrl.isEmpty()) {
        return QUrl();
    }
    return QUrl(mApiUrl.toString(QUrl::StripTrailingSlash) + path);
}

int QDropbox::sendRequest(QUrl request, QString method, QByteArray body, QString host, QString contentType,
                          QString headerName, QString headerValue) {
    QMap<QString, QString> headers;
    if (!headerName.isEmpty()) {
        headers.insert(headerName, headerValue);
    }
    return sendRequestPro(std::move(request), std::move(method), headers, std::move(body), std::move(host),
                          std::move(contentType));
}

int QDropbox::sendRequestPro(QUrl request, QString method, QMap<QString, QString> headers, QByteArray body,
                             QString host, QString contentType) {
    mAborted = false;
    if (host.trimmed().isEmpty()) {
        host = mApiUrl.host();
    }
    if (method != QLatin1String("GET") && method != QLatin1String("POST")) {
        setError(ErrQueryMethod, QStringLiteral("The provided query method is unknown."));
        return -1;
    }
    // Only the configured endpoints' kind of address is reached: https, or
    // http to a loopback address (a redirect may name any other).
    if (!request.isValid() || dropboxBaseUrl(request.toString(QUrl::RemovePath | QUrl::RemoveQuery)).isEmpty()) {
        // Query and user info are cut from this text and from the log line below, because a query
        // can hold an argument or a signature.
        setError(ErrNetwork, QStringLiteral("The address %1 may not be reached.")
                                 .arg(request.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
        return -1;
    }
    QNetworkRequest netRequest(request);
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        netRequest.setRawHeader(it.key().toLocal8Bit(), it.value().toLocal8Bit());
    }
    qDebug() << "QDropbox::sendRequestPro" << method << request.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    QNetworkReply* reply = nullptr;
    if (method == QLatin1String("GET")) {
        reply = mNetworkManager.get(netRequest);
    } else {
        if (!contentType.isEmpty()) {
            netRequest.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        }
        reply = mNetworkManager.post(netRequest, body);
    }
    hxplatform::boundReply(reply, hxplatform::ReplyKind::CloudApi);
    mCurrentReply = reply;
    // Numbers start at 1, which leaves 0 for an unknown reply and -1 for nothing sent. The new
    // record has kind ReqNone; the caller sets the kind after the return and before control goes
    // back to the event loop, where the reply is handled.
    const int nr = ++mLastRequestNumber;
    mReplyNumbers.insert(reply, nr);
    RequestRecord& record = mRequests[nr];
    record.method = method;
    record.host = host;
    return nr;
}

void QDropbox::networkReplyFinished(QNetworkReply* rply) {
    const int nr = mReplyNumbers.value(rply, 0);
    const QString stopped = hxplatform::boundError(rply);
    // Replies that were aborted, closed or stopped by a bound never reach requestFinished(). Only
    // a bound ends a wait here, since abortConnection() ends the waits itself, and the error is
    // set first so that the woken caller finds it.
    if (mAborted || !rply->isOpen() || !stopped.isEmpty()) {
        if (!stopped.isEmpty() && !mAborted) {
            // Too large or too slow: the wait for it ends with the reason.
            setError(ErrNetwork, stopped);
            stopWait(nr);
        }
        mLastHandledNr = nr;
        mReplyNumbers.remove(rply);
        if (rply == mCurrentReply) {
            mCurrentReply = nullptr;
        }
        rply->deleteLater();
        emit networkReplyFinishedProcessed(false);
        return;
    }
    requestFinished(nr, rply);
    mLastHandledNr = nr;
    // Replies are released once handled, so their bodies do not pile up.
    mReplyNumbers.remove(rply);
    if (rply == mCurrentReply) {
        mCurrentReply = nullptr;
    }
    rply->deleteLater();
    emit networkReplyFinishedProcessed(true);
}

void QDropbox::parseReply(QDropboxJson& json, const QString& text) {
    json.parseString(text);
}

// The order of the checks decides who gets the reply, and a step that takes it ends the function.
// A reply taken by an error status or a JSON step leaves before operationFinished() is emitted;
// that signal is for replies that get as far as the end.
void QDropbox::requestFinished(int nr, QNetworkReply* rply) {
    if (!rply->isOpen() || mAborted) {
        return;
    }
    QByteArray bytes = hxplatform::readReply(rply, hxplatform::ReplyKind::CloudApi).bytes;
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    const QString text = QString::fromUtf8(bytes);
    // A reply without an HTTP answer gives 0 here, which handleErrorStatus() lets through to the
    // check of rply->error() below.
    const int status = rply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    mDispatchNr = nr;

    // The error statuses come first, so that a refused token with a JSON
    // body still starts the re-login step.
    if (handleErrorStatus(nr, status)) {
        return;
    }
    // The reply is parsed once here; the parse steps take this parse.
    QDropboxJson parsed;
    parseReply(parsed, text);
    // Declared after parsed and so destroyed before it: mDispatchJson never points at a parse that
    // is gone.
    DispatchParse dispatchParse(mDispatchJson, &parsed);
    // The JSON step comes before the check of rply->error(), because some answers it needs, such
    // as shared_link_already_exists, arrive with status 409, which Qt reports as an error.
    if (parsed.isValid() && runJsonStep(nr, mRequests[nr].kind, text)) {
        return;
    }
    if (text.contains(QLatin1String("Access token not found."))) {
        setError(ErrTokenExpired, QString(), false);
        emit tokenExpired();
        checkReleaseEventLoop(nr);
        return;
    }
    if (rply->error() != QNetworkReply::NoError) {
        setError(ErrNetwork, QStringLiteral("%1 - %2").arg(int(rply->error())).arg(replyErrorText(rply)));
        // Waiting longer would only wait for the owner's guard timer.
        stopEventLoop();
        return;
    }
    if (mRequests[nr].kind == ReqDiscard) {
        mRequests.remove(nr);
        return;
    }
    if (status == 302) {
        followRedirect(nr, rply);
        return;
    }
    // The reply to a followed redirect counts as the reply to the request it stands for. If
    // request 7 was answered with 302 and request 8 sent in its place, record 8 is removed here
    // and the rest runs for 7, so parse steps that stop a wait find the loop filed under 7.
    if (mRequests[nr].kind == ReqRedirect) {
        const int linked = mRequests[nr].linkedRequest;
        mRequests.remove(nr);
        nr = linked;
        mDispatchNr = nr;
    }
    const int kind = mRequests[nr].kind;
    if (!runStatusStep(kind, text)) {
        setError(ErrStrayReply, QStringLiteral("Received a response to an unknown request"));
    }
    if (kind == ReqLoginPage) {
        mFollowUps[0] = nr;
        return;
    }
    const int followUp = mFollowUps.value(nr, 0);
    if (followUp != 0) {
        emit operationFinished(mFollowUps.value(followUp));
        mFollowUps.remove(followUp);
    }
    mFollowUps.remove(nr);
    mRequests.remove(nr);
    emit operationFinished(nr);
}

// True means the status has settled the reply and its body is not parsed. Statuses not listed, 409
// and 302 among them, go on to the later checks.
bool QDropbox::handleErrorStatus(int nr, int status) {
    switch (status) {
    case 400:
        setError(ErrBadRequest, QString());
        mRequestListFolderSuccess = false;
        // With the flag off, one 400 passes without a re-login. The flag is switched on again
        // below, so a caller that wants this must clear it anew after each 400.
        if (mNeedLoginRequestIfAuthFailed) {
            reLogin();
        }
        mNeedLoginRequestIfAuthFailed = true;
        break;
    case 401:
        setError(ErrTokenExpired, QString(), false);
        reLogin();
        break;
    case 403:
        setError(ErrForbidden, QString());
        break;
    case 404:
        emit fileNotFound();
        break;
    case 405:
        setError(ErrMethodNotAllowed, QString());
        break;
    case 503:
        setError(ErrServiceUnavailable, QString());
        break;
    case 507:
        setError(ErrInsufficientStorage, QString());
        break;
    default:
        return false;
    }
    checkReleaseEventLoop(nr);
    return true;
}

bool QDropbox::runJsonStep(int nr, int kind, const QString& text) {
    const bool errorSummary = text.contains(QLatin1String("error_summary"));
    switch (kind) {
    case ReqAccessToken:
    case ReqAccessTokenWait:
        responseBlockingAccessToken(text);
        return true;
    case ReqAccountInfo:
        parseAccountInfo(text);
        return true;
    case ReqAccountInfoWait:
        parseBlockingAccountInfo(text);
        return true;
    case ReqMetadata:
        parseMetadata(text);
        mRequestListFolderSuccess = true;
        return true;
    case ReqMetadataWait:
        parseBlockingMetadata(text);
        mRequestListFolderSuccess = true;
        return true;
    case ReqSharedLink:
    case ReqSharedLinkWait:
        if (!errorSummary) {
            parseBlockingSharedLink(text);
            return true;
        }
        if (text.contains(QLatin1String("shared_link_already_exists"))) {
            // The existing link's settings answer with the link; the wait
            // of this request ends once that answer is in.
            requestGetSharedLink(mLastSharedLinkPath, kind == ReqSharedLinkWait);
            stopWait(nr);
            return true;
        }
        return false;
    case ReqLinkSettings:
    case ReqLinkSettingsWait:
        if (errorSummary) {
            return false;
        }
        parseBlockingSharedLink(text);
        return true;
    case ReqSpaceUsage:
        parseSpaceUsage(text);
        return true;
    case ReqSpaceUsageWait:
        parseBlockingSpaceUsage(text);
        return true;
    default:
        return false;
    }
}

// Gets replies that no JSON step took, for example a body that is not valid JSON. The revision
// kinds are handled only here. False makes requestFinished() report a stray reply.
bool QDropbox::runStatusStep(int kind, const QString& text) {
    switch (kind) {
    case ReqRequestToken:
        responseTokenRequest(text);
        return true;
    case ReqLoginPage:
        responseDropboxLogin(text, mDispatchNr);
        return true;
    case ReqAccessToken:
        responseAccessToken(text);
        return true;
    case ReqAccountInfo:
        parseAccountInfo(text);
        return true;
    case ReqRequestTokenWait:
        responseBlockedTokenRequest(text);
        return true;
    case ReqAccessTokenWait:
        responseBlockingAccessToken(text);
        return true;
    case ReqMetadata:
        parseMetadata(text);
        return true;
    case ReqAccountInfoWait:
        parseBlockingAccountInfo(text);
        return true;
    case ReqMetadataWait:
        parseBlockingMetadata(text);
        return true;
    case ReqSharedLink:
        parseSharedLink(text);
        return true;
    case ReqSharedLinkWait:
        parseBlockingSharedLink(text);
        return true;
    case ReqRevisions:
        parseRevisions(text);
        return true;
    case ReqRevisionsWait:
        parseBlockingRevisions(text);
        return true;
    default:
        return false;
    }
}

void QDropbox::followRedirect(int nr, QNetworkReply* reply) {
    const RequestRecord record = mRequests.value(nr);
    // Location may be relative, so it is resolved against the address that answered. The old
    // record stays, because the new one points to it through linkedRequest and waitedNumber()
    // needs both.
    const QUrl location = reply->url().resolved(
        QUrl(QString::fromUtf8(reply->rawHeader("Location")), QUrl::StrictMode));
    const int next = sendRequest(location, record.method, QByteArray(), record.host,
                                 QStringLiteral("application/x-www-form-urlencoded"), QString(), QString());
    if (next > 0) {
        mRequests[next].kind = ReqRedirect;
        mRequests[next].linkedRequest = nr;
    }
}

// Every blocking call waits in a loop of its own, ended by the handling of
// its own reply (or a reply that continues it after a redirect), so a call
// made from a handler inside another wait waits for its own answer too.
void QDropbox::waitFor(int nr) {
    if (nr < 0) {
        return; // nothing was sent: nothing to wait for
    }
    QEventLoop loop;
    // The map holds the address of a local loop, so the entry must be removed before this function
    // returns. A wait that follows straight after the send cannot miss its reply, since replies
    // come in through the event loop.
    mWaits.insert(nr, &loop);
    loop.exec();
    mWaits.remove(nr);
    mCurrentReply = nullptr;
}

void QDropbox::startEventLoop() {
    waitFor(mLastRequestNumber);
}

int QDropbox::waitedNumber(int nr) const {
    // Follows redirects back to the request that was waited for: with 8 linked to 7, both 8 and 7
    // give 7. The cap of 8 hops ends the walk even if the links ran in a circle.
    for (int hops = 0; hops < 8 && mRequests.value(nr).kind == ReqRedirect; ++hops) {
        nr = mRequests.value(nr).linkedRequest;
    }
    return nr;
}

void QDropbox::stopWait(int nr) {
    // A request without a running wait gives a null loop and nothing happens, so steps may call
    // this for non-blocking requests too.
    if (QEventLoop* loop = mWaits.value(waitedNumber(nr))) {
        loop->exit(0);
        mCurrentReply = nullptr;
    }
}

void QDropbox::stopEventLoop() {
    stopWait(mDispatchNr);
}

void QDropbox::checkReleaseEventLoop(int nr) {
    if (releasesWait(mRequests.value(waitedNumber(nr)).kind)) {
        stopWait(nr);
    }
}

void QDropbox::abortConnection() {
    // The flag is set and mCurrentReply cleared before abort(), because abort() can emit
    // finished() before it returns and networkReplyFinished() must then see the aborted state.
    // Quitting every loop afterwards releases nested waits as well, including those whose reply is
    // not the current one.
    mAborted = true;
    if (mCurrentReply) {
        QNetworkReply* reply = mCurrentReply;
        mCurrentReply = nullptr;
        reply->abort();
    }
    for (QEventLoop* loop : qAsConst(mWaits)) {
        loop->quit();
    }
    mCurrentReply = nullptr;
}
