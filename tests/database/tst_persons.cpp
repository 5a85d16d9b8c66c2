// The persons list: matching typed names against known persons and keeping
// the list in order.
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"

namespace {

CDataFile::sPersonInfo person(const QString& first, const QString& last, const QString& pseudonym = QString()) {
    CDataFile::sPersonInfo p;
    p.firstName = first;
    p.lastName = last;
    p.pseudonym = pseudonym;
    return p;
}

QStringList listed(const CDataFile& df) {
    QStringList out;
    for (const CDataFile::sPersonInfo& p : df.doc.persons) {
        out << p.lastName + QLatin1Char('|') + p.firstName;
    }
    return out;
}

} // namespace

class TestPersons : public QObject {
    Q_OBJECT
private slots:
    void addPerson_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QStringList>("persons");
        const QStringList known = {"Adams|Douglas", "Smith|John", "Zola|Émile"};
        QTest::addRow("known, other capitals") << "JOHN smith" << "John Smith" << known;
        QTest::addRow("known, typed reversed") << "Smith, John" << "John Smith" << known;
        QTest::addRow("known, extra blanks") << "  John   Smith " << "John Smith" << known;
        QTest::addRow("pseudonym") << "mark twain" << "Mark Twain" << known;
        QTest::addRow("new between Adams and Zola")
            << "John Miller" << "John Miller" << QStringList{"Adams|Douglas", "Miller|John", "Smith|John", "Zola|Émile"};
        QTest::addRow("new, three words") << "Ludwig van Beethoven" << "Ludwig van Beethoven"
                                          << QStringList{"Adams|Douglas", "Beethoven|Ludwig van", "Smith|John",
                                                         "Zola|Émile"};
        QTest::addRow("new, typed with a comma") << "Miller , Ann,x" << "Miller, Ann"
                                                 << QStringList{"Adams|Douglas", "Miller|Ann", "Smith|John",
                                                                "Zola|Émile"};
        QTest::addRow("new at the end") << "Zeno Zz" << "Zeno Zz"
                                        << QStringList{"Adams|Douglas", "Smith|John", "Zola|Émile", "Zz|Zeno"};
    }
    void addPerson() {
        QFETCH(QString, typed);
        QFETCH(QString, returned);
        QFETCH(QStringList, persons);
        BehaviourFixture fx;
        fx.df->doc.persons = {person("Douglas", "Adams"), person("John", "Smith", "Mark Twain"),
                              person("Émile", "Zola")};
        QCOMPARE(fx.df->addPerson(typed), returned);
        QCOMPARE(listed(*fx.df), persons);
    }

    void singleWord() {
        BehaviourFixture fx;
        QCOMPARE(fx.df->addPerson(QStringLiteral("Homer")), QStringLiteral(" Homer"));
        QCOMPARE(listed(*fx.df), QStringList{"Homer|"});
        // Typed again it matches by the reversed key only.
        QCOMPARE(fx.df->addPerson(QStringLiteral("Homer")), QStringLiteral("Homer, "));
        QCOMPARE(fx.df->doc.persons.size(), 1);
    }

    void emptyName() {
        BehaviourFixture fx;
        QCOMPARE(fx.df->addPerson(QString()), QStringLiteral(" "));
        QCOMPARE(fx.df->doc.persons.size(), 1);
        QVERIFY(fx.df->doc.persons.first().lastName.isEmpty());
        QCOMPARE(fx.df->doc.persons.first().gender, -1);
    }
};
HX_TEST(TestPersons)
#include "tst_persons.moc"
