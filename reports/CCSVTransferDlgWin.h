#pragma once
// The frame of the CSV options dialog. Escape, Return and Enter do nothing:
// it closes through its buttons or its window's close button only.

#include <QDialog>

class CAppSettings;
class CCSVTransferDlg;
class CDataFile;

class CCSVTransferDlgWin : public QDialog {
    Q_OBJECT
public:
    // mode 0 export, 1 import.
    CCSVTransferDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int mode);

    CCSVTransferDlg* content() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CCSVTransferDlg* m_content = nullptr;
};
