// The string scrambler: RC4 with the letter-pair form and the doubled check.
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Both arguments come by value, so prepareStr can write over the data through its raw pointer
// without touching the caller's array. RC4 XORs the data with a key stream, so the same call
// encrypts and decrypts.
QByteArray rc4(QByteArray key, QByteArray data) {
    CAppSettings s(nullptr, nullptr);
    s.prepareStr(data.data(), unsigned(data.size()), key.data(), unsigned(key.size()));
    return data;
}

// Scrambled text is a run of pairs, a lower-case letter followed by an upper-case one, each out of
// sixteen. The pattern also accepts an empty string, so roundTripEveryLength checks the size
// separately.
bool isScrambledForm(const QString& text) {
    static const QRegularExpression pairs(QStringLiteral("^([a-p][A-P])*$"));
    return pairs.match(text).hasMatch();
}

} // namespace

// The slots share one CAppSettings, made before the first test and deleted after the last. Only
// rc4() makes its own, and generateHash is static and needs none.
class TestScrambler : public QObject {
    Q_OBJECT
    CAppSettings* m_s = nullptr;

private slots:
    void initTestCase() { m_s = new CAppSettings(nullptr, nullptr); }
    void cleanupTestCase() { delete m_s; }

    // The expected values are lower-case hex because toHex() writes lower case. The last two rows
    // encrypt sixteen zero bytes: XOR with zero changes nothing, so the result is the bare key
    // stream.
    void rc4Vectors_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipherHex");
        QTest::addRow("Key / Plaintext") << QByteArray("Key") << QByteArray("Plaintext") << QByteArray("bbf316e8d940af0ad3");
        QTest::addRow("Wiki / pedia") << QByteArray("Wiki") << QByteArray("pedia") << QByteArray("1021bf0420");
        QTest::addRow("Secret / Attack at dawn")
            << QByteArray("Secret") << QByteArray("Attack at dawn") << QByteArray("4543cb48deea40ac797757fb1333");
        // RFC 6229, 40-bit key, key stream at offset 0.
        QTest::addRow("RFC 6229 0x0102030405") << QByteArray::fromHex("0102030405") << QByteArray(16, '\0')
                                               << QByteArray("b2396305f03dc027ccc3524a0a1118a8");
        // RFC 6229, 128-bit key, key stream at offset 0.
        QTest::addRow("RFC 6229 128-bit") << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10")
                                          << QByteArray(16, '\0') << QByteArray("9ac7cc9a609d1ef7b2932899cde41b97");
    }
    void rc4Vectors() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipherHex);
        const QByteArray cipher = rc4(key, plain);
        QCOMPARE(cipher.toHex(), cipherHex);
        // Running the cipher text through the same key once more has to give back the plain text.
        QCOMPARE(rc4(key, cipher), plain);
    }

    void roundTripEveryLength() {
        // A fixed seed gives the same texts in every run, so a failure can be repeated.
        QRandomGenerator random(20240229);
        for (int n = 1; n <= CAppSettings::maxScrambleLength; ++n) {
            QString text(n, Qt::Uninitialized);
            for (QChar& c : text) {
                // The upper bound is exclusive: the characters run from 1 to 255, which is Latin-1
                // without the null character. All of them must survive the round trip.
                c = QChar(ushort(random.bounded(1, 256)));
            }
            QString scrambled = text;
            QVERIFY(m_s->eString(scrambled, QStringLiteral("pass")));
            // Four letters per character plus four: n = 1 gives 8 letters, which is four pairs.
            QCOMPARE(scrambled.size(), 4 * n + 4);
            QVERIFY(isScrambledForm(scrambled));
            // The message carries the length, since the loop gives the rows no names of their own.
            QVERIFY2(m_s->dString(scrambled, QStringLiteral("pass")), qPrintable(QString::number(n)));
            QCOMPARE(scrambled, text);
        }
    }

    void keys_data() {
        QTest::addColumn<QString>("scrambleKey");
        QTest::addColumn<QString>("unscrambleKey");
        QTest::addColumn<bool>("matches");
        QTest::addRow("empty key uses the default key") << "" << "" << true;
        QTest::addRow("one character") << "x" << "x" << true;
        QTest::addRow("key beyond Latin-1") << "ключ" << "ключ" << true;
        // Only the first sixteen characters of a key count: A to P are sixteen letters, so the
        // added "qrst" makes no difference.
        QTest::addRow("16 and 20 characters alike") << "ABCDEFGHIJKLMNOPqrst" << "ABCDEFGHIJKLMNOP" << true;
        QTest::addRow("different key") << "secret" << "Secret" << false;
        // The default key that stands in for an empty one is still a key, so another key does not
        // match it.
        QTest::addRow("empty against given key") << "" << "x" << false;
    }
    void keys() {
        QFETCH(QString, scrambleKey);
        QFETCH(QString, unscrambleKey);
        QFETCH(bool, matches);
        const QString text = QStringLiteral("Passwort-1234");
        QString scrambled = text;
        QVERIFY(m_s->eString(scrambled, scrambleKey));
        QCOMPARE(m_s->dString(scrambled, unscrambleKey), matches);
        // With the wrong key dString does more than return false: it also empties the text, so the
        // caller is left with neither garbage nor the scrambled input.
        QCOMPARE(scrambled, matches ? text : QString());
    }

    // An empty text does not follow the 4 * n + 4 rule with n = 0. It comes out as long as a text
    // of sixteen characters, 68 letters, and still unscrambles to an empty string.
    void emptyText() {
        QString scrambled;
        QVERIFY(m_s->eString(scrambled, QStringLiteral("k")));
        QCOMPARE(scrambled.size(), 4 * 16 + 4); // the scrambled marker
        QVERIFY(m_s->dString(scrambled, QStringLiteral("k")));
        QVERIFY(scrambled.isEmpty());
    }

    // Scrambling the same text with the same key can give different results. Two results may still
    // agree by chance, so eight pairs are tried and one difference is enough.
    void twoScramblingsDiffer() {
        QString a = QStringLiteral("same"), b = a;
        int differ = 0;
        for (int i = 0; i < 8; ++i) {
            a = b = QStringLiteral("same");
            m_s->eString(a, QStringLiteral("k"));
            m_s->eString(b, QStringLiteral("k"));
            differ += a != b;
        }
        QVERIFY(differ > 0);
    }

    // The euro sign is U+20AC and has no Latin-1 byte. Scrambling still reports success, so the
    // loss shows only in the text that comes back; the characters around it are kept.
    void outsideLatin1BecomesQuestionMark() {
        QString text = QStringLiteral("a€b");
        QVERIFY(m_s->eString(text, QStringLiteral("k")));
        QVERIFY(m_s->dString(text, QStringLiteral("k")));
        QCOMPARE(text, QStringLiteral("a?b"));
    }

    void refusedInputs_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("seven letters") << "aBcDeFg";
        QTest::addRow("beyond the scrambled bound") << QString(CAppSettings::maxScrambledLength + 2, 'a');
    }
    // These inputs are turned down with the text left as it was, unlike a wrong key or a damaged
    // text, where dString empties it.
    void refusedInputs() {
        QFETCH(QString, text);
        QString copy = text;
        QVERIFY(!m_s->dString(copy, QStringLiteral("k")));
        QCOMPARE(copy, text);
    }

    // One character past the limit; the limit itself is the last length in roundTripEveryLength.
    void tooLongToScramble() {
        QString text(CAppSettings::maxScrambleLength + 1, 'x');
        const QString before = text;
        QVERIFY(!m_s->eString(text, QStringLiteral("k")));
        QCOMPARE(text, before);
    }

    void damagedScrambledText() {
        QString text = QStringLiteral("hello");
        m_s->eString(text, QStringLiteral("k"));
        // "hello" scrambles to 24 letters, so index 6 exists, and being even it holds a lower-case
        // letter. Putting in 'a' or 'b' keeps the pair form intact while always changing the
        // letter, so it is the check that has to fail and not the form.
        text[6] = text[6] == 'a' ? 'b' : 'a';
        QVERIFY(!m_s->dString(text, QStringLiteral("k")));
        QVERIFY(text.isEmpty());
    }

    void hashes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("md5");
        QTest::addRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::addRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
        QTest::addRow("UTF-8 bytes") << QString::fromUtf8("\xc3\xa9") << "66ddcd97cfdeabb2f6fb8a999b4bc76f";
    }
    void hashes() {
        QFETCH(QString, text);
        QFETCH(QString, md5);
        QCOMPARE(CAppSettings::generateHash(text), md5);
    }
};
HX_TEST(TestScrambler)
#include "tst_scrambler.moc"
