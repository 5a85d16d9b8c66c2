// Password verifiers kept in the database header.
#include "database/PasswordVerifier.h"
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"
#include "settings/CAppSettings.h"

// The tests first treat the stored text on its own, then follow it through CDataFile when a
// password is set, checked and cleared. The last two cover the older scrambled form, which a
// correct password replaces, and damaged texts, which must match nothing.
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
        // The same password gives a different text each time, so two stored texts can't be
        // compared to find out whether the passwords are equal; that takes matches().
        QVERIFY(PasswordVerifier::make(QStringLiteral("Secret 1")) != stored);
        // The marker can never be read as the older scrambled letters.
        QVERIFY(stored.at(0) < QLatin1Char('A') || stored.at(0) > QLatin1Char('p'));
    }

    void databasePassword() {
        BehaviourFixture fx;
        CDataFile& df = *fx.df;
        fx.addField(CDataFile::etString, QStringLiteral("name"));
        df.setPassword(QStringLiteral("x"));
        QCOMPARE(df.doc.accessMode, 0); // no database open yet: nothing changes
        fx.open();
        // While no password is set, any input is accepted.
        QVERIFY(df.checkPassword(QStringLiteral("anything"), QString()));

        df.setPassword(QStringLiteral("Open Sesame"));
        // accessMode and the stored text change together: 1 with a password, and 0 with an empty
        // text once it is cleared.
        QCOMPARE(df.doc.accessMode, 1);
        QVERIFY(df.doc.password != QStringLiteral("Open Sesame"));
        // An empty second argument means the database's own stored password; any other text is
        // checked in its place.
        QVERIFY(df.checkPassword(QStringLiteral("Open Sesame"), QString()));
        QVERIFY(!df.checkPassword(QStringLiteral("open sesame"), QString()));
        QVERIFY(!df.checkPassword(QString(), QString()));
        // The same check serves a header read from another file.
        QVERIFY(df.checkPassword(QStringLiteral("Open Sesame"), df.doc.password));
        QVERIFY(!df.checkPassword(QString(), df.doc.password));

        BehaviourFixture other;
        other.addField(CDataFile::etString, QStringLiteral("name"));
        other.open();
        other.df->setPassword(QStringLiteral("Open Sesame"));
        QVERIFY(other.df->doc.password != df.doc.password);

        df.setPassword(QString());
        QCOMPARE(df.doc.accessMode, 0);
        QVERIFY(df.doc.password.isEmpty());
    }

    void legacyScrambledPassword() {
        CAppSettings settings;
        QString scrambled = QStringLiteral("Old Secret");
        // eString() changes its first argument in place, so from here on the variable holds the
        // scrambled text and no longer the plain one.
        QVERIFY(settings.eString(scrambled, QStringLiteral("Old Secret")));
        BehaviourFixture fx;
        // settings is declared before the fixture and so outlives it, which this plain pointer
        // relies on.
        fx.df->settings = &settings;
        fx.df->doc.accessMode = 1;
        // Mode and text are set directly, as an older file would bring them, because setPassword()
        // would not store this form.
        fx.df->doc.password = scrambled;
        QVERIFY(CDataFile::checkStoredPassword(QStringLiteral("Old Secret"), scrambled, &settings));
        QVERIFY(!CDataFile::checkStoredPassword(QStringLiteral("old secret"), scrambled, &settings));
        QVERIFY(!fx.df->checkPassword(QStringLiteral("Wrong"), QString()));
        QCOMPARE(fx.df->doc.password, scrambled); // a wrong password upgrades nothing
        // A correct password against the old form also replaces the stored text with a verifier.
        // The checks after it therefore run against the new form.
        QVERIFY(fx.df->checkPassword(QStringLiteral("Old Secret"), QString()));
        QVERIFY(PasswordVerifier::isVerifier(fx.df->doc.password));
        QVERIFY(fx.df->checkPassword(QStringLiteral("Old Secret"), QString()));
        QVERIFY(!fx.df->checkPassword(QStringLiteral("Old secret"), QString()));
    }

    void damagedVerifier_data() {
        QTest::addColumn<QString>("stored");
        QTest::addRow("empty") << "";
        QTest::addRow("marker only") << "$pbkdf2-sha256$";
        QTest::addRow("no key") << "$pbkdf2-sha256$1000$c2FsdA==";
        QTest::addRow("bad iterations") << "$pbkdf2-sha256$x$c2FsdA==$AAAA";
        // The count is a valid number but far too large to work through, so it has to be refused
        // before any key is computed.
        QTest::addRow("huge iterations") << "$pbkdf2-sha256$2000000000$c2FsdA==$"
                                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        QTest::addRow("bad base64") << "$pbkdf2-sha256$1000$!!$!!";
        QTest::addRow("short key") << "$pbkdf2-sha256$1000$c2FsdA==$AAAA";
    }
    void damagedVerifier() {
        QFETCH(QString, stored);
        // A text that can't be read must give false. That includes the empty one: accepting any
        // input when no password is set is up to checkPassword().
        QVERIFY(!PasswordVerifier::matches(QStringLiteral("anything"), stored));
    }
};
HX_TEST(TestPassword)
#include "tst_password.moc"
