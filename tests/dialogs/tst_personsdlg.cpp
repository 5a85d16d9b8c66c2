// The Authors Manager: the sorted list with its empty row, Apply in place,
// Add copying the shown person, packed dates, gender, the country list, the
// photo limit, the Delete question and Clear.
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/images/ImageFixtures.h"

#include "database/CDataFile.h"
#include "dialogs/CPersonsDlg.h"
#include "dialogs/CPersonsDlgWin.h"
#include "dialogs/CountryNames.h"
#include "entry/CDateEdit.h"
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/CEListWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Sets only the parts that the list rows and the country box use; a test fills in the other
// members where it needs them.
CDataFile::sPersonInfo person(const QString& last, const QString& first = QString(),
                              const QString& country = QString()) {
    CDataFile::sPersonInfo p;
    p.lastName = last;
    p.firstName = first;
    p.country = country;
    return p;
}

// The window is declared last and so destroyed first, before the data and settings it points to.
struct PersonsFixture {
    CAppSettings settings{nullptr, nullptr};
    CDataFile data{nullptr, &settings, false};
    std::unique_ptr<CPersonsDlgWin> frame;

    // Passes no storage, which is enough as long as a test loads no pictures; atMostThreePhotos
    // builds its window itself for that reason. Persons have to be in the document before this
    // call to be listed.
    CPersonsDlg* open() {
        frame = std::make_unique<CPersonsDlgWin>(nullptr, nullptr, &settings, &data);
        return frame->getContent();
    }
};

// Includes the empty row at the top, so n persons give n + 1 rows and row 0 is never a person.
QStringList rows(CPersonsDlg* dlg) {
    QStringList out;
    for (int i = 0; i < dlg->personsList->count(); ++i) {
        out << dlg->personsList->item(i)->text();
    }
    return out;
}

} // namespace

// Most tests follow one path: put persons in the document, open the window, pick a row to fill the
// editors, press a button, then compare the list and the document.
class TestPersonsDlg : public QObject {
    Q_OBJECT
private slots:
    void emptyDatabase() {
        PersonsFixture f;
        CPersonsDlg* dlg = f.open();
        QCOMPARE(rows(dlg), QStringList{""});
        QVERIFY(!dlg->applyButton->isEnabled());
        QVERIFY(!dlg->deleteButton->isEnabled());
        // Add needs no selected person, so it is available on the empty row, while Apply and
        // Delete are not.
        QVERIFY(dlg->addButton->isEnabled());
        QCOMPARE(f.frame->size(), QSize(800, 600));
        QCOMPARE(f.frame->windowTitle(), QStringLiteral("Authors Manager"));
        QCOMPARE(dlg->closeButton->geometry(), QRect(710, 570, 80, 20));
        QCOMPARE(dlg->personsList->geometry(), QRect(10, 10, 200, 530));
        // isHidden() is used because the window is not shown here: isVisible() would be false for
        // every control, hidden or not.
        QVERIFY(dlg->pseudonym->isHidden());
    }

    // Sorted by the lower-case last name; the two Smiths in either order.
    void sortedByLastName() {
        PersonsFixture f;
        f.data.doc.persons = {person("smith", "a"), person("Adams", "b"), person("Smith", "c"), person("", "")};
        CPersonsDlg* dlg = f.open();
        const QStringList shown = rows(dlg);
        // The empty row comes first. The person without names follows as ", ", since an empty last
        // name sorts before "adams".
        QCOMPARE(shown.mid(0, 3), (QStringList{"", ", ", "Adams, b"}));
        // "smith" and "Smith" are equal once lowered, so their order is not fixed; a set compares
        // them without it.
        QCOMPARE(QSet<QString>(shown.begin() + 3, shown.end()), (QSet<QString>{"smith, a", "Smith, c"}));
        QCOMPARE(f.data.doc.persons.at(1).lastName, QStringLiteral("Adams"));
    }

    void selectingShowsThePerson() {
        PersonsFixture f;
        CDataFile::sPersonInfo p = person("Adams", "Douglas", "United Kingdom");
        p.bio = "bio";
        p.gender = 1;
        // The year is in the bits above 16, the month in the next eight and the day in the lowest
        // eight: 1952 * 65536 + 3 * 256 + 11 = 127927051.
        p.born = 1952 * 65536 + 3 * 256 + 11;
        f.data.doc.persons = {p};
        CPersonsDlg* dlg = f.open();
        dlg->personsList->setCurrentRow(1);
        QVERIFY(dlg->applyButton->isEnabled() && dlg->deleteButton->isEnabled());
        QCOMPARE(dlg->firstName->text(), QStringLiteral("Douglas"));
        QCOMPARE(dlg->bio->toPlainText(), QStringLiteral("bio"));
        QCOMPARE(dlg->gender->currentText(), QStringLiteral("Male"));
        QCOMPARE(dlg->country->currentText(), QStringLiteral("United Kingdom"));
        QCOMPARE(dlg->born->date(), QDate(1952, 3, 11));
        // No death date was stored, so all three parts must read as unknown instead of showing
        // some default day.
        QVERIFY(dlg->died->m_bYearUnknown && dlg->died->m_bMonthUnknown && dlg->died->m_bDayUnknown);
        // Going back to the empty row must blank the editors, or Add would copy the last person's
        // details into a new one.
        dlg->personsList->setCurrentRow(0);
        QCOMPARE(dlg->firstName->text(), QString());
        QCOMPARE(dlg->gender->currentText(), QStringLiteral("-"));
        QVERIFY(!dlg->applyButton->isEnabled());
    }

    // Apply renames the row where it stands; the list is not sorted again.
    void applyInPlace() {
        PersonsFixture f;
        f.data.doc.persons = {person("Adams", "a"), person("Brown", "b")};
        CPersonsDlg* dlg = f.open();
        dlg->personsList->setCurrentRow(1);
        dlg->lastName->setText("Zed");
        dlg->country->setEditText("Atlantis");
        dlg->applyButton->click();
        // "Zed" stays above "Brown" although it sorts after it. Keeping the place means row 1
        // still stands for person 0, which the next two checks rely on.
        QCOMPARE(rows(dlg), (QStringList{"", "Zed, a", "Brown, b"}));
        QCOMPARE(f.data.doc.persons.at(0).lastName, QStringLiteral("Zed"));
        QCOMPARE(f.data.doc.persons.at(0).country, QStringLiteral("Atlantis"));
        QVERIFY(f.data.localData.modified);
    }

    // Add copies what is shown, the hidden pseudonym and the photos too, and
    // makes the new person's row current.
    void addCopiesTheShownPerson() {
        PersonsFixture f;
        CDataFile::sPersonInfo p = person("Brown", "b");
        p.pseudonym = "pen name";
        // The photo entry is just an id and a name, so it can be copied without a storage or a
        // picture file.
        p.photos.listIdNameImg = {idNameImg{7, "front"}};
        p.spareText1 = "kept";
        f.data.doc.persons = {p, person("Adams", "a")};
        CPersonsDlg* dlg = f.open();
        // The persons were entered as Brown, Adams but are listed sorted, which puts Brown in row
        // 2.
        dlg->personsList->setCurrentRow(2); // Brown
        dlg->lastName->setText("Clark");
        dlg->addButton->click();
        // Unlike Apply, Add puts the row in sorted place and leaves the person it was copied from
        // unchanged: Brown keeps the old name though the editor said "Clark".
        QCOMPARE(rows(dlg), (QStringList{"", "Adams, a", "Brown, b", "Clark, b"}));
        QCOMPARE(dlg->personsList->currentRow(), 3);
        // Row 3 less the empty row gives index 2.
        const CDataFile::sPersonInfo& added = f.data.doc.persons.at(2);
        QCOMPARE(added.pseudonym, QStringLiteral("pen name"));
        QCOMPARE(added.photos.listIdNameImg.size(), 1);
        QCOMPARE(added.photos.listIdNameImg.at(0).id, 7);
        QVERIFY(!added.spareFlag);
        // Brown's spareText1 held "kept". Add carries over what the dialog holds for the person,
        // not the whole record, so this member starts empty.
        QVERIFY(added.spareText1.isEmpty());
        QVERIFY(f.data.localData.modified);
        QVERIFY(dlg->applyButton->isEnabled());
    }

    void packedDates_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("packed");
        // A part that is not known is stored as 0. A year alone leaves the low 16 bits clear, and
        // a date with no known part is simply 0.
        QTest::addRow("year only") << 1950 << 0 << 0 << 1950 * 65536;
        QTest::addRow("blank") << 0 << 0 << 0 << 0;
        QTest::addRow("full date") << 1899 << 12 << 31 << 1899 * 65536 + 12 * 256 + 31;
        // Without a year only the low bits are used: 6 * 256 + 2 = 1538.
        QTest::addRow("month and day") << 0 << 6 << 2 << 6 * 256 + 2;
    }
    void packedDates() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, packed);
        PersonsFixture f;
        f.data.doc.persons = {person("Adams")};
        CPersonsDlg* dlg = f.open();
        dlg->personsList->setCurrentRow(1);
        // Three numbers are passed because a QDate cannot represent a date with a missing month or
        // day.
        dlg->born->setDate(year, month, day);
        dlg->applyButton->click();
        QCOMPARE(f.data.doc.persons.at(0).born, packed);
        // Shown again with the same blank parts.
        dlg->personsList->setCurrentRow(0);
        // Row 0 clears the editor and row 1 fills it from the stored number, so the next check
        // covers unpacking as well as packing.
        dlg->personsList->setCurrentRow(1);
        QCOMPARE(CPersonsDlg::packedDate(dlg->born), packed);
    }

    void gender_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("applied");
        QTest::addRow("female") << 0 << "Female" << 0;
        QTest::addRow("not given") << -1 << "-" << -1;
        // An unknown code is shown as "-", and Apply stores what is shown: 7 becomes -1 even
        // though nobody touched the box.
        QTest::addRow("unknown code") << 7 << "-" << -1;
    }
    void gender() {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(int, applied);
        PersonsFixture f;
        CDataFile::sPersonInfo p = person("Adams");
        p.gender = stored;
        f.data.doc.persons = {p};
        CPersonsDlg* dlg = f.open();
        dlg->personsList->setCurrentRow(1);
        QCOMPARE(dlg->gender->currentText(), shown);
        dlg->applyButton->click();
        QCOMPARE(f.data.doc.persons.at(0).gender, applied);
    }

    // Persons' own countries join the built-in names, sorted by code unit:
    // a lower-case name comes after every capital.
    void countryList() {
        // The total below depends on this count: 257 built-in names plus "Atlantis" and "atlantis"
        // make 259. "France" is built in already and must not appear twice.
        QCOMPARE(builtInCountries().size(), 257);
        PersonsFixture f;
        f.data.doc.persons = {person("a", "", "Atlantis"), person("b", "", "atlantis"), person("c", "", "France")};
        CPersonsDlg* dlg = f.open();
        dlg->personsList->setCurrentRow(1);
        QStringList items;
        for (int i = 0; i < dlg->country->count(); ++i) {
            items << dlg->country->itemText(i);
        }
        QCOMPARE(items.size(), 259);
        // The third letter decides between "Atlantis" and "Australia" only after the second has:
        // s, t, u put Ashmore, Atlantis and Australia in that order.
        QCOMPARE(items.indexOf("Atlantis"), items.indexOf("Ashmore and Cartier Islands") + 1);
        QCOMPARE(items.indexOf("Australia"), items.indexOf("Atlantis") + 1);
        // Lower-case "a" is code 97 and capital "Z" is 90, so "atlantis" follows every name with a
        // plain capital. The two spellings count as different countries.
        QCOMPARE(items.last(), QStringLiteral("atlantis"));
        QCOMPARE(items.count("France"), 1);
        QCOMPARE(dlg->country->currentText(), QStringLiteral("Atlantis"));
    }

    void atMostThreePhotos() {
        // The order of these locals matters: the window in the fixture goes first, then the
        // storage it uses, and the temporary folder is removed last.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("db");
        QDir(dir.path()).mkpath("cache");
        CStorageSettings s;
        s.docFolder = dir.path() + "/db/";
        s.cacheFolder = dir.path() + "/cache/";
        CStorage storage(nullptr, s);
        PersonsFixture f;
        // Built here instead of through open(), because adding pictures needs a real storage.
        f.frame = std::make_unique<CPersonsDlgWin>(nullptr, &storage, &f.settings, &f.data);
        CPersonsDlg* dlg = f.frame->getContent();
        const QString picture = dir.path() + "/p.png";
        QVERIFY(imgtest::writeImage(picture, 20, 20));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(dlg->photoEditor->addImage(picture));
        }
        // An accepted picture may still be in work after addImage() returns. This keeps the event
        // loop running until all are done, for at most 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->photoEditor->isAdding(), 30000);
        // Has to exist before the fourth picture is tried, so that the error message is answered
        // and its text recorded.
        BoxAnswerer answerer;
        QVERIFY(!dlg->photoEditor->addImage(picture));
        QCOMPARE(answerer.texts, QStringList{"Error: You have added max number of images!"});
        // Pressed on the empty row, so this creates the first person, who takes over the three
        // accepted photos.
        dlg->addButton->click();
        QCOMPARE(f.data.doc.persons.at(0).photos.listIdNameImg.size(), 3);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::addRow("no keeps the person") << false;
        QTest::addRow("yes deletes it") << true;
    }
    void deleteAsksFirst() {
        QFETCH(bool, yes);
        PersonsFixture f;
        CDataFile::sPersonInfo p = person("Adams");
        p.photos.listIdNameImg = {idNameImg{3, "x"}};
        f.data.doc.persons = {p, person("Brown")};
        CPersonsDlg* dlg = f.open();
        dlg->personsList->setCurrentRow(1);
        // Created before the click, since the question is asked while the click is being handled.
        BoxAnswerer answerer(yes);
        dlg->deleteButton->click();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.at(0).startsWith("Question: Are You sure?"), qPrintable(answerer.texts.at(0)));
        QVERIFY(answerer.texts.at(0).contains("Do You want to DELETE selected person?"));
        QCOMPARE(f.data.doc.persons.size(), yes ? 1 : 2);
        // Refusing must leave the document unmodified; only a real deletion marks it.
        QCOMPARE(f.data.localData.modified, yes);
        // The empty row counts too: two persons give 3 rows, one gives 2.
        QCOMPARE(rows(dlg).size(), yes ? 2 : 3);
    }

    void clearLeavesThePerson() {
        PersonsFixture f;
        f.data.doc.persons = {person("Adams", "a")};
        CPersonsDlg* dlg = f.open();
        dlg->personsList->setCurrentRow(1);
        dlg->clearButton->click();
        QCOMPARE(dlg->lastName->text(), QString());
        // Row 1 stays current, but with Apply off the blank editors cannot be written over Adams
        // by a stray click.
        QVERIFY(!dlg->applyButton->isEnabled());
        QCOMPARE(dlg->personsList->currentRow(), 1);
        QCOMPARE(f.data.doc.persons.at(0).lastName, QStringLiteral("Adams"));
        // Clear sets the modified mark although the stored person is unchanged.
        QVERIFY(f.data.localData.modified);
    }

    void keysDoNothing() {
        PersonsFixture f;
        f.open();
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        // Return is the main key and Enter the keypad one; Qt reports them separately, so both are
        // tried along with Escape. None may close the window and lose what was typed.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(f.frame.get(), key);
            QVERIFY(f.frame->isVisible());
        }
    }
};

HX_TEST(TestPersonsDlg)
#include "tst_personsdlg.moc"
