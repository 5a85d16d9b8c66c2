// The marketplace look-ups of the chosen items (recorded addresses), the
// stamp-identification hand-over (a fake program), the image trash and the
// statistics of the chosen items.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "images/CStorage.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/common/UrlOpenRecorder.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/mainwindow/RecordingStatsFace.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CManagerThumbnailDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

using C = CDataFile;

// One record to put into the test database. The members are filled by position from braces, so
// their order counts: {"T", "S 1", "GB"} is title, id, cat.
struct Item {
    QString title;
    QString id;
    QString cat;
};

// A window with an open database of one kind: title, id (unless left out),
// images (third field) and cat.
struct MarketWindow {
    // Must stay ahead of db, which is initialised from it. db is only a shortcut to the window's
    // own data file and owns nothing.
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    C* db = content->datafile;
    QTemporaryDir dir;
    QStringList messages;
    // The stats face gets a pointer to this list and the info function captures this, so the
    // struct has to stay in place for as long as the window lives.
    QStringList statsLog;

    // Builds the database in memory in the order its parts depend on: header, default line,
    // records, path and name, ids and local data, and finally the list that shows them.
    MarketWindow(int kind, const QList<Item>& items, bool withId = true) {
        db->doc.docType = kind;
        add(C::etString, "title");
        // Either way the second field exists, so images stays at index 2 and cat at index 3, the
        // numbers used here and in the tests.
        if (withId) {
            add(C::etString, "id");
        } else {
            add(C::etString, "name");
        }
        add(C::etImageList, "images");
        add(C::etCategory, "cat");
        db->construcDataLine(db->doc.defaultLine);
        for (const Item& item : items) {
            auto* r = new C::slinedata;
            // The line is laid out from the header first; the values below are then set by field
            // index.
            db->construcDataLine(r);
            r->setStringValue(0, item.title, C::etString, "title");
            // Without an id field the item's id is dropped and the "name" field keeps what the new
            // line came with.
            if (withId) {
                r->setStringValue(1, item.id, C::etString, "id");
            }
            r->setCategoryStringValue(3, item.cat, "cat");
            db->doc.records.append(r);
        }
        db->setCFilePath(dir.path());
        db->setCFileName(QStringLiteral("Market.hx"));
        db->OnChectDBToUStaticID();
        db->genLocalData();
        // Swapped in before UpdateList, so the list is filled with the recording face already in
        // place. The log may hold entries from this, which is why the statistics test clears it
        // before each command.
        content->itemPreview->setStatsFace(std::make_unique<RecordingStatsFace>(&statsLog));
        content->UpdateList(true, false, QString());
        // Installed last, so messages holds only what is said after the window has been built. The
        // title is dropped.
        content->setInfoFunction([this](const QString& text, const QString&) { messages << text; });
    }
    // Appends to the header, so the order of the calls fixes the field indices.
    void add(C::EntryTypes type, const char* id) {
        C::sdtype def;
        def.type = type;
        def.fieldId = QString::fromLatin1(id);
        def.caption = def.fieldId;
        def.inList = 1;
        db->doc.docHeader.append(def);
    }
    CDataGridView* grid() const { return content->listWidget->gridView; }
    // Adds the rows one at a time with Select, which keeps the earlier ones. The current cell is
    // not moved, unlike in selectRecord.
    void selectAll() {
        grid()->clearSelection();
        for (int row = 0; row < grid()->model()->rowCount(); ++row) {
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Takes a record's index, not a grid row. The grid may be sorted differently, so the row is
    // looked up through rowRecordIndex. If no row shows the record, the selection stays empty.
    void selectRecord(int record) {
        grid()->clearSelection();
        for (int row = 0; row < grid()->model()->rowCount(); ++row) {
            if (content->rowRecordIndex(row) == record) {
                grid()->setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
        }
    }
};

// The fully encoded form is compared, so a blank sent as + and an ampersand sent as %26 can be
// told apart from the marks that separate the query's parts.
QString encodedQuery(const QUrl& url) {
    return QString::fromLatin1(url.query(QUrl::FullyEncoded).toLatin1());
}

} // namespace

// Each test opens a MarketWindow on its own temporary folder, selects rows, runs one or more of
// the window's commands and checks the effect. What would leave the program is caught on the way:
// addresses by a recorder, questions and messages by functions set on the window or by a box
// answerer, and the identification program by a script. These have to be in place before the
// command runs.
class TestMarketCommands : public QObject {
    Q_OBJECT
private slots:
    void eBay_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("keywords");
        QTest::addRow("book: kind word, title, id") << 100 << true << "Two Words" << "X1" << "" << "book+Two+Words+X1";
        // A coin has no word for its kind, yet the joining + is still written, hence the leading
        // one. The id X1 is not used.
        QTest::addRow("coin: no kind word, title only") << 22 << true << "Two Words" << "X1" << "" << "+Two+Words";
        // Splitting at blanks leaves an empty part between the two, which is dropped; kept, it
        // would give "+Two++Words".
        QTest::addRow("double blank gives no empty word") << 22 << true << "Two  Words" << "" << "" << "+Two+Words";
        // For stamps the id takes the title's place, so "Title" does not appear among the
        // keywords.
        QTest::addRow("stamp: id, then cat") << 23 << true << "Title" << "S 7" << "Europe" << "stamps+S+7+Europe";
        // Here the database has no id field at all, and the title steps in before cat.
        QTest::addRow("stamp without id: title") << 23 << false << "Penny Black" << "" << "GB"
                                                  << "stamps+Penny+Black+GB";
        // The & and the # are encoded, since plain ones would start a new query part and a
        // fragment.
        QTest::addRow("one word stays one word") << 22 << true << "A&B #1" << "" << "" << "+A%26B+%231";
        QTest::addRow("empty id adds nothing") << 100 << true << "Dune" << "" << "" << "book+Dune";
    }
    void eBay() {
        QFETCH(int, kind);
        QFETCH(bool, withId);
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QString, cat);
        QFETCH(QString, keywords);
        MarketWindow w(kind, {{title, id, cat}}, withId);
        w.selectAll();
        // Created after the window is built and before the command, so what it records comes from
        // the look-up.
        hxtest::UrlOpenRecorder opened;
        w.content->OnLookEBayCom();
        QCOMPARE(opened.urls().size(), 1);
        const QUrl url = opened.urls().first();
        QCOMPARE(url.scheme() + "://" + url.host() + url.path(), QString("https://www.ebay.com/sch/i.html"));
        // The three numbers in _trksid are not fixed, so only their shape and upper limits are
        // checked. The keywords are captured up to the fixed _sacat part.
        const QRegularExpression form(
            "^_nkw=(.*)&_sacat=See-All-Categories&_trksid=p(\\d+)\\.c0\\.m(\\d+)\\.l(\\d+)$");
        const QRegularExpressionMatch m = form.match(encodedQuery(url));
        QVERIFY2(m.hasMatch(), qPrintable(encodedQuery(url)));
        QCOMPARE(m.captured(1), keywords);
        QVERIFY(m.captured(2).toInt() <= 9998 && m.captured(3).toInt() <= 998 && m.captured(4).toInt() <= 9998);
    }

    // The six national sites, each a setting; a setting that is no https
    // address gives the site's own host.
    void eBaySites() {
        MarketWindow w(22, {{"x", "", ""}});
        // Plain http is accepted for this computer's own address, so the German host is used as
        // set. The French one is plain http to another host and falls back to the site's own.
        w.content->settings->valueMap.insert("lookupEBayDeHost", "http://127.0.0.1:9");
        w.content->settings->valueMap.insert("lookupEBayFrHost", "http://example.org");
        w.selectAll();
        hxtest::UrlOpenRecorder opened;
        w.content->OnLookEBayCom();
        w.content->OnLookEBayCoUk();
        w.content->OnLookEBayFr();
        w.content->OnLookEBayDe();
        w.content->OnLookEBayEs();
        w.content->OnLookEBayIt();
        QStringList hosts;
        for (const QUrl& url : opened.urls()) {
            // authority() includes the port; host() would lose the ":9" that shows the setting was
            // used.
            hosts << url.scheme() + "://" + url.authority();
        }
        QCOMPARE(hosts, QStringList({"https://www.ebay.com", "https://www.ebay.co.uk", "https://www.ebay.fr",
                                     "http://127.0.0.1:9", "https://www.ebay.es", "https://www.ebay.it"}));
    }

    void amazonAndDelcampe_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("amazon");
        QTest::addColumn<QString>("delcampe");
        // Unlike the eBay look-up, a double blank is kept here and appears as two plus signs.
        QTest::addRow("book") << 100 << "Two  Words" << "9" << "" << "i=stripbooks&ref=nb_sb_noss&k=Two++Words+9"
                              << "categories%5B0%5D=30004&term=Two++Words+9";
        QTest::addRow("book without id") << 100 << "Dune" << "" << "" << "i=stripbooks&ref=nb_sb_noss&k=Dune"
                                         << "categories%5B0%5D=30004&term=Dune";
        // The two sites differ for stamps: Amazon gets title and id, Delcampe gets id and cat with
        // a category number of its own.
        QTest::addRow("stamp") << 23 << "T" << "S 1" << "GB" << "i=stripbooks&ref=nb_sb_noss&k=T+S+1"
                               << "categories%5B0%5D=30001&term=S+1+GB";
        // For a coin the Delcampe address has no category part and searches the title alone, while
        // Amazon still adds the id.
        QTest::addRow("coin") << 22 << "A&B" << "7" << "" << "i=stripbooks&ref=nb_sb_noss&k=A%26B+7" << "term=A%26B";
    }
    void amazonAndDelcampe() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QString, cat);
        QFETCH(QString, amazon);
        QFETCH(QString, delcampe);
        MarketWindow w(kind, {{title, id, cat}});
        w.selectAll();
        hxtest::UrlOpenRecorder opened;
        w.content->OnLookAmazon();
        w.content->OnLookDelcampe();
        QCOMPARE(opened.urls().size(), 2);
        QCOMPARE(opened.urls().at(0).path(), QString("/s"));
        QCOMPARE(encodedQuery(opened.urls().at(0)), amazon);
        QCOMPARE(opened.urls().at(1).path(), QString("/en_US/collections/search"));
        // Square brackets may come out of QUrl plain or encoded, so both spellings are brought to
        // the encoded one before the comparison.
        QCOMPARE(encodedQuery(opened.urls().at(1)).replace("[", "%5B").replace("]", "%5D"), delcampe);
    }

    void atMostTenPages() {
        QList<Item> items;
        // Twelve selected items, two more than the limit, so the test sees the last ones being
        // left out.
        for (int i = 0; i < 12; ++i) {
            items.append({QString("Item %1").arg(i), QString(), QString()});
        }
        MarketWindow w(22, items);
        w.selectAll();
        hxtest::UrlOpenRecorder opened;
        w.content->OnLookEBayCom();
        QCOMPARE(opened.urls().size(), 10);
        w.grid()->clearSelection();
        // The recorder still holds the ten addresses from above; without this the check for an
        // empty list would fail.
        opened.clear();
        w.content->OnLookAmazon();
        QVERIFY2(opened.urls().isEmpty(), "nothing selected, nothing opened");
    }

    void bidstart_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("query"); // empty: nothing opens
        // The keywords are the id and then cat, split at blanks: "S 1" and "GB West" give
        // S+1+GB+West. The title T is not used.
        QTest::addRow("stamp") << 23 << "keywords=S+1+GB+West&category=1&advsrc=&submitsearch=";
        QTest::addRow("not a stamp database") << 22 << "";
    }
    void bidstart() {
        QFETCH(int, kind);
        QFETCH(QString, query);
        MarketWindow w(kind, {{"T", "S 1", "GB West"}});
        w.selectRecord(0);
        hxtest::UrlOpenRecorder opened;
        w.content->OnLookSW();
        // An empty query in the data stands for no page at all. The count is checked first, and
        // the address is read only when there is one.
        QCOMPARE(opened.urls().size(), query.isEmpty() ? 0 : 1);
        if (!query.isEmpty()) {
            QCOMPARE(opened.urls().first().path(), QString("/search_results.php"));
            QCOMPARE(encodedQuery(opened.urls().first()), query);
        }
    }

    // ---- stamp identification ----
    void philorbMissing() {
        MarketWindow w(23, {{"T", "S", ""}});
        // The folder is new and empty, so this path cannot exist and the command has to take the
        // branch for a missing program.
        w.content->settings->valueMap.insert(CDedorazor::philorbPathKey, w.dir.filePath("none"));
        w.content->settings->valueMap.insert(CDedorazor::philorbPageKey, "https://example.org/philorb");
        hxtest::UrlOpenRecorder opened;
        // Has to exist before the command, because a message box would otherwise wait for a user.
        // Here the question is agreed to, so the page from the settings opens.
        BoxAnswerer view(true);
        w.content->OnStampIdentification();
        QCOMPARE(view.texts, QStringList{"Question: Philorb is not installed!"});
        QCOMPARE(opened.urls(), QList<QUrl>{QUrl("https://example.org/philorb")});
    }

    void philorbHandOver_data() {
        QTest::addColumn<bool>("running");
        QTest::addRow("not running: started detached") << false;
        QTest::addRow("running: a second start, ended") << true;
    }
    // A shell script plays the identification program and appends its first two arguments to a
    // file, which the test then reads. In the second row a copy is already running when the
    // command is given.
    void philorbHandOver() {
        QFETCH(bool, running);
        MarketWindow w(23, {{"T", "S", ""}, {"U", "V", ""}});
        const QString out = w.dir.filePath("args.txt");
        const QString fake = w.dir.filePath("Tavrin Philorb");
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // With "wait" as its second argument the script writes its line and then stays alive for
        // 30 seconds, which makes it the running copy.
        script.write(("#!/bin/sh\necho \"$1|$2\" >> '" + out + "'\nif [ \"$2\" = wait ]; then sleep 30; fi\n")
                         .toUtf8());
        // Closed before it is started, so the text is on disk and the file is no longer open for
        // writing, which can keep a system from executing it.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        w.content->settings->valueMap.insert(CDedorazor::philorbPathKey, fake);
        // Only the second record gets an image, number 0x2a = 42. The first one stays without, for
        // the "No image!" case below.
        w.db->doc.records.at(1)->setListIdNameImg(2, {idNameImg{0x2a, "front"}}, "images");
        QProcess already;
        if (running) {
            already.start(fake, {"x", "wait"});
            QVERIFY(already.waitForStarted());
            // The file appears once the script has run its echo, so from here on the first copy is
            // known to be at work.
            QTRY_VERIFY(QFile::exists(out));
        }
        w.selectRecord(0);
        w.content->OnStampIdentification();
        QCOMPARE(w.messages, QStringList{"No image!"});
        w.selectRecord(1);
        w.content->OnStampIdentification();
        // The script joins its arguments with a bar, so this is the image's path followed by the
        // /SELALL switch.
        const QString expected = w.content->m_pStorage->getNamebyID(0x2a, false) + "|/SELALL";
        // The program runs on its own and writes when it gets to it, so the file is read again
        // until the line is there. contains is used because the running case already has an
        // "x|wait" line in front.
        QTRY_VERIFY(QFile(out).size() > 0 && [&] {
            QFile f(out);
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(expected);
        }());
        if (running) {
            // Ends the waiting copy instead of sitting out its 30 seconds, and waits so that the
            // QProcess is not destroyed while its program still runs.
            already.kill();
            already.waitForFinished();
        }
    }

    // ---- trash and statistics ----
    void trash_data() {
        QTest::addColumn<int>("answer");
        QTest::addRow("yes deletes") << 0;
        QTest::addRow("no keeps") << -1;
    }
    void trash() {
        QFETCH(int, answer);
        MarketWindow w(22, {{"T", "", ""}});
        // Image 1 belongs to a record. Of the three files written below, 2 and 3 are used by none,
        // which makes the "2 images" in the question.
        w.db->doc.records.at(0)->setListIdNameImg(2, {idNameImg{1, "used"}}, "images");
        QVERIFY(w.content->saveDocument(false)); // gives the image store its folder
        // With true as the second argument the storage gives the folder for the number; with
        // false, as below, it gives the file itself.
        const QString folder = w.content->m_pStorage->getNamebyID(0, true);
        QVERIFY(folder.startsWith(w.dir.path()));
        QDir().mkpath(folder);
        for (int id : {1, 2, 3}) {
            QFile f(w.content->m_pStorage->getNamebyID(id, false));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QStringList asked;
        // Stands in for the question box. The answer 0 means yes and -1 means no.
        w.content->setAskFunction([&](const QString& text, const QString& title) {
            asked << title + ": " + text;
            return answer;
        });
        w.content->OnImagesTrash();
        QCOMPARE(asked, QStringList{"Question: You have 2 images in Trash\r\nWould you like to delete them?"});
        QVERIFY(QFile::exists(w.content->m_pStorage->getNamebyID(1, false)));
        // The unused images survive exactly when the answer was not yes; image 1 must stay in both
        // rows.
        QCOMPARE(QFile::exists(w.content->m_pStorage->getNamebyID(2, false)), answer != 0);
        QCOMPARE(QFile::exists(w.content->m_pStorage->getNamebyID(3, false)), answer != 0);
    }

    // With nothing in the trash there is nothing to ask: the user is told so.
    void emptyTrashTells() {
        MarketWindow w(22, {{"T", "", ""}});
        QStringList asked;
        // Would answer yes, so a question asked by mistake is both recorded and visible in the
        // check below.
        w.content->setAskFunction([&](const QString& text, const QString&) {
            asked << text;
            return 0;
        });
        QStringList told;
        w.content->setInfoFunction([&](const QString& text, const QString& title) { told << title + ": " + text; });
        w.content->OnImagesTrash();
        QVERIFY(asked.isEmpty());
        QCOMPARE(told, QStringList{"Message: There are no images in Trash."});
    }

    // The chosen card layout goes into the view settings: "Default" -1, the
    // third stored layout 2; the database is not marked modified.
    void cardChoice_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("stored");
        QTest::addRow("Default") << 0 << "-1";
        // "Default" takes entry 0, so a stored layout is the entry minus one: entry 3 is stored as
        // 2, and entry 0 as -1.
        QTest::addRow("third stored layout") << 3 << "2";
        // No action has the index -1, so none is checked and the "1" set at the start must remain.
        QTest::addRow("none checked keeps the choice") << -1 << "1";
    }
    void cardChoice() {
        QFETCH(int, entry);
        QFETCH(QString, stored);
        MarketWindow w(22, {{"A", "", ""}});
        w.db->doc.viewSettings = QStringList{"1"};
        w.db->localData.modified = false;
        // The actions belong to the window, which deletes them. Their position in cardActions is
        // what the command turns into the stored number.
        for (int i = 0; i < 4; ++i) {
            auto* action = new QAction(QString::number(i), w.content.get());
            action->setCheckable(true);
            action->setChecked(i == entry);
            w.content->cardActions.append(action);
        }
        w.content->OnCatChange();
        QCOMPARE(w.db->doc.viewSettings.first(), stored);
        // The window is not shown in this test, so isVisible would be false for its children in
        // any case; isHidden tells whether the list itself was hidden.
        QVERIFY(!w.content->listWidget->cardList->isHidden());
    }

    // The cards manager runs modally with autosave held, and autosave resumes.
    void cardsManager() {
        MarketWindow w(22, {{"A", "", ""}});
        w.content->startTmr();
        int runs = 0;
        bool heldWhileOpen = false;
        // slotOnThumbSet does not return until the dialog closes. The timer keeps firing in the
        // dialog's event loop, and there it finds the dialog, notes the state and closes it.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto* d = qobject_cast<CCManagerThumbnailDlgWin*>(QApplication::activeModalWidget())) {
                ++runs;
                // Read before reject, while the dialog is still open; afterwards autosave may
                // already have resumed.
                heldWhileOpen = w.content->autoSaveSuspended;
                d->reject();
            }
        });
        poll.start(20);
        w.content->slotOnThumbSet();
        // One tick met the dialog and closed it. 0 would mean that none opened, more than 1 that
        // it came up again or did not close.
        QCOMPARE(runs, 1);
        QVERIFY(heldWhileOpen);
        QVERIFY(!w.content->autoSaveSuspended);
    }

    // A full refresh empties the thumbnail cache folder (its own files
    // only), applies the structure again and selects the first item.
    void refreshAll() {
        MarketWindow w(22, {{"A", "", ""}, {"B", "", ""}});
        w.content->m_pStorage->setCacheFolder(w.dir.path() + "/cache/");
        // The folder is read back from the storage, so the files below go where the storage itself
        // looks, whatever form it keeps the path in.
        const QString cache = w.content->m_pStorage->getCacheFolder();
        QVERIFY(QDir().mkpath(cache));
        // "ij" followed by 48 characters has the form of the cache's own file names. notes.txt
        // does not, and has to survive the clearing.
        const QString thumb = cache + "/ij" + QString(32, 'a') + QString(16, '0');
        const QString other = cache + "/notes.txt";
        for (const QString& path : {thumb, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Cleared so that the mark found afterwards must come from the refresh, not from building
        // the window.
        w.db->localData.modified = false;
        // Starts on the second row, so that ending on row 0 shows the selection was really moved.
        w.grid()->setCurrentCell(1, 0);
        w.content->OnRefreshAll();
        QVERIFY(!QFile::exists(thumb));
        QVERIFY(QFile::exists(other));
        QVERIFY(w.db->localData.modified);
        QCOMPARE(w.grid()->currentIndex().row(), 0);
    }

    // The statistics cover the chosen rows' records (no row: all records),
    // then the panel refreshes.
    void statisticsOfChosenItems() {
        MarketWindow w(22, {{"A", "", ""}, {"B", "", ""}, {"C", "", ""}});
        // Looks for the subset entry and then for an "update" after it. An update that came before
        // the subset was set would not do, since the panel would still show the old figures.
        const auto subsetThenRefresh = [&](const QString& subset) {
            const int at = w.statsLog.indexOf(subset);
            return at >= 0 && w.statsLog.mid(at).contains("update");
        };
        w.selectRecord(1);
        // Cleared after the selection is made, because selecting a row may write to the log as
        // well.
        w.statsLog.clear();
        w.content->OnCalcSelectedItemsStat();
        QVERIFY2(subsetThenRefresh("subset 1"), qPrintable(w.statsLog.join("|")));
        w.grid()->clearSelection();
        w.statsLog.clear();
        w.content->OnCalcSelectedItemsStat();
        // Nothing follows the blank: an empty subset is how all records are asked for when no row
        // is selected.
        QVERIFY2(subsetThenRefresh("subset "), qPrintable(w.statsLog.join("|")));
        w.statsLog.clear();
        // The first entry this writes has to be the subset. Its "subset " is seven characters long
        // and is cut off, so "subset 2,0,1" leaves "2,0,1".
        w.content->OnCalcVisibleItemsStat();
        // In grid order, which need not be record order.
        QStringList rows = w.statsLog.first().mid(7).split(",");
        // Sorted as text, which matches the numeric order because the indices have one digit.
        rows.sort();
        QCOMPARE(rows, QStringList({"0", "1", "2"}));
        QVERIFY(w.statsLog.contains("update"));
    }
};

HX_TEST(TestMarketCommands)
#include "tst_marketcommands.moc"
