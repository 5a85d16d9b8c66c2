// Author names in a books collection: what the entry form, a pick from the
// persons list and the CSV import store, kept through a save and a reopen
// and written back by the CSV export.
#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/CSLManager.h"
#include "mainwindow/CDedorazor.h"
#include "structure/CNewFileDlg.h"
#include "structure/CNewFileDlgWin.h"
#include "tests/common/HxTest.h"
#include "tests/mainwindow/CsvAnswers.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CComboBox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using C = CDataFile;

C::sPersonInfo person(const QString& first, const QString& last, const QString& pseudonym = QString()) {
    C::sPersonInfo p;
    p.firstName = first;
    p.lastName = last;
    p.pseudonym = pseudonym;
    return p;
}

// The persons the collection knows before the names are typed: two with
// both names, one of them with a pseudonym, and a one-word person as
// older files hold it (the first name empty).
QVector<C::sPersonInfo> knownPersons() {
    return {person("Ada", "Lovelace"), person("Samuel", "Clemens", "Mark Twain"), person("", "Aesop")};
}

int fieldOfType(const C* db, C::EntryTypes type) {
    for (int n = 0; n < db->doc.docHeader.size(); ++n) {
        if (db->doc.docHeader.at(n).type == type) {
            return n;
        }
    }
    return -1;
}

// What the user does in the entry form of a new book: the title typed, and
// an author either typed into the Authors editor or picked from the
// persons it offers, then added to its list.
struct BookForm {
    QString title;
    QString typed;  // typed into the input
    QString picked; // chosen from the persons list instead, when not empty
    bool offered = false;
    QStringList choices;

    void fill(CEntryDlg* form, int titleField, int authorsField) {
        for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
            if (e.fieldIndex == titleField) {
                auto* edit = qobject_cast<QLineEdit*>(e.widgets.value(1));
                QVERIFY(edit);
                edit->selectAll();
                QTest::keyClicks(edit, title);
            }
            if (e.fieldIndex != authorsField) {
                continue;
            }
            auto* authors = e.widgets.value(1)->findChild<CSLManager*>();
            if (!authors) {
                authors = qobject_cast<CSLManager*>(e.widgets.value(1));
            }
            QVERIFY(authors);
            for (int i = 0; i < authors->m_pCombo->count(); ++i) {
                choices << authors->m_pCombo->itemText(i);
            }
            if (picked.isEmpty()) {
                // As pasted: the key events of the test library carry ASCII only.
                authors->m_pCombo->lineEdit()->insert(typed);
            } else {
                const int at = authors->m_pCombo->findText(picked);
                offered = at >= 0;
                authors->m_pCombo->setCurrentIndex(at);
            }
            authors->addButton()->click();
        }
    }
};

} // namespace

class TestAuthorNames : public QObject {
    Q_OBJECT
private slots:
    // Each name goes in through the entry form twice, once more picked from
    // the persons list, and through two rows of a CSV import; every record
    // holds the expected name, after a save and a reopen too, the persons
    // list has the name once, and the CSV export, read by Python's csv
    // module, gives it back.
    void namesComeBack_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // what the typed name is stored as
        QTest::addColumn<QString>("later");    // and when the person is known
        QTest::addColumn<QString>("listed");   // how the persons list offers its person
        QTest::addColumn<QString>("picked");   // what a pick from the list is stored as
        QTest::addColumn<int>("added");        // persons added to the known ones
        // One word: as typed, every time.
        QTest::addRow("one word") << "Homer" << "Homer" << "Homer" << "Homer" << "Homer" << 1;
        QTest::addRow("one word, accented") << "Molière" << "Molière" << "Molière" << "Molière" << "Molière" << 1;
        QTest::addRow("one word, known from an older file")
            << "Aesop" << "Aesop" << "Aesop" << "Aesop" << "Aesop" << 0;
        // Two and three words, new persons.
        QTest::addRow("two words") << "Jane Austen" << "Jane Austen" << "Jane Austen" << "Austen, Jane"
                                   << "Jane Austen" << 1;
        QTest::addRow("three words") << "Ludwig van Beethoven" << "Ludwig van Beethoven" << "Ludwig van Beethoven"
                                     << "Beethoven, Ludwig van" << "Ludwig van Beethoven" << 1;
        // A new person keeps the order typed; once known, the stored spelling.
        QTest::addRow("two words, last name first")
            << "Austen, Jane" << "Austen, Jane" << "Jane Austen" << "Austen, Jane" << "Jane Austen" << 1;
        // Known persons keep their stored spelling.
        QTest::addRow("known, other order") << "Lovelace, Ada" << "Ada Lovelace" << "Ada Lovelace" << "Lovelace, Ada"
                                            << "Ada Lovelace" << 0;
        QTest::addRow("known, other capitals") << "ADA lovelace" << "Ada Lovelace" << "Ada Lovelace"
                                               << "Lovelace, Ada" << "Ada Lovelace" << 0;
        QTest::addRow("known person's pseudonym") << "mark twain" << "Mark Twain" << "Mark Twain" << "Clemens, Samuel"
                                                  << "Samuel Clemens" << 0;
    }
    void namesComeBack() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, later);
        QFETCH(QString, listed);
        QFETCH(QString, picked);
        QFETCH(int, added);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("new"))));
        const QString imported = dir.filePath(QStringLiteral("books.csv"));
        const QString exported = dir.filePath(QStringLiteral("exported.csv"));
        QString databasePath;
        QStringList messages;
        const QStringList titles{"Form 1", "Form 2", "Picked", "CSV 1", "CSV 2"};
        const QStringList expected{stored, later, picked, later, later};
        // The names as the records hold them, by title.
        const auto names = [&titles](const C* db) {
            const int title = fieldOfType(db, C::etString);
            const int authors = fieldOfType(db, C::etAuthors);
            QStringList out;
            for (const QString& wanted : titles) {
                QString found = QStringLiteral("<no record>");
                for (C::slinedata* r : db->doc.records) {
                    if (r->getStringValue(title, C::etString, db->doc.docHeader.at(title).fieldId) == wanted) {
                        found = r->getStringList(authors, QStringLiteral("authors")).join(QLatin1Char('|'));
                    }
                }
                out << found;
            }
            return out;
        };
        {
            CDedorazor content(nullptr);
            content.settings->backupCount = 0;
            content.setFolderChooser([&dir](const QString&, const QString&) { return dir.filePath("new"); });
            content.setWizardRunner([](CNewFileDlgWin* win) {
                CNewFileDlg* dlg = win->m_pNewFileDlg;
                dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(100));
                dlg->m_pCollectionNameEdit->setText(QStringLiteral("Library"));
                dlg->OnOk();
            });
            content.OnNewDoc(false);
            C* db = content.datafile;
            QCOMPARE(db->doc.docType, 100);
            const int title = fieldOfType(db, C::etString);
            const int authors = fieldOfType(db, C::etAuthors);
            QCOMPARE(db->doc.docHeader.at(title).fieldId, QStringLiteral("title"));
            QCOMPARE(db->doc.docHeader.at(authors).fieldId, QStringLiteral("authors"));
            db->doc.persons = knownPersons();

            BookForm book;
            content.setFormRunner([&](CEntryDlgWin* form) {
                book.fill(form->m_pEntryDlg, title, authors);
                form->m_pEntryDlg->OnOk(true);
                return 0;
            });
            for (const QString& name : {QStringLiteral("Form 1"), QStringLiteral("Form 2")}) {
                book = BookForm{name, typed};
                content.OnAddItemNoWeb();
            }
            book = BookForm{QStringLiteral("Picked"), QString(), listed};
            content.OnAddItemNoWeb();

            QFile csv(imported);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            csv.write(QStringLiteral("title,authors\r\nTitle,Authors\r\nCSV 1,\"%1\"\r\nCSV 2,\"%1\"\r\n")
                          .arg(typed)
                          .toUtf8());
            csv.close();
            csvanswers::answerCsvCommands(content, imported, &messages);
            content.OnImportCSV();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().contains(QStringLiteral("2 items")), qPrintable(messages.first()));

            QCOMPARE(names(db), expected);
            QVERIFY2(book.offered, qPrintable(book.choices.join(QLatin1String(" / "))));
            QCOMPARE(db->doc.persons.size(), knownPersons().size() + added);
            content.OnSaveDoc();
            QVERIFY(!db->localData.modified);
            databasePath = db->getCFilePath() + QLatin1Char('/') + db->getCFileName();
        }

        CDedorazor reopened(nullptr);
        reopened.settings->backupCount = 0;
        reopened.datafile->setCFilePath(QFileInfo(databasePath).absolutePath());
        reopened.datafile->setCFileName(QFileInfo(databasePath).fileName());
        reopened.OnOpenDoc(true);
        C* db = reopened.datafile;
        QCOMPARE(db->doc.records.size(), titles.size());
        QCOMPARE(names(db), expected);
        QCOMPARE(db->doc.persons.size(), knownPersons().size() + added);
        // The older file's one-word person reads as it was stored.
        bool olderKept = false;
        for (const C::sPersonInfo& p : qAsConst(db->doc.persons)) {
            olderKept = olderKept || (p.firstName.isEmpty() && p.lastName == QStringLiteral("Aesop"));
        }
        QVERIFY(olderKept);

        messages.clear();
        csvanswers::answerCsvCommands(reopened, exported, &messages);
        reopened.OnExportCSV();
        QByteArray out;
        QByteArray err;
        QCOMPARE(hxtest::runPython(QStringLiteral("csvcells.py"),
                                   {exported, QStringLiteral("utf-8-sig"), QStringLiteral(","),
                                    QStringLiteral("title"), QStringLiteral("authors")},
                                   &out, &err),
                 0);
        QStringList written;
        for (const QString& wanted : titles) {
            QString found = QStringLiteral("<no row>");
            for (const QJsonValue& row : QJsonDocument::fromJson(out).array()) {
                if (row.toArray().at(0).toString() == wanted) {
                    found = row.toArray().at(1).toString();
                }
            }
            written << found;
        }
        QCOMPARE(written, expected);
    }

    // A record an older version stored with a one-word name followed by a
    // comma and a blank reads as it was stored; the name typed again is
    // stored as typed.
    void olderTextReadsAsBefore() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Old.hx"));
        {
            C db(nullptr, nullptr, false);
            db.doc.docType = 100;
            db.doc.docName = QStringLiteral("Old");
            db.doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
            C::sdtype def;
            def.type = C::etAuthors;
            def.fieldId = QStringLiteral("authors");
            def.caption = QStringLiteral("Authors");
            def.page = 1;
            db.doc.docHeader.append(def);
            db.construcDataLine(db.doc.defaultLine);
            db.doc.persons = {person("", "Homer")};
            auto* r = new C::slinedata;
            db.construcDataLine(r);
            r->setListStringValue(0, {QStringLiteral("Homer, ")}, QStringLiteral("authors"));
            db.doc.records.append(r);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream stream(&file);
            QVERIFY(db.save(stream, dir.path() + QLatin1Char('/'), QStringLiteral("Old.hx"), false, true));
        }
        CDedorazor content(nullptr);
        content.settings->backupCount = 0;
        content.datafile->setCFilePath(dir.path());
        content.datafile->setCFileName(QStringLiteral("Old.hx"));
        content.OnOpenDoc(true);
        C* db = content.datafile;
        QCOMPARE(db->doc.records.size(), 1);
        QCOMPARE(db->doc.records.first()->getStringList(0, QStringLiteral("authors")), QStringList{"Homer, "});
        QCOMPARE(db->doc.persons.size(), 1);
        QCOMPARE(db->addPerson(QStringLiteral("Homer")), QStringLiteral("Homer"));
        QCOMPARE(db->doc.persons.size(), 1);
    }
};

HX_TEST(TestAuthorNames)
#include "tst_authornames.moc"
