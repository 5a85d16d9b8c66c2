// The date editor: block order per format, unknown parts, typing, stepping,
// pasting, focus passes, the calendar popup and the mass-edit marking.
#include "entry/CDateEdit.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomePushButton.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>

namespace {

// sendEvent() delivers at once, so both handlers have run when this returns, and no window needs
// to be shown or active.
void focusPass(CDateEdit* edit) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &in);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

// Leaves the editor as if it had just been entered, with its first block selected; tests that type
// call this before sending keys.
void focusIn(CDateEdit* edit) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &in);
}

// Selects block i (0..2) of the text as the editor itself does: backwards.
void selectBlock(CDateEdit* edit, int i) {
    // Blocks differ in length, as an unknown part is a single "-", so the start is added up from
    // the current text, one extra for each "/". In "2005/03/-" block 2 starts at 4 + 1 + 2 + 1 =
    // 8. Call this again after the text has changed.
    const QStringList parts = edit->text().split('/');
    int start = 0;
    for (int k = 0; k < i; ++k) {
        start += parts.at(k).size() + 1;
    }
    // The negative length puts the anchor at the block's end and the cursor at its start; for the
    // "-" above that is setSelection(9, -1).
    edit->setSelection(start + parts.at(i).size(), -parts.at(i).size());
}

// The order is year, month, day whatever the display format, and 1 means unknown: "011" is a known
// year with month and day unknown.
QString flags(const CDateEdit& edit) {
    return QString("%1%2%3").arg(edit.m_bYearUnknown).arg(edit.m_bMonthUnknown).arg(edit.m_bDayUnknown);
}

} // namespace

// Each test builds its own editor, so the clipboard is the one thing they share. Results are read
// in up to three ways: the text, date() and the unknown flags. The flags matter because date()
// puts 1 in place of an unknown month or day and so cannot tell 2005/-/- from 1 January 2005.
class TestDateEdit : public QObject {
    Q_OBJECT
private slots:
    void newEditorShowsTheDefaultDate() {
        CDateEdit edit(QString(), nullptr);
        QCOMPARE(edit.text(), QString("2000/01/01"));
        QCOMPARE(edit.date(), QDate(2000, 1, 1));
        QCOMPARE(edit.displayFormat(), QString("yyyy/MM/dd"));
    }

    void blockOrder_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::addRow("dd/MM/yyyy") << "dd/MM/yyyy" << "12/05/2021";
        QTest::addRow("MM/dd/yyyy") << "MM/dd/yyyy" << "05/12/2021";
        QTest::addRow("yyyy/MM/dd") << "yyyy/MM/dd" << "2021/05/12";
        QTest::addRow("yyyy/dd/MM") << "yyyy/dd/MM" << "2021/12/05";
        // In Qt's own format strings "mm" means minutes; here it has to give the month, 05.
        QTest::addRow("lower-case mm is the month") << "dd/mm/yyyy" << "12/05/2021";
        // The separator must be "/"; with dots the editor shows year, month, day instead.
        QTest::addRow("unusable format falls back") << "dd.MM.yyyy" << "2021/05/12";
    }
    void blockOrder() {
        QFETCH(QString, format);
        QFETCH(QString, shown);
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat(format);
        // The arguments are year, month, day in every format. Day 12 and month 5 would each be
        // valid in the other's place, so a swap shows up in the comparison and not as a refused
        // date.
        edit.setDate(2021, 5, 12);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.date(), QDate(2021, 5, 12));
        QCOMPARE(flags(edit), QString("000"));
    }

    void allUnknown_data() {
        QTest::addColumn<QString>("format");
        QTest::addRow("dd/MM/yyyy") << "dd/MM/yyyy";
        QTest::addRow("MM/dd/yyyy") << "MM/dd/yyyy";
        QTest::addRow("yyyy/MM/dd") << "yyyy/MM/dd";
        QTest::addRow("yyyy/dd/MM") << "yyyy/dd/MM";
    }
    void allUnknown() {
        QFETCH(QString, format);
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat(format);
        // Zero stands for an unknown part, and each one is shown as a single "-".
        edit.setDate(0, 0, 0);
        QCOMPARE(edit.text(), QString("-/-/-"));
        focusPass(&edit);
        QCOMPARE(edit.text(), QString("-/-/-"));
        QCOMPARE(flags(edit), QString("111"));

        // The "-" key makes a known date unknown, and a focus pass keeps it.
        edit.setDate(2021, 5, 12);
        focusIn(&edit);
        // One "-" clears all three parts, not just the block that focusIn() selected.
        QTest::keyClick(&edit, Qt::Key_Minus);
        QCOMPARE(edit.text(), QString("-/-/-"));
        // Only the focus-out is sent, since focusIn() above already opened this pass; focusPass()
        // would enter the editor a second time.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &out);
        QCOMPARE(edit.text(), QString("-/-/-"));
        QCOMPARE(flags(edit), QString("111"));
    }

    // A partial date keeps its unknown parts through any number of focus
    // passes.
    void partialDateStaysPartial_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::addRow("yyyy/MM/dd") << "yyyy/MM/dd" << "2005/-/-";
        QTest::addRow("dd/MM/yyyy") << "dd/MM/yyyy" << "-/-/2005";
        QTest::addRow("MM/dd/yyyy") << "MM/dd/yyyy" << "-/-/2005";
    }
    void partialDateStaysPartial() {
        QFETCH(QString, format);
        QFETCH(QString, shown);
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat(format);
        edit.setDate(2005, 0, 0);
        QCOMPARE(edit.text(), shown);
        // The unknown month and day count as 1 here, while the text and flags still show them as
        // unknown.
        QCOMPARE(edit.date(), QDate(2005, 1, 1));
        QCOMPARE(flags(edit), QString("011"));
        focusPass(&edit);
        focusPass(&edit);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(flags(edit), QString("011"));
        QCOMPARE(edit.date(), QDate(2005, 1, 1));
    }

    void typingIntoAnUnknownBlockMakesItKnown() {
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat("yyyy/MM/dd");
        edit.setDate(2005, 0, 0);
        focusIn(&edit);
        selectBlock(&edit, 1);
        // No month begins with 3, so a single digit completes the block and is padded to "03" at
        // once. In typingAMonth() a 1 has to wait, as it may begin 10, 11 or 12.
        QTest::keyClick(&edit, Qt::Key_3);
        QCOMPARE(edit.text(), QString("2005/03/-"));
        QCOMPARE(flags(edit), QString("001"));
        // The month grew from one character to two, which moves the day block from position 7 to
        // 8, so it is selected afresh.
        selectBlock(&edit, 2);
        QTest::keyClick(&edit, Qt::Key_1);
        QTest::keyClick(&edit, Qt::Key_5);
        QCOMPARE(edit.text(), QString("2005/03/15"));
        QCOMPARE(flags(edit), QString("000"));
        QCOMPARE(edit.date(), QDate(2005, 3, 15));
    }

    void typingADayIsCutToTheMonth() {
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat("dd/MM/yyyy");
        edit.setDate(2005, 2, 1);
        focusIn(&edit); // selects the day block
        QTest::keyClick(&edit, Qt::Key_3);
        QCOMPARE(edit.text(), QString("3/02/2005")); // waits for a second digit
        // The second digit makes 31, but February 2005 has 28 days, so the day is cut to 28 and
        // not refused. The month is the limit, so set it before typing a day.
        QTest::keyClick(&edit, Qt::Key_1);
        QCOMPARE(edit.text(), QString("28/02/2005"));
        QCOMPARE(edit.date(), QDate(2005, 2, 28));
        QCOMPARE(edit.selectedText(), QString("02")); // the month block follows
    }

    void typingAMonth() {
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat("dd/MM/yyyy");
        edit.setDate(2005, 3, 10);
        focusIn(&edit);
        selectBlock(&edit, 1);
        QTest::keyClick(&edit, Qt::Key_1);
        QCOMPARE(edit.text(), QString("10/1/2005"));
        // The second digit completes the month as 12, and the selection moves on to the year, just
        // as a completed day moves on to the month.
        QTest::keyClick(&edit, Qt::Key_2);
        QCOMPARE(edit.text(), QString("10/12/2005"));
        QCOMPARE(edit.date(), QDate(2005, 12, 10));
        QCOMPARE(edit.selectedText(), QString("2005"));
    }

    void aFifthYearDigitIsDropped() {
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat("dd/MM/yyyy");
        edit.setDate(2005, 3, 10);
        // With the cursor at the end and nothing selected, the digit would extend the year to
        // 20057; the four digits must stay as they are.
        edit.setCursorPosition(edit.text().size());
        QTest::keyClick(&edit, Qt::Key_7);
        QCOMPARE(edit.text(), QString("10/03/2005"));
    }

    // The selected column holds the text expected to be selected after the key; where it is empty
    // the selection is not checked.
    void stepping_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("result");
        QTest::addColumn<QString>("selected");
        // dd/MM/yyyy: block 0 day, 1 month, 2 year.
        QTest::addRow("Up on 29 April") << QDate(2021, 4, 29) << 0 << int(Qt::Key_Up) << QDate(2021, 4, 30) << "";
        // 30 is April's last day, so the step neither wraps to 1 nor enters May: the date stays
        // and the month block is selected.
        QTest::addRow("Up on 30 April moves on") << QDate(2021, 4, 30) << 0 << int(Qt::Key_Up) << QDate(2021, 4, 30)
                                                 << "04";
        QTest::addRow("Up on month 12 moves on") << QDate(2021, 12, 5) << 1 << int(Qt::Key_Up) << QDate(2021, 12, 5)
                                                 << "2021";
        // A step to June would need a 31 June, so the month stays at May; the day is not cut to 30
        // to make the step possible.
        QTest::addRow("Up on the month of 31 May") << QDate(2021, 5, 31) << 1 << int(Qt::Key_Up)
                                                   << QDate(2021, 5, 31) << "";
        // Stepping below 1 does not wrap to the end of the month or borrow from the block to its
        // left.
        QTest::addRow("Down on day 1") << QDate(2021, 4, 1) << 0 << int(Qt::Key_Down) << QDate(2021, 4, 1) << "";
        QTest::addRow("Down on month 1") << QDate(2021, 1, 9) << 1 << int(Qt::Key_Down) << QDate(2021, 1, 9) << "";
        QTest::addRow("Down on the year") << QDate(2021, 1, 9) << 2 << int(Qt::Key_Down) << QDate(2020, 1, 9) << "";
    }
    void stepping() {
        QFETCH(QDate, start);
        QFETCH(int, block);
        QFETCH(int, key);
        QFETCH(QDate, result);
        QFETCH(QString, selected);
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat("dd/MM/yyyy");
        edit.setDate(start.year(), start.month(), start.day());
        focusIn(&edit);
        selectBlock(&edit, block);
        QTest::keyClick(&edit, Qt::Key(key));
        QCOMPARE(edit.date(), result);
        // Comparing the text as well makes sure that display and date agree, including the padding
        // to two digits.
        QCOMPARE(edit.text(), result.toString("dd/MM/yyyy"));
        if (!selected.isEmpty()) {
            QCOMPARE(edit.selectedText(), selected);
        }
    }

    void erasingNextToASeparatorDoesNothing() {
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat("dd/MM/yyyy");
        edit.setDate(2021, 5, 12);
        // Erasing here would remove the "/" and run day and month together, and the blocks are
        // found by their separators.
        edit.setCursorPosition(3); // right after the first "/"
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QString("12/05/2021"));
        edit.setCursorPosition(edit.text().size());
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QString("12/05/2021"));
    }

    void digitOverASeparatorIsDropped_data() {
        QTest::addColumn<QString>("format");
        QTest::addRow("MM/dd/yyyy") << "MM/dd/yyyy";
        QTest::addRow("yyyy/MM/dd") << "yyyy/MM/dd";
    }
    void digitOverASeparatorIsDropped() {
        QFETCH(QString, format);
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat(format);
        edit.setDate(2021, 5, 12);
        const QString before = edit.text();
        // Four characters from position 1 are "5/12" in the first format and "021/" in the second,
        // so each selection holds a separator that a typed digit would replace.
        edit.setSelection(1, 4); // crosses the first "/"
        QTest::keyClick(&edit, Qt::Key_4);
        QCOMPARE(edit.text(), before);
    }

    void paste_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QDate>("result");
        QTest::addRow("a whole date") << "12/05/2021" << true << QDate(2021, 5, 12);
        // April has 30 days, so a pasted day that is too high is lowered and the rest of the date
        // is kept.
        QTest::addRow("31 April is cut") << "31/04/2021" << true << QDate(2021, 4, 30);
        QTest::addRow("year capped at 7999") << "01/02/9000" << true << QDate(7999, 2, 1);
        // The same text as in the first row, but nothing is selected, so the date set before the
        // paste stays.
        QTest::addRow("without a selection") << "12/05/2021" << false << QDate(2000, 1, 1);
        QTest::addRow("no date") << "soon" << true << QDate(2000, 1, 1);
        // Read as day 12, month 13. Unlike a day that is too high, a month out of range makes the
        // whole paste fail; it is neither lowered to 12 nor swapped with the day.
        QTest::addRow("month 13") << "12/13/2021" << true << QDate(2000, 1, 1);
    }
    void paste() {
        QFETCH(QString, clipboard);
        QFETCH(bool, selectAll);
        QFETCH(QDate, result);
        CDateEdit edit(QString(), nullptr);
        edit.setDisplayFormat("dd/MM/yyyy");
        // The known start value is what the rows with a refused paste expect to find unchanged.
        edit.setDate(2000, 1, 1);
        QApplication::clipboard()->setText(clipboard);
        if (selectAll) {
            edit.selectAll();
        } else {
            edit.deselect();
        }
        QTest::keyPress(&edit, Qt::Key_Control);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyRelease(&edit, Qt::Key_Control);
        QCOMPARE(edit.date(), result);
        QCOMPARE(edit.text(), result.toString("dd/MM/yyyy"));
    }

    void calendarPopup() {
        CDateEdit edit(QString(), nullptr);
        edit.resize(120, 24);
        edit.show(); // a hidden widget is laid out when it is shown
        // The button takes the rightmost 16 of the 120 pixels, so it starts at 120 - 16 = 104.
        QCOMPARE(edit.getDownBut()->geometry(), QRect(104, 0, 16, 22));
        // The first flag makes the box appear in the popup, the second sets its tick. Both must be
        // set before onShowCalendar(), which returns while the menu is still open, so the lines
        // below can work on it.
        edit.m_bShowCurrentDate = true;
        edit.m_bUseCurrentDate = true;
        edit.onShowCalendar();
        QVERIFY(edit.currentDateBoxVisible());
        QCOMPARE(edit.currentDateBox()->text(), QString("Current date"));
        QVERIFY(edit.currentDateBox()->isChecked());
        edit.currentDateBox()->setChecked(false);
        edit.calendarMenu()->close();
        // Unticking the box has to reach the editor's flag by the time the menu has closed.
        QVERIFY(!edit.m_bUseCurrentDate);
        // A day clicked in the calendar becomes the value with every part known.
        edit.setDate(2005, 0, 0);
        edit.onShowCalendar();
        // Emitting the calendar's own signal stands in for the mouse click. The value was
        // 2005/-/-, so the check of the flags shows that the click made month and day known, and
        // the menu must close by itself.
        emit edit.calendar()->clicked(QDate(2019, 7, 4));
        QCOMPARE(edit.date(), QDate(2019, 7, 4));
        QCOMPARE(flags(edit), QString("000"));
        QVERIFY(!edit.calendarMenu()->isVisible());
    }

    void massEditMarking() {
        // The editor holds a pointer to this flag, so the test presses and releases the key by
        // changing the local, with no key event.
        bool keyFlag = false;
        CDateEdit edit(QString(), &keyFlag, nullptr, nullptr);
        edit.setDisplayFormat("dd/MM/yyyy");
        QSignalSpy marks(&edit, &CDateEdit::signalMouseClickEv);
        // Outside mass edit, setting a date must neither emit the signal nor touch the property.
        // The same editor is then switched to "true", where typing does both.
        edit.setProperty("isMassEdit", "false");
        edit.setDate(2021, 5, 12);
        QCOMPARE(marks.count(), 0);
        QCOMPARE(edit.property("isMassEdit").toString(), QString("false"));

        edit.setProperty("isMassEdit", "true");
        focusIn(&edit);
        QTest::keyClick(&edit, Qt::Key_1);
        QCOMPARE(edit.property("isMassEdit").toString(), QString("true|edited"));
        // The check asks for at least one signal, so it does not tie the editor to an exact number
        // for one key.
        QVERIFY(marks.count() >= 1);

        // Ctrl/Cmd + left click (not the first click after focus) resets.
        QTest::mouseClick(&edit, Qt::LeftButton); // the first click only selects
        // Set after the first click on purpose: that click only selects, so a reset is first
        // possible on the second one.
        keyFlag = true;
        QTest::mouseClick(&edit, Qt::LeftButton);
        QCOMPARE(edit.property("isMassEdit").toString(), QString("true"));

        // Backspace with the key held does not mark.
        edit.setCursorPosition(2);
        // keyFlag is still true from the click above, which is what makes this Backspace count as
        // pressed with the key held.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.property("isMassEdit").toString(), QString("true"));
    }
};

HX_TEST(TestDateEdit)
#include "tst_dateedit.moc"
