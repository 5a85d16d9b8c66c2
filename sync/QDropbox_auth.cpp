// Signing in: the OAuth 2 authorisation link, the code exchange and token
// replies, and the OAuth 1.0 request-token step with its signing.
#include "sync/QDropbox.h"

#include "platform/QtJson.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QXmlStreamReader>

namespace {

// RFC 3986 unreserved characters stay, everything else is escaped.
QString percentEncode(const QString& text) {
    // The encoding works on the UTF-8 bytes and yields plain ASCII, so the Latin-1 conversion
    // loses nothing: "é" becomes "%C3%A9".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// OAuth 2.

QUrl QDropbox::authorizeLink() {
    // Asking for the link also changes state, even when an empty URL is returned below. An empty
    // secret is filled from the token, and if that is empty too, both take the placeholder; a
    // secret already set leaves both as they are.
    if (mTokenSecret.isEmpty()) {
        if (!mToken.isEmpty()) {
            mTokenSecret = mToken;
        } else {
            mTokenSecret = mPlaceholderToken;
            mToken = mTokenSecret;
        }
    }
    if (mAuthUrl.isEmpty()) {
        return QUrl();
    }
    const QString link = mAuthUrl.toString(QUrl::StripTrailingSlash) + QStringLiteral("/oauth2/authorize?client_id=") +
                         mAppKey + QStringLiteral("&response_type=code");
    return QUrl(link, QUrl::TolerantMode);
}

// Sends the code and returns the number sendRequest gave. Each value is encoded separately because
// a raw "&" in a secret would start a new form field and a raw "+" would be read as a blank;
// encoded they travel as "%26" and "%2B".
int QDropbox::requestAccessToken(QString code, bool wait) {
    clearError();
    // The parameters travel in the form-encoded body (RFC 6749, 2.3.1), so
    // neither the secret nor the code appears in an address.
    const QString body = QStringLiteral("client_id=") + percentEncode(mAppKey) +
                         QStringLiteral("&grant_type=authorization_code&client_secret=") +
                         percentEncode(mAppSharedSecret) + QStringLiteral("&code=") + percentEncode(code);
    const int nr = sendRequest(apiEndpoint(QStringLiteral("/oauth2/token")), QStringLiteral("POST"), body.toUtf8(),
                               QString(), QStringLiteral("application/x-www-form-urlencoded"), QString(), QString());
    if (nr > 0) {
        // The kind can be set only now, since sendRequest hands out the number it is filed under.
        // A number that is not positive gets no entry here.
        mRequests[nr].kind = wait ? ReqAccessTokenWait : ReqAccessToken;
    }
    if (wait) {
        waitFor(nr);
    }
    return nr;
}

// Both members are reset before sending so that an earlier exchange can neither count as this
// one's success nor match its number. The request itself is always made in its waiting form; the
// wait argument only governs the second wait below.
bool QDropbox::requestAccessTokenAndWait(QString code, bool wait) {
    mTokenCarried = false;
    mLastHandledNr = 0;
    const int nr = requestAccessToken(std::move(code), true);
    if (nr < 0) {
        return false;
    }
    // Called from inside another wait, the first wait returned at once: wait
    // here until this exchange's reply has been handled.
    if (wait && mLastHandledNr != nr && !mAborted) {
        // Replies to other requests emit the same signal, so the loop ends only at this number or
        // on an abort. The loop is also the connection's context object, so the connection goes
        // with it and the lambda cannot outlive what it captured.
        QEventLoop loop;
        connect(this, &QDropbox::networkReplyFinishedProcessed, &loop, [&loop, this, nr] {
            if (mLastHandledNr == nr || mAborted) {
                loop.quit();
            }
        });
        loop.exec();
    }
    // The error code alone is not enough: parseToken returns without setting an error when a reply
    // holds no token, and only mTokenCarried tells that case apart.
    return mTokenCarried && !mAborted && mErrorCode == ErrNone;
}

// Takes two forms of text. Without a "#" it is read as a JSON object; otherwise the part after the
// last "#" is read as a query, so "cb#access_token=abc&uid=7" gives the token "abc" and the uid
// "7". Secret and token are set to the same value in both.
void QDropbox::parseToken(QString response) {
    clearError();
    const QStringList parts = response.split(QLatin1Char('#'));
    if (parts.size() == 1) {
        bool ok = false;
        const QVariantMap map = QtJson::parse(response, ok).toMap();
        // When the parser reports failure, the stored tokens stay as they were; reLogin relies on
        // this when it passes a link through here.
        if (!ok) {
            return;
        }
        mToken = map.value(QStringLiteral("access_token")).toString();
        mTokenSecret = mToken;
        if (mToken.isEmpty()) {
            return;
        }
        mTokenType = map.value(QStringLiteral("token_type")).toString();
        mTokenState = map.value(QStringLiteral("state")).toString();
        mTokenAccountId = map.value(QStringLiteral("account_id")).toString();
        mTokenUid = map.value(QStringLiteral("uid")).toString();
    } else {
        const QUrlQuery query(parts.last());
        const QString token = query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
        if (token.isEmpty()) {
            return;
        }
        mToken = token;
        mTokenSecret = token;
        mTokenType = query.queryItemValue(QStringLiteral("token_type"), QUrl::FullyDecoded);
        mTokenState = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        mTokenAccountId = query.queryItemValue(QStringLiteral("account_id"), QUrl::FullyDecoded);
        mTokenUid = query.queryItemValue(QStringLiteral("uid"), QUrl::FullyDecoded);
    }
    // Reached only with a token that is not empty, so the flag and the signal both stand for a
    // token really read from this text.
    mTokenCarried = true;
    emit tokenChanged(mToken, mTokenSecret);
}

// The finishing signal is sent whether or not a token was found, and then carries whatever the
// members hold; tokenChanged is the one tied to a new token.
void QDropbox::responseAccessToken(QString response) {
    parseToken(std::move(response));
    emit accessTokenFinished(mToken, mTokenSecret);
}

void QDropbox::responseBlockingAccessToken(QString response) {
    const int nr = mDispatchNr; // handlers of the signals may dispatch others
    clearError();
    responseAccessToken(std::move(response));
    // Comes last, so that the tokens are stored and directly connected slots have run before the
    // wait for this number is ended.
    stopWait(nr);
}

void QDropbox::responseTokenRequest(QString response) {
    parseToken(std::move(response));
    emit requestTokenFinished(mToken, mTokenSecret);
}

void QDropbox::responseBlockedTokenRequest(QString response) {
    const int nr = mDispatchNr; // the login prompt runs inside the signal
    clearError();
    responseTokenRequest(std::move(response));
    stopWait(nr);
}

// Runs the token-request path without a network reply. A link without "#" goes to the JSON branch
// of parseToken and fails there, so requestTokenFinished goes out with the tokens authorizeLink
// left in place.
void QDropbox::reLogin() {
    const bool carried = mTokenCarried;
    responseBlockedTokenRequest(authorizeLink().toString());
    mTokenCarried = carried; // the link is no token reply
}

void QDropbox::logOut() {
    // With token and secret both empty, the next authorizeLink falls back to the placeholder
    // token.
    mToken.clear();
    mTokenSecret.clear();
    mScratchJson.clear();
}

// OAuth 1.0.

int QDropbox::requestToken(bool wait) {
    clearError();
    const QString method = signatureMethodString();
    mTimestamp = QDateTime::currentMSecsSinceEpoch() / 1000;
    mNonce = generateNonce(128);
    // The path takes only the first character of the version, while oauth_version below carries
    // all of it: "1.0" gives "/1/oauth/request_token".
    QUrl url = apiEndpoint(QStringLiteral("/%1/oauth/request_token").arg(mApiVersion.left(1)));
    QUrlQuery query;
    // QUrlQuery keeps the order of insertion, and OAuth 1.0 signs the parameters sorted by name.
    // These are added in alphabetical order, so a new one must go in its sorted place.
    query.addQueryItem(QStringLiteral("oauth_consumer_key"), mAppKey);
    query.addQueryItem(QStringLiteral("oauth_nonce"), mNonce);
    query.addQueryItem(QStringLiteral("oauth_signature_method"), method);
    query.addQueryItem(QStringLiteral("oauth_timestamp"), QString::number(mTimestamp));
    query.addQueryItem(QStringLiteral("oauth_version"), mApiVersion);
    url.setQuery(query);
    // The signature covers the query as it stands here, so it must be computed before
    // oauth_signature is added and the query set again. Its Base64 text may hold "+", which is
    // encoded first to keep it from being read as a blank.
    const QString signature = oAuthSign(url, QStringLiteral("GET"));
    query.addQueryItem(QStringLiteral("oauth_signature"), percentEncode(signature));
    url.setQuery(query);
    const int nr = sendRequest(url, QStringLiteral("GET"), QByteArray(), QString(),
                               QStringLiteral("application/x-www-form-urlencoded"), QString(), QString());
    if (nr > 0) {
        mRequests[nr].kind = wait ? ReqRequestTokenWait : ReqRequestToken;
    }
    if (wait) {
        waitFor(nr);
    }
    return nr;
}

bool QDropbox::requestTokenAndWait() {
    requestToken(true);
    return mErrorCode == ErrNone;
}

QString QDropbox::signatureMethodString() {
    switch (mAuthMethod) {
    case SignHmacSha1:
        return QStringLiteral("HMAC-SHA1");
    case SignPlainText:
        return QStringLiteral("PLAINTEXT");
    default:
        // An unknown method gives an empty name together with the error, so callers that go on
        // have to look at the error code.
        setError(ErrSignMethod, QStringLiteral("Authentication method %1 is unknown").arg(int(mAuthMethod)));
        return QString();
    }
}

QString QDropbox::generateNonce(int length) {
    QString nonce;
    for (int i = 0; i < length; ++i) {
        const quint32 r = QRandomGenerator::global()->generate() & 0x7FFFFFFF;
        // The mask keeps r below 2^31, so the quotient stays under 1 and v runs from 0 to 16: r =
        // 0x40000000 gives 0.5 * 17 = 8.5, hence "8". The value 16 is written "10", so length
        // counts draws, not characters.
        const int v = int(double(r) / 2147483648.0 * 17);
        nonce += QString::number(v, 16).toUpper();
    }
    return nonce;
}

QString QDropbox::oAuthSign(QUrl url, QString method) {
    const QString key = QStringLiteral("%1&%2").arg(mAppSharedSecret, mTokenSecret);
    if (mAuthMethod == SignPlainText) {
        return key;
    }
    // The query is already encoded and is encoded once more as a whole, as the OAuth base string
    // demands: "a=1&b=2" becomes "a%3D1%26b%3D2". That leaves the two joining "&" as the only bare
    // ones.
    const QString base = method + QLatin1Char('&') + percentEncode(url.toString(QUrl::RemoveQuery)) +
                         QLatin1Char('&') + percentEncode(url.query(QUrl::FullyEncoded));
    if (mAuthMethod == SignHmacSha1) {
        return hmacsha1(base, key);
    }
    setError(ErrSignMethod, QStringLiteral("Authentication method %1 is unknown").arg(int(mAuthMethod)));
    return QString();
}

// HMAC by hand: the hash of the outer pad followed by the raw 20-byte hash of inner pad and
// message, returned as 28 characters of Base64.
QString QDropbox::hmacsha1(QString message, QString key) {
    constexpr int blockSize = 64;
    QByteArray keyBytes = key.toLatin1();
    // A key of exactly 64 bytes is used as it is; a longer one shrinks to its 20-byte hash. Zero
    // bytes then fill it to the block size, which the loop below needs to index all 64 positions.
    if (keyBytes.size() > blockSize) {
        keyBytes = QCryptographicHash::hash(keyBytes, QCryptographicHash::Sha1);
    }
    keyBytes = keyBytes.leftJustified(blockSize, '\0');
    QByteArray inner(blockSize, char(0x36));
    QByteArray outer(blockSize, char(0x5C));
    for (int i = 0; i < blockSize; ++i) {
        inner[i] = char(inner[i] ^ keyBytes[i]);
        outer[i] = char(outer[i] ^ keyBytes[i]);
    }
    const QByteArray innerHash = QCryptographicHash::hash(inner + message.toLatin1(), QCryptographicHash::Sha1);
    return QString::fromLatin1(QCryptographicHash::hash(outer + innerHash, QCryptographicHash::Sha1).toBase64());
}

int QDropbox::authorize(QString first, QString second) {
    QUrl url = QUrl(mAuthUrl.toString(QUrl::StripTrailingSlash) +
                    QStringLiteral("/%1/oauth/authorize").arg(mApiVersion.left(1)));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("oauth_token"), mToken);
    url.setQuery(query);
    const int nr = sendRequest(url, QStringLiteral("GET"), QByteArray(), mAuthUrl.host(),
                               QStringLiteral("application/x-www-form-urlencoded"), QString(), QString());
    if (nr > 0) {
        mRequests[nr].kind = ReqLoginPage;
    }
    // Neither argument is part of the request; they are only kept in the members, replacing those
    // of an earlier call.
    mAuthorizeFirst = std::move(first);
    mAuthorizeSecond = std::move(second);
    return nr;
}

void QDropbox::responseDropboxLogin(QString response, int nr) {
    // The page is read as a document and nothing of it is used.
    QXmlStreamReader reader(response);
    // atEnd also turns true at the first XML error, so a page that is not well formed ends the
    // loop too.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    // There is one place for this, under key 0, so a later login page replaces the number of an
    // earlier one.
    mFollowUps[0] = nr;
}
