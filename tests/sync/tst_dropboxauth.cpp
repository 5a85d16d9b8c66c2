// Signing in to the cloud drive: request signing, the authorisation link,
// the code exchange and token replies, and what never reaches the log.
#include "tests/common/HxTest.h"
#include "tests/sync/DropboxFake.h"

#include "sync/QDropbox.h"

#include <QUrlQuery>

namespace {

// Collects every message logged while it lives.
QStringList* g_messages = nullptr;
// Handler that was active before collect was installed. collect passes each message on to it, so
// the test output still shows them.
QtMessageHandler g_previous = nullptr;
// With g_messages null the message is only forwarded, so the handler does nothing extra outside
// the test that sets the pointer.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_messages) {
        g_messages->append(message);
    }
    g_previous(type, context, message);
}

} // namespace

// Covers signing, the authorisation link and the token exchange. The fake is started once and
// shared, while init gives each test row a reset fake and a new client, so tokens, errors and
// recorded requests do not carry over. Tests of pure functions compare results directly; the
// others make a call and then read what the fake recorded.
class TestDropboxAuth : public QObject {
    Q_OBJECT
    DropboxFake fake;
    std::unique_ptr<QDropbox> client;

private slots:
    void initTestCase() {
        QVERIFY(fake.start());
    }
    void init() {
        QVERIFY(fake.reset());
        // "bad-code" in codeExchange is refused because it is not listed here. The second code
        // holds the characters that form encoding has to escape.
        QVERIFY(fake.config({{"tokens", QJsonArray{"test-token"}}, {"codes", QJsonArray{"good-code", "a&b c+d=e"}}}));
        // Key and secret come back as literals in the expected link, signature and form fields, so
        // a change here must be made there too.
        client = std::make_unique<QDropbox>(QStringLiteral("r7tkq2nw8zy5xjd"), QStringLiteral("m4hsv9pcw3e6gfa"),
                                            QDropbox::SignPlainText, fake.baseUrl());
        // authorizeLink is expected to start with the fake's address, so the authorisation address
        // is set apart from the one given to the constructor.
        client->setAuthUrl(fake.baseUrl());
    }
    void cleanup() {
        client.reset();
    }

    void hmacsha1_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("digest");
        // Digests are in Base64: the 20 bytes of a SHA-1 result make 28 characters, the last one a
        // "=" for padding.
        QTest::addRow("RFC 2202 case 2") << "Jefe" << "what do ya want for nothing?" << "7/zfauXrL6LSdBbV8YTfnCWafHk=";
        // SHA-1 works on blocks of 64 bytes, so this key of 80 is hashed before use. Each byte
        // becomes one character above the ASCII range; the digest only matches if the key turns
        // back into one byte per character, as UTF-8 would make 160 bytes of it.
        QTest::addRow("RFC 2202 case 6, key longer than a block")
            << QString::fromLatin1(QByteArray(80, '\xaa')) << "Test Using Larger Than Block-Size Key - Hash Key First"
            << "qkrl4VJy0A6VcFY3zoo7Ve1AIRI=";
    }
    void hmacsha1() {
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, digest);
        // The message is the first argument and the key the second, the reverse of the column
        // order.
        QCOMPARE(QDropbox::hmacsha1(message, key), digest);
    }

    // The signed request of RFC 5849, section 1.2.
    void hmacSignature() {
        QDropbox signer(QStringLiteral("dpf43f3p2l4k3l03"), QStringLiteral("kd94hf93k423kf44"), QDropbox::SignHmacSha1,
                        fake.baseUrl());
        // The HMAC key is the consumer secret and the token secret joined by "&", so the token
        // secret has to be set before signing.
        signer.setTokenSecret(QStringLiteral("pfsferu6ol9j7j98"));
        // The parameters already stand in the sorted order that an OAuth 1.0 signature covers.
        // Keep that order when editing the address.
        const QUrl url(QStringLiteral("http://photos.example.net/photos?file=vacation.jpg"
                                      "&oauth_consumer_key=dpf43f3p2l4k3l03&oauth_nonce=chapoH"
                                      "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=137131202"
                                      "&oauth_token=nnpp935s01sl7vtp&size=original"));
        QCOMPARE(signer.oAuthSign(url, QStringLiteral("GET")), QStringLiteral("MdpQcU8iPSUjWoN/UDMsK2sui9I="));
    }

    void plaintextRequestToken() {
        // A PLAINTEXT signature is the two secrets joined by "&". No token secret is set yet, so
        // it ends in a bare "&", and the address has no influence on it.
        QCOMPARE(client->oAuthSign(QUrl(QStringLiteral("https://x/y?a=1")), QStringLiteral("GET")),
                 QStringLiteral("m4hsv9pcw3e6gfa&"));
        QSignalSpy finished(client.get(), &QDropbox::requestTokenFinished);
        QVERIFY(client->requestTokenAndWait());
        QCOMPARE(finished.size(), 1);
        const auto sent = fake.requests("/1/oauth/request_token");
        QCOMPARE(sent.size(), 1);
        const QUrlQuery query(sent.first().value("query").toString());
        // Read in encoded form to show that the "&" inside the signature was sent as %26; sent raw
        // it would end the parameter.
        QCOMPARE(query.queryItemValue("oauth_signature", QUrl::FullyEncoded), QStringLiteral("m4hsv9pcw3e6gfa%26"));
        QCOMPARE(query.queryItemValue("oauth_signature_method"), QStringLiteral("PLAINTEXT"));
        QCOMPARE(query.queryItemValue("oauth_version"), QStringLiteral("1.0"));
    }

    void signingMethodOutOfRange() {
        // The cast makes an enum value that stands for no signing method.
        QDropbox signer(QStringLiteral("k"), QStringLiteral("s"), QDropbox::OAuthMethod(2), fake.baseUrl());
        QCOMPARE(signer.signatureMethodString(), QString());
        QCOMPARE(signer.error(), QDropbox::ErrSignMethod);
        // Clearing the error first proves that oAuthSign reports the bad method itself and does
        // not just leave the earlier error standing.
        signer.clearError();
        QCOMPARE(signer.oAuthSign(QUrl(QStringLiteral("https://x/")), QStringLiteral("GET")), QString());
        QCOMPARE(signer.error(), QDropbox::ErrSignMethod);
    }

    void nonce() {
        QCOMPARE(QDropbox::generateNonce(0), QString());
        const QString nonce = QDropbox::generateNonce(128);
        // The length is not exact: asking for 128 may give up to twice as many characters, so
        // callers must not rely on a fixed size.
        QVERIFY(nonce.size() >= 128 && nonce.size() <= 256);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(nonce).hasMatch());
    }

    void authorizeLink_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("tokenAfter");
        QTest::addColumn<QString>("secretAfter");
        QTest::addRow("both empty: the placeholder") << "" << "" << "p2dxe7ujk5rw9mt" << "p2dxe7ujk5rw9mt";
        QTest::addRow("a token: copied") << "tok" << "" << "tok" << "tok";
        QTest::addRow("a secret: unchanged") << "" << "sec" << "" << "sec";
    }
    // Building the link also changes the stored token and secret, which the rows pin down: only a
    // token with no secret is copied, and only two empty values get the placeholder. The link
    // itself carries neither.
    void authorizeLink() {
        QFETCH(QString, token);
        QFETCH(QString, secret);
        QFETCH(QString, tokenAfter);
        QFETCH(QString, secretAfter);
        client->setToken(token);
        client->setTokenSecret(secret);
        QCOMPARE(client->authorizeLink().toString(),
                 fake.baseUrl() + QStringLiteral("/oauth2/authorize?client_id=r7tkq2nw8zy5xjd&response_type=code"));
        QCOMPARE(client->token(), tokenAfter);
        QCOMPARE(client->tokenSecret(), secretAfter);
    }

    // The code goes in the body, whole, even when it holds "&", "+" or "=".
    void codeExchange_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("a plain code") << "good-code" << true;
        // Sent raw, the "&" would cut the code to "a".
        QTest::addRow("a code with & + = and a blank") << "a&b c+d=e" << true;
        QTest::addRow("a refused code") << "bad-code" << false;
    }
    void codeExchange() {
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        client->setToken(QStringLiteral("old-token"));
        client->setTokenSecret(QStringLiteral("old-token"));
        // Created after the two setters, so a signal from them would not be counted.
        QSignalSpy changed(client.get(), &QDropbox::tokenChanged);
        QCOMPARE(client->requestAccessTokenAndWait(code, true), accepted);
        const auto sent = fake.requests("/oauth2/token");
        QCOMPARE(sent.size(), 1);
        // An empty query shows that the code and the client secret did not travel in the address.
        QCOMPARE(sent.first().value("query").toString(), QString());
        QCOMPARE(sent.first().value("content_type").toString(), QStringLiteral("application/x-www-form-urlencoded"));
        const QUrlQuery form(sent.first().value("body").toString());
        // QUrlQuery does not read "+" as a blank, so this comparison needs the blank sent as %20.
        QCOMPARE(form.queryItemValue("code", QUrl::FullyDecoded), code);
        QCOMPARE(form.queryItemValue("grant_type"), QStringLiteral("authorization_code"));
        QCOMPARE(form.queryItemValue("client_secret"), QStringLiteral("m4hsv9pcw3e6gfa"));
        // A refused code keeps the token the program had.
        QCOMPARE(client->token(), accepted ? QStringLiteral("test-token") : QStringLiteral("old-token"));
        QCOMPARE(changed.size(), accepted ? 1 : 0);
        if (accepted) {
            // An accepted exchange stores the new token as the token secret as well.
            QCOMPARE(client->tokenSecret(), QStringLiteral("test-token"));
            QCOMPARE(client->getTokenUid(), QStringLiteral("12345"));
        }
    }

    // Called from inside another wait, the exchange still returns only once
    // its own reply was handled.
    void codeExchangeInsideAnotherWait() {
        client->setToken(QStringLiteral("test-token"));
        // The listing is held back for 300 ms, so the timer at 50 ms fires while the outer call is
        // still waiting and the exchange runs nested inside it.
        fake.rule(QJsonObject{{"path", "/2/files/list_folder"}, {"delay_ms", 300}, {"status", 200}, {"body", "{}"}});
        bool result = false;
        QTimer::singleShot(50, client.get(), [&] { result = client->requestAccessTokenAndWait("good-code", true); });
        client->requestListFolderAndWait(QStringLiteral("Hoardex"));
        QTRY_VERIFY(result);
    }

    void tokenReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("changed");
        QTest::addRow("JSON") << "{\"access_token\": \"T1\", \"token_type\": \"bearer\", \"uid\": \"7\"}" << "T1"
                              << "7" << true;
        // Read from the first "#", the text would give a parameter "a" with the value
        // "1#access_token=T2" and no token at all.
        QTest::addRow("fragment, read from the last #") << "https://x/#a=1#access_token=T2&uid=8" << "T2" << "8"
                                                        << true;
        // Without a token the whole reply is ignored: the old token stays and the uid 9 is not
        // taken over.
        QTest::addRow("fragment without a token") << "https://x/#uid=9" << "keep" << "" << false;
        // Valid JSON replaces the token even when the new one is empty, but tokenChanged is not
        // emitted for it.
        QTest::addRow("JSON with an empty token") << "{\"access_token\": \"\"}" << "" << "" << false;
        QTest::addRow("neither") << "not a token" << "keep" << "" << false;
    }
    void tokenReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, token);
        QFETCH(QString, uid);
        QFETCH(bool, changed);
        client->setToken(QStringLiteral("keep"));
        QSignalSpy spy(client.get(), &QDropbox::tokenChanged);
        client->parseToken(reply);
        QCOMPARE(client->token(), token);
        QCOMPARE(client->getTokenUid(), uid);
        QCOMPARE(spy.size(), changed ? 1 : 0);
    }

    void logOutKeepsTheRest() {
        client->parseToken(QStringLiteral("{\"access_token\": \"T\", \"uid\": \"7\"}"));
        client->logOut();
        QCOMPARE(client->token(), QString());
        QCOMPARE(client->tokenSecret(), QString());
        // Logging out empties the token and its secret but leaves the uid of the last reply.
        QCOMPARE(client->getTokenUid(), QStringLiteral("7"));
    }

    // Neither the code, the secret nor the token reaches the log.
    void secretsAreNotLogged() {
        QStringList messages;
        // Set before the handler is installed, so that no message is missed.
        g_messages = &messages;
        g_previous = qInstallMessageHandler(collect);
        client->requestAccessTokenAndWait(QStringLiteral("good-code"), true);
        client->requestListFolderAndWait(QStringLiteral("Hoardex"));
        client->requestToken(true);
        // The old handler returns before the local list goes out of scope. No check stands between
        // installing and restoring, since a failing one would return early and leave g_messages
        // pointing at a dead list.
        qInstallMessageHandler(g_previous);
        g_messages = nullptr;
        // With no messages the loop below would pass without having checked anything.
        QVERIFY(!messages.isEmpty());
        for (const QString& line : messages) {
            QVERIFY2(!line.contains("good-code") && !line.contains("m4hsv9pcw3e6gfa") && !line.contains("test-token"),
                     qPrintable(line));
        }
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included after the class, hence
// the include that follows.
HX_TEST(TestDropboxAuth)
#include "tst_dropboxauth.moc"
