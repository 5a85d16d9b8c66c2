// The main window's wiring (each command's own tests reach it from its
// control): the ribbon follows the open database, the views' buttons mirror the views,
// and a double-click on a grid row edits that item through the entry form.
#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"
#include "tests/common/HxTest.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "views/CTableWidgetItem.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomePopupMenu.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

int wiringStatusCount(CDedorazor& c, const QString& text) {
    int n = 0;
    for (const CStatusWidget::sMessage& message : c.pStatusWidget->messages()) {
        n += message.text == text ? 1 : 0;
    }
    return n;
}

// Loads a copy of a sample database (with its picture folder) from `dir`
// into the content's database, as opening would.
bool openWiringSample(CDedorazor& content, const QTemporaryDir& dir, const QString& name) {
    // The picture folder is named after the part of the file name before its first dot, so
    // "Coins.hx" goes with samples/Coins, and both land side by side in `dir`.
    const QString samples = hxtest::resourcesFolder() + "samples/";
    const QString base = QFileInfo(name).baseName();
    const QString folder = dir.path() + "/";
    // QFile::copy refuses to overwrite, so each call needs a directory that does not hold the
    // sample yet; a second copy into the same one returns false.
    if (!QFile::copy(samples + name, folder + name)) {
        return false;
    }
    copyFolder(samples + base, folder + base, true);
    QFile file(folder + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream in(&file);
    // A result of 0 means the database was read. Any other value is a failure: the reason goes to
    // the log and the caller's QVERIFY ends the test.
    if (content.datafile->load(in, folder, name, nullptr) != 0) {
        qWarning() << content.datafile->errorString();
        return false;
    }
    content.datafile->setCFilePath(folder);
    content.datafile->setCFileName(name);
    // Start from an unmodified state, so that a later "modified" flag or a "*" in the window title
    // can only come from the edit under test.
    content.datafile->localData.modified = false;
    return true;
}

// A database without records, of the given kind.
void openEmpty(CDedorazor& content, int kind) {
    // Builds the database in memory only: one text field in the header, a default line made once
    // that field is there, and no records added. The path is a placeholder, as nothing is read
    // from it here.
    CDataFile* data = content.datafile;
    CDataFile::sdtype field;
    field.type = CDataFile::etString;
    field.fieldId = QStringLiteral("f0");
    data->doc.docHeader.append(field);
    data->construcDataLine(data->doc.defaultLine);
    data->doc.docName = QStringLiteral("Empty");
    data->doc.docType = kind;
    data->setCFilePath(QStringLiteral("/nowhere"));
    data->setCFileName(QStringLiteral("Empty.hx"));
}

// Returns the line edit of a form field, taken from the second widget of its editor entry. The
// size check guards that access. The result is null if the field has no such entry or its second
// widget is not a QLineEdit, so callers test it before use.
QLineEdit* editorOfField(CEntryDlg* dlg, int field) {
    for (const CEntryDlg::sFieldEditor& fe : dlg->m_fieldEditors) {
        if (fe.fieldIndex == field && fe.widgets.size() > 1) {
            return qobject_cast<QLineEdit*>(fe.widgets.at(1));
        }
    }
    return nullptr;
}

// Counts checked actions, so that a test can prove that exactly one entry of a list is marked, not
// merely that the expected one is.
int wiringCheckedCount(const QList<QAction*>& actions) {
    int n = 0;
    for (QAction* a : actions) {
        n += a->isChecked() ? 1 : 0;
    }
    return n;
}

} // namespace

// Each test builds its own CDedorazor without a parent, gives it a sample or an in-memory database
// where it needs one, then emits a control's signal or calls the window's method and reads the
// outcome from buttons, document and grid. Dialogs are replaced through setFolderFunction and
// setFormRunner, so no test waits for a user. The settings file is the one thing that outlives a
// window, which is why it is removed after every test.
class TestWiring : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. Without it, the time limit of
    // 40 saved by one test would be loaded by the windows of later ones. A missing file is fine,
    // since the result of remove is not looked at.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // The report list holds its six entries in order, each with its command.
    void reportListEntries() {
        CDedorazor content(nullptr);
        QList<AweasomeAction*> rows;
        // findChildren also returns plain QActions and entries without text; the cast and the text
        // check keep only the rows a user can read.
        for (QAction* a : content.pTab->m_pReportList->getAlignMenu()->findChildren<QAction*>()) {
            if (auto* row = qobject_cast<AweasomeAction*>(a); row && !row->text().isEmpty()) {
                rows << row;
            }
        }
        QStringList texts;
        for (AweasomeAction* a : rows) {
            texts << a->text();
        }
        QCOMPARE(texts, (QStringList{"Advanced Report", "Checklist Wizard", "Cards Wizard", "PDF List Report",
                                     "Full report (for all visible items)",
                                     "HTML Report (browsable collection)"}));
        QStringList asked;
        // Stands in for the folder dialog: it notes the caption and returns an empty folder name,
        // so the command gets as far as asking and has no folder to work with.
        content.setFolderFunction([&asked](const QString& caption, const QString&) {
            asked << caption;
            return QString();
        });
        // The last row is the HTML report. The comparison of the texts has already ended the test
        // if the list were empty, so last() is valid here.
        emit rows.last()->triggered(false);
        QCOMPARE(asked, QStringList{"Save folder"});
    }

    // The theme and layout entries are rows of the ribbon's lists with the
    // check glyph; choosing a theme restyles the window.
    void styleAndLayoutListsHoldTheEntries() {
        CDedorazor content(nullptr);
        // Entries 0 and 1 are both applied below, so the list needs at least two.
        QVERIFY(content.styleActions.size() >= 2);
        for (QAction* a : content.styleActions + content.layoutActions) {
            QVERIFY(qobject_cast<AweasomeAction*>(a));
            QVERIFY(a->isCheckable());
        }
        QCOMPARE(content.pTab->m_pStyleList->getAlignMenu()->getActionsCount(), content.styleActions.size());
        QCOMPARE(content.pTab->m_pLayoutList->getAlignMenu()->getActionsCount(), 4);

        // Both checks are needed: the count alone would accept the wrong entry, and the entry
        // alone would accept a second one left checked.
        content.OnApplyStyle(1);
        QCOMPARE(wiringCheckedCount(content.styleActions), 1);
        QVERIFY(content.styleActions.at(1)->isChecked());
        QCOMPARE(content.settings->style->currentTheme, 1);
        // initStyle ran for the new theme.
        QCOMPARE(content.pColumnAlignMenu->getMenuItemBackgroundColorActive(),
                 content.settings->style->generateStyleColor("AAAAAA", 0));
        QCOMPARE(content.catList->m_pPopupMenu->getBorderColor(), content.settings->style->currentColor);
        // Going back to the first entry shows that the mark moves in both directions.
        content.OnApplyStyle(0);
        QVERIFY(content.styleActions.at(0)->isChecked());
        QCOMPARE(wiringCheckedCount(content.styleActions), 1);
    }

    // What the ribbon and the left bar allow without a database, and with
    // one of each kind.
    void enablingRules_data() {
        QTest::addColumn<int>("kind"); // -1: no database
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("authors");
        QTest::addColumn<bool>("backup");
        QTest::addRow("none") << -1 << false << false << false;
        // With a database of any listed kind, home and backup are on even though it has no
        // records; of these kinds only 100 also turns on the authors button.
        QTest::addRow("coins, empty") << 22 << true << false << true;
        QTest::addRow("books, empty") << 100 << true << true << true;
        QTest::addRow("stamps, empty") << 23 << true << false << true;
    }
    void enablingRules() {
        QFETCH(int, kind);
        QFETCH(bool, home);
        QFETCH(bool, authors);
        QFETCH(bool, backup);
        CDedorazor content(nullptr);
        // Switched off beforehand, so that an enabled button in the database rows must be the work
        // of updateControlStatus. In the "none" row it shows that the update leaves the button
        // off.
        content.pTab->m_pBackupButton->setEnabled(false);
        // Kind -1 skips this step and leaves the window as it was constructed.
        if (kind >= 0) {
            openEmpty(content, kind);
        }
        content.updateControlStatus(false, true);
        CTab* tab = content.pTab;
        QCOMPARE(tab->m_pPageHome->isEnabled(), home);
        QCOMPARE(tab->m_pSaveButton->isEnabled(), home);
        QCOMPARE(tab->m_pStyleList->isEnabled(), home);
        QCOMPARE(tab->m_pReportList->isEnabled(), home);
        QCOMPARE(tab->m_pReplaceButton->isEnabled(), home);
        QCOMPARE(content.pAddButton->isEnabled(), home);
        QCOMPARE(tab->m_pAuthorsButton->isEnabled(), authors);
        QCOMPARE(tab->m_pBackupButton->isEnabled(), backup);
        // Nothing selected: nothing to print.
        QVERIFY(!tab->m_pPrintButton->isEnabled());
        // With true as first argument Print is enabled in every row, even without a database. The
        // next test passes false, so there Print has to come from the grid's own selection.
        content.updateControlStatus(true, true);
        QVERIFY(tab->m_pPrintButton->isEnabled());
    }

    // Print is on while the grid has a selected cell in a shown column,
    // however large the selection.
    void printFollowsTheGridSelection_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("printable");
        QTest::addRow("nothing") << "none" << false;
        QTest::addRow("one row") << "row" << true;
        QTest::addRow("every row") << "all" << true;
        QTest::addRow("a cell of a hidden column only") << "hidden" << false;
        QTest::addRow("a hidden and a shown cell") << "mixed" << true;
    }
    void printFollowsTheGridSelection() {
        QFETCH(QString, selection);
        QFETCH(bool, printable);
        CDedorazor content(nullptr);
        QTemporaryDir dir;
        QVERIFY(openWiringSample(content, dir, "Coins.hx"));
        content.UpdateList(false, false, QString());
        CDataGridView* grid = content.listWidget->gridView;
        // The cells (1, 1) and (2, 2) are used below, so at least three rows and three columns
        // must exist.
        QVERIFY(grid->rowCount() > 2 && grid->columnCount() > 2);
        QItemSelectionModel* model = grid->selectionModel();
        const QModelIndex hidden = grid->model()->index(1, 1);
        const QModelIndex shown = grid->model()->index(2, 2);
        grid->setColumnHidden(1, true);
        // Drops any selection left from filling the grid, so the "nothing" row really starts with
        // none.
        model->clearSelection();
        if (selection == "row") {
            // The Rows flag widens the one cell to its whole row, which takes in hidden column 1
            // as well as the shown columns.
            model->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else if (selection == "all") {
            grid->selectAll();
        } else if (selection == "hidden" || selection == "mixed") {
            // The cell lies in hidden column 1, so the selection model is not empty, yet on its
            // own it must not make anything printable.
            model->select(hidden, QItemSelectionModel::Select);
            if (selection == "mixed") {
                model->select(shown, QItemSelectionModel::Select);
            }
        }
        // The count is checked before the button, so a failure tells whether the counting or the
        // enabling went wrong. For "hidden" the model holds one selected cell and the count must
        // still be 0.
        QCOMPARE(grid->selectedItemsCount() > 0, printable);
        content.updateControlStatus(false, true);
        QCOMPARE(content.pTab->m_pPrintButton->isEnabled(), printable);
    }

    void filterAndTagButtonsFollowTheDatabase() {
        CDedorazor content(nullptr);
        openEmpty(content, 22);
        // The values are written straight into the database, so updateControlStatus has to carry
        // them to the ribbon: filter 3 gives a checked filter button, and filter 0 an unchecked
        // one.
        content.datafile->localData.filterId = 3;
        content.datafile->doc.tagFilterOn = true;
        content.updateControlStatus(false, true);
        QVERIFY(content.pTab->m_pFilterButton->isChecked());
        content.datafile->localData.filterId = 0;
        content.datafile->doc.tagFilterOn = false;
        content.updateControlStatus(false, true);
        QVERIFY(!content.pTab->m_pFilterButton->isChecked());
    }

    // The buttons show which view is up, whichever way it was switched.
    void viewButtonsMirrorTheViews() {
        CDedorazor content(nullptr);
        openEmpty(content, 22);
        CTab* tab = content.pTab;
        AweasomePushButton* cards = tab->m_pThumbDoubleButton->getButtonOne();
        // The ribbon builds "Cards" (like "TAGs") without a checked state.
        emit cards->clicked(true);
        QVERIFY(!tab->m_pListButton->isChecked());
        QCOMPARE(content.datafile->doc.docProperties.value("dataViewer"), QString("Thumb"));
        // Emitting clicked does not toggle the button as a real click would, so the checked state
        // found next was set by the connected code.
        emit tab->m_pListButton->clicked(true);
        QVERIFY(tab->m_pListButton->isChecked());
        QCOMPARE(content.datafile->doc.docProperties.value("dataViewer"), QString("List"));

        // Checked first, so that the statistics click has something to clear; otherwise the check
        // on the edit button could pass without any work done.
        tab->m_pEditButton->setChecked(true);
        emit tab->m_pStatButton->clicked(true);
        QVERIFY(tab->m_pStatButton->isChecked());
        QVERIFY(!tab->m_pDetailsButton->isChecked());
        QVERIFY(!tab->m_pEditButton->isChecked());
        QCOMPARE(content.datafile->doc.docProperties.value("details"), QString("Stat"));
        emit tab->m_pDetailsButton->clicked(true);
        QVERIFY(tab->m_pDetailsButton->isChecked());
        QVERIFY(!tab->m_pStatButton->isChecked());
        QCOMPARE(content.datafile->doc.docProperties.value("details"), QString("Details"));
    }

    // Two windows are built one after the other. The inner scope destroys the first before the
    // second exists, so the 40 can reach the second only through the saved settings. The first
    // comparison expects the default of 250 and therefore relies on cleanup having removed the
    // settings file.
    void formulaTimeLimitComesFromTheSettings() {
        {
            CDedorazor content(nullptr);
            QCOMPARE(content.datafile->formulaRunner.timeLimit(), 250);
            content.settings->setFormulaTimeLimit(40);
            content.settings->saveSettings();
        }
        CDedorazor content(nullptr);
        QCOMPARE(content.datafile->formulaRunner.timeLimit(), 40);
    }

    // The form is rebuilt with each theme, so its widgets take the new colours.
    void themeRebuildsTheEntryForm() {
        CDedorazor content(nullptr);
        QTemporaryDir dir;
        QVERIFY(openWiringSample(content, dir, "Coins.hx"));
        content.createEdlg();
        // A QPointer turns null when its object is destroyed. That shows the old form is really
        // gone when OnApplyStyle returns; comparing addresses would not, since a new form could
        // reuse the old one's memory.
        QPointer<CEntryDlgWin> first = content.edlg;
        QVERIFY(first && first->m_pEntryDlg->m_bLayoutBuilt);
        content.OnApplyStyle(1);
        QVERIFY(first.isNull());
        QVERIFY(content.edlg && content.edlg->m_pEntryDlg->m_bLayoutBuilt);
        content.deleteEdlg();
        QVERIFY(!content.edlg);
        // Deleting again with no form left must be harmless and leave the pointer null.
        content.deleteEdlg();
        QVERIFY(!content.edlg);
    }

    // Double-clicking a grid row opens "Edit Item" on that record; Ok stores
    // the changed text, the grid row shows it and the title gets "*".
    void doubleClickEditsTheRow() {
        CDedorazor content(nullptr);
        QTemporaryDir dir;
        QVERIFY(openWiringSample(content, dir, "Coins.hx"));
        // The form must exist before the double-click, because without one the window only logs a
        // message and opens nothing.
        content.createEdlg();
        content.hideDatabaseManagerTopBar();
        content.setContentWidget(content.pMainSplitter);
        content.UpdateList(false, false, QString());
        content.resize(1200, 800);
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        content.update();
        QCoreApplication::processEvents();
        QCOMPARE(content.windowTitle(), QString("Hoardex - %1").arg(content.datafile->doc.docName));

        CDataFile* data = content.datafile;
        const int field = data->indexByFieldType(CDataFile::etString);
        QVERIFY(field >= 0);
        CDataGridView* grid = content.listWidget->gridView;
        QVERIFY(grid->rowCount() > 2);
        // The grid's column of that field.
        int column = -1;
        // Each header item keeps its field index under Qt::UserRole. The column is searched by
        // that value, as a column's position need not equal the field's index.
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->horizontalHeaderItem(c)->data(Qt::UserRole).toInt() == field) {
                column = c;
            }
        }
        QVERIFY(column >= 0);
        const int row = 2;
        // The item in column 0 carries the record's key, and getIndex turns the key into a
        // position in the records. The grid row number is not used for that, since the grid's
        // order may differ from the database's.
        const int key = grid->item(row, 0)->data(Qt::UserRole).toInt();
        CDataFile::slinedata* record = data->doc.records.at(data->getIndex(key));
        const QString before = data->fieldToText(record, field, false, false);
        QCOMPARE(grid->item(row, column)->data(Qt::DisplayRole).toString(), before);

        QString title;
        QString shown;
        bool ran = false;
        // Takes the place of running the form and waiting for the user. It works inside the
        // double-click call, so the locals captured by reference are still alive. It returns 0
        // after Ok, and -1 if the field has no line edit.
        content.setFormRunner([&](CEntryDlgWin* win) {
            ran = true;
            win->show();
            title = win->windowTitle();
            QLineEdit* edit = editorOfField(win->m_pEntryDlg, field);
            if (!edit) {
                return -1;
            }
            shown = edit->text();
            // Select the old text so that typing replaces it; otherwise the new text would be
            // mixed with the old and the exact comparisons below would fail.
            edit->selectAll();
            QTest::keyClicks(edit, "Edited by test");
            win->m_pEntryDlg->m_pOkButton->click();
            return 0;
        });
        // The grid reports the double-click of that cell.
        emit grid->itemDoubleClicked(grid->item(row, column));
        // The runner has already finished when emit returns. This check comes first because title
        // and shown stay empty if it was never called.
        QVERIFY(ran);
        QCOMPARE(title, QString("Edit Item"));
        QCOMPARE(shown, before);
        QCOMPARE(content.edlg->m_pEntryDlg->m_nResult, 0);
        // The record pointer was fetched before the edit, so this also shows that Ok changes that
        // same record in place.
        QCOMPARE(data->fieldToText(record, field, false, false), QString("Edited by test"));
        QCOMPARE(content.editedItemKey, key);

        // The row of that record shows the new text.
        bool found = false;
        // The row is looked up again by key, as the list may be refilled or reordered after the
        // edit and row 2 could then show another record.
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (grid->item(r, 0)->data(Qt::UserRole).toInt() == key) {
                QCOMPARE(grid->item(r, column)->data(Qt::DisplayRole).toString(), QString("Edited by test"));
                found = true;
            }
        }
        QVERIFY(found);
        QVERIFY(data->localData.modified);
        // The title may be updated only when events are processed, so the comparison is retried
        // until it matches or times out.
        QTRY_COMPARE(content.windowTitle(), QString("Hoardex - %1*").arg(data->doc.docName));
    }

    // A closed form stores nothing; a double-click without a form does nothing.
    void cancelledFormChangesNothing() {
        CDedorazor content(nullptr);
        QTemporaryDir dir;
        QVERIFY(openWiringSample(content, dir, "Coins.hx"));
        content.UpdateList(false, false, QString());
        CDataGridView* grid = content.listWidget->gridView;
        // Must be set before the call that logs the message. The text has to match exactly,
        // trailing space included, and the test fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, "ERR 5665454123 edlg == NULL ");
        content.OnGridItemDoubleClicked(grid->item(0, 0));

        content.createEdlg();
        int runs = 0;
        // Types into the form and then cancels, returning -1 instead of the 0 used for Ok. The run
        // counter shows later whether the form was opened at all.
        content.setFormRunner([&](CEntryDlgWin* win) {
            ++runs;
            QLineEdit* edit = editorOfField(win->m_pEntryDlg, content.datafile->indexByFieldType(CDataFile::etString));
            if (edit) {
                edit->setText("Not kept");
            }
            win->m_pEntryDlg->m_pCancelButton->click();
            return -1;
        });
        content.OnGridItemDoubleClicked(grid->item(0, 0));
        QCOMPARE(runs, 1);
        QVERIFY(!content.datafile->localData.modified);
        // Every record is searched, not just the clicked one, so text stored in the wrong record
        // would be noticed too.
        for (CDataFile::slinedata* r : content.datafile->doc.records) {
            QVERIFY(content.datafile->fieldToText(r, content.datafile->indexByFieldType(CDataFile::etString), false,
                                                  false) != "Not kept");
        }
        // A null item must be ignored: the counter stays at 1, so the form was not run a second
        // time.
        content.OnGridItemDoubleClicked(nullptr);
        QCOMPARE(runs, 1);
    }
};
HX_TEST(TestWiring)
#include "tst_wiring.moc"
