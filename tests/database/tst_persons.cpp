// The persons list: matching typed names against known persons and keeping
// the list in order.
#include "tests/common/HxTest.h"
#include "tests/database/BehaviourFixture.h"

namespace {

// Feeds typed names to CDataFile::addPerson and checks both the name it returns and the persons
// list it leaves behind. Each row starts from a new fixture whose doc.persons is filled directly,
// so no state passes from one row to the next. Afterwards the list is flattened to strings, and
// one comparison covers its content, its order and the absence of duplicates.
CDataFile::sPersonInfo person(const QString& first, const QString& last, const QString& pseudonym = QString()) {
    CDataFile::sPersonInfo p;
    p.firstName = first;
    p.lastName = last;
    p.pseudonym = pseudonym;
    return p;
}

// Gives each person as last|first, so an empty half stays visible: "Homer|" has only a last name,
// "|Molière" only a first name. Pseudonym and gender are not part of it.
QStringList listed(const CDataFile& df) {
    QStringList out;
    for (const CDataFile::sPersonInfo& p : df.doc.persons) {
        out << p.lastName + QLatin1Char('|') + p.firstName;
    }
    return out;
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner; emptyName has none and runs once.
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
        // Matches the pseudonym seeded for John Smith. The stored pseudonym comes back with its
        // own capitals, not the person's real name.
        QTest::addRow("pseudonym") << "mark twain" << "Mark Twain" << known;
        QTest::addRow("new between Adams and Zola")
            << "John Miller" << "John Miller" << QStringList{"Adams|Douglas", "Miller|John", "Smith|John", "Zola|Émile"};
        // The last word becomes the last name and all words before it the first name.
        QTest::addRow("new, three words") << "Ludwig van Beethoven" << "Ludwig van Beethoven"
                                          << QStringList{"Adams|Douglas", "Beethoven|Ludwig van", "Smith|John",
                                                         "Zola|Émile"};
        // A new name typed with a comma comes back last name first, while a known one ("Smith,
        // John" above) comes back as "John Smith". The part after the second comma is dropped.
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
        // Seeded already in last-name order, so the expected lists differ from it only by the
        // inserted person.
        fx.df->doc.persons = {person("Douglas", "Adams"), person("John", "Smith", "Mark Twain"),
                              person("Émile", "Zola")};
        QCOMPARE(fx.df->addPerson(typed), returned);
        QCOMPARE(listed(*fx.df), persons);
    }

    // A name of one word comes back as typed, the first time and every
    // later time, also against the persons older files hold with one of
    // the two names empty; none is added twice.
    void oneWord_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("returned");
        QTest::addColumn<QStringList>("persons");
        QTest::addRow("typed twice") << QStringList() << QStringList{"Homer", "Homer"} << QStringList{"Homer", "Homer"}
                                     << QStringList{"Homer|"};
        QTest::addRow("other capitals and blanks")
            << QStringList() << QStringList{"Anonymous", " anonymous ", "ANONYMOUS"}
            << QStringList{"Anonymous", "Anonymous", "Anonymous"} << QStringList{"Anonymous|"};
        QTest::addRow("with a comma") << QStringList() << QStringList{"Voltaire,", "Voltaire", ", Voltaire"}
                                      << QStringList{"Voltaire", "Voltaire", "Voltaire"} << QStringList{"Voltaire|"};
        QTest::addRow("as the persons list offers it")
            << QStringList{"Homer|"} << QStringList{"Homer, ", "Homer"} << QStringList{"Homer", "Homer"}
            << QStringList{"Homer|"};
        // The match is on the first name alone; the entry keeps its empty last name.
        QTest::addRow("a person with a first name only")
            << QStringList{"|Molière"} << QStringList{"molière", "Molière"} << QStringList{"Molière", "Molière"}
            << QStringList{"|Molière"};
        QTest::addRow("placed among others")
            << QStringList{"Adams|Douglas", "Zola|Émile"} << QStringList{"Voltaire"} << QStringList{"Voltaire"}
            << QStringList{"Adams|Douglas", "Voltaire|", "Zola|Émile"};
        // "Homer" must not match Winslow Homer, though the last names are equal. It gets its own
        // entry, sorted first because its first name is empty, and the third call finds that entry
        // again.
        QTest::addRow("beside a two-word name of the same last name")
            << QStringList{"Homer|Winslow"} << QStringList{"Homer", "Winslow Homer", "Homer"}
            << QStringList{"Homer", "Winslow Homer", "Homer"} << QStringList{"Homer|", "Homer|Winslow"};
    }
    void oneWord() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, returned);
        QFETCH(QStringList, persons);
        BehaviourFixture fx;
        for (const QString& p : before) {
            // The halves swap here, since person() takes the first name first: "Homer|Winslow"
            // gives "Winslow", "Homer".
            fx.df->doc.persons.append(person(p.section('|', 1), p.section('|', 0, 0)));
        }
        QStringList got;
        // The calls of one row share a list, so later names meet the persons added by earlier
        // ones.
        for (const QString& name : typed) {
            got << fx.df->addPerson(name);
        }
        QCOMPARE(got, returned);
        QCOMPARE(listed(*fx.df), persons);
    }

    // An empty name still adds one person, with an empty last name and gender -1.
    void emptyName() {
        BehaviourFixture fx;
        QCOMPARE(fx.df->addPerson(QString()), QString());
        // Must come before the first() calls, which need a list that isn't empty; a failed
        // QCOMPARE leaves the slot.
        QCOMPARE(fx.df->doc.persons.size(), 1);
        QVERIFY(fx.df->doc.persons.first().lastName.isEmpty());
        QCOMPARE(fx.df->doc.persons.first().gender, -1);
    }
};
HX_TEST(TestPersons)
#include "tst_persons.moc"
