// The preferences, currency and authors dialogs over the open books sample:
// the window's preferences runner, the grid's prices after a currency choice
// and a new author among the sorted persons.
#include "database/CDataFile.h"
#include "dialogs/CCurSettingsDlg.h"
#include "dialogs/CCurSettingsDlgWin.h"
#include "dialogs/CPersonsDlg.h"
#include "dialogs/CPersonsDlgWin.h"
#include "dialogs/CSettingsDlg.h"
#include "dialogs/CSettingsDlgWin.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/mainwindow/RecordingStatsFace.h"
#include "tests/mainwindow/SampleFixture.h"
#include "tests/widgets/ModalDriver.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "views/GridRoles.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Each test keeps its own instance, so no open window is shared between them. Members are
// destroyed in reverse order, so the window goes before the temporary directory whose path it was
// opened with. open() has to succeed before column() is used, because content is null until then.
struct OpenBooks {
    QTemporaryDir dir;
    std::unique_ptr<CDedorazor> content;

    // A null window and an empty document both give false, so a test stops at its QVERIFY instead
    // of running over nothing.
    bool open() {
        content = samplefixture::openSampleWindow("Books.hx", dir.path());
        return content && !content->datafile->isDocEmpty();
    }
    // The grid's texts of the column that shows field `id`, top to bottom.
    QStringList column(const QString& id) {
        QAbstractItemModel* model = content->listWidget->gridView->model();
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c) {
            // The column is found by the field id its first cell carries under
            // g_nDocHeaderIDDataRole, not by position, so a different column order does not
            // matter. An id that no column carries gives an empty list, which is why callers check
            // for emptiness before they rely on the texts.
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

// Counts exact matches among the messages held so far. The caller compares the numbers before and
// after a command, so texts already there when the books were opened do not matter.
int dialogStatusCount(CDedorazor& content, const QString& text) {
    int n = 0;
    for (const CStatusWidget::sMessage& message : content.pStatusWidget->messages()) {
        n += message.text == text ? 1 : 0;
    }
    return n;
}

} // namespace

class TestDialogsInWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row. Removing the settings file keeps a
    // choice stored by one dialog from becoming the starting state of the next test.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // The window runs Preferences through its runner: Ok gives 0 and keeps
    // the chosen text scale.
    void preferencesRunner() {
        OpenBooks books;
        QVERIFY(books.open());
        QVERIFY(books.content->preferencesRunner);
        // The handler is registered first because the runner returns only after its dialog has
        // closed; registered later, it would never get its turn.
        hxtest::whenModal<CSettingsDlgWin>([](CSettingsDlgWin* frame) {
            frame->getContent()->scaleList->setCurrentIndex(1); // "Large"
            frame->getContent()->okButton->click();
        });
        QCOMPARE(books.content->preferencesRunner(), 0);
        QCOMPARE(books.content->settings->uiScale, 1.5);
        // Cancel gives 1, so the runner's value reads like an exit code, with zero for acceptance.
        // The currency dialog's result below is the other way round: 1 stands for Ok.
        hxtest::whenModal<CSettingsDlgWin>([](CSettingsDlgWin* frame) { frame->getContent()->cancelButton->click(); });
        QCOMPARE(books.content->preferencesRunner(), 1);
    }

    void currencyChangesThePrices() {
        OpenBooks books;
        QVERIFY(books.open());
        const QStringList before = books.column("price");
        QVERIFY(!before.isEmpty());
        // The dialog is built directly on the window's database and settings and is clicked
        // without a modal loop. This goes round the window's own command, so the test has to
        // redraw the grid itself before it reads the prices again.
        CCurSettingsDlgWin frame(books.content->datafile, books.content->settings, books.content.get());
        CCurSettingsDlg* dlg = frame.getContent();
        dlg->symbolBox->setEditText("$");
        dlg->positionBox->setCurrentIndex(1);
        dlg->formatBox->setCurrentIndex(1);
        dlg->okButton->click();
        QCOMPARE(dlg->result, 1);
        books.content->listWidget->gridView->updateGridView();
        const QStringList after = books.column("price");
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            // The sample shows its own symbol; the amount stays.
            QString amount = before.at(i);
            // Everything but digits and the dot goes, group commas included. A cell "1,250.5 €"
            // would leave "1250.5" and be expected as "$1250.50". Cells without an amount leave an
            // empty text and are not compared.
            amount.remove(QRegularExpression("[^0-9.]"));
            if (!amount.isEmpty()) {
                QCOMPARE(after.at(i), "$" + QString::number(amount.toDouble(), 'f', 2));
            }
        }
    }

    // The currency command from the window: Ok rebuilds the entry form,
    // redraws the grid with the new prices, refreshes the statistics and
    // says so in the status line; Cancel changes nothing.
    void currencyCommandRefreshesTheWindow_data() {
        QTest::addColumn<bool>("ok");
        QTest::addRow("ok") << true;
        QTest::addRow("cancel") << false;
    }
    void currencyCommandRefreshesTheWindow() {
        QFETCH(bool, ok);
        OpenBooks books;
        QVERIFY(books.open());
        CDedorazor* content = books.content.get();
        if (!content->edlg) {
            content->createEdlg();
        }
        // Kept only to compare addresses afterwards. Once Ok has rebuilt the form this pointer may
        // no longer point to a living object, so it must not be dereferenced.
        const CEntryDlgWin* form = content->edlg;
        QVERIFY(form);
        QStringList statsLog;
        // The recording face writes its calls into statsLog, so an "update" entry there shows that
        // the command reached the statistics.
        content->itemPreview->setStatsFace(std::make_unique<RecordingStatsFace>(&statsLog));
        const QString updated = QStringLiteral("Currency, Date Settings updated...");
        const int before = dialogStatusCount(*content, updated);
        QSignalSpy resets(content->listWidget->gridView->model(), &QAbstractItemModel::modelReset);
        // Cleared just before the command, so a raised flag at the end can only come from the
        // command itself.
        content->datafile->localData.modified = false;
        // Without this flag the cancel row would pass even if no dialog ever opened, since all its
        // other checks expect no change.
        bool shown = false;
        // Both rows make the same edits before they click, so the cancel row shows that edited
        // choices are dropped, not merely that an untouched dialog changes nothing.
        hxtest::whenModal<CCurSettingsDlgWin>([ok, &shown](CCurSettingsDlgWin* frame) {
            shown = true;
            CCurSettingsDlg* dlg = frame->getContent();
            dlg->symbolBox->setEditText("$");
            dlg->positionBox->setCurrentIndex(1);
            dlg->formatBox->setCurrentIndex(1);
            (ok ? dlg->okButton : dlg->cancelButton)->click();
        });
        content->OnCurSettings();
        QVERIFY(shown);
        QCOMPARE(dialogStatusCount(*content, updated) - before, ok ? 1 : 0);
        QCOMPARE(content->edlg != form, ok);
        QCOMPARE(statsLog.contains(QStringLiteral("update")), ok);
        QCOMPARE(content->datafile->localData.modified, ok);
        QCOMPARE(resets.count() > 0, ok);
        if (ok) {
            const QStringList prices = books.column("price");
            QVERIFY(!prices.isEmpty());
            // One price with the new symbol is enough here, since a record may have no price; the
            // test above compares the amounts row by row.
            QVERIFY(std::any_of(prices.cbegin(), prices.cend(),
                                [](const QString& price) { return price.startsWith(QLatin1Char('$')); }));
        }
    }

    // The persons command runs the persons dialog over the open database.
    void personsCommandRunsTheDialog() {
        OpenBooks books;
        QVERIFY(books.open());
        CDataFile* db = books.content->datafile;
        // A count is never negative, so -1 makes the comparison fail if the dialog did not run.
        int rows = -1;
        hxtest::whenModal<CPersonsDlgWin>([&rows](CPersonsDlgWin* frame) {
            rows = frame->getContent()->personsList->count();
            // Closing the frame ends the modal run and lets OnAuthorsMgr return.
            frame->close();
        });
        books.content->OnAuthorsMgr();
        QCOMPARE(rows, db->doc.persons.size() + 1); // an empty row first, for a new person
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void newAuthorListedInOrder() {
        OpenBooks books;
        QVERIFY(books.open());
        CDataFile* db = books.content->datafile;
        QVERIFY(!db->doc.persons.isEmpty());
        CPersonsDlgWin frame(books.content.get(), books.content->m_pStorage, books.content->settings, db);
        CPersonsDlg* dlg = frame.getContent();
        // Row 0 is the empty row for a new person, so the names typed next do not land on an
        // existing author.
        dlg->personsList->setCurrentRow(0);
        dlg->lastName->setText("Baker");
        dlg->firstName->setText("Nell");
        dlg->addButton->click();
        QStringList lastNames;
        for (const CDataFile::sPersonInfo& p : db->doc.persons) {
            // Order is checked without regard to case. Compared as written, "de Vries" would come
            // after "Zola", because small letters have higher codes than capitals.
            lastNames << p.lastName.toLower();
        }
        QVERIFY(std::is_sorted(lastNames.begin(), lastNames.end()));
        // The selection has to follow the new person to the sorted position instead of staying on
        // the empty row.
        QCOMPARE(dlg->personsList->currentItem()->text(), QStringLiteral("Baker, Nell"));
        QVERIFY(db->localData.modified);
    }
};

HX_TEST(TestDialogsInWindow)
#include "tst_dialogsinwindow.moc"
