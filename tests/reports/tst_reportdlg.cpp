// The report manager: its buttons, the codes they hand back and which of
// them mark the database changed.
#include "database/CDataFile.h"
#include "reports/CReportDlg.h"
#include "reports/CReportDlgWin.h"
#include "settings/CAppSettings.h"

#include "tests/common/HxTest.h"

#include <QToolButton>

// Each test drives the dialog inside its frame, reached through content(). The outcome is read
// from the dialog's result field, which starts at -1 and can still be read after the frame has
// closed.
class TestReportDlg : public QObject {
    Q_OBJECT
private slots:
    void layout() {
        CAppSettings settings;
        CReportDlgWin frame(nullptr, &settings, nullptr);
        CReportDlg* dlg = frame.content();
        QCOMPARE(frame.windowTitle(), QStringLiteral("Report manager"));
        QCOMPARE(frame.size(), QSize(544, 342));
        // Equal minimum and maximum sizes mean the user cannot resize the frame, so the fixed
        // button positions below hold.
        QCOMPARE(frame.minimumSize(), frame.maximumSize());
        QCOMPARE(dlg->result, -1);
        const QList<QToolButton*> buttons{dlg->advButton, dlg->listButton, dlg->cardsButton,
                                          dlg->pdfButton, dlg->fullButton, dlg->htmlButton};
        const int xs[] = {16, 192, 368};
        for (int i = 0; i < buttons.size(); ++i) {
            // Two rows of three: index 4, the full report button, has column 4 % 3 = 1 and the
            // second row, so it sits at (192, 199).
            QCOMPARE(buttons[i]->geometry(), QRect(xs[i % 3], i < 3 ? 32 : 199, 160, 128));
            QCOMPARE(buttons[i]->iconSize(), QSize(64, 64));
        }
        QCOMPARE(dlg->fullButton->text(), QStringLiteral("Full report\r\nfor all visible items"));
        QVERIFY(frame.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    void codes_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("modified");
        QTest::addRow("advanced") << 0 << 3 << true;
        QTest::addRow("checklist") << 1 << 5 << true;
        QTest::addRow("cards") << 2 << 6 << true;
        QTest::addRow("pdf") << 3 << 1 << false;
        QTest::addRow("full report") << 4 << 4 << false;
        QTest::addRow("html") << 5 << 2 << false;
    }
    // The button column is an index into the list built here, so the order of that list must match
    // the rows: 5 is htmlButton, which gives code 2.
    void codes() {
        QFETCH(int, button);
        QFETCH(int, code);
        QFETCH(bool, modified);
        CAppSettings settings;
        CDataFile db(nullptr, &settings, false);
        CReportDlgWin frame(&db, &settings, nullptr);
        // Without showing the frame first, the closing check at the end would pass even if the
        // click closed nothing.
        frame.show();
        CReportDlg* dlg = frame.content();
        const QList<QToolButton*> buttons{dlg->advButton, dlg->listButton, dlg->cardsButton,
                                          dlg->pdfButton, dlg->fullButton, dlg->htmlButton};
        buttons[button]->click();
        QCOMPARE(dlg->result, code);
        QCOMPARE(db.localData.modified, modified);
        QVERIFY(!frame.isVisible());
    }

    void closeLeavesMinusOne() {
        CAppSettings settings;
        CReportDlgWin frame(nullptr, &settings, nullptr);
        frame.show();
        // A plain QDialog closes on Escape; this frame has to stay open.
        QTest::keyClick(&frame, Qt::Key_Escape);
        QVERIFY(frame.isVisible());
        frame.close();
        QCOMPARE(frame.content()->result, -1);
    }
};

HX_TEST(TestReportDlg)
#include "tst_reportdlg.moc"
