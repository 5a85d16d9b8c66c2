// The checklist and cards wizard run from the window: the report it saves
// opens in the designer and then in the custom report manager, which prints
// the grid's visible rows in their visual order.
#include "reports/CCustomReport.h"
#include "reports/CCustomReportWin.h"
#include "reports/CReportCreatorWin.h"
#include "reports/CReportDlg.h"
#include "reports/CReportDlgWin.h"
#include "reports/CReportPE.h"
#include "reports/CReportCreator.h"
#include "reports/CWCLContainer.h"
#include "reports/CWCLContainerWidget.h"
#include "reports/CWCLItem.h"
#include "reports/CWizardContentList.h"
#include "reports/CWizardContentListWin.h"
#include "tests/mainwindow/ReportWindow.h"

#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>

using reportwindow::ReportWindow;

namespace {

// Answers the windows the command opens and notes what each showed.
struct Run {
    // The runner is handed each report window as a QDialog and casts it to find which kind it is.
    // It holds a pointer to this Run, so the Run has to stay alive while the command under test
    // opens its windows.
    explicit Run(ReportWindow& w, bool save = true) : w(w) {
        w.content->setReportDialogRunner([this, save](QDialog* frame) {
            if (auto* wizard = qobject_cast<CWizardContentListWin*>(frame)) {
                shown << wizard->windowTitle();
                if (save) {
                    // The field is placed before OK is clicked, so the wizard already has content
                    // when it handles the click.
                    choose(wizard->content(), 0);
                    wizard->content()->okButton->click();
                } else {
                    wizard->content()->cancelButton->click();
                }
                // Read only after the click, and copied after a cancel too.
                reportPath = wizard->content()->reportPath;
            } else if (auto* designer = qobject_cast<CReportCreatorWin*>(frame)) {
                // The designer is only looked at, never edited, so hasUnsavedEdits tells whether
                // closing an untouched layout would ask to save.
                shown << "designer " + designer->creator->pageEditor->fileName;
                designerUnsaved = designer->creator->hasUnsavedEdits();
            } else if (auto* manager = qobject_cast<CCustomReportWin*>(frame)) {
                CCustomReport* reports = manager->content();
                const int entry = reports->currentEntry();
                // A negative entry means nothing is selected. It is noted as an empty path, which
                // keeps at() from being called with a bad index.
                shown << "manager " + (entry >= 0 ? reports->reportFiles.at(entry).path : QString());
                printItems = reports->printItems;
                fromGrid = reports->itemViews != nullptr;
            } else if (auto* dlg = qobject_cast<CReportDlgWin*>(frame)) {
                // This window is not added to shown, so a run through the report manager's entry
                // lists the same three windows as a direct one.
                dlg->content()->cardsButton->click();
            }
        });
    }
    // Puts the field at the end of "Field order".
    static void choose(CWizardContentList* wizard, int field) {
        CWCLContainerWidget* order = wizard->containers.at(CWizardContentList::FieldOrder)->getWidget();
        auto* tile = new CWCLItem(nullptr, order);
        tile->fieldIndex = field;
        tile->fieldType = CDataFile::etString;
        // The tile goes straight into the widget's list; no mouse drag is imitated.
        order->items << tile;
    }

    ReportWindow& w;
    QStringList shown;
    QString reportPath;
    QList<int> printItems;
    // This flag and the next start at the value modes() rejects, so a manager or designer that
    // never opened fails the test.
    bool fromGrid = true;
    bool designerUnsaved = true; // the designer would ask to save when closed now
};

} // namespace

// Each test fills and shows a window, installs a Run, then calls one slot. The checks follow
// directly, so they rely on every window having been answered by the time the slot returns.
class TestWizardCommands : public QObject {
    Q_OBJECT
private slots:
    void modes_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("title");
        QTest::addRow("no argument: checklist") << 0 << "Checklist Wizard";
        QTest::addRow("cards") << 1 << "Cards Wizard";
        QTest::addRow("report manager's cards entry") << 2 << "Cards Wizard";
    }
    void modes() {
        QFETCH(int, how);
        QFETCH(QString, title);
        ReportWindow w;
        w.record("A", 0);
        w.show();
        Run run(w);
        if (how == 0) {
            w.content->slotOnContentList();
        } else if (how == 1) {
            w.content->slotOnCards();
        } else {
            w.content->OnReport();
        }
        const QString path = w.dir.filePath("Stamps/wizard_report1.hxr");
        QCOMPARE(run.reportPath, path);
        // The list is compared whole, so a missing, extra or reordered window fails. The designer
        // gives the bare file name, the manager the full path.
        QCOMPARE(run.shown, (QStringList{title, "designer wizard_report1.hxr", "manager " + path}));
        QVERIFY(!run.fromGrid);
        QVERIFY2(!run.designerUnsaved, "the saved layout, closed untouched, asks nothing");
        QCOMPARE(run.printItems, QList<int>{0});
        // Only the report manager's entries mark the database.
        QCOMPARE(w.db->localData.modified, how == 2);
    }

    // The records to print are the visible rows in the grid's visual order.
    void recordsInVisualOrder_data() {
        QTest::addColumn<QStringList>("hidden");
        QTest::addRow("all rows") << QStringList{};
        QTest::addRow("one hidden") << QStringList{"A"};
        QTest::addRow("all hidden: still opens") << QStringList{"A", "B", "C"};
    }
    void recordsInVisualOrder() {
        QFETCH(QStringList, hidden);
        ReportWindow w;
        for (const char* name : {"A", "B", "C"}) {
            w.record(name, 0);
        }
        w.show();
        CDataGridView* grid = w.grid();
        QHeaderView* rows = grid->verticalHeader();
        // Takes a model row, which moving header sections does not change.
        const auto nameAt = [&](int row) { return grid->model()->index(row, 0).data().toString(); };
        // Visual order becomes model rows 2, 0, 1: if the model reads A, B, C, the grid now shows
        // C, A, B.
        rows->moveSection(2, 0);
        QStringList byRow;
        QStringList expected;
        for (int i = 0; i < 3; ++i) {
            byRow << nameAt(i);
            // Turns the visual position into a model row, so expected grows in the order seen on
            // screen. With A hidden, C, A, B leaves C, B.
            const int row = rows->logicalIndex(i);
            if (hidden.contains(nameAt(row))) {
                grid->setRowHidden(row, true);
            } else {
                expected << nameAt(row);
            }
        }
        // Guards the test itself: were both orders equal, a manager that ignored the visual order
        // would pass too. With rows hidden the lists differ anyway, so only the full case is
        // checked.
        if (hidden.isEmpty()) {
            QVERIFY(byRow != expected);
        }
        Run run(w);
        w.content->slotOnContentList(0);
        QStringList printed;
        // The print items are positions in the document's records, so they are turned back into
        // names before comparing.
        for (const int position : run.printItems) {
            printed << w.db->doc.records.at(position)->getStringValue(0, CDataFile::etString, QStringLiteral("name"));
        }
        QCOMPARE(printed, expected);
        // With all rows hidden, printed and expected are both empty even if no manager opened;
        // this count shows that all three windows came.
        QCOMPARE(run.shown.size(), 3);
    }

    // A wizard closed without a report opens nothing else.
    void cancelledWizardOpensNothing() {
        ReportWindow w;
        w.record("A", 0);
        w.show();
        Run run(w, false);
        w.content->slotOnContentList(1);
        QCOMPARE(run.shown, QStringList{"Cards Wizard"});
        QVERIFY(QDir(w.dir.filePath("Stamps")).entryList(QDir::Files).isEmpty());
    }
};

HX_TEST(TestWizardCommands)
#include "tst_wizardcommands.moc"
