#pragma once
// Client of the cloud drive's HTTP API (version 2, OAuth 2 codes, and the
// OAuth 1.0 request-token step of the re-login path). Every call exists in a
// non-blocking form, whose result comes by signal, and a blocking form that
// waits in a nested event loop until the reply has been handled. The client
// starts no timer: its owner ends a wait that lasts too long with
// abortConnection().
//
// Tokens are held in memory only; the owner keeps them in the credential
// store. No token, code, secret or signature is logged.

#include "platform/NetworkAccess.h"
#include "sync/DropboxEndpoints.h"
#include "sync/QDropboxFileInfo.h"
#include "sync/QDropboxJson.h"

#include <QMap>
#include <QObject>
#include <QUrl>

class QEventLoop;
class QNetworkReply;

class QDropbox : public QObject {
    Q_OBJECT
public:
    enum Error {
        ErrNone = 0,
        ErrNetwork = 1,
        ErrApiVersion = 2,
        ErrSignMethod = 3,
        ErrStrayReply = 4,
        ErrBadAnswer = 5,
        ErrQueryMethod = 6,
        ErrBadRequest = 7,
        ErrForbidden = 8,
        ErrMethodNotAllowed = 9,
        ErrServiceUnavailable = 10,
        ErrInsufficientStorage = 11,
        ErrTokenExpired = 12
    };
    Q_ENUM(Error)
    enum OAuthMethod { SignPlainText = 0, SignHmacSha1 = 1 };
    enum RequestKind {
        ReqNone = 0,
        ReqDiscard = 1,
        ReqRequestToken = 2,
        ReqLoginPage = 3,
        ReqRedirect = 4,
        ReqAccessToken = 5,
        ReqAccountInfo = 6,
        ReqRequestTokenWait = 7,
        ReqAccessTokenWait = 8,
        ReqMetadata = 9,
        ReqAccountInfoWait = 10,
        ReqMetadataWait = 11,
        ReqSharedLink = 12,
        ReqSharedLinkWait = 13,
        ReqRevisions = 14,
        ReqRevisionsWait = 15,
        ReqLinkSettingsWait = 16,
        ReqLinkSettings = 17,
        ReqSpaceUsage = 18,
        ReqSpaceUsageWait = 19
    };

    struct RequestRecord {
        int kind = ReqNone;
        QString method;
        QString host;
        int linkedRequest = 0;
    };

    // url is the API host: a bare host name (reached over https) or a base
    // URL (https, or http to a loopback address).
    QDropbox(QString key, QString sharedSecret, OAuthMethod method, QString url, QObject* parent = nullptr);
    explicit QDropbox(QObject* parent = nullptr);
    ~QDropbox() override;

    // Takes key, secret, placeholder token and the three hosts.
    void setEndpoints(const sDropboxEndpoints& endpoints);

    void setApiVersion(const QString& version);
    void setApiUrl(const QString& host);
    void prepareApiUrl();
    void setAuthMethod(OAuthMethod method);
    QString apiUrl() const { return mApiUrl.toString(); }
    QString apiVersion() const { return mApiVersion; }
    OAuthMethod authMethod() const { return mAuthMethod; }
    // Base URLs of the content endpoint (transfers) and of the sign-in page.
    void setContentUrl(const QString& host) { mContentUrl = dropboxBaseUrl(host); }
    QUrl contentUrl() const { return mContentUrl; }
    void setAuthUrl(const QString& host) { mAuthUrl = dropboxBaseUrl(host); }
    QUrl authUrl() const { return mAuthUrl; }
    void setPlaceholderToken(const QString& token) { mPlaceholderToken = token; }

    QString key() const { return mAppKey; }
    QString appKey() const { return mAppKey; }
    QString sharedSecret() const { return mAppSharedSecret; }
    QString appSharedSecret() const { return mAppSharedSecret; }
    void setKey(const QString& key) { mAppKey = key; }
    void setSharedSecret(const QString& secret) { mAppSharedSecret = secret; }
    Error error() const { return mErrorCode; }
    QString errorString() const { return mErrorText; }
    void clearError();
    bool getNeedLoginRequestIfAuthFailed() const { return mNeedLoginRequestIfAuthFailed; }
    void setNeedLoginRequestIfAuthFailed(bool on) { mNeedLoginRequestIfAuthFailed = on; }
    bool getRequestListFolderSuccess() const { return mRequestListFolderSuccess; }
    // True while a blocking call of this client waits.
    bool isWaiting() const;
    // True after abortConnection() until the next request is sent.
    bool isAborted() const { return mAborted; }
    // What was recorded for a request number (an empty record when none).
    RequestRecord requestRecord(int nr) const { return mRequests.value(nr); }

    // Sends a request; returns its number, or -1 when nothing was sent (an
    // unknown method, or an address that is not allowed).
    int sendRequest(QUrl request, QString method, QByteArray body, QString host, QString contentType,
                    QString headerName, QString headerValue);
    int sendRequestPro(QUrl request, QString method, QMap<QString, QString> headers, QByteArray body, QString host,
                       QString contentType);

    // API calls (their replies come through the dispatch).
    void requestListFolder(QString path, bool wait, bool keepLoginFlag = true);
    void requestMetadata(QString path, bool wait, bool keepLoginFlag = true);
    void requestSharedLink(QString path, bool wait);
    void requestGetSharedLink(QString path, bool wait);
    void requestRevisions(QString path, int count, bool wait);
    void requestAccountInfo(bool wait);
    void requestSpaceUsage(bool wait);

    // Waiting operations. A call whose own reply was not accepted (an error,
    // an abort, an address not allowed) returns an empty record.
    QDropboxFileInfo requestListFolderAndWait(QString path, bool keepLoginFlag = true);
    QDropboxFileInfo requestMetadataAndWait(QString path, bool retryOnEmpty = true);
    QString requestSharedLinkAndWaitString(QString path);
    QUrl requestSharedLinkAndWait(QString path);
    QList<QDropboxFileInfo> requestRevisionsAndWait(QString path, int count);
    QDropboxAccount requestAccountInfoAndWait();

    // OAuth 1.0 request token and signing.
    int requestToken(bool wait);
    bool requestTokenAndWait();
    QString signatureMethodString();
    static QString generateNonce(int length);
    QString oAuthSign(QUrl url, QString method);
    static QString hmacsha1(QString message, QString key);
    int authorize(QString first, QString second);

    // OAuth 2.
    QUrl authorizeLink();
    int requestAccessToken(QString code, bool wait);
    // True when the reply to this exchange carried an access token; returns
    // once that reply has been handled (or the wait was aborted).
    bool requestAccessTokenAndWait(QString code, bool wait);
    void parseToken(QString response);
    void setToken(const QString& token) { mToken = token; }
    QString token() const { return mToken; }
    void setTokenSecret(const QString& secret) { mTokenSecret = secret; }
    QString tokenSecret() const { return mTokenSecret; }
    QString getTokenType() const { return mTokenType; }
    QString getTokenState() const { return mTokenState; }
    QString getTokenUid() const { return mTokenUid; }
    QString getTokenAccountId() const { return mTokenAccountId; }
    void logOut();

    // The text sent as the bearer credential: the token, else the secret.
    QString bearerText() const;

public slots:
    void networkReplyFinished(QNetworkReply* rply);
    void requestFinished(int nr, QNetworkReply* rply);
    void responseBlockingAccessToken(QString response);
    void startEventLoop();
    void stopEventLoop();
    void checkReleaseEventLoop(int nr);
    void abortConnection();

signals:
    void errorOccured(QDropbox::Error errorcode);
    void tokenExpired();
    void fileNotFound();
    void operationFinished(int requestnr);
    void requestTokenFinished(QString token, QString secret);
    void accessTokenFinished(QString token, QString secret);
    void tokenChanged(QString token, QString secret);
    void accountInfoReceived(QString accountJson);
    void spaceUsageReceived(QString accountJson);
    void metadataReceived(QString metadataJson);
    void sharedLinkReceived(QString sharedLink);
    void revisionsReceived(QString revisionJson);
    void networkReplyFinishedProcessed(bool success);

protected:
    // Reads a reply's text into json; every reply text the client reads as
    // JSON goes through here (tests count the reads).
    virtual void parseReply(QDropboxJson& json, const QString& text);

private:
    void construct(QString key, QString sharedSecret, OAuthMethod method, const QString& url);
    void setError(Error code, const QString& text, bool emitSignal = true);
    int sendApiCall(const QString& url, const QByteArray& body, const QString& contentType, int kind, bool wait);
    void waitFor(int nr);
    int waitedNumber(int nr) const;
    void stopWait(int nr);
    int sendListFolder(QString path, bool wait, bool keepLoginFlag);
    int sendMetadata(QString path, bool wait, bool keepLoginFlag);
    int sendSharedLink(QString path, bool wait);
    int sendGetSharedLink(QString path, bool wait);
    int sendRevisions(QString path, int count, bool wait);
    int sendAccountInfo(bool wait);
    int sendSpaceUsage(bool wait);
    bool accepted(int nr) const { return nr > 0 && nr == mAcceptedNr && !mAborted; }
    QUrl apiEndpoint(const QString& path) const;

    bool handleErrorStatus(int nr, int status);
    bool runJsonStep(int nr, int kind, const QString& text);
    bool runStatusStep(int kind, const QString& text);
    void followRedirect(int nr, QNetworkReply* reply);
    void reLogin();

    void responseAccessToken(QString response);
    void responseTokenRequest(QString response);
    void responseBlockedTokenRequest(QString response);
    void responseDropboxLogin(QString response, int nr);

    bool acceptInto(const QString& text);
    void failParse(const QString& text, bool endWait);
    void parseMetadata(QString response);
    void parseBlockingMetadata(QString response);
    void parseAccountInfo(QString response);
    void parseBlockingAccountInfo(QString response);
    void parseSpaceUsage(QString response);
    void parseBlockingSpaceUsage(QString response);
    void parseSharedLink(QString response);
    void parseBlockingSharedLink(QString response);
    void parseRevisions(QString response);
    void parseBlockingRevisions(QString response);

    QString mLastSharedLinkPath;
    bool mNeedLoginRequestIfAuthFailed = true;
    bool mRequestListFolderSuccess = false;
    hxplatform::NetworkAccess mNetworkManager;
    QNetworkReply* mCurrentReply = nullptr;
    bool mAborted = false;
    Error mErrorCode = ErrNone;
    QString mErrorText;
    QString mAppKey;
    QString mAppSharedSecret;
    QUrl mApiUrl;
    QUrl mContentUrl;
    QUrl mAuthUrl;
    QString mPlaceholderToken = sDropboxEndpoints().placeholderToken;
    QString mNonce;
    qint64 mTimestamp = 0;
    OAuthMethod mAuthMethod = SignPlainText;
    QString mApiVersion = QStringLiteral("1.0");
    QString mToken;
    QString mTokenSecret;
    QString mTokenType;
    QString mTokenState;
    QString mTokenUid;
    QString mTokenAccountId;
    QMap<QNetworkReply*, int> mReplyNumbers;
    int mLastRequestNumber = 0;
    QMap<int, RequestRecord> mRequests;
    QMap<int, int> mFollowUps;
    QString mAuthorizeFirst;
    QString mAuthorizeSecond;
    QMap<int, QEventLoop*> mWaits; // running blocking calls by request number
    QDropboxJson mScratchJson;
    // The parse of the reply being dispatched (null outside a dispatch); the
    // parse steps accept it without reading the text again.
    QDropboxJson* mDispatchJson = nullptr;
    QDropboxAccount mAccount;

    int mDispatchNr = 0; // request whose reply is being dispatched
    int mAcceptedNr = 0; // request whose reply a parse step last accepted
    int mLastHandledNr = 0; // request whose reply was handled last
    bool mTokenCarried = false; // the last token reply set a token
};
