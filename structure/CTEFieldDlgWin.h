#pragma once
// The field dialog's frame: keeps the content at its size; Escape, Return
// and Enter neither close nor accept it, the close button cancels.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CTEFieldDlg;

class CTEFieldDlgWin : public QDialog {
    Q_OBJECT
public:
    CTEFieldDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    CTEFieldDlg* m_pFieldDlg = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
