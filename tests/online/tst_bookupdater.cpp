// The book updater: the dialog and its table, the row outcomes of a run,
// writing found values into a record.
#include "online/CBookUpdateDlg.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "views/CDataGrid.h"
#include "widgets/AweasomeCheckBox.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>

namespace {

struct Updater {
    Updater() : df(nullptr, &settings, false) {
        QDir(settings.getLocalDataPath() + "/TavrinHX/").removeRecursively();
        df.doc.docType = 100;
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
        df.doc.defaultLine = new CDataFile::slinedata;
        df.construcDataLine(df.doc.defaultLine);
        df.setCFileName("books.hx");
        df.setCFilePath("/nowhere");
    }
    void record(const QString& title, const QString& id, const QString& links) {
        auto* r = new CDataFile::slinedata;
        df.construcDataLine(r);
        r->key = df.doc.records.size() + 1;
        r->setStringValue(0, title, CDataFile::etString, "title");
        r->setStringValue(1, id, CDataFile::etString, "id");
        r->setStringValue(2, links, CDataFile::etString, "links");
        df.doc.records.append(r);
    }
    void open() {
        df.genLocalData();
        frame = std::make_unique<CBookUpdateDlgWin>(&df, &settings, nullptr, nullptr, nullptr);
        dlg = frame->content;
        dlg->setWaitMs(50);
        for (int i = 0; i < df.doc.records.size(); ++i) {
            dlg->appendRecordRow(i);
        }
    }
    QColor rowColour(int row) const { return dlg->itemList->item(row, 0)->background().color(); }
    CAppSettings settings{nullptr, nullptr};
    CDataFile df;
    std::unique_ptr<CBookUpdateDlgWin> frame;
    CBookUpdateDlg* dlg = nullptr;
};

} // namespace

class TestBookUpdater : public QObject {
    Q_OBJECT
private slots:
    void emptyTable();
    void rowOutcomes();
    void writeFound();
};

void TestBookUpdater::emptyTable() {
    Updater u;
    u.open();
    QCOMPARE(u.frame->size(), QSize(580, 400));
    QCOMPARE(u.frame->windowTitle(), QString("Book Updater"));
    QCOMPARE(u.dlg->itemList->rowCount(), 0);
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
    u.record("Silent", "123", "Amazon(.Com): x");
    u.record("Other", "456", "Shop(.Com): y");
    u.open();
    QCOMPARE(u.dlg->itemList->rowHeight(0), 21);
    u.dlg->autoSourceCheck->setChecked(true);
    u.dlg->OnOk();
    QCOMPARE(u.rowColour(0), QColor(255, 184, 149));
    QCOMPARE(u.rowColour(1), QColor(255, 149, 232));
    QCOMPARE(u.dlg->itemList->item(2, 0)->background().style(), Qt::NoBrush);
    QCOMPARE(u.dlg->progressBar->value(), 100);
    QCOMPARE(CBookUpdateDlg::statusColor(0), QColor(183, 255, 183));
    QCOMPARE(CBookUpdateDlg::statusColor(1), QColor(255, 183, 183));
}

// Found values go through the updater mapping with the shared conversion:
// a bare year is completed, an unreadable date leaves the field.
void TestBookUpdater::writeFound() {
    Updater u;
    u.record("Old", "1", "");
    u.df.doc.docProperties.insert("parserSetting", "2[,]Title[,]title[#]0[,]Year[,]date");
    u.open();
    u.dlg->curRecord = 0;
    u.dlg->foundValues = {{"Title", "New"}, {"Year", "1999"}};
    u.dlg->getFieldsUpdate();
    CDataFile::slinedata* r = u.df.doc.records.at(0);
    QCOMPARE(r->getStringValue(0, CDataFile::etString, "title"), QString("New"));
    QCOMPARE(r->getIntValue(3, CDataFile::etDate, "date"), 1999 * 65536 + 256 + 1);
    QVERIFY(u.df.doc.docProperties.value("parserUpdaterSetting").startsWith("2[,]Title[,]title"));
    u.dlg->foundValues = {{"Title", ""}, {"Year", "soon"}};
    u.dlg->getFieldsUpdate();
    QCOMPARE(r->getStringValue(0, CDataFile::etString, "title"), QString("New"));
    QCOMPARE(r->getIntValue(3, CDataFile::etDate, "date"), 1999 * 65536 + 256 + 1);
    QVERIFY(u.df.localData.modified);
}

HX_TEST(TestBookUpdater)
#include "tst_bookupdater.moc"
