// The window's localizing and preferences commands over the open coins
// sample, and the category manager run from the entry form's Tags editor:
// after its rewrites the editor's ticks and the grid's tags still name the
// same values.
#include "database/CDataFile.h"
#include "entry/CCategoryManager.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "structure/CCatManagerDlg.h"
#include "structure/CCatManagerDlgWin.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/mainwindow/SampleFixture.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "views/GridRoles.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CProgressDialog.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Drives a real main window without a user. OpenCoins opens the sample in a temporary directory,
// Translation loads a table into the static translator, and message boxes, preferences and the
// category manager are answered by an object or callback set before the command is called. The
// tests then read header, records and grid back through OpenCoins. Tag ticks are indexes into the
// header's value list, which the manager rewrites, so ticks are compared by their texts and not by
// their numbers.
struct OpenCoins {
    QTemporaryDir dir;
    std::unique_ptr<CDedorazor> content;

    bool open() {
        content = samplefixture::openSampleWindow("Coins.hx", dir.path());
        return content && !content->datafile->isDocEmpty();
    }
    CDataFile& db() { return *content->datafile; }
    int field(const char* id) { return db().indexByFieldID(QString::fromLatin1(id)); }
    // The field's own type is passed along because the record needs it to turn what it holds into
    // text. The id must name a field of the sample, as its index goes straight into
    // docHeader.at().
    QString value(int record, const char* id) {
        const int n = field(id);
        const CDataFile::sdtype& f = db().doc.docHeader.at(n);
        return db().doc.records.at(record)->getStringValue(n, CDataFile::EntryTypes(f.type), f.fieldId);
    }
    // The grid's texts of the column that shows field `id`, by record index.
    QStringList column(const QString& id) {
        // A column is recognised by the field id that its cell in row 0 carries. A grid without
        // rows therefore matches nothing and gives an empty list, which callers must tell apart
        // from a column of blank texts.
        QAbstractItemModel* model = content->listWidget->gridView->model();
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->index(0, c).data(g_nDocHeaderIDDataRole).toString() != id) {
                continue;
            }
            for (int r = 0; r < model->rowCount(); ++r) {
                texts << model->index(r, c).data(Qt::DisplayRole).toString();
            }
        }
        return texts;
    }
};

// A translation table of the test's own, loaded for the life of the object.
struct Translation {
    // Writes one "source##target" pair per line as UTF-16LE with a byte order mark. The file is
    // opened without text mode, so no single-byte carriage return can slip between the two-byte
    // characters.
    explicit Translation(const QStringList& lines) {
        const QString path = dir.filePath(QStringLiteral("test.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        out.setCodec(QTextCodec::codecForName("UTF-16LE"));
        out.setGenerateByteOrderMark(true);
        for (const QString& line : lines) {
            out << line << '\n';
        }
        // The whole table has to be on disk before setLang() is given its path.
        out.flush();
        file.close();
        StaticTranslate::setLang(path);
    }
    // The table is shared by the whole process, so it is unloaded here; otherwise the tests that
    // run later would see these translations.
    ~Translation() { StaticTranslate::setLang(QString()); }
    QTemporaryDir dir;
};

// The pairs reach different places: Gold and Silver are values of "media", Germany of "country",
// Bullion of "type" and Definitive of "manufacturer", while Tags is the caption of "type".
const QStringList kTable = {
    "Gold##Gold-de",        "Silver##Silber",     "Silver##Argent", // the first pair wins
    "Germany##Deutschland", "Bullion##Barren",    "Tags##Schlagworte",
    "Definitive##Dauer",    "Germany Mark 1950##never: a String value",
};

} // namespace

// Qt Test runs a slot once per row of its "_data" partner. A fresh OpenCoins in each test body
// keeps one test's edits away from the next.
class TestStructureCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, so settings saved by one run
    // cannot reach the next.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void localizeAsksNothingInEnglish_data() {
        QTest::addColumn<QString>("language");
        QTest::addRow("English") << "English";
        QTest::addRow("none") << "";
    }
    // The table is loaded here as well, so it is the language setting alone that holds the command
    // back. The checks cover the return value, the question, the values and the "localized" mark.
    void localizeAsksNothingInEnglish() {
        QFETCH(QString, language);
        OpenCoins coins;
        QVERIFY(coins.open());
        Translation table(kTable);
        coins.content->settings->language = language;
        const QStringList before = coins.db().doc.docHeader.at(coins.field("media")).values;
        BoxAnswerer answerer;
        QVERIFY(!coins.content->OnLocalize());
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(coins.db().doc.docHeader.at(coins.field("media")).values, before);
        QVERIFY(!coins.db().doc.docProperties.contains(QStringLiteral("localized")));
    }

    void localizeDeclined() {
        OpenCoins coins;
        QVERIFY(coins.open());
        Translation table(kTable);
        coins.content->settings->language = QStringLiteral("Deutsch");
        // The argument false makes the answerer decline. The question is still recorded, and Gold
        // must survive although the table has a pair for it.
        BoxAnswerer answerer(false);
        QVERIFY(!coins.content->OnLocalize());
        QCOMPARE(answerer.texts, QStringList{"Localize: Localize to Current Language ?"});
        QVERIFY(coins.db().doc.docHeader.at(coins.field("media")).values.contains(QStringLiteral("Gold")));
    }

    void localizeTranslatesTemplateTexts() {
        OpenCoins coins;
        QVERIFY(coins.open());
        Translation table(kTable);
        coins.content->settings->language = QStringLiteral("Deutsch");
        CDataFile& db = coins.db();
        const int title = coins.field("title");
        // The title gets a text that has its own pair in the table. It must come through
        // unchanged, which shows that free text is left alone while category values are
        // translated.
        db.doc.records.at(0)->setStringValue(title, QStringLiteral("Germany Mark 1950"), CDataFile::etString,
                                             QStringLiteral("title"));
        // Finds the first record made of Gold and the first from Germany; once an index is 0 or
        // more the condition keeps it. Both stay -1 if the sample lacks such a record, and the
        // test stops there.
        int gold = -1;
        int germany = -1;
        for (int r = 0; r < db.doc.records.size(); ++r) {
            gold = gold < 0 && coins.value(r, "media") == QLatin1String("Gold") ? r : gold;
            germany = germany < 0 && coins.value(r, "country") == QLatin1String("Germany") ? r : germany;
        }
        QVERIFY(gold >= 0 && germany >= 0);
        // Takes the material of a record other than the Gold one: record 0, or record 1 when Gold
        // itself is in record 0.
        const QString otherMaterial = coins.value(gold == 0 ? 1 : 0, "media");
        const QString status = coins.value(0, "stat");
        db.doc.records.at(1)->setFixedCategoryStringValue(coins.field("stat"), QStringLiteral("Silver"),
                                                          QStringLiteral("stat"));
        // Cleared after the edits above, so that the last check of this test speaks of the command
        // alone.
        db.localData.modified = false;

        BoxAnswerer answerer;
        QVERIFY(coins.content->OnLocalize());
        QCOMPARE(answerer.texts, QStringList{"Localize: Localize to Current Language ?"});
        QCOMPARE(db.doc.docHeader.at(coins.field("type")).caption, QStringLiteral("Schlagworte"));
        QVERIFY(db.doc.docHeader.at(coins.field("type")).values.contains(QStringLiteral("Barren")));
        // Translated values keep their positions: Gold and Silver change in place, and Copper,
        // which has no pair, stays third. Silver becomes Silber and not Argent because the earlier
        // pair counts.
        QCOMPARE(db.doc.docHeader.at(coins.field("media")).values.mid(0, 3),
                 (QStringList{"Gold-de", "Silber", "Copper"}));
        QVERIFY(db.doc.docHeader.at(coins.field("manufacturer")).values.contains(QStringLiteral("Dauer")));
        QCOMPARE(coins.value(gold, "media"), QStringLiteral("Gold-de"));
        QCOMPARE(coins.value(germany, "country"), QStringLiteral("Deutschland"));
        QCOMPARE(coins.value(1, "stat"), QStringLiteral("Silber"));
        // Comparing record 0 makes sense only if otherMaterial was read from it, that is if gold
        // is not 0. A Silver coin is left out because its text does change.
        if (gold != 0 && otherMaterial != QLatin1String("Gold") && otherMaterial != QLatin1String("Silver")) {
            QCOMPARE(coins.value(0, "media"), otherMaterial);
        }
        QCOMPARE(coins.value(0, "stat"), status);
        QCOMPARE(coins.value(0, "title"), QStringLiteral("Germany Mark 1950"));
        QCOMPARE(db.doc.docProperties.value(QStringLiteral("localized")), QStringLiteral("true"));
        QVERIFY(!db.localData.modified);
    }

    // A runner result of 0 means accepted; 1 stands for a cancelled dialog.
    void preferences_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("applied");
        QTest::addRow("cancelled") << 1 << false;
        QTest::addRow("accepted") << 0 << true;
    }
    void preferences() {
        QFETCH(int, result);
        QFETCH(bool, applied);
        OpenCoins coins;
        QVERIFY(coins.open());
        int runs = 0;
        coins.content->preferencesRunner = [&runs, result] {
            ++runs;
            return result;
        };
        // Kept as an address to compare with later: accepting the preferences builds a new entry
        // form, cancelling leaves this one in place.
        CEntryDlgWin* form = coins.content->edlg;
        // Blanked beforehand, so that finding the style's sheet on the bar again proves that the
        // command put it there.
        coins.content->loadingBarData->setStyleSheet(QString());
        coins.content->pTab->m_pPreferencesButton->click();
        QCOMPARE(runs, 1);
        QCOMPARE(coins.content->edlg != form, applied);
        QCOMPARE(coins.content->loadingBarData->styleSheet() == coins.content->settings->style->progressBarSheet,
                 applied);
        // Automatic saving must be running again whichever way the dialog ended.
        QVERIFY(!coins.content->autoSaveSuspended);
    }

    // Without a runner the command does nothing and says nothing.
    void preferencesWithoutARunner() {
        OpenCoins coins;
        QVERIFY(coins.open());
        coins.content->preferencesRunner = nullptr;
        CEntryDlgWin* form = coins.content->edlg;
        // The count is taken just before the call and compared with itself, so messages already on
        // the status line do not matter.
        const int lines = coins.content->pStatusWidget->messages().size();
        coins.content->OnPreferences();
        QCOMPARE(coins.content->edlg, form);
        QCOMPARE(coins.content->pStatusWidget->messages().size(), lines);
        QVERIFY(!coins.content->autoSaveSuspended);
    }

    // The Tags editor's Manager over the coins sample: the counts, then Del of
    // a ticked value and Z-A; the item's ticks and the grid's tags keep
    // naming the same values.
    void tagsEditorManager() {
        OpenCoins coins;
        QVERIFY(coins.open());
        CDataFile& db = coins.db();
        const int tags = coins.field("type");
        const QString tagsId = QStringLiteral("type");
        // Looks for the first item with two or more tags, so that one is still ticked after
        // another has been deleted.
        int item = -1;
        for (int r = 0; r < db.doc.records.size() && item < 0; ++r) {
            if (db.doc.records.at(r)->getListIntValue(tags, CDataFile::etTags, tagsId).size() >= 2) {
                item = r;
            }
        }
        QVERIFY(item >= 0);
        CDataFile::slinedata* record = db.doc.records.at(item);
        // This is a reference into the header, so names() reads the list as it stands at the time
        // of the call: the old texts before the manager runs, the new ones afterwards. Sorting
        // removes the order of the indexes. For example, ticks 0 and 2 of A, B, C read A and C;
        // with A deleted and the rest turned to C, B, tick 0 reads C.
        const QStringList& values = db.doc.docHeader.at(tags).values;
        const auto names = [&](const QList<int>& ids) {
            QStringList out;
            for (int id : ids) {
                out << values.value(id);
            }
            out.sort();
            return out;
        };
        const QList<int> ticked = record->getListIntValue(tags, CDataFile::etTags, tagsId);
        // Both the deleted text and the expected rest are copied now, while the old indexes still
        // match the list.
        const QString deleted = values.at(ticked.first());
        QStringList expected = names(ticked);
        expected.removeAll(deleted);
        // A new item of the form (no record of the database) ticks the same.
        CDataFile::slinedata working;
        db.construcDataLine(&working);
        working.setListIntValue(tags, ticked, tagsId);

        CCategoryManager editor(nullptr, &db, coins.content->settings, tags, nullptr, 1.0);
        editor.m_pLineData = record;
        editor.setCategories(values, ticked, false);
        QStringList rows;
        // Plays the user while the manager is open. The rows are read before anything is deleted,
        // and the working record is handed over because it is not among the database's records.
        coins.content->setCatManagerRunner([&](CCatManagerDlgWin* frame) {
            CCatManagerDlg* manager = frame->getContent();
            manager->addWorkingRecord(&working);
            for (int i = 0; i < manager->m_pList->count(); ++i) {
                rows << manager->m_pList->item(i)->text();
            }
            manager->setAskFunction([](const QString&, const QString&) { return 0; });
            // A tick's number serves directly as the row number, so the manager must list the
            // values in header order at this point.
            manager->m_pList->setCurrentRow(ticked.first());
            manager->OnDelCat();
            manager->OnZASelCat();
            manager->OnOk();
        });
        editor.OnDeleteCat();

        QCOMPARE(rows.size(), 6);
        QVERIFY(rows.first().startsWith(QStringLiteral("Commemorative(")));
        QVERIFY(!values.contains(deleted));
        // The same expectation is checked in three holders of ticks: the stored record, the open
        // editor and the unsaved working record. One left with old indexes would name other values
        // or none.
        QCOMPARE(names(record->getListIntValue(tags, CDataFile::etTags, tagsId)), expected);
        QCOMPARE(names(editor.m_catList), expected);
        QCOMPARE(names(working.getListIntValue(tags, CDataFile::etTags, tagsId)), expected);
        QVERIFY(db.localData.modified);
        // The grid shows the item's tags by their texts.
        const QStringList column = coins.column(tagsId);
        QVERIFY(!column.isEmpty());
        bool found = false;
        // A cell joins its tags with semicolons. Splitting, trimming, dropping blanks and sorting
        // turns "B; A;" into A, B, which can be compared with the sorted expectation. The deleted
        // tag must be missing from all cells, while one matching cell is enough.
        for (const QString& text : column) {
            QStringList parts;
            for (const QString& part : text.split(QLatin1Char(';'))) {
                if (!part.trimmed().isEmpty()) {
                    parts << part.trimmed();
                }
            }
            parts.sort();
            found = found || parts == expected;
            QVERIFY(!parts.contains(deleted));
        }
        QVERIFY(found);
    }
};

HX_TEST(TestStructureCommands)
#include "tst_structurecommands.moc"
