// The template editor's field and page commands on its working copies, and
// Ok and Cancel.
#include "TmplEditorFixture.h"

#include "structure/CTEFieldDlg.h"
#include "structure/CTEFieldDlgWin.h"
#include "structure/CTEPageDlg.h"
#include "structure/CTEPageDlgWin.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using namespace tmplfixture;

namespace {

// Presses Ok in the field dialog, after an optional change.
std::function<void(QDialog*)> fieldOk(std::function<void(CTEFieldDlg*)> change = {}) {
    // The change is captured by copy, because the callback runs later, when the command under test
    // opens its dialog. The cast is unchecked, so this may only be set for commands that open the
    // field dialog.
    return [change](QDialog* d) {
        CTEFieldDlg* dlg = static_cast<CTEFieldDlgWin*>(d)->m_pFieldDlg;
        if (change) {
            change(dlg);
        }
        dlg->OnOk();
    };
}

// Types a title and presses Ok in the page dialog. An icon row of -2 leaves the icon as it is; -1
// could not serve for that, since it is a real value for setCurrentRow() and means no current row.
std::function<void(QDialog*)> pageOk(const QString& title, int iconRow = -2) {
    return [title, iconRow](QDialog* d) {
        CTEPageDlg* dlg = static_cast<CTEPageDlgWin*>(d)->m_pPageDlg;
        dlg->m_pTitleEdit->setText(title);
        if (iconRow > -2) {
            dlg->m_pIconList->setCurrentRow(iconRow);
        }
        dlg->OnOk();
    };
}

// Looks the field up in the editor's working copy, not in the database. Pages count from 1, and -1
// says that the field is gone.
int pageOf(const CTmplEditor* ed, const QString& id) {
    const int i = CDataFile::indexByFieldID(&ed->m_fields, id);
    return i < 0 ? -1 : ed->m_fields.at(i).page;
}

} // namespace

// The commands run without a user: e.onDialog operates a dialog, e.answer replies to a question (0
// agrees, -1 declines) and e.questions collects the texts. Whatever a command needs has to be set
// before it is called.
class TestTmplEditorCommands : public QObject {
    Q_OBJECT
private slots:
    // A new field on an empty page goes to column 0, row 0, its editor two
    // rows below; beside items covering columns 0 to 15 it goes to column 16;
    // with no free place near the top, below the lowest item.
    void addFieldPlaces_data() {
        // The occupied rectangles are in pixels, the expected places in cells of 8 pixels packed
        // as column + row * 256.
        QTest::addColumn<QVector<QRect>>("occupied");
        QTest::addColumn<int>("caption");
        QTest::addColumn<int>("editor");
        QTest::addRow("empty") << QVector<QRect>{} << 0 << 2 * 256;
        // The item is 128 / 8 = 16 columns wide, so column 16 is the first free one. The editor
        // goes to the same column in row 2, packed as 16 + 512 = 528.
        QTest::addRow("columns 0-15 taken") << QVector<QRect>{QRect(0, 0, 128, 40)} << 16 << 16 + 2 * 256;
        QTest::addRow("touching is free") << QVector<QRect>{QRect(0, 0, 128, 40), QRect(256, 0, 128, 40)} << 16
                                          << 16 + 2 * 256;
        // An item 4 pixels wide, less than one cell, does not block a place.
        QTest::addRow("thin items ignored") << QVector<QRect>{QRect(0, 0, 4, 400)} << 0 << 2 * 256;
        // 16 pixels are rows 0 and 1, across the full width. The caption goes to row 2 and the
        // editor to row 4.
        QTest::addRow("row full") << QVector<QRect>{QRect(0, 0, 2048, 16)} << 2 * 256 << 4 * 256;
        // Nothing free in rows 0 to 61, columns 0 to 64: below the lowest item.
        QTest::addRow("searched area taken") << QVector<QRect>{QRect(0, 0, 520, 496)} << 62 * 256 << 64 * 256;
        // A thin item blocks no place, yet it counts when the lowest item is sought: its lower
        // edge is 800 + 4 = 804, and 804 / 8 is rounded up to row 101.
        QTest::addRow("below a thin item") << QVector<QRect>{QRect(0, 0, 520, 496), QRect(600, 800, 100, 4)}
                                           << 101 * 256 << 103 * 256;
        // The item ends at 2008, which is row 251. The editor starts at row 253 and is 3 rows
        // high, so it ends exactly at 256, the canvas's 2048 / 8 rows. In the next case everything
        // lies one row lower and no longer fits.
        QTest::addRow("down to the last row") << QVector<QRect>{QRect(0, 0, 520, 496), QRect(0, 2000, 8, 8)}
                                              << 251 * 256 << 253 * 256;
        // Past the canvas's last row: the first free place anywhere.
        QTest::addRow("last rows taken") << QVector<QRect>{QRect(0, 0, 520, 496), QRect(0, 2008, 8, 8)} << 65
                                         << 65 + 2 * 256;
        // With no free place at all the result is the top left corner, on top of what is there.
        QTest::addRow("all full") << QVector<QRect>{QRect(0, 0, 2048, 2048)} << 0 << 2 * 256;
    }
    void addFieldPlaces() {
        QFETCH(QVector<QRect>, occupied);
        QFETCH(int, caption);
        QFETCH(int, editor);
        // freeCell() works on the rectangles alone, so no editor is opened. The pair holds the
        // caption's place and then the editor's.
        const QPair<int, int> cell = CTmplEditor::freeCell(occupied);
        QCOMPARE(cell.first, caption);
        QCOMPARE(cell.second, editor);
    }

    void addFieldOnEmptyPage() {
        Editor e;
        e.open();
        // The page box counts from 0 while a field's page counts from 1, so index 1 shows page 2.
        e.ed->m_pPageBox->setCurrentIndex(1);
        QVERIFY(e.ed->m_items.isEmpty());
        e.onDialog = fieldOk([](CTEFieldDlg* dlg) { dlg->m_pTitleEdit->setText(QStringLiteral("Weight")); });
        e.ed->OnAddField();
        const CDataFile::sdtype& def = e.ed->m_fields.last();
        QCOMPARE(def.caption, QStringLiteral("Weight"));
        // The new id does not come from the title typed in the dialog.
        QCOMPARE(def.fieldId, QStringLiteral("custom"));
        QCOMPARE(def.page, 2);
        QCOMPARE(def.captionPos, 0);
        QCOMPARE(def.editPos, 2 * 256);
        // 16 columns by 2 rows is 128 x 16 pixels for the caption; the editor below it is one row
        // higher.
        QCOMPARE(def.captionSize, 16 + 2 * 256);
        QCOMPARE(def.editSize, 16 + 3 * 256);
        QCOMPARE(e.itemIds(), (QStringList{"custom:c", "custom:e"}));
        QCOMPARE(e.ed->getSelected(), (QList<int>{0, 1}));
        // The field exists only in the working copy so far. The database must not know it before
        // Ok.
        QVERIFY(e.data.indexByFieldID(QStringLiteral("custom")) < 0);
    }

    // Cancelling the dialog adds no field. The selection made after the command is not tied to its
    // success: items 4 and 5 are the caption and editor of "c".
    void addFieldCancelled() {
        Editor e;
        e.open();
        e.onDialog = [](QDialog* d) { static_cast<CTEFieldDlgWin*>(d)->m_pFieldDlg->OnCancel(); };
        e.ed->OnAddField();
        QCOMPARE(e.ed->m_fields.size(), 4);
        // The last two items of the page are selected all the same.
        QCOMPARE(e.ed->getSelected(), (QList<int>{4, 5}));
    }

    // A copy gets a free id and a free place on its own page.
    void copyField() {
        Editor e(2);
        // Added before open(), so that the field is already in the list and on page 2 when the
        // editor starts.
        e.data.doc.docHeader.append(field(QStringLiteral("d"), CDataFile::etString, 2, 0));
        e.open();
        // Row 0 is empty and the icon field is not listed, so "d" is in row 4. Choosing it also
        // switches to page 2.
        e.ed->m_pFieldList->setCurrentRow(4); // "d" on page 2
        QCOMPARE(e.ed->m_pPageBox->currentIndex(), 1);
        e.onDialog = fieldOk();
        e.ed->OnCopyField();
        const CDataFile::sdtype& copy = e.ed->m_fields.last();
        QCOMPARE(copy.fieldId, QStringLiteral("d2"));
        QCOMPARE(copy.page, 2);
        // "d" takes the first 16 columns of page 2, so the copy goes beside it to column 16, row
        // 0.
        QCOMPARE(copy.captionPos, 16);
        QCOMPARE(e.ed->m_pPageBox->currentIndex(), 1);
    }

    void editFieldKeepsId() {
        Editor e;
        e.open();
        // Row 2 of the list is m_fields index 1, because of the empty first row.
        e.ed->m_pFieldList->setCurrentRow(2);
        e.onDialog = fieldOk([](CTEFieldDlg* dlg) {
            dlg->m_pTitleEdit->setText(QStringLiteral("Renamed"));
            // The dialog accepts the typed id, but an existing field keeps its own: only the title
            // and the type are taken over.
            dlg->m_pIdEdit->setText(QStringLiteral("other"));
            dlg->m_pTypeBox->setCurrentIndex(0);
        });
        e.ed->OnEditField();
        QCOMPARE(e.ed->m_fields.at(1).fieldId, QStringLiteral("b"));
        QCOMPARE(e.ed->m_fields.at(1).caption, QStringLiteral("Renamed"));
        QCOMPARE(e.ed->m_fields.at(1).type, int(CDataFile::etNumber));
    }

    void deleteFields_data() {
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Both items of "b" are selected, and the field is removed once.
        QTest::addRow("one field") << QList<int>{2, 3} << 0 << QStringList{"title", "c", "icon"};
        // One item of a field is enough to delete it: item 5 is only the editor of "c". Item 0
        // belongs to "title", which is protected and stays, without holding up the deletion of
        // "c".
        QTest::addRow("protected stays") << QList<int>{0, 5} << 0 << QStringList{"title", "b", "icon"};
        QTest::addRow("declined") << QList<int>{2} << -1 << QStringList{"title", "b", "c", "icon"};
    }
    void deleteFields() {
        QFETCH(QList<int>, items);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        Editor e;
        e.open();
        for (int i : items) {
            e.ed->m_items.at(i)->setSelected(true);
        }
        e.answer = answer;
        e.ed->OnDelField();
        QStringList ids;
        for (const CDataFile::sdtype& def : e.ed->m_fields) {
            ids << def.fieldId;
        }
        QCOMPARE(ids, left);
        // One question covers the whole selection, however many items it has.
        QCOMPARE(e.questions.size(), 1);
        QVERIFY(e.questions.first().endsWith(QStringLiteral("Do You want to delete selected items?")));
    }

    void moveToPageKeepsTitle() {
        Editor e;
        e.open();
        // Only the editor items are selected, yet a field moves as a whole: afterwards both the
        // caption and the editor of "b" are on page 2, and both are selected.
        e.ed->m_items.at(1)->setSelected(true); // title
        e.ed->m_items.at(3)->setSelected(true); // b
        QCOMPARE(e.ed->m_pageActions.size(), 2);
        // The command takes its target from the checked action. There is one action per page, so
        // index 1 stands for page 2.
        e.ed->m_pageActions.at(1)->setChecked(true);
        e.ed->OnMoveSelectedTopage();
        QCOMPARE(pageOf(e.ed, QStringLiteral("title")), 1);
        QCOMPARE(pageOf(e.ed, QStringLiteral("b")), 2);
        QCOMPARE(e.ed->m_pPageBox->currentIndex(), 1);
        QCOMPARE(e.itemIds(), (QStringList{"b:c", "b:e"}));
        QCOMPARE(e.ed->getSelected(), (QList<int>{0, 1}));
        // The check mark is cleared after the move, so it does not remain as the target of a later
        // one.
        QVERIFY(!e.ed->m_pageActions.at(1)->isChecked());
    }

    void addPage_data() {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("addEnabled");
        // Blanks at both ends go and runs of blanks inside shrink to one.
        QTest::addRow("simplified") << 2 << "  Main   title " << "Main title" << true;
        QTest::addRow("cut to 32") << 2 << QString(40, QLatin1Char('x')) << QString(32, QLatin1Char('x')) << true;
        QTest::addRow("blanks give an empty name") << 2 << "   " << "" << true;
        // Nine pages and the new one make ten, the limit, so the button goes off right after the
        // command.
        QTest::addRow("the tenth page") << 9 << "Last" << "Last" << false;
        // The name is a filler here: no page is added, and the test compares names only when it
        // starts with fewer than ten pages.
        QTest::addRow("no eleventh page") << 10 << "More" << "" << false;
    }
    void addPage() {
        QFETCH(int, pages);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, addEnabled);
        Editor e(pages);
        e.open();
        e.onDialog = pageOk(typed);
        // The command is called directly, so it has to keep the limit by itself and not rely on
        // the disabled button.
        e.ed->OnAddPage();
        QCOMPARE(e.ed->m_pages.size(), qMin(pages + 1, 10));
        if (pages < 10) {
            QCOMPARE(e.ed->m_pages.last().name, name);
            // The new page is shown. Its index, counted from 0, equals the number of pages before.
            QCOMPARE(e.ed->m_pPageBox->currentIndex(), pages);
        }
        QCOMPARE(e.ed->m_pAddPageButton->isEnabled(), addEnabled);
        // The actions for moving fields have to be kept in step with the pages, as they are
        // addressed by page index.
        QCOMPARE(e.ed->m_pageActions.size(), e.ed->m_pages.size());
    }

    void editPage() {
        Editor e;
        e.open();
        e.ed->m_pPageBox->setCurrentIndex(1);
        // Also picks icon row 1. The blanks around the title are removed, as for a new page.
        e.onDialog = pageOk(QStringLiteral(" Extras  "), 1);
        e.ed->OnEditPage();
        QCOMPARE(e.ed->m_pages.at(1).name, QStringLiteral("Extras"));
        QCOMPARE(e.ed->m_pPageBox->currentIndex(), 1);
        // The page box has to show the new name at once, without the current page changing.
        QCOMPARE(e.ed->m_pPageBox->itemText(1), QStringLiteral("Extras"));
    }

    // Deleting page 2 of 4 renumbers pages 3 and 4; its fields go, but the
    // title moves to the first page at a free place.
    void deletePage() {
        Editor e(4);
        // The definitions are "title", "b", "c" and "icon", in this order. After the changes page
        // 2 holds "title" and "b", page 3 holds "c", page 4 holds "d", and "e" is on page 1.
        auto& defs = e.data.doc.docHeader;
        defs[0].page = 2;
        defs[1].page = 2;
        defs[2].page = 3;
        defs.append(field(QStringLiteral("d"), CDataFile::etString, 4, 0));
        defs.append(field(QStringLiteral("e"), CDataFile::etString, 1, 0));
        e.open();
        e.ed->m_pPageBox->setCurrentIndex(1);
        e.ed->OnDelPage();
        QVERIFY(e.questions.first().endsWith(QStringLiteral("\r\nPage 2")));
        QCOMPARE(e.ed->m_pages.size(), 3);
        QCOMPARE(pageOf(e.ed, QStringLiteral("b")), -1);
        QCOMPARE(pageOf(e.ed, QStringLiteral("title")), 1);
        // "c" went from page 3 to 2 and "d" from 4 to 3, so both still lie on the same page as
        // before under its new number.
        QCOMPARE(pageOf(e.ed, QStringLiteral("c")), 2);
        QCOMPARE(pageOf(e.ed, QStringLiteral("d")), 3);
        const CDataFile::sdtype& title = e.ed->m_fields.at(CDataFile::indexByFieldID(&e.ed->m_fields, "title"));
        // "e" already takes the first columns of page 1, so "title" goes beside it to column 16,
        // with its editor two rows below. Without "e" the place would be column 0 and prove
        // little.
        QCOMPARE(title.captionPos, 16);
        QCOMPARE(title.editPos, 16 + 2 * 256);
        QCOMPARE(e.ed->m_pPageBox->currentIndex(), 0);
    }

    void firstPageCannotGo() {
        Editor e;
        e.open();
        QVERIFY(!e.ed->m_pDelPageButton->isEnabled());
        // Called directly, past the disabled button: the command has to refuse by itself, and
        // before it asks anything.
        e.ed->OnDelPage();
        QVERIFY(e.questions.isEmpty());
        QCOMPARE(e.ed->m_pages.size(), 2);
    }

    // The empty first row deselects the canvas and disables Edit and Delete;
    // a field of another page brings its page.
    void followingTheList() {
        Editor e(2);
        e.data.doc.docHeader.append(field(QStringLiteral("d"), CDataFile::etString, 2, 0));
        e.open();
        e.ed->m_pFieldList->setCurrentRow(2);
        // The list selects only the editor item of "b", not its caption, item 2.
        QCOMPARE(e.ed->getSelected(), (QList<int>{3}));
        QVERIFY(e.ed->m_pDelFieldButton->isEnabled());
        e.ed->m_pFieldList->setCurrentRow(1);
        QVERIFY(!e.ed->m_pDelFieldButton->isEnabled()); // "title" is protected
        QVERIFY(e.ed->m_pEditFieldButton->isEnabled());
        e.ed->m_pFieldList->setCurrentRow(0);
        QVERIFY(e.ed->getSelected().isEmpty());
        QVERIFY(!e.ed->m_pEditFieldButton->isEnabled());
        e.ed->m_pFieldList->setCurrentRow(4);
        QCOMPARE(e.ed->m_pPageBox->currentIndex(), 1);
        QCOMPARE(e.itemIds(), (QStringList{"d:c", "d:e"}));
        // The items now belong to page 2, so index 1 is the editor of "d".
        QCOMPARE(e.ed->getSelected(), (QList<int>{1}));
    }

    // Ok asks, applies and closes with 0; declining keeps the editor open.
    void okAndCancel_data() {
        // "result" is the editor's m_nResult and "fields" the number of fields in the database
        // afterwards: 3 if the deletion was applied, 4 if not.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("fields");
        QTest::addRow("ok") << true << 0 << 0 << 3;
        QTest::addRow("ok declined") << true << -1 << -1 << 4;
        QTest::addRow("cancel") << false << 0 << -1 << 4;
    }
    void okAndCancel() {
        QFETCH(bool, ok);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(int, fields);
        Editor e;
        // Gives the database a file, which is what makes Ok ask. newDatabaseIsNotAsked() covers
        // the case without one.
        e.data.setCFilePath(QStringLiteral("/tmp"));
        e.data.setCFileName(QStringLiteral("x.hx"));
        e.open();
        e.ed->m_items.at(5)->setSelected(true);
        e.ed->OnDelField();
        // Set only after the deletion, which asks a question too: with -1 set earlier the deletion
        // itself would be declined. The recorded questions are cleared for the same reason, so
        // that only that of Ok is counted.
        e.answer = answer;
        e.questions.clear();
        ok ? e.ed->OnOk() : e.ed->OnCancel();
        QCOMPARE(e.ed->m_nResult, result);
        QCOMPARE(e.data.doc.docHeader.size(), fields);
        QCOMPARE(e.questions.size(), ok ? 1 : 0);
        // The window stays open only when Ok was pressed and its question declined. Cancel closes
        // it without asking, although a deletion is pending.
        QCOMPARE(e.win->isVisible(), ok && answer != 0);
    }

    // Without a file yet the changes are applied without a question.
    void newDatabaseIsNotAsked() {
        Editor e;
        e.open();
        // The item is moved on the canvas only and applyItems() is not called, so Ok has to bring
        // the place into the definition itself: 100 / 8 gives column 12 and 60 / 8 gives row 7.
        e.ed->m_items.at(1)->setGeometry(100, 60, 213, 30);
        e.ed->OnOk();
        QVERIFY(e.questions.isEmpty());
        QCOMPARE(e.ed->m_nResult, 0);
        QCOMPARE(e.data.doc.docHeader.at(0).editPos, 12 + 7 * 256);
    }
};

HX_TEST(TestTmplEditorCommands)
#include "tst_tmpleditorcommands.moc"
