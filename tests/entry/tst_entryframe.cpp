// The entry form's frame: scale cap, window size, the bottom row of buttons,
// the keys and the result codes of the ways the window closes.

#include "EntryFixture.h"
#include "tests/common/HxTest.h"
#include "widgets/ScrollArea.h"

#include <QPushButton>
#include <QStackedWidget>

// Most cases open a form through EntryFixture, act on its buttons or keys, and then compare
// m_nResult with the text held in the record. The two are checked apart because they can differ: a
// new item may have been stored into its record and still end with -1. Geometry cases build the
// window or the form directly from default settings, without a database.
class TestEntryFrame : public QObject {
    Q_OBJECT

    // A one-String database with one record shown in a visible frame.
    struct Shown {
        EntryFixture f;
        int field = -1;
        CDataFile::slinedata* record = nullptr;
        // With newItem the record is prepared but kept out of doc.records, as it is for an add
        // that has not been accepted. Otherwise it is a database record with the text Coin, so
        // that a store of Stamp can be told from no store.
        explicit Shown(bool newItem = false) {
            f.addPages(1);
            field = f.addField(CDataFile::etString, "title");
            f.open();
            if (newItem) {
                record = new CDataFile::slinedata;
                f.df->construcDataLine(record);
                // The record count is passed as the index, which is the place an append would give
                // the new record.
                f.form()->updateLayout(f.df.get(), record, true, f.df->doc.records.size(), false, true, true);
            } else {
                record = f.addRecord();
                record->setStringValue(field, "Coin", CDataFile::etString, "title");
                f.load(record);
            }
            f.win->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
        }
        ~Shown() {
            // A negative index means that the database does not hold the record, so it must be
            // freed here. This works because f is a member and is destroyed after this body has
            // run.
            if (record && f.df->getIndex(record->key) < 0) {
                f.df->freeDataLine(record);
                delete record;
            }
        }
        QString stored() const { return record->getStringValue(field, CDataFile::etString, "title"); }
    };

private slots:
    void formScale_data() {
        QTest::addColumn<double>("textScale");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<double>("scale");
        QTest::addRow("fits") << 1.0 << 900 << 1.0;
        // The form is 570 high at scale 1 and 100 px of the screen are kept free: 670 - 100 = 570
        // still gives 1.0. At scale 2 on 1080 the form would need 1140 of the 980 left, so the
        // scale drops to 980 / 570, about 1.72. At 1.5 it needs 855 and the scale stays.
        QTest::addRow("exactly fits") << 1.0 << 670 << 1.0;
        QTest::addRow("scale 2 on 1080") << 2.0 << 1080 << 980.0 / 570.0;
        QTest::addRow("scale 1.5 on 1080") << 1.5 << 1080 << 1.5;
    }
    void formScale() {
        QFETCH(double, textScale);
        QFETCH(int, screenHeight);
        QFETCH(double, scale);
        QCOMPARE(CEntryDlg::formScale(textScale, screenHeight), scale);
    }
    // 40 * 980 / 570 is about 68.8, and the conversion to int cuts it to 68 instead of rounding to
    // 69.
    void bottomStripAtScale2() { QCOMPARE(int(40 * CEntryDlg::formScale(2.0, 1080)), 68); }

    void windowSize() {
        CAppSettings settings;
        CEntryDlgWin win(nullptr, nullptr, &settings, false);
        const double s = win.m_pEntryDlg->m_dScale;
        QCOMPARE(win.size(), QSize(int(800 * s), int(570 * s)));
        // The opening size follows the scale, but the minimum is a fixed 600 x 470 for both the
        // window and the form inside it.
        QCOMPARE(win.minimumSize(), QSize(600, 470));
        QCOMPARE(win.m_pEntryDlg->minimumSize(), QSize(600, 470));
        QCOMPARE(win.windowTitle(), QString("Edit Item"));
        QVERIFY(win.property("CEntryDlgWin_").toBool());
    }

    void buttonRow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("centred");
        // 560 and 559 are the two sides of the limit at which the Ok and Cancel pair changes from
        // the middle of the form to the end of the arrows.
        QTest::addRow("560 centres") << 560 << true;
        QTest::addRow("559 follows the arrows") << 559 << false;
        QTest::addRow("800 centres") << 800 << true;
    }
    void buttonRow() {
        QFETCH(int, width);
        QFETCH(bool, centred);
        CAppSettings settings;
        CEntryDlg dlg(nullptr, nullptr, &settings, false);
        dlg.resize(width, 500);
        dlg.show();
        const double s = dlg.m_dScale;
        // The row sits 10 px above the bottom edge and its height of 20 scales: with scale 1 the
        // top is at 500 - 10 - 20 = 470.
        const int y0 = int(500 - 10 - 20 * s);
        QCOMPARE(dlg.m_pApplyButton->pos(), QPoint(15, y0));
        QCOMPARE(dlg.m_pPrevButton->x(), 15 + dlg.m_pApplyButton->width() + 10);
        QCOMPARE(dlg.m_pNextButton->x(), dlg.m_pPrevButton->x() + dlg.m_pPrevButton->width() + 10);
        if (centred) {
            // At width 800 and scale 1, Ok starts at 410 and Cancel at 310, so Cancel stands to
            // the left of Ok. In the narrow layout below the order is reversed.
            QCOMPARE(dlg.m_pOkButton->x(), int(10 * s + width / 2));
            QCOMPARE(dlg.m_pCancelButton->x(), int(width / 2 - 90 * s));
        } else {
            // QRect::right() is x + width - 1, so at scale 1 this leaves 9 free pixels, while the
            // arrows above are spaced by x + width + 10 and leave 10.
            QCOMPARE(dlg.m_pOkButton->x(), int(dlg.m_pNextButton->geometry().right() + 10 * s));
            QCOMPARE(dlg.m_pCancelButton->x(), int(dlg.m_pOkButton->geometry().right() + 10 * s));
        }
        QCOMPARE(dlg.m_pOkButton->y(), y0);
    }

    void defaultsFormHidesEditTemplate() {
        CAppSettings settings;
        CEntryDlgWin win(nullptr, nullptr, &settings, true);
        win.resize(800, 600);
        // The button is parked outside the visible area instead of being hidden. The resize comes
        // first, so the check also covers a layout pass that might have moved it back.
        QCOMPARE(win.m_pEntryDlg->m_pEditTemplateButton->pos(), QPoint(-999, -999));
    }

    void ctrlReturnStoresAndCloses() {
        Shown w;
        w.f.lineOf(w.field)->setText("Stamp");
        CEntryDlg* dlg = w.f.form();
        // Ctrl goes out as a key press of its own before Return, as from a keyboard, and Return
        // carries the modifier as well.
        QTest::keyPress(dlg, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(dlg, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(dlg->m_nResult, 0);
        QCOMPARE(w.stored(), QString("Stamp"));
        // QTRY_VERIFY polls while events are processed, so the window may hide a little later than
        // the key press.
        QTRY_VERIFY(!w.f.win->isVisible());
    }

    void ctrlReleasedFirstStoresNothing() {
        Shown w;
        w.f.lineOf(w.field)->setText("Stamp");
        CEntryDlg* dlg = w.f.form();
        QTest::keyPress(dlg, Qt::Key_Control, Qt::ControlModifier);
        // Once Ctrl is up, Return comes without the modifier and has to count as a plain key:
        // nothing is stored, the result stays -1 and the window stays open.
        QTest::keyRelease(dlg, Qt::Key_Control);
        QTest::keyPress(dlg, Qt::Key_Return);
        QTest::keyRelease(dlg, Qt::Key_Return);
        QCOMPARE(dlg->m_nResult, -1);
        QCOMPARE(w.stored(), QString("Coin"));
        QVERIFY(w.f.win->isVisible());
    }

    // The ways the window closes, for an item of the database and a new one.
    void closing_data() {
        // 0 means stored, -1 cancelled and 10 left for the template. For a database record an
        // Apply has already changed the item, so a later Cancel still reports 0. For a new item
        // the same steps report -1, although its record holds Stamp, because 0 would make the
        // caller append it.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("newItem");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("value");
        QTest::addRow("Ok") << "ok" << false << 0 << "Stamp";
        QTest::addRow("Ok, new item") << "ok" << true << 0 << "Stamp";
        QTest::addRow("Cancel") << "cancel" << false << -1 << "Coin";
        QTest::addRow("Escape") << "escape" << false << -1 << "Coin";
        QTest::addRow("close") << "close" << false << -1 << "Coin";
        QTest::addRow("Apply, then Cancel") << "apply-cancel" << false << 0 << "Stamp";
        QTest::addRow("Apply, then Cancel, new item") << "apply-cancel" << true << -1 << "Stamp";
        QTest::addRow("Apply, then close, new item") << "apply-close" << true << -1 << "Stamp";
        QTest::addRow("Edit Template") << "template" << false << 10 << "Coin";
    }
    void closing() {
        QFETCH(QString, how);
        QFETCH(bool, newItem);
        QFETCH(int, result);
        QFETCH(QString, value);
        Shown w(newItem);
        CEntryDlg* dlg = w.f.form();
        CLineEdit* edit = w.f.lineOf(w.field);
        edit->setText("Stamp");
        if (how == "ok") {
            dlg->m_pOkButton->click();
        } else if (how == "cancel") {
            dlg->m_pCancelButton->click();
        } else if (how == "escape") {
            QTest::keyClick(dlg, Qt::Key_Escape);
        } else if (how == "close") {
            w.f.win->close();
        } else if (how == "apply-cancel") {
            dlg->m_pApplyButton->click();
            // This text is typed after Apply, so Cancel must drop it: the record keeps Stamp and
            // never sees Later.
            edit->setText("Later");
            dlg->m_pCancelButton->click();
        } else if (how == "apply-close") {
            dlg->m_pApplyButton->click();
            w.f.win->close();
        } else if (how == "template") {
            dlg->m_pEditTemplateButton->click();
        }
        QTRY_VERIFY(!w.f.win->isVisible());
        QCOMPARE(dlg->m_nResult, result);
        if (!newItem || how != "ok") {
            QCOMPARE(w.stored(), value);
        }
        // After closing, the form must not keep a pointer to the record, since the caller may
        // delete it; ~Shown does so for a new item.
        QVERIFY(!dlg->m_pLineData);
    }

    // A cancelled add never adds an item: the caller appends only on 0.
    void cancelledAddAddsNothing() {
        Shown w(true);
        const int before = w.f.df->doc.records.size();
        w.f.lineOf(w.field)->setText("Stamp");
        // Leaving the editor stores into the new record.
        w.f.form()->OnOkNotExit();
        // The store alone sets 0, so it is the Cancel that follows which has to take the result
        // back to -1.
        QCOMPARE(w.f.form()->m_nResult, 0);
        w.f.form()->m_pCancelButton->click();
        QTRY_VERIFY(!w.f.win->isVisible());
        // This repeats the caller's rule, so a result left at 0 would show up as one record too
        // many.
        if (w.f.form()->m_nResult == 0) {
            w.f.df->doc.records.append(w.record);
        }
        QCOMPARE(w.f.df->doc.records.size(), before);
    }

    void massEditHint() {
        EntryFixture f;
        f.addPages(2);
        f.addField(CDataFile::etString, "title");
        f.open();
        auto* temp = new CDataFile::slinedata;
        f.df->construcDataLine(temp);
        // The fifth argument turns the mass edit on; Shown passes false there. The record is a
        // temporary one that never enters doc.records.
        f.form()->updateLayout(f.df.get(), temp, false, 0, true, true, true);
        f.win->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
        f.form()->repaint();
        QVERIFY(!f.form()->m_pApplyButton->isVisible());
        QVERIFY(!f.form()->m_pPrevButton->isVisible());
        QVERIFY(!f.form()->m_pNextButton->isVisible());
        QVERIFY(f.form()->m_pOkButton->isVisible());
        // The last two tabs are hidden in a mass edit, shown again after.
        QVERIFY(f.form()->m_pTabList->isRowHidden(2));
        // Two pages make rows 0 and 1, and the web search adds row 2, so hiding the last two
        // leaves row 0 alone.
        QVERIFY(f.form()->m_pTabList->isRowHidden(1));
        QVERIFY(!f.form()->m_pTabList->isRowHidden(0));
        f.win->close();
        CDataFile::slinedata* record = f.addRecord();
        // The same form is loaded again with a normal record, so what the mass edit hid has to be
        // brought back by the load.
        f.load(record);
        f.win->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
        f.form()->repaint();
        QVERIFY(f.form()->m_pApplyButton->isVisible());
        QVERIFY(!f.form()->m_pTabList->isRowHidden(2));
        // By now the form has moved on to the other record, so the temporary one can be freed.
        f.df->freeDataLine(temp);
        delete temp;
    }

    void tabSwitchFitsPage() {
        EntryFixture f;
        f.addPages(2);
        // The place packs x / 8 in the low byte and y / 8 in the high byte: 0x30 is 48, so the
        // editor starts at 384, 384 before scaling and the content reaches beyond that.
        f.addField(CDataFile::etString, "title", 1, 0x3030);
        f.open();
        CEntryDlg* dlg = f.form();
        f.load(f.addRecord());
        f.win->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
        QCOMPARE(dlg->m_pPageStack->size(), dlg->m_contentSize);
        // The second page has no fields. It takes the size of the view and needs no scroll bar,
        // while the first page takes the size of its content and scrolls when needed. Going back
        // to row 0 checks that both settings are restored.
        dlg->m_pTabList->setCurrentRow(1);
        QVERIFY(!dlg->m_bFirstPageShown);
        QCOMPARE(dlg->m_pPageStack->currentIndex(), 1);
        QCOMPARE(dlg->m_pPageStack->size(), dlg->m_viewPageSize);
        QCOMPARE(dlg->m_pScrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        dlg->m_pTabList->setCurrentRow(0);
        QVERIFY(dlg->m_bFirstPageShown);
        QCOMPARE(dlg->m_pPageStack->size(), dlg->m_contentSize);
        QCOMPARE(dlg->m_pScrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
};

HX_TEST(TestEntryFrame)
#include "tst_entryframe.moc"
