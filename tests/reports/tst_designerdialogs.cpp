// The designer's small widgets: the property grid and its rows, the paper
// size dialog and the list report dialog.
#include "reports/CListReportDlg.h"
#include "reports/CListReportDlgWin.h"
#include "reports/CPWItem.h"
#include "reports/CPaperSizeDlg.h"
#include "reports/CPaperSizeDlgWin.h"
#include "reports/CPropertiesWidget.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeTableWidget.h"
#include "widgets/CColorDialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

// Drives the real property grid, paper size dialog and list report dialog, and checks what their
// controls show and what they write back to their public fields. Each test builds its own widget
// but shares one settings object, passed by raw pointer, so that object has to exist before the
// first test and outlive the widgets. A slot ending in _data fills a table, and Qt Test runs the
// slot of the same name once per row. Tests that open a modal dialog register a handler first,
// because the opening call blocks until the dialog closes.
class TestDesignerDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> m_settings;

    // A paper dialog of the mode with the size fields set, preselected.
    std::unique_ptr<CPaperSizeDlgWin> paper(bool block, int type, const QString& w, const QString& h) {
        auto win = std::make_unique<CPaperSizeDlgWin>(m_settings.get(), nullptr, block, type);
        win->content->m_pWidth->setText(w);
        win->content->m_pHeight->setText(h);
        // Matching reads the size fields, so it has to come after both setText calls. Type 1 is
        // the card mode and skips it.
        if (type != 1) {
            win->content->selPaperCombo();
        }
        return win;
    }

private slots:
    void initTestCase() { m_settings = std::make_unique<CAppSettings>(); }
    void cleanupTestCase() { m_settings.reset(); }

    // ---- property grid ----

    void gridColumnsFollowItsWidth() {
        CPropertiesWidget grid(nullptr, m_settings.get());
        grid.resize(300, 200);
        grid.show();
        // The columns share 280 of the 300 pixels: 115 + 165.
        QCOMPARE(grid.table->columnWidth(0), 115);
        QCOMPARE(grid.table->columnWidth(1), 165);
        QCOMPARE(grid.table->rowCount(), 0);
        QCOMPARE(grid.table->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
        QCOMPARE(grid.table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    }

    void buildingIsSilentEachEditReportsOnce() {
        CPropertiesWidget grid(nullptr, m_settings.get());
        // The spy is attached before setList, so a report sent while the rows are being built
        // would be counted.
        QSignalSpy changed(&grid, &CPropertiesWidget::dataChanged);
        auto* first = new CPWItem(QStringLiteral("Text"), QStringLiteral("one"));
        auto* second = new CPWItem(QStringLiteral("More"), QStringLiteral("two"));
        auto* align = new CPWItem(QStringLiteral("Alignment"), int(CPWItem::RtAlignment));
        // 4 is Qt::AlignHCenter, which the combo shows as entry 1.
        align->alignment = 4;
        auto* choice = new CPWItem(QStringLiteral("Frame"), int(CPWItem::RtChoice));
        choice->values = QStringList{"None", "Solid"};
        choice->index = 1;
        auto* none = new CPWItem(QStringLiteral("Nothing"), int(CPWItem::RtNone));
        grid.setList({first, second, align, choice, none});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(align->combo->currentIndex(), 1);
        QCOMPARE(choice->combo->currentIndex(), 1);
        // An RtNone row has only its label; the value column holds neither an item nor a widget,
        // so code reading it must expect null.
        QVERIFY(!grid.table->item(4, 1) && !grid.table->cellWidget(4, 1));
        QCOMPARE(grid.table->item(4, 0)->text(), QStringLiteral("Nothing"));

        // One edited cell: every text row is read back, one report.
        grid.table->item(1, 1)->setText(QStringLiteral("changed"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(second->text, QStringLiteral("changed"));
        QCOMPARE(first->text, QStringLiteral("one"));
        // The combo stands at 1, so this is a real change; setting the current index again would
        // emit nothing.
        align->combo->setCurrentIndex(2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(align->alignment, int(Qt::AlignRight));
        align->combo->setCurrentIndex(0);
        QCOMPARE(align->alignment, int(Qt::AlignLeft));
        choice->combo->setCurrentIndex(0);
        QCOMPARE(choice->index, 0);
        // One cell edit, two alignment changes and one choice change add up to 4.
        QCOMPARE(changed.count(), 4);
    }

    void alignmentRowsShowLeftForOtherValues_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("entry");
        QTest::addRow("none") << 0 << 0;
        QTest::addRow("left") << 1 << 0;
        QTest::addRow("centre") << 4 << 1;
        QTest::addRow("right") << 2 << 2;
        // 132 is 128 + 4, vertical and horizontal centre together. The centre bit is set, yet the
        // row shows entry 0, so the whole value is compared, not single bits.
        QTest::addRow("centred both ways") << 132 << 0;
    }
    void alignmentRowsShowLeftForOtherValues() {
        QFETCH(int, alignment);
        QFETCH(int, entry);
        CPropertiesWidget grid(nullptr, m_settings.get());
        auto* row = new CPWItem(QStringLiteral("Alignment"), int(CPWItem::RtAlignment));
        row->alignment = alignment;
        grid.setList({row});
        QCOMPARE(row->combo->currentIndex(), entry);
    }

    void cancelledColourKeepsTheValueAndReports() {
        CPropertiesWidget grid(nullptr, m_settings.get());
        auto* row = new CPWItem(QStringLiteral("Color"), QColor(Qt::red));
        grid.setList({row});
        QSignalSpy changed(&grid, &CPropertiesWidget::dataChanged);
        // Registered before the click, which does not return until the colour dialog is closed.
        hxtest::whenModal<CColorDialog>([](CColorDialog* box) { box->slotCancel(); });
        row->button->click();
        QCOMPARE(row->color, QColor(Qt::red));
        // A report does not prove that a value changed: cancelling also sends one.
        QCOMPARE(changed.count(), 1);
    }

    void emptyChoiceAndEmptyList() {
        CPropertiesWidget grid(nullptr, m_settings.get());
        auto* row = new CPWItem(QStringLiteral("Field"), int(CPWItem::RtChoice));
        // Index 3 points past the empty value list. The combo stays empty and the stored index
        // must survive building.
        row->index = 3;
        grid.setList({row});
        QCOMPARE(row->combo->count(), 0);
        QCOMPARE(row->index, 3);
        grid.setList({});
        QCOMPARE(grid.table->rowCount(), 0);
        QCOMPARE(grid.table->columnCount(), 2);
    }

    // ---- paper size dialog ----

    void papersMatchTheSize_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("shownWidth");
        QTest::addColumn<int>("units");
        QTest::addColumn<bool>("editable");
        QTest::addRow("letter") << "8.5" << "11" << 2 << 0 << "8.50" << 0 << false;
        // The fields take the paper's nominal size, not a conversion: 8.27 × 25.4 would give
        // 210.06, but 210.00 is shown and the units switch to mm.
        QTest::addRow("A4 from inches") << "8.27" << "11.69" << 9 << 0 << "210.00" << 1 << false;
        QTest::addRow("junior legal sideways") << "5" << "8" << 4 << 1 << "5.00" << 0 << false;
        // A difference of 0.05 in one dimension is enough to miss the match. Entry 0 then leaves
        // the text as typed, "8.5" and not "8.50", and the fields stay editable.
        QTest::addRow("off by 0.05 stays custom") << "8.5" << "11.05" << 0 << 0 << "8.5" << 0 << true;
    }
    void papersMatchTheSize() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, paper);
        QFETCH(int, orientation);
        QFETCH(QString, shownWidth);
        QFETCH(int, units);
        QFETCH(bool, editable);
        auto win = paper_(width, height);
        CPaperSizeDlg* d = win->content;
        QCOMPARE(d->m_pPaper->currentIndex(), paper);
        QCOMPARE(d->m_pOrientation->currentIndex(), orientation);
        QCOMPARE(d->m_pWidth->text(), shownWidth);
        QCOMPARE(d->m_pUnits->currentIndex(), units);
        QCOMPARE(d->m_pWidth->isEnabled(), editable);
        if (paper == 9) {
            QCOMPARE(d->m_pHeight->text(), QStringLiteral("297.00"));
        }
    }

    void separatorsUnlockAndUnitsConvert() {
        auto win = paper_(QStringLiteral("8.5"), QStringLiteral("11"));
        CPaperSizeDlg* d = win->content;
        // Entry 7 is a separator. Choosing it falls back to entry 0, which unlocks the fields that
        // the letter match had locked.
        d->m_pPaper->setCurrentIndex(7);
        QCOMPARE(d->m_pPaper->currentIndex(), 0);
        QVERIFY(d->m_pWidth->isEnabled());
        d->m_pUnits->setCurrentIndex(1);
        // 8.5 × 25.4 = 215.90, and switching back divides by the same factor.
        QCOMPARE(d->m_pWidth->text(), QStringLiteral("215.90"));
        d->m_pUnits->setCurrentIndex(0);
        QCOMPARE(d->m_pWidth->text(), QStringLiteral("8.50"));
    }

    void confirmedSizesAreClamped_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("inchesWide");
        QTest::addColumn<double>("inchesHigh");
        QTest::addRow("zero") << "0" << "0" << 0 << 0.1 << 0.1;
        QTest::addRow("not a number") << "wide" << "-3" << 0 << 0.1 << 0.1;
        // 2000 mm is about 78.7 inches and is cut to 50; 100 mm is about 3.94 inches and passes
        // through unchanged.
        QTest::addRow("mm beyond 50 inches") << "2000" << "100" << 1 << 50.0 << 100 / 25.4;
    }
    void confirmedSizesAreClamped() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, units);
        QFETCH(double, inchesWide);
        QFETCH(double, inchesHigh);
        CPaperSizeDlgWin win(m_settings.get(), nullptr, true, -5);
        CPaperSizeDlg* d = win.content;
        // Units go first, because changing them converts whatever the fields already hold.
        d->m_pUnits->setCurrentIndex(units);
        d->m_pWidth->setText(width);
        d->m_pHeight->setText(height);
        d->OnOk();
        QCOMPARE(d->m_nResult, 0);
        QCOMPARE(d->m_dWidth, inchesWide);
        QCOMPARE(d->m_dHeight, inchesHigh);
    }

    void pageSequence() {
        CPaperSizeDlgWin win(m_settings.get(), nullptr, true, -5);
        CPaperSizeDlg* d = win.content;
        // Set before addSeqCombo, which takes the combo's starting text from it.
        d->m_nPages = 3;
        d->addSeqCombo();
        QCOMPARE(d->m_pPageSeq->currentText(), QStringLiteral("3"));
        // isHidden is true only for a widget hidden explicitly; isVisible would be false here
        // anyway, as the dialog is never shown.
        QVERIFY(d->m_pWidth->isHidden());
        d->m_pPageSeq->setCurrentIndex(0);
        d->OnOk();
        QCOMPARE(d->m_nPages, 0);
        // Typed text counts as well as listed entries, and 250000 is capped at 100000.
        d->m_pPageSeq->setEditText(QStringLiteral("250000"));
        d->OnOk();
        QCOMPARE(d->m_nPages, 100000);
    }

    void cardModeKeepsTheTexts() {
        CPaperSizeDlgWin win(m_settings.get(), nullptr, false, 1);
        CPaperSizeDlg* d = win.content;
        QCOMPARE(win.windowTitle(), QStringLiteral("Card Properties"));
        QCOMPARE(win.size(), QSize(400, 200));
        d->m_pWidth->setText(QStringLiteral("127"));
        d->m_pHeight->setText(QStringLiteral("89"));
        d->OnOk();
        // Card sizes keep their text exactly, without the two decimals that matched papers get.
        QCOMPARE(d->m_pWidth->text(), QStringLiteral("127"));
        QCOMPARE(d->m_pHeight->text(), QStringLiteral("89"));
        QCOMPARE(d->m_nResult, 0);
    }

    void emptyTitleKeepsTheDialogOpen() {
        CPaperSizeDlgWin win(m_settings.get(), nullptr, false, -5);
        win.content->m_pTitle->clear();
        win.content->OnOk();
        // -1 marks a refused OnOk; an accepted one gives 0.
        QCOMPARE(win.content->m_nResult, -1);
    }

    // ---- list report dialog ----

    void listReportDialogReportsItsButton_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("result");
        // Here 1 means Ok and 0 means Esc, unlike the paper dialog, where 0 is the accepted
        // result.
        QTest::addRow("Ok") << true << 1;
        QTest::addRow("Esc") << false << 0;
    }
    void listReportDialogReportsItsButton() {
        QFETCH(bool, ok);
        QFETCH(int, result);
        CListReportDlgWin win(nullptr, m_settings.get(), nullptr);
        QCOMPARE(win.size(), QSize(800, 600));
        QCOMPARE(win.windowTitle(), QStringLiteral("PDF List Report"));
        hxtest::whenModal<CListReportDlgWin>([ok](CListReportDlgWin* box) {
            if (ok) {
                box->content->m_pOk->click();
            } else {
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        win.exec();
        QCOMPARE(win.content->m_nResult, result);
    }

private:
    // Type -5 is not 1, so these dialogs always run the paper matching.
    std::unique_ptr<CPaperSizeDlgWin> paper_(const QString& w, const QString& h) { return paper(false, -5, w, h); }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class.
HX_TEST(TestDesignerDialogs)
#include "tst_designerdialogs.moc"
