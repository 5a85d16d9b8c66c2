// The edit command: the form opens on the item named by its key, a stored
// result reaches the caller, and an item deleted while the form ran is
// never touched.

#include "EntryFixture.h"
#include "entry/EditItemCommand.h"
#include "tests/common/HxTest.h"

// Cases run editItem() against a fresh Db each, and where a run hook is given, it plays the user:
// it sets a text, clicks a button and returns at once. The hook returns 0 in those cases, yet the
// cancel and template cases expect -1 and 10, so the result has to come from the form and not from
// what the hook returns.
class TestEditItem : public QObject {
    Q_OBJECT

    struct Db {
        EntryFixture f;
        int field = -1;
        Db() {
            f.addPages(1);
            field = f.addField(CDataFile::etString, "title");
            f.open();
            // Coin becomes record 0 and Stamp record 1; the cases below address them by these
            // indexes.
            for (const char* name : {"Coin", "Stamp"}) {
                f.addRecord()->setStringValue(field, name, CDataFile::etString, "title");
            }
        }
        QString title(int index) const {
            return f.df->doc.records.at(index)->getStringValue(field, CDataFile::etString, "title");
        }
    };

private slots:
    void storesAndReports() {
        Db db;
        QObject context;
        QStringList calls;
        EditItemHooks hooks;
        hooks.beforeOpen = [&] { calls << "wait"; };
        hooks.suspendAutosave = [&] { calls << "suspend"; };
        hooks.resumeAutosave = [&] { calls << "resume"; };
        // These three are filled inside run, while the form still holds the item. Closing clears
        // m_pLineData, so reading it after editItem() would show null.
        CDataFile::slinedata* shown = nullptr;
        int shownIndex = -1;
        bool storeOnLeave = false;
        hooks.run = [&](CEntryDlgWin* win) {
            calls << "run";
            CEntryDlg* dlg = win->m_pEntryDlg;
            shown = dlg->m_pLineData;
            shownIndex = dlg->m_nLineIndex;
            storeOnLeave = dlg->m_bDoOnOkNotExit;
            db.f.lineOf(db.field)->setText("Banknote");
            win->show();
            dlg->m_pOkButton->click();
            return 0;
        };
        hooks.saved = [&](int index) { calls << QString("saved %1").arg(index); };
        hooks.finished = [&](int key) { calls << QString("finished %1").arg(key); };
        // Record 1 is used so that an index left at 0 cannot pass the check of shownIndex.
        const int key = db.f.df->doc.records.at(1)->key;
        QCOMPARE(editItem(db.f.win.get(), db.f.df.get(), nullptr, key, &context, hooks), 0);
        QCOMPARE(shown, db.f.df->doc.records.at(1));
        QCOMPARE(shownIndex, 1);
        QVERIFY(storeOnLeave);
        QCOMPARE(db.title(1), QString("Banknote"));
        // The order is the contract: autosave stays suspended until saved has run, and finished
        // comes last. Note that saved gets the index, here 1, while finished gets the key.
        QCOMPARE(calls, (QStringList{"wait", "suspend", "run", "saved 1", "resume", QString("finished %1").arg(key)}));
    }

    void cancelReportsNothing() {
        Db db;
        EditItemHooks hooks;
        bool saved = false;
        hooks.run = [&](CEntryDlgWin* win) {
            db.f.lineOf(db.field)->setText("Banknote");
            win->show();
            win->m_pEntryDlg->m_pCancelButton->click();
            return 0;
        };
        hooks.saved = [&](int) { saved = true; };
        QCOMPARE(editItem(db.f.win.get(), db.f.df.get(), nullptr, db.f.df->doc.records.at(0)->key, nullptr, hooks), -1);
        QVERIFY(!saved);
        QCOMPARE(db.title(0), QString("Coin"));
    }

    // The key is read before the wait: a record removed during the wait is
    // not edited, and nothing else runs.
    void recordGoneDuringWait() {
        Db db;
        EditItemHooks hooks;
        bool ran = false;
        const int key = db.f.df->doc.records.at(0)->key;
        hooks.beforeOpen = [&] {
            // takeAt() hands the record over to the hook, which frees its field data first and
            // then the record itself. From here the key is the one thing left that names the item.
            CDataFile::slinedata* record = db.f.df->doc.records.takeAt(0);
            db.f.df->freeDataLine(record);
            delete record;
        };
        hooks.run = [&](CEntryDlgWin*) {
            ran = true;
            return 0;
        };
        QCOMPARE(editItem(db.f.win.get(), db.f.df.get(), nullptr, key, nullptr, hooks), -2);
        QVERIFY(!ran);
    }

    void unknownKey() {
        Db db;
        // Both refusals give -2: a key that matches neither record, and a call without a window.
        QCOMPARE(editItem(db.f.win.get(), db.f.df.get(), nullptr, 987654, nullptr, EditItemHooks()), -2);
        QCOMPARE(editItem(nullptr, db.f.df.get(), nullptr, 0, nullptr, EditItemHooks()), -2);
    }

    void editTemplate() {
        Db db;
        EditItemHooks hooks;
        bool templ = false;
        hooks.run = [&](CEntryDlgWin* win) {
            win->show();
            win->m_pEntryDlg->m_pEditTemplateButton->click();
            return 0;
        };
        hooks.editTemplate = [&] { templ = true; };
        // The code 10 tells the caller that the form was left for the template, which keeps it
        // apart from stored (0) and cancelled (-1).
        QCOMPARE(editItem(db.f.win.get(), db.f.df.get(), nullptr, db.f.df->doc.records.at(0)->key, nullptr, hooks), 10);
        QVERIFY(templ);
    }

    void arrowsConnectedOnce() {
        Db db;
        QObject context;
        int left = 0;
        EditItemHooks hooks;
        hooks.moveLeft = [&] { ++left; };
        hooks.run = [](CEntryDlgWin*) { return 0; };
        const int key = db.f.df->doc.records.at(0)->key;
        // The two calls share window and context, so a second connection of the arrow would make
        // one click count 2. The click comes after both calls, which shows that the connection
        // outlives the run.
        editItem(db.f.win.get(), db.f.df.get(), nullptr, key, &context, hooks);
        editItem(db.f.win.get(), db.f.df.get(), nullptr, key, &context, hooks);
        db.f.form()->m_pPrevButton->click();
        QCOMPARE(left, 1);
    }
};

HX_TEST(TestEditItem)
#include "tst_edititem.moc"
