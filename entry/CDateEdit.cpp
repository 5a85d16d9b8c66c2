/*
 * Keeps a date as three text blocks, some of which may be unknown, and holds the text, m_date and
 * the three unknown flags in step. Values set from code pass through setDate to updateDisplay,
 * which writes the text from the date. Typing runs the other way: keyPressEvent filters the key,
 * QLineEdit inserts it, and textChanged leads to selectNextBlock, which completes the block, moves
 * on and calls calcInput for partial dates. calcInput checks the whole text and falls back to
 * m_lastText, the last accepted text. Since setText fires textChanged too, code that must not
 * re-enter this path disconnects the signal around it.
 */
#include "entry/CDateEdit.h"

#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/MassEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QWidgetAction>

namespace {

// The text when all three parts are unknown. It looks the same in each display format, so one
// constant serves them all.
const QString kAllUnknown = QStringLiteral("-/-/-");

// A block's number: "-" and empty read as 0, like any text that is no number.
int blockNumber(const QString& block, bool* readable = nullptr) {
    bool ok = false;
    const int value = block.toInt(&ok);
    if (readable) {
        *readable = ok;
    }
    return ok ? value : 0;
}

bool hasDigit(const QString& text) {
    for (const QChar c : text) {
        if (c.isDigit()) {
            return true;
        }
    }
    return false;
}

// Returns -1 when year and month name no real month. QDate has no year 0 or month 0, so a block
// that reads as 0 because it is unknown also ends here; callers must test the result before
// clamping a day with it.
int daysIn(int year, int month) {
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : -1;
}

} // namespace

// The editor keeps the keyFlag pointer and reads it at later key and mouse presses, so the flag
// must outlive the editor.
CDateEdit::CDateEdit(QString resourcePath, bool* keyFlag, QWidget* parent, QWidget* massEditOwner)
    : QLineEdit(parent), m_pKeyFlag(keyFlag), m_pMassEditOwner(massEditOwner ? massEditOwner : this),
      m_resourcePath(std::move(resourcePath)) {
    construct();
}

// Leaves m_pKeyFlag and m_pMassEditOwner null, which makes massEditOn() false and turns off the
// mass-edit branches.
CDateEdit::CDateEdit(QString resourcePath, QWidget* parent)
    : QLineEdit(parent), m_resourcePath(std::move(resourcePath)) {
    construct();
}

void CDateEdit::construct() {
    m_pDownButton = new AweasomePushButton(this, fa::angledown, QColor(QStringLiteral("#4FADD8")), 0.5, false, false);
    m_pDownButton->setDisabledIconColor(QColor(QStringLiteral("gray")));
    m_pDownButton->setPaddingIconTop(3);
    // Without this, a click on the button would take the focus from the line edit, and losing the
    // focus runs a check of the text.
    m_pDownButton->setFocusPolicy(Qt::NoFocus);

    m_pCalendarMenu = new QMenu(this);
    m_pCalendar = new QCalendarWidget(m_pCalendarMenu);
    auto* calendarAction = new QWidgetAction(m_pCalendarMenu);
    calendarAction->setDefaultWidget(m_pCalendar);
    m_pCalendarMenu->addAction(calendarAction);
    m_pCurrentDateBox = new AweasomeCheckBox(m_pCalendarMenu);
    m_pCurrentDateAction = new QWidgetAction(m_pCalendarMenu);
    m_pCurrentDateAction->setDefaultWidget(m_pCurrentDateBox);
    m_pCalendarMenu->addAction(m_pCurrentDateAction);
    m_pCurrentDateAction->setVisible(false);

    connect(m_pDownButton, &QToolButton::clicked, this, &CDateEdit::onShowCalendar);
    // A picked day is a full date: setDate's default arguments clear all three unknown flags.
    // Closing the menu then runs onCalendarClosed through aboutToHide.
    connect(m_pCalendar, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        m_pCalendar->setSelectedDate(day);
        setDate(day);
        m_pCalendarMenu->close();
    });
    connect(m_pCalendarMenu, &QMenu::aboutToHide, this, &CDateEdit::onCalendarClosed);

    // With the format still empty the redraw falls back to "yyyy/MM/dd" and
    // 2000-01-01.
    updateDisplay();
    // Connected last, so that the first drawing above does not run the typing logic.
    connectOnSelectNextBlock(true);
}

bool CDateEdit::currentDateBoxVisible() const {
    return m_pCurrentDateAction->isVisible();
}

// The match is exact and case-sensitive. It relies on setDisplayFormat having brought the format
// to lower-case "yyyy" and "dd" and upper-case "MM".
CDateEdit::Part CDateEdit::partOf(const QString& formatPart) {
    if (formatPart == QLatin1String("yyyy")) {
        return YearPart;
    }
    if (formatPart == QLatin1String("MM")) {
        return MonthPart;
    }
    if (formatPart == QLatin1String("dd")) {
        return DayPart;
    }
    return NoPart;
}

// A position right before a separator belongs to the block on its left. For "2024/05/17" the
// lengths are 4, 2 and 2, so positions 0 to 4 give block 0, 5 to 7 give block 1, 8 to 10 give
// block 2, and 11 gives -1.
int CDateEdit::blockOf(int pos, const QStringList& parts) {
    if (parts.size() != 3) {
        return -1;
    }
    const int l0 = parts.at(0).size();
    const int l1 = parts.at(1).size();
    const int end = l0 + l1 + parts.at(2).size() + 2;
    if (pos < 0 || pos > end) {
        return -1;
    }
    if (pos <= l0) {
        return 0;
    }
    if (pos <= l0 + l1 + 1) {
        return 1;
    }
    return 2;
}

int CDateEdit::blockOfPart(Part part) const {
    const QStringList format = m_displayFormat.split(QLatin1Char('/'));
    for (int i = 0; i < format.size(); ++i) {
        if (partOf(format.at(i)) == part) {
            return i;
        }
    }
    return -1;
}

void CDateEdit::selectBlock(int i) {
    const QStringList parts = text().split(QLatin1Char('/'));
    if (i < 0 || i > 2 || parts.size() != 3) {
        return;
    }
    int start = 0;
    for (int k = 0; k < i; ++k) {
        start += parts.at(k).size() + 1;
    }
    const int length = parts.at(i).size();
    // The negative length puts the cursor at the block's start, and the next digit typed replaces
    // the whole block. Block 1 of "2024/05/17" starts at 5, so this selects from 7 back to 5.
    setSelection(start + length, -length);
}

// Pads the year to four digits and month and day to two, so 5 May 2024 becomes "2024/05/05". The
// unknown flags decide where "-" is written; the date passed in still holds a usable number for
// such a part.
QString CDateEdit::formatText(const QDate& date, const QStringList& formatParts) const {
    QStringList pieces;
    for (const QString& formatPart : formatParts) {
        switch (partOf(formatPart)) {
        case YearPart:
            pieces << (m_bYearUnknown ? QStringLiteral("-") : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
            break;
        case MonthPart:
            pieces << (m_bMonthUnknown ? QStringLiteral("-") : QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
            break;
        case DayPart:
            pieces << (m_bDayUnknown ? QStringLiteral("-") : QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
            break;
        case NoPart:
            break;
        }
    }
    return pieces.join(QLatin1Char('/'));
}

// Replaces the text with textChanged disconnected. selectNextBlock uses it for its own
// corrections, which would otherwise call it again from inside itself.
void CDateEdit::setTextQuietly(const QString& newText) {
    connectOnSelectNextBlock(false);
    setText(newText);
    connectOnSelectNextBlock(true);
}

void CDateEdit::setDisplayFormat(QString format) {
    m_displayFormat = format.toLower().replace(QLatin1String("mm"), QLatin1String("MM"));
    // Allows settingDefault to replace a format that updateDisplay rejects. The flag is cleared
    // once a format has been accepted.
    m_bFormatJustSet = true;
    updateDisplay();
}

// Unknown parts get 2000, 1 and 1. Because 2000 is a leap year, 29 February survives an unknown
// year: (0, 2, 30) is clamped to 29, not 28. A month such as 13 has no day count, so the date is
// invalid and becomes 2000-01-01.
void CDateEdit::setDate(int y, int m, int d) {
    m_bYearUnknown = y == 0;
    m_bMonthUnknown = m == 0;
    m_bDayUnknown = d == 0;
    const int year = m_bYearUnknown ? 2000 : y;
    const int month = m_bMonthUnknown ? 1 : m;
    int day = m_bDayUnknown ? 1 : d;
    // A stored value that names no real day (31 April) shows the month's
    // last day instead of an empty date.
    const int days = daysIn(year, month);
    if (days > 0 && day > days) {
        day = days;
    }
    const QDate date(year, month, day);
    m_date = date.isValid() ? date : QDate(2000, 1, 1);
    updateDisplay();
}

void CDateEdit::setDate(QDate d, bool setY, bool setM, bool setD) {
    m_bYearUnknown = !setY;
    m_bMonthUnknown = !setM;
    m_bDayUnknown = !setD;
    if (!d.isValid()) {
        d = QDate(2000, 1, 1);
    }
    // The defaults 2000 and January can hold the day of whatever date came in, 29 February and the
    // 31st included, so marking year or month unknown does not alter a known day.
    const int year = setY ? d.year() : 2000;
    const int month = setM ? d.month() : 1;
    const int day = setD ? qMin(d.day(), daysIn(year, month)) : 1;
    m_date = QDate(year, month, day);
    updateDisplay();
}

// Redraws the text from m_date and the flags. The format must split into three blocks that partOf
// recognises; otherwise settingDefault takes over.
void CDateEdit::updateDisplay() {
    const QStringList format = m_displayFormat.split(QLatin1Char('/'));
    if (format.size() != 3) {
        settingDefault();
        return;
    }
    int recognised = 0;
    for (const QString& formatPart : format) {
        if (formatPart.size() != 2 && formatPart.size() != 4) {
            settingDefault();
            return;
        }
        if (partOf(formatPart) != NoPart) {
            ++recognised;
        }
    }
    if (recognised != 3) {
        settingDefault();
        return;
    }
    setTextEmitTextEdited(formatText(m_date, format));
    m_formatParts = format;
    if (m_bFormatJustSet) {
        // The freshly drawn text becomes the first one calcInput can fall back to.
        m_lastText = text();
        setCursorPosition(0);
    }
    m_bFormatJustSet = false;
}

void CDateEdit::clearUnknownFlags() {
    m_bYearUnknown = false;
    m_bMonthUnknown = false;
    m_bDayUnknown = false;
}

void CDateEdit::settingDefault() {
    clearUnknownFlags();
    // The call back into updateDisplay ends there, because "yyyy/MM/dd" passes its checks. With
    // the flag off, only the unknown flags are cleared, and format, date and text stay as they
    // are.
    if (m_bFormatJustSet) {
        m_displayFormat = QStringLiteral("yyyy/MM/dd");
        m_date = QDate(2000, 1, 1);
        updateDisplay();
    }
}

void CDateEdit::selectFirstDateBlock() {
    const QString first = text().section(QLatin1Char('/'), 0, 0);
    if (first == QLatin1String("-")) {
        setSelection(1, -1);
        return;
    }
    const bool yearFirst =
        m_displayFormat == QLatin1String("yyyy/MM/dd") || m_displayFormat == QLatin1String("yyyy/dd/MM");
    // The text may be shorter than the format's first block, even empty, so the length is capped
    // to stay inside it.
    const int length = qMin(yearFirst ? 4 : 2, text().size());
    setSelection(length, -length);
}

// The stored connection makes repeated calls harmless: switching on twice still leaves one
// connection, so a text change is handled once.
void CDateEdit::connectOnSelectNextBlock(bool on) {
    qDebug() << "connectOnSelectNextBlock  value = " << (on ? "true" : "false");
    if (on) {
        if (!m_selectNextConnection) {
            m_selectNextConnection = connect(this, &QLineEdit::textChanged, this, &CDateEdit::onSelectNextBlock);
        }
    } else if (m_selectNextConnection) {
        disconnect(m_selectNextConnection);
        m_selectNextConnection = QMetaObject::Connection();
    }
}

void CDateEdit::onSelectNextBlock(QString newText) {
    selectNextBlock(false, newText, true);
}

void CDateEdit::setTextEmitTextEdited(QString newText) {
    // QLineEdit::setText emits textChanged but not textEdited, so the mass-edit mark has to be set
    // here by hand. Unlike slotEditText, this sends no signalMouseClickEv.
    setText(newText);
    if (massEditOn() && MassEdit::inMassEdit(m_pMassEditOwner)) {
        MassEdit::markEdited(m_pMassEditOwner);
    }
}

void CDateEdit::slotEditText() {
    if (massEditOn() && MassEdit::inMassEdit(m_pMassEditOwner)) {
        MassEdit::markEdited(m_pMassEditOwner);
        emit signalMouseClickEv();
    }
}

// Tells keyPressEvent whether a typed digit may replace the selection. With nothing selected there
// is nothing to protect, so the digit is allowed.
bool CDateEdit::onSelectionChanged() {
    if (!hasSelectedText()) {
        return true;
    }
    const QStringList parts = text().split(QLatin1Char('/'));
    if (parts.size() != 3) {
        return true;
    }
    const int s = selectionStart();
    const int e = s + selectedText().size();
    qDebug() << "selectBegin  " << s;
    qDebug() << "selectedEnd  " << e;
    const int p1 = parts.at(0).size();
    const int p2 = p1 + parts.at(1).size() + 1;
    // p1 and p2 are the positions of the two separators. In "2024/05/17" they are 4 and 7: a
    // selection from 5 to 7 lies in the month and passes, while 3 to 6 crosses the first separator
    // and fails.
    const bool inOneBlock = (s <= p1 && e <= p1) || (s > p1 && e <= p2 && s <= p2) || (s > p2 && e > p2);
    if (m_displayFormat == QLatin1String("MM/dd/yyyy") || m_displayFormat == QLatin1String("yyyy/dd/MM") ||
        m_displayFormat == QLatin1String("yyyy/MM/dd")) {
        // A digit typed over a separator would leave no three blocks to read.
        return inOneBlock;
    }
    if (m_displayFormat == QLatin1String("dd/MM/yyyy")) {
        return (s <= p1 && e <= p1) || (s > p1 && e > p1);
    }
    return false;
}

// Decides whether the block at the cursor is complete, and if so stores the date and selects the
// next block. enterPressed accepts a block that could still take digits. doCalc permits handing
// over to calcInput; calcInput passes false when it calls from an Up step, so the two do not call
// each other in turn.
void CDateEdit::selectNextBlock(bool enterPressed, QString date_string, bool doCalc) {
    qDebug() << " selectNextBlock  enterPressed = " << enterPressed << "   date_string = " << date_string;
    int p = cursorPosition();
    if (enterPressed) {
        deselect();
        setCursorPosition(p);
    } else if (hasSelectedText() && !selectedText().contains(QLatin1Char('-'))) {
        return;
    }
    if (date_string.isEmpty()) {
        date_string = text();
    }
    if (date_string.isEmpty()) {
        return;
    }

    QStringList parts = date_string.split(QLatin1Char('/'));
    bool changed = false;
    bool typedBehindDash = false;
    // A digit typed next to "-" replaces it. "-5" reads as the number -5, so the dash stood before
    // the digit and the cursor must go back one: "2024/-5/17" with the cursor at 7 becomes
    // "2024/5/17" with the cursor at 6. "5-" reads as no number, and the cursor stays.
    for (QString& part : parts) {
        if (part.contains(QLatin1Char('-')) && hasDigit(part)) {
            bool readsAsNumber = false;
            part.toInt(&readsAsNumber);
            typedBehindDash = readsAsNumber;
            part.remove(QLatin1Char('-'));
            changed = true;
        }
    }
    if (changed) {
        date_string = parts.join(QLatin1Char('/'));
        setTextQuietly(date_string);
        p = typedBehindDash ? qMax(0, p - 1) : p;
        setCursorPosition(p);
    }
    // A separator was lost or added, so no block can be told apart. calcInput puts m_lastText
    // back.
    if (parts.size() != 3) {
        if (doCalc) {
            calcInput(false);
        }
        return;
    }

    const int yearBlock = blockOfPart(YearPart);
    const int monthBlock = blockOfPart(MonthPart);
    const int dayBlock = blockOfPart(DayPart);
    if (yearBlock < 0 || monthBlock < 0 || dayBlock < 0) {
        return;
    }
    const int year = blockNumber(parts.at(yearBlock));
    const int month = blockNumber(parts.at(monthBlock));
    int day = blockNumber(parts.at(dayBlock));
    const int block = blockOf(p, parts);
    const bool hasDash = date_string.contains(QLatin1Char('-'));

    if (block == yearBlock) {
        if (year >= 10000) {
            if (month > 0 && day > 0) {
                // A fifth digit: drop it again and look at the text once more.
                parts[yearBlock].chop(1);
                const QDate shortened(year / 10, month, day);
                if (shortened.isValid()) {
                    m_date = shortened;
                }
                setText(parts.join(QLatin1Char('/')));
            } else if (doCalc && hasDash) {
                calcInput(false);
            }
            return;
        }
        // Fewer than four significant digits: wait for more. Return accepts a short year, so 24 is
        // then written as "0024".
        if (year < 1000 && !enterPressed) {
            return;
        }
        // This is valid only if all three blocks hold real numbers, as an unknown one reads as 0.
        // That is why the flags may be cleared here; partial dates go through calcInput, which
        // keeps their dashes.
        const QDate typed(year, month, day);
        if (typed.isValid()) {
            m_date = typed;
            clearUnknownFlags();
            setTextQuietly(formatText(typed, m_formatParts));
        } else if (doCalc && hasDash) {
            calcInput(false);
        }
        if (yearBlock == 0) {
            selectBlock(1);
        }
        return;
    }
    if (block == monthBlock) {
        if (month < 1 || month > 1999) {
            return;
        }
        // A lone 1 may become 10, 11 or 12, while 2 to 9 cannot start a two-digit month and move
        // on at once.
        if (parts.at(monthBlock).size() == 1 && month <= 1 && !enterPressed) {
            return; // a second digit may follow
        }
        if (doCalc) {
            calcInput(false);
        }
        if (monthBlock < 2) {
            selectBlock(monthBlock + 1);
        }
        return;
    }
    if (block == dayBlock) {
        const bool twoDigits = parts.at(dayBlock).size() == 2 && day > 0;
        // A lone digit up to 3 can start a two-digit day, so it waits, while 4 to 9 are complete.
        // "03" has two digits and passes.
        if (day <= 3 && !enterPressed && !twoDigits) {
            return; // a second digit may follow
        }
        const int days = daysIn(year, month);
        if (days > 0 && day > 0) {
            // Typing 30 for February 2023 gives 28. An unknown year or month has no day count and
            // takes the calcInput branch instead.
            day = qMin(day, days);
            m_date = QDate(year, month, day);
            clearUnknownFlags();
            setTextQuietly(formatText(m_date, m_formatParts));
        } else if (doCalc && hasDash) {
            calcInput(false);
        }
        if (dayBlock < 2) {
            selectBlock(dayBlock + 1);
        }
    }
}

// Checks the whole text, applies a pending Up or Down step, and then either updates m_date and the
// flags or puts m_lastText back. needSelectNextBlock matters only after a rejected text.
void CDateEdit::calcInput(bool needSelectNextBlock) {
    qDebug() << " calcInput ";
    if (text().isEmpty() || m_formatParts.size() != 3) {
        return;
    }
    // setText moves the cursor to the end, so the position is saved before the text is rewritten
    // and put back near the end of this method.
    m_nCursorPos = cursorPosition();
    const QStringList parts = text().split(QLatin1Char('/'));
    auto restore = [this] {
        setText(m_lastText);
        setCursorPosition(m_nLastCursor);
    };
    if (parts.size() != 3) {
        restore();
        return;
    }
    // Returning here also means that Up and Down do not step a date whose parts are all unknown.
    if (text() == kAllUnknown) {
        return;
    }
    // Without a dash all three parts must be given, so an empty or zero block, as in "2024//17",
    // brings back the last accepted text.
    if (!text().contains(QLatin1Char('-'))) {
        for (const QString& part : parts) {
            if (blockNumber(part) == 0) {
                restore();
                return;
            }
        }
    }
    m_nCurrentBlock = blockOf(m_nCursorPos, parts);
    if (m_nCurrentBlock < 0) {
        m_nCurrentBlock = 0;
    }

    int number[3] = {0, 0, 0};
    bool readable[3] = {false, false, false};
    bool unknown[3] = {false, false, false};
    Part kind[3] = {NoPart, NoPart, NoPart};
    int yearAt = -1;
    int monthAt = -1;
    for (int i = 0; i < 3; ++i) {
        kind[i] = partOf(m_formatParts.at(i));
        unknown[i] = parts.at(i) == QLatin1String("-");
        bool ok = false;
        number[i] = unknown[i] ? 0 : blockNumber(parts.at(i), &ok);
        readable[i] = ok || parts.at(i).isEmpty() || (kind[i] == YearPart && unknown[i]);
        if (kind[i] == YearPart) {
            yearAt = i;
        } else if (kind[i] == MonthPart) {
            monthAt = i;
        }
    }
    if (yearAt < 0 || monthAt < 0) {
        return;
    }

    const int current = m_nCurrentBlock;
    // Stepping down from 1 gives 0, which forms no valid QDate. m_date is then left alone, and the
    // redraw further down shows the old value again.
    if (m_nLastKey == Qt::Key_Down) {
        number[current] -= 1;
    } else if (m_nLastKey == Qt::Key_Up) {
        int limit = 9998;
        if (kind[current] == MonthPart) {
            limit = 12;
        } else if (kind[current] == DayPart) {
            limit = daysIn(number[yearAt], number[monthAt]);
        }
        // At the top of its range a block does not wrap round; control moves on as if Return had
        // been pressed. The day's limit is -1 while year or month is unknown, so the day cannot be
        // stepped up then.
        if (limit < 0 || number[current] >= limit) {
            ++m_nCurrentBlock;
            selectNextBlock(true, QString(), false);
            return;
        }
        number[current] += 1;
        // Stepping an unknown block gives it a value.
        unknown[current] = false;
    }

    int year = 2000;
    int month = 1;
    int day = 1;
    int yearDigits = 0;
    int monthDigits = 0;
    int dayDigits = 0;
    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    // Sorts the blocks, read in display order, into year, month and day. An unknown part sets its
    // flag and takes its default, so that the known parts can still form a date.
    for (int i = 0; i < 3; ++i) {
        switch (kind[i]) {
        case YearPart:
            m_bYearUnknown = unknown[i];
            year = unknown[i] ? 2000 : number[i];
            yearDigits = parts.at(i).size();
            yearOk = readable[i];
            break;
        case MonthPart:
            m_bMonthUnknown = unknown[i];
            month = unknown[i] ? 1 : number[i];
            monthDigits = parts.at(i).size();
            monthOk = readable[i] || unknown[i];
            break;
        case DayPart:
            m_bDayUnknown = unknown[i];
            day = unknown[i] ? 1 : number[i];
            dayDigits = parts.at(i).size();
            dayOk = readable[i] || unknown[i];
            break;
        case NoPart:
            break;
        }
    }

    const QDate candidate(year, month, day);
    // QDate accepts years beyond 9999, so the digit count has to be tested separately.
    if (candidate.isValid() && yearDigits <= 4) {
        m_date = candidate;
        // Unknown parts keep their "-": a check never turns a partial date
        // into a full one.
        const QString written = formatText(candidate, m_formatParts);
        // Typically adds the padding, turning "2024/5/17" into "2024/05/17". Equal text is
        // skipped, which avoids another textChanged.
        if (written != text()) {
            setText(written);
        }
    } else {
        // Numbers that are in range but form no real date, such as 31 February, are not rolled
        // back: the text stays for further editing and m_date is not changed.
        const bool inRange = yearDigits <= 4 && yearOk && monthDigits <= 2 && month < 13 && monthOk &&
                             dayDigits <= 2 && day < 32 && dayOk;
        if (!inRange) {
            restore();
            if (needSelectNextBlock) {
                selectNextBlock(false, QString(), true);
            }
            return;
        }
    }

    if (m_nLastKey == Qt::Key_Up || m_nLastKey == Qt::Key_Down) {
        updateDisplay();
        if (m_nLastCursor < m_nCursorPos) {
            // Stepping an unknown month turns "-" into "01" and makes the text one character
            // longer; the cursor is shifted by the same amount.
            m_nCursorPos += text().size() - m_lastText.size();
        }
    }
    setCursorPosition(m_nCursorPos);
    m_nLastCursor = m_nCursorPos;
    // The comparison must come before m_lastText is updated, or the mass-edit mark would not be
    // set for a change.
    if (text() != m_lastText) {
        slotEditText();
    }
    m_lastText = text();
}

// Builds the text as it would look after the paste and accepts it only if it splits into three
// whole numbers. With the month selected in "2024/05/17", pasting 7 gives "2024/07/17". A "-" is
// no number, so a partial date is refused and the flags can be cleared below.
void CDateEdit::processCtrlV() {
    if (!hasSelectedText()) {
        return;
    }
    QString pasted = text();
    pasted.replace(selectionStart(), selectedText().size(), QApplication::clipboard()->text());
    const QStringList parts = pasted.split(QLatin1Char('/'));
    if (parts.size() != 3 || m_formatParts.size() != 3) {
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = parts.at(i).trimmed().toInt(&ok);
        if (!ok) {
            return;
        }
        switch (partOf(m_formatParts.at(i))) {
        case YearPart:
            year = value;
            break;
        case MonthPart:
            month = value;
            break;
        case DayPart:
            day = value;
            break;
        case NoPart:
            return;
        }
    }
    if (day < 1 || day > 9999 || month < 1 || month > 12 || year < 1 || year > 9999) {
        return;
    }
    year = qMin(year, 7999);
    // The month is already known to be 1 to 12 and the year positive, so daysIn returns a real
    // count. Day 45 in April becomes 30.
    day = qMin(day, daysIn(year, month));
    m_date = QDate(year, month, day);
    clearUnknownFlags();
    setTextQuietly(formatText(m_date, m_formatParts));
    slotEditText();
}

// Works as a filter: keys not handled here are dropped and do not reach QLineEdit, which keeps
// letters and "/" out of the text.
void CDateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const QString current = text();
    const int cursor = cursorPosition();
    // Backspace behind a separator and Delete in front of one are ignored, so the text keeps its
    // three blocks.
    if (key == Qt::Key_Backspace &&
        (current == kAllUnknown || (cursor > 0 && current.at(cursor - 1) == QLatin1Char('/')))) {
        return;
    }
    if (key == Qt::Key_Delete &&
        (current == kAllUnknown || cursor >= current.size() || current.at(cursor) == QLatin1Char('/'))) {
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        selectNextBlock(true, QString(), true);
    }
    if (key == Qt::Key_Control) {
        m_bCtrlHeld = true;
    }
    const bool erase = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    // massEditOn() has to come first, because it guards the dereference of m_pKeyFlag.
    if (massEditOn() && !isReadOnly() && erase && MassEdit::inMassEdit(m_pMassEditOwner) && !*m_pKeyFlag) {
        MassEdit::markEdited(m_pMassEditOwner);
        emit signalMouseClickEv();
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // The text is checked and padded before the cursor moves, while the cursor still marks the
        // edited block.
        calcInput(true);
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !m_bCtrlHeld) {
        if (onSelectionChanged()) {
            QLineEdit::keyPressEvent(event);
            slotEditText();
        }
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // calcInput takes the step's direction from m_nLastKey, so it must be set before the call.
        m_nLastKey = key;
        calcInput(false);
        return;
    }
    // A minus anywhere makes the whole date unknown, not just the block at the cursor.
    if (key == Qt::Key_Minus) {
        m_bYearUnknown = true;
        m_bMonthUnknown = true;
        m_bDayUnknown = true;
        m_date = QDate(2000, 1, 1);
        updateDisplay();
        return;
    }
    if (erase || key == Qt::Key_Enter || key == Qt::Key_Control) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (m_bCtrlHeld && (key == Qt::Key_A || key == Qt::Key_C)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (m_bCtrlHeld && key == Qt::Key_V) {
        processCtrlV();
    }
}

void CDateEdit::keyReleaseEvent(QKeyEvent* event) {
    // Ends the Up or Down step. Otherwise the next calcInput, from typing or a loss of focus,
    // would step the block again.
    m_nLastKey = 0;
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        return;
    }
    if (key == Qt::Key_Control) {
        m_bCtrlHeld = false;
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CDateEdit::mousePressEvent(QMouseEvent* event) {
    // The first press after gaining focus selects the first block and is not passed on, so
    // QLineEdit does not move the cursor to the clicked spot. focusOutEvent arms this again.
    if (m_bFirstClick) {
        m_bFirstClick = false;
        selectFirstDateBlock();
        return;
    }
    if (massEditOn() && event->button() == Qt::LeftButton && *m_pKeyFlag &&
        MassEdit::inMassEdit(m_pMassEditOwner)) {
        // A left click with the key flag set takes the field back out of the mass edit.
        MassEdit::markUntouched(m_pMassEditOwner);
        emit signalMouseClickEv();
    }
    if (massEditOn()) {
        emit signalPopup();
    }
    QLineEdit::mousePressEvent(event);
}

void CDateEdit::focusInEvent(QFocusEvent* event) {
    selectFirstDateBlock();
    // Sets the text that a rejected edit returns to during this stay in the field.
    m_lastText = text();
    QLineEdit::focusInEvent(event);
}

void CDateEdit::focusOutEvent(QFocusEvent* event) {
    // The check runs before focusOut is emitted, so listeners reading date() see its result.
    calcInput(true);
    m_nCursorPos = -1;
    m_nCurrentBlock = 0;
    QLineEdit::focusOutEvent(event);
    m_bFirstClick = true;
    emit focusOut();
}

void CDateEdit::resizeEvent(QResizeEvent* event) {
    m_pDownButton->move(width() - 16, 0);
    m_pDownButton->resize(16, height() - 2);
    QLineEdit::resizeEvent(event);
}

void CDateEdit::onShowCalendar() {
    // With all parts unknown m_date is just the default 2000-01-01, so the calendar keeps its own
    // selection.
    if (!(m_bYearUnknown && m_bMonthUnknown && m_bDayUnknown)) {
        m_pCalendar->setSelectedDate(m_date);
    }
    if (m_bShowCurrentDate) {
        m_pCurrentDateBox->setChecked(m_bUseCurrentDate);
        m_pCurrentDateBox->setText(m_currentDateText.isEmpty() ? StaticTranslate::t(QStringLiteral("Current date"))
                                                               : m_currentDateText);
        m_pCurrentDateAction->setVisible(true);
    } else {
        m_pCurrentDateAction->setVisible(false);
    }
    m_pCalendarMenu->popup(mapToGlobal(rect().bottomLeft()));
}

// Runs whenever the menu hides, so the box's state is taken over even if no day was picked.
void CDateEdit::onCalendarClosed() {
    if (m_bShowCurrentDate) {
        m_bUseCurrentDate = m_pCurrentDateBox->isChecked();
    }
}
