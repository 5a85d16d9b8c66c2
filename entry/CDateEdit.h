#pragma once
// The editor of Date fields: one line showing day, month and year as three
// blocks separated by "/" in the order of the database's date format. A
// block may be unknown and shows "-". The user edits block by block (digits,
// Up/Down, Left/Right, Return), pastes a whole date, or picks one from the
// calendar under the small drop-down button.
//
// Values go in through setDate and come out as date() plus the three unknown
// flags (an unknown part packs as 0).

#include <QDate>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>
#include <QStringList>

class AweasomeCheckBox;
class AweasomePushButton;
class QCalendarWidget;
class QMenu;
class QWidgetAction;

class CDateEdit : public QLineEdit {
    Q_OBJECT
public:
    // The entry form's editor: keyFlag is the form's Ctrl/Cmd-held flag,
    // massEditOwner the widget whose "isMassEdit" mark the editor keeps (the
    // editor itself when null).
    CDateEdit(QString resourcePath, bool* keyFlag, QWidget* parent, QWidget* massEditOwner);
    // An editor outside the form: no mass-edit marking.
    CDateEdit(QString resourcePath, QWidget* parent = nullptr);

    // One of "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "yyyy/dd/MM" (any
    // case); anything else falls back to "yyyy/MM/dd".
    void setDisplayFormat(QString format);
    QString displayFormat() const { return m_displayFormat; }
    // The edited date; unknown parts are held as year 2000, month 1, day 1.
    QDate date() const { return m_date; }
    AweasomePushButton* getDownBut() const { return m_pDownButton; }
    QMenu* calendarMenu() const { return m_pCalendarMenu; }
    QCalendarWidget* calendar() const { return m_pCalendar; }
    AweasomeCheckBox* currentDateBox() const { return m_pCurrentDateBox; }
    bool currentDateBoxVisible() const;

    bool m_bYearUnknown = false;
    bool m_bMonthUnknown = false;
    bool m_bDayUnknown = false;
    QString m_currentDateText;
    bool m_bUseCurrentDate = false;
    bool m_bShowCurrentDate = false;

    void selectNextBlock(bool enterPressed, QString date_string, bool doCalc);
    void connectOnSelectNextBlock(bool on);
    void updateDisplay();
    void selectFirstDateBlock();
    void settingDefault();
    void processCtrlV();

signals:
    // The mass-edit mark changed.
    void signalMouseClickEv();
    // A mouse press on an editor with mass-edit pointers.
    void signalPopup();
    // After each loss of focus.
    void focusOut();

public slots:
    // A 0 part is unknown.
    void setDate(int y, int m, int d);
    void setDate(QDate d, bool setY = true, bool setM = true, bool setD = true);
    void calcInput(bool needSelectNextBlock = true);
    void onSelectNextBlock(QString text);
    bool onSelectionChanged();
    void setTextEmitTextEdited(QString text);
    void slotEditText();
    void onShowCalendar();
    void onCalendarClosed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Part { NoPart, YearPart, MonthPart, DayPart };

    void construct();
    bool massEditOn() const { return m_pKeyFlag && m_pMassEditOwner; }
    static Part partOf(const QString& formatPart);
    // The block (0..2) that holds position pos of a text split into parts;
    // -1 beyond the end.
    static int blockOf(int pos, const QStringList& parts);
    // Selects block i of the current text backwards (cursor at its start).
    void selectBlock(int i);
    // The block of the display format that shows part, or -1.
    int blockOfPart(Part part) const;
    // The date in the display format, unknown parts written "-".
    QString formatText(const QDate& date, const QStringList& formatParts) const;
    void setTextQuietly(const QString& text);
    // Every block reads as a number: no part is unknown any more.
    void clearUnknownFlags();

    QDate m_date;
    QString m_displayFormat;
    QStringList m_formatParts;
    bool* m_pKeyFlag = nullptr;
    QWidget* m_pMassEditOwner = nullptr;
    QString m_resourcePath;
    QString m_lastText;
    int m_nLastCursor = 0;
    int m_nCursorPos = -1;
    int m_nCurrentBlock = 0;
    int m_nLastKey = 0;
    bool m_bCtrlHeld = false;
    bool m_bFirstClick = true;
    bool m_bFormatJustSet = true;

    AweasomePushButton* m_pDownButton = nullptr;
    QMenu* m_pCalendarMenu = nullptr;
    QCalendarWidget* m_pCalendar = nullptr;
    AweasomeCheckBox* m_pCurrentDateBox = nullptr;
    QWidgetAction* m_pCurrentDateAction = nullptr;
    QMetaObject::Connection m_selectNextConnection;
};
