#pragma once
// The frame of the entry form: a dialog that holds the CEntryDlg content,
// fits itself to the screen and runs the form modally. Callers read the
// content's m_nResult after execWrapper().

#include "widgets/DialogFrame.h"

#include <QSize>

class CAppSettings;
class CEntryDlg;
class CStorage;

class CEntryDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CEntryDlgWin(QWidget* parent, CStorage* storage, CAppSettings* settings, bool defaultValuesForm);
    ~CEntryDlgWin() override;

    // Fits the window to the screen, prepares the arrow glyphs and runs
    // exec(); returns exec()'s value (callers read the content's result).
    int execWrapper();
    void updateWasMaximized() { m_bWasMaximized = isMaximized(); }
    // Grows the window so that the current page and the tab list fit.
    void updateSizeToNotSeeScroll();
    void setDoOnOkNotExit(bool on);
    // Takes the content back after it was borrowed, and lays it out again.
    void restoreMainWidget();
    void resize(int w, int h);
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    void setMinimumSize(const QSize& size) { QDialog::setMinimumSize(size); }
    void setMinimumSize(int w, int h) { QDialog::setMinimumSize(w, h); }

    bool m_bDefaultValuesForm = false;
    CEntryDlg* m_pEntryDlg = nullptr; // owned
    CAppSettings* m_pSettings = nullptr;
    bool m_bWasMaximized = false;
    QSize m_storedSize = QSize(0, 0);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
