// Building the entry form's pages: tabs, pages, editor places at the form's
// scale, the tab order by rows, and which fields get no editor.

#include "EntryFixture.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeListWidget.h"

#include <QLabel>
#include <QStackedWidget>

// Fields are added to an EntryFixture first and the form is laid out afterwards, since the layout
// reads pages, places and types from the document header. Cases that need their own scale, or no
// pages at all, build a CEntryDlg themselves and call updateLayout(); the others use open(). The
// results are read from m_pages, m_pTabList and m_fieldEditors, where an entry's widget 0 is the
// caption and widget 1 the editor.
class TestEntryLayout : public QObject {
    Q_OBJECT
private slots:
    void noPages() {
        EntryFixture f;
        f.addField(CDataFile::etString, "title");
        f.df->construcDataLine(f.df->doc.defaultLine);
        CEntryDlg dlg(nullptr, nullptr, f.settings.get(), false);
        // Set to 0 beforehand so that the reset to -1 by updateLayout() can be seen, even when
        // there is no page to build.
        dlg.m_nResult = 0;
        dlg.updateLayout(f.df.get(), true);
        QCOMPARE(dlg.m_pDataFile, f.df.get());
        QCOMPARE(dlg.m_nResult, -1);
        QCOMPARE(dlg.m_pTabList->count(), 0);
        QVERIFY(dlg.m_pages.isEmpty());
        QVERIFY(dlg.m_fieldEditors.isEmpty());
    }

    void pagesWithoutFields_data() {
        QTest::addColumn<int>("pages");
        QTest::addRow("one") << 1;
        QTest::addRow("three") << 3;
    }
    void pagesWithoutFields() {
        QFETCH(int, pages);
        EntryFixture f;
        f.addPages(pages);
        f.open();
        CEntryDlg* dlg = f.form();
        // The web search adds one tab and one page, and a spare page without a tab adds another: 3
        // pages give 4 tabs and 5 pages in the stack.
        QCOMPARE(dlg->m_pTabList->count(), pages + 1);
        QCOMPARE(dlg->m_tabItems.size(), pages);
        QCOMPARE(dlg->m_pages.size(), pages + 2);
        QCOMPARE(dlg->m_pPageStack->count(), pages + 2);
        QVERIFY(dlg->m_fieldEditors.isEmpty());
        const double s = dlg->m_dScale;
        // Without editors just the margin of 20 px is left, scaled and cut to int.
        QCOMPARE(dlg->m_contentSize, QSize(int(20 * s), int(20 * s)));
        QCOMPARE(dlg->m_pTabList->item(pages)->text(), QString("Web search"));
        // Role 389 marks the tabs that stand for pages of the database. The web search tab carries
        // no such value, which is how the two kinds are told apart.
        QCOMPARE(dlg->m_tabItems.first()->data(389).toInt(), 389);
        QVERIFY(!dlg->m_pTabList->item(pages)->data(389).isValid());
    }

    void placesAtScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("place");
        QTest::addRow("unscaled") << 1.0 << QPoint(16, 24);
        QTest::addRow("scale 1.5") << 1.5 << QPoint(24, 36);
    }
    void placesAtScale() {
        QFETCH(double, scale);
        QFETCH(QPoint, place);
        EntryFixture f;
        f.addPages(1);
        // Place and size pack two bytes in steps of 8 px, the low byte for x or width. 0x0302
        // gives x = 2 * 8 = 16 and y = 3 * 8 = 24; 0x0310 gives 16 * 8 = 128 by 3 * 8 = 24.
        const int field = f.addField(CDataFile::etString, "title", 1, 0x0302, 0x0310);
        f.df->construcDataLine(f.df->doc.defaultLine);
        CEntryDlg dlg(nullptr, nullptr, f.settings.get(), false);
        // The scale has to be set before updateLayout(), which places the editors with it.
        dlg.m_dScale = scale;
        dlg.updateLayout(f.df.get(), true);
        QCOMPARE(dlg.m_fieldEditors.size(), 1);
        QCOMPARE(dlg.m_fieldEditors.first().fieldIndex, field);
        QWidget* editor = dlg.m_fieldEditors.first().widgets.at(1);
        QCOMPARE(editor->pos(), place);
        QCOMPARE(editor->size(), QSize(qRound(128 * scale), qRound(24 * scale)));
        QCOMPARE(editor->parentWidget(), dlg.m_pages.first());
        // The content reaches 20 px past the editor's right and bottom edge.
        QCOMPARE(dlg.m_contentSize, QSize(int((16 + 128 - 1 + 20) * scale), int((24 + 24 - 1 + 20) * scale)));
    }

    // The tab key walks rows of 16 px, left to right within a row.
    void tabOrder() {
        EntryFixture f;
        f.addPages(1);
        // The inverse of the packing: it takes multiples of 8, and each coordinate divided by 8
        // must fit a byte, as 1200 / 8 = 150 does.
        const auto at = [](int x, int y) { return (x / 8) | ((y / 8) << 8); };
        const int a = f.addField(CDataFile::etString, "a", 1, at(296, 40)); // band 2, x 296
        const int b = f.addField(CDataFile::etString, "b", 1, at(8, 40));   // band 2, x 8
        const int c = f.addField(CDataFile::etString, "c", 1, at(0, 48));   // band 3
        const int d = f.addField(CDataFile::etString, "d", 1, at(1200, 0)); // key 1200
        const int e = f.addField(CDataFile::etString, "e", 1, at(8, 16));   // key 1008
        f.df->construcDataLine(f.df->doc.defaultLine);
        CEntryDlg dlg(nullptr, nullptr, f.settings.get(), false);
        dlg.m_dScale = 1.0;
        dlg.updateLayout(f.df.get(), true);
        const auto editor = [&dlg](int field) {
            for (const CEntryDlg::sFieldEditor& entry : qAsConst(dlg.m_fieldEditors)) {
                if (entry.fieldIndex == field) {
                    return entry.widgets.at(1);
                }
            }
            return static_cast<QWidget*>(nullptr);
        };
        // The sort key is (y / 16) * 1000 + x, which gives e 1008, d 1200, b 2008, a 2296 and c
        // 3000. Field d lies in the top row, but its x beyond 1000 carries it past e in the next
        // row.
        const QList<int> order{e, d, b, a, c};
        for (int k = 0; k + 1 < order.size(); ++k) {
            // Neighbours are compared in pairs, so no other widget may come between two editors in
            // the focus chain.
            QCOMPARE(editor(order.at(k))->nextInFocusChain(), editor(order.at(k + 1)));
        }
    }

    void skippedFields_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("docType");
        QTest::addColumn<bool>("editor");
        QTest::addRow("code 5") << 5 << 1 << 0 << false;
        QTest::addRow("code 12") << 12 << 1 << 0 << false;
        QTest::addRow("page 0") << 3 << 0 << 0 << false;
        // Page numbers start at 1. With one page added, 2 is the web search, 3 the spare page and
        // 4 lies past the end; 0 means no page.
        QTest::addRow("page beyond the spare page") << 3 << 4 << 0 << false;
        QTest::addRow("Authors in a stamp database") << 13 << 1 << 23 << false;
        QTest::addRow("Authors in a books database") << 13 << 1 << 100 << true;
        QTest::addRow("web search page") << 3 << 2 << 0 << true;
        QTest::addRow("spare page") << 3 << 3 << 0 << true;
    }
    void skippedFields() {
        QFETCH(int, type);
        QFETCH(int, page);
        QFETCH(int, docType);
        QFETCH(bool, editor);
        EntryFixture f;
        // Set before open(), because the document type decides whether a field of type 13 gets an
        // editor: 23 gives none, 100 gives one.
        f.df->doc.docType = docType;
        f.addPages(1);
        f.addField(CDataFile::EntryTypes(type), "x", page);
        // A second field that always gets an editor shows that skipping the first one does not
        // shift the field indexes of those after it.
        const int after = f.addField(CDataFile::etString, "after", 1);
        f.open();
        CEntryDlg* dlg = f.form();
        QCOMPARE(dlg->m_fieldEditors.size(), editor ? 2 : 1);
        QCOMPARE(dlg->m_fieldEditors.last().fieldIndex, after);
        if (editor) {
            QCOMPARE(dlg->m_fieldEditors.first().widgets.at(1)->parentWidget(), dlg->m_pages.at(page - 1));
        }
        // The load walks the same fields: the String after it is filled.
        CDataFile::slinedata* record = f.addRecord();
        record->setStringValue(after, "kept", CDataFile::etString, "after");
        f.load(record);
        QCOMPARE(f.lineOf(after)->text(), QString("kept"));
    }

    void mainImageManager() {
        EntryFixture f;
        f.addPages(1);
        f.addField(CDataFile::etString, "title");
        f.addField(CDataFile::etIcon, "icon");
        const int images = f.addField(CDataFile::etImageList, "images", 1, 0x0402);
        f.open();
        // The two databases differ in the third field: an image list here, a String in the second.
        // The rectangle is taken from that field in both, but the manager is set for the image
        // list alone and stays null for the String.
        QCOMPARE(f.form()->m_pMainImageManager, f.editorOf(images));
        QCOMPARE(f.form()->m_mainImageRect, f.editorOf(images)->geometry());

        EntryFixture g;
        g.addPages(1);
        g.addField(CDataFile::etString, "title");
        g.addField(CDataFile::etIcon, "icon");
        const int text = g.addField(CDataFile::etString, "name", 1, 0x0402);
        g.open();
        QVERIFY(!g.form()->m_pMainImageManager);
        QCOMPARE(g.form()->m_mainImageRect, g.editorOf(text)->geometry());
    }

    void captionAndFocus() {
        EntryFixture f;
        f.addPages(1);
        const int field = f.addField(CDataFile::etString, "title", 1, 0x0302);
        // The caption must be in the header before open(), which builds the label from it.
        f.df->doc.docHeader[field].caption = "Title";
        f.open();
        const CEntryDlg::sFieldEditor* entry = f.entryOf(field);
        QCOMPARE(qobject_cast<QLabel*>(entry->widgets.at(0))->text(), QString("Title"));
        QVERIFY(entry->widgets.at(1)->property("redesign06062017").toBool());
    }
};

HX_TEST(TestEntryLayout)
#include "tst_entrylayout.moc"
