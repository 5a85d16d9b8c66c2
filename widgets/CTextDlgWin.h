#pragma once
// The frame of the text style dialog. Escape, Return and Enter neither close
// nor confirm it; OK and Cancel close it, and the content's `result` tells
// them apart.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CTextDlg;

class CTextDlgWin : public QDialog {
    Q_OBJECT
public:
    CTextDlgWin(CDataFile* df, CAppSettings* settings, QWidget* parent);

    CTextDlg* getContent() const { return m_content; }
    // The size box shows its own short popup list (for hosts where the
    // standard popup misplaces itself).
    void enableComboboxPopupFix();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CTextDlg* m_content = nullptr;
};
