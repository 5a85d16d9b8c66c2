// The book updater: the dialog and its table, the row outcomes of a run,
// writing found values into a record.
#include "online/CBookUpdateDlg.h"
#include "online/Script.h"
#include "online/ScriptSandbox.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/online/OnlineFixture.h"
#include "views/CDataGrid.h"
#include "widgets/AweasomeCheckBox.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Builds a small four-field document in memory, fills it with book records, opens the updater
// dialog on it and gives the tests direct access to both. A test calls record() for its books,
// adds any mapping to docProperties, calls open(), and then either runs the whole update through
// OnOk() or the start button, or calls a single dialog method. The results are read back from the
// records, the table cells, the progress bar and the modified flag. Tests that need answers from
// the net run a local HTTP server and give the dialog scripts that point at it.
struct Updater {
    Updater() : df(nullptr, &settings, false) {
        // Removes what an earlier run left in this directory, so no test starts from another one's
        // local data.
        QDir(settings.getLocalDataPath() + "/TavrinHX/").removeRecursively();
        df.doc.docType = 100;
        // The order fixes the column numbers used throughout: 0 title, 1 id, 2 links, 3 date.
        // Adding a field in the middle would shift the indexes in record() and in the tests.
        for (const char* id : {"title", "id", "links", "date"}) {
            CDataFile::sdtype f;
            f.type = QByteArray(id) == "date" ? CDataFile::etDate : CDataFile::etString;
            f.fieldId = id;
            f.caption = id;
            f.inList = 1;
            f.listPos = 1;
            f.colWidth = 80;
            df.doc.docHeader.append(f);
        }
        // Comes after the loop because the line is built to match the header, which has to be
        // complete by then.
        df.doc.defaultLine = new CDataFile::slinedata;
        df.construcDataLine(df.doc.defaultLine);
        df.setCFileName("books.hx");
        df.setCFilePath("/nowhere");
    }
    // Adds one book and leaves its date unset. Call it before open(), which makes table rows only
    // for the records present at that moment.
    void record(const QString& title, const QString& id, const QString& links) {
        auto* r = new CDataFile::slinedata;
        df.construcDataLine(r);
        // Taken before the append, so the first record gets key 1, the second key 2, and no two
        // share a key.
        r->key = df.doc.records.size() + 1;
        r->setStringValue(0, title, CDataFile::etString, "title");
        r->setStringValue(1, id, CDataFile::etString, "id");
        r->setStringValue(2, links, CDataFile::etString, "links");
        df.doc.records.append(r);
    }
    // Creates the dialog over the finished document. dlg is null until this has run, so scripts,
    // the wait bound and found values can only be set afterwards.
    void open() {
        df.genLocalData();
        frame = std::make_unique<CBookUpdateDlgWin>(&df, &settings, nullptr, nullptr, nullptr);
        dlg = frame->content;
        // A short bound keeps a look-up that gets no answer from holding up the test. Tests that
        // use a server raise it again after open().
        dlg->setWaitMs(50);
        for (int i = 0; i < df.doc.records.size(); ++i) {
            // Rows are added in record order, so row i shows record i and the tests use one index
            // for both.
            dlg->appendRecordRow(i);
        }
    }
    // Reads the first cell only. A cell that was never painted has a default brush, whose colour
    // reads as black, so check the brush style to tell that a row was left alone.
    QColor rowColour(int row) const { return dlg->itemList->item(row, 0)->background().color(); }
    // The order of these members matters: df is constructed with a pointer to settings, and the
    // frame holds pointers to both. Members are destroyed in reverse, so the frame goes first and
    // settings last.
    CAppSettings settings{nullptr, nullptr};
    CDataFile df;
    std::unique_ptr<CBookUpdateDlgWin> frame;
    // Points into frame and is not owned here.
    CBookUpdateDlg* dlg = nullptr;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data to supply
// the rows for its namesake. Each test builds its own document and dialog, so no state passes
// between them.
class TestBookUpdater : public QObject {
    Q_OBJECT
private slots:
    void emptyTable();
    void rowOutcomes();
    void lookUpWritesAndPaints();
    void writeFound();
    void cellTexts_data();
    void cellTexts();
    void nullImageReply();
    void stopEndsAScriptWait_data();
    void stopEndsAScriptWait();
    void everyRowGetsItsCover();
};

void TestBookUpdater::emptyTable() {
    Updater u;
    u.open();
    QCOMPARE(u.frame->size(), QSize(580, 400));
    QCOMPARE(u.frame->windowTitle(), QString("Book Updater"));
    QCOMPARE(u.dlg->itemList->rowCount(), 0);
    // OnOk() returns only when the run is over, so the end state can be checked on the next line.
    // With no rows the progress still has to reach 100 and the button has to read Start again.
    u.dlg->OnOk();
    QCOMPARE(u.dlg->retCode, 1);
    QCOMPARE(u.dlg->progressBar->value(), 100);
    QVERIFY(!u.dlg->running);
    QCOMPARE(u.dlg->startBut->text(), QString("Start"));
    QVERIFY(u.dlg->closeBut->isEnabled());
}

// No id: orange; a look-up that never answers: pink after the bound; a
// source the updater does not serve: left as it is.
void TestBookUpdater::rowOutcomes() {
    Updater u;
    u.record("No id", "", "Amazon(.Com): x");
    // This row and the next both have an id and differ in the source named in links, which is what
    // separates their outcomes.
    u.record("Silent", "123", "Amazon(.Com): x");
    u.record("Other", "456", "Shop(.Com): y");
    u.open();
    QCOMPARE(u.dlg->itemList->rowHeight(0), 21);
    u.dlg->autoSourceCheck->setChecked(true);
    u.dlg->OnOk();
    QCOMPARE(u.rowColour(0), QColor(255, 184, 149));
    QCOMPARE(u.rowColour(1), QColor(255, 149, 232));
    // Compares the style, not the colour, because an unpainted brush still reports a colour.
    QCOMPARE(u.dlg->itemList->item(2, 0)->background().style(), Qt::NoBrush);
    QCOMPARE(u.dlg->progressBar->value(), 100);
    QCOMPARE(CBookUpdateDlg::statusColor(0), QColor(183, 255, 183));
    QCOMPARE(CBookUpdateDlg::statusColor(1), QColor(255, 183, 183));
}

// The main path: each row's look-up answers with values, which are written
// into its record and shown in the row, painted green. An image asked for
// while one row ran and answered after the run moved on changes nothing.
void TestBookUpdater::lookUpWritesAndPaints() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/awsdetail/111", {200, "text/xml", "<Item><Title>Dune</Title></Item>"});
    // Holds the first row open for 300 ms, so the image request made below goes out while that row
    // is still running.
    server.setReplyDelay("/awsdetail/111", 300);
    server.setReply("/awsdetail/222", {200, "text/xml", "<Item><Title>Emma</Title></Item>"});
    server.setReply("/late.png", {200, "image/png", hxtest::pngBytes()});
    // Far longer than the two look-ups need, so this answer arrives after the run has ended.
    server.setReplyDelay("/late.png", 2500);
    Updater u;
    u.record("Old one", "111", "Amazon(US): x");
    u.record("Old two", "222", "Amazon(US): y");
    // The parts of a mapping are split by [,]: here the found value Title goes to the field with
    // id title.
    u.df.doc.docProperties.insert("parserSetting", "2[,]Title[,]title");
    u.open();
    onlinetest::allowServer(*u.dlg->scriptEngine, server, &u.settings);
    onlinetest::listServer(u.settings, server);
    u.dlg->setWaitMs(10000);
    // The record's id completes the address, so row 0 with id 111 asks for /awsdetail/111 and row
    // 1 for /awsdetail/222.
    const QString detail =
        QStringLiteral("PTools.setRequestAmazonDetail('%1/awsdetail/' + PTools.itemId)").arg(server.url());
    // The Amazon script sends the request and ParserXml handles the reply. For the first book the
    // Item element is passed over and Title stores "Dune" under the name Title, which the mapping
    // then carries to the title field.
    u.dlg->scriptEngine->setScript(onlinetest::makeSet(
        "parser.prb", {{"Init", {""}},
                       {"ParserXml", {"", "var n = PTools.nameXml(0); if (n == 'Title') PTools.addData(n, PTools.currentData);"}},
                       {"Amazon", {"", "", detail, "", ""}}}));
    // Runs when the server receives a request, so the image is asked for in the middle of row 0.
    // The path test keeps the second look-up and the image request itself from asking for it
    // again.
    QObject::connect(&server, &hxtest::HttpServer::requestReceived, &server, [&] {
        if (server.requests().last().path == "/awsdetail/111") {
            u.dlg->getImg(server.url("/late.png"));
        }
    });
    u.dlg->autoSourceCheck->setChecked(true);
    u.dlg->OnOk();
    QCOMPARE(server.requestCount("/awsdetail/111"), 1);
    QCOMPARE(server.requestCount("/awsdetail/222"), 1);
    // Proves the late image really was requested; otherwise the checks after the wait would pass
    // without testing anything.
    QCOMPARE(server.requestCount("/late.png"), 1);
    CDataFile::slinedata* one = u.df.doc.records.at(0);
    CDataFile::slinedata* two = u.df.doc.records.at(1);
    QCOMPARE(one->getStringValue(0, CDataFile::etString, "title"), QString("Dune"));
    QCOMPARE(two->getStringValue(0, CDataFile::etString, "title"), QString("Emma"));
    QCOMPARE(u.dlg->itemList->item(0, 0)->text(), QString("Dune"));
    QCOMPARE(u.dlg->itemList->item(1, 0)->text(), QString("Emma"));
    QCOMPARE(u.rowColour(0), CBookUpdateDlg::statusColor(0));
    QCOMPARE(u.rowColour(1), CBookUpdateDlg::statusColor(0));
    QVERIFY(u.df.localData.modified);
    QCOMPARE(u.dlg->progressBar->value(), 100);

    // The run has set this flag, so it is cleared here; if it is true later, the late answer did
    // it. The spy is also created only now and counts nothing from the run itself.
    u.df.localData.modified = false;
    QSignalSpy updated(u.dlg, &CBookUpdateDlg::signalFieldUpdated);
    // Outlasts the 2500 ms delay of the image, so its answer has come in before the checks below.
    QTest::qWait(3500);
    QCOMPARE(updated.size(), 0);
    QVERIFY(!u.df.localData.modified);
    QVERIFY(u.dlg->foundImages.isEmpty());
    QCOMPARE(one->getStringValue(0, CDataFile::etString, "title"), QString("Dune"));
    QCOMPARE(two->getStringValue(0, CDataFile::etString, "title"), QString("Emma"));
    QCOMPARE(u.rowColour(1), CBookUpdateDlg::statusColor(0));
}

// Found values go through the updater mapping with the shared conversion:
// a bare year is completed, an unreadable date leaves the field.
void TestBookUpdater::writeFound() {
    Updater u;
    u.record("Old", "1", "");
    // Entries are split by [#], so this maps Title to title and Year to date.
    u.df.doc.docProperties.insert("parserSetting", "2[,]Title[,]title[#]0[,]Year[,]date");
    u.open();
    // Stands in for a run: the current record and the found values are set by hand, and
    // getFieldsUpdate() does only the writing.
    u.dlg->curRecord = 0;
    u.dlg->foundValues = {{"Title", "New"}, {"Year", "1999"}};
    u.dlg->getFieldsUpdate();
    CDataFile::slinedata* r = u.df.doc.records.at(0);
    QCOMPARE(r->getStringValue(0, CDataFile::etString, "title"), QString("New"));
    // A date is packed as year * 65536 + month * 256 + day. "1999" becomes 1 January 1999, which
    // is 131006464 + 256 + 1 = 131006721.
    QCOMPARE(r->getIntValue(3, CDataFile::etDate, "date"), 1999 * 65536 + 256 + 1);
    // The test sets only parserSetting, so the updater's own mapping must have been derived from
    // it.
    QVERIFY(u.df.doc.docProperties.value("parserUpdaterSetting").startsWith("2[,]Title[,]title"));
    // An empty found value must not wipe the field: the title stays "New" from the first call,
    // just as the date stays as it was.
    u.dlg->foundValues = {{"Title", ""}, {"Year", "soon"}};
    u.dlg->getFieldsUpdate();
    QCOMPARE(r->getStringValue(0, CDataFile::etString, "title"), QString("New"));
    QCOMPARE(r->getIntValue(3, CDataFile::etDate, "date"), 1999 * 65536 + 256 + 1);
    QVERIFY(u.df.localData.modified);
}

// A table row's text and sort value by field type. The value is a packed
// int, a tag id list ("2,0") or a text; Tags choose from "a", "b", "c".
void TestBookUpdater::cellTexts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("sort");
    // May 2021 with day 0, which means the day is unknown: 132448256 + 1280 = 132449536. Adding 9
    // gives 9 May.
    const int may2021 = 2021 * 65536 + 5 * 256;
    // Dates follow the database's pattern; unknown parts show as "-".
    QTest::addRow("date") << int(CDataFile::etDate) << QString::number(may2021 + 9) << "MM/dd/yyyy" << "05/09/2021"
                          << QVariant(QDate(2021, 5, 9));
    // Same packed value as the row above with another pattern: the text changes, the sort value
    // does not.
    QTest::addRow("date, day first") << int(CDataFile::etDate) << QString::number(may2021 + 9) << "dd/MM/yyyy"
                                     << "09/05/2021" << QVariant(QDate(2021, 5, 9));
    // A date with a missing part has no full QDate, so its sort value is a null date although the
    // cell shows text.
    QTest::addRow("date without day") << int(CDataFile::etDate) << QString::number(may2021) << "MM/dd/yyyy"
                                      << "05/-/2021" << QVariant(QDate());
    QTest::addRow("year only") << int(CDataFile::etDate) << QString::number(1999 * 65536) << "yyyy/MM/dd"
                               << "1999/-/-" << QVariant(QDate());
    // Tags: the values in the holder's order, each followed by "; ";
    // ids outside the list are left out.
    QTest::addRow("tags") << int(CDataFile::etTags) << "2,0" << "" << "c; a; " << QVariant("c; a; ");
    // The list has three values, so the valid ids are 0 to 2; 7 and -1 drop out and leave only "b;
    // ".
    QTest::addRow("tags, one unknown") << int(CDataFile::etTags) << "1,7,-1" << "" << "b; " << QVariant("b; ");
    QTest::addRow("no tags") << int(CDataFile::etTags) << "" << "" << "" << QVariant("");
    // Shown as one star character per point, but sorted by the number.
    QTest::addRow("rating") << int(CDataFile::etRating) << "3" << "" << QString(3, QChar(0x2605)) << QVariant(3);
    QTest::addRow("text") << int(CDataFile::etText) << "two\nlines" << "" << "two\nlines" << QVariant("two\nlines");
    // Types that show nothing.
    QTest::addRow("image list") << int(CDataFile::etImageList) << "" << "" << "" << QVariant();
    // The 5 is stored in the record, yet the cell stays empty and has no sort value.
    QTest::addRow("unnamed int type") << int(CDataFile::etType12) << "5" << "" << "" << QVariant();
    QTest::addRow("icon") << int(CDataFile::etIcon) << "" << "" << "" << QVariant(QString());
}

// Builds a document with a single field of the type under test, since the Updater fixture has
// fixed columns. It then adds one record and reads back the one cell made for it.
void TestBookUpdater::cellTexts() {
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QVariant, sort);
    CAppSettings settings{nullptr, nullptr};
    CDataFile df(nullptr, &settings, false);
    df.doc.docType = 100;
    // Rows without a pattern keep the default date format.
    if (!pattern.isEmpty()) {
        df.doc.curSettings.dateFormat = pattern;
    }
    const auto t = CDataFile::EntryTypes(type);
    CDataFile::sdtype f;
    f.type = t;
    f.fieldId = "f";
    f.caption = "F";
    f.inList = 1;
    f.listPos = 1;
    f.colWidth = 80;
    // Tag ids are positions in this list, so "2,0" gives "c; a; ".
    f.values = QStringList{"a", "b", "c"};
    df.doc.docHeader.append(f);
    df.doc.defaultLine = new CDataFile::slinedata;
    df.construcDataLine(df.doc.defaultLine);
    auto* r = new CDataFile::slinedata;
    df.construcDataLine(r);
    r->key = 1;
    // Each type is stored through the setter for its kind of value. Types that reach default keep
    // what construcDataLine() gave them.
    switch (t) {
    case CDataFile::etDate:
    case CDataFile::etRating:
    case CDataFile::etType12: r->setIntValue(0, value.toInt(), t, "f"); break;
    case CDataFile::etTags: {
        QList<int> ids;
        // Skipping empty parts matters for the "no tags" row: splitting an empty text would
        // otherwise give one empty part, which toInt() turns into 0, the id of tag "a".
        for (const QString& id : value.split(',', Qt::SkipEmptyParts)) {
            ids << id.toInt();
        }
        r->setListIntValue(0, ids, "f");
        break;
    }
    case CDataFile::etText: r->setStringValue(0, value, t, "f"); break;
    default: break;
    }
    df.doc.records.append(r);
    df.setCFileName("books.hx");
    df.setCFilePath("/nowhere");
    df.genLocalData();
    CBookUpdateDlgWin frame(&df, &settings, nullptr, nullptr, nullptr);
    frame.content->appendRecordRow(0);
    QTableWidgetItem* cell = frame.content->itemList->item(0, 0);
    // Ends the test here if the row has no cell, before the pointer is used.
    QVERIFY(cell);
    QCOMPARE(cell->text(), text);
    // Role 33 holds the sort value, separate from the text on display.
    QCOMPARE(cell->data(33), sort);
}

// A finished signal without a reply takes nothing and ends nothing; the
// dialog's scripts cannot call the reply handler at all.
void TestBookUpdater::nullImageReply() {
    Updater u;
    u.record("Dune", "1", "");
    u.open();
    u.dlg->imreplyFinished(nullptr);
    QVERIFY(u.dlg->foundImages.isEmpty());
    // The call made from a script has to come back as an error result, where the direct call above
    // simply returns.
    QVERIFY(u.dlg->jsEngine().run("PTools.imreplyFinished(null)", "test").isError());
    QVERIFY(u.dlg->foundImages.isEmpty());
    QCOMPARE(u.dlg->itemList->rowCount(), 1);
}

// Stop, or closing the window, while a row's script waits on a fetch ends
// the wait and the run: the script goes no further and no later row runs.
void TestBookUpdater::stopEndsAScriptWait_data() {
    QTest::addColumn<bool>("closeWindow");
    QTest::addRow("Stop") << false;
    QTest::addRow("the window closed") << true;
}
void TestBookUpdater::stopEndsAScriptWait() {
    QFETCH(bool, closeWindow);
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/slow", {200, "text/plain", "page"});
    // Shorter than the 10000 ms wait set below. Without a stop the page would arrive in time and
    // the script would go on to its look-up, so the zero counts at the end show that the stop took
    // effect.
    server.setReplyDelay("/slow", 8000);
    server.setReply("/awsdetail/111", {200, "text/xml", "<Item><Title>Dune</Title></Item>"});
    server.setReply("/awsdetail/222", {200, "text/xml", "<Item><Title>Emma</Title></Item>"});
    Updater u;
    u.record("Old one", "111", "Amazon(US): x");
    u.record("Old two", "222", "Amazon(US): y");
    u.df.doc.docProperties.insert("parserSetting", "2[,]Title[,]title");
    u.open();
    onlinetest::allowServer(*u.dlg->scriptEngine, server, &u.settings);
    onlinetest::listServer(u.settings, server);
    u.dlg->setWaitMs(10000);
    // Two statements in one script: the first waits for the slow page, the second would send the
    // look-up. A request to /awsdetail means the script went on after the stop.
    const QString detail = QStringLiteral("PTools.makeGetRequest('%1'); "
                                          "PTools.setRequestAmazonDetail('%2/awsdetail/' + PTools.itemId)")
                               .arg(server.url("/slow"), server.url());
    u.dlg->scriptEngine->setScript(onlinetest::makeSet(
        "parser.prb", {{"Init", {""}},
                       {"ParserXml", {"", "var n = PTools.nameXml(0); if (n == 'Title') PTools.addData(n, PTools.currentData);"}},
                       {"Amazon", {"", "", detail, "", ""}}}));
    u.frame->show();
    // Acts on whatever request arrives; /slow is the only one expected, so it fires once. Using
    // the frame as context drops the connection and the timer along with the window.
    QObject::connect(&server, &hxtest::HttpServer::requestReceived, u.frame.get(), [&] {
        // The delay lets the script settle into its wait, and the stop then comes from the event
        // loop instead of from inside the server's signal.
        QTimer::singleShot(50, u.frame.get(), [&] {
            if (closeWindow) {
                u.frame->close();
            } else {
                // The same button starts and stops: a click during a run ends it.
                u.dlg->startBut->click();
            }
        });
    });
    u.dlg->autoSourceCheck->setChecked(true);
    QElapsedTimer clock;
    clock.start();
    u.dlg->startBut->click();
    // Waits for both signs that the run has wound down: the flag is cleared and the button can be
    // used again.
    QTRY_VERIFY_WITH_TIMEOUT(!u.dlg->running && u.dlg->startBut->isEnabled(), 20000);
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requestCount("/slow"), 1);
    // Covers both books: the first script did not reach its look-up and the second row did not
    // start.
    QCOMPARE(server.requestCount("/awsdetail/111") + server.requestCount("/awsdetail/222"), 0);
    QCOMPARE(u.df.doc.records.at(0)->getStringValue(0, CDataFile::etString, "title"), QString("Old one"));
    QCOMPARE(u.df.doc.records.at(1)->getStringValue(0, CDataFile::etString, "title"), QString("Old two"));
    QVERIFY(!u.df.localData.modified);
}

// A run over ten books whose pages each name a cover: every cover is
// fetched and answered, though a script keeps at most four fetches open and
// the picture fetcher of each row goes when the row ends.
void TestBookUpdater::everyRowGetsItsCover() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/second", {200, "text/html", "<html><body><p>book</p></body></html>"});
    server.setReply("/cover.png", {200, "image/png", hxtest::pngBytes()});
    // Well above the limit of four open fetches, so a fetch that kept its place after its row
    // ended would leave later rows without a cover.
    constexpr int books = 10;
    Updater u;
    for (int i = 0; i < books; ++i) {
        // Ids run from 100 to 109, and each gets its own first page, such as /first/100.
        const QByteArray id = QByteArray::number(100 + i);
        server.setReply("/first/" + id, {200, "text/html", "<html><body><p>found</p></body></html>"});
        u.record(QStringLiteral("Book %1").arg(i), QString::fromLatin1(id), "Goodreads(.COM): x");
    }
    u.open();
    onlinetest::listServer(u.settings, server);
    onlinetest::allowServer(*u.dlg->scriptEngine, server, &u.settings);
    u.dlg->setWaitMs(3000); // a row whose cover never comes ends after this
    // The three steps for a source: the address that the book's id completes, a script that adds
    // the link to the second page, and a script that asks for the cover. The name carries the same
    // source and ending as "Goodreads(.COM)" in the records.
    u.dlg->bookParserSet = onlinetest::makeSet(
        "books.prb", {{"Goodreads[#].COM",
                       {server.url("/first/"), QStringLiteral("PTools.appendToAhref('%1')").arg(server.url("/second")),
                        QStringLiteral("PTools.getImg('%1')").arg(server.url("/cover.png"))}}});
    // Created before the run so that it counts the update signal of every row; exactly one per
    // book is expected.
    QSignalSpy updated(u.dlg, &CBookUpdateDlg::signalFieldUpdated);
    u.dlg->autoSourceCheck->setChecked(true);
    u.dlg->OnOk();
    QCOMPARE(server.requestCount("/cover.png"), books);
    QCOMPARE(updated.size(), books);
    // The colours are gathered into lists and compared at once, so a failure names the first row
    // that differs instead of stopping inside a loop.
    QStringList colours;
    for (int r = 0; r < books; ++r) {
        colours << u.rowColour(r).name();
    }
    QStringList green;
    for (int r = 0; r < books; ++r) {
        green << CBookUpdateDlg::statusColor(0).name();
    }
    QCOMPARE(colours, green);
}

HX_TEST(TestBookUpdater)
#include "tst_bookupdater.moc"
