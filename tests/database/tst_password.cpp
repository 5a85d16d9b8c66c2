// Password verifiers kept in the database header.
#include "database/PasswordVerifier.h"
#include "tests/common/HxTest.h"

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void verifier() {
        const QString stored = PasswordVerifier::make(QStringLiteral("Secret 1"));
        QVERIFY(PasswordVerifier::isVerifier(stored));
        QVERIFY(!stored.contains(QStringLiteral("Secret")));
        QVERIFY(PasswordVerifier::matches(QStringLiteral("Secret 1"), stored));
        QVERIFY(!PasswordVerifier::matches(QStringLiteral("secret 1"), stored));
        QVERIFY(!PasswordVerifier::matches(QString(), stored));
        QVERIFY(PasswordVerifier::make(QStringLiteral("Secret 1")) != stored);
        // The marker can never be read as the older scrambled letters.
        QVERIFY(stored.at(0) < QLatin1Char('A') || stored.at(0) > QLatin1Char('p'));
    }

    void damagedVerifier_data() {
        QTest::addColumn<QString>("stored");
        QTest::addRow("empty") << "";
        QTest::addRow("marker only") << "$pbkdf2-sha256$";
        QTest::addRow("no key") << "$pbkdf2-sha256$1000$c2FsdA==";
        QTest::addRow("bad iterations") << "$pbkdf2-sha256$x$c2FsdA==$AAAA";
        QTest::addRow("huge iterations") << "$pbkdf2-sha256$2000000000$c2FsdA==$"
                                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        QTest::addRow("bad base64") << "$pbkdf2-sha256$1000$!!$!!";
        QTest::addRow("short key") << "$pbkdf2-sha256$1000$c2FsdA==$AAAA";
    }
    void damagedVerifier() {
        QFETCH(QString, stored);
        QVERIFY(!PasswordVerifier::matches(QStringLiteral("anything"), stored));
    }
};
HX_TEST(TestPassword)
#include "tst_password.moc"
