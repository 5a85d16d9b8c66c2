// The item look-up dialog and the value mapping dialog: construction by
// kind, the stored choice, the input watch, the result list, adding.
#include "online/CAddDlg.h"
#include "online/CParserSettings.h"
#include "online/ParserMapping.h"
#include "online/ScriptSandbox.h"
#include "platform/PictureBudget.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureQueue.h"
#include "settings/CAppSettings.h"
#include "preview/CWebPage.h"
#include "tests/common/HxEscapeSite.h"
#include "tests/common/HxLocalService.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"
#include "tests/common/RunningDecoders.h"
#include "tests/common/StringFieldsDatabase.h"
#include "tests/online/OnlineFixture.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace onlinetest;

namespace {

// A parser file of the kind's extension in the local parser folder, with an
// "Init" that reports two sources and their languages and indexes.
struct ParserFolder {
    explicit ParserFolder(CAppSettings& settings, const QString& extension, bool write = true) {
        folder = settings.getLocalDataPath() + "/TavrinHX/";
        QDir(folder).removeRecursively();
        if (!write) {
            return;
        }
        QDir().mkpath(folder);
        const QString init = "PTools.setParserList(['Site', 'Goodreads']);"
                             "PTools.setParserLang({English: 'en', German: 'de'});"
                             "PTools.setParserIndex({Coins: 'coins', Banknotes: 'notes'})";
        writeParserFile(folder + "parser" + extension,
                        QJsonObject{{"version", "1"},
                                    {"name", "test"},
                                    {"parsers", parsersJson({{"Init", {init}}, {"Site", {"", "", ""}}})}});
    }
    ~ParserFolder() { QDir(folder).removeRecursively(); }
    QString folder;
};

struct Dialog {
    explicit Dialog(int kind, bool parsers = true, const QString& stored = QString())
        : df(nullptr, &settings, false), files(settings, kindExt(kind), parsers) {
        df.doc.docType = kind;
        hxtest::addStringFields(df, {"title", "id", "title"});
        if (!stored.isEmpty()) {
            df.doc.docProperties.insert("parsersName", stored);
        }
        frame = std::make_unique<CAddDlgWin>(&df, &settings, nullptr);
        dlg = frame->addDlg;
        // The tests drive the input watch themselves.
        dlg->killTimer(dlg->timerId);
        dlg->timerId = -1;
    }
    ~Dialog() {
        if (dlg->newRecord) {
            df.freeDataLine(dlg->newRecord);
            delete dlg->newRecord;
        }
    }
    static QString kindExt(int kind) { return kind == 100 ? ".prb" : kind == 23 ? ".prs" : ".prh"; }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < dlg->resultList->count(); ++i) {
            out << dlg->resultList->item(i)->text();
        }
        return out;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            dlg->tick();
        }
    }
    CAppSettings settings{nullptr, nullptr};
    CDataFile df;
    ParserFolder files;
    std::unique_ptr<CAddDlgWin> frame;
    CAddDlg* dlg = nullptr;
};

QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; box && i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

// Closes the next information box and keeps its title and text.
void answerInfo(QString* seen) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, seen] {
        auto* box = qobject_cast<CInfoDlgWin*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        QStringList texts;
        for (QLabel* l : box->findChildren<QLabel*>()) {
            texts << l->text();
        }
        *seen = box->windowTitle() + "|" + texts.join("|");
        box->close();
    });
    timer->start(20);
}

} // namespace

// Fills the result list and waits until every row has its picture or the
// reason it has none; false when that did not come within `timeoutMs`.
bool fillResults(Dialog& d, const QStringList& images, const QStringList& names, const QStringList& ids,
                 int timeoutMs = 60000) {
    QSignalSpy done(d.dlg, &CAddDlg::resultPicturesDone);
    d.dlg->searchResult(images, names, ids);
    return done.count() > 0 || done.wait(timeoutMs);
}

// A result list to fill from a local server: the dialog of kind 5 shown,
// its look-ups let reach the server, and the rows to fill it with.
struct ResultList {
    ResultList() : started(server.start()) {
        listServer(d.settings, server);
        d.frame->show();
    }
    // A row whose picture the server answers at `path` (its query apart)
    // with `bytes`.
    void addRow(const QString& path, const QByteArray& bytes, const QString& name, const QString& id,
                const QByteArray& type = "image/png") {
        server.setReply(path.section(QLatin1Char('?'), 0, 0).toUtf8(), {200, type, bytes});
        images << server.url(path);
        names << name;
        ids << id;
    }
    // `count` rows "Row 0"... whose pictures are `bytes`, each at an
    // address of its own.
    void addRows(int count, const QByteArray& bytes) {
        for (int i = 0; i < count; ++i) {
            addRow(QStringLiteral("/picture.png?n=%1").arg(i), bytes, QStringLiteral("Row %1").arg(i),
                   QString::number(i));
        }
    }
    bool fill(int timeoutMs = 60000) { return fillResults(d, images, names, ids, timeoutMs); }

    hxtest::HttpServer server;
    bool started;
    Dialog d{5};
    QStringList images;
    QStringList names;
    QStringList ids;
};

// A decoder program that never starts: it sleeps instead of saying it is ready.
struct SlowDecoder {
    SlowDecoder() {
        QFile script(dir.filePath("hoardex-picture-decoder"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        hxplatform::setPictureDecoderPath(script.fileName());
    }
    ~SlowDecoder() { hxplatform::setPictureDecoderPath(QString()); }
    QTemporaryDir dir;
};

class TestAddDlg : public QObject {
    Q_OBJECT
private slots:
    void construction_data();
    void construction();
    void storedChoice_data();
    void storedChoice();
    void withoutParsers();
    void searchCycle();
    void booksCode_data();
    void booksCode();
    void resultRows();
    void manualEntry();
    void detailBound();
    void mappingDialog();
    void scriptCalls();
    void closeEndsAScriptWait();
    void hugeResultPictures();
    void lateHugeAnswers();
    void hostileResultPictures_data();
    void hostileResultPictures();
    void sixHostileRowsOneBudget();
    void sixtyRowsKeepTheWindowMoving_data();
    void sixtyRowsKeepTheWindowMoving();
    void closedListStopsItsDecoders();
    void hostileFoundPictures_data();
    void hostileFoundPictures();
    void lookUpPageReachesNoService();
    void refusalsTold();
};

void TestAddDlg::construction_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("titleCaption");
    QTest::addColumn<QString>("codeCaption");
    QTest::addColumn<bool>("searchIndex");
    QTest::addColumn<QStringList>("parsers");
    QTest::addRow("general") << 5 << 870 << "Title" << "Code" << true << QStringList{"Site", "Goodreads"};
    QTest::addRow("books") << 100 << 685 << "Title, Author" << "ISBN / Barcode" << false
                           << QStringList{"Site", "Goodreads"};
    QTest::addRow("stamps") << 23 << 685 << "Title" << "Code" << false << QStringList{"Stamps"};
}

void TestAddDlg::construction() {
    QFETCH(int, kind);
    Dialog d(kind);
    QFETCH(int, width);
    QCOMPARE(d.dlg->size(), QSize(width, 410));
    QCOMPARE(d.frame->minimumSize(), QSize(width, 410));
    QCOMPARE(d.frame->maximumSize(), QSize(width, 410));
    QFETCH(QString, titleCaption);
    QCOMPARE(d.dlg->titleLabel->text(), titleCaption);
    QFETCH(QString, codeCaption);
    QCOMPARE(d.dlg->codeLabel->text(), codeCaption);
    QFETCH(bool, searchIndex);
    QCOMPARE(d.dlg->giCBSearchIndex != nullptr, searchIndex);
    QFETCH(QStringList, parsers);
    QCOMPARE(items(d.dlg->giCBParser), parsers);
    QCOMPARE(d.frame->windowTitle(), QString("Add"));
    QVERIFY(d.dlg->uiEnabled);
}

void TestAddDlg::storedChoice_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QStringList>("langs");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("afterLangChange");
    QTest::addRow("general, nothing stored") << 5 << "" << "Site" << QStringList{"English", "German"} << "English"
                                             << "Banknotes" << "Site[#]Banknotes[#]German";
    QTest::addRow("general, three parts") << 5 << "Site[#]Coins[#]German" << "Site"
                                          << QStringList{"English", "German"} << "German" << "Coins"
                                          << "Site[#]Coins[#]English";
    QTest::addRow("books, Goodreads gets .Com") << 100 << "Goodreads[#].Com" << "Goodreads" << QStringList{".Com"}
                                                << ".Com" << "" << "";
    QTest::addRow("books, stored language") << 100 << "Site[#]German" << "Site" << QStringList{"English", "German"}
                                            << "German" << "" << "Site[#]English";
    QTest::addRow("stamps, language") << 23 << "Colnect[#]Stamps[#]German" << "Stamps"
                                      << QStringList{"English", "German"} << "German" << ""
                                      << "Colnect[#]Stamps[#]English";
}

// The choice is restored from "parsersName" and stored again on a change.
void TestAddDlg::storedChoice() {
    QFETCH(int, kind);
    QFETCH(QString, stored);
    Dialog d(kind, true, stored);
    QFETCH(QString, parser);
    QCOMPARE(d.dlg->giCBParser->currentText(), parser);
    QFETCH(QStringList, langs);
    QCOMPARE(items(d.dlg->giCBLang), langs);
    QFETCH(QString, lang);
    QCOMPARE(d.dlg->giCBLang->currentText(), lang);
    if (d.dlg->giCBSearchIndex) {
        QFETCH(QString, index);
        QCOMPARE(d.dlg->giCBSearchIndex->currentText(), index);
    }
    QFETCH(QString, afterLangChange);
    if (!afterLangChange.isEmpty()) {
        d.dlg->giCBLang->setCurrentIndex(1 - d.dlg->giCBLang->currentIndex());
        QCOMPARE(d.df.doc.docProperties.value("parsersName"), afterLangChange);
    }
}

// Without a parser file the dialog opens disabled and says why.
void TestAddDlg::withoutParsers() {
    Dialog d(5, false);
    QVERIFY(!d.dlg->uiEnabled);
    QVERIFY(!d.dlg->titleEdit->isEnabled() && !d.dlg->giCBParser->isEnabled());
    QVERIFY(d.dlg->prsSettingBut->isEnabled());
    QCOMPARE(d.rows().size(), 1);
    QVERIFY(d.rows().at(0).contains("parser file"));
    d.dlg->titleEdit->setText("abc");
    d.ticks(6);
    QVERIFY(d.dlg->searchedTitle.isEmpty());
}

// One search on the fourth unchanged tick, none again; one character none.
void TestAddDlg::searchCycle() {
    Dialog d(5);
    d.dlg->titleEdit->setText("ab");
    d.ticks(4);
    QVERIFY(d.dlg->foundValues.isEmpty());
    d.ticks(1);
    QCOMPARE(d.dlg->foundValues.value("Input Title"), QString("ab"));
    QCOMPARE(d.rows(), QStringList{"Searching online ..."});
    d.dlg->foundValues.clear();
    d.ticks(10);
    QVERIFY(d.dlg->foundValues.isEmpty());
    // A new choice searches the same inputs again.
    d.dlg->giCBLang->setCurrentIndex(1);
    d.ticks(1);
    QCOMPARE(d.dlg->foundValues.value("Input Title"), QString("ab"));

    d.dlg->foundValues.clear();
    d.dlg->titleEdit->setText("a");
    d.dlg->resultList->clear();
    d.ticks(6);
    QVERIFY(d.dlg->foundValues.isEmpty());
    QCOMPARE(d.dlg->searchedTitle, QString("a"));
    QVERIFY(d.dlg->searchPending);
    QVERIFY(d.rows().isEmpty());
}

void TestAddDlg::booksCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searched");
    QTest::addRow("ISBN-13 with dashes") << "978-3-16-148410-0" << "9783161484100";
    QTest::addRow("ISBN-10 with dashes") << "0-306-40615-2" << "0306406152";
    QTest::addRow("nine digits and X") << "0-8044-2957-X" << "";
    QTest::addRow("eleven digits") << "12345678901" << "";
    QTest::addRow("Arabic-Indic digits") << QString::fromUtf8("٠٣٠٦٤٠٦١٥٢") << QString::fromUtf8("٠٣٠٦٤٠٦١٥٢");
}

void TestAddDlg::booksCode() {
    Dialog d(100);
    QFETCH(QString, typed);
    d.dlg->codeEdit->setText(typed);
    d.ticks(5);
    QFETCH(QString, searched);
    QCOMPARE(d.dlg->searchedCode, searched);
}

// Rows lose their backslashes, take the shortest list, and are 480 x 68;
// a status message replaces them.
void TestAddDlg::resultRows() {
    Dialog d(5);
    d.frame->show();
    d.dlg->searchResult({"", "", "file:///nothing"}, {"A\\b", "C", "D"}, {"1", "2"});
    QCOMPARE(d.rows(), (QStringList{"Ab", "C"}));
    QCOMPARE(d.dlg->ahreftext, (QStringList{"Ab", "C"}));
    QCOMPARE(d.dlg->resultList->item(0)->sizeHint(), QSize(480, 68));
    QCOMPARE(d.dlg->resultList->item(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(d.dlg->resultsReady && !d.dlg->listFilling);
    d.dlg->statusMes("");
    QCOMPARE(d.rows().size(), 2);
    d.dlg->statusMes("Not found");
    QCOMPARE(d.rows(), QStringList{"Not found"});
    // Auto-Add without a current row does nothing.
    d.dlg->resultList->setCurrentRow(-1);
    d.dlg->OnAdd(true);
    QVERIFY(d.dlg->uiEnabled);
}

// Manual keeps the code as typed and fills every "title" field.
void TestAddDlg::manualEntry() {
    Dialog d(100);
    d.frame->show();
    d.dlg->titleEdit->setText("Dune");
    d.dlg->codeEdit->setText("978-0-441-17271-9");
    d.dlg->autoManualButtonClicked();
    QCOMPARE(d.dlg->retCode, 0);
    QVERIFY(d.dlg->newRecord);
    QCOMPARE(d.dlg->newRecord->getStringValue(0, CDataFile::etString, "title"), QString("Dune"));
    QCOMPARE(d.dlg->newRecord->getStringValue(2, CDataFile::etString, "title"), QString("Dune"));
    QCOMPARE(d.dlg->newRecord->getStringValue(1, CDataFile::etString, "id"), QString("978-0-441-17271-9"));
    QVERIFY(!d.frame->isVisible());

    Dialog e(5);
    e.dlg->OnSearch();
    QCOMPARE(e.dlg->retCode, 10);
    QVERIFY(!e.dlg->newRecord);
}

// A detail step that does not end within its bound reports the failure
// and returns to searching; a late end then collects nothing.
void TestAddDlg::detailBound() {
    Dialog d(5);
    d.frame->show();
    d.dlg->searchResult({""}, {"Coin"}, {"7"});
    d.dlg->resultList->setCurrentRow(0);
    d.dlg->OnAdd(false);
    QVERIFY(!d.dlg->uiEnabled);
    QCOMPARE(d.rows(), QStringList{"Downloading item info ..."});
    QCOMPARE(d.dlg->detailTimer.interval(), 20000);
    QVERIFY(d.dlg->detailTimer.isActive());
    QString seen;
    answerInfo(&seen);
    d.dlg->detailTimer.setInterval(10);
    d.dlg->detailTimer.start();
    QTRY_VERIFY(d.dlg->uiEnabled);
    QVERIFY(seen.startsWith("Error|"));
    QVERIFY(seen.contains("Unable to connect and get data!"));
    QCOMPARE(d.dlg->retCode, -1);
    QVERIFY(d.dlg->timerId >= 0);
    d.dlg->finish(false);
    QCOMPARE(d.dlg->retCode, -1);
    QVERIFY(!d.dlg->newRecord);

    // A step that ends in time collects the values and closes with 1.
    d.dlg->searchResult({""}, {"Coin"}, {"7"});
    d.dlg->resultList->setCurrentRow(0);
    d.dlg->OnAdd(false);
    d.dlg->finish(false);
    QCOMPARE(d.dlg->retCode, 1);
    QVERIFY(d.dlg->newRecord);
    QVERIFY(!d.dlg->detailTimer.isActive());
}

// The mapping dialog: rows frame 275 x (25v + 65), dialog 285 x (25v + 120),
// and the choice written back when it is destroyed.
void TestAddDlg::mappingDialog() {
    CAppSettings settings{nullptr, nullptr};
    CDataFile df(nullptr, &settings, false);
    df.doc.docType = 5;
    for (const char* id : {"title", "country", "images"}) {
        CDataFile::sdtype f;
        f.type = QByteArray(id) == "images" ? CDataFile::etImageList : CDataFile::etString;
        f.fieldId = id;
        f.caption = QString(id).toUpper();
        df.doc.docHeader.append(f);
    }
    {
        CParserSettings dlg(&df, "PTools.setCountry(x)", nullptr, false);
        int shown = 0;
        for (const CParserSettings::sparserCombo& c : dlg.combos) {
            shown += c.combo->isHidden() ? 0 : 1;
        }
        QCOMPARE(shown, 4); // Title, Image, Country, Links
        QCOMPARE(dlg.rowsFrame->size(), QSize(275, 25 * 4 + 65));
        QCOMPARE(dlg.size(), QSize(285, 25 * 4 + 120));
        QCOMPARE(dlg.combos.size(), 50);
        const CParserSettings::sparserCombo& country = dlg.combos.at(7);
        QCOMPARE(country.label, QString("Country"));
        QCOMPARE(items(country.combo), (QStringList{"None", "TITLE", "COUNTRY"}));
        QCOMPARE(country.combo->currentText(), QString("COUNTRY"));
        QCOMPARE(items(dlg.combos.at(1).combo), (QStringList{"None", "IMAGES"}));
        country.combo->setCurrentIndex(1);
        QCOMPARE(getIdField(&dlg, "Country"), QString("country"));
    }
    const QString stored = df.doc.docProperties.value(ParserMapping::settingKey);
    QVERIFY(stored.contains("2[,]Country[,]title"));
    QVERIFY(stored.contains("2[,]Weight[,][#]"));
}

// The page scripts reach the toolbox and the calls that end a detail step,
// none of the dialog's other slots or widget functions.
void TestAddDlg::scriptCalls() {
    Dialog d(100);
    const QString js = "PTools.setTitle('Dune');"
                       "['finish', 'getFields', 'strSize', 'OnExit', 'OnAdd', 'slotOpenParserSet',"
                       " 'slotLoadCollectPage', 'OnItemDoubleClicked', 'setStyleSheet', 'show', 'deleteLater']"
                       ".map(function (n) { return typeof PTools[n] }).join(',')";
    QCOMPARE(d.dlg->jsEngine().run(js, "test").toString(),
             QString("function,function,function,undefined,undefined,undefined,undefined,undefined,undefined,"
                     "undefined,undefined"));
    QCOMPARE(d.dlg->foundValues.value("Title"), QString("Dune"));
}

// Closing the look-up while its search script waits on a fetch ends the
// wait and the script at once; the script goes no further.
void TestAddDlg::closeEndsAScriptWait() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/slow", {200, "text/plain", "page"});
    server.setReplyDelay("/slow", 8000);
    Dialog d(5);
    const QString init = "PTools.setParserList(['Site']);"
                         "PTools.setParserLang({English: 'en'});"
                         "PTools.setParserIndex({Coins: 'coins'})";
    const QString search = QStringLiteral("PTools.makeGetRequest('%1'); PTools.setCurrentScriptVariable('went on')")
                               .arg(server.url("/slow"));
    d.dlg->scriptEngine->setScript(onlinetest::makeSet("parser.prh", {{"Init", {init}}, {"Site", {"", "", search}}}));
    onlinetest::allowServer(*d.dlg->scriptEngine, server, &d.settings);
    d.frame->show();
    QObject::connect(&server, &hxtest::HttpServer::requestReceived, d.frame.get(),
                     [&] { QTimer::singleShot(50, d.frame.get(), [&] { d.frame->close(); }); });
    d.dlg->titleEdit->setText("ab");
    QElapsedTimer clock;
    clock.start();
    d.ticks(5);
    QCOMPARE(server.requestCount("/slow"), 1);
    QVERIFY(!d.frame->isVisible());
    QVERIFY(d.dlg->scriptEngine->getCurrentScriptVariable().toString() != QString("went on"));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(d.dlg->retCode, -1);
}

// Six results whose pictures are small files of 16384 x 16384 pixels: the
// rows come at once with the no-picture image and the reason, and the
// pictures cost next to nothing; an ordinary picture beside them shows.
void TestAddDlg::hugeResultPictures() {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false\nhx.preview.pictures=false"));
    ResultList list;
    QVERIFY(list.started);
    const QByteArray bomb = hxtest::flatPng(16384, 16384);
    QVERIFY(bomb.size() < 1200000);
    for (int i = 0; i < 6; ++i) {
        list.addRow(QStringLiteral("/huge.png?n=%1").arg(i), bomb, QStringLiteral("Huge %1").arg(i),
                    QString::number(i));
    }
    list.addRow("/small.png", hxtest::flatPng(300, 200), "Small", "7");
    hxtest::HttpServer& server = list.server;
    Dialog& d = list.d;
    const QStringList& names = list.names;
    QVERIFY(hxtest::resetPeak());
    const qint64 before = hxtest::peakResidentBytes();
    QVERIFY(list.fill());
    const qint64 grown = hxtest::peakResidentBytes() - before;
    QVERIFY2(grown < 256 * 1024 * 1024, qPrintable(QString::number(grown)));
    QCOMPARE(server.requestCount("/huge.png"), 6);
    QCOMPARE(d.dlg->resultList->count(), 7);
    const QImage noPicture = d.dlg->noPictureImage();
    QVERIFY(!noPicture.isNull());
    for (int i = 0; i < 6; ++i) {
        const QListWidgetItem* row = d.dlg->resultList->item(i);
        QVERIFY2(row->text().startsWith(names.at(i) + "\n"), qPrintable(row->text()));
        QVERIFY2(row->text().contains("16384 x 16384 pixels"), qPrintable(row->text()));
        QVERIFY(!row->icon().isNull());
    }
    const QListWidgetItem* small = d.dlg->resultList->item(6);
    QCOMPARE(small->text(), QString("Small"));
    QVERIFY(!small->icon().isNull());
    QCOMPARE(small->icon().availableSizes().value(0), QSize(64, 42));
    QCOMPARE(d.dlg->ahreftext, names);
}

// Forty pictures a script asked for arrive after it ended: at most a few
// fetches are open at once, every answer is taken, and the huge ones are
// left out within the budget.
void TestAddDlg::lateHugeAnswers() {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/huge.png", {200, "image/png", hxtest::flatPng(16384, 16384)});
    server.setReplyDelay("/huge.png", 100);
    Dialog d(5);
    listServer(d.settings, server);
    QSignalSpy loaded(d.dlg, &CParserTools::loadedImage);
    QVERIFY(hxtest::resetPeak());
    const qint64 before = hxtest::peakResidentBytes();
    QElapsedTimer clock;
    clock.start();
    d.dlg->jsEngine().run(QStringLiteral("for (var i = 0; i < 40; ++i) PTools.getImg('%1?n=' + i)")
                              .arg(server.url("/huge.png")),
                          "test");
    QCOMPARE(d.dlg->pendingImages, 40);
    QTest::qWait(50);
    QVERIFY(server.requestCount("/huge.png") <= CParserTools::maxOpenPictureFetches);
    QVERIFY(loaded.wait(60000));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(server.requestCount("/huge.png"), 40);
    QVERIFY(d.dlg->foundImages.isEmpty());
    const qint64 grown = hxtest::peakResidentBytes() - before;
    QVERIFY2(grown < 256 * 1024 * 1024, qPrintable(QString::number(grown)));
    QVERIFY2(clock.elapsed() < 60000, "hang guard");
}

// Pictures that are small files and that decoders would make gigabytes or
// minutes of (headers that lie, progressive and interlaced pictures, deep
// colour, packed bitmaps, drawings of millions of shapes), as the pictures
// of look-up results: each row comes within the list's budget and a few
// seconds, with the no-picture image and the reason under the name, or with
// the picture at the list's size.
void TestAddDlg::hostileResultPictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    // Pictures refused whatever the machine's speed.
    const QStringList refused = {"icon holding a 16384 x 16384 PNG", "progressive 8192 x 8192 JPEG",
                                 "progressive CMYK 6144 x 6144 JPEG", "RLE8 8192 x 8192 BMP"};
    for (const hxtest::Bomb& bomb : hxtest::pictureBombs()) {
        QTest::addRow("%s", qPrintable(bomb.name)) << bomb.bytes << refused.contains(bomb.name);
    }
}

void TestAddDlg::hostileResultPictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false\nhx.preview.pictures=false"));
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/hostile", {200, "application/octet-stream", bytes});
    Dialog d(5);
    listServer(d.settings, server);
    d.frame->show();
    QVERIFY(hxtest::resetPeak());
    const qint64 before = hxtest::peakResidentBytes();
    QVERIFY(fillResults(d, {server.url("/hostile")}, {"Hostile"}, {"1"}, 30000));
    const qint64 grown = hxtest::peakResidentBytes() - before;
    QVERIFY2(grown < hxplatform::PictureBudget::actionBytes + 16 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QCOMPARE(d.dlg->resultList->count(), 1);
    const QListWidgetItem* row = d.dlg->resultList->item(0);
    QVERIFY(!row->icon().isNull());
    if (refused) {
        QVERIFY2(row->text().startsWith("Hostile\n"), qPrintable(row->text()));
    }
    if (row->text() == "Hostile") {
        const QSize shown = row->icon().availableSizes().value(0);
        QVERIFY2(shown.width() <= 64 && shown.height() <= 64, qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
    } else {
        QVERIFY2(row->text().startsWith("Hostile\n"), qPrintable(row->text()));
        QCOMPARE(row->toolTip(), row->text().mid(QStringLiteral("Hostile\n").size()));
    }
}

// Six hostile rows of one list: the list stays within one budget.
void TestAddDlg::sixHostileRowsOneBudget() {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false\nhx.preview.pictures=false"));
    ResultList list;
    QVERIFY(list.started);
    const QList<hxtest::Bomb> bombs = hxtest::pictureBombs();
    for (int i = 0; i < 6; ++i) {
        list.addRow(QStringLiteral("/hostile%1").arg(i), bombs.at(i).bytes, QStringLiteral("Row %1").arg(i),
                    QString::number(i), "application/octet-stream");
    }
    Dialog& d = list.d;
    QVERIFY(hxtest::resetPeak());
    const qint64 before = hxtest::peakResidentBytes();
    QVERIFY(list.fill());
    const qint64 grown = hxtest::peakResidentBytes() - before;
    QVERIFY2(grown < hxplatform::PictureBudget::actionBytes + 16 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QCOMPARE(d.dlg->resultList->count(), 6);
    // The icon whose picture is 16384 x 16384 pixels is refused for its memory.
    QVERIFY2(d.dlg->resultList->item(0)->text().contains("could not be decoded within"),
             qPrintable(d.dlg->resultList->item(0)->text()));
}

// Sixty result rows of pictures that take the decoders long (interlaced and
// 16-bit 8192 x 8192 PNGs), and of a decoder that never starts, through the
// real result list: the rows are there at once, every row gets its picture
// or the reason it has none, and the whole list ends within its time budget
// (and 2 s): a decoder that does not start is given up once for the list,
// not per row. The window's longest gaps while the decoders start and run
// are printed; they depend on the machine's load, so they are no verdict.
void TestAddDlg::sixtyRowsKeepTheWindowMoving_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("slowDecoder");
    QTest::addRow("interlaced 8192 x 8192 PNG") << hxtest::flatPngOf(8192, 8192, 2, 8, true) << false;
    QTest::addRow("16-bit 8192 x 8192 PNG") << hxtest::flatPngOf(8192, 8192, 2, 16, false) << false;
    QTest::addRow("a decoder that never starts") << hxtest::flatPng(300, 200) << true;
}

void TestAddDlg::sixtyRowsKeepTheWindowMoving() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, slowDecoder);
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false\nhx.preview.pictures=false"));
    std::unique_ptr<SlowDecoder> slow(slowDecoder ? new SlowDecoder : nullptr);
    ResultList list;
    QVERIFY(list.started);
    list.addRows(60, bytes);
    Dialog& d = list.d;
    const QStringList& names = list.names;
    // The gaps while the decoders start, and from the first answer on.
    hxtest::MainThreadGaps starting;
    std::unique_ptr<hxtest::MainThreadGaps> running;
    qint64 startingGap = -1;
    connect(d.dlg->resultList->model(), &QAbstractItemModel::dataChanged, d.dlg, [&] {
        if (!running) {
            startingGap = starting.longestMs();
            running = std::make_unique<hxtest::MainThreadGaps>();
        }
    });
    const int budgetMs = hxplatform::PictureQueue::Limits().timeMs;
    QElapsedTimer clock;
    clock.start();
    QSignalSpy done(d.dlg, &CAddDlg::resultPicturesDone);
    d.dlg->searchResult(list.images, names, list.ids);
    QCOMPARE(d.dlg->resultList->count(), 60); // at once
    QVERIFY(done.count() > 0 || done.wait(budgetMs + 30000));
    const qint64 took = clock.elapsed();
    QVERIFY2(took < budgetMs + 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(running);
    qInfo("the window's longest gap: %lld ms while the decoders started, %lld ms while they ran; %lld ms in all",
          startingGap, running->longestMs(), took);
    for (int i = 0; i < 60; ++i) {
        const QListWidgetItem* row = d.dlg->resultList->item(i);
        QVERIFY(!row->icon().isNull());
        if (row->text() == names.at(i)) {
            const QSize shown = row->icon().availableSizes().value(0);
            QVERIFY2(shown.width() <= 64 && shown.height() <= 64, qPrintable(row->text()));
        } else {
            QVERIFY2(row->text().startsWith(names.at(i) + "\n") && !row->toolTip().isEmpty(), qPrintable(row->text()));
        }
        if (slowDecoder) {
            QVERIFY2(row->toolTip().contains("could not be started"), qPrintable(row->toolTip()));
        }
    }
}

// A list closed while its pictures are decoded leaves no decoder running.
void TestAddDlg::closedListStopsItsDecoders() {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false\nhx.preview.pictures=false"));
    hxplatform::endPictureDecoder(); // the window thread's own, of other tests
    QCOMPARE(hxtest::runningDecoders(), 0);
    ResultList list;
    QVERIFY(list.started);
    list.addRows(60, hxtest::flatPngOf(8192, 8192, 2, 8, true));
    Dialog& d = list.d;
    QSignalSpy done(d.dlg, &CAddDlg::resultPicturesDone);
    d.dlg->searchResult(list.images, list.names, list.ids);
    QTRY_VERIFY_WITH_TIMEOUT(hxtest::runningDecoders() > 0 || done.count() > 0, 30000);
    const int answered = done.count();
    d.frame->close();
    QCOMPARE(hxtest::runningDecoders(), 0);
    QTest::qWait(200);
    QCOMPARE(done.count(), answered); // and nothing more came for it
}

// The same pictures as a script's PTools.getImg answers: each is taken
// whole or left out, within the answers' budget.
void TestAddDlg::hostileFoundPictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    for (const hxtest::Bomb& bomb : hxtest::pictureBombs()) {
        QTest::addRow("%s", qPrintable(bomb.name)) << bomb.bytes;
    }
}

void TestAddDlg::hostileFoundPictures() {
    QFETCH(QByteArray, bytes);
    QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/hostile", {200, "application/octet-stream", bytes});
    Dialog d(5);
    listServer(d.settings, server);
    QSignalSpy loaded(d.dlg, &CParserTools::loadedImage);
    QVERIFY(hxtest::resetPeak());
    const qint64 before = hxtest::peakResidentBytes();
    QElapsedTimer clock;
    clock.start();
    d.dlg->jsEngine().run(QStringLiteral("PTools.getImg('%1')").arg(server.url("/hostile")), "test");
    QVERIFY(loaded.wait(30000));
    QVERIFY2(clock.elapsed() < 30000, "hang guard");
    const qint64 grown = hxtest::peakResidentBytes() - before;
    QVERIFY2(grown < hxplatform::PictureBudget::actionBytes + 16 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QCOMPARE(server.requestCount("/hostile"), 1);
    QVERIFY(d.dlg->foundImages.size() <= 1);
}

namespace {

// The messages logged while it lives, of every kind.
struct LogRecorder {
    LogRecorder() {
        lines().clear();
        previous() = qInstallMessageHandler(&LogRecorder::handler);
    }
    ~LogRecorder() { qInstallMessageHandler(previous()); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        lines() << message;
        if (previous()) {
            previous()(type, context, message);
        }
    }
};

} // namespace

// The dialog's own page (scripts and pictures off, as the dialog keeps it)
// opens no connection to a service of this computer, from a listed site.
void TestAddDlg::lookUpPageReachesNoService() {
    hxtest::LocalService service;
    QVERIFY(service.start());
    hxtest::HttpServer site;
    QVERIFY(site.start());
    hxtest::EscapeSite::serve(site, service.port());
    Dialog d(5, false);
    d.settings.valueMap.insert(CAppSettings::scriptLocalHostsKey, localHost(site));
    for (int run = 0; run < 3; ++run) {
        hxtest::TestNames names;
        const hxtest::EscapeResult result = hxtest::runEscapePage(
            [&] { d.dlg->webPage->setUrl(QUrl(site.url("/escape"))); }, site, service,
            hxtest::EscapeSite::settledPaths(false, false));
        QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
        QVERIFY2(result.connections == 0, qPrintable(result.serviceLog.join(QStringLiteral(" | "))));
    }
}

// A page of the look-up that names this computer's services tells the user
// so once, below the results, and the log names the host and the reason; a
// new look-up starts without it.
void TestAddDlg::refusalsTold() {
    hxtest::LocalService service;
    QVERIFY(service.start());
    hxtest::HttpServer site;
    QVERIFY(site.start());
    const QByteArray local = "127.0.0.1:" + QByteArray::number(service.port());
    site.setReply("/page", {200, "text/html",
                            "<html><head><link rel='stylesheet' href='http://" + local + "/a.css'>"
                            "<link rel='stylesheet' href='http://" + local + "/b.css'>"
                            "<link rel='stylesheet' href='/go'></head><body>page</body></html>"});
    site.setReply("/go", {302, "text/plain", ""});
    site.setReplyHeaders("/go", {{"Location", "http://" + local + "/c.css"}});
    Dialog d(5);
    d.frame->show();
    d.settings.valueMap.insert(CAppSettings::scriptLocalHostsKey, localHost(site));
    d.dlg->titleEdit->setText("ab");
    d.ticks(5);
    LogRecorder log;
    d.dlg->webPage->setUrl(QUrl(site.url("/page")));
    const QString told = "Refused: 127.0.0.1 is on this computer or its local network";
    QTRY_VERIFY_WITH_TIMEOUT(d.rows().contains(told), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(site.requestCount("/go") == 1, 20000);
    QTest::qWait(1000);
    QCOMPARE(d.rows().count(told), 1);
    QCOMPARE(service.connections(), 0);
    // Not a result the user could choose.
    QVERIFY(!(d.dlg->resultList->item(d.rows().indexOf(told))->flags() & Qt::ItemIsSelectable));
    // The results come after it: it stays below them.
    d.dlg->searchResult({"", ""}, {"A", "B"}, {"1", "2"});
    QCOMPARE(d.rows(), (QStringList{"A", "B", told}));
    bool logged = false;
    for (const QString& line : LogRecorder::lines()) {
        logged = logged || (line.contains("127.0.0.1") && line.contains("refused") && line.contains(told));
    }
    QVERIFY2(logged, qPrintable(LogRecorder::lines().join('\n')));
    // A new look-up.
    d.dlg->titleEdit->setText("abc");
    d.ticks(5);
    QVERIFY2(!d.rows().contains(told), qPrintable(d.rows().join('|')));
}

HX_TEST(TestAddDlg)
#include "tst_adddlg.moc"
