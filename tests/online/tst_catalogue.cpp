// The catalogue import and sync dialog: the links field questions, the id
// filter and the records sync deletes, progress.
#include "online/CDazIdArozoduvazDlg.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeCheckBox.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>

namespace {

struct Catalogue {
    Catalogue(int mode, bool linksField, const QString& mapping) : df(nullptr, &settings, false) {
        QDir(settings.getLocalDataPath() + "/TavrinHX/").removeRecursively();
        QStringList ids{"title"};
        if (linksField) {
            ids << "links";
        }
        for (const QString& id : ids) {
            CDataFile::sdtype f;
            f.type = CDataFile::etString;
            f.fieldId = id;
            f.caption = id;
            df.doc.docHeader.append(f);
        }
        df.doc.defaultLine = new CDataFile::slinedata;
        df.construcDataLine(df.doc.defaultLine);
        if (!mapping.isEmpty()) {
            df.doc.docProperties.insert("parserSetting", mapping);
        }
        frame = std::make_unique<CDazIdArozoduvazDlgWin>(&df, mode, nullptr);
        dlg = frame->content;
        dlg->ask = [this](const QString&, const QString& text, const QString& ok, const QString&) {
            asked << text + "|" + ok;
            return answer;
        };
        dlg->inform = [this](const QString& title, const QString& text) { asked << title + "|" + text; };
        dlg->checkedLinkSink = [this](const QStringList& ids) { fetched = ids; };
    }
    ~Catalogue() {
        for (CDataFile::slinedata* r : qAsConst(df.doc.records)) {
            df.freeDataLine(r);
            delete r;
        }
        df.doc.records.clear();
    }
    void record(const QString& links) {
        auto* r = new CDataFile::slinedata;
        df.construcDataLine(r);
        r->setStringValue(1, links, CDataFile::etString, "links");
        df.doc.records.append(r);
    }
    CAppSettings settings{nullptr, nullptr};
    CDataFile df;
    std::unique_ptr<CDazIdArozoduvazDlgWin> frame;
    CDazIdArozoduvazDlg* dlg = nullptr;
    QStringList asked;
    QStringList fetched{"none"};
    int answer = 0;
};

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void construction();
    void linksNotSet();
    void linksMissing();
    void importAll();
    void syncDeletes();
    void progress();
    void appendsNewItems();
};

void TestCatalogue::construction() {
    Catalogue imp(0, true, "");
    QCOMPARE(imp.frame->size(), QSize(560, 180));
    QCOMPARE(imp.frame->windowTitle(), QString("Import from Colnect"));
    QVERIFY(imp.dlg->onlyNewCheck->isChecked() && !imp.dlg->onlyNewCheck->isHidden());
    Catalogue sync(1, true, "");
    QCOMPARE(sync.frame->windowTitle(), QString("Sync with Colnect"));
    QVERIFY(sync.dlg->onlyNewCheck->isHidden());
    QCOMPARE(sync.dlg->progressLabel->text(), QString("0/0"));
}

// A "links" field exists but the mapping names none: "Set Default" points
// the row at it and starts again.
void TestCatalogue::linksNotSet() {
    Catalogue c(1, true, "2[,]Links[,]");
    c.dlg->onStart();
    QCOMPARE(c.asked, QStringList{"Links field is not set!|Set Default"});
    QCOMPARE(c.dlg->linksFieldIndex, 1);
    QVERIFY(c.df.doc.docProperties.value("parserSetting").contains("2[,]Links[,]links"));
}

void TestCatalogue::linksMissing() {
    Catalogue imp(0, false, "2[,]Links[,]");
    imp.dlg->onStart();
    QCOMPARE(imp.asked, QStringList{"Links field is missing!|Continue"});
    QVERIFY(!imp.dlg->onlyNew && !imp.dlg->onlyNewCheck->isChecked());

    Catalogue cancel(0, false, "2[,]Links[,]");
    cancel.answer = -1;
    cancel.dlg->onStart();
    QVERIFY(cancel.dlg->onlyNew);
    QVERIFY(cancel.dlg->startButton->isEnabled());

    Catalogue sync(1, false, "2[,]Links[,]");
    sync.dlg->onStart();
    QCOMPARE(sync.asked, QStringList{"Error|Links field is missing!"});
    QVERIFY(sync.dlg->startButton->isEnabled());
}

void TestCatalogue::importAll() {
    Catalogue c(0, true, "");
    c.record("x");
    c.dlg->onlyNew = false;
    c.dlg->checkLinks({"1", "2", "3"});
    QCOMPARE(c.fetched, (QStringList{"1", "2", "3"}));
    QCOMPARE(c.df.doc.records.size(), 1);
}

// Without the catalogue's site no link reads as a key: only records with an
// empty links value go; free text stays; every id is fetched.
void TestCatalogue::syncDeletes() {
    Catalogue c(1, true, "");
    c.record("");
    c.record("my own note");
    c.record("");
    c.dlg->linksFieldIndex = 1;
    c.dlg->checkLinks({"5", "6"});
    QCOMPARE(c.df.doc.records.size(), 1);
    QCOMPARE(c.dlg->deletedCount(), 2);
    QCOMPARE(c.fetched, (QStringList{"5", "6"}));
    QCOMPARE(c.dlg->completion, -1);
    QVERIFY(c.df.localData.modified);
}

void TestCatalogue::progress() {
    Catalogue c(0, true, "");
    c.dlg->progressSync(42.25, "3/7");
    QCOMPARE(c.dlg->progressBar->value(), 42);
    QCOMPARE(c.dlg->progressBar->format(), QString("42.3%"));
    c.dlg->progressSync(qQNaN(), "4/7");
    QCOMPARE(c.dlg->progressLabel->text(), QString("4/7"));
    QCOMPARE(c.dlg->progressBar->value(), 42);
}

// A delivered item a record already links to is skipped, also one appended
// earlier in the same run; "only new" off appends every item.
void TestCatalogue::appendsNewItems() {
    Catalogue c(1, true, "");
    c.record("L");
    c.dlg->linksFieldIndex = 1;
    for (const char* link : {"L", "M", "M"}) {
        c.dlg->foundValues = {{"Title", "Item"}, {"Links", link}};
        c.dlg->getFields();
    }
    QCOMPARE(c.df.doc.records.size(), 2);
    QCOMPARE(c.df.doc.records.at(1)->getStringValue(1, CDataFile::etString, "links"), QString("M"));
    QCOMPARE(c.dlg->addedCount(), 1);
    QCOMPARE(c.dlg->completion, -1);

    Catalogue all(0, true, "");
    all.record("L");
    all.dlg->onlyNew = false;
    all.dlg->foundValues = {{"Links", "L"}};
    all.dlg->getFields();
    QCOMPARE(all.df.doc.records.size(), 2);
}

HX_TEST(TestCatalogue)
#include "tst_catalogue.moc"
