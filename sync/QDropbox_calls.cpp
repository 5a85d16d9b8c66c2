// The API calls of the cloud client: folder listing, metadata, shared links,
// revisions, account and space usage, their parse steps and the waiting
// operations built on them.
#include "sync/QDropbox.h"


#include <QDebug>

namespace {

// A text as the inside of a JSON string literal (the templates hold the
// quotes), so quotes and backslashes in a path name that path only.
QString callJsonInside(const QString& text) {
    const QString quoted = QDropboxJson::quote(text);
    return quoted.mid(1, quoted.size() - 2);
}

QString withLeadingSlash(const QString& path) {
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

const QString kJson = QStringLiteral("application/json");

} // namespace

int QDropbox::sendApiCall(const QString& url, const QByteArray& body, const QString& contentType, int kind,
                          bool wait) {
    clearError();
    const QString bearer = QStringLiteral("Bearer ") + bearerText();
    const int nr = sendRequest(QUrl(url), QStringLiteral("POST"), body, QString(), contentType,
                               QStringLiteral("Authorization"), bearer);
    if (nr > 0) {
        mRequests[nr].kind = kind;
    }
    if (wait) {
        waitFor(nr);
    }
    return nr;
}

void QDropbox::requestListFolder(QString path, bool wait, bool keepLoginFlag) {
    sendListFolder(path, wait, keepLoginFlag);
}

int QDropbox::sendListFolder(QString path, bool wait, bool keepLoginFlag) {
    path = withLeadingSlash(path);
    // The leading blank and the 47 blanks are what the service has always
    // been sent; they do no harm in JSON.
    const QString body = QStringLiteral(" { \"path\" : \"") + callJsonInside(path) +
                         QStringLiteral("\", \"include_media_info\" : false, \"recursive\": false,") +
                         QString(47, QLatin1Char(' ')) +
                         QStringLiteral("\"include_deleted\" : false, \"include_has_explicit_shared_members\" : false }");
    mRequestListFolderSuccess = false;
    if (!keepLoginFlag) {
        mNeedLoginRequestIfAuthFailed = false;
    }
    return sendApiCall(apiEndpoint(QStringLiteral("/2/files/list_folder")).toString(), body.toUtf8(), kJson,
                wait ? ReqMetadataWait : ReqMetadata, wait);
}

void QDropbox::requestMetadata(QString path, bool wait, bool keepLoginFlag) {
    sendMetadata(path, wait, keepLoginFlag);
}

int QDropbox::sendMetadata(QString path, bool wait, bool keepLoginFlag) {
    // The path goes into the body as a JSON string, not percent-encoded: the
    // service reads the body as it stands, so an encoded "#" or blank would
    // name another file.
    path = withLeadingSlash(path);
    const QString body = QStringLiteral("{\"path\":\"") + callJsonInside(path) +
                         QStringLiteral("\",\"include_media_info\":true,\"include_deleted\":false,"
                                        "\"include_has_explicit_shared_members\":false}");
    if (!keepLoginFlag) {
        mNeedLoginRequestIfAuthFailed = false;
    }
    return sendApiCall(apiEndpoint(QStringLiteral("/2/files/get_metadata")).toString(), body.toUtf8(), kJson,
                wait ? ReqMetadataWait : ReqMetadata, wait);
}

void QDropbox::requestSharedLink(QString path, bool wait) {
    sendSharedLink(path, wait);
}

int QDropbox::sendSharedLink(QString path, bool wait) {
    mLastSharedLinkPath = path;
    const QString body = QStringLiteral("{\"path\":\"") + callJsonInside(path) +
                         QStringLiteral("\",\"settings\":{\"requested_visibility\":\"public\"}, \"short_url\": false}");
    return sendApiCall(apiEndpoint(QStringLiteral("/2/sharing/create_shared_link_with_settings")).toString(), body.toUtf8(),
                kJson, wait ? ReqSharedLinkWait : ReqSharedLink, wait);
}

void QDropbox::requestGetSharedLink(QString path, bool wait) {
    sendGetSharedLink(path, wait);
}

int QDropbox::sendGetSharedLink(QString path, bool wait) {
    const QString body = QStringLiteral("{\"path\":\"") + callJsonInside(path) +
                         QStringLiteral("\",\"settings\":{\"requested_visibility\":\"public\"}}");
    return sendApiCall(apiEndpoint(QStringLiteral("/2/sharing/modify_shared_link_settings")).toString(), body.toUtf8(),
                kJson, wait ? ReqLinkSettingsWait : ReqLinkSettings, wait);
}

void QDropbox::requestRevisions(QString path, int count, bool wait) {
    sendRevisions(path, count, wait);
}

int QDropbox::sendRevisions(QString path, int count, bool wait) {
    Q_UNUSED(count); // the service is always asked for 10
    const QString body = QStringLiteral("{\"path\":\"") + callJsonInside(path) + QStringLiteral("\",\"limit\":10}");
    return sendApiCall(apiEndpoint(QStringLiteral("/2/files/list_revisions")).toString(), body.toUtf8(), kJson,
                wait ? ReqRevisionsWait : ReqRevisions, wait);
}

void QDropbox::requestAccountInfo(bool wait) {
    sendAccountInfo(wait);
}

int QDropbox::sendAccountInfo(bool wait) {
    return sendApiCall(apiEndpoint(QStringLiteral("/2/users/get_current_account")).toString(), QByteArray(), QString(),
                wait ? ReqAccountInfoWait : ReqAccountInfo, wait);
}

void QDropbox::requestSpaceUsage(bool wait) {
    sendSpaceUsage(wait);
}

int QDropbox::sendSpaceUsage(bool wait) {
    return sendApiCall(apiEndpoint(QStringLiteral("/2/users/get_space_usage")).toString(), QByteArray(), QString(),
                wait ? ReqSpaceUsageWait : ReqSpaceUsage, wait);
}

// Parse steps. A reply is accepted into the scratch record only when it is
// valid JSON, so a failed reply leaves the previous text in it.

bool QDropbox::acceptInto(const QString& text) {
    if (mDispatchJson) {
        // The text is the reply being dispatched, parsed once already.
        if (!mDispatchJson->isValid()) {
            return false;
        }
        mScratchJson.takeContent(*mDispatchJson);
        mDispatchJson = &mScratchJson; // a second step of this reply finds it here
    } else {
        QDropboxJson json;
        parseReply(json, text);
        if (!json.isValid()) {
            return false;
        }
        mScratchJson.takeContent(json);
    }
    mAcceptedNr = mDispatchNr;
    return true;
}

void QDropbox::failParse(const QString& text, bool endWait) {
    setError(ErrBadAnswer, text);
    if (endWait) {
        stopEventLoop();
    }
}

void QDropbox::parseMetadata(QString response) {
    if (acceptInto(response)) {
        emit metadataReceived(response);
    } else {
        failParse(QStringLiteral("Dropbox API did not send correct answer for file/directory metadata."), true);
    }
}

void QDropbox::parseBlockingMetadata(QString response) {
    const int nr = mDispatchNr;
    clearError();
    parseMetadata(response);
    stopWait(nr);
}

void QDropbox::parseAccountInfo(QString response) {
    if (acceptInto(response)) {
        emit accountInfoReceived(response);
    } else {
        failParse(QStringLiteral("Dropbox API did not send correct answer for account information."), false);
    }
}

void QDropbox::parseBlockingAccountInfo(QString response) {
    const int nr = mDispatchNr;
    clearError();
    parseAccountInfo(response);
    stopWait(nr);
}

void QDropbox::parseSpaceUsage(QString response) {
    if (acceptInto(response)) {
        emit spaceUsageReceived(response);
    } else {
        failParse(QStringLiteral("Dropbox API did not send correct answer for space usage."), false);
    }
}

void QDropbox::parseBlockingSpaceUsage(QString response) {
    const int nr = mDispatchNr;
    clearError();
    parseSpaceUsage(response);
    stopWait(nr);
}

void QDropbox::parseSharedLink(QString response) {
    if (acceptInto(response)) {
        emit sharedLinkReceived(response);
    } else {
        failParse(QStringLiteral("Dropbox API did not send correct answer for file/directory shared link."), true);
    }
}

void QDropbox::parseBlockingSharedLink(QString response) {
    const int nr = mDispatchNr;
    clearError();
    parseSharedLink(response);
    stopWait(nr);
}

void QDropbox::parseRevisions(QString response) {
    if (acceptInto(response)) {
        emit revisionsReceived(response);
    } else {
        failParse(QStringLiteral("Dropbox API did not send correct answer for file/directory metadata."), true);
    }
}

void QDropbox::parseBlockingRevisions(QString response) {
    const int nr = mDispatchNr;
    clearError();
    parseRevisions(response);
    stopWait(nr);
}

// Waiting operations.

QDropboxFileInfo QDropbox::requestListFolderAndWait(QString path, bool keepLoginFlag) {
    const int nr = sendListFolder(std::move(path), true, keepLoginFlag);
    if (!accepted(nr)) {
        return QDropboxFileInfo();
    }
    return QDropboxFileInfo(mScratchJson.strContent(), nullptr);
}

QDropboxFileInfo QDropbox::requestMetadataAndWait(QString path, bool retryOnEmpty) {
    int nr = sendMetadata(path, true, true);
    if (mAborted) {
        return QDropboxFileInfo();
    }
    if (!accepted(nr) && retryOnEmpty) {
        nr = sendMetadata(path, true, false);
    }
    if (!accepted(nr)) {
        return QDropboxFileInfo();
    }
    return QDropboxFileInfo(mScratchJson.strContent(), nullptr);
}

QString QDropbox::requestSharedLinkAndWaitString(QString path) {
    const int nr = sendSharedLink(std::move(path), true);
    // The link may come from the follow-up request for a link that exists.
    if (nr < 0 || mAborted || mAcceptedNr < nr) {
        return QString();
    }
    return QDropboxJson(mScratchJson.strContent()).getString(QStringLiteral("url"));
}

QUrl QDropbox::requestSharedLinkAndWait(QString path) {
    return QUrl(requestSharedLinkAndWaitString(std::move(path)));
}

QList<QDropboxFileInfo> QDropbox::requestRevisionsAndWait(QString path, int count) {
    clearError();
    const int nr = sendRevisions(std::move(path), count, true);
    QList<QDropboxFileInfo> result;
    if (mErrorCode != ErrNone || !accepted(nr) || !mScratchJson.isValid()) {
        return result;
    }
    for (const QString& element : mScratchJson.getArray()) {
        result.append(QDropboxFileInfo(element, nullptr));
    }
    return result;
}

QDropboxAccount QDropbox::requestAccountInfoAndWait() {
    mAccount = QDropboxAccount();
    if (!accepted(sendAccountInfo(true))) {
        return QDropboxAccount();
    }
    const QString account = mScratchJson.strContent();
    // Without the space figures the account cannot say whether a file fits.
    if (!accepted(sendSpaceUsage(true)) || account == QLatin1String("{}")) {
        return QDropboxAccount();
    }
    const QString space = mScratchJson.strContent();
    // One object of the account's entries, "allocated2" and the space
    // usage's entries (a later key wins); the allocation keeps its number's
    // text, and one that is no JSON number is written as null.
    const QDropboxJson usage(space);
    const QDropboxJson* allocation = usage.getJson(QStringLiteral("allocation"));
    const QString key = QStringLiteral("allocated");
    const QDropboxJson::ValueType kind = allocation ? allocation->type(key) : QDropboxJson::OtherValue;
    QString allocated = QStringLiteral("null");
    if (kind == QDropboxJson::IntValue || kind == QDropboxJson::UIntValue || kind == QDropboxJson::FloatValue) {
        allocated = allocation->valueText(key);
    }
    const auto inside = [](const QString& object) { return object.mid(1, object.size() - 2); };
    QStringList parts{inside(account), QStringLiteral("\"allocated2\": ") + allocated, inside(space)};
    parts.removeAll(QString());
    const QString merged = QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    mAccount = QDropboxAccount(merged, nullptr);
    return QDropboxAccount(merged, nullptr);
}
