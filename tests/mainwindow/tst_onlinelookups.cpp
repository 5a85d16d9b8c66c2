// The online look-ups in the window with a parser file whose catalogue
// source answers from a server on 127.0.0.1: Add (Web) in the coins sample
// lists results with their pictures and a double click opens the entry form
// filled with the item; Import from Colnect adds the listed items.
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/mainwindow/SampleFixture.h"

#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CDedorazor.h"
#include "online/CAddDlg.h"
#include "online/CDazIdArozoduvazDlg.h"
#include "online/OnlineSettings.h"
#include "settings/CAppSettings.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeListWidget.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// Encodes a plain square of one colour. The buffer writes straight into bytes, so the data is
// complete when save() returns.
QByteArray png(QColor colour) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The catalogue site: a search and a collection list (the same shape: ids,
// names, pictures), item rows and pictures.
struct CatalogueSite {
    // Replies are fixed per path, so the parser steps below and these replies have to agree on
    // addresses and on the shape of the JSON.
    hxtest::HttpServer server;
    bool start() {
        // The server starts first because its address goes into the replies, and the picture links
        // need the port it listens on.
        if (!server.start()) {
            return false;
        }
        const QString base = server.url();
        // The three arrays run in parallel: the same position in each belongs to one item, so 101,
        // "Eagle dollar" and 101.png go together.
        const QJsonObject list{{"ids", QJsonArray{"101", "102"}},
                               {"names", QJsonArray{"Eagle dollar", "Lion crown"}},
                               {"images", QJsonArray{base + "/pic/101.png", base + "/pic/102.png"}}};
        const QByteArray listBody = QJsonDocument(list).toJson(QJsonDocument::Compact);
        server.setReply("/search", {200, "application/json", listBody});
        server.setReply("/list", {200, "application/json", listBody});
        // The order matters, because the parser step reads by position: title, year, country,
        // themes, then the picture's address.
        server.setReply("/detail/101", {200, "application/json",
                                        QString("[\"Eagle dollar\",\"1921\",\"USA\",\"Birds\",\"%1/pic/101.png\"]")
                                            .arg(base)
                                            .toUtf8()});
        server.setReply("/detail/102", {200, "application/json",
                                        QString("[\"Lion crown\",\"1953\",\"UK\",\"Animals\",\"%1/pic/102.png\"]")
                                            .arg(base)
                                            .toUtf8()});
        // No field list: the mapping keeps the rows of the coins kind.
        server.setReply("/fields", {200, "application/json", "[]"});
        server.setReply("/pic/101.png", {200, "image/png", png(QColor(200, 160, 40))});
        server.setReply("/pic/102.png", {200, "image/png", png(QColor(60, 120, 200))});
        return true;
    }

    // The coins parser file: one catalogue source whose steps address the site.
    QJsonObject parserFile() const {
        const QString base = server.url();
        const QString init = "PTools.setParserList(['Colnect']);"
                             "PTools.setParserLang({English: 'en'});"
                             "PTools.setParserIndex({Coins: 'coins'})";
        // These are two quoted script arguments, the prefixes for an item's page and for its data.
        // With the id 101 they lead to /item/101, which the form shows as the link, and
        // /detail/101, which the server answers.
        const QString requests = QString("'%1/item/', '%1/detail/'").arg(base);
        // The steps are told apart by their place in the list, so the empty ones must stay. Place
        // 1 requests the search, 2 reads its results, 3 turns an item's row into fields, 4 names
        // the field list and 5 requests the collection.
        const QStringList steps{
            "",
            QString("PTools.setRequest('%1/search?q=' + encodeURIComponent(PTools.searchName), %2)").arg(base, requests),
            "var r = JSON.parse(PTools.resImage); PTools.setSearchResult(r.images, r.names, r.ids)",
            "var d = PTools.rowsData;"
            "PTools.setFields({Title: d[0], Year: d[1], Country: d[2], Themes: d[3]}, d[4], '')",
            QString("PTools.setFieldsRequest('%1/fields')").arg(base),
            QString("PTools.setRequest('%1/list', %2)").arg(base, requests),
            "",
            ""};
        QJsonArray parsers{QJsonObject{{"name", "Init"}, {"scripts", QJsonArray{init}}},
                           QJsonObject{{"name", "Colnect"}, {"scripts", QJsonArray::fromStringList(steps)}}};
        return QJsonObject{{"version", "1"}, {"name", "site"}, {"parsers", parsers}};
    }
};

// Passes the spec through a temporary JSON file to the script that writes the parser file. True
// means that the script ended with code 0.
bool writeParserFile(const QString& path, const QJsonObject& spec) {
    QTemporaryFile json;
    if (!json.open()) {
        return false;
    }
    json.write(QJsonDocument(spec).toJson());
    // Another process reads this file by name, so the buffered text has to be on disk before it
    // starts. The file is removed when json goes out of scope, after the script has finished.
    json.flush();
    return hxtest::runPythonAt(HX_TEST_SOURCE_ROOT "/tests/online/parserfile.py", {"write", path, json.fileName()},
                               nullptr, nullptr, 60000) == 0;
}

// The column is found by its field id, so the tests do not depend on where the sample keeps the
// title.
QString titleOf(CDataFile* db, CDataFile::slinedata* record) {
    return db->fieldToText(record, db->indexByFieldID("title"), false, false);
}

} // namespace

// Each test opens a fresh copy of the coins sample in a shown window, with a parser file that
// leads to the local site. The look-up dialogs are real and fetch over HTTP; the tests replace the
// code that would run them, so that they can type, wait and read the results themselves.
class TestOnlineLookups : public QObject {
    Q_OBJECT
    CatalogueSite site;
    QTemporaryDir dir;
    std::unique_ptr<CDedorazor> content;
    QString parserFolder;

    // The allowed host and the parser file are in place before the document is opened. Any failed
    // step returns false, which stops the test in init().
    bool openCoins() {
        content = std::make_unique<CDedorazor>(nullptr);
        content->settings->backupCount = 0;
        // The user lets the look-ups reach the catalogue site on this computer.
        content->settings->valueMap.insert(OnlineSettings::scriptLocalHostsKey,
                                           QStringLiteral("127.0.0.1:%1").arg(site.server.port()));
        content->resize(1280, 720);
        content->show();
        parserFolder = content->settings->getLocalDataPath() + "/TavrinHX/";
        QDir().mkpath(parserFolder);
        if (!writeParserFile(parserFolder + "parser.prh", site.parserFile())) {
            return false;
        }
        // The test works on a copy, so records added by an import do not end up in the sample
        // itself.
        if (samplefixture::copySample("Coins.hx", dir.path()).isEmpty()) {
            return false;
        }
        content->datafile->setCFilePath(dir.path());
        content->datafile->setCFileName("Coins.hx");
        content->OnOpenDoc(true);
        return !content->datafile->isDocEmpty();
    }

private slots:
    void initTestCase() { QVERIFY(site.start()); }
    void init() {
        // This removes the folder itself along with its contents, so it has to be made again under
        // the same path.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QVERIFY(openCoins());
    }
    void cleanup() {
        // The window goes first, so that it is no longer there to use or write the parser folder
        // and the settings file when they are removed.
        content.reset();
        QDir(parserFolder).removeRecursively();
        QFile::remove(CAppSettings().settingsFilePath());
    }

    // Typing a name lists the site's items with their pictures; a double
    // click fetches the item and the form opens with its values.
    void addFromTheWeb() {
        CDataFile* db = content->datafile;
        QStringList rows;
        int pictures = 0;
        // The runner builds the dialog, acts as the user and hands back the new record with the
        // return code; the window then goes on to the entry form.
        content->setLookupRunner([&](CDataFile* file, CAppSettings* appSettings, QWidget* parent) {
            CAddDlgWin frame(file, appSettings, parent);
            CAddDlg* dlg = frame.addDlg;
            frame.show();
            dlg->titleEdit->setText("eagle");
            // The test calls tick() itself so that the typed name is taken up without waiting in
            // real time.
            for (int i = 0; i < 4; ++i) {
                dlg->tick();
            }
            // Pictures are loaded apart from the names, so the row count alone does not show that
            // the results are complete.
            const auto iconsShown = [&] {
                int n = 0;
                for (int i = 0; i < dlg->resultList->count(); ++i) {
                    n += dlg->resultList->item(i)->icon().isNull() ? 0 : 1;
                }
                return n;
            };
            // A timeout does not fail here. It shows in the comparisons of rows and pictures after
            // the command, which also tell what was missing.
            QTest::qWaitFor([&] { return dlg->resultList->count() == 2 && iconsShown() == 2; }, 20000);
            for (int i = 0; i < dlg->resultList->count(); ++i) {
                rows << dlg->resultList->item(i)->text();
            }
            pictures = iconsShown();
            frame.grab().save(QDir::tempPath() + "/hx-addweb-results.png");
            dlg->resultList->setCurrentRow(0);
            emit dlg->resultList->itemDoubleClicked(dlg->resultList->item(0));
            // The double click only starts the fetch. The dialog closes when the item has arrived,
            // and newRecord and retCode are read after that.
            QTest::qWaitFor([&] { return !frame.isVisible(); }, 30000);
            return CDedorazor::LookupResult{dlg->newRecord, dlg->retCode};
        });
        QStringList shown;
        content->setFormRunner([&](CEntryDlgWin* form) {
            CDataFile::slinedata* record = form->m_pEntryDlg->m_pLineData;
            for (const char* id : {"title", "country", "links"}) {
                const int f = db->indexByFieldID(id);
                // A missing field puts a text such as "no links" into the list, so the failure
                // message names it and no value is read at index -1.
                shown << (f < 0 ? QString("no %1").arg(id) : db->fieldToText(record, f, false, false));
            }
            form->show();
            form->grab().save(QDir::tempPath() + "/hx-addweb-form.png");
            return 0;
        });
        content->OnAddItemWeb();
        QCOMPARE(rows, (QStringList{"Eagle dollar", "Lion crown"}));
        QCOMPARE(pictures, 2);
        // One request means that the item was fetched for the double click and not a second time
        // for the form.
        QCOMPARE(site.server.requestCount("/detail/101"), 1);
        QVERIFY2(shown.mid(0, 2) == (QStringList{"Eagle dollar", "USA"}), qPrintable(shown.join(" | ")));
        // Only the end of the link is compared, since the port in front of it changes from run to
        // run.
        QVERIFY2(shown.value(2).endsWith("/item/101"), qPrintable(shown.value(2)));
    }

    // Import from Colnect adds the items of the user's list to the grid.
    void importFromColnect() {
        CDataFile* db = content->datafile;
        const int before = db->doc.records.size();
        const int rowsBefore = content->listWidget->gridView->model()->rowCount();
        QStringList informed;
        content->setOnlineDialogRunner([&](QDialog* frame) {
            auto* catalogue = qobject_cast<CDazIdArozoduvazDlgWin*>(frame);
            QVERIFY(catalogue);
            CDazIdArozoduvazDlg* dlg = catalogue->content;
            // The dialog's question is answered with 0, which lets the import go on, and its
            // messages are collected, so no message box waits for a click.
            dlg->ask = [](const QString&, const QString&, const QString&, const QString&) { return 0; };
            dlg->inform = [&informed](const QString& title, const QString& text) { informed << title + ": " + text; };
            frame->show();
            dlg->loginEdit->setText("collector");
            dlg->onStart();
            // The wait ends on a result or on the first message, so an import that stops with an
            // error does not use up the whole time.
            QTest::qWaitFor([&] { return dlg->completion != 0 || !informed.isEmpty(); }, 60000);
            frame->grab().save(QDir::tempPath() + "/hx-colnect-import.png");
        });
        content->onImportColnect();
        // The site lists two items, so the document must grow by two. Any message the dialog gave
        // is printed if it does not.
        QVERIFY2(db->doc.records.size() == before + 2, qPrintable(informed.join(" | ")));
        QCOMPARE(content->listWidget->gridView->model()->rowCount(), rowsBefore + 2);
        // New records go to the end in the order of the site's list, so the first one is at the
        // old count.
        QCOMPARE(titleOf(db, db->doc.records.at(before)), QString("Eagle dollar"));
        QCOMPARE(titleOf(db, db->doc.records.at(before + 1)), QString("Lion crown"));
        QVERIFY(db->localData.modified);
        content->grab().save(QDir::tempPath() + "/hx-colnect-imported.png");
    }
};
HX_TEST(TestOnlineLookups)
#include "tst_onlinelookups.moc"
